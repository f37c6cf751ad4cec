// Run-sequence walks: the post-order walk over a program's tasks, runtime
// groups and elements with the record of each object, the callback's answers,
// and the two walks over the run sequences whose generated FC was altered.
#include <cstring>
#include <string>
#include <vector>

#include <talvex/gen.h>
#include <talvex/talvex.h>

#include <quassel/child_links.h>
#include <quassel/walk_ahead.h>
#include <records/block.h>

#include "support/fixture.h"
#include "support/sfc.h"
#include "support/tasks.h"
#include "support/y5.h"

namespace runseq_walks_test {
namespace {

using tvtest::read;

struct Seen {
  std::vector<OutRunSeqElement> objects;
  int answerAt = 0;
  std::int32_t answer = 0;
} g_seen;

std::int32_t onObject(std::uint16_t, const OutRunSeqElement* object) {
  g_seen.objects.push_back(*object);
  return static_cast<int>(g_seen.objects.size()) == g_seen.answerAt ? g_seen.answer : 0;
}

std::vector<std::uint64_t> ids() {
  std::vector<std::uint64_t> out;
  for (const OutRunSeqElement& o : g_seen.objects) out.push_back(o.objectId);
  return out;
}
using Ids = std::vector<std::uint64_t>;

class RunSeqWalks : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    g_seen = Seen{};
    morrin_ctl_DifferenceSeedsClear();
    y5 = tvtest::makeY5Plant();
    cycle = tvtest::taskOf(y5.program, "CYCLE");
    timed = tvtest::taskOf(y5.program, "TIMED_100MS");
    type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
    fb = tvtest::mapBlockType(type, OK_Y5_FB, 20);
    chart = tvtest::makeChart(y5.plant.cpu, "body");
    a = tvtest::makeBlock(chart, type, "A");
    b = tvtest::makeBlock(chart, type, "B", 0, 40, 1);
    // CYCLE { G { A }, B } with an FC each for the task and the group.
    group = tvtest::makeRunGroup(cycle, "G");
    elementA = tvtest::runBlock(group, a);
    elementB = tvtest::runBlock(cycle, b);
    fcGroup = tvtest::makeY5Block(y5.program, OK_Y5_FC, 60, group);
    fcCycle = tvtest::makeY5Block(y5.program, OK_Y5_FC, 61, cycle);
  }
  void TearDown() override {
    morrin_ctl_DifferenceSeedsClear();
    Fixture::TearDown();
  }
  std::vector<std::uint64_t> programTasks() {
    std::vector<std::uint64_t> tasks;
    for (const char* n : {"CYCLE", "TIMED_100MS", "TIMED_500MS", "TIMED_1S", "STARTUP"})
      tasks.push_back(tvtest::taskOf(y5.program, n));
    return tasks;
  }
  static void setState(std::uint64_t object, std::int32_t state) {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_StatesSet(tx.h(), object, state)).id, 0u);
    tx.commit();
  }
  static std::int32_t stateOf(std::uint64_t object) {
    tvtest::Tx tx(TM_READ);
    std::int32_t state = -1;
    EXPECT_EQ(read(srv_Y5LoadStateGet(tx.h(), object, &state)).id, 0u);
    return state;
  }

  tvtest::Y5Plant y5;
  std::uint64_t cycle = 0, timed = 0, type = 0, fb = 0, chart = 0, a = 0, b = 0, group = 0;
  std::uint64_t elementA = 0, elementB = 0, fcGroup = 0, fcCycle = 0;
};

TEST_F(RunSeqWalks, WholeWalkHandsEachContainerAfterItsContent) {
  ASSERT_EQ(read(gen_Y5ObjectsTravers(y5.plant.cpu, 1, onObject, 0xFFFF)).id, RES_OK);
  Ids expect = {a, group, b};
  for (std::uint64_t task : programTasks()) expect.push_back(task);
  ASSERT_EQ(ids(), expect);

  const OutRunSeqElement& ra = g_seen.objects[0];
  EXPECT_EQ(ra.level, 0);
  EXPECT_EQ(ra.objectClass, GEN_RUNSEQ_BLOCK);
  EXPECT_EQ(ra.containerId, cycle) << "an element in a group runs in the group's task";
  EXPECT_STREQ(ra.name, "body.A");
  EXPECT_EQ(ra.part.block.typeMapped, fb);
  EXPECT_EQ(ra.part.block.typeFlag, 0);

  const OutRunSeqElement& rg = g_seen.objects[1];
  EXPECT_EQ(rg.level, 1);
  EXPECT_EQ(rg.objectClass, GEN_RUNSEQ_GROUP);
  EXPECT_EQ(rg.containerId, cycle);
  EXPECT_STREQ(rg.name, "G");
  EXPECT_EQ(rg.part.group.flag, 1);
  EXPECT_EQ(rg.part.group.mappedObjectId, fcGroup);
  EXPECT_EQ(rg.part.group.resource.form, 2);
  EXPECT_EQ(rg.part.group.resource.value272, 60);

  const OutRunSeqElement& rb = g_seen.objects[2];
  EXPECT_EQ(rb.level, 1);
  EXPECT_EQ(rb.containerId, cycle);
  EXPECT_STREQ(rb.name, "body.B");

  const OutRunSeqElement& rc = g_seen.objects[3];
  EXPECT_EQ(rc.level, 2);
  EXPECT_EQ(rc.objectClass, GEN_RUNSEQ_TASK);
  EXPECT_EQ(rc.containerId, cycle);
  EXPECT_STREQ(rc.name, "CYCLE");
  tvtest::Tx tx(TM_READ);
  SrvMappingResults m{};
  ASSERT_EQ(read(srv_MappingResultsGet(tx.h(), cycle, &m, 0)).id, 0u);
  EXPECT_EQ(rc.part.task.mappedObjectId, m.mappedObjectId);
  EXPECT_EQ(rc.part.task.mapping24, m.part.task.fcId);
  EXPECT_EQ(rc.part.task.resource.form, 2);
  EXPECT_EQ(rc.part.task.resource.value272, m.part.task.number);
  EXPECT_EQ(rc.part.task.resource.value274, 61);
  tx.abort();

  // Selectors other than 0 and 1 walk nothing; 0 walks like 1.
  for (std::int32_t selector : {2, -1}) {
    g_seen = Seen{};
    EXPECT_EQ(read(gen_Y5ObjectsTravers(y5.plant.cpu, selector, nullptr, 0xFFFF)).id, RES_OK);
    EXPECT_TRUE(g_seen.objects.empty());
  }
  g_seen = Seen{};
  EXPECT_EQ(read(gen_Y5ObjectsTravers(y5.plant.cpu, 0, onObject, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(ids(), expect);
}

TEST_F(RunSeqWalks, AnSfcChartIsReportedAsItsChart) {
  tvtest::SfcChart sfc = tvtest::makeSfcChart(y5.plant.cpu, "seq");
  tvtest::runSfc(timed, sfc.chart);
  tvtest::makeY5Block(y5.program, OK_Y5_SFC, 5, sfc.body);
  ASSERT_EQ(read(gen_Y5ObjectsTravers(y5.plant.cpu, 1, onObject, 0xFFFF)).id, RES_OK);
  ASSERT_GE(g_seen.objects.size(), 5u);
  const OutRunSeqElement& r = g_seen.objects[4];  // after A, G, B, CYCLE
  EXPECT_EQ(r.objectId, sfc.chart);
  EXPECT_EQ(r.objectClass, GEN_RUNSEQ_SFC_CHART);
  EXPECT_EQ(r.level, 1);
  EXPECT_EQ(r.containerId, timed);
  EXPECT_STREQ(r.name, "seq");
  EXPECT_EQ(r.part.sfc.resource.value272, 5);
  EXPECT_EQ(g_seen.objects[5].objectId, timed);
}

TEST_F(RunSeqWalks, AnswersAndUnbuildableRecordsEndTheWalk) {
  struct Case {
    std::int32_t answer;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {{1, RES_STOPPED, 5}, {2, RES_ABORTED, 6}, {9, RES_INVALID_VALUE, 7}};
  for (const Case& c : cases) {
    g_seen = Seen{};
    g_seen.answerAt = 2;
    g_seen.answer = c.answer;
    tvtest::Word w = read(gen_Y5ObjectsTravers(y5.plant.cpu, 1, onObject, 0xFFFF));
    EXPECT_EQ(w.id, c.code);
    EXPECT_EQ(w.location, c.location);
    EXPECT_EQ(w.function, 0x2006E);
    EXPECT_EQ(g_seen.objects.size(), 2u);
  }

  // A record that cannot be built (the resource of the group after CYCLE,
  // the third resource read, fails) ends the walk with the builder's failure.
  tvtest::makeRunGroup(timed, "EMPTY");
  g_seen = Seen{};
  morrin_ctl_FailCall("srv_Y5ResourceGet", 3, RES_DB_INCONSISTENT);
  tvtest::Word w = read(gen_Y5ObjectsTravers(y5.plant.cpu, 1, onObject, 0xFFFF));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 7);
  EXPECT_EQ(g_seen.objects.size(), 4u) << "A, G, B and CYCLE came before";
  // Without the failure the group without a compiled block is called by its
  // symbol and the walk goes on to the end.
  g_seen = Seen{};
  EXPECT_EQ(read(gen_Y5ObjectsTravers(y5.plant.cpu, 1, onObject, 0xFFFF)).id, RES_OK);
  ASSERT_EQ(g_seen.objects.size(), 9u);
  EXPECT_EQ(g_seen.objects[4].part.group.resource.form, 0);

  EXPECT_EQ(read(gen_Y5ObjectsTravers(y5.program, 1, onObject, 0xFFFF)).id, RES_NOT_CPU);
}

// The walk asks the store ahead for the elements after the one it hands
// over and the blocks they run. A callback that deletes the block two ahead
// and renames the next one sees the walk go on as the run sequence stands:
// the renamed block under its new name, the deleted one not at all. Hints
// about children no walk is at change nothing.
struct Change {
  std::uint16_t t = 0;
  std::uint64_t gone = 0, renamed = 0;
  std::uint64_t after = 0;
} g_change;

std::int32_t onObjectChanging(std::uint16_t t, const OutRunSeqElement* object) {
  g_seen.objects.push_back(*object);
  if (object->objectId == g_change.after) {
    EXPECT_EQ(read(iec_BlockDelete(g_change.gone, t)).id, RES_OK);
    void* w = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(t, g_change.renamed, &w)).id, 0u);
    char name[16] = "Z3";
    std::memcpy(static_cast<char*>(w) + talvex::rec::block::name.off, name, sizeof name);
  }
  // Hints about no child, a child over a link it is not under, and record
  // bytes past the block's end.
  tms_LinkWalkAheadUp(0, LK_RUN_SEQ, LK_PROC_SEQ_ELEM, 0, 480);
  tms_LinkWalkAheadUp(g_change.renamed, LK_RUN_SEQ, LK_CONTENT, 0xFFFFFFF0u, 0xFFFFFFFFu);
  return 0;
}

TEST_F(RunSeqWalks, StepsSeeChangesMadeAfterTheLookAhead) {
  std::vector<std::uint64_t> blocks;
  for (int i = 1; i <= 5; ++i) {
    blocks.push_back(tvtest::makeBlock(chart, type, ("C" + std::to_string(i)).c_str(), 0,
                                       static_cast<std::uint16_t>(8 * i), 2));
    tvtest::runBlock(timed, blocks.back());
  }
  g_change = Change{0, blocks[3], blocks[2], blocks[1]};
  tvtest::Tx tx;
  ASSERT_EQ(read(gen_Y5ObjectsTravers(y5.plant.cpu, 1, onObjectChanging, tx.h())).id, RES_OK);
  tx.abort();
  Ids expect = {a, group, b, cycle, blocks[0], blocks[1], blocks[2], blocks[4], timed};
  for (std::uint64_t task : programTasks())
    if (task != cycle && task != timed) expect.push_back(task);
  EXPECT_EQ(ids(), expect);
  ASSERT_GE(g_seen.objects.size(), 8u);
  EXPECT_STREQ(g_seen.objects[6].name, "body.Z3");
  EXPECT_STREQ(g_seen.objects[7].name, "body.C5");
}

// Runs an altered walk inside difference tables of a test transaction.
template <typename Walk>
std::uint64_t inDifferenceTables(std::uint64_t program, Walk walk) {
  tvtest::Tx tx;
  EXPECT_EQ(read(srv_DifferenceCompilerTablesInit(tx.h())).id, 0u);
  EXPECT_EQ(read(srv_DifferenceCompiler(tx.h(), program, 0, 0, 0)).id, 0u);
  std::uint64_t r = walk(tx.h());
  srv_DifferenceCompilerTablesReject(tx.h());
  if (read(r).id == 0) tx.commit();
  return r;
}

TEST_F(RunSeqWalks, AlteredWalkHandsGroupsThenTasksWithTheirDirectChildren) {
  morrin_ctl_DifferenceSeed(y5.program, fcCycle, 22);
  morrin_ctl_DifferenceSeed(y5.program, fcGroup, 23);
  const std::uint64_t cpu = y5.plant.cpu;
  ASSERT_EQ(read(inDifferenceTables(y5.program, [&](std::uint16_t t) {
              return gen_Y5DifferenceRunningSeqCodeGenerator(cpu, onObject, t);
            })).id,
            RES_OK);
  // Pass 1: the group's content, then the group (flag 1); pass 2: the task's
  // direct children, the group as a group (flag 0), then the task.
  ASSERT_EQ(ids(), (Ids{a, group, group, b, cycle}));
  EXPECT_EQ(g_seen.objects[1].part.group.flag, 1);
  EXPECT_EQ(g_seen.objects[2].part.group.flag, 0);
  EXPECT_EQ(g_seen.objects[0].level, 0);
  EXPECT_EQ(stateOf(fcGroup), 3);
  EXPECT_EQ(stateOf(fcCycle), 3);

  // A bad answer is passed over; a stop ends the walk.
  g_seen = Seen{};
  g_seen.answerAt = 1;
  g_seen.answer = 3;
  EXPECT_EQ(read(inDifferenceTables(y5.program, [&](std::uint16_t t) {
              return gen_Y5DifferenceRunningSeqCodeGenerator(cpu, onObject, t);
            })).id,
            RES_OK);
  EXPECT_EQ(ids(), (Ids{a, group, group, b, cycle}));
  g_seen = Seen{};
  g_seen.answerAt = 4;
  g_seen.answer = 1;
  tvtest::Word w = read(inDifferenceTables(y5.program, [&](std::uint16_t t) {
    return gen_Y5DifferenceRunningSeqCodeGenerator(cpu, onObject, t);
  }));
  EXPECT_EQ(w.id, RES_STOPPED);
  EXPECT_EQ(w.location, 7);
  EXPECT_EQ(w.function, 0x2106B);

  // Outside a run there are no difference tables: the server's failure.
  EXPECT_EQ(read(gen_Y5DifferenceRunningSeqCodeGenerator(cpu, onObject, 0xFFFF)).location, 12);
}

TEST_F(RunSeqWalks, AlteredWalkFailsOnARecordItCannotBuild) {
  // A group in the altered task whose record cannot be built (its resource,
  // the second one read, fails): the walk says so instead of leaving the
  // group out.
  tvtest::makeRunGroup(cycle, "EMPTY");
  tvtest::resetAlterations(y5.plant.cpu);  // the making above is no change
  morrin_ctl_DifferenceSeed(y5.program, fcCycle, 22);
  const std::uint64_t cpu = y5.plant.cpu;
  morrin_ctl_FailCall("srv_Y5ResourceGet", 2, RES_DB_INCONSISTENT);
  tvtest::Word w = read(inDifferenceTables(
      y5.program, [&](std::uint16_t t) { return gen_Y5DifferenceRunningSeqCodeGenerator(cpu, onObject, t); }));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 15);
  EXPECT_EQ(w.function, 0x2106B);
  EXPECT_EQ(ids(), (Ids{group, b}));
}

// The filter of the filtered walk: selects one object; checks the user argument.
std::uint64_t g_select = 0;
std::vector<std::uint64_t> g_asked;
std::int32_t selectOne(std::uint64_t object, std::uint16_t, intptr_t user) {
  EXPECT_EQ(user, 4711);
  g_asked.push_back(object);
  return object == g_select ? 1 : 0;
}

TEST_F(RunSeqWalks, FilteredAlteredWalkTakesLoadStatesOrTheFilter) {
  morrin_ctl_DifferenceSeed(y5.program, fcCycle, 22);
  morrin_ctl_DifferenceSeed(y5.program, fcGroup, 23);
  setState(group, 2);
  setState(elementB, 4);
  const std::uint64_t cpu = y5.plant.cpu;
  ASSERT_EQ(read(inDifferenceTables(y5.program, [&](std::uint16_t t) {
              return gen_Y5FilteredDifferenceRunningSeqCodeGenerator(cpu, onObject, nullptr, 0, t);
            })).id,
            RES_OK);
  EXPECT_EQ(ids(), (Ids{group, b})) << "only load states 2 and 4 without a filter";

  // With a filter: what it selects joins them; the configuration object is
  // asked through its altered FC.
  g_seen = Seen{};
  g_asked.clear();
  g_select = elementA;
  ASSERT_EQ(read(inDifferenceTables(y5.program, [&](std::uint16_t t) {
              return gen_Y5FilteredDifferenceRunningSeqCodeGenerator(cpu, onObject, selectOne, 4711, t);
            })).id,
            RES_OK);
  EXPECT_EQ(ids(), (Ids{a, group, b}));
  EXPECT_EQ(g_asked, (Ids{elementA, fcGroup, group, elementB, fcCycle}));
}

// A block type's name that fills its 24 bytes reaches the generator whole.
TEST_F(RunSeqWalks, AFullWidthTypeNameIsCopiedWhole) {
  const char* longName = "BLOCK_TYPE_OF_24_CHARS_X";
  ASSERT_EQ(std::strlen(longName), 24u);
  std::uint64_t longType = tvtest::makeBlockType(y5.plant.cpu, longName, {{"IN"}}, {{"OUT"}});
  std::uint64_t c = tvtest::makeBlock(chart, longType, "C", 0, 80, 1);
  tvtest::runBlock(timed, c);
  ASSERT_EQ(read(gen_Y5ObjectsTravers(y5.plant.cpu, 1, onObject, 0xFFFF)).id, RES_OK);
  const OutRunSeqElement* seen = nullptr;
  for (const OutRunSeqElement& o : g_seen.objects)
    if (o.objectId == c) seen = &o;
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(std::string(seen->part.block.typeName, sizeof seen->part.block.typeName), longName);
  EXPECT_EQ(seen->part.block.reserved312[0], 0);
}

}  // namespace
}  // namespace runseq_walks_test
