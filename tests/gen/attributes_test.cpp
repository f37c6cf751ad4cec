// The descriptions of generated blocks by id and by number, the FC number of
// an object's configuration object and the external-resource records of a
// block's parameters.
#include <cstring>
#include <string>

#include <talvex/gen_population.h>

#include <morrin/params/values.h>

#include <records/y5_fc.h>

#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/tasks.h"
#include "support/y5.h"

namespace attributes_test {
namespace {

using tvtest::read;
// Every reader call in these tests passes this as its transaction, so no test here opens or closes
// one for its reads.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

class Attributes : public tvtest::Fixture {
 protected:
  // GoogleTest makes a new fixture object for each test, so y5 is built anew each time and holds
  // nothing that an earlier test added to its own.
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
  }
  // Tasks, blocks and DBs are created under y5.program, while the reads by number start from
  // y5.plant.cpu.
  tvtest::Y5Plant y5;
};

// Reads one OB twice, before and after its task gets something to run. The name comes from the
// task the OB belongs to, since the OB itself is only given the number 100.
TEST_F(Attributes, AnObOfATaskThatRunsNothing) {
  const std::uint64_t task = tvtest::taskOf(y5.program, "STARTUP");
  const std::uint64_t ob = tvtest::makeY5Block(y5.program, OK_Y5_OB, 100, task);
  OutY5ResrcAttr a;
  // The fill makes the checks for small values mean something: a field the reader left alone would
  // hold 0x5A bytes, so the 0 in ownerNumber has to be written by the reader.
  std::memset(&a, 0x5A, sizeof a);
  ASSERT_EQ(read(gen_Y5ResrcAttrGet(ob, &a, kOwn)).id, RES_OK);
  EXPECT_EQ(a.emptyTask, 1);
  EXPECT_EQ(a.blockCode, 30);
  EXPECT_EQ(a.code, 5);
  EXPECT_EQ(a.number, 100);
  EXPECT_STREQ(a.name, "STARTUP");
  EXPECT_EQ(a.ownerNumber, 0);

  // The group holds no block, yet it is enough to turn emptyTask from 1 to 0: the flag asks
  // whether the task runs anything, not whether a block is reached.
  tvtest::runIn(task, tvtest::makeGroup(task));
  ASSERT_EQ(read(gen_Y5ResrcAttrGet(ob, &a, kOwn)).id, RES_OK);
  EXPECT_EQ(a.emptyTask, 0) << "the task runs a group now";
}

// The FC is created for the group, so its description bears the group's name. The code 2 and
// number 8 read by id are the same pair that the read by number takes as its key.
TEST_F(Attributes, AnFcOfARuntimeGroupReadsTheSameByIdAndByNumber) {
  const std::uint64_t group = tvtest::makeRunGroup(tvtest::taskOf(y5.program, "CYCLE"), "GROUP_A");
  const std::uint64_t fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 8, group);
  OutY5ResrcAttr byId, byNumber;
  ASSERT_EQ(read(gen_Y5ResrcAttrGet(fc, &byId, kOwn)).id, RES_OK);
  EXPECT_EQ(byId.blockCode, 23);
  EXPECT_STREQ(byId.name, "GROUP_A");
  EXPECT_EQ(byId.code, 2);
  EXPECT_EQ(byId.number, 8);
  // The record carries the six-byte stamp twice, and both copies have to agree.
  EXPECT_EQ(std::memcmp(byId.stamp, byId.stampAgain, 6), 0);
  ASSERT_EQ(read(gen_Y5BlockAttrGet(y5.plant.cpu, 2, 8, &byNumber, kOwn)).id, RES_OK);
  // Neither record is preset, so comparing them whole counts on both readers filling every byte in
  // the same way, reserved bytes and padding included.
  EXPECT_EQ(std::memcmp(&byId, &byNumber, sizeof byId), 0);
}

// The last argument of makeY5Db is the DB's kind, which decides blockCode: 9 gives 45, 3 gives 5
// and 2 gives 3. DB 70 and DB 71 are read by number under code 0, DB 72 by its id.
TEST_F(Attributes, DbKindsByIdAndByNumber) {
  tvtest::makeY5Db(y5.program, 70, 9);
  const std::uint64_t kind3 = tvtest::makeY5Db(y5.program, 71, 3);
  const std::uint64_t pool = tvtest::makeY5Db(y5.program, 72, 2);
  OutY5ResrcAttr a;
  ASSERT_EQ(read(gen_Y5BlockAttrGet(y5.plant.cpu, 0, 70, &a, kOwn)).id, RES_OK);
  EXPECT_EQ(a.blockCode, 45) << "an inter-controller DB of kind 9";
  ASSERT_EQ(read(gen_Y5BlockAttrGet(y5.plant.cpu, 0, 71, &a, kOwn)).id, RES_OK);
  EXPECT_EQ(a.blockCode, 5);
  // This is DB 71 again, which was just read by number with success. The two readers differ in the
  // kinds they take, so they can't share one check.
  tvtest::Word w = read(gen_Y5ResrcAttrGet(kind3, &a, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE) << "by id only kinds 0 to 2";
  EXPECT_EQ(w.location, 4);
  ASSERT_EQ(read(gen_Y5ResrcAttrGet(pool, &a, kOwn)).id, RES_OK);
  EXPECT_EQ(a.blockCode, 3);
  EXPECT_STREQ(a.name, "");

  // The location tells which check refused the call: a missing DB and a missing OB give the same
  // id 21 but the locations 7 and 9.
  struct Case {
    const char* what;
    std::int32_t code;
    std::uint16_t number;
    std::uint32_t id;
    std::uint16_t location;
  };
  const Case cases[] = {
      {"an SFB", 3, 1, RES_NOT_SUPPORTED, 11},
      {"an unknown code", 9, 1, RES_INVALID_VALUE, 5},
      {"no DB of that number", 0, 99, 21, 7},
      {"no OB of that number", 5, 99, 21, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w = read(gen_Y5BlockAttrGet(y5.plant.cpu, c.code, c.number, &a, kOwn));
    EXPECT_EQ(w.id, c.id);
    EXPECT_EQ(w.location, c.location);
  }
  // A program is an existing object but no block, so it is refused by its kind and not as
  // something that wasn't found.
  w = read(gen_Y5ResrcAttrGet(y5.program, &a, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 2);
}

// Walks the parameters of a block with MODE_FIRST and MODE_NEXT, then reads one parameter
// directly. The walk gives RES_OK while more follow, RES_LAST_ITEM together with the last record,
// and RES_NO_ITEM once nothing is left.
TEST_F(Attributes, TheExternalResourcesOfABlocksParameters) {
  const std::uint64_t type =
      tvtest::makeBlockType(y5.plant.cpu, "XT", {{"IN", SRV_DT_INT, 0, "0"}}, {{"OUT", SRV_DT_INT}});
  const std::uint64_t empty = tvtest::makeBlockType(y5.plant.cpu, "XE", {}, {});
  const std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "CX");
  const std::uint64_t block = tvtest::makeBlock(chart, type, "B"), bare = tvtest::makeBlock(chart, empty, "E");
  OutY5ExtResrc r;
  tvtest::Word w = read(gen_Y5ExtResrcsGet(MODE_FIRST, bare, &r, kOwn));
  EXPECT_EQ(w.id, RES_NO_ITEM);
  EXPECT_EQ(w.location, 20);
  ASSERT_EQ(read(gen_Y5ExtResrcsGet(MODE_FIRST, block, &r, kOwn)).id, RES_OK);
  // Copying at most 24 bytes keeps the read inside the field even if a name fills it without a
  // terminator; c_str() then ends the text at the first zero byte.
  EXPECT_STREQ(std::string(r.name, 24).c_str(), "IN");
  // RES_LAST_ITEM still delivers a record, here that of OUT, so a loop has to use the record
  // before it stops.
  ASSERT_EQ(read(gen_Y5ExtResrcsGet(MODE_NEXT, block, &r, kOwn)).id, RES_LAST_ITEM);
  EXPECT_STREQ(std::string(r.name, 24).c_str(), "OUT");
  EXPECT_EQ(read(gen_Y5ExtResrcsGet(MODE_NEXT, block, &r, kOwn)).id, RES_NO_ITEM);
  EXPECT_EQ(read(gen_Y5ExtResrcsGet(MODE_FIRST, chart, &r, kOwn)).id, RES_NOT_BLOCK) << "a Jix chart";

  // The element form leaves the bytes the server's record does not fill.
  std::memset(&r, 0x5A, sizeof r);
  // The parameter is named directly, so there is no mode and no walk: OUT is read without IN
  // before it and gives RES_OK, not the last-item code of the walk.
  ASSERT_EQ(read(gen_Y5ExtResrcsGetV7_1(block, tvtest::paraOf(block, "OUT"), &r, kOwn)).id, RES_OK);
  EXPECT_STREQ(std::string(r.name, 24).c_str(), "OUT");
  EXPECT_EQ(r.reserved36[0], 0x5A);
  EXPECT_EQ(r.reserved46[1], 0x5A);
}

// Compares an FC created without an owner with an OB that belongs to a task. Both calls succeed,
// so the return code alone doesn't tell whether a number was found.
TEST_F(Attributes, TheFcNumberOfTheConfigurationObjectsMapping) {
  const std::uint64_t task = tvtest::taskOf(y5.program, "CYCLE");
  const std::uint64_t ob = tvtest::makeY5Block(y5.program, OK_Y5_OB, 1, task);
  // A caller has to preset the number, because success without a configuration object leaves it as
  // it was. 0xBEEF makes that visible in both reads.
  std::uint16_t number = 0xBEEF;
  const std::uint64_t loose = tvtest::makeY5Block(y5.program, OK_Y5_FC, 9);
  ASSERT_EQ(read(gen_Y5TaskFCNumberGet(loose, 0, &number, kOwn)).id, RES_OK);
  EXPECT_EQ(number, 0xBEEF) << "no configuration object: not written";
  ASSERT_EQ(read(gen_Y5TaskFCNumberGet(ob, 0, &number, kOwn)).id, RES_OK);
  EXPECT_NE(number, 0xBEEF) << "written from the task's mapping";
}

}  // namespace
}  // namespace attributes_test
