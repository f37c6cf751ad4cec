// More of the blocks a Y5 program consists of: the master DB, the DBs and FBs
// the program declares for itself (and the loaded DBs among them), and the
// blocks of a type and name that the task of an OB runs.
#include <cstring>
#include <functional>
#include <string>

#include <talvex/gen_population_b.h>

#include <morrin/params/values.h>
#include <morrin/generation/y5.h>
#include <morrin/generation/y5_population.h>
#include <morrin/generation/y5_walks.h>

#include <records/block.h>
#include <records/block_type.h>
#include <records/y5_db.h>
#include <records/y5_fb.h>

#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/sfc_gen.h"
#include "support/y5.h"
#include "support/y5_resources.h"

namespace population_b_test {
namespace {

using tvtest::read;
// Builds small Y5 programs and checks which blocks the generator's queries pick from them.
// PopulationB supplies a block type mapped onto FB 12, with one block and its instance DB 7;
// TaskBlocks adds a task under OB 35 whose blocks match by type, by name or by both. The walks
// keep their place between calls: MODE_FIRST sets the start and MODE_NEXT continues from it. In
// the DB and FB walks the result code also tells the last element from the ones before it, so the
// order of calls within a test matters.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// Edits an object's record in place within a transaction of its own. A failed ASSERT_EQ returns
// from this helper only: the edit and the commit are then skipped, but the calling test runs on.
void patch(std::uint64_t object, const std::function<void(void*)>& edit) {
  tvtest::Tx tx;
  void* w = nullptr;
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), object, &w)).id, 0u);
  edit(w);
  tx.commit();
}

// Every test starts with FB 12 and DB 7 already in the program, both held: the FB by its block
// type, the DB by its block. Queries for declared blocks must leave them out, so a result that is
// empty at the start of a test is a real check.
class PopulationB : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    type = tvtest::makeBlockType(y5.plant.cpu, "PT", {{"IN", SRV_DT_INT, 0, "0"}}, {{"OUT", SRV_DT_INT}});
    fb = tvtest::mapBlockType(type, OK_Y5_FB, 12);
    chart = tvtest::makeChart(y5.plant.cpu, "CP");
    block = tvtest::makeBlock(chart, type, "B");
    instanceDb = tvtest::makeY5Db(y5.program, 7, 0, block);
  }

  tvtest::Y5Plant y5;
  std::uint64_t type = 0, fb = 0, chart = 0, block = 0, instanceDb = 0;
};

// ---- Master DB ------------------------------------------------------------------

TEST_F(PopulationB, TheMasterDbIsTheLowestDbOfTheMasterKindFromAnyObjectOfTheCpu) {
  // Both outputs start at 9, so the zeros expected below must have been written by the call.
  std::uint16_t number = 9;
  std::uint64_t id = 9;
  ASSERT_EQ(read(gen_Y5MasterDbGet(y5.plant.cpu, &number, &id, kOwn)).id, RES_OK);
  EXPECT_EQ(number, 0) << "no master DB";
  EXPECT_EQ(id, 0u);

  tvtest::makeY5Db(y5.program, 2);  // another kind
  // DB 9 is made before DB 6, so taking the first one created would give the wrong answer; DB 2 is
  // lower than both and is passed over for its kind.
  tvtest::makeY5Db(y5.program, 9, SRV_Y5_MASTER_DB_KIND);
  const std::uint64_t master = tvtest::makeY5Db(y5.program, 6, SRV_Y5_MASTER_DB_KIND);
  struct Case {
    const char* what;
    std::uint64_t object;
  };
  const Case cases[] = {{"the CPU", y5.plant.cpu}, {"a chart", chart}, {"a block", block}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    number = 0;
    id = 0;
    const tvtest::Word w = read(gen_Y5MasterDbGet(c.object, &number, &id, kOwn));
    EXPECT_EQ(w.id, RES_OK);
    EXPECT_EQ(number, 6);
    EXPECT_EQ(id, master);
  }

  // An object of no CPU: refused by the container check, the id untouched.
  number = 5;
  // The two outputs behave differently on refusal: the number goes from 5 to 0, while the id keeps
  // its 77.
  id = 77;
  const tvtest::Word w = read(gen_Y5MasterDbGet(y5.plant.project, &number, &id, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 4);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(id, 77u);
}

// ---- DBs and FBs the program declares --------------------------------------------

TEST_F(PopulationB, GloballyDeclaredBlocksAreTheUnheldOnesThatAreNotDeleted) {
  const std::uint64_t declaredDb = tvtest::makeY5Db(y5.program, 3, 3);
  const std::uint64_t deletedDb = tvtest::makeY5Db(y5.program, 4);
  tvtest::markDeleted(deletedDb);
  const std::uint64_t declaredFb = tvtest::makeY5Block(y5.program, OK_Y5_FB, 40);
  const std::uint64_t declaredFc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 41);
  const std::uint64_t ob = tvtest::makeY5Block(y5.program, OK_Y5_OB, 42);
  const std::uint64_t loadedDb = tvtest::makeY5Db(y5.program, 5);
  const std::uint64_t zeroDb = tvtest::makeY5Db(y5.program, 6);
  tvtest::setAttribute(loadedDb, "loaded", "1");
  // An attribute that is present with the value 0 must count the same as no attribute at all.
  tvtest::setAttribute(zeroDb, "loaded", "0");
  // The instance DB is marked loaded although its block holds it; the expected 0 in both columns
  // shows that being held outweighs the attribute.
  tvtest::setAttribute(instanceDb, "loaded", "1");
  // A loaded FB is still declared but is not selected as a loaded DB, because the second filter
  // takes DBs only.
  tvtest::setAttribute(declaredFb, "loaded", "1");
  struct Case {
    const char* what;
    std::uint64_t id;
    std::int32_t declared, loaded;
  };
  // The second filter narrows the first: a row with loaded 1 also has declared 1. Of the kinds
  // tried here, an unheld FC counts as declared while an OB does not.
  const Case cases[] = {
      {"a DB nothing holds, without the attribute", declaredDb, 1, 0},
      {"a DB nothing holds, loaded", loadedDb, 1, 1},
      {"a DB nothing holds, loaded 0", zeroDb, 1, 0},
      {"a deleted DB", deletedDb, 0, 0},
      {"an instance DB held by its block, loaded", instanceDb, 0, 0},
      {"an FB nothing holds, loaded", declaredFb, 1, 0},
      {"an FB its block type holds", fb, 0, 0},
      {"an FC nothing holds", declaredFc, 1, 0},
      {"an OB", ob, 0, 0},
      {"a block", block, 0, 0},
  };
  tvtest::Tx tx(TM_READ);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(srv_FilterGlobalDeclaredY5Blocks(tx.h(), c.id), c.declared);
    EXPECT_EQ(srv_SelectLoadedY5SystemDbs(tx.h(), c.id), c.loaded);
  }
  tx.commit();
}

TEST_F(PopulationB, SystemDbsAreTheDeclaredDbsInNumberOrder) {
  Y5BlockRef ref;
  // With nothing to report, the maximum succeeds with a zero id, whereas the walk just below
  // answers the same program with RES_NO_DEPENDENCY.
  ASSERT_EQ(read(gen_Y5SystemDbMaxGet(y5.plant.cpu, &ref, kOwn)).id, RES_OK);
  EXPECT_EQ(ref.id, 0u) << "only an instance DB: a zero reference";
  tvtest::Word w = read(gen_Y5SystemDbsGet(MODE_FIRST, y5.plant.cpu, &ref, 0, kOwn));
  EXPECT_EQ(w.id, RES_NO_DEPENDENCY);
  EXPECT_EQ(w.location, 8);

  const std::uint64_t three = tvtest::makeY5Db(y5.program, 3, 3);
  const std::uint64_t fifteen = tvtest::makeY5Db(y5.program, 15);
  // The deleted DB has the highest number, so the maximum must step over it to arrive at 15, and
  // the walk must report 15 as its last element.
  tvtest::markDeleted(tvtest::makeY5Db(y5.program, 20));

  // The fill makes the check for code 0 meaningful, since 0 is the value expected for a DB; an FB
  // reference carries 1.
  std::memset(&ref, 0x5A, sizeof ref);
  ASSERT_EQ(read(gen_Y5SystemDbMaxGet(y5.plant.cpu, &ref, kOwn)).id, RES_OK);
  EXPECT_EQ(ref.code, 0);
  EXPECT_EQ(ref.number, 15);
  EXPECT_EQ(ref.id, fifteen);

  w = read(gen_Y5SystemDbsGet(MODE_FIRST, y5.plant.cpu, &ref, 0, kOwn));
  EXPECT_EQ(w.id, RES_OK);
  EXPECT_EQ(ref.id, three);
  EXPECT_EQ(ref.number, 3);
  EXPECT_EQ(ref.code, 0);
  // RES_LAST_DEPENDENCY still delivers a valid element: DB 15 is returned together with the notice
  // that nothing follows. Only the next call returns RES_NO_DEPENDENCY and clears the id.
  w = read(gen_Y5SystemDbsGet(MODE_NEXT, y5.plant.cpu, &ref, 0, kOwn));
  EXPECT_EQ(w.id, RES_LAST_DEPENDENCY);
  EXPECT_EQ(ref.id, fifteen);
  w = read(gen_Y5SystemDbsGet(MODE_NEXT, y5.plant.cpu, &ref, 0, kOwn));
  EXPECT_EQ(w.id, RES_NO_DEPENDENCY);
  EXPECT_EQ(ref.id, 0u);

  // Only the loaded ones; the filter chosen at MODE_FIRST stays for the walk.
  EXPECT_EQ(read(gen_Y5SystemDbsGet(MODE_FIRST, y5.plant.cpu, &ref, 1, kOwn)).id, RES_NO_DEPENDENCY);
  tvtest::setAttribute(three, "loaded", "1");
  w = read(gen_Y5SystemDbsGet(MODE_FIRST, y5.plant.cpu, &ref, 1, kOwn));
  EXPECT_EQ(w.id, RES_LAST_DEPENDENCY);
  EXPECT_EQ(ref.id, three);
  // The filter argument is 0 here on purpose: if MODE_NEXT heeded it, the walk would go on to DB
  // 15.
  w = read(gen_Y5SystemDbsGet(MODE_NEXT, y5.plant.cpu, &ref, 0, kOwn));
  EXPECT_EQ(w.id, RES_NO_DEPENDENCY) << "DB 15 is not loaded";
}

TEST_F(PopulationB, UserFbsAreTheDeclaredFbs) {
  Y5BlockRef ref;
  tvtest::Word w = read(gen_Y5UserFbsGet(MODE_FIRST, y5.plant.cpu, &ref, kOwn));
  EXPECT_EQ(w.id, RES_NO_DEPENDENCY) << "FB 12 is its block type's";
  EXPECT_EQ(w.location, 8);

  const std::uint64_t forty = tvtest::makeY5Block(y5.program, OK_Y5_FB, 40);
  const std::uint64_t fortyOne = tvtest::makeY5Block(y5.program, OK_Y5_FB, 41);
  const std::uint64_t gone = tvtest::makeY5Block(y5.program, OK_Y5_FB, 42);
  // Marks the FB deleted through its own record's origin field. FB 42 comes after 41, so 41 is
  // reported as the last element only if the walk looks ahead past the deleted one.
  patch(gone, [](void* r) { talvex::rec::y5_fb::origin.set(r, SRV_Y5_ORIGIN_DELETED); });

  w = read(gen_Y5UserFbsGet(MODE_FIRST, y5.plant.cpu, &ref, kOwn));
  EXPECT_EQ(w.id, RES_OK);
  EXPECT_EQ(ref.code, 1);
  EXPECT_EQ(ref.number, 40);
  EXPECT_EQ(ref.id, forty);
  w = read(gen_Y5UserFbsGet(MODE_NEXT, y5.plant.cpu, &ref, kOwn));
  EXPECT_EQ(w.id, RES_LAST_DEPENDENCY);
  EXPECT_EQ(ref.number, 41);
  EXPECT_EQ(ref.id, fortyOne);
  EXPECT_EQ(read(gen_Y5UserFbsGet(MODE_NEXT, y5.plant.cpu, &ref, kOwn)).id, RES_NO_DEPENDENCY);
}

TEST_F(PopulationB, BlockListRefusals) {
  Y5BlockRef ref;
  struct Case {
    const char* what;
    std::function<std::uint64_t()> call;
    std::uint32_t code;
    std::uint16_t location;
  };
  // The rows depend on their order. Each MODE_NEXT row relies on the row before it, whose refused
  // MODE_FIRST leaves no walk to continue; moving a successful start in between would change what
  // is tested. The lambdas share ref and run only in the loop below.
  const Case cases[] = {
      {"DB maximum of a chart", [&] { return gen_Y5SystemDbMaxGet(chart, &ref, kOwn); }, RES_NOT_CPU, 2},
      {"DBs of a chart", [&] { return gen_Y5SystemDbsGet(MODE_FIRST, chart, &ref, 0, kOwn); }, RES_NOT_CPU, 2},
      {"DBs, MODE_NEXT after a refused start",
       [&] { return gen_Y5SystemDbsGet(MODE_NEXT, y5.plant.cpu, &ref, 0, kOwn); }, RES_INVALID_VALUE, 90},
      {"DBs, another mode", [&] { return gen_Y5SystemDbsGet(3, y5.plant.cpu, &ref, 0, kOwn); }, RES_INVALID_VALUE,
       90},
      {"FBs of a block", [&] { return gen_Y5UserFbsGet(MODE_FIRST, block, &ref, kOwn); }, RES_NOT_CPU, 2},
      {"FBs, MODE_NEXT after a refused start", [&] { return gen_Y5UserFbsGet(MODE_NEXT, y5.plant.cpu, &ref, kOwn); },
       RES_INVALID_VALUE, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tvtest::Word w = read(c.call());
    EXPECT_EQ(w.id, c.code);
    EXPECT_EQ(w.location, c.location);
  }
}

TEST_F(PopulationB, AFailingFilterFailsTheWalk) {
  // An unheld DB gives the walk a candidate, and the loaded filter asked for below is what makes
  // it read an attribute and so reach the injected failure.
  tvtest::makeY5Db(y5.program, 3);
  morrin_ctl_FailCall("srv_AttrGet", 1, RES_DB_INCONSISTENT);
  Y5BlockRef ref;
  const tvtest::Word w = read(gen_Y5SystemDbsGet(MODE_FIRST, y5.plant.cpu, &ref, 1, kOwn));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT) << "the filter's failure, kept";
  EXPECT_EQ(w.location, 9);
  EXPECT_EQ(ref.id, 0u);
}

// ---- Blocks of a type and name in the task of an OB -------------------------------

class TaskBlocks : public PopulationB {
 protected:
  void SetUp() override {
    PopulationB::SetUp();
    task = tvtest::taskOf(y5.program, "CYCLE");
    // Ties OB number 35 to the CYCLE task; the queries name the task by this number and the block
    // type by its FB number, 12 for PT.
    tvtest::makeY5Block(y5.program, OK_Y5_OB, 35, task);
    // QT is left without an FB. Its block named B has the right name but the wrong type.
    const std::uint64_t other = tvtest::makeBlockType(y5.plant.cpu, "QT", {{"IN", SRV_DT_INT, 0, "0"}}, {});
    const std::uint64_t chart2 = tvtest::makeChart(y5.plant.cpu, "C2");
    const std::uint64_t chart3 = tvtest::makeChart(y5.plant.cpu, "C3");
    second = tvtest::makeBlock(chart2, type, "B");
    // Right type, wrong name: this block must be skipped when B is asked for.
    const std::uint64_t named = tvtest::makeBlock(chart2, type, "X");
    const std::uint64_t otherType = tvtest::makeBlock(chart3, other, "B");
    // Matches in both type and name, so only the task it runs in keeps it out of the results.
    const std::uint64_t elsewhere = tvtest::makeBlock(tvtest::makeChart(y5.plant.cpu, "C4"), type, "B");
    // CYCLE: X, B (of QT), B, group { B of C2 }; B of C3 runs in another task.
    tvtest::runIn(task, named);
    // The two near misses run ahead of the fixture's block, so the first hit is correct only if
    // type and name are both compared.
    tvtest::runIn(task, otherType);
    tvtest::runIn(task, block);
    // The second match sits one level down, in a runtime group, and is found only if the walk
    // descends into groups.
    tvtest::runIn(tvtest::makeGroup(task), second);
    tvtest::runIn(tvtest::taskOf(y5.program, "TIMED_1S"), elsewhere);
  }

  std::uint64_t task = 0, second = 0;
};

TEST_F(TaskBlocks, TheBlocksOfTheTypeAndNameInRunOrderGroupsIncluded) {
  OutRunSeqElement record;
  // Starts at 9 because the expected number for an ordinary block is 0, which has to be written.
  std::uint16_t dbNumber = 9;
  tvtest::Word w =
      read(gen_Y5MappingObjectsOfConfigObjectGetV6_2(MODE_FIRST, y5.plant.cpu, 35, 12, "B", &record, &dbNumber, kOwn));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(record.objectId, block);
  EXPECT_EQ(record.objectClass, GEN_RUNSEQ_BLOCK);
  // For a block placed directly in the task, the container is the task itself.
  EXPECT_EQ(record.containerId, task);
  EXPECT_EQ(dbNumber, 0) << "no SFC-type instance";

  w = read(gen_Y5MappingObjectsOfConfigObjectGetV6_2(MODE_NEXT, y5.plant.cpu, 35, 12, "B", &record, &dbNumber, kOwn));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(record.objectId, second) << "the block in the task's runtime group";

  // Asks twice past the end: the first call must not reset the walk, or the second would find the
  // fixture's block again.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    w = read(
        gen_Y5MappingObjectsOfConfigObjectGetV6_2(MODE_NEXT, y5.plant.cpu, 35, 12, "B", &record, &dbNumber, kOwn));
    EXPECT_EQ(w.id, RES_BLOCK_NOT_FOUND) << "no further block, also when asked again";
    EXPECT_EQ(w.location, 72);
    EXPECT_EQ(record.objectId, 0u);
  }

  // The walk starts over at MODE_FIRST, from any object of the program.
  w = read(gen_Y5MappingObjectsOfConfigObjectGetV6_2(MODE_FIRST, chart, 35, 12, "X", &record, &dbNumber, kOwn));
  EXPECT_EQ(w.id, RES_OK);
  EXPECT_NE(record.objectId, 0u);
}

TEST_F(TaskBlocks, ATypeFlagAtThePlaceOfTheDbIsNoDb) {
  // The block's record holds its type's flag where an SFC-type instance's
  // record holds its DB.
  patch(type, [](void* r) { talvex::rec::block_type::operatorFlag.set(r, 1); });
  OutRunSeqElement record;
  // The flag set on the type has the value 1; a reader that took it for a DB would not give the 0
  // expected below.
  std::uint16_t dbNumber = 9;
  const tvtest::Word w =
      read(gen_Y5MappingObjectsOfConfigObjectGetV6_2(MODE_FIRST, y5.plant.cpu, 35, 12, "B", &record, &dbNumber, kOwn));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(record.objectId, block);
  EXPECT_EQ(record.part.block.typeFlag, 1);
  EXPECT_EQ(dbNumber, 0);
}

TEST_F(TaskBlocks, AnSfcTypeInstanceGivesTheNumberOfItsDb) {
  // The instance needs the whole chain: its type mapped onto FB 14 to be found by number, a DB
  // held by the instance to supply 44, and a place in the task.
  const std::uint64_t sfcType = tvtest::makeSfcType(y5.plant.cpu, "ST");
  tvtest::mapBlockType(sfcType, OK_Y5_FB, 14);
  const std::uint64_t instance = tvtest::makeBlock(chart, sfcType, "I1");
  tvtest::makeY5Db(y5.program, 44, 0, instance);
  tvtest::runIn(task, instance);
  OutRunSeqElement record;
  std::uint16_t dbNumber = 0;
  const tvtest::Word w =
      read(gen_Y5MappingObjectsOfConfigObjectGetV6_2(MODE_FIRST, y5.plant.cpu, 35, 14, "I1", &record, &dbNumber, kOwn));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(record.objectId, instance);
  EXPECT_EQ(record.objectClass, GEN_RUNSEQ_SFC_INSTANCE);
  EXPECT_EQ(dbNumber, 44);
}

TEST_F(TaskBlocks, Refusals) {
  OutRunSeqElement record;
  std::uint16_t dbNumber = 0;
  // The longest accepted name and the same name plus one character mark both sides of the limit.
  const std::string longest(GEN_Y5_TASK_BLOCK_NAME_MAX, 'N');
  const std::string tooLong = longest + "N";
  // Starts a walk with everything fixed except the OB number, the FB number and the name, the
  // three inputs that the refusals vary.
  auto first = [&](std::uint16_t ob, std::uint16_t fbNumber, const char* name) {
    return read(
        gen_Y5MappingObjectsOfConfigObjectGetV6_2(MODE_FIRST, y5.plant.cpu, ob, fbNumber, name, &record, &dbNumber, kOwn));
  };
  struct Case {
    const char* what;
    std::function<tvtest::Word()> call;
    std::uint32_t code;
    std::uint16_t location;
  };
  // The locations show how far a call got: 22 for the OB, 32 for the FB, 72 for the search itself.
  // The longest name ends at 72, so it passed the length check that stops the longer one at 90.
  const Case cases[] = {
      {"no OB of that number", [&] { return first(36, 12, "B"); }, RES_TASK_GONE, 22},
      {"no FB of that number", [&] { return first(35, 13, "B"); }, RES_BLOCK_TYPE_NOT_FOUND, 32},
      {"a name one character too long", [&] { return first(35, 12, tooLong.c_str()); }, RES_INVALID_VALUE, 90},
      {"the longest name: looked for, none found", [&] { return first(35, 12, longest.c_str()); },
       RES_BLOCK_NOT_FOUND, 72},
      {"MODE_NEXT after a refused start",
       [&] {
         (void)first(36, 12, "B");
         // The refused start is made inside this same row, so the row does not depend on its place
         // in the table.
         return read(gen_Y5MappingObjectsOfConfigObjectGetV6_2(MODE_NEXT, y5.plant.cpu, 35, 12, "B", &record,
                                                                &dbNumber, kOwn));
       },
       RES_INVALID_VALUE, 90},
      {"another mode",
       [&] {
         return read(
             gen_Y5MappingObjectsOfConfigObjectGetV6_2(0, y5.plant.cpu, 35, 12, "B", &record, &dbNumber, kOwn));
       },
       RES_INVALID_VALUE, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tvtest::Word w = c.call();
    EXPECT_EQ(w.id, c.code);
    EXPECT_EQ(w.location, c.location);
  }
}

TEST_F(TaskBlocks, TheServerLooksInTasksOnly) {
  tvtest::Tx tx(TM_READ);
  // The caller holds the walk's position in this buffer and hands the same one to every find call
  // below.
  std::uint8_t position[SRV_BLOCK_IN_TASK_POSITION_SIZE] = {};
  std::uint64_t found = 0;
  // This successful search comes first and uses the CYCLE task, so that the MODE_NEXT row, which
  // names TIMED_1S, tests a change of task.
  ASSERT_EQ(read(srv_BlockWithNameInAsTaskFind(tx.h(), MODE_FIRST, task, type, "B", position, &found)).id, 0u);
  EXPECT_EQ(found, block);
  const std::uint64_t timed = tvtest::taskOf(y5.program, "TIMED_1S");
  struct Case {
    const char* what;
    std::int32_t mode;
    std::uint64_t task, type;
    std::uint32_t code;
  };
  const Case cases[] = {
      {"a chart for a task", MODE_FIRST, chart, type, RES_NOT_AS_TASK},
      {"a block for a block type", MODE_FIRST, task, block, RES_WRONG_KIND},
      {"MODE_NEXT in another task", MODE_NEXT, timed, type, RES_INVALID_VALUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(srv_BlockWithNameInAsTaskFind(tx.h(), c.mode, c.task, c.type, "B", position, &found)).id, c.code);
  }
  // Starts at 5 to show that a failed lookup clears the id.
  std::uint64_t ob = 5;
  EXPECT_EQ(read(srv_ObIdGet(tx.h(), 99, y5.program, &ob)).id, SRV_NO_SUCH_OB);
  EXPECT_EQ(ob, 0u);
  tx.commit();
}

}  // namespace

namespace {

// The run-sequence record tells an SFC type's instance by its block type, not
// by the block's byte +444 (its type class: 1 for an instance of a
// function-block type). An instance of an SFC type whose controller kind is
// another still reads as an SFC-type instance; an ordinary function-block
// instance reads as a block with its type's fields.
TEST_F(TaskBlocks, AnSfcTypeInstanceIsToldByItsBlockType) {
  const std::uint64_t sfcType = tvtest::makeSfcType(y5.plant.cpu, "ST");
  // The kind is changed before the instance is made, and the check on instanceClass below confirms
  // that the instance has taken the value 2.
  patch(sfcType, [](void* r) { talvex::rec::block_type::typeKind.set(r, 2); });
  tvtest::mapBlockType(sfcType, OK_Y5_FB, 14);
  const std::uint64_t instance = tvtest::makeBlock(chart, sfcType, "I1");
  tvtest::makeY5Db(y5.program, 44, 0, instance);
  tvtest::runIn(task, instance);
  {
    // Confirms the starting point before the real checks: the classes are 2 for the SFC-type
    // instance and 1 for the ordinary block. Without that difference the test would not show which
    // field decides.
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), instance, &r)).id, 0u);
    ASSERT_EQ(talvex::rec::block::instanceClass.get(r), 2) << "the instance's class follows its type's kind";
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), block, &r)).id, 0u);
    ASSERT_EQ(talvex::rec::block::instanceClass.get(r), 1) << "a function-block instance";
  }
  struct Case {
    const char* name;
    std::uint16_t fbNumber;
    std::uint64_t object;
    std::int32_t objectClass;
    const char* typeName;
  } cases[] = {{"I1", 14, instance, GEN_RUNSEQ_SFC_INSTANCE, "ST"}, {"B", 12, block, GEN_RUNSEQ_BLOCK, "PT"}};
  for (const Case& k : cases) {
    OutRunSeqElement record;
    // Leftover bytes would fail the typeFlag check for B, which expects 0.
    std::memset(&record, 0x5A, sizeof record);
    std::uint16_t dbNumber = 0;
    const tvtest::Word w = read(gen_Y5MappingObjectsOfConfigObjectGetV6_2(MODE_FIRST, y5.plant.cpu, 35, k.fbNumber,
                                                                          k.name, &record, &dbNumber, kOwn));
    ASSERT_EQ(w.id, RES_OK) << k.name << " at " << w.location;
    EXPECT_EQ(record.objectId, k.object) << k.name;
    EXPECT_EQ(static_cast<std::int32_t>(record.objectClass), k.objectClass) << k.name;
    // The record's part is read according to the class the case expects, since the type name is
    // held in a different member for each class.
    if (k.objectClass == GEN_RUNSEQ_SFC_INSTANCE) {
      EXPECT_STREQ(record.part.sfcInstance.typeName, k.typeName);
      EXPECT_NE(record.part.sfcInstance.blockMapped, 0u) << "the instance's own DB";
    } else {
      EXPECT_STREQ(record.part.block.typeName, k.typeName);
      EXPECT_EQ(record.part.block.typeFlag, 0);
    }
  }
}

}  // namespace
}  // namespace population_b_test
