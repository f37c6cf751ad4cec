// Walks over the data blocks of a Y5 program: the fixed order of all DBs and of
// the altered ones, the selectors, the callback's answers, refusals while
// collecting, the number-area walks and the count of altered blocks.
#include <cstring>
#include <string>
#include <vector>

#include <talvex/gen.h>

#include <quassel/child_links.h>
#include <quassel/walk_ahead.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/y5_db.h>
#include <records/y5_fb.h>
#include <records/y5_fc.h>

#include "support/fixture.h"
#include "support/sfc.h"
#include "support/y5.h"

namespace db_walks_test {
namespace {

using tvtest::read;

// What the DB callback saw; answers `answer` at call number `answerAt` (1-based).
struct Seen {
  std::vector<OutY5DbInfo> dbs;
  int answerAt = 0;
  std::int32_t answer = 0;
  std::uint64_t stampDb = 0;  // stamped in the walk's transaction at every call
} g_seen;

std::int32_t onDb(std::uint16_t t, const OutY5DbInfo* db) {
  g_seen.dbs.push_back(*db);
  if (g_seen.stampDb) {
    const std::uint8_t stamp[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(read(gen_Y5ResrcTimeStampSet(g_seen.stampDb, stamp, t)).id, 0u);
  }
  return static_cast<int>(g_seen.dbs.size()) == g_seen.answerAt ? g_seen.answer : 0;
}

std::vector<std::uint16_t> numbers() {
  std::vector<std::uint16_t> out;
  for (const OutY5DbInfo& d : g_seen.dbs) out.push_back(d.dbNumber);
  return out;
}

using Numbers = std::vector<std::uint16_t>;

class DbWalks : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    g_seen = Seen{};
    morrin_ctl_DifferenceSeedsClear();
    y5 = tvtest::makeY5Plant();
    // Instance DB 100 of a block of FB 20, instance DB 3 of a block of FB 1,
    // DB 50 of an SFC chart, DB 7 of kind 9.
    type20 = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
    type1 = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
    fb20 = tvtest::mapBlockType(type20, OK_Y5_FB, 20);
    tvtest::mapBlockType(type1, OK_Y5_FB, 1);
    chart = tvtest::makeChart(y5.plant.cpu, "body");
    block = tvtest::makeBlock(chart, type20, "block");
    other = tvtest::makeBlock(chart, type1, "other", 0, 40, 1);
    sfc = tvtest::makeSfcChart(y5.plant.cpu, "seq");
    db100 = tvtest::makeY5Db(y5.program, 100, 0, block);
    db3 = tvtest::makeY5Db(y5.program, 3, 0, other);
    db50 = tvtest::makeY5Db(y5.program, 50, 0, sfc.body);
    db7 = tvtest::makeY5Db(y5.program, 7, 9);
    tvtest::resetAlterations(y5.plant.cpu);  // the making above is no change
  }
  void TearDown() override {
    morrin_ctl_DifferenceSeedsClear();
    Fixture::TearDown();
  }
  // Stores a byte of a stored record, committed.
  void poke(std::uint64_t id, std::size_t offset, const void* bytes, std::size_t n) {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), id, &w)).id, 0u);
    std::memcpy(static_cast<std::uint8_t*>(w) + offset, bytes, n);
    tx.commit();
  }
  void pokeByte(std::uint64_t id, std::size_t offset, std::uint8_t value) { poke(id, offset, &value, 1); }
  // Gives a block type a destination-block properties object, which its
  // mapping names at +64.
  void markType(std::uint64_t type) {
    std::uint64_t props = object(OK_Y5_DEST_BLOCK_PROPS, 64, y5.program);
    poke(type, talvex::rec::block_type::destBlockPropsId.off, &props, 8);
  }

  tvtest::Y5Plant y5;
  std::uint64_t type20 = 0, fb20 = 0, type1 = 0, chart = 0, block = 0, other = 0;
  tvtest::SfcChart sfc;
  std::uint64_t db100 = 0, db3 = 0, db50 = 0, db7 = 0;
};

TEST_F(DbWalks, AllDbsComeGroupedByOwnerThenByNumber) {
  ASSERT_EQ(read(gen_Y5DbsTravers(y5.plant.cpu, 1, 1, onDb, 0xFFFF)).id, RES_OK);
  ASSERT_EQ(numbers(), (Numbers{3, 100, 50, 7}));

  struct Expect {
    std::uint64_t id;
    std::int32_t kind;
    std::uint16_t ownerNumber;
    std::int32_t ownerKind;
    const char* name;
    std::uint64_t config;
  } expect[] = {
      {db3, 0, 1, 1, "body.other", other},
      {db100, 0, 20, 1, "body.block", block},
      {db50, 0, 300, 1, "", sfc.body},
      {db7, 9, 12, 3, "", 0},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    const OutY5DbInfo& d = g_seen.dbs[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(d.dbId, expect[i].id);
    EXPECT_EQ(d.dbKind, expect[i].kind);
    EXPECT_EQ(d.ownerNumber, expect[i].ownerNumber);
    EXPECT_EQ(d.ownerKind, expect[i].ownerKind);
    EXPECT_STREQ(d.name, expect[i].name);
    EXPECT_EQ(d.configObjectId, expect[i].config);
  }
}

// Each step asks the store ahead for the DBs the next steps describe and the
// blocks they are configured from. A callback that renames the next DB's
// block and changes the kind of the last DB sees both described as they
// stand then; hints naming nothing, or more objects than are used, change
// nothing.
struct Renames {
  std::uint64_t block = 0, db = 0;
} g_renames;

std::int32_t onDbChanging(std::uint16_t t, const OutY5DbInfo* db) {
  g_seen.dbs.push_back(*db);
  if (g_seen.dbs.size() == 1) {
    void* w = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(t, g_renames.block, &w)).id, 0u);
    const char name[16] = "renamed";
    std::memcpy(static_cast<char*>(w) + talvex::rec::block::name.off, name, sizeof name);
    EXPECT_EQ(read(tms_ObjectWrite(t, g_renames.db, &w)).id, 0u);
    talvex::rec::y5_db::dbKind.set(w, 10);
  }
  const std::uint64_t none[5] = {0, ~0ull, g_renames.block, 0, ~0ull};
  tms_ObjectsWalkAhead(nullptr, 3, 0, 64, LK_RESOURCE_OWNER, 0, 64);
  tms_ObjectsWalkAhead(none, 5, 0xFFFFFFF0u, 0xFFFFFFFFu, LK_CONTENT, 0xFFFFFFF0u, 0xFFFFFFFFu);
  tms_ObjectsWalkAhead(none, 0, 0, 64, TMS_LINK_KIND_NONE, 0, 64);
  return 0;
}

TEST_F(DbWalks, StepsDescribeDbsAsTheyStandAfterTheLookAhead) {
  g_renames = Renames{block, db7};
  tvtest::Tx tx;
  ASSERT_EQ(read(gen_Y5DbsTravers(y5.plant.cpu, 1, 1, onDbChanging, tx.h())).id, RES_OK);
  tx.abort();
  ASSERT_EQ(numbers(), (Numbers{3, 100, 50, 7}));
  EXPECT_STREQ(g_seen.dbs[0].name, "body.other");
  EXPECT_STREQ(g_seen.dbs[1].name, "body.renamed");
  EXPECT_EQ(g_seen.dbs[3].dbKind, 10);
  EXPECT_EQ(g_seen.dbs[3].ownerNumber, 13);
  EXPECT_EQ(g_seen.dbs[3].ownerKind, 3);
}

// A DB's owner number is its block type's mapped FB number as it stands when
// the DB is described: the callback of the first DB renumbers the FB of the
// next DB's type in the walk's transaction; after the abort a walk finds the
// number of before.
std::uint64_t g_renumbered = 0;
std::int32_t onDbRenumbering(std::uint16_t t, const OutY5DbInfo* db) {
  g_seen.dbs.push_back(*db);
  if (g_seen.dbs.size() == 1) {
    void* w = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(t, g_renumbered, &w)).id, 0u);
    talvex::rec::y5_fb::number.set(w, 25);
  }
  return 0;
}

TEST_F(DbWalks, EachDbTakesItsTypesMappingAsItStandsWhenDescribed) {
  g_renumbered = fb20;
  auto ownerNumbers = [] {
    std::vector<std::uint16_t> out;
    for (const OutY5DbInfo& d : g_seen.dbs) out.push_back(d.ownerNumber);
    return out;
  };
  tvtest::Tx tx;
  ASSERT_EQ(read(gen_Y5DbsTravers(y5.plant.cpu, 1, 1, onDbRenumbering, tx.h())).id, RES_OK);
  EXPECT_EQ(numbers(), (Numbers{3, 100, 50, 7})) << "sorted in by the numbers read while collecting";
  EXPECT_EQ(ownerNumbers(), (Numbers{1, 25, 300, 12}));
  tx.abort();
  g_seen = Seen{};
  ASSERT_EQ(read(gen_Y5DbsTravers(y5.plant.cpu, 1, 1, onDb, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(ownerNumbers(), (Numbers{1, 20, 300, 12}));
}

TEST_F(DbWalks, SelectorsTakeOrLeaveTheMarkedInstanceDbs) {
  // A DB of kind 2 and one of kind 4 join the DBs without an owner block.
  tvtest::makeY5Db(y5.program, 60, 2);
  tvtest::makeY5Db(y5.program, 61, 4);
  markType(type20);
  struct Case {
    std::int32_t a, b;
    Numbers only20Marked;
  } cases[] = {
      {1, 1, {3, 100, 50, 7, 60, 61}},
      {1, 0, {100}},
      {0, 1, {3, 50, 7, 60, 61}},
  };
  for (const Case& c : cases) {
    g_seen = Seen{};
    EXPECT_EQ(read(gen_Y5DbsTravers(y5.plant.cpu, c.a, c.b, onDb, 0xFFFF)).id, RES_OK);
    EXPECT_EQ(numbers(), c.only20Marked) << c.a << c.b;
  }
  // Both FB types marked: selector A alone drops the SFC chart's DB and those
  // without an owner block.
  markType(type1);
  g_seen = Seen{};
  EXPECT_EQ(read(gen_Y5DbsTravers(y5.plant.cpu, 5, 0, onDb, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(numbers(), (Numbers{3, 100}));

  // Both selectors 0: refused before any callback.
  g_seen = Seen{};
  tvtest::Word w = read(gen_Y5DbsTravers(y5.plant.cpu, 0, 0, onDb, 0xFFFF));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 40);
  EXPECT_EQ(w.function, 0x200E6);
  EXPECT_TRUE(g_seen.dbs.empty());
}

TEST_F(DbWalks, CallbackAnswersEndTheWalkAndAbortItsOwnTransaction) {
  struct Case {
    std::int32_t answer;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {{1, RES_STOPPED, 39}, {2, RES_ABORTED, 40}, {7, RES_INVALID_VALUE, 41}};
  const std::vector<std::uint8_t> before = tvtest::recordBytes(db7);
  for (const Case& c : cases) {
    g_seen = Seen{};
    g_seen.answerAt = 3;
    g_seen.answer = c.answer;
    g_seen.stampDb = db7;  // a change the walk's abort must take back
    tvtest::Word w = read(gen_Y5DbsTravers(y5.plant.cpu, 1, 1, onDb, 0xFFFF));
    EXPECT_EQ(w.id, c.code);
    EXPECT_EQ(w.location, c.location);
    EXPECT_EQ(g_seen.dbs.size(), 3u);
    EXPECT_EQ(tvtest::recordBytes(db7), before) << "own transaction not aborted";
  }
  // The next walk runs in full: nothing of the stopped one is left.
  g_seen = Seen{};
  EXPECT_EQ(read(gen_Y5DbsTravers(y5.plant.cpu, 1, 1, onDb, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(numbers(), (Numbers{3, 100, 50, 7}));

  // In a caller's transaction the caller decides: the stamp stays there.
  g_seen = Seen{};
  g_seen.stampDb = db7;
  tvtest::Tx tx;
  EXPECT_EQ(read(gen_Y5DbsTravers(y5.plant.cpu, 1, 1, onDb, tx.h())).id, RES_OK);
  tx.commit();
  EXPECT_NE(tvtest::recordBytes(db7), before);
}

// A DB walk started from a DB callback.
std::uint64_t g_cpu = 0;
std::uint64_t g_nested = 0;
std::int32_t startsAnotherWalk(std::uint16_t t, const OutY5DbInfo*) {
  g_nested = gen_Y5DifferenceDbCodeGenerator(g_cpu, 1, 1, onDb, t);
  return 0;
}

TEST_F(DbWalks, RefusalsWhileCollectingCallNoCallback) {
  // Chain DBs (kind 1) and deleted DBs are not collected at all.
  std::uint64_t chain = tvtest::makeY5Db(y5.program, 70, 1);
  std::uint64_t gone = tvtest::makeY5Db(y5.program, 71, 4);
  pokeByte(gone, talvex::rec::y5_db::origin.off, SRV_Y5_ORIGIN_DELETED);
  ASSERT_EQ(read(gen_Y5DbsTravers(y5.plant.cpu, 1, 1, onDb, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(numbers(), (Numbers{3, 100, 50, 7}));
  (void)chain;

  struct Case {
    const char* what;
    std::uint16_t number;
    std::uint8_t kind;
    bool taskConfig;
    std::uint16_t location;
  } cases[] = {
      {"kind 3", 80, 3, false, 10},
      {"same order key as DB 7", 7, 5, false, 11},
      {"instance DB of a task", 81, 0, true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::Tx tx;
    std::uint64_t db = 0;
    std::uint64_t config = c.taskConfig ? tvtest::taskOf(y5.program, "CYCLE") : 0;
    ASSERT_EQ(read(srv_Y5DbCreate(tx.h(), y5.program, c.number, c.kind, config, &db)).id, 0u);
    g_seen = Seen{};
    tvtest::Word w = read(gen_Y5DbsTravers(y5.plant.cpu, 1, 1, onDb, tx.h()));
    EXPECT_EQ(w.id, RES_INVALID_VALUE);
    EXPECT_EQ(w.location, c.location);
    EXPECT_TRUE(g_seen.dbs.empty());
    tx.abort();
  }

  // A callback that starts another DB walk is refused that walk; the running
  // one goes on.
  g_seen = Seen{};
  g_cpu = y5.plant.cpu;
  EXPECT_EQ(read(gen_Y5DbsTravers(y5.plant.cpu, 1, 1, startsAnotherWalk, 0xFFFF)).id, RES_OK);
  tvtest::Word nested = read(g_nested);
  EXPECT_EQ(nested.id, RES_INVALID_VALUE);
  EXPECT_EQ(nested.function, 0x2106C);
  EXPECT_TRUE(g_seen.dbs.empty());
}

TEST_F(DbWalks, BadArgumentsAreRefused) {
  struct Case {
    std::uint64_t cpu;
    GenDbCallback callback;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {0, onDb, RES_NOT_CPU, 2},
      {0, nullptr, RES_INVALID_VALUE, 43},
  };
  cases[1].cpu = y5.plant.cpu;
  cases[0].cpu = y5.program;
  for (const Case& c : cases)
    for (auto walk : {gen_Y5DbsTravers, gen_Y5DifferenceDbCodeGenerator}) {
      tvtest::Word w = read(walk(c.cpu, 1, 1, c.callback, 0xFFFF));
      EXPECT_EQ(w.id, c.code);
      EXPECT_EQ(w.location, c.location);
    }
}

TEST_F(DbWalks, AlteredDbsFollowTheSameOrder) {
  std::uint64_t fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 9, tvtest::taskOf(y5.program, "CYCLE"));
  std::uint64_t db61 = tvtest::makeY5Db(y5.program, 61, 4);
  morrin_ctl_DifferenceSeed(y5.program, db7, 45);
  morrin_ctl_DifferenceSeed(y5.program, db100, 2);
  morrin_ctl_DifferenceSeed(y5.program, fc, 22);   // not a DB: passed over
  morrin_ctl_DifferenceSeed(y5.program, db3, 4);   // a code the walk does not take
  morrin_ctl_DifferenceSeed(y5.program, db50, 2);
  morrin_ctl_DifferenceSeed(y5.program, db61, 3);

  tvtest::Tx tx;
  ASSERT_EQ(read(srv_DifferenceCompilerTablesInit(tx.h())).id, 0u);
  ASSERT_EQ(read(srv_DifferenceCompiler(tx.h(), y5.program, 0, 0, 0)).id, 0u);
  ASSERT_EQ(read(gen_Y5DifferenceDbCodeGenerator(y5.plant.cpu, 1, 1, onDb, tx.h())).id, RES_OK);
  EXPECT_EQ(numbers(), (Numbers{100, 50, 7, 61}));
  EXPECT_EQ(g_seen.dbs[0].ownerNumber, 20);
  EXPECT_STREQ(g_seen.dbs[0].name, "body.block");

  std::int32_t count = -1;
  ASSERT_EQ(read(gen_Y5DifferencesCount(0, &count, tx.h())).id, RES_OK);
  EXPECT_GE(count, 6);

  // Only selector B: the SFC chart's DB and the others, without the instance
  // DB of a marked type.
  tx.abort();
  markType(type20);
  tvtest::Tx again;
  ASSERT_EQ(read(srv_DifferenceCompilerTablesInit(again.h())).id, 0u);
  ASSERT_EQ(read(srv_DifferenceCompiler(again.h(), y5.program, 0, 0, 0)).id, 0u);
  g_seen = Seen{};
  ASSERT_EQ(read(gen_Y5DifferenceDbCodeGenerator(y5.plant.cpu, 0, 1, onDb, again.h())).id, RES_OK);
  EXPECT_EQ(numbers(), (Numbers{50, 7, 61}));
  srv_DifferenceCompilerTablesReject(again.h());
  srv_DifferenceCompilerTablesReject(tx.h());
}

// ---- Number areas ------------------------------------------------------------

std::vector<OutY5DbNumber> g_dbNumbers;
std::vector<std::uint16_t> g_fcNumbers;
std::int32_t g_numberAnswer = 0;
std::int32_t onDbNumber(std::uint16_t, const OutY5DbNumber* db) {
  g_dbNumbers.push_back(*db);
  return g_numberAnswer;
}
std::int32_t onFcNumber(std::uint16_t, const std::uint16_t* number) {
  g_fcNumbers.push_back(*number);
  return g_numberAnswer;
}

TEST_F(DbWalks, NumberAreaWalksReportBlocksInTheWrongArea) {
  for (std::uint16_t n : {5, 15, 25, 35}) {
    std::uint64_t db = tvtest::makeY5Db(y5.program, n, n == 15 ? 4 : 0);
    if (n != 25) pokeByte(db, talvex::rec::y5_db::origin.off, SRV_Y5_ORIGIN_SYSTEM);
  }
  std::uint64_t cycle = tvtest::taskOf(y5.program, "CYCLE");
  for (std::uint16_t n : {1, 12, 20, 40}) {
    std::uint64_t fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, n, cycle);
    if (n < 15) pokeByte(fc, talvex::rec::y5_fc::origin.off, SRV_Y5_ORIGIN_SYSTEM);
  }

  g_numberAnswer = 0;
  g_dbNumbers.clear();
  tvtest::Word w = read(gen_Y5SystemDbsInUserAreaTravers(y5.plant.cpu, 10, 35, onDbNumber, 0xFFFF));
  EXPECT_EQ(w.id, RES_OK);
  ASSERT_EQ(g_dbNumbers.size(), 2u);
  EXPECT_EQ(g_dbNumbers[0].number, 15);
  EXPECT_EQ(g_dbNumbers[0].dbKind, 4);
  EXPECT_EQ(g_dbNumbers[1].number, 35);

  struct Case {
    decltype(&gen_Y5SystemFcsInUserAreaTravers) walk;
    std::uint16_t first, last;
    std::vector<std::uint16_t> expect;
  } cases[] = {
      {gen_Y5SystemFcsInUserAreaTravers, 10, 30, {12}},
      {gen_Y5SystemFcsInUserAreaTravers, 0, 0xFFFF, {1, 12}},
      {gen_Y5UserFcsInSystemAreaTravers, 30, 50, {40}},
      {gen_Y5UserFcsInSystemAreaTravers, 41, 50, {}},
  };
  for (const Case& c : cases) {
    g_fcNumbers.clear();
    EXPECT_EQ(read(c.walk(y5.plant.cpu, c.first, c.last, onFcNumber, 0xFFFF)).id, RES_OK);
    EXPECT_EQ(g_fcNumbers, c.expect) << c.first << ".." << c.last;
  }

  // Answers and refusals.
  g_numberAnswer = 1;
  g_fcNumbers.clear();
  w = read(gen_Y5SystemFcsInUserAreaTravers(y5.plant.cpu, 0, 0xFFFF, onFcNumber, 0xFFFF));
  EXPECT_EQ(w.id, RES_STOPPED);
  EXPECT_EQ(w.location, 9);
  EXPECT_EQ(g_fcNumbers.size(), 1u);
  g_numberAnswer = 3;
  EXPECT_EQ(read(gen_Y5SystemDbsInUserAreaTravers(y5.plant.cpu, 0, 0xFFFF, onDbNumber, 0xFFFF)).location, 11);
  g_numberAnswer = 0;
  EXPECT_EQ(read(gen_Y5UserFcsInSystemAreaTravers(y5.program, 0, 1, onFcNumber, 0xFFFF)).id, RES_NOT_CPU);
  EXPECT_EQ(read(gen_Y5UserFcsInSystemAreaTravers(y5.plant.cpu, 0, 1, nullptr, 0xFFFF)).id, RES_INVALID_VALUE);
}

// ---- Count of altered blocks -----------------------------------------------------

std::int32_t g_countInRun = -1;
std::uint64_t g_countWord = 0;
std::int32_t countInRun(std::uint16_t t, intptr_t) {
  g_countWord = gen_Y5DifferencesCount(0, &g_countInRun, t);
  return 0;
}

TEST_F(DbWalks, DifferencesCountWorksOnlyInTheCallersTransaction) {
  std::int32_t count = 99;
  tvtest::Word w = read(gen_Y5DifferencesCount(y5.plant.cpu, &count, 0xFFFF));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 1);
  EXPECT_EQ(w.function, 0x21068);
  EXPECT_EQ(count, 0);

  // Inside a filtered run's callback: the blocks its compiler found.
  morrin_ctl_DifferenceSeed(y5.program, db7, 45);
  morrin_ctl_DifferenceSeed(y5.program, db100, 2);
  ASSERT_EQ(read(gen_Y5DoFilteredDifferenceCodeGeneration(y5.plant.cpu, countInRun, 1, 0, 0, 0xFFFF)).id, 0u);
  EXPECT_EQ(read(g_countWord).id, RES_OK);
  tvtest::Tx probe;
  std::int32_t expected = 0;
  ASSERT_EQ(read(srv_DifferenceCompilerTablesInit(probe.h())).id, 0u);
  ASSERT_EQ(read(srv_DifferenceCompiler(probe.h(), y5.program, 0, 1, 0)).id, 0u);
  ASSERT_EQ(read(srv_NumberAlteredY5BlocksGet(probe.h(), &expected)).id, 0u);
  srv_DifferenceCompilerTablesReject(probe.h());
  probe.abort();
  EXPECT_GE(expected, 2);
  EXPECT_EQ(g_countInRun, expected);

  // A transaction without difference tables: the server's failure at 2.
  tvtest::Tx tx(TM_READ);
  count = 99;
  w = read(gen_Y5DifferencesCount(0, &count, tx.h()));
  EXPECT_EQ(w.id, SRV_NO_DIFFERENCE_TABLES);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(read(gen_Y5DifferencesCount(0, nullptr, tx.h())).id, RES_INVALID_VALUE);
}

}  // namespace
}  // namespace db_walks_test
