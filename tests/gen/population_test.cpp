// The blocks a Y5 program consists of: the count of a full generation, blocks
// by code and number, the FB of an instance DB, one DB's description, the
// system and user FCs by the program's FC number area, the object a block was
// made for, the place of a named parameter and the types of a pool DB.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <talvex/gen_population.h>

#include <morrin/params/values.h>
#include <morrin/generation/y5.h>
#include <morrin/generation/y5_walks.h>

#include <records/para.h>
#include <records/y5_db.h>
#include <records/y5_mapping.h>

#include "support/charts.h"
#include "support/connections.h"
#include "support/sfc.h"
#include "support/fixture.h"
#include "support/y5.h"
#include "support/y5_resources.h"

namespace population_test {
namespace {

using tvtest::read;
// Checks the generator's read calls against a Y5 program that the Population fixture builds for
// each test: one block type mapped onto an FB, one chart with one block of that type, and the
// block's instance DB. The tests add further blocks and DBs, call the reader in question and
// decode its result with read, which gives a code and a location. The location matters as much as
// the code, because one code can come from several steps of a call. Output variables are often
// preset to odd values, so that a zero found afterwards must have been written by the call.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// Edits an object's record in place, in a transaction of its own that is committed before the
// helper returns, so the calls made afterwards with kOwn see the change.
void patch(std::uint64_t object, const std::function<void(void*)>& edit) {
  tvtest::Tx tx;
  void* w = nullptr;
  // A failed ASSERT leaves only this helper, not the test that called it. It still has to stand
  // before edit, which would otherwise be handed a null record.
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), object, &w)).id, 0u);
  edit(w);
  tx.commit();
}

// The numbers chosen here, FB 12 and DB 7, come back as expected values in the tests, so changing
// one means changing both places. Tests that add blocks must pick other numbers.
class Population : public tvtest::Fixture {
 protected:
  // Each step uses ids from the ones before: the mapping needs the type, the block needs chart and
  // type, and the instance DB needs the block.
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    type = tvtest::makeBlockType(y5.plant.cpu, "PT", {{"IN", SRV_DT_INT, 0, "0"}}, {{"OUT", SRV_DT_INT}});
    fb = tvtest::mapBlockType(type, OK_Y5_FB, 12);
    chart = tvtest::makeChart(y5.plant.cpu, "CP");
    block = tvtest::makeBlock(chart, type, "B");
    // The arguments after the program are the DB's number, its kind and the object it is made for:
    // DB 7 of kind 0 for block B.
    instanceDb = tvtest::makeY5Db(y5.program, 7, 0, block);
  }

  tvtest::Y5Plant y5;
  std::uint64_t type = 0, fb = 0, chart = 0, block = 0, instanceDb = 0;
};

// The lookup may start at the CPU, a chart, a block or the program and finds the same program from
// each of them.
TEST_F(Population, BlocksAreFoundByCodeAndNumberFromAnyObjectOfTheCpu) {
  const std::uint64_t fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 3);
  const std::uint64_t ob = tvtest::makeY5Block(y5.program, OK_Y5_OB, 35);
  struct Case {
    const char* what;
    std::uint64_t object;
    std::int32_t code;
    std::uint16_t number;
    std::uint64_t expected;
  };
  // Each row pairs a start object with a code and number: 0 is a DB, 1 an FB, 2 an FC and 5 an OB.
  // The last field is the id the fixture or this test got when it made the block.
  const Case cases[] = {
      {"DB from the CPU", y5.plant.cpu, 0, 7, instanceDb},
      {"FB from a chart", chart, 1, 12, fb},
      {"FC from a block", block, 2, 3, fc},
      {"OB from the program", y5.program, 5, 35, ob},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint64_t id = 99;
    ASSERT_EQ(read(gen_Y5BlockIdGet(c.object, c.code, c.number, &id, kOwn)).id, RES_OK);
    EXPECT_EQ(id, c.expected);
  }
  // A number that is not there is an error and also clears the output: id goes in as 99 and comes
  // back as 0.
  std::uint64_t id = 99;
  tvtest::Word w = read(gen_Y5BlockIdGet(y5.plant.cpu, 2, 4, &id, kOwn));
  EXPECT_EQ(w.id, 21u) << "no FC 4";
  EXPECT_EQ(w.location, 6);
  EXPECT_EQ(id, 0u);
  w = read(gen_Y5BlockIdGet(y5.plant.cpu, 6, 3, &id, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE) << "a code outside 0..5";
  w = read(gen_Y5BlockIdGet(y5.plant.project, 0, 7, &id, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND) << "a project has no program";
  EXPECT_EQ(w.location, 4);
}

// Selectors 0 and 1 give the same count for this plant. The count is compared with a base taken
// beforehand, so the test does not depend on how many objects the plant starts with.
TEST_F(Population, TheObjectCountIsTheRunSequenceObjectsAndTheDbsSelectorTwoLeavesIt) {
  std::int32_t base = 0, one = -1;
  ASSERT_EQ(read(gen_Y5ObjectsCount(y5.plant.cpu, 0, &base, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gen_Y5ObjectsCount(y5.plant.cpu, 1, &one, kOwn)).id, RES_OK);
  EXPECT_EQ(one, base);

  // Of the four DBs added here only DB 8 raises the count. DB 9 has kind 1, DB 11 has no object it
  // was made for, and DB 10 is marked deleted. Running the block in CYCLE adds the second unit,
  // which gives base + 2.
  tvtest::makeY5Db(y5.program, 8, 0, block);  // the instance DB of a block
  tvtest::makeY5Db(y5.program, 9, 1);  // a chain DB: not handed over
  tvtest::makeY5Db(y5.program, 11);    // declared by the program for itself: not a DB the walk hands over
  const std::uint64_t deleted = tvtest::makeY5Db(y5.program, 10);
  tvtest::markDeleted(deleted);
  tvtest::runIn(tvtest::taskOf(y5.program, "CYCLE"), block);
  std::int32_t more = 0;
  ASSERT_EQ(read(gen_Y5ObjectsCount(y5.plant.cpu, 0, &more, kOwn)).id, RES_OK);
  EXPECT_EQ(more, base + 2) << "one more DB and one more run-sequence element";

  // Selector 2 answers RES_OK without writing the count, so a caller cannot take RES_OK as proof
  // that the variable was filled; the preset -7 survives.
  std::int32_t kept = -7;
  EXPECT_EQ(read(gen_Y5ObjectsCount(y5.plant.cpu, 2, &kept, kOwn)).id, RES_OK);
  EXPECT_EQ(kept, -7);
  EXPECT_EQ(read(gen_Y5ObjectsCount(chart, 0, &kept, kOwn)).id, RES_NOT_CPU);
}

// The DB can be given in two ways: by its id, with object and number left 0, or with id 0 by a
// number and an object from which the program is found.
TEST_F(Population, TheFbOfAnInstanceDbByIdOrNumberAndDbsWithoutOne) {
  std::uint64_t id = 0;
  std::uint16_t number = 0;
  ASSERT_EQ(read(gen_Y5FbOfInstanceDbGet(instanceDb, 0, 0, &id, &number, kOwn)).id, RES_OK);
  EXPECT_EQ(id, fb);
  EXPECT_EQ(number, 12);
  id = 0;
  ASSERT_EQ(read(gen_Y5FbOfInstanceDbGet(0, chart, 7, &id, &number, kOwn)).id, RES_OK);
  EXPECT_EQ(id, fb);

  // Neither DB gets an object it was made for. They differ in kind, and the call refuses them at
  // different places.
  const std::uint64_t pool = tvtest::makeY5Db(y5.program, 20, 2);
  const std::uint64_t loose = tvtest::makeY5Db(y5.program, 21);
  struct Case {
    const char* what;
    std::uint64_t db, object;
    std::uint16_t number;
    std::uint32_t code;
    std::uint16_t location;
  };
  // Three rows share code 21 and are told apart only by location: 17 for the pool DB, 15 for the
  // DB without an object, 7 for the number that does not exist.
  const Case cases[] = {
      {"a pool DB", pool, 0, 0, 21, 17},
      {"a DB without configuration object", loose, 0, 0, 21, 15},
      {"no DB of that number", 0, y5.plant.cpu, 22, 21, 7},
      {"no object to look in", 0, 0, 7, RES_WRONG_KIND, 2},
      {"a block for a DB", block, 0, 0, RES_WRONG_KIND, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both outputs are set to 5 before each call, so the zeros expected below show that a refusal
    // clears them.
    id = 5;
    number = 5;
    const tvtest::Word w = read(gen_Y5FbOfInstanceDbGet(c.db, c.object, c.number, &id, &number, kOwn));
    EXPECT_EQ(w.id, c.code);
    EXPECT_EQ(w.location, c.location);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(number, 0);
  }
}

// The reference works in both directions: with id 0 the DB is looked up by code and number, and
// the id found is written into it.
TEST_F(Population, OneDbDescribedByIdOrNumber) {
  Y5BlockRef ref{0, 7, {}, 0};
  OutY5DbInfo info;
  ASSERT_EQ(read(gen_Y5DbInfoGet(y5.plant.cpu, &ref, &info, kOwn)).id, RES_OK);
  EXPECT_EQ(ref.id, instanceDb) << "the id is written back";
  EXPECT_EQ(info.dbId, instanceDb);
  EXPECT_EQ(info.dbKind, 0);
  EXPECT_EQ(info.dbNumber, 7);
  EXPECT_EQ(info.ownerNumber, 12);
  EXPECT_EQ(info.ownerKind, 1) << "the type is mapped onto an FB";
  EXPECT_EQ(info.configObjectId, block);
  // Only the end of the name is compared, which leaves open what stands before the block's own
  // name.
  EXPECT_EQ(std::string(info.name).substr(std::string(info.name).size() - 2), ".B");

  // The id must be 0 here, so that the number 30 decides what is looked up.
  Y5BlockRef missing{0, 30, {}, 77};
  missing.id = 0;
  // The pattern makes sure that the fields checked below were written by this call and are not
  // left over from the DB described before.
  std::memset(&info, 0x5A, sizeof info);
  ASSERT_EQ(read(gen_Y5DbInfoGet(chart, &missing, &info, kOwn)).id, RES_OK);
  // A missing DB is not an error for this call: it answers RES_OK with kind 3, repeats the number
  // and leaves the id 0. A caller has to look at dbKind before using the rest.
  EXPECT_EQ(info.dbKind, 3);
  EXPECT_EQ(info.dbNumber, 30);
  EXPECT_EQ(info.dbId, 0u);
  EXPECT_EQ(missing.id, 0u);

  // Kind 3 is the answer for a DB that does not exist, so a DB whose record really holds that kind
  // is refused instead of being described.
  const std::uint64_t odd = tvtest::makeY5Db(y5.program, 31, 3);
  struct Case {
    const char* what;
    Y5BlockRef ref;
    std::uint32_t code;
    std::uint16_t location;
  };
  const Case cases[] = {
      {"an FB code without id", {1, 12, {}, 0}, RES_WRONG_KIND, 7},
      {"a block's id", {0, 0, {}, block}, RES_WRONG_KIND, 8},
      {"a DB of kind 3", {0, 0, {}, odd}, RES_INVALID_VALUE, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The call takes the reference by pointer and can write the id back, so it works on a copy and
    // the table stays constant.
    Y5BlockRef r = c.ref;
    const tvtest::Word w = read(gen_Y5DbInfoGet(y5.plant.cpu, &r, &info, kOwn));
    EXPECT_EQ(w.id, c.code);
    EXPECT_EQ(w.location, c.location);
  }
}

// Sets the program's FC number area to 1 to 10. FC 3 and FC 5 then count as system FCs and FC 20
// as a user FC. It is a fixture of its own so that the other tests keep the mapping as the plant
// made it.
class FcArea : public Population {
 protected:
  void SetUp() override {
    Population::SetUp();
    patch(y5.mapping, [](void* w) {
      talvex::rec::y5_mapping::fcLow.set(w, 1);
      talvex::rec::y5_mapping::fcHigh.set(w, 10);
    });
  }
};

// Walks both groups of FCs by MODE_FIRST and MODE_NEXT. RES_OK means that more follow,
// RES_LAST_DEPENDENCY that this one is delivered and is the last, and RES_NO_DEPENDENCY that
// nothing was delivered.
TEST_F(FcArea, SystemFcsLieInTheAreaUserFcsOutsideIt) {
  const std::uint64_t user = tvtest::makeY5Block(y5.program, OK_Y5_FC, 20);
  Y5BlockRef ref;
  Y5BlockRef max;
  // With only FC 20 present the two calls report the empty area differently: the walk answers
  // RES_NO_DEPENDENCY, the maximum RES_OK with a zero reference.
  EXPECT_EQ(read(gen_Y5SystemFcsGet(MODE_FIRST, y5.plant.cpu, &ref, kOwn)).id, RES_NO_DEPENDENCY);
  ASSERT_EQ(read(gen_Y5SystemFcMaxGet(y5.plant.cpu, &max, kOwn)).id, RES_OK);
  EXPECT_EQ(max.id, 0u) << "no system FC: a zero reference";

  const std::uint64_t three = tvtest::makeY5Block(y5.program, OK_Y5_FC, 3);
  const std::uint64_t five = tvtest::makeY5Block(y5.program, OK_Y5_FC, 5);
  tvtest::Word w = read(gen_Y5SystemFcsGet(MODE_FIRST, y5.plant.cpu, &ref, kOwn));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(ref.id, three);
  EXPECT_EQ(ref.code, 2);
  EXPECT_EQ(ref.number, 3);
  w = read(gen_Y5SystemFcsGet(MODE_NEXT, y5.plant.cpu, &ref, kOwn));
  EXPECT_EQ(w.id, RES_LAST_DEPENDENCY);
  EXPECT_EQ(w.location, 10);
  EXPECT_EQ(ref.id, five);
  // One step past the last also clears the reference, so the id of FC 5 does not stay in it.
  w = read(gen_Y5SystemFcsGet(MODE_NEXT, y5.plant.cpu, &ref, kOwn));
  EXPECT_EQ(w.id, RES_NO_DEPENDENCY);
  EXPECT_EQ(w.location, 11);
  EXPECT_EQ(ref.id, 0u);

  // The highest system FC is 5 although FC 20 exists, because numbers outside the area do not take
  // part.
  ASSERT_EQ(read(gen_Y5SystemFcMaxGet(y5.plant.cpu, &max, kOwn)).id, RES_OK);
  EXPECT_EQ(max.id, five);
  EXPECT_EQ(max.number, 5);

  // A walk with a single element reports it as the last on the very first step, so a loop that
  // accepts only RES_OK would miss FC 20.
  w = read(gen_Y5UserFcsGet(MODE_FIRST, y5.plant.cpu, &ref, kOwn));
  EXPECT_EQ(w.id, RES_LAST_DEPENDENCY);
  EXPECT_EQ(ref.id, user);
  EXPECT_EQ(read(gen_Y5UserFcsGet(MODE_FIRST, chart, &ref, kOwn)).id, RES_NOT_CPU);
}

TEST_F(Population, TheObjectABlockWasMadeFor) {
  const tvtest::SfcChart sfc = tvtest::makeSfcChart(y5.plant.cpu, "SP");
  // The DB is made for the chart's body, not for the chart, so that the translation from body to
  // chart can be seen.
  const std::uint64_t sequenceDb = tvtest::makeY5Db(y5.program, 40, 0, sfc.body);
  std::uint64_t config = 0;
  ASSERT_EQ(read(gen_Y5ConfigObjectIdGet(instanceDb, &config, kOwn)).id, RES_OK);
  EXPECT_EQ(config, block);
  ASSERT_EQ(read(gen_Y5ConfigObjectIdGet(sequenceDb, &config, kOwn)).id, RES_OK);
  EXPECT_EQ(config, sfc.chart) << "a chart body is answered as its chart";
  // The object handed in must be a Y5 block, and a chart block is not one. The chart's id from the
  // call before must be cleared.
  const tvtest::Word w = read(gen_Y5ConfigObjectIdGet(block, &config, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(config, 0u);
}

TEST_F(Population, ThePlaceOfANamedParameter) {
  // Gives IN of block B its place in the instance DB: offset 6, bit 0. The reader is expected to
  // return these two values.
  tvtest::compileInto(instanceDb, tvtest::paraOf(block, "IN"), 6, 0);
  std::uint16_t dbNumber = 0, offset = 0;
  std::int32_t dataType = 0;
  std::uint8_t size = 0, bit = 9;
  ASSERT_EQ(read(gen_Y5ParaOffsetGet(block, "IN", &dbNumber, &dataType, &size, &offset, &bit, kOwn)).id, RES_OK);
  EXPECT_EQ(offset, 6);
  EXPECT_EQ(bit, 0);

  // The block is fine and only the name is unknown. The same code 21 stands for a missing block
  // elsewhere, here with location 6.
  tvtest::Word w = read(gen_Y5ParaOffsetGet(block, "NONE", &dbNumber, &dataType, &size, &offset, &bit, kOwn));
  EXPECT_EQ(w.id, 21u);
  EXPECT_EQ(w.location, 6);
  // With 257 characters the name is refused as an invalid value, not reported as unknown like
  // NONE.
  const std::string longName(257, 'A');
  w = read(gen_Y5ParaOffsetGet(block, longName.c_str(), &dbNumber, &dataType, &size, &offset, &bit, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE) << "a name longer than the server's text";
  w = read(gen_Y5ParaOffsetGet(y5.plant.cpu, "IN", &dbNumber, &dataType, &size, &offset, &bit, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 5);
}

TEST_F(Population, TheTypesOfAPoolDb) {
  const std::uint64_t pool = tvtest::makeY5Db(y5.program, 50, 2);
  // makeY5Db got no object for this DB, so the type is put into its record by hand; the reader
  // must return exactly this id.
  patch(pool, [&](void* w) { talvex::rec::y5_db::typeOrConfigId.set(w, type); });
  std::uint64_t dataType = 0;
  ASSERT_EQ(read(gen_Y5DataTypeIdForPoolDBGet(pool, &dataType, kOwn)).id, RES_OK);
  EXPECT_EQ(dataType, type);
  // Two different refusals: the instance DB is a DB of the wrong kind, while the chart block is no
  // Y5 block at all.
  EXPECT_EQ(read(gen_Y5DataTypeIdForPoolDBGet(instanceDb, &dataType, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gen_Y5DataTypeIdForPoolDBGet(block, &dataType, kOwn)).id, RES_NOT_BLOCK);

  std::uint64_t paraType = 5;
  EXPECT_EQ(read(gen_Y5ParaTypeIdForPoolDBGet(pool, &paraType, kOwn)).id, 29u) << "no element: the walk's end";
  EXPECT_EQ(paraType, 0u);
  // An element without a parameter counts as found: the call answers RES_OK with type 0. Only a DB
  // without elements gives code 29, so the code and not the zero tells the two apart.
  tvtest::compileInto(pool, 0, 0);  // an element given to nobody
  paraType = 5;
  EXPECT_EQ(read(gen_Y5ParaTypeIdForPoolDBGet(pool, &paraType, kOwn)).id, RES_OK);
  EXPECT_EQ(paraType, 0u);
  const std::uint64_t in = tvtest::paraOf(block, "IN");
  // The element without a parameter is still there, yet the type now comes from the new one: the
  // search goes on past elements that give no type.
  tvtest::compileInto(pool, in, 2);
  ASSERT_EQ(read(gen_Y5ParaTypeIdForPoolDBGet(pool, &paraType, kOwn)).id, RES_OK);
  EXPECT_EQ(paraType, talvex::rec::para::paraTypeId.get(tvtest::recordBytes(in).data()));
}

// Makes one OB for each of five tasks and collects their numbers in one string. The order is left
// open; number, completeness and the mark of the last are checked.
TEST_F(Population, TheOBsOfTheTasksInRunOrder) {
  const char* tasks[] = {"CYCLE", "TIMED_100MS", "TIMED_500MS", "TIMED_1S", "STARTUP"};
  const std::uint16_t numbers[] = {1, 35, 36, 37, 100};
  std::vector<std::uint64_t> obs;
  for (int i = 0; i < 5; ++i)
    obs.push_back(tvtest::makeY5Block(y5.program, OK_Y5_OB, numbers[i], tvtest::taskOf(y5.program, tasks[i])));
  // Each number is followed by a blank, the last one by a full stop. Five OBs give 15 characters
  // in whatever order they come, which is why the length can be compared.
  std::string seen;
  Y5BlockRef ref;
  tvtest::Word w{};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    w = read(gen_Y5OBsGet(mode, y5.plant.cpu, &ref, kOwn));
    if (w.id != RES_OK && w.id != RES_LAST_DEPENDENCY) break;
    EXPECT_EQ(ref.code, 5);
    seen += std::to_string(ref.number) + (w.id == RES_LAST_DEPENDENCY ? "." : " ");
  }
  EXPECT_EQ(w.id, RES_NO_DEPENDENCY);
  EXPECT_EQ(ref.id, 0u);
  // The tasks in the program's run order, whatever it is, each with its OB.
  EXPECT_EQ(seen.size(), std::string("1 35 36 37 100.").size()) << seen;
  EXPECT_EQ(seen.back(), '.') << "the last OB is reported as the last";
  for (const char* n : {"1", "35", "36", "37", "100"}) EXPECT_NE(seen.find(n), std::string::npos) << n;
}

TEST_F(Population, BlocksThatMatchASelection) {
  namespace db = talvex::rec::y5_db;
  // DB 60 has the kind asked for, DB 61 has kind 9, and DB 62 has kind 0. The first two get origin
  // 2 below, the third origin 1.
  const std::uint64_t kind1 = tvtest::makeY5Db(y5.program, 60, 1), kind9 = tvtest::makeY5Db(y5.program, 61, 9),
                      other = tvtest::makeY5Db(y5.program, 62, 0);
  for (std::uint64_t d : {kind1, kind9}) patch(d, [](void* w) { db::origin.set(w, 2); });
  patch(other, [](void* w) { db::origin.set(w, 1); });
  // The fixture's DB 7 is in the same program, so its origin is set as well to keep it out of the
  // selection by a known value.
  patch(instanceDb, [](void* w) { db::origin.set(w, 1); });
  Y5BlockSelection selection{};
  selection.origin = 2;
  selection.dbKind = 1;
  std::uint16_t number = 0;
  std::string seen;
  tvtest::Word w{};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    // Unlike the walks over FCs and OBs, this one does not announce its last element: every hit is
    // RES_OK and the end is RES_NO_ITEM.
    w = read(gen_Y5BlocksGet(mode, y5.plant.cpu, 0, &selection, &number, kOwn));
    if (w.id != RES_OK) break;
    seen += std::to_string(number) + " ";
  }
  EXPECT_EQ(w.id, RES_NO_ITEM);
  EXPECT_EQ(seen, "60 61 ") << "the DB kind asked for and the inter-controller kinds of that origin";

  // Code 4 is refused as not supported and code 7 as an invalid value, so the two cases must stay
  // separate.
  tvtest::Word refused = read(gen_Y5BlocksGet(MODE_FIRST, y5.plant.cpu, 4, &selection, &number, kOwn));
  EXPECT_EQ(refused.id, RES_NOT_SUPPORTED);
  EXPECT_EQ(refused.location, 11);
  refused = read(gen_Y5BlocksGet(MODE_FIRST, y5.plant.cpu, 7, &selection, &number, kOwn));
  EXPECT_EQ(refused.id, RES_INVALID_VALUE);
  EXPECT_EQ(refused.location, 15);
}

// MODE_NEXT without a walk (no valid MODE_FIRST since) succeeds and leaves
// the number as it was; it reads neither the selection nor the number.
TEST_F(Population, BlocksNextWithoutAWalkSucceeds) {
  Y5BlockSelection selection{};
  std::uint16_t number = 77;
  // A MODE_FIRST that is refused starts no walk, which brings about the state the steps below
  // need.
  ASSERT_EQ(read(gen_Y5BlocksGet(MODE_FIRST, y5.plant.cpu, 7, &selection, &number, kOwn)).id, RES_INVALID_VALUE);
  for (std::int32_t code : {0, 1, 2}) {
    number = 77;
    // RES_OK does not mean here that a block was delivered. A loop that runs until the answer is
    // no longer RES_OK would not end, so it needs a MODE_FIRST that succeeded before it.
    EXPECT_EQ(read(gen_Y5BlocksGet(MODE_NEXT, y5.plant.cpu, code, &selection, &number, kOwn)).id, RES_OK) << code;
    EXPECT_EQ(number, 77) << code;
    EXPECT_EQ(read(gen_Y5BlocksGet(MODE_NEXT, y5.plant.cpu, code, nullptr, nullptr, kOwn)).id, RES_OK) << code;
  }
  // A walk that uses them refuses them.
  tvtest::Word w = read(gen_Y5BlocksGet(MODE_FIRST, y5.plant.cpu, 0, nullptr, &number, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 90);
}

}  // namespace
}  // namespace population_test
