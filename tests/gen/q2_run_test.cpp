// The Q2 generation run: what the callback can do with the run's handle, what
// each answer leaves, the run inside a caller's transaction; and the program
// state the generator keeps (date, configuration, optimisation, number range)
// read back through the program reader and the stored records.
#include <cstring>
#include <string>

#include <talvex/gen_q2.h>
#include <talvex/talvex.h>

#include <morrin/q2/q2_program.h>
#include <morrin/core/varstring.h>
#include <morrin/runtime/watch.h>

#include "quassel/control.h"
#include "records/program.h"
#include "records/q2_mapping.h"
#include "support/fixture.h"
#include "support/projects.h"
#include "support/q2.h"
#include "support/tasks.h"

namespace q2_run_test {
namespace {

using tvtest::read;
using tvtest::storedAt;
namespace qm = talvex::rec::q2_mapping;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

class Q2Run : public tvtest::Q2Program {
 protected:
  std::uint64_t programMap() const { return tvtest::mapOf(program); }
  std::uint16_t range() {
    std::uint16_t v = 0xFFFF;
    EXPECT_EQ(read(gen_Q2RangeOfNumbersGet(plant.cpu, &v, kOwn)).id, 0u);
    return v;
  }
  AlterationRecord programAlteration() {
    OutQ2Prog p{};
    EXPECT_EQ(read(gen_Q2ProgAttrGet(plant.cpu, &p, kOwn)).id, 0u);
    return p.alteration;
  }
  // Changes a block as an editor does (its comment), which leaves its
  // alteration flags set.
  void markChanged(std::uint64_t object) {
    char text[80] = "changed";
    ASSERT_EQ(read(gl_ObjectCommentSet(object, text, kOwn)).id, 0u);
    tvtest::Tx tx(TM_READ);
    std::uint64_t flags = 0;
    ASSERT_EQ(read(tms_AlterationFlagsGet(tx.h(), object, &flags)).id, 0u);
    ASSERT_NE(flags, 0u);
  }
};

// What the callback is told and does: it writes through the run's handle.
struct Generator {
  int calls = 0;
  std::uint64_t cpu = 0;
  std::int32_t answer = 0;
  std::uint16_t rangeWritten = 500;
  std::uint64_t setWord = 1;
};

std::int32_t generate(std::uint16_t t, intptr_t user) {
  auto* g = reinterpret_cast<Generator*>(user);
  ++g->calls;
  g->setWord = gen_Q2RangeOfNumbersSet(g->cpu, &g->rangeWritten, t);
  return g->answer;
}

TEST_F(Q2Run, AnswerZeroKeepsWhatTheGeneratorWroteAndClearsTheFlags) {
  markChanged(b1);
  Generator g;
  g.cpu = plant.cpu;
  const auto w = read(gen_Q2DoCodeGeneration(plant.cpu, generate, reinterpret_cast<intptr_t>(&g), kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(g.calls, 1);
  EXPECT_EQ(read(g.setWord).id, 0u);
  EXPECT_EQ(range(), 500);
  EXPECT_EQ(storedAt<std::uint16_t>(programMap(), qm::rangeAux.off), 0);
  AlterationRecord a = programAlteration();
  EXPECT_EQ(a.objectClass, 9);
  for (int i = 0; i < 22; ++i) EXPECT_EQ(a.flags[i], 0) << i;
  // The block's stored flag is gone with the run.
  tvtest::Tx tx(TM_READ);
  std::uint64_t flags = 1;
  EXPECT_EQ(read(tms_AlterationFlagsGet(tx.h(), b1, &flags)).id, 0u);
  EXPECT_EQ(flags, 0u);
}

TEST_F(Q2Run, EveryOtherAnswerUndoesTheRun) {
  struct Case {
    std::int32_t answer;
    std::uint32_t code;
    std::uint16_t location;
  };
  const Case cases[] = {{1, RES_STOPPED, 7}, {2, RES_ABORTED, 8}, {7, RES_INVALID_VALUE, 9}, {-1, RES_INVALID_VALUE, 9}};
  std::uint16_t before = 41;
  ASSERT_EQ(read(gen_Q2RangeOfNumbersSet(plant.cpu, &before, kOwn)).id, 0u);
  markChanged(b1);
  const std::string dump = quassel_ctl_Dump();
  for (const Case& c : cases) {
    Generator g;
    g.cpu = plant.cpu;
    g.answer = c.answer;
    const auto w = read(gen_Q2DoCodeGeneration(plant.cpu, generate, reinterpret_cast<intptr_t>(&g), kOwn));
    EXPECT_EQ(w.id, c.code) << c.answer;
    EXPECT_EQ(w.location, c.location) << c.answer;
    EXPECT_EQ(g.calls, 1);
    EXPECT_EQ(read(g.setWord).id, 0u) << "the write inside the run went through";
    EXPECT_EQ(quassel_ctl_Dump(), dump) << c.answer;
  }
  EXPECT_EQ(range(), 41);
}

TEST_F(Q2Run, RefusesWithoutCallingTheCallback) {
  Generator g;
  g.cpu = plant.cpu;
  const std::string dump = quassel_ctl_Dump();
  auto w = read(gen_Q2DoCodeGeneration(chart, generate, reinterpret_cast<intptr_t>(&g), kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 2);
  w = read(gen_Q2DoCodeGeneration(plant.cpu, nullptr, 0, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(g.calls, 0);
  EXPECT_EQ(quassel_ctl_Dump(), dump);
}

TEST_F(Q2Run, RunsInsideTheCallersTransactionAndLeavesItOpen) {
  Generator g;
  g.cpu = plant.cpu;
  g.rangeWritten = 900;
  {
    tvtest::Tx outer;
    ASSERT_EQ(read(gen_Q2DoCodeGeneration(plant.cpu, generate, reinterpret_cast<intptr_t>(&g), outer.h())).id, 0u);
    // Still open: the caller reads the run's write through it, then aborts.
    std::uint16_t seen = 0;
    EXPECT_EQ(read(gen_Q2RangeOfNumbersGet(plant.cpu, &seen, outer.h())).id, 0u);
    EXPECT_EQ(seen, 900);
    outer.abort();
  }
  EXPECT_EQ(range(), 0);
  {
    tvtest::Tx outer;
    ASSERT_EQ(read(gen_Q2DoCodeGeneration(plant.cpu, generate, reinterpret_cast<intptr_t>(&g), outer.h())).id, 0u);
    outer.commit();
  }
  EXPECT_EQ(range(), 900);
  // The same through the library's own transaction calls.
  g.rangeWritten = 33;
  TvTransaction h = 0;
  ASSERT_EQ(read(gl_TransactionBegin(&h, 0xFFFF)).id, 0u);
  EXPECT_EQ(read(gen_Q2DoCodeGeneration(plant.cpu, generate, reinterpret_cast<intptr_t>(&g), h)).id, 0u);
  std::uint16_t seen = 0;
  EXPECT_EQ(read(gen_Q2RangeOfNumbersGet(plant.cpu, &seen, h)).id, 0u) << "the caller's transaction is open";
  EXPECT_EQ(seen, 33);
  ASSERT_EQ(read(gl_TransactionAbort(h)).id, 0u);
  EXPECT_EQ(range(), 900);
  // A reader's transaction cannot hold a write: the begin fails at 1.
  tvtest::Tx reader(TM_READ);
  const auto w = read(gen_Q2DoCodeGeneration(plant.cpu, generate, reinterpret_cast<intptr_t>(&g), reader.h()));
  EXPECT_EQ(w.id >> 16, 0x6u) << std::hex << w.id;
  EXPECT_EQ(w.location, 1);
}

TEST_F(Q2Run, GenerationDateGoesToTheMapAndTheProgram) {
  const std::uint8_t date[6] = {1, 2, 3, 4, 5, 6};
  auto w = read(gen_Q2ProgGenDateSet(plant.cpu, date, kOwn));
  EXPECT_EQ(w.id, 0u);
  std::uint8_t got[6] = {};
  tvtest::storedBytes(programMap(), qm::genDate.off, got, 6);
  EXPECT_EQ(std::memcmp(got, date, 6), 0);
  tvtest::storedBytes(program, talvex::rec::program::genStamp.off, got, 6);
  EXPECT_EQ(std::memcmp(got, date, 6), 0);
  // The reader reports it as the program's mapping stamp.
  OutQ2Prog p{};
  ASSERT_EQ(read(gen_Q2ProgAttrGet(plant.cpu, &p, kOwn)).id, 0u);
  EXPECT_EQ(std::memcmp(p.mappingStamp, date, 6), 0);
  // A chart is no CPU; a null date is refused before anything changes.
  const std::string dump = quassel_ctl_Dump();
  w = read(gen_Q2ProgGenDateSet(chart, date, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(read(gen_Q2ProgGenDateSet(plant.cpu, nullptr, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), dump);
}

TEST_F(Q2Run, GenerationDateRefusesAMappingObjectOfAnotherKind) {
  // A Y5 program's mapping object is not a Q2 one: nothing is written.
  tvtest::Plant y5 = tvtest::makePlant(CF_Y5);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_OBMappingRepair(tx.h(), y5.cpu)).id, 0u);
    tx.commit();
  }
  const std::string dump = quassel_ctl_Dump();
  const std::uint8_t date[6] = {9, 9, 9, 9, 9, 9};
  const auto w = read(gen_Q2ProgGenDateSet(y5.cpu, date, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 8);
  EXPECT_EQ(quassel_ctl_Dump(), dump);
}

TEST_F(Q2Run, DestinationPathIsNotKept) {
  for (const char* path : {"C:\\gen\\out", static_cast<const char*>(nullptr)}) {
    const auto w = read(gen_Q2ProgDestPathSet(plant.cpu, path, kOwn));
    EXPECT_EQ(w.id, 0u);
  }
  const auto w = read(gen_Q2ProgDestPathSet(chart, "x", kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 2);
}

TEST_F(Q2Run, ConfigurationDataHandsTheWholeTextField) {
  Q2ConfigData d{};
  d.configWord = 0x1234;
  d.configValue = 0xA1B2C3D4;
  std::strcpy(d.configText, "short");
  d.configText[1500] = 'Z';  // the last byte handed over
  d.configText[1501] = 'Q';  // the terminating place: never stored
  auto w = read(gen_Q2ProgConfigDataSet(plant.cpu, &d, kOwn));
  EXPECT_EQ(w.id, 0u);
  const std::uint64_t map = programMap();
  EXPECT_EQ(storedAt<std::uint16_t>(map, qm::configWord.off), 0x1234);
  EXPECT_EQ(storedAt<std::uint32_t>(map, qm::configValue.off), 0xA1B2C3D4u);
  char text[SRV_Q2_CONFIG_TEXT + 8] = {};
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_VarStringGet(tx.h(), map, sizeof text, text)).id, 0u);
  }
  EXPECT_STREQ(text, "short");
  EXPECT_EQ(text[1500], 'Z');
  EXPECT_EQ(text[1501], 0);

  // The server sets it back: the word from the argument, value and text 0.
  w = read(gen_Q2ConfigDataInit(plant.cpu, 0x15678, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(storedAt<std::uint16_t>(map, qm::configWord.off), 0x5678);
  EXPECT_EQ(storedAt<std::uint32_t>(map, qm::configValue.off), 0u);
  EXPECT_EQ(storedAt<std::uint8_t>(map, qm::configText.off + 1500), 0);
  // It checks no kind itself: the server's refusal comes back at 10.
  w = read(gen_Q2ConfigDataInit(b1, 1, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.function, 0x219C8);
  EXPECT_EQ(w.location, 10);
  EXPECT_EQ(read(gen_Q2ProgConfigDataSet(plant.cpu, nullptr, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(Q2Run, OptimisationAndRangeReadBack) {
  ASSERT_EQ(read(gen_Q2OptimizeRuntimeSet(plant.cpu, 0x1FE, kOwn)).id, 0u);
  std::uint16_t r = 1234;
  auto w = read(gen_Q2RangeOfNumbersSet(plant.cpu, &r, kOwn));
  EXPECT_EQ(w.id, 0u);
  OutQ2Prog p{};
  w = read(gen_Q2ProgAttrGet(plant.cpu, &p, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(p.optimizeRuntime, 0xFE);
  EXPECT_EQ(range(), 1234);
  // Name and structure stamp come from the program record.
  char name[25] = {};
  tvtest::storedBytes(program, talvex::rec::program::name.off, reinterpret_cast<std::uint8_t*>(name), 24);
  EXPECT_STREQ(p.name, name);
  EXPECT_NE(p.name[0], 0);
  std::uint8_t stamp[6] = {};
  tvtest::storedBytes(program, talvex::rec::program::structStamp.off, stamp, 6);
  EXPECT_EQ(std::memcmp(p.structureStamp, stamp, 6), 0);
}

TEST_F(Q2Run, AProgramWithoutMapFailsAndTheOutputStaysZero) {
  tvtest::Plant bare = tvtest::makePlant(CF_Q2);
  tvtest::dropMap(bare.cpu);  // a program whose map is gone
  std::uint16_t r = 0xBEEF;
  auto w = read(gen_Q2RangeOfNumbersGet(bare.cpu, &r, kOwn));
  EXPECT_EQ(w.id, RES_NOT_FOUND);  // the store's answer for the missing map, kept
  EXPECT_EQ(w.location, 6);
  EXPECT_EQ(r, 0);
  const std::uint16_t value = 5;
  w = read(gen_Q2RangeOfNumbersSet(bare.cpu, &value, kOwn));
  EXPECT_EQ(w.id, RES_NOT_FOUND);
  EXPECT_EQ(w.location, 6);
  OutQ2Prog p;
  std::memset(&p, 0x55, sizeof p);
  w = read(gen_Q2ProgAttrGet(b1, &p, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(p.optimizeRuntime, 0);
  EXPECT_EQ(read(gen_Q2RangeOfNumbersGet(plant.cpu, nullptr, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gen_Q2ProgAttrGet(plant.cpu, nullptr, kOwn)).id, RES_INVALID_VALUE);
}

}  // namespace
}  // namespace q2_run_test
