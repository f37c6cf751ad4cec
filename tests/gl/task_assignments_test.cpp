// Where objects run: the tasks of block types and SFC charts, the task
// assignments of tasks, SFC charts, blocks and runtime groups, and the
// default insertion position of a CPU.
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/tasks.h"

namespace task_assignments_test {
namespace {

using tvtest::read;
// Passed as the transaction of a reader, this makes the call use a transaction of its own. A
// MODE_FIRST and the MODE_NEXT calls after it therefore run in separate transactions, so the tests
// also show that a walk continues from one to the next.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Looks at raw bytes, padding included, so a record passes when it was cleared as a whole and not
// just field by field. The tests hand in records that are uninitialised or still hold the previous
// answer, so a pass means that the reader wrote the zeros.
template <typename Record>
bool allZero(const Record& r) {
  const auto* p = reinterpret_cast<const unsigned char*>(&r);
  for (std::size_t i = 0; i < sizeof r; ++i)
    if (p[i]) return false;
  return true;
}

// Gives each test a new database with one Y5 CPU. G1 is already in the run sequence of
// TIMED_100MS, but neither b1 nor the SFC chart runs anywhere until a test calls runBlock or
// runSfc. Adding a run entry here would change the counts and end codes that the walks below
// expect.
class TaskAssignments : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    // Has to come first, since everything after it creates objects in the database. The later
    // steps build on each other too: the block needs its chart and type, and the group needs its
    // task.
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_Y5);
    type = tvtest::makeBlockType(plant.cpu, "TT", {{"IN"}}, {{"OUT"}});
    chart = tvtest::makeChart(plant.cpu, "C1");
    b1 = tvtest::makeBlock(chart, type, "B1");
    cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
    timed = tvtest::taskOfCpu(plant.cpu, "TIMED_100MS");
    // Phase 3 and reduction 4 differ from each other and from the values given to the SFC chart's
    // own entry later, so a swapped or wrongly sourced field shows.
    group = tvtest::makeRunGroup(timed, "G1", "", 3, 4);
    // With the arguments 0 and 2 this is a chart the SFC readers accept. C1, made without them, is
    // refused by gl_SfcAsTasksGet with RES_NOT_CHART.
    sfc = tvtest::makeChart(plant.cpu, "SFC1", 0, 2);
  }
  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, b1 = 0, cycle = 0, timed = 0, group = 0, sfc = 0;
};

// ---- Tasks of a block type and of an SFC chart ----------------------------------

TEST_F(TaskAssignments, ABlockTypeGivesTheTasksItIsAttachedToFromTheTypeOrABlock) {
  {
    // The inner scope ends the writing transaction before the readers below start their own.
    tvtest::Tx tx;
    std::uint64_t task = 0;
    ASSERT_EQ(rms_ErrorIdGet(srv_TasklistObjectSet(tx.h(), type, "CYCLE", &task)), 0u);
    ASSERT_EQ(rms_ErrorIdGet(srv_TasklistObjectSet(tx.h(), type, "TIMED_100MS", &task)), 0u);
    tx.commit();
  }
  // Gives CYCLE an entry, so that hasEntries is 1 for it. CYCLE is now attached to the type and
  // also runs b1, yet the walk must still give two tasks in total.
  tvtest::runBlock(cycle, b1);
  // Both entry points are tried from the type and from its block, which makes four walks with the
  // same expected result.
  for (auto get : {gl_BlockTypeAsTasksGet, gld_BlockTypeAsTasksGet}) {
    for (std::uint64_t from : {type, b1}) {
      std::vector<std::uint64_t> tasks;
      std::vector<std::uint32_t> codes;
      OutAsTask r;
      // Three steps are expected: RES_OK, RES_LAST_TASK, then RES_NO_TASK, which breaks out. The
      // limit of five stops a reader that never reports its end, and the comparison of codes then
      // fails.
      for (int mode = MODE_FIRST, n = 0; n < 5; mode = MODE_NEXT, ++n) {
        // Preset to a value other than 0, so the check after the end proves that the reader
        // cleared the output.
        TvObjectId task = 9;
        std::uint32_t code = read(get(mode, from, &task, &r, kOwn)).id;
        codes.push_back(code);
        if (code != RES_OK && code != RES_LAST_TASK) {
          EXPECT_EQ(task, 0u);
          EXPECT_TRUE(allZero(r));
          break;
        }
        tasks.push_back(task);
        // Picks the expected values by task id, so the test doesn't fix the order in which the two
        // tasks come.
        if (task == cycle) {
          EXPECT_STREQ(r.name, "CYCLE");
          EXPECT_EQ(r.hasEntries, 1);
          EXPECT_EQ(r.obNumber, 1);
        } else {
          EXPECT_STREQ(r.name, "TIMED_100MS");
          EXPECT_EQ(r.sampleTime, 100);
          EXPECT_EQ(r.hasEntries, 1) << "its group";
          EXPECT_EQ(r.obNumber, 30);
        }
      }
      EXPECT_EQ(codes, (std::vector<std::uint32_t>{RES_OK, RES_LAST_TASK, RES_NO_TASK}));
      EXPECT_EQ(tasks.size(), 2u);
    }
  }
  // A type without tasks: RES_NO_TASK at once, task 0.
  std::uint64_t other = tvtest::makeBlockType(plant.cpu, "T2", {{"IN"}}, {});
  TvObjectId task = 5;
  OutAsTask r;
  EXPECT_EQ(read(gl_BlockTypeAsTasksGet(MODE_FIRST, other, &task, &r, kOwn)).id, RES_NO_TASK);
  EXPECT_EQ(task, 0u);
  EXPECT_EQ(read(gl_BlockTypeAsTasksGet(MODE_FIRST, chart, &task, &r, kOwn)).id, RES_NOT_BLOCK_TYPE);
  // A refused MODE_FIRST leaves nothing to continue.
  EXPECT_EQ(read(gl_BlockTypeAsTasksGet(MODE_NEXT, type, &task, &r, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(TaskAssignments, AnSfcChartRunDirectlyAndThroughAGroupGivesBothTasks) {
  tvtest::runSfc(cycle, sfc);
  tvtest::runSfc(group, sfc);
  TvObjectId task = 0;
  OutAsTask r;
  ASSERT_EQ(read(gl_SfcAsTasksGet(MODE_FIRST, sfc, &task, &r, kOwn)).id, RES_OK);
  EXPECT_EQ(task, cycle);
  EXPECT_STREQ(r.name, "CYCLE");
  EXPECT_EQ(r.hasEntries, 0) << "not filled by this reader";
  EXPECT_EQ(r.obNumber, 1);
  ASSERT_EQ(read(gl_SfcAsTasksGet(MODE_NEXT, sfc, &task, &r, kOwn)).id, RES_LAST_TASK);
  EXPECT_EQ(task, timed) << "the group's task, not the group";
  EXPECT_STREQ(r.name, "TIMED_100MS");
  EXPECT_EQ(read(gl_SfcAsTasksGet(MODE_NEXT, sfc, &task, &r, kOwn)).id, RES_NO_TASK);

  std::uint64_t idle = tvtest::makeChart(plant.cpu, "SFC2", 0, 2);
  EXPECT_EQ(read(gl_SfcAsTasksGet(MODE_FIRST, idle, &task, &r, kOwn)).id, RES_NO_TASK);
  EXPECT_EQ(read(gl_SfcAsTasksGet(MODE_FIRST, chart, &task, &r, kOwn)).id, RES_NOT_CHART);
  // The chart is valid and had a complete walk before, but the refused start just above removed
  // the state that MODE_NEXT needs. The answer is therefore RES_INVALID_VALUE and not RES_NO_TASK.
  EXPECT_EQ(read(gl_SfcAsTasksGet(MODE_NEXT, sfc, &task, &r, kOwn)).id, RES_INVALID_VALUE);
}

// ---- Task assignments of an object -------------------------------------------------

TEST_F(TaskAssignments, ABlockGivesTaskAndGroupNamesWithItsPathsAndTheLastEndsWith169) {
  // Two entries for one block, one directly in a task and one through G1, give two assignments.
  // The first has group 0 and an empty group name; the second names both G1 and the task that G1
  // belongs to.
  tvtest::runBlock(cycle, b1);
  tvtest::runBlock(group, b1);
  TvObjectId g = 0, task = 0;
  OutObjectAsTask r;
  ASSERT_EQ(read(gl_ObjectAsTasksGet(MODE_FIRST, b1, &g, &task, &r, kOwn)).id, RES_OK);
  EXPECT_EQ(task, cycle);
  EXPECT_EQ(g, 0u);
  EXPECT_STREQ(r.taskName, "CYCLE");
  EXPECT_STREQ(r.groupName, "");
  EXPECT_STREQ(r.blockName, "B1");
  EXPECT_STREQ(r.chartName, "C1");
  EXPECT_NE(std::string(r.chartPath).find("C1"), std::string::npos) << r.chartPath;
  EXPECT_NE(std::string(r.logicalPath).find("C1"), std::string::npos) << r.logicalPath;
  ASSERT_EQ(read(gl_ObjectAsTasksGet(MODE_NEXT, b1, &g, &task, &r, kOwn)).id, RES_LAST_TASK_ASSIGNMENT);
  EXPECT_EQ(task, timed);
  EXPECT_EQ(g, group);
  EXPECT_STREQ(r.taskName, "TIMED_100MS");
  EXPECT_STREQ(r.groupName, "G1");
  EXPECT_EQ(r.sampleTime, 100);
  EXPECT_STREQ(r.blockName, "B1");
  EXPECT_EQ(read(gl_ObjectAsTasksGet(MODE_NEXT, b1, &g, &task, &r, kOwn)).id, RES_NO_TASK_ASSIGNMENT);
  EXPECT_TRUE(allZero(r));

  // Without the logical path the field stays empty.
  ASSERT_EQ(read(gl_ObjectAsTasksGet_V7_0_1(MODE_FIRST, b1, 0, &g, &task, &r, kOwn)).id, RES_OK);
  EXPECT_STREQ(r.logicalPath, "");
  EXPECT_STREQ(r.blockName, "B1");
  // MODE_FIRST starts again although the walk begun above was left after its first answer.
  ASSERT_EQ(read(gl_ObjectAsTasksGet_V7_0_1(MODE_FIRST, b1, 1, &g, &task, &r, kOwn)).id, RES_OK);
  EXPECT_STRNE(r.logicalPath, "");
}

TEST_F(TaskAssignments, AnSfcChartGivesItsAssignmentsWithTheChartName) {
  // The chart's entry gets phase 2 and reduction 5 while its group has 3 and 4. The record must
  // show 2 and 5, the values of the entry itself.
  tvtest::runSfc(group, sfc, 2, 5);
  TvObjectId g = 0, task = 0;
  OutObjectAsTaskV8_2 r;
  ASSERT_EQ(read(gld_ObjectAsTasksGet_V8_2(MODE_FIRST, sfc, 1, &g, &task, &r, kOwn)).id, RES_LAST_TASK_ASSIGNMENT);
  EXPECT_EQ(task, timed);
  EXPECT_EQ(g, group);
  EXPECT_STREQ(r.chartName, "SFC1");
  EXPECT_STREQ(r.blockName, "");
  EXPECT_STREQ(r.chartPath, "");
  EXPECT_EQ(r.phase, 2);
  EXPECT_EQ(r.reduction, 5);
  EXPECT_EQ(r.managed, 0);
}

TEST_F(TaskAssignments, ATaskOrAPlainGroupHasOneAnswerAndThenNone) {
  TvObjectId g = 0, task = 0;
  OutObjectAsTask r;
  ASSERT_EQ(read(gl_ObjectAsTasksGet(MODE_FIRST, timed, &g, &task, &r, kOwn)).id, RES_LAST_TASK_ASSIGNMENT);
  EXPECT_EQ(task, timed);
  EXPECT_STREQ(r.taskName, "TIMED_100MS");
  EXPECT_EQ(r.sampleTime, 100);
  EXPECT_STREQ(r.groupName, "");

  ASSERT_EQ(read(gld_ObjectAsTasksGet(MODE_FIRST, group, &g, &task, &r, kOwn)).id, RES_LAST_TASK_ASSIGNMENT);
  EXPECT_EQ(g, group);
  EXPECT_EQ(task, timed);
  EXPECT_STREQ(r.groupName, "G1");
  EXPECT_STREQ(r.taskName, "TIMED_100MS");
  EXPECT_EQ(r.phase, 3);
  EXPECT_EQ(r.reduction, 4);
  // After the single answer: no more, with a cleared record.
  EXPECT_EQ(read(gld_ObjectAsTasksGet(MODE_NEXT, group, &g, &task, &r, kOwn)).id, RES_NO_TASK_ASSIGNMENT);
  EXPECT_TRUE(allZero(r));
  OutObjectAsTaskV8_2 w;
  ASSERT_EQ(read(gld_ObjectAsTasksGet_V8_2(MODE_FIRST, group, 1, &g, &task, &w, kOwn)).id, RES_LAST_TASK_ASSIGNMENT);
  EXPECT_EQ(w.managed, 0);
  EXPECT_EQ(read(gld_ObjectAsTasksGet_V8_2(MODE_NEXT, group, 1, &g, &task, &w, kOwn)).id, RES_NO_TASK_ASSIGNMENT);
  EXPECT_TRUE(allZero(w));
}

TEST_F(TaskAssignments, WrongKindsAndAContinuationWithoutAStartAreRefused) {
  TvObjectId g = 0, task = 0;
  OutObjectAsTask r;
  for (std::uint64_t wrong : {chart, type, plant.cpu}) {
    EXPECT_EQ(read(gl_ObjectAsTasksGet(MODE_FIRST, wrong, &g, &task, &r, kOwn)).id, RES_WRONG_KIND) << wrong;
    // The refused start above leaves no walk, so continuing gives RES_INVALID_VALUE, not the
    // wrong-kind code again.
    EXPECT_EQ(read(gl_ObjectAsTasksGet(MODE_NEXT, wrong, &g, &task, &r, kOwn)).id, RES_INVALID_VALUE) << wrong;
  }
  // The object is a valid one here, so the code comes from the mode, which is neither MODE_FIRST
  // nor MODE_NEXT.
  EXPECT_EQ(read(gl_ObjectAsTasksGet(5, b1, &g, &task, &r, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(TaskAssignments, TheGroupsOfAManagedChartAreWalkedRootBelowThenFurther) {
  std::uint64_t managed = tvtest::makeChart(plant.cpu, "M1");
  std::uint64_t root = tvtest::managedGroup(managed, cycle);
  // The third argument puts this group below root. The walk is started from this one, yet it must
  // begin at root and also reach the groups in the other task.
  std::uint64_t below = tvtest::managedGroup(managed, cycle, root);
  std::uint64_t further = tvtest::managedGroup(managed, timed);
  std::uint64_t belowFurther = tvtest::managedGroup(managed, timed, further);

  struct Seen {
    std::uint32_t code;
    std::uint64_t group, task;
    std::int32_t managed;
    std::string chart;
  };
  std::vector<Seen> seen;
  for (int mode = MODE_FIRST, n = 0; n < 8; mode = MODE_NEXT, ++n) {
    // Fresh outputs for each step keep an id from the previous answer from passing as a new one.
    TvObjectId g = 0, task = 0;
    OutObjectAsTaskV8_2 r;
    std::uint32_t code = read(gld_ObjectAsTasksGet_V8_2(mode, below, 1, &g, &task, &r, kOwn)).id;
    seen.push_back({code, g, task, r.managed, r.chartName});
    // A walk over managed groups has no separate code for the last item: four groups give RES_OK
    // four times and then RES_NO_TASK_ASSIGNMENT, so five entries are recorded.
    if (code != RES_OK) break;
  }
  // Stops the test on a short walk, since the checks below index up to seen[4].
  ASSERT_EQ(seen.size(), 5u);
  const std::uint64_t groups[] = {root, below, further, belowFurther};
  const std::uint64_t tasks[] = {cycle, cycle, timed, timed};
  const std::int32_t flags[] = {1, 1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(seen[i].code, RES_OK) << i;
    EXPECT_EQ(seen[i].group, groups[i]) << i;
    EXPECT_EQ(seen[i].task, tasks[i]) << i;
    EXPECT_EQ(seen[i].managed, flags[i]) << i;
    EXPECT_EQ(seen[i].chart, "M1") << i;
  }
  EXPECT_EQ(seen[4].code, RES_NO_TASK_ASSIGNMENT);
}

TEST_F(TaskAssignments, AManagedRootAloneIsOneAnswerThenNone) {
  std::uint64_t managed = tvtest::makeChart(plant.cpu, "M2");
  std::uint64_t root = tvtest::managedGroup(managed, cycle);
  TvObjectId g = 0, task = 0;
  OutObjectAsTaskV8_2 r;
  // A single managed group answers RES_OK, where a plain group answers RES_LAST_TASK_ASSIGNMENT. A
  // caller learns of the end from the next call.
  ASSERT_EQ(read(gld_ObjectAsTasksGet_V8_2(MODE_FIRST, root, 1, &g, &task, &r, kOwn)).id, RES_OK);
  EXPECT_EQ(g, root);
  EXPECT_EQ(task, cycle);
  EXPECT_EQ(r.managed, 1);
  EXPECT_EQ(read(gld_ObjectAsTasksGet_V8_2(MODE_NEXT, root, 1, &g, &task, &r, kOwn)).id, RES_NO_TASK_ASSIGNMENT);
}

TEST_F(TaskAssignments, AFailureInTheWalkReachesTheCaller) {
  tvtest::runBlock(cycle, b1);
  // Makes the first call of this server function fail, so the error arises inside the reader after
  // its own transaction has begun. The reader must pass the id on and still close that
  // transaction.
  morrin_ctl_FailCall("srv_ProcSeqElemTaskAssignGet", 1, RES_NO_MEMORY);
  TvObjectId g = 0, task = 0;
  OutObjectAsTask r;
  auto w = read(gl_ObjectAsTasksGet(MODE_FIRST, b1, &g, &task, &r, kOwn));
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  EXPECT_EQ(w.location, 52);
  EXPECT_EQ(quassel_ctl_OpenTransactions(), 0u);
}

// ---- Default insertion position ------------------------------------------------------

TEST_F(TaskAssignments, TheDefaultPositionComesFromTheRunPointerOfANewProgram) {
  TvObjectId task = 1, first = 1, second = 1;
  std::int32_t mode = 7;
  EXPECT_EQ(read(gl_GroupPosDefaultGet(plant.cpu, &task, &first, &second, &mode, kOwn)).id, RES_NO_RUN_POINTER);
  EXPECT_EQ(task, 0u);
  EXPECT_EQ(quassel_ctl_OpenTransactions(), 0u);

  // Sets the run pointer and commits, so that the reader's own transaction sees it. An ASSERT in
  // here returns from the lambda, not from the test.
  auto pointer = [](std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_RunSeqPtrSet(tx.h(), a, b, c)), 0u);
    tx.commit();
  };
  // Into the task after b1: mode 1, the first position is what follows.
  pointer(cycle, cycle, b1);
  ASSERT_EQ(read(gld_GroupPosDefaultGet(plant.cpu, &task, &first, &second, &mode, kOwn)).id, RES_OK);
  EXPECT_EQ(task, cycle);
  EXPECT_EQ(first, b1);
  EXPECT_EQ(second, 0u);
  EXPECT_EQ(mode, 1);
  // Into a group of the task: mode 2, the group first.
  pointer(timed, group, 0);
  ASSERT_EQ(read(gl_GroupPosDefaultGet(plant.cpu, &task, &first, &second, &mode, kOwn)).id, RES_OK);
  EXPECT_EQ(task, timed);
  EXPECT_EQ(first, group);
  EXPECT_EQ(second, 0u);
  EXPECT_EQ(mode, 2);
  // The outputs still hold the previous answer, so task 0 afterwards shows that a refused call
  // clears it.
  EXPECT_EQ(read(gl_GroupPosDefaultGet(chart, &task, &first, &second, &mode, kOwn)).id, RES_NOT_CPU);
  EXPECT_EQ(task, 0u);
}

TEST_F(TaskAssignments, AnOldProgramKeepsTheDefaultPositionAsAResourceRecord) {
  std::uint64_t program = tvtest::programOfCpu(plant.cpu);
  // Puts the program's data version at 5999, for which the reader takes the position from the
  // resource record written below instead of a run pointer. No run pointer is set in this test.
  quassel_ctl_ProgramDataVersionSet(program, 5999);
  std::uint64_t body = 0;
  {
    tvtest::Tx tx;
    // The record holds the id of the chart's body, not of the chart, so the reader has to convert
    // it back before it reports the first position.
    ASSERT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), sfc, &body)), 0u);
    std::uint8_t record[SRV_GROUP_POS_DEFAULT_SIZE] = {};
    std::uint64_t values[3] = {cycle, body, 0};
    std::int32_t mode = 1;
    // The three 8-byte ids fill bytes 8 to 31 (task, first, second), and the 4-byte mode follows
    // directly at 32.
    std::memcpy(record + 8, values, sizeof values);
    std::memcpy(record + 32, &mode, 4);
    ASSERT_EQ(rms_ErrorIdGet(srv_ResrcSet(tx.h(), program, SRV_RESOURCE_GROUP_POS_DEFAULT, record)), 0u);
    tx.commit();
  }
  TvObjectId task = 0, first = 0, second = 0;
  std::int32_t mode = 0;
  ASSERT_EQ(read(gl_GroupPosDefaultGet(plant.cpu, &task, &first, &second, &mode, kOwn)).id, RES_OK);
  EXPECT_EQ(task, cycle);
  EXPECT_EQ(first, sfc) << "an SFC body is reported as its chart";
  EXPECT_EQ(mode, 1);
  quassel_ctl_DataVersionsReset();
}

}  // namespace
}  // namespace task_assignments_test
