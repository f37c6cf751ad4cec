// Data of the blocks through which controllers exchange values: send and
// receive headers and blocks, the master DB's blocks and header, the OBs'
// communication behaviour, the object and partner CPU of a DB.
#include <cstring>
#include <string>
#include <vector>

#include <talvex/gen_comm.h>

#include <morrin/blocks/blocks.h>
#include <morrin/runtime/ik_comm.h>
#include <morrin/charts/projects.h>

#include <records/as_task.h>
#include <records/ik_config.h>
#include <records/ik_connection.h>
#include <records/y5_ob.h>

#include "support/fixture.h"
#include "support/y5.h"
#include "support/y5_resources.h"

namespace comm_test {
namespace {

using tvtest::read;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;
namespace ikc = talvex::rec::ik_config;
namespace ike = talvex::rec::ik_connection;

// The head of a MappingResults with entries (index, id, number).
struct Entry {
  // Position in the mapping's table. It is not checked against the table's size, so a caller must
  // keep 16 + 16 * index + 2 within SRV_IK_MAPPING_SIZE.
  int index;
  std::uint64_t id;
  std::uint16_t number;
};
// Builds the byte image by hand: a 32-bit 1 at byte 0, then entries of 16 bytes from byte 8 on,
// each with an 8-byte id followed by a 2-byte number. Entry 3, for example, has its id at byte 56
// and its number at byte 64. Entries not given stay 0, and an empty list still produces a mapping
// whose head is set.
std::vector<std::uint8_t> mapping(std::initializer_list<Entry> entries) {
  std::vector<std::uint8_t> m(SRV_IK_MAPPING_SIZE, 0);
  const std::int32_t mapped = 1;
  std::memcpy(m.data(), &mapped, 4);
  for (const Entry& e : entries) {
    std::memcpy(m.data() + 8 + 16 * e.index, &e.id, 8);
    std::memcpy(m.data() + 16 + 16 * e.index, &e.number, 2);
  }
  return m;
}

// One program with resources and one partner plant. The configuration under test belongs to the
// first and has the second's as partner. Its objects, mappings and ends are added by the tests,
// which then read them back through a DB attached to the configuration.
class Comm : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    rp = tvtest::makeResourcePlant();
    other = tvtest::makeY5Plant();
    program = rp.y5.program;
    config = newConfig(program);
    partner = newConfig(other.program);
    {
      tvtest::Tx tx;
      ASSERT_EQ(read(srv_IkPartnerSet(tx.h(), config, partner)).id, 0u);
      tx.commit();
    }
    // The two stamps and the two numbers are all different, so an expected value tells which field
    // it was read from: 1 to 6 is the send stamp, 7 to 12 the receive stamp.
    edit(config, [](std::uint8_t* w) {
      const std::uint8_t send[6] = {1, 2, 3, 4, 5, 6}, receive[6] = {7, 8, 9, 10, 11, 12};
      std::memcpy(w + ikc::sendStamp.off, send, 6);
      std::memcpy(w + ikc::receiveStamp.off, receive, 6);
      ikc::number1.set(w, 0x4321);
      ikc::masterValue.set(w, 0xA1B2C3D4u);
    });
  }
  void TearDown() override {
    morrin_ctl_Reset();
    Fixture::TearDown();
  }
  // The callback changes the record in place, and the commit follows after it returns. Has to
  // remain void because of the ASSERT_EQ inside.
  template <typename F>
  void edit(std::uint64_t id, F change) {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), id, &w)).id, 0u);
    change(static_cast<std::uint8_t*>(w));
    tx.commit();
  }
  std::uint64_t newConfig(std::uint64_t prog) {
    tvtest::Tx tx;
    std::uint64_t id = 0;
    EXPECT_EQ(read(srv_IkConfigCreate(tx.h(), prog, &id)).id, 0u);
    tx.commit();
    return id;
  }
  // The task is taken from the member program, so cfg has to be a configuration of that program
  // and not the partner's.
  std::uint64_t newObject(std::uint64_t cfg, const char* task, std::int32_t direction) {
    tvtest::Tx tx;
    std::uint64_t id = 0;
    EXPECT_EQ(read(srv_IkObjectCreate(tx.h(), cfg, tvtest::taskOf(program, task), direction, &id)).id, 0u);
    tx.commit();
    return id;
  }
  // The tests use it for objects, for a configuration and for a connection end alike. The call
  // gets a bare pointer, so m must have the full SRV_IK_MAPPING_SIZE, as mapping() makes it.
  void setMapping(std::uint64_t object, const std::vector<std::uint8_t>& m) {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_IkMappingSet(tx.h(), object, m.data())).id, 0u);
    tx.commit();
  }
  // The OB a task is mapped onto.
  std::uint64_t obOf(const char* task) {
    // The OB id is the first entry of the results, at byte 8. The read transaction ends on return,
    // so in edit(obOf(...), ...) it is closed before edit() opens its own.
    alignas(8) std::uint8_t m[SRV_MAPPING_RESULTS_SIZE] = {};
    tvtest::Tx tx(TM_READ);
    EXPECT_EQ(read(srv_MappingResultsGet(tx.h(), tvtest::taskOf(program, task), m, 0)).id, 0u);
    std::uint64_t ob = 0;
    std::memcpy(&ob, m + 8, 8);
    return ob;
  }
  // Changes the OB's own record and not the task, so objects already created for that task are
  // affected too.
  void setObNumber(const char* task, std::uint16_t number) {
    edit(obOf(task), [number](std::uint8_t* w) { talvex::rec::y5_ob::number.set(w, number); });
  }
  // A connection end under an object fed by a source parameter.
  std::uint64_t sendEnd(std::uint64_t object, std::uint64_t source, std::uint16_t value) {
    // Builds the end directly as an object and gives it no partner end, since the send blocks are
    // read from the source's side alone. Three things make it usable: the sending flag, the
    // connection link to the source parameter, and its place under the object.
    tvtest::Tx tx;
    std::uint64_t end = 0;
    EXPECT_EQ(read(tms_ObjectCreate(tx.h(), OK_IK_CONNECTION, ike::kSize, source, &end)).id, 0u);
    void* w = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(tx.h(), end, &w)).id, 0u);
    ike::sending.set(w, 1);
    ike::blockValue.set(w, value);
    EXPECT_EQ(read(tms_PcLinkInsert(tx.h(), LK_CONNECTION, end, 0, source, 0)).id, 0u);
    EXPECT_EQ(read(srv_IkConnectionEndAdd(tx.h(), object, end)).id, 0u);
    tx.commit();
    return end;
  }
  tvtest::ResourcePlant rp;
  tvtest::Y5Plant other;
  std::uint64_t program = 0, config = 0, partner = 0;
};

TEST_F(Comm, SendHeaderSlotsFollowTheObjectsOb) {
  const std::uint64_t db = tvtest::makeY5Db(program, 50, 5, config);
  const std::uint64_t a = newObject(config, "TIMED_100MS", SRV_IK_SENDS);  // OB 30
  // Moves this task's OB from 32 to 38. A slot is the OB number less 30, so b lands in slot 8
  // while a, in OB 30, has slot 0 and r, in OB 31, has slot 1.
  setObNumber("TIMED_1S", 38);
  const std::uint64_t b = newObject(config, "TIMED_1S", SRV_IK_SENDS);
  const std::uint64_t r = newObject(config, "TIMED_500MS", SRV_IK_RECEIVES);  // OB 31, receives only
  // Entries 0 and 1 supply the send header, entries 2 and 3 the receive header. The numbers repeat
  // neither between objects nor between entries, so a value in the wrong slot is noticed.
  setMapping(a, mapping({{0, 0xA0, 10}, {1, 0xA1, 11}}));
  setMapping(b, mapping({{0, 0xB0, 20}, {1, 0xB1, 21}}));
  setMapping(r, mapping({{2, 0xC2, 32}, {3, 0xC3, 33}}));

  OutY5IkDbHeader h;
  OutY5IkDbHeaderIds ids;
  // The 0x5A pattern shows which bytes the call leaves to its caller. The slot arrays are then
  // cleared separately so that an unused slot can be compared with 0.
  std::memset(&h, 0x5A, sizeof h);
  std::memset(&ids, 0, sizeof ids);
  std::memset(h.second, 0, sizeof h.second);
  std::memset(h.first, 0, sizeof h.first);
  ASSERT_EQ(read(gen_Y5IkSendDbHeaderGet(db, &h, &ids, kOwn)).id, RES_OK);
  const std::uint8_t stamp[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(std::memcmp(h.stamp, stamp, 6), 0);
  EXPECT_EQ(h.value14, 0x4321);
  EXPECT_EQ(h.caller0[0], 0x5A);
  EXPECT_EQ(h.caller0[6], 0x5A);
  EXPECT_EQ(h.caller13, 0x5A);
  EXPECT_EQ(h.first[0], 10);
  EXPECT_EQ(h.second[0], 11);
  EXPECT_EQ(ids.first[0], 0xA0u);
  EXPECT_EQ(ids.second[0], 0xA1u);
  // 38 - 30 = 8, with b's entry 0 as the number here and its entry 1 as the second id below.
  EXPECT_EQ(h.first[8], 20);
  EXPECT_EQ(ids.second[8], 0xB1u);
  EXPECT_EQ(h.first[1], 0) << "the receiving object is not in the send header";

  OutY5IkDbHeader rh{};
  OutY5IkDbHeaderIds rids{};
  ASSERT_EQ(read(gen_Y5IkRcvDbHeaderGet(db, &rh, &rids, kOwn)).id, RES_OK);
  const std::uint8_t receive[6] = {7, 8, 9, 10, 11, 12};
  EXPECT_EQ(std::memcmp(rh.stamp, receive, 6), 0);
  // r's entry 2 arrives in slot 1. Slot 0 stays 0 although a is walked too, because a's mapping
  // has nothing in the receive entries.
  EXPECT_EQ(rh.first[1], 32) << "every object, with the receive entries";
  EXPECT_EQ(rids.second[1], 0xC3u);
  EXPECT_EQ(rh.first[0], 0);

  // An object of OB 39, and one of a task without OB: no slot.
  setObNumber("TIMED_500MS", 39);
  // OB 39 would need slot 9, one past the last slot used above, and the call refuses it. The
  // number is set back to 31 afterwards so that this error does not hide the next case.
  const std::uint64_t c = newObject(config, "TIMED_500MS", SRV_IK_SENDS);
  setMapping(c, mapping({{0, 0xD0, 40}}));
  tvtest::Word w = read(gen_Y5IkSendDbHeaderGet(db, &h, &ids, kOwn));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 65);
  setObNumber("TIMED_500MS", 31);
  {
    tvtest::Tx tx;
    std::uint64_t was = 0;
    // Cutting the OB from its resource owner leaves the task TIMED_500MS without an OB. Both r and
    // c run in that task, so the send and the receive header are affected.
    ASSERT_EQ(read(tms_PcLinkDelete(tx.h(), LK_RESOURCE_OWNER, obOf("TIMED_500MS"), &was)).id, 0u);
    tx.commit();
  }
  // The objects of the task without OB take the OB number of the object
  // before them (b's OB38) and, later in the walk, overwrite b's slot.
  std::memset(&h, 0, sizeof h);
  ASSERT_EQ(read(gen_Y5IkSendDbHeaderGet(db, &h, &ids, kOwn)).id, RES_OK);
  EXPECT_EQ(h.first[8], 40) << "the OB carried over from the object before";
  EXPECT_EQ(ids.first[8], 0xD0u);
  EXPECT_EQ(h.first[0], 10);
  // Filled with a pattern this time, so that a slot written with 0 can be told from one that was
  // not written: slot 8 reads 0, slot 1 still reads 0x5A5A.
  std::memset(&rh, 0x5A, sizeof rh);
  ASSERT_EQ(read(gen_Y5IkRcvDbHeaderGet(db, &rh, &rids, kOwn)).id, RES_OK);
  EXPECT_EQ(rh.first[1], 0x5A5A) << "no object runs in OB31 now";
  EXPECT_EQ(rh.first[8], 0) << "c's receive entries (none) replace r's, which replaced b's";

  // A DB of no configuration: the records stay as they are; another kind.
  std::memset(&h, 0x5A, sizeof h);
  // No configuration is not an error here: the answer is RES_OK and the pattern is still there, so
  // a caller cannot tell from the code alone that nothing was filled in.
  ASSERT_EQ(read(gen_Y5IkSendDbHeaderGet(tvtest::makeY5Db(program, 51, 5), &h, &ids, kOwn)).id, RES_OK);
  EXPECT_EQ(h.value14, 0x5A5A);
  // A configuration id in place of a DB. The two header calls refuse it with different codes and
  // locations, so they cannot share one expectation.
  w = read(gen_Y5IkSendDbHeaderGet(config, &h, &ids, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 11);
  w = read(gen_Y5IkRcvDbHeaderGet(config, &h, &ids, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 10);
}

TEST_F(Comm, SendBlocksOneObjectPerCall) {
  const std::uint64_t db = tvtest::makeY5Db(program, 52, 5, config);
  // Puts the source at byte 8 of the resource DB, which is where the expected byteOffset of 8
  // comes from. Without this step the source would have no such place to report.
  tvtest::compileInto(rp.db, rp.in, 8);
  const std::uint64_t a = newObject(config, "TIMED_100MS", SRV_IK_SENDS);
  sendEnd(a, rp.in, 0x77);
  const std::uint64_t b = newObject(config, "TIMED_500MS", SRV_IK_SENDS);
  sendEnd(b, rp.in, 0x78);
  // Two ends under the second object against one under the first: a call returns the blocks of one
  // object, so the counts must be 1 and then 2.
  sendEnd(b, rp.in, 0x79);

  GenIkSendBlockVector blocks;
  std::uint16_t count = 99;
  // The walk is driven by the answer: 0 means that another object follows, TMS_LINK_LAST that this
  // was the final one, and a further call gives TMS_LINK_NONE with a count of 0. Data that arrives
  // with TMS_LINK_LAST is valid and must still be used.
  tvtest::Word w = read(gen_Y5IkSendDbBlocksGet(db, MODE_FIRST, &count, &blocks, kOwn));
  ASSERT_EQ(w.id, 0u) << "more objects follow";
  ASSERT_EQ(count, 1);
  ASSERT_EQ(blocks.Size(), 1);
  EXPECT_EQ(blocks[0].obNumber, 30);
  EXPECT_EQ(blocks[0].value, 0x77);
  EXPECT_EQ(blocks[0].dbNumber, 10);
  EXPECT_EQ(blocks[0].byteOffset, 8);
  EXPECT_EQ(blocks[0].length, 2) << "an INT";
  w = read(gen_Y5IkSendDbBlocksGet(db, MODE_NEXT, &count, &blocks, kOwn));
  EXPECT_EQ(w.id, TMS_LINK_LAST) << "the last object";
  ASSERT_EQ(count, 2);
  EXPECT_EQ(blocks[0].obNumber, 31);
  EXPECT_EQ(blocks[1].value, 0x79);
  w = read(gen_Y5IkSendDbBlocksGet(db, MODE_NEXT, &count, &blocks, kOwn));
  EXPECT_EQ(w.id, TMS_LINK_NONE) << "nothing after the last";
  EXPECT_EQ(count, 0);

  // A source without resource.
  const std::uint64_t c = newObject(config, "TIMED_1S", SRV_IK_SENDS);
  // The flag parameter was given no place in a DB. Its object is the third in the walk, so the
  // first two calls still succeed and the error appears at the third.
  sendEnd(c, rp.flag, 0x80);
  w = read(gen_Y5IkSendDbBlocksGet(db, MODE_FIRST, &count, &blocks, kOwn));
  ASSERT_EQ(w.id, 0u);
  w = read(gen_Y5IkSendDbBlocksGet(db, MODE_NEXT, &count, &blocks, kOwn));
  ASSERT_EQ(w.id, 0u);
  w = read(gen_Y5IkSendDbBlocksGet(db, MODE_NEXT, &count, &blocks, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 75);

  // A configuration without sending objects ends at once; a DB of none.
  const std::uint64_t empty = newConfig(program);
  w = read(gen_Y5IkSendDbBlocksGet(tvtest::makeY5Db(program, 53, 5, empty), MODE_FIRST, &count, &blocks, kOwn));
  EXPECT_EQ(w.id, TMS_LINK_NONE);
  EXPECT_EQ(count, 0);
  // Differs from the empty configuration just above: a DB without a configuration answers RES_OK,
  // one whose configuration has no sending objects answers TMS_LINK_NONE. Both give a count of 0.
  w = read(gen_Y5IkSendDbBlocksGet(tvtest::makeY5Db(program, 54, 5), MODE_FIRST, &count, &blocks, kOwn));
  EXPECT_EQ(w.id, RES_OK);
  EXPECT_EQ(count, 0);
  w = read(gen_Y5IkSendDbBlocksGet(db, MODE_NEXT + 5, &count, &blocks, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
}

TEST_F(Comm, ReceiveBlocksComeFromTheEndsMappings) {
  const std::uint64_t db = tvtest::makeY5Db(program, 56, 6, config);
  const std::uint64_t r = newObject(config, "TIMED_1S", SRV_IK_RECEIVES);
  newObject(config, "TIMED_100MS", SRV_IK_SENDS);  // not walked by the receive side
  // Unlike sendEnd(), this sets the receiving flag and links no source parameter: what a receive
  // block holds besides its value and OB number is read from the end's own mapping.
  auto receiveEnd = [&](std::uint16_t value) {
    tvtest::Tx tx;
    std::uint64_t end = 0;
    EXPECT_EQ(read(tms_ObjectCreate(tx.h(), OK_IK_CONNECTION, ike::kSize, r, &end)).id, 0u);
    void* w = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(tx.h(), end, &w)).id, 0u);
    ike::receiving.set(w, 1);
    ike::blockValue.set(w, value);
    EXPECT_EQ(read(srv_IkConnectionEndAdd(tx.h(), r, end)).id, 0u);
    tx.commit();
    return end;
  };
  const std::uint64_t mapped = receiveEnd(0x31);
  receiveEnd(0x32);  // unmapped: no block
  std::vector<std::uint8_t> m = mapping({});
  // In an end's mapping the bytes from 20 on are single fields, not table entries. Bytes 20, 28,
  // 30 and 32 come back as value6, length, value8 and value10, and each gets a different number so
  // that a mix-up shows.
  const std::uint16_t w20 = 0x1020, length = 4, w30 = 0x1030;
  const std::int32_t dataType = 3;
  std::memcpy(m.data() + 20, &w20, 2);
  std::memcpy(m.data() + 24, &dataType, 4);
  std::memcpy(m.data() + 28, &length, 2);
  std::memcpy(m.data() + 30, &w30, 2);
  m[32] = 5;
  setMapping(mapped, m);

  GenIkRcvBlockVector blocks;
  std::uint16_t count = 0;
  // The very first call already says last, because the sending object is not part of this walk.
  // One block is returned for two ends, as the end without mapping is passed over.
  ASSERT_EQ(read(gen_Y5IkRcvDbBlocksGet(db, MODE_FIRST, &count, &blocks, kOwn)).id, TMS_LINK_LAST);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(blocks[0].obNumber, 32);
  EXPECT_EQ(blocks[0].value, 0x31);
  EXPECT_EQ(blocks[0].length, 4);
  EXPECT_EQ(blocks[0].value6, 0x1020);
  EXPECT_EQ(blocks[0].value8, 0x1030);
  EXPECT_EQ(blocks[0].value10, 5);
  EXPECT_EQ(read(gen_Y5IkRcvDbBlocksGet(db, MODE_NEXT, &count, &blocks, kOwn)).id, TMS_LINK_NONE);
  EXPECT_EQ(count, 0);
  tvtest::Word w = read(gen_Y5IkRcvDbBlocksGet(program, MODE_FIRST, &count, &blocks, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 5);
}

TEST_F(Comm, MasterHeaderOrdersListedObsByPriority) {
  const std::uint64_t master = tvtest::makeY5Db(program, 1, 3, program);
  struct TaskSetup {
    const char* name;
    std::uint16_t priority, sample;
  };
  // Sets priority and sample time of the given tasks and marks their OBs for the master header. It
  // never removes a mark, so a later call may name just the tasks that change.
  auto setup = [&](std::initializer_list<TaskSetup> tasks) {
    for (const TaskSetup& s : tasks) {
      edit(tvtest::taskOf(program, s.name), [&s](std::uint8_t* w) {
        talvex::rec::as_task::priority.set(w, s.priority);
        talvex::rec::as_task::sampleTime.set(w, s.sample);
      });
      edit(obOf(s.name), [](std::uint8_t* w) { talvex::rec::y5_ob::inMasterDbHeader.set(w, 1); });
    }
  };
  // P, Q, R run communication objects; the behaviour is determined by the server.
  for (const char* t : {"TIMED_100MS", "TIMED_500MS", "TIMED_1S"}) newObject(config, t, SRV_IK_SENDS);
  setup({{"TIMED_100MS", 1, 200}, {"TIMED_500MS", 2, 200}, {"TIMED_1S", 2, 200}});
  // Has to run before the attributes are read: it works out each OB's communication behaviour from
  // the objects created above, such as the one sending object counted for TIMED_1S.
  ASSERT_EQ(read(gen_Y5ObsIKBehaviorDetermine(rp.y5.plant.cpu, kOwn)).id, RES_OK);
  OutY5IkTaskAttr attr;
  ASSERT_EQ(read(gen_Y5IkTaskAttrGet(obOf("TIMED_1S"), &attr, kOwn)).id, RES_OK);
  EXPECT_EQ(attr.listed, 1u);
  EXPECT_EQ(attr.value0, 32);
  EXPECT_EQ(attr.values[0], 1u) << "one sending object";

  OutY5IkMasterDbHeader h;
  ASSERT_EQ(read(gen_Y5IkMasterDbHeaderGet(master, &h, kOwn)).id, RES_OK);
  // Entries start at byte 2, highest priority first. OB 32 and OB 31 both have priority 2, and OB
  // 32 comes ahead; OB 30 with priority 1 is last.
  const std::uint8_t order[12] = {0, 0, 32, 31, 30, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&h, order, 12), 0) << "R, Q, P";

  // The communication OB is left out; a task sampled below 200 is ignored.
  edit(obOf("TIMED_500MS"), [](std::uint8_t* w) { talvex::rec::y5_ob::commOb.set(w, 1); });
  setup({{"TIMED_100MS", 1, 199}});
  ASSERT_EQ(read(gen_Y5IkMasterDbHeaderGet(master, &h, kOwn)).id, RES_OK);
  const std::uint8_t left[12] = {0, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&h, left, 12), 0);

  // Undone so that OB 31 counts again; left as communication OB it would drop out, and the next
  // case would not cover all three tasks.
  edit(obOf("TIMED_500MS"), [](std::uint8_t* w) { talvex::rec::y5_ob::commOb.set(w, 0); });
  setup({{"TIMED_100MS", 5, 300}, {"TIMED_500MS", 3, 200}, {"TIMED_1S", 1, 400}});
  tvtest::Word w = read(gen_Y5IkMasterDbHeaderGet(master, &h, kOwn));
  EXPECT_EQ(w.id, 0x102CFu);
  EXPECT_EQ(w.location, 50);

  w = read(gen_Y5IkMasterDbHeaderGet(tvtest::makeY5Db(program, 2, 3), &h, kOwn));
  EXPECT_EQ(w.id, 27u) << "a master DB of no program";
  EXPECT_EQ(w.location, 40);
}

TEST_F(Comm, MasterBlocksOneConfigurationPerCall) {
  const std::uint64_t master = tvtest::makeY5Db(program, 1, 3, program);
  const std::uint64_t own = tvtest::makeY5Db(program, 60, 11);
  // The block reports the DB named in the configuration, so DB 60 is entered here and expected
  // back both as number and as id.
  edit(config, [own](std::uint8_t* w) { ikc::dbId.set(w, own); });
  std::vector<std::uint8_t> m = mapping({});
  // Fills all 14 entries with id 0x100 + k and number 200 + k, so that a value in the result tells
  // which entry it came from.
  for (int k = 0; k < 14; ++k) {
    const std::uint64_t id = 0x100u + static_cast<std::uint64_t>(k);
    const std::uint16_t number = static_cast<std::uint16_t>(200 + k);
    std::memcpy(m.data() + 8 + 16 * k, &id, 8);
    std::memcpy(m.data() + 16 + 16 * k, &number, 2);
  }
  setMapping(config, m);
  const std::uint64_t unmapped = newConfig(program);

  OutY5IkMasterDbBlock b;
  OutY5IkMasterDbBlockIds ids;
  std::memset(&b, 0xEE, sizeof b);
  tvtest::Word w = read(gen_Y5IkMasterDbBlocksGet(master, MODE_FIRST, &b, &ids, kOwn));
  ASSERT_EQ(w.id, 0u);
  EXPECT_EQ(b.value1, 100);
  EXPECT_EQ(b.value3, 50);
  EXPECT_EQ(b.caller0, 0xEE);
  EXPECT_EQ(b.value6, 0x4321);
  EXPECT_EQ(b.value8, 0xA1B2C3D4u);
  // The block lists the mapping's entries in another order, and order[i] is the entry expected at
  // place i. Place 0 takes entry 7, so number 207 and id 0x107.
  const int order[14] = {7, 0, 4, 5, 6, 11, 12, 13, 1, 2, 3, 8, 9, 10};
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(b.numbers[i], 200 + order[i]);
    EXPECT_EQ(ids.ids[i], 0x100u + static_cast<std::uint64_t>(order[i]));
  }
  EXPECT_EQ(b.dbNumber, 60);
  EXPECT_EQ(ids.db, own);
  // The pattern is renewed because the first call has overwritten it; only then does 0xEE in
  // value1 prove that the unmapped configuration wrote nothing.
  std::memset(&b, 0xEE, sizeof b);
  w = read(gen_Y5IkMasterDbBlocksGet(master, MODE_NEXT, &b, &ids, kOwn));
  EXPECT_EQ(w.id, TMS_LINK_LAST) << "the unmapped configuration, records untouched";
  EXPECT_EQ(b.value1, 0xEE);
  w = read(gen_Y5IkMasterDbBlocksGet(master, MODE_NEXT, &b, &ids, kOwn));
  EXPECT_EQ(w.id, TMS_LINK_NONE);
  EXPECT_NE(unmapped, 0u);
}

TEST_F(Comm, SingleFactsOfADb) {
  const std::uint64_t object = newObject(config, "TIMED_100MS", SRV_IK_SENDS);
  // Entry 0 is expected for a send DB and entry 7 for a receive DB. The mapping is set on the
  // configuration alone, so the case that attaches its DB to the object shows that the call goes
  // on from the object to its configuration.
  std::vector<std::uint8_t> m = mapping({{0, 0xE0, 1}, {7, 0xE7, 2}});
  setMapping(config, m);
  struct Case {
    const char* what;
    std::uint8_t dbKind;
    std::uint64_t configObject;
    std::uint32_t id;
    std::uint16_t location;
    std::uint64_t object;
    std::uint32_t direction;
  };
  const Case cases[] = {
      {"send kind 7", 7, config, RES_OK, 0, 0xE0, 5},
      {"receive kind 8 through its object", 8, object, RES_OK, 0, 0xE7, 6},
      {"kind 11", 11, config, RES_INVALID_VALUE, 15, 0, 0},
      {"kind 4", 4, config, RES_INVALID_VALUE, 15, 0, 0},
      {"no configuration", 9, 0, RES_WRONG_KIND, 40, 0, 0},
  };
  // Runs on through both tables so that no DB number is used twice: 70 to 74 for the first, 75 and
  // 76 for the second, clear of 80 and 82 used further down.
  std::uint16_t number = 70;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t db = tvtest::makeY5Db(program, number++, c.dbKind, c.configObject);
    // Starts at 99 because a refused call is expected to set the id to 0. The direction is
    // compared only after success, so nothing is laid down for it on failure.
    std::uint64_t got = 99;
    std::uint32_t direction = 0;
    tvtest::Word w = read(gen_Y5SendOrRecvObjectIdGet(db, &got, &direction, kOwn));
    EXPECT_EQ(w.id, c.id);
    if (c.id) {
      EXPECT_EQ(w.location, c.location);
    }
    EXPECT_EQ(got, c.object);
    if (!c.id) {
      EXPECT_EQ(direction, c.direction);
    }
  }

  const std::uint64_t db = tvtest::makeY5Db(program, 80, 5, config);
  std::uint64_t cpu = 0;
  ASSERT_EQ(read(gen_Y5IkPartnerCpuIdGet(db, &cpu, kOwn)).id, RES_OK);
  EXPECT_EQ(cpu, other.plant.cpu);
  // Without partner (195) the CPU of no object is asked: refused. A DB of no
  // configuration has no partner link at all (35).
  struct NoPartner {
    const char* what;
    std::uint64_t configObject;
    std::uint16_t location;
    std::uint64_t cpu;
  } noPartner[] = {
      {"a configuration without partner", newConfig(program), 25, 0},
      {"no configuration", 0, 21, 77},
  };
  tvtest::Word w{};
  for (const NoPartner& c : noPartner) {
    SCOPED_TRACE(c.what);
    // 77 separates the two refusals: without a partner the result has already been cleared to 0,
    // without a configuration the call stops earlier and leaves 77 in place.
    cpu = 77;
    w = read(gen_Y5IkPartnerCpuIdGet(tvtest::makeY5Db(program, number++, 5, c.configObject), &cpu, kOwn));
    EXPECT_EQ(w.id, RES_INVALID_VALUE);
    EXPECT_EQ(w.location, c.location);
    EXPECT_EQ(cpu, c.cpu);
  }

  // Its number 3 is what masterDb must report below, so the master DB is found through the program
  // and not through the DB passed in.
  const std::uint64_t master = tvtest::makeY5Db(program, 3, SRV_Y5_MASTER_DB_KIND, program);
  OutY5IkAlarmIdbParas p;
  // The pattern shows that caller2 is left to the caller, while zero12 has to be written as 0 by
  // the call.
  std::memset(&p, 0x5A, sizeof p);
  ASSERT_EQ(read(gen_Y5IkAlarmIDBParasGet(db, &p, kOwn)).id, RES_OK);
  EXPECT_EQ(p.dbNumber, 80);
  EXPECT_EQ(p.caller2[0], 0x5A);
  EXPECT_EQ(p.value4, 0x4321u);
  EXPECT_EQ(p.masterDb, 3u);
  EXPECT_EQ(p.zero12, 0u);
  EXPECT_NE(master, 0u);
  w = read(gen_Y5IkAlarmIDBParasGet(tvtest::makeY5Db(program, 82, 5), &p, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 30);

  w = read(gen_Y5ObsIKBehaviorDetermine(program, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 10);
  w = read(gen_Y5IkTaskAttrGet(program, nullptr, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
}

}  // namespace
}  // namespace comm_test
