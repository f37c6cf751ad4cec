// Stepping through a run sequence and editing the selected entries: the
// neighbours of an entry, and removing, moving and copying a selection.
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/client/selection.h>

#include "morrin/core/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/runseq.h"
#include "support/tasks.h"

namespace run_sequence_edit_test {
namespace {

using tvtest::read;
using Ids = std::vector<std::uint64_t>;
constexpr TvTransaction kOwn = 0xFFFF;

// A Y5 CPU: TIMED_500MS (t1) runs A, B, C, group G (holding D) and SFC chart
// S; TIMED_1S (t2) runs P. All blocks are of chart C1.
class RunSequenceEdit : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_Y5);
    type = tvtest::makeBlockType(plant.cpu, "TT", {{"IN"}}, {{"OUT"}});
    chart = tvtest::makeChart(plant.cpu, "C1");
    a = tvtest::makeBlock(chart, type, "A");
    b = tvtest::makeBlock(chart, type, "B");
    c = tvtest::makeBlock(chart, type, "C");
    d = tvtest::makeBlock(chart, type, "D");
    p = tvtest::makeBlock(chart, type, "P");
    sfc = tvtest::makeChart(plant.cpu, "S", 0, 2);
    t1 = tvtest::taskOfCpu(plant.cpu, "TIMED_500MS");
    t2 = tvtest::taskOfCpu(plant.cpu, "TIMED_1S");
    for (std::uint64_t block : {a, b, c}) tvtest::runBlock(t1, block);
    group = tvtest::makeRunGroup(t1, "G", "group comment", 2, 4);
    tvtest::runBlock(group, d);
    tvtest::runSfc(t1, sfc);
    tvtest::runBlock(t2, p);
  }
  // Selects objects of a container as the run-sequence editor does.
  void select(std::uint64_t container, const Ids& objects) {
    std::int32_t mode = 1;
    for (std::uint64_t o : objects) {
      ASSERT_EQ(read(gl_AsTaskObjectSelect(mode, container, o, kOwn)).id, RES_OK) << o;
      mode = 0;
    }
  }
  bool selectionEmpty() {
    tvtest::Tx tx(TM_READ);
    std::uint8_t cursor[8] = {};
    std::uint64_t id = 0;
    return read(srv_SelectedObjectsGet(tx.h(), MODE_FIRST, 0, &id, cursor)).id == 36;
  }
  Ids order(std::uint64_t container) { return tvtest::runOrder(container); }

  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, a = 0, b = 0, c = 0, d = 0, p = 0, sfc = 0, t1 = 0, t2 = 0, group = 0;
};

TEST_F(RunSequenceEdit, NeighboursAreTakenWithinTheListThatHoldsTheEntry) {
  struct Case {
    const char* what;
    bool forward;
    std::uint64_t object;
    std::uint32_t code;
    std::uint64_t neighbour;
    std::int32_t kind;
  } cases[] = {
      {"before the first", false, a, RES_NO_PREDECESSOR, 0, 0},
      {"after a block", true, a, RES_OK, b, TV_RUN_ENTRY_BLOCK},
      {"after the last block", true, c, RES_OK, group, TV_RUN_ENTRY_GROUP},
      {"after a group, in the task", true, group, RES_OK, sfc, TV_RUN_ENTRY_SFC},
      {"before an SFC chart", false, sfc, RES_OK, group, TV_RUN_ENTRY_GROUP},
      {"after the last entry", true, sfc, RES_NO_SUCCESSOR, 0, 0},
      {"inside a group: none before", false, d, RES_NO_PREDECESSOR, 0, 0},
      {"inside a group: none after", true, d, RES_NO_SUCCESSOR, 0, 0},
  };
  for (const Case& k : cases) {
    TvObjectId neighbour = 99;
    std::int32_t kind = 99;
    auto get = k.forward ? gl_ProcSeqElemSuccGet : gl_ProcSeqElemPredGet;
    EXPECT_EQ(read(get(t1, k.object, &neighbour, &kind, kOwn)).id, k.code) << k.what;
    EXPECT_EQ(neighbour, k.neighbour) << k.what;
    EXPECT_EQ(kind, k.kind) << k.what;
  }
  TvObjectId neighbour = 0;
  std::int32_t kind = 0;
  EXPECT_EQ(read(gl_ProcSeqElemSuccGet(group, a, &neighbour, &kind, kOwn)).id, RES_NOT_AS_TASK);
  EXPECT_EQ(read(gl_ProcSeqElemSuccGet(t1, t1, &neighbour, &kind, kOwn)).id, RES_WRONG_KIND);
  EXPECT_EQ(read(gl_ProcSeqElemSuccGet(t1, p, &neighbour, &kind, kOwn)).id, SRV_RUN_ELEM_NOT_IN_CONTAINER)
      << "a block that does not run in the task";
}

TEST_F(RunSequenceEdit, ACopyKeepsTheSelectionOrderAfterThePosition) {
  select(t1, {a, b, c});
  std::int32_t mode = 1;
  ASSERT_EQ(read(gl_ProcSeqElemCopy(t1, t2, p, 0, &mode, kOwn)).id, RES_OK);
  EXPECT_EQ(order(t2), (Ids{p, a, b, c}));
  EXPECT_EQ(order(t1), (Ids{a, b, c, group, sfc})) << "the source keeps its entries";
  ASSERT_EQ(read(gl_ProcSeqElemCopy(t1, t2, p, 0, &mode, kOwn)).id, RES_ALREADY_IN_TASK);
  EXPECT_EQ(order(t2), (Ids{p, a, b, c})) << "nothing copied";

  // A group comes over as a copy with a new name, its properties and its objects.
  std::uint64_t cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
  select(t1, {group, sfc});
  ASSERT_EQ(read(gl_ProcSeqElemCopy(t1, cycle, 0, 0, &mode, kOwn)).id, RES_OK);
  Ids copied = order(cycle);
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[1], sfc);
  std::uint64_t copy = copied[0];
  EXPECT_NE(copy, group);
  EXPECT_EQ(order(copy), (Ids{d}));
  std::uint64_t it = 0;
  OutAsTaskObject r;
  TvObjectId object = 0;
  ASSERT_EQ(read(gl_AsTaskObjectsGet(MODE_FIRST, cycle, &it, &object, &r, kOwn)).id, RES_OK);
  EXPECT_STREQ(r.head.name, "G1");
  EXPECT_STREQ(r.head.comment, "group comment");
  EXPECT_EQ(r.phase, 2);
  EXPECT_EQ(r.reduction, 4);

  // Refusals before anything is copied.
  select(t1, {a});
  std::uint64_t startup = tvtest::taskOfCpu(plant.cpu, "STARTUP");
  EXPECT_EQ(read(gl_ProcSeqElemCopy(t1, group, 0, 0, &mode, kOwn)).id, RES_NOT_AS_TASK);
  EXPECT_EQ(read(gl_ProcSeqElemCopy(a, startup, 0, 0, &mode, kOwn)).id, RES_WRONG_CONTAINER);
  EXPECT_EQ(read(gl_ProcSeqElemCopy(t1, startup, t1, 0, &mode, kOwn)).id, RES_NOT_PROC_GROUP);
  EXPECT_EQ(read(gl_ProcSeqElemCopy(t1, startup, a, b, &mode, kOwn)).id, RES_NOT_PROC_GROUP);
  EXPECT_EQ(read(gl_ProcSeqElemCopy(t1, startup, p, 0, &mode, kOwn)).id, RES_COPY_REFUSED)
      << "a position outside the target";
  EXPECT_TRUE(order(startup).empty());
  ASSERT_EQ(read(gl_ObjectSelect(1, chart, kOwn)).id, RES_OK);
  EXPECT_EQ(read(gl_ProcSeqElemCopy(t1, startup, 0, 0, &mode, kOwn)).id, RES_COPY_REFUSED) << "a chart selected";
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ObjectSelectionReset(tx.h())).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(read(gl_ProcSeqElemCopy(t1, startup, 0, 0, &mode, kOwn)).id, RES_NO_ITEM) << "nothing selected";
  EXPECT_TRUE(order(startup).empty());
}

TEST_F(RunSequenceEdit, ACopyOfMoreThanTheTableHoldsIsRefused) {
  std::uint64_t many = tvtest::makeChart(plant.cpu, "MANY");
  std::vector<std::uint64_t> blocks;
  for (int i = 0; i < 1001; ++i) {
    std::uint64_t block = tvtest::makeBlock(many, type, ("M" + std::to_string(i)).c_str());
    tvtest::runBlock(t2, block);
    blocks.push_back(block);
  }
  // The editor's selection takes 1000; the server's selection takes more.
  select(t2, std::vector<std::uint64_t>(blocks.begin(), blocks.begin() + 1000));
  ASSERT_EQ(read(gl_AsTaskObjectSelect(0, t2, blocks[1000], kOwn)).id, RES_SELECTION_FULL);
  {
    tvtest::Tx tx;
    std::uint64_t element = blocks[1000];
    ASSERT_EQ(read(srv_ObjectProcSeqElemIdConvert(tx.h(), t2, &element)).id, 0u);
    ASSERT_EQ(read(srv_ObjectSelect(tx.h(), element, 1001, 0)).id, 0u);
    tx.commit();
  }
  std::uint64_t cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
  std::int32_t mode = 1;
  EXPECT_EQ(read(gl_ProcSeqElemCopy(t2, cycle, 0, 0, &mode, kOwn)).id, RES_SELECTION_FULL);
  EXPECT_TRUE(order(cycle).empty()) << "nothing copied";
}

TEST_F(RunSequenceEdit, RemovingKeepsEveryObjectRunningSomewhere) {
  // A and B run in t2 too; C runs only in t1.
  select(t1, {a, b});
  std::int32_t mode = 1;
  ASSERT_EQ(read(gl_ProcSeqElemCopy(t1, t2, 0, 0, &mode, kOwn)).id, RES_OK);

  select(t1, {a, c, b});
  EXPECT_EQ(read(gl_ProcSeqElemRemove(t1, kOwn)).id, RES_LAST_ENTRY);
  EXPECT_EQ(order(t1), (Ids{a, b, c, group, sfc})) << "nothing removed";
  EXPECT_FALSE(selectionEmpty()) << "the plain removal leaves the selection";

  ASSERT_EQ(read(gl_ProcSeqElemRemoveV5_3(t1, kOwn)).id, RES_ENTRY_KEPT);
  EXPECT_EQ(order(t1), (Ids{c, group, sfc}));
  EXPECT_EQ(order(t2), (Ids{a, b, p}));
  EXPECT_TRUE(selectionEmpty());
  EXPECT_EQ(read(gl_ProcSeqElemRemoveV5_3(t1, kOwn)).id, RES_NO_ITEM);
  EXPECT_TRUE(selectionEmpty()) << "emptied on a refusal too";

  // Groups: the empty one goes, the other stays.
  std::uint64_t empty = tvtest::makeRunGroup(t1, "EMPTY");
  select(t1, {empty, group});
  EXPECT_EQ(read(gl_ProcSeqElemRemoveV5_3(t1, kOwn)).id, RES_GROUP_NOT_EMPTY);
  EXPECT_EQ(tvtest::kindOf(empty), 0);
  EXPECT_EQ(order(t1), (Ids{c, group, sfc}));
  select(t1, {group});
  EXPECT_EQ(read(gl_ProcSeqElemRemove(t1, kOwn)).id, RES_LAST_ENTRY) << "a group is never removed this way";

  // Entries of both removals in a group container.
  select(t2, {a, b});
  ASSERT_EQ(read(gl_ProcSeqElemRemove(t2, kOwn)).id, RES_LAST_ENTRY) << "a and b run only in t2 now";
  EXPECT_EQ(read(gl_ProcSeqElemRemove(a, kOwn)).id, RES_WRONG_CONTAINER);
}

TEST_F(RunSequenceEdit, AFailedRemovalLeavesNoSelectionUnlessTheCallersAbortBringsItBack) {
  // A runs in t2 too, then leaves t1; the editor's selection still names A
  // itself, which t1 no longer runs: the removal fails on it.
  select(t1, {a});
  std::int32_t mode = 1;
  ASSERT_EQ(read(gl_ProcSeqElemCopy(t1, t2, 0, 0, &mode, kOwn)).id, RES_OK);
  const std::uint64_t one[1] = {a};
  const RunSeqObjectList list = {one, 1};
  ASSERT_EQ(read(gl_RunSeqElemsDetach(&list, t1, kOwn)).id, RES_OK);
  auto selectGone = [&] {
    ASSERT_EQ(read(gl_ObjectSelect(1, a, kOwn)).id, RES_OK);
    ASSERT_FALSE(selectionEmpty());
  };
  selectGone();
  const TvResult r = gl_ProcSeqElemRemoveV5_3(t1, kOwn);
  const tvtest::Word w = read(r);
  EXPECT_NE(gl_ErrorClassGet(r), 0) << std::hex << w.id;
  EXPECT_EQ(w.location, 9);
  EXPECT_TRUE(selectionEmpty()) << "emptied although its own transaction was aborted";
  EXPECT_EQ(order(t1), (Ids{b, c, group, sfc}));
  // Nothing is selected for the next edit.
  mode = 1;
  EXPECT_EQ(read(gl_ProcSeqElemMove(t1, t2, 0, 0, &mode, kOwn)).id, RES_NO_ITEM);
  EXPECT_EQ(read(gl_ProcSeqElemCopy(t1, t2, 0, 0, &mode, kOwn)).id, RES_NO_ITEM);

  // In a caller's transaction the selection is emptied there; the caller's
  // abort brings it back, its commit keeps it empty.
  for (bool commit : {false, true}) {
    selectGone();
    TvTransaction t = 0;
    ASSERT_EQ(read(gl_TransactionBegin(&t, kOwn)).id, 0u);
    EXPECT_EQ(read(gl_ProcSeqElemRemoveV5_3(t1, t)).id, w.id) << commit;
    ASSERT_EQ(read(commit ? gl_TransactionCommit(t) : gl_TransactionAbort(t)).id, 0u);
    EXPECT_EQ(selectionEmpty(), commit) << commit;
    EXPECT_EQ(order(t1), (Ids{b, c, group, sfc})) << commit;
  }
}

TEST_F(RunSequenceEdit, AMoveTakesTheSelectionToThePosition) {
  select(t1, {a, c});
  std::int32_t mode = 1;
  ASSERT_EQ(read(gl_ProcSeqElemMove(t1, t2, p, 0, &mode, kOwn)).id, RES_OK);
  EXPECT_EQ(order(t2), (Ids{p, a, c}));
  EXPECT_EQ(order(t1), (Ids{b, group, sfc}));

  // Into a group of the same task, after its block.
  select(t1, {b});
  mode = 2;
  ASSERT_EQ(read(gl_ProcSeqElemMove(t1, t1, group, d, &mode, kOwn)).id, RES_OK);
  EXPECT_EQ(order(group), (Ids{d, b}));

  select(t2, {a});
  mode = 1;
  {
    // The block already runs in the target: nothing moves.
    select(t1, {group});
    std::uint64_t cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
    ASSERT_EQ(read(gl_ProcSeqElemCopy(t1, cycle, 0, 0, &mode, kOwn)).id, RES_OK);
    select(group, {d});
    EXPECT_EQ(read(gl_ProcSeqElemMove(group, cycle, 0, 0, &mode, kOwn)).id, RES_ALREADY_IN_TASK);
    EXPECT_EQ(order(group), (Ids{d, b}));
  }
  select(t2, {a});
  EXPECT_EQ(read(gl_ProcSeqElemMove(t2, t2, a, 0, &mode, kOwn)).id, RES_MOVE_REFUSED) << "after itself";
  EXPECT_EQ(read(gl_ProcSeqElemMove(t2, group, 0, 0, &mode, kOwn)).id, RES_NOT_AS_TASK);
  EXPECT_EQ(read(gl_ProcSeqElemMove(t2, t1, 0, 0, nullptr, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(RunSequenceEdit, AManagedChartsBlocksMoveIntoItsGroupOfTheTarget) {
  std::uint64_t managedChart = tvtest::makeChart(plant.cpu, "MC");
  std::uint64_t m1 = tvtest::makeBlock(managedChart, type, "M1");
  std::uint64_t m2 = tvtest::makeBlock(managedChart, type, "M2");
  std::uint64_t cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
  std::uint64_t fast = tvtest::taskOfCpu(plant.cpu, "TIMED_100MS");  // OB 30
  tvtest::runBlock(cycle, m1);
  tvtest::runBlock(cycle, m2);
  ASSERT_EQ(read(gl_ManagedJixAttrSet(managedChart, 1, kOwn)).id, RES_OK);

  select(cycle, {m1, m2});
  std::int32_t mode = 1;
  ASSERT_EQ(read(gl_ProcSeqElemMove(cycle, fast, 0, 0, &mode, kOwn)).id, RES_OK);
  EXPECT_EQ(mode, TV_INSERT_IN_GROUP);
  Ids entries = order(fast);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(tvtest::kindOf(entries[0]), OK_PROC_GROUP) << "the server added the chart's group";
  EXPECT_EQ(order(entries[0]), (Ids{m1, m2}));
  EXPECT_TRUE(order(cycle).empty());

  // An unmanaged chart's blocks go into a group named after the chart.
  select(t1, {a, b});
  mode = 1;
  ASSERT_EQ(read(gl_ProcSeqElemMove(t1, cycle, 0, 0, &mode, kOwn)).id, RES_OK);
  EXPECT_EQ(mode, TV_INSERT_IN_GROUP);
  entries = order(cycle);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(order(entries[0]), (Ids{a, b}));
  TvObjectId named = 0;
  ASSERT_EQ(read(gl_GroupIdGet(plant.cpu, "C1", &named, kOwn)).id, RES_OK);
  EXPECT_EQ(named, entries[0]);
}

}  // namespace

namespace {

// An unmanaged chart whose runtime group stands in one task still moves
// blocks into a second task: a group for the chart is found or made there.
TEST_F(RunSequenceEdit, AChartsBlocksMoveIntoASecondTaskBesideItsGroupInTheFirst) {
  std::uint64_t cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
  select(t1, {a, b});
  std::int32_t mode = 1;
  ASSERT_EQ(read(gl_ProcSeqElemMove(t1, cycle, 0, 0, &mode, kOwn)).id, RES_OK);
  Ids inCycle = order(cycle);
  ASSERT_EQ(inCycle.size(), 1u);
  const std::uint64_t first = inCycle[0];

  // c into t2, while the chart's group stands in the cycle task.
  select(t1, {c});
  mode = 1;
  tvtest::Word w = read(gl_ProcSeqElemMove(t1, t2, 0, 0, &mode, kOwn));
  ASSERT_EQ(w.id, RES_OK) << std::hex << w.id << " at " << std::dec << w.location;
  EXPECT_EQ(mode, TV_INSERT_IN_GROUP);
  Ids inT2 = order(t2);
  ASSERT_EQ(inT2.size(), 2u);
  EXPECT_EQ(inT2[0], p);
  const std::uint64_t second = inT2[1];
  EXPECT_EQ(tvtest::kindOf(second), OK_PROC_GROUP);
  EXPECT_NE(second, first);
  EXPECT_EQ(order(second), (Ids{c}));
  EXPECT_EQ(order(first), (Ids{a, b}));

  // A further move into either task finds the chart's group there.
  select(cycle, {first});
  select(first, {b});
  mode = 1;
  ASSERT_EQ(read(gl_ProcSeqElemMove(first, t2, 0, 0, &mode, kOwn)).id, RES_OK);
  EXPECT_EQ(order(t2), (Ids{p, second}));
  // The group is the first position and the caller's second position (none)
  // the place in it: the group's start.
  EXPECT_EQ(order(second), (Ids{b, c}));
  EXPECT_EQ(order(first), (Ids{a}));

  // And back into the first task: the chart's group of its own name there.
  select(t2, {second});
  select(second, {c});
  mode = 1;
  ASSERT_EQ(read(gl_ProcSeqElemMove(second, cycle, 0, 0, &mode, kOwn)).id, RES_OK);
  EXPECT_EQ(order(cycle), (Ids{first}));
  EXPECT_EQ(order(first), (Ids{c, a}));
  EXPECT_EQ(order(second), (Ids{b}));
}

}  // namespace
}  // namespace run_sequence_edit_test
