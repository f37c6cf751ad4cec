// The load bookkeeping of a Y5 program as the generator keeps it: the DB
// load list and the modification check, the descriptors of DBs, the
// dependencies on loading, the load and modify marks and the OB bytes.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <talvex/gen_loading.h>

#include <morrin/generation/loading.h>
#include <morrin/generation/y5.h>
#include <morrin/generation/y5_elements.h>
#include <quassel/load_objects.h>

#include <records/y5_db_elem.h>

#include "morrin/core/control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"
#include "support/y5.h"
#include "morrin/params/values.h"

namespace loading_test {
namespace {

using tvtest::read;
// With this value a call works in a transaction of its own. Tests that need several calls to be
// undone together pass the handle of an open transaction instead.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// Hands the writable record to the edit and commits afterwards; the pointer is for use inside the
// edit only. If the record cannot be opened, the ASSERT leaves this helper without calling the
// edit, and the test goes on.
void patch(std::uint64_t object, const std::function<void(void*)>& edit) {
  tvtest::Tx tx;
  void* w = nullptr;
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), object, &w)).id, 0u);
  edit(w);
  tx.commit();
}

// An element of a DB with an alteration state (+111).
std::uint64_t makeElement(std::uint64_t db, std::uint16_t position, std::uint8_t state) {
  std::uint64_t element = 0;
  {
    // The inner block ends this transaction before patch opens its own, which must find the
    // committed element.
    tvtest::Tx tx;
    EXPECT_EQ(read(srv_Y5DbElementCreate(tx.h(), db, 0, position, &element)).id, 0u);
    tx.commit();
  }
  // Creation takes no alteration state, so the state is written into the finished record in a
  // second step.
  patch(element, [&](void* r) { talvex::rec::y5_db_elem::alteration.set(r, state); });
  return element;
}

std::int32_t loadState(std::uint64_t object) {
  tvtest::Tx tx(TM_READ);
  std::int32_t state = -1;
  EXPECT_EQ(read(srv_StatesGet(tx.h(), object, &state)).id, 0u);
  return state;
}

// How often the server's function was called while counting was on.
int callsOf(const std::string& counts, const std::string& function) {
  // The counts are text with a name, a space and a number. The space in the search keeps a name
  // from matching a longer one that begins with it.
  const std::string::size_type at = counts.find(function + " ");
  // A function that is not listed was not called and counts as 0. Otherwise the number starts one
  // character after the name, and stoi stops at the first character that is no digit.
  return at == std::string::npos ? 0 : std::stoi(counts.substr(at + function.size() + 1));
}

// One step of the walk. The end field keeps the result id, which is more than success or failure:
// RES_OK means that more partners follow, RES_LAST_DEPENDENCY delivers the last one, and
// RES_NO_DEPENDENCY delivers none.
struct Dependency {
  std::uint32_t end;
  Y5BlockRef partner;
  std::int32_t state;
};

// Sets up a Y5 program with a chart, DB 7, DB 8, FC 3 and OB 35 for each test. The tests rely on
// these numbers: FC 12 and FC 99 do not exist at the start, so finding one later means that a call
// created it.
class Loading : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    chart = tvtest::makeChart(y5.plant.cpu, "CL");
    db7 = tvtest::makeY5Db(y5.program, 7);
    db8 = tvtest::makeY5Db(y5.program, 8);
    fc3 = tvtest::makeY5Block(y5.program, OK_Y5_FC, 3);
    ob35 = tvtest::makeY5Block(y5.program, OK_Y5_OB, 35);
  }

  Dependency next(std::int32_t mode, std::uint64_t block) {
    // The 99s are values the tests never expect, so a field the function leaves unwritten is
    // noticed. No position is passed in either, so a walk goes on only through MODE_NEXT with the
    // same block.
    Dependency d{0, {99, 99, {0, 0}, 99}, 99};
    tvtest::Word w = read(gen_Y5DependenciesOnLoadingGet(mode, block, &d.partner, &d.state, kOwn));
    d.end = w.id;
    return d;
  }

  // Turns any failure into 0, so that a test can ask whether a block exists by comparing with 0.
  std::uint64_t blockId(std::int32_t code, std::uint16_t number) {
    std::uint64_t id = 0;
    std::uint32_t e = read(gen_Y5BlockIdGet(y5.plant.cpu, code, number, &id, kOwn)).id;
    return e == RES_OK ? id : 0;
  }

  tvtest::Y5Plant y5;
  std::uint64_t chart = 0, db7 = 0, db8 = 0, fc3 = 0, ob35 = 0;
};

// ---- Dependencies on loading ------------------------------------------------------

TEST_F(Loading, ASetCreatesTheMissingBlockAndTheWalkDeliversTheDependency) {
  // A reference names its block either by code and number with the id 0, or by the id. Here the
  // first must be looked up and created, while the second already carries its id.
  Y5BlockRef first{Y5_BLOCK_FC, 12, {0, 0}, 0};
  Y5BlockRef second{Y5_BLOCK_DB, 7, {0, 0}, db7};
  ASSERT_EQ(read(gen_Y5DependenceOnLoadingSet(y5.plant.cpu, &first, &second, kOwn)).id, RES_OK);
  const std::uint64_t fc12 = blockId(Y5_BLOCK_FC, 12);
  ASSERT_NE(fc12, 0u) << "FC 12 was created";
  EXPECT_EQ(first.id, fc12) << "its id is written back";
  EXPECT_EQ(second.id, db7);

  Dependency d = next(MODE_FIRST, fc12);
  // With a single dependency the first step is also the last, but its partner is valid. A caller
  // must therefore use the partner before it stops at this code.
  EXPECT_EQ(d.end, RES_LAST_DEPENDENCY);
  EXPECT_EQ(d.partner.code, Y5_BLOCK_DB);
  EXPECT_EQ(d.partner.number, 7);
  EXPECT_EQ(d.partner.id, db7);
  EXPECT_EQ(d.state, 0);
  d = next(MODE_NEXT, fc12);
  EXPECT_EQ(d.end, RES_NO_DEPENDENCY);
  // At the end the partner is overwritten with code -1, number 0 and id 0 instead of keeping the
  // values from before.
  EXPECT_EQ(d.partner.code, -1);
  EXPECT_EQ(d.partner.number, 0);
  EXPECT_EQ(d.partner.id, 0u);
  EXPECT_EQ(d.state, 0);

  // The other side sees the FC.
  d = next(MODE_FIRST, db7);
  EXPECT_EQ(d.end, RES_LAST_DEPENDENCY);
  EXPECT_EQ(d.partner.code, Y5_BLOCK_FC);
  EXPECT_EQ(d.partner.number, 12);
  EXPECT_EQ(d.partner.id, fc12);
}

TEST_F(Loading, TheWalkDeliversEachDependencyOnceAndASecondSetOfThePairIsAccepted) {
  // From a chart of the CPU: the container is the chart's CPU.
  for (std::uint64_t partner : {db7, db8, ob35}) {
    // One side by number and the other by id alone: with an id given, code and number may stay 0.
    Y5BlockRef first{Y5_BLOCK_FC, 3, {0, 0}, 0};
    Y5BlockRef second{0, 0, {0, 0}, partner};
    ASSERT_EQ(read(gen_Y5DependenceOnLoadingSet(chart, &first, &second, kOwn)).id, RES_OK);
    EXPECT_EQ(first.id, fc3);
  }
  // Repeats the pair of FC 3 and DB 8, this time with the DB by number and the program as the
  // container. The walk below must still find three partners, not four.
  Y5BlockRef again{Y5_BLOCK_FC, 3, {0, 0}, fc3};
  Y5BlockRef db{Y5_BLOCK_DB, 8, {0, 0}, 0};
  EXPECT_EQ(read(gen_Y5DependenceOnLoadingSet(y5.program, &again, &db, kOwn)).id, RES_OK) << "the pair exists";
  EXPECT_EQ(db.id, db8);

  std::vector<std::uint64_t> partners;
  std::vector<std::uint32_t> ends;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    Dependency d = next(mode, fc3);
    ends.push_back(d.end);
    // This answer carries no partner, so the loop has to stop before the id is collected.
    if (d.end == RES_NO_DEPENDENCY) break;
    partners.push_back(d.partner.id);
    // Ends the test with a failed comparison if the walk does not come to an end by itself.
    if (ends.size() > 10) break;
  }
  // Three dependencies give four answers: two with more to follow, the last partner, and then the
  // empty end.
  EXPECT_EQ(ends, (std::vector<std::uint32_t>{RES_OK, RES_OK, RES_LAST_DEPENDENCY, RES_NO_DEPENDENCY}));
  // The order of the partners is not part of what is tested, so both lists are sorted before they
  // are compared.
  std::sort(partners.begin(), partners.end());
  std::vector<std::uint64_t> expected{db7, db8, ob35};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(partners, expected);
}

TEST_F(Loading, TheRelationStateComesFromTheRelationRecord) {
  Y5BlockRef first{0, 0, {0, 0}, fc3};
  Y5BlockRef second{0, 0, {0, 0}, db7};
  ASSERT_EQ(read(gen_Y5DependenceOnLoadingSet(y5.plant.cpu, &first, &second, kOwn)).id, RES_OK);
  {
    tvtest::Tx tx;
    std::uint8_t cursor[SRV_RELATION_CURSOR] = {};
    std::uint64_t other = 0, relation = 0;
    std::int32_t state = 0;
    std::uint8_t side = 0;
    // The library functions used so far do not return the id of the relation, so it is fetched
    // with the server's own walk. TMS_LINK_LAST confirms that the FC has just this one relation
    // and the right record is changed.
    ASSERT_EQ(read(srv_NetworkRelationNext(tx.h(), MODE_FIRST, 0, fc3, cursor, &other, &relation, &state, &side)).id,
              TMS_LINK_LAST);
    // The state is set on the relation and not on either block, so the 5 read later can only come
    // from there.
    ASSERT_EQ(read(srv_StatesSet(tx.h(), relation, 5)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(next(MODE_FIRST, fc3).state, 5);
}

TEST_F(Loading, ASetInACallersTransactionThatAbortsLeavesNothing) {
  {
    tvtest::Tx tx;
    Y5BlockRef first{Y5_BLOCK_FC, 12, {0, 0}, 0};
    Y5BlockRef second{Y5_BLOCK_DB, 7, {0, 0}, 0};
    ASSERT_EQ(read(gen_Y5DependenceOnLoadingSet(y5.plant.cpu, &first, &second, tx.h())).id, RES_OK);
    // The call succeeded, but FC 12 and the relation were both made in the caller's transaction
    // and have to disappear together with it.
    tx.abort();
  }
  EXPECT_EQ(blockId(Y5_BLOCK_FC, 12), 0u) << "no FC 12";
  EXPECT_EQ(next(MODE_FIRST, db7).end, RES_NO_DEPENDENCY) << "no relation";
}

TEST_F(Loading, ThePartnerOfAnotherKindIsRefused) {
  const std::uint64_t sfc = tvtest::makeY5Block(y5.program, OK_Y5_SFC, 4);
  {
    tvtest::Tx tx;
    std::uint64_t relation = 0;
    // The relation is inserted through the server, because the set refuses an SFC as a partner and
    // could not create this situation.
    ASSERT_EQ(read(srv_NetworkRelationInsert(tx.h(), 1, fc3, sfc, &relation)).id, 0u);
    tx.commit();
  }
  Dependency d = next(MODE_FIRST, fc3);
  EXPECT_EQ(d.end, RES_INVALID_VALUE);
  // The helper keeps only the result id, so the walk is started once more to get the location.
  // MODE_FIRST begins again at the same relation.
  tvtest::Word w = read(gen_Y5DependenciesOnLoadingGet(MODE_FIRST, fc3, &d.partner, &d.state, kOwn));
  EXPECT_EQ(w.location, 5);
}

TEST_F(Loading, DependencyArgumentsOfTheWrongKindAreRefusedWithoutChange) {
  const std::uint64_t sfc = tvtest::makeY5Block(y5.program, OK_Y5_SFC, 4);
  // The location shows which argument was refused: 4 is the object that leads to the CPU, 8 the
  // first block and 11 the second.
  struct Case {
    const char* what;
    std::uint64_t object;
    Y5BlockRef first, second;
    std::uint32_t code;
    std::uint16_t location;
  };
  const Case cases[] = {
      {"a project has no CPU", y5.plant.project, {Y5_BLOCK_FC, 3, {0, 0}, 0}, {Y5_BLOCK_DB, 7, {0, 0}, 0},
       RES_WRONG_KIND, 4},
      {"an SFB by code", y5.plant.cpu, {Y5_BLOCK_SFB, 1, {0, 0}, 0}, {Y5_BLOCK_DB, 7, {0, 0}, 0}, RES_WRONG_KIND, 8},
      {"a code outside the list", y5.plant.cpu, {9, 1, {0, 0}, 0}, {Y5_BLOCK_DB, 7, {0, 0}, 0}, RES_WRONG_KIND, 8},
      {"a second id of an SFC", y5.plant.cpu, {Y5_BLOCK_FC, 3, {0, 0}, 0}, {0, 0, {0, 0}, sfc}, RES_WRONG_KIND, 11},
      {"a second id of a chart", y5.plant.cpu, {Y5_BLOCK_FC, 3, {0, 0}, 0}, {0, 0, {0, 0}, chart},
       RES_WRONG_KIND, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The set writes found ids back into its references, so it gets copies and the constant table
    // stays as it is.
    Y5BlockRef first = c.first, second = c.second;
    tvtest::Word w = read(gen_Y5DependenceOnLoadingSet(c.object, &first, &second, kOwn));
    EXPECT_EQ(w.id, c.code);
    EXPECT_EQ(w.location, c.location);
  }
  EXPECT_EQ(next(MODE_FIRST, fc3).end, RES_NO_DEPENDENCY);
  EXPECT_EQ(next(MODE_FIRST, db7).end, RES_NO_DEPENDENCY);

  Dependency d{};
  tvtest::Word w = read(gen_Y5DependenciesOnLoadingGet(MODE_FIRST, chart, &d.partner, &d.state, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 2);
  // The output was zeroed before the call, so the -1 shows that the partner is preset even when
  // the block itself is refused.
  EXPECT_EQ(d.partner.code, -1) << "the partner is preset";
}

TEST_F(Loading, DeleteRemovesTheDependenciesOfABlockButCreatesNoBlock) {
  for (std::uint64_t partner : {db7, db8}) {
    Y5BlockRef first{0, 0, {0, 0}, fc3};
    Y5BlockRef second{0, 0, {0, 0}, partner};
    ASSERT_EQ(read(gen_Y5DependenceOnLoadingSet(y5.plant.cpu, &first, &second, kOwn)).id, RES_OK);
  }
  // Unlike the set, the delete must not create a block that is missing. It reports the reference
  // as wrong instead, and FC 99 still cannot be found afterwards.
  Y5BlockRef missing{Y5_BLOCK_FC, 99, {0, 0}, 0};
  tvtest::Word w = read(gen_Y5DependenciesOnLoadingDelete(y5.plant.cpu, 0, &missing, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 6);
  EXPECT_EQ(blockId(Y5_BLOCK_FC, 99), 0u);

  Y5BlockRef byNumber{Y5_BLOCK_DB, 8, {0, 0}, 0};
  ASSERT_EQ(read(gen_Y5DependenciesOnLoadingDelete(chart, 0, &byNumber, kOwn)).id, RES_OK);
  EXPECT_EQ(byNumber.id, db8);
  // Deleting from the DB side removes the relation for both ends. FC 3 had two partners and keeps
  // only DB 7, which is now its last one.
  EXPECT_EQ(next(MODE_FIRST, db8).end, RES_NO_DEPENDENCY);
  Dependency d = next(MODE_FIRST, fc3);
  EXPECT_EQ(d.end, RES_LAST_DEPENDENCY) << "the dependency on DB 7 stays";
  EXPECT_EQ(d.partner.id, db7);

  Y5BlockRef fc{Y5_BLOCK_FC, 3, {0, 0}, 0};
  ASSERT_EQ(read(gen_Y5DependenciesOnLoadingDelete(y5.plant.cpu, 0, &fc, kOwn)).id, RES_OK);
  EXPECT_EQ(next(MODE_FIRST, fc3).end, RES_NO_DEPENDENCY);
  // The second delete starts from the FC, and the DB at the other end loses the dependency as
  // well.
  EXPECT_EQ(next(MODE_FIRST, db7).end, RES_NO_DEPENDENCY);
}

// ---- DB load list and modification check -------------------------------------------

TEST_F(Loading, WithoutALoadListADbWithAnElementIsModifiedAndModeZeroAsksNothing) {
  makeElement(db7, 0, 0);
  struct Case {
    std::uint64_t db;
    std::int32_t mode;
    std::int32_t modified;
  };
  // In mode 1 and without a list, the mere presence of an element decides: DB 7 has one and DB 8
  // has none. Modes 0 and 2 answer 0 even for DB 7, because they do not look.
  const Case cases[] = {{db7, 1, 1}, {db8, 1, 0}, {db7, 0, 0}, {db7, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.db == db7 ? 7 : 8) + " mode " + std::to_string(c.mode));
    // Counting is on for just this one call, and the counts are fetched before it is switched off.
    // The number shows that modes 0 and 2 do not even ask the server for a list, which the answer
    // 0 alone would not prove.
    morrin_ctl_CallCounting(1);
    std::int32_t modified = -1;
    ASSERT_EQ(read(gen_Y5DbModificationCheck(c.db, &modified, c.mode, kOwn)).id, RES_OK);
    const std::string counts = morrin_ctl_CallCounts();
    morrin_ctl_CallCounting(0);
    EXPECT_EQ(modified, c.modified);
    EXPECT_EQ(callsOf(counts, "srv_Y5DbLoadListAvail"), c.mode == 1 ? 1 : 0);
  }
  std::int32_t modified = -1;
  tvtest::Word w = read(gen_Y5DbModificationCheck(fc3, &modified, 1, kOwn));
  EXPECT_EQ(w.id, RES_NOT_Y5_DB);
  EXPECT_EQ(w.location, 2);
  // The -1 has become 0, so a refused check still leaves a defined answer.
  EXPECT_EQ(modified, 0);
}

TEST_F(Loading, AfterInitTheAnswerComesFromTheListAndExitRemovesIt) {
  // The two DBs differ only in the state of their element. DB 8 therefore shows where the answer
  // comes from: 1 by the rule without a list, 0 once a list exists.
  makeElement(db7, 0, SRV_Y5_ELEM_ALTERED);
  makeElement(db8, 0, 0);  // an element without change: modified only without a list
  auto modified = [&](std::uint64_t db) {
    std::int32_t m = -1;
    EXPECT_EQ(read(gen_Y5DbModificationCheck(db, &m, 1, kOwn)).id, RES_OK);
    return m;
  };
  // Without load objects Init leaves the list alone.
  ASSERT_EQ(read(gen_Y5DbLoadListInit(y5.plant.cpu, kOwn)).id, RES_OK);
  EXPECT_EQ(modified(db8), 1);

  ASSERT_EQ(read(gen_Y5BlockLoad(fc3, kOwn)).id, RES_OK);  // the program now has load objects
  // The same call as before, now with load objects present, builds the list. It accepts a chart in
  // place of the CPU.
  ASSERT_EQ(read(gen_Y5DbLoadListInit(chart, kOwn)).id, RES_OK);
  EXPECT_EQ(modified(db7), 1);
  EXPECT_EQ(modified(db8), 0) << "not on the list";

  ASSERT_EQ(read(gen_Y5DbLoadListExit(y5.plant.cpu, kOwn)).id, RES_OK);
  EXPECT_EQ(modified(db8), 1) << "the list is gone";
  tvtest::Tx tx(TM_READ);
  // Exit removes more than the list: the load objects that the block load created are reset too,
  // so a later Init would again leave the list alone.
  EXPECT_EQ(read(tms_LoadObjectsStateGet(tx.h(), y5.program)).id, TMS_NO_LOAD_OBJECTS) << "load objects reset";
}

TEST_F(Loading, InitAndExitWorkInACallersTransaction) {
  makeElement(db7, 0, 0);
  // Gives the program load objects, without which Init would build no list. It is committed before
  // the caller's transaction starts, so the abort does not undo it.
  ASSERT_EQ(read(gen_Y5BlockLoad(fc3, kOwn)).id, RES_OK);
  tvtest::Tx tx;
  ASSERT_EQ(read(gen_Y5DbLoadListInit(y5.plant.cpu, tx.h())).id, RES_OK);
  std::int32_t m = -1;
  ASSERT_EQ(read(gen_Y5DbModificationCheck(db7, &m, 1, tx.h())).id, RES_OK);
  // The element is unaltered and so not on the list. The 0 shows that the check sees the list made
  // in the same, still open transaction.
  EXPECT_EQ(m, 0);
  ASSERT_EQ(read(gen_Y5DbLoadListExit(y5.plant.cpu, tx.h())).id, RES_OK);
  ASSERT_EQ(read(gen_Y5DbModificationCheck(db7, &m, 1, tx.h())).id, RES_OK);
  EXPECT_EQ(m, 1);
  tx.abort();
  tvtest::Tx check(TM_READ);
  // Exit had reset the load objects inside the transaction; after the abort they must be there
  // again.
  EXPECT_EQ(read(tms_LoadObjectsStateGet(check.h(), y5.program)).id, 0u) << "the reset was undone";
}

// ---- Descriptors -------------------------------------------------------------------

TEST_F(Loading, TheOdOfADbIsSetAndReadByIdAndByNumber) {
  OD own{};
  ASSERT_EQ(read(gen_Y5ODGet(db7, &own, kOwn)).id, RES_OK);
  EXPECT_EQ(own.objectId, static_cast<std::int32_t>(db7)) << "the DB's own descriptor before any was set";

  // Six different values show two exchanged fields, which equal ones would hide.
  const OD od{11, 22, 33, 44, 55, 66};
  ASSERT_EQ(read(gen_Y5ODSet(db7, &od, kOwn)).id, RES_OK);
  OD back{};
  ASSERT_EQ(read(gen_Y5ODGet(db7, &back, kOwn)).id, RES_OK);
  EXPECT_EQ(std::memcmp(&back, &od, sizeof od), 0);
  OD byNumber{};
  // Only the lower half of the number counts: 0x70007 reduced to 16 bits is 7, so DB 7 is read.
  ASSERT_EQ(read(gen_Y5DbODGet(y5.plant.cpu, 0x70007, &byNumber, kOwn)).id, RES_OK) << "low 16 bits";
  EXPECT_EQ(std::memcmp(&byNumber, &od, sizeof od), 0);

  {
    tvtest::Tx tx;
    const OD other{1, 2, 3, 4, 5, 6};
    ASSERT_EQ(read(gen_Y5ODSet(db7, &other, tx.h())).id, RES_OK);
    tx.abort();
  }
  ASSERT_EQ(read(gen_Y5ODGet(db7, &back, kOwn)).id, RES_OK);
  EXPECT_EQ(std::memcmp(&back, &od, sizeof od), 0) << "an aborted set changes nothing";
}

TEST_F(Loading, OdArgumentsOfTheWrongKindAreRefused) {
  OD od{7, 7, 7, 7, 7, 7};
  // The calls are kept as functions and run inside the loop, one per case. By number, the CPU
  // itself is required: a chart, which the dependency functions accept, is refused here at step 2.
  // A number without a DB passes that step and fails only at the lookup.
  struct Case {
    const char* what;
    std::function<std::uint64_t()> call;
    std::uint32_t code;
    std::uint16_t location;
  };
  const Case cases[] = {
      {"get of an FC", [&] { return gen_Y5ODGet(fc3, &od, kOwn); }, RES_WRONG_KIND, 2},
      {"set of an FC", [&] { return gen_Y5ODSet(fc3, &od, kOwn); }, RES_WRONG_KIND, 2},
      {"by number from a chart", [&] { return gen_Y5DbODGet(chart, 7, &od, kOwn); }, RES_NOT_CPU, 2},
      {"a number without DB", [&] { return gen_Y5DbODGet(y5.plant.cpu, 99, &od, kOwn); }, 21, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::Word w = read(c.call());
    EXPECT_EQ(w.id, c.code);
    EXPECT_EQ(w.location, c.location);
  }
}

// ---- Load and modify marks, OB bytes ------------------------------------------------

TEST_F(Loading, LoadTakesTheBlocksOfLoadingAndRefusesTheOthers) {
  // DBs take part through their elements here; loading a whole DB has a test of its own further
  // down.
  const std::uint64_t element = makeElement(db8, 0, 0);
  const std::uint64_t fb = tvtest::makeY5Block(y5.program, OK_Y5_FB, 20);
  const std::uint64_t sfc = tvtest::makeY5Block(y5.program, OK_Y5_SFC, 4);
  const std::uint64_t sfb = tvtest::makeY5Block(y5.program, OK_Y5_SFB, 5);
  struct Case {
    const char* what;
    std::uint64_t block;
    std::uint32_t code;
  };
  const Case cases[] = {
      {"OB", ob35, RES_OK},          {"FC", fc3, RES_OK},          {"FB", fb, RES_OK},
      {"DB element", element, RES_OK}, {"SFC", sfc, RES_WRONG_KIND}, {"SFB", sfb, RES_WRONG_KIND},
      {"chart", chart, RES_WRONG_KIND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Load comes first and modify second, so the state read after this loop is the one that modify
    // left.
    for (bool modify : {false, true}) {
      tvtest::Word w = read(modify ? gen_Y5BlockModify(c.block, kOwn) : gen_Y5BlockLoad(c.block, kOwn));
      EXPECT_EQ(w.id, c.code);
      if (c.code != RES_OK) {
        EXPECT_EQ(w.location, 2);
      }
    }
    if (c.code == RES_OK) {
      EXPECT_EQ(loadState(c.block), 3) << "modified: state 3";
    }
  }
}

TEST_F(Loading, LoadingADbSavesTheAbortInformationBeforeTheChangesAreReset) {
  // One altered and one new element in the same DB, so that the saved number of changes should be
  // 2.
  const std::uint64_t element = makeElement(db7, 0, SRV_Y5_ELEM_ALTERED);
  makeElement(db7, 2, SRV_Y5_ELEM_NEW);
  ASSERT_EQ(read(gen_Y5BlockLoad(db7, kOwn)).id, RES_OK);
  tvtest::Tx tx(TM_READ);
  std::int32_t saved = 0, mode = 0, altered = 0;
  ASSERT_EQ(read(srv_Y5SfcAbortInfoGet(tx.h(), db7, &saved, &mode, &altered)).id, 0u);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(mode, 2);
  // The load does two things whose order matters: it saves the number of changes and then clears
  // the marks on the elements. With the order reversed, the number would be 0.
  EXPECT_EQ(altered, 2) << "saved while the elements were still marked";
  const void* r = nullptr;
  ASSERT_EQ(read(tms_ObjectRead(tx.h(), element, &r)).id, 0u);
  EXPECT_EQ(talvex::rec::y5_db_elem::alteration.get(r), 0) << "the changes are reset";
  ASSERT_EQ(read(srv_Y5SfcAbortInfoGet(tx.h(), db8, &saved, &mode, &altered)).id, 0u);
  EXPECT_EQ(saved, 0) << "another DB keeps none";
}

TEST_F(Loading, TheLoadArgumentsReachTheServer) {
  ASSERT_EQ(read(gen_Y5BlockLoad_V8_1(fc3, 5, 0, kOwn)).id, RES_OK);
  EXPECT_EQ(loadState(fc3), 5);
  const std::uint64_t element = makeElement(db8, 0, 0);
  // For a DB element the two values go to different objects: 4 becomes the state of the element
  // and 6 that of the DB it belongs to.
  ASSERT_EQ(read(gen_Y5BlockLoad_V8_1(element, 4, 6, kOwn)).id, RES_OK);
  EXPECT_EQ(loadState(element), 4);
  EXPECT_EQ(loadState(db8), 6) << "the element's DB";
  tvtest::Word w = read(gen_Y5BlockLoad_V8_1(fc3, -1, 0, kOwn));
  EXPECT_NE(w.id, RES_OK);
  // A negative state is passed on and refused by the server, so the failure appears at step 3 and
  // not at the kind check in step 2.
  EXPECT_EQ(w.location, 3);
  EXPECT_EQ(w.function, 0x203E8);
}

TEST_F(Loading, TheObBytesAreReadAndWritten) {
  // Only one byte is stored, so 0x1FF comes back as 0xFF, and below 0x107 comes back as 7.
  ASSERT_EQ(read(gen_Y5OBModusSet(ob35, 0x1FF, kOwn)).id, RES_OK);
  std::int32_t mode = -1;
  ASSERT_EQ(read(gen_Y5OBModusGet(ob35, &mode, kOwn)).id, RES_OK);
  EXPECT_EQ(mode, 0xFF);
  ASSERT_EQ(read(gen_Y5ObSpecialLoadStateSet(ob35, 0x107, kOwn)).id, RES_OK);
  std::int32_t state = -1;
  ASSERT_EQ(read(gen_Y5ObSpecialLoadStateGet(ob35, &state, kOwn)).id, RES_OK);
  EXPECT_EQ(state, 7);

  struct Case {
    const char* what;
    std::function<std::uint64_t()> call;
    std::uint32_t code;
    std::uint16_t location;
  };
  const Case cases[] = {
      {"mode of an FC", [&] { return gen_Y5OBModusGet(fc3, &mode, kOwn); }, RES_WRONG_KIND, 2},
      {"mode set on an FC", [&] { return gen_Y5OBModusSet(fc3, 1, kOwn); }, RES_WRONG_KIND, 2},
      {"special state of a DB", [&] { return gen_Y5ObSpecialLoadStateGet(db7, &state, kOwn); }, RES_WRONG_KIND, 2},
      {"special state set on a DB", [&] { return gen_Y5ObSpecialLoadStateSet(db7, 1, kOwn); }, RES_WRONG_KIND, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::Word w = read(c.call());
    EXPECT_EQ(w.id, c.code);
    EXPECT_EQ(w.location, c.location);
  }
  // The refused read was given this variable and left the 7 in place. Callers cannot count on a
  // preset here, as they can with the modification check.
  EXPECT_EQ(state, 7) << "a refused read presets nothing";
}

TEST_F(Loading, LoadingControlInformationIsAbsentForABlockWithoutMappingResults) {
  const std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, "LT", {{"IN", SRV_DT_INT, 0, "0"}}, {});
  const std::uint64_t fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 40, type);
  std::int32_t present = -1;
  Y5LoadingCtrlInfo info;
  // Filled with a pattern first, so that the zeros found later must have been written by the call.
  std::memset(&info, 0xAB, sizeof info);
  // A block without mapping results is not an error: the call succeeds, reports 0 as present and
  // clears the structure.
  ASSERT_EQ(read(gen_LoadingCtrlInfoOfY5BlockGet(fc, &present, &info, kOwn)).id, RES_OK);
  EXPECT_EQ(present, 0);
  const Y5LoadingCtrlInfo zero{};
  EXPECT_EQ(std::memcmp(&info, &zero, sizeof info), 0);
  tvtest::Word w = read(gen_LoadingCtrlInfoOfY5BlockGet(ob35, &present, &info, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND) << "an OB has none";
  EXPECT_EQ(w.location, 2);
}

// A project is the top of a database: blocks of two projects lie in two
// databases and cannot depend on each other; blocks of two CPUs of one
// project can.
TEST_F(Loading, ADependencyStaysInsideTheDatabaseOfItsProject) {
  const tvtest::Y5Plant other = tvtest::makeY5Plant();
  // Has the same number as FC 3 of the fixture, but lies in the program of another project.
  const std::uint64_t otherFc = tvtest::makeY5Block(other.program, OK_Y5_FC, 3);
  std::uint16_t here = 0, there = 0, chartHere = 0;
  ASSERT_EQ(read(tms_DatabaseIdGet(fc3, &here)).id, 0u);
  ASSERT_EQ(read(tms_DatabaseIdGet(otherFc, &there)).id, 0u);
  ASSERT_EQ(read(tms_DatabaseIdGet(chart, &chartHere)).id, 0u);
  EXPECT_NE(here, 0u);
  EXPECT_NE(here, there);
  EXPECT_EQ(chartHere, here);
  std::uint16_t none = 7;
  EXPECT_EQ(read(tms_DatabaseIdGet(otherFc + 100000, &none)).id, RES_NOT_FOUND);
  // The output changes from 7 to 0, so an unknown object leaves the database id 0, a value that
  // the existing object above does not have.
  EXPECT_EQ(none, 0u);

  Y5BlockRef first{0, 0, {0, 0}, fc3};
  Y5BlockRef second{0, 0, {0, 0}, otherFc};
  tvtest::Word w = read(gen_Y5DependenceOnLoadingSet(y5.plant.cpu, &first, &second, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  // Both blocks pass the kind checks at 8 and 11; only the comparison of their databases after
  // that refuses the pair.
  EXPECT_EQ(w.location, 12);
  EXPECT_EQ(next(MODE_FIRST, fc3).end, RES_NO_DEPENDENCY);

  const std::uint64_t cpu2 = tvtest::makeCpu(y5.plant.project, "CPU_2", CF_Y5);
  std::uint64_t program2 = 0;
  {
    // Only reads the program id, so the transaction needs no commit.
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), cpu2, &program2)).id, 0u);
  }
  const std::uint64_t neighbourFc = tvtest::makeY5Block(program2, OK_Y5_FC, 4);
  // The first reference is used again with its id of FC 3. Only the second block changes, so the
  // success here is due to the common project.
  second = Y5BlockRef{0, 0, {0, 0}, neighbourFc};
  EXPECT_EQ(read(gen_Y5DependenceOnLoadingSet(y5.plant.cpu, &first, &second, kOwn)).id, RES_OK);
}

}  // namespace
}  // namespace loading_test
