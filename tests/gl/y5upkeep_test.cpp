// Upkeep of a Y5 program: number ranges, the compress, the renumbering of a
// block type's FB and the communication capacity, with the fail-safe access
// right that guards the whole-program writers.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <talvex/gl_naming.h>
#include <talvex/gl_y5state.h>
#include <talvex/gl_y5upkeep.h>

#include "pendrick/control.h"
#include "support/fixture.h"
#include "support/y5.h"

namespace y5upkeep_test {
namespace {

using tvtest::read;

// The tests build a Y5 CPU with one chart and one block type for each case, call the upkeep
// functions in transactions of their own, and then read the raw bytes of the stored records to see
// what was written. Every call returns one word, which read() splits into an error id and a
// location; the location tells which check or step refused. The access hook is scripted and
// counted through pendrick, and server failures are planted through morrin. Refused calls are
// compared with a state taken beforehand, so that state has to be read before the call.
constexpr const char* kAccessHook = "OES_RErav_DoCheckFAccessRight";

// Reads two bytes, low byte first: 0x2C, 0x01 gives 300. at() throws when the record is too short,
// as it is for a deleted object, whose bytes come back empty.
std::uint16_t u16At(const std::vector<std::uint8_t>& r, std::size_t at) {
  return static_cast<std::uint16_t>(r.at(at) | (r.at(at + 1) << 8));
}

class Y5Upkeep : public tvtest::Fixture {
 protected:
  // The hook script is cleared before the plant is built, so an answer left by an earlier test
  // cannot take part in this one.
  void SetUp() override {
    Fixture::SetUp();
    pendrick_ctl_Reset();
    y5 = tvtest::makeY5Plant();
    chart = tvtest::makeChart(y5.plant.cpu, tvtest::uniqueName("C").c_str());
    type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
  }
  void TearDown() override {
    pendrick_ctl_Reset();
    Fixture::TearDown();
  }
  // Writes straight into a stored record and commits, bypassing the upkeep functions and their
  // checks. The offset is not checked against the record's size. A failed ASSERT leaves only this
  // helper, not the test that called it.
  void poke(std::uint64_t object, std::size_t offset, const void* bytes, std::size_t n) {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), object, &w)).id, 0u);
    std::memcpy(static_cast<std::uint8_t*>(w) + offset, bytes, n);
    tx.commit();
  }
  // Makes the program fail-safe: one of its block types carries the fail-safe flag.
  void makeFailSafe() {
    const std::uint8_t on = 1;
    poke(type, 445, &on, 1);
  }
  // The stamp starts zeroed, and the check is an EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  TimeStamp cpuStamp() {
    TimeStamp s{};
    EXPECT_EQ(read(gl_TimeStampGet(y5.plant.cpu, &s, TV_OWN_TRANSACTION)).id, 0u);
    return s;
  }
  static bool same(const TimeStamp& a, const TimeStamp& b) { return std::memcmp(a.bytes, b.bytes, 6) == 0; }
  // The counts come as text, a name and a number in turn. A name that is not listed gives 0, so a
  // misspelt function looks like one that was not called.
  int calls(const char* function) {
    std::istringstream in(morrin_ctl_CallCounts());
    std::string name;
    int n = 0;
    while (in >> name >> n)
      if (name == function) return n;
    return 0;
  }

  tvtest::Y5Plant y5;
  // Also serves as the object of the wrong kind in the refusal cases.
  std::uint64_t chart = 0;
  std::uint64_t type = 0;
};

TEST_F(Y5Upkeep, RangesAreStoredWithTheFieldsAheadClearedAndReadByBothReaders) {
  // Non-zero values, so that the zeros expected at 206 and 208 can only come from the call.
  const std::uint16_t ahead[2] = {7, 8};
  poke(y5.mapping, 206, ahead, sizeof ahead);
  const TimeStamp before = cpuStamp();
  // Four different values, so that swapped fields would show in the comparison.
  Y5RangeOfNumbers set{10, 20, 30, 40};
  auto w = read(gl_Y5RangeOfNumbersSet(y5.plant.cpu, &set, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  const std::vector<std::uint8_t> m = tvtest::recordBytes(y5.mapping);
  EXPECT_EQ(u16At(m, 206), 0);
  EXPECT_EQ(u16At(m, 208), 0);
  EXPECT_FALSE(same(before, cpuStamp())) << "the CPU's stamp moves";

  Y5RangeOfNumbers got{1, 1, 1, 1};
  w = read(gl_Y5RangeOfNumbersGet(y5.plant.cpu, &got, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(std::memcmp(&got, &set, sizeof got), 0);
  // This reader gives only the first pair of the four numbers.
  std::uint16_t range[2] = {};
  ASSERT_EQ(read(gl_RangeOfNumbersGet(y5.plant.cpu, range, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(range[0], 10);
  EXPECT_EQ(range[1], 20);

  // Both calls have already run when the loop starts; it only checks their words.
  for (auto word : {gl_Y5RangeOfNumbersSet(chart, &set, TV_OWN_TRANSACTION),
                    gl_Y5RangeOfNumbersGet(chart, &got, TV_OWN_TRANSACTION)}) {
    auto f = read(word);
    EXPECT_EQ(f.id, RES_NOT_CPU);
    EXPECT_EQ(f.location, 2);
  }
}

TEST_F(Y5Upkeep, AFailSafeProgramAsksTheAccessRightAndARefusalChangesNothing) {
  // A listener that refuses is in place throughout.
  pendrick_ctl_Script(y5.plant.cpu, kAccessHook, 1, 0);
  Y5RangeOfNumbers set{10, 20, 30, 40};
  // Not fail-safe: the hook is never asked, so nothing is refused.
  ASSERT_EQ(read(gl_Y5RangeOfNumbersSet(y5.plant.cpu, &set, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_Y5Compress(y5.plant.cpu, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(pendrick_ctl_Calls(y5.plant.cpu, kAccessHook), 0);

  makeFailSafe();
  // The stamp and the mapping are taken before the cases array, because the calls run while that
  // array is initialised.
  const TimeStamp before = cpuStamp();
  const std::vector<std::uint8_t> mapping = tvtest::recordBytes(y5.mapping);
  Y5RangeOfNumbers other{1, 2, 3, 4};
  struct Case {
    const char* name;
    std::uint64_t word;
  } cases[] = {{"ranges", gl_Y5RangeOfNumbersSet(y5.plant.cpu, &other, TV_OWN_TRANSACTION)},
               {"compress", gl_Y5Compress(y5.plant.cpu, TV_OWN_TRANSACTION)}};
  for (const Case& k : cases) {
    auto w = read(k.word);
    EXPECT_EQ(w.id, RES_ACCESS_DENIED) << k.name;
    EXPECT_EQ(w.location, 4) << k.name;
  }
  // One question for each of the two refused writers.
  EXPECT_EQ(pendrick_ctl_Calls(y5.plant.cpu, kAccessHook), 2);
  EXPECT_TRUE(same(before, cpuStamp()));
  EXPECT_EQ(tvtest::recordBytes(y5.mapping), mapping);

  // The right granted: the change goes through.
  pendrick_ctl_Script(y5.plant.cpu, kAccessHook, 0, 0);
  ASSERT_EQ(read(gl_Y5RangeOfNumbersSet(y5.plant.cpu, &other, TV_OWN_TRANSACTION)).id, 0u);
  // Offset 214 holds the third of the four numbers: 30 from the first set, 3 once this one is
  // through.
  EXPECT_EQ(u16At(tvtest::recordBytes(y5.mapping), 214), 3);
}

TEST_F(Y5Upkeep, CompressDropsUnusedPoolDbsAndClosesUpDbAndFcNumbers) {
  const std::uint64_t db5 = tvtest::makeY5Db(y5.program, 5);
  const std::uint64_t db9 = tvtest::makeY5Db(y5.program, 9);
  // DB 12 is a pool DB left without the in-use mark, DB 14 one that gets it at byte 80 below.
  const std::uint64_t unusedPool = tvtest::makeY5Db(y5.program, 12, 2);
  const std::uint64_t usedPool = tvtest::makeY5Db(y5.program, 14, 2);
  const std::uint8_t inUse = 1;
  poke(usedPool, 80, &inUse, 1);
  const std::uint64_t fc3 = tvtest::makeY5Block(y5.program, OK_Y5_FC, 3);
  const std::uint64_t fc8 = tvtest::makeY5Block(y5.program, OK_Y5_FC, 8);
  const TimeStamp before = cpuStamp();

  auto w = read(gl_Y5Compress(y5.plant.cpu, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_TRUE(tvtest::recordBytes(unusedPool).empty()) << "the unused pool DB is gone";
  // The DBs left, 5, 9 and 14, become 5, 6 and 7: their order is kept and the deleted 12 leaves no
  // gap. FCs are counted apart from them, so 3 and 8 become 3 and 4.
  EXPECT_EQ(u16At(tvtest::recordBytes(db5), 78), 5);
  EXPECT_EQ(u16At(tvtest::recordBytes(db9), 78), 6);
  EXPECT_EQ(u16At(tvtest::recordBytes(usedPool), 78), 7);
  EXPECT_EQ(u16At(tvtest::recordBytes(fc3), 79), 3);
  EXPECT_EQ(u16At(tvtest::recordBytes(fc8), 79), 4);
  EXPECT_FALSE(same(before, cpuStamp()));
  // The number keys follow: the renumbered DB is found under its new number.
  tvtest::Tx tx(TM_READ);
  char text[SRV_Y5_NUMBER_KEY_SIZE];
  srv_Y5NumberKeyText(6, text);
  std::uint64_t found = 0;
  ASSERT_EQ(read(tms_KeyFind(tx.h(), y5.program, KK_Y5_DB, text, nullptr, &found)).id, 0u);
  EXPECT_EQ(found, db9);
}

// Each case fails the first call of one server function and expects that step's own location. The
// database dump must equal the one taken before, so changes of steps already done are rolled back
// too, and the next case again starts from DBs 5 and 9.
TEST_F(Y5Upkeep, ACompressStepFailingStopsTheRunWhereItFailed) {
  tvtest::makeY5Db(y5.program, 5);
  tvtest::makeY5Db(y5.program, 9);
  struct Case {
    const char* server;
    std::uint16_t location;
  } cases[] = {{"srv_Y5PoolDbsCompress", 8}, {"srv_Y5DbsRenumber", 9}, {"srv_Y5FcsRenumber", 10},
               {"srv_SeqManagement", 12},    {"srv_Y5ObsUpdate", 13},   {"srv_TimestampUpdate", 5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.server);
    const std::string before = quassel_ctl_Dump();
    morrin_ctl_FailCall(k.server, 1, RES_DB_INCONSISTENT);
    auto w = read(gl_Y5Compress(y5.plant.cpu, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
    EXPECT_EQ(w.location, k.location);
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
}

TEST_F(Y5Upkeep, FbRenumberRefusesATakenNumberAndRefreshesTheTypesBlocks) {
  const std::uint64_t fb = tvtest::mapBlockType(type, OK_Y5_FB, 10);
  const std::uint64_t other = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {});
  tvtest::mapBlockType(other, OK_Y5_FB, 11);

  auto w = read(gl_Y5FbRenumber(type, 11, TV_OWN_TRANSACTION));
  // Number 11 belongs to the other type's FB, so the call is refused and this FB keeps 10.
  EXPECT_EQ(w.id, 0x10003u);
  EXPECT_EQ(w.location, 3);
  EXPECT_EQ(u16At(tvtest::recordBytes(fb), 206), 10);

  // No blocks of the type yet: the walk ends at once.
  w = read(gl_Y5FbRenumber(type, 15, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(u16At(tvtest::recordBytes(fb), 206), 15);

  tvtest::makeBlock(chart, type, "B1");
  tvtest::makeBlock(chart, type, "B2");
  morrin_ctl_CallCounting(1);
  w = read(gl_Y5FbRenumber(type, 16, TV_OWN_TRANSACTION));
  // One refresh for each of the two blocks.
  const int refreshed = calls("srv_ControlObjectsUpdate");
  morrin_ctl_CallCounting(0);
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(refreshed, 2);

  // The failure is planted on the second block, after the first was refreshed. The FB must still
  // read 16 and not 20.
  morrin_ctl_FailCall("srv_ControlObjectsUpdate", 2, RES_DB_INCONSISTENT);
  w = read(gl_Y5FbRenumber(type, 20, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 6);
  EXPECT_EQ(u16At(tvtest::recordBytes(fb), 206), 16) << "the own transaction was aborted";

  // A block type without an FB gets as far as location 4, while a chart is already refused at
  // location 2.
  const std::uint64_t unmapped = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {}, {});
  EXPECT_EQ(read(gl_Y5FbRenumber(unmapped, 30, TV_OWN_TRANSACTION)).location, 4);
  w = read(gl_Y5FbRenumber(chart, 30, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_BLOCK_TYPE);
  EXPECT_EQ(w.location, 2);
}

TEST_F(Y5Upkeep, CommunicationPercentKeepsTheLowByteUncheckedWithoutStampOrHook) {
  makeFailSafe();
  // A refusing hook on a fail-safe program: if the setter asked for the right, it would be refused
  // and the call counted.
  pendrick_ctl_Script(y5.plant.cpu, kAccessHook, 1, 0);
  const TimeStamp before = cpuStamp();
  struct Case {
    std::int32_t set, read;
  } cases[] = {{150, 150}, {0x1FF, 255}, {0, 0}};
  for (const Case& k : cases) {
    auto w = read(gl_Y5IKCommunicationPercentSet(y5.plant.cpu, k.set, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, 0u);
    std::int32_t got = -1;
    ASSERT_EQ(read(gld_Y5IKCommunicationPercentGet(y5.plant.cpu, &got, TV_OWN_TRANSACTION)).id, 0u);
    EXPECT_EQ(got, k.read) << k.set;
    EXPECT_EQ(tvtest::recordBytes(y5.program).at(243), k.read);
  }
  EXPECT_TRUE(same(before, cpuStamp()));
  EXPECT_EQ(pendrick_ctl_Calls(y5.plant.cpu, kAccessHook), 0);
  // Preset to 7 to show that the refused read sets the result to 0.
  std::int32_t got = 7;
  auto w = read(gld_Y5IKCommunicationPercentGet(chart, &got, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(got, 0);
}

}  // namespace
}  // namespace y5upkeep_test
