// Runtime groups and run-time properties: groups made, renamed and deleted,
// tasks renamed and deleted, the default insertion position, scan
// properties, optimizer switches, group enables, and the insertion pointers.
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>

#include "morrin/core/control.h"
#include "records/cpu.h"
#include "records/proc_group.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/runseq.h"
#include "support/tasks.h"

namespace run_groups_test {
namespace {

using tvtest::read;
// Runs the group, task, scan-property, optimizer, enable and position calls against a small plant
// that the RunGroups fixture rebuilds for each test. A test makes a call, takes its result code
// through read(), then checks the effect by another path: a matching getter, the run order, the
// object kind, or a record read inside a Tx. kOwn is passed as the transaction where the test
// holds none open; blocks that open a Tx close it before the next changing call. Refusals matter
// as much as successes, so many tests compare the state after a refused call with the state before
// it.
constexpr TvTransaction kOwn = 0xFFFF;

// A Y5 CPU whose task TIMED_500MS runs block B1, then group G (holding B2),
// then SFC chart S; chart C1 holds B1, B2 and B3 (B3 runs nowhere).
class RunGroups : public tvtest::FreshDatabase {
 protected:
  // The base SetUp comes first because the plant is built in the database it prepares. The order
  // of the run calls is part of the fixture: B1, then G, then S gives the run order {b1, group,
  // sfc} that the tests compare against. G starts with phase 0 and reduction 4, and the entry of S
  // with phase 1 and reduction 8; the scan property test relies on these numbers.
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_Y5);
    type = tvtest::makeBlockType(plant.cpu, "TT", {{"IN"}}, {{"OUT"}});
    chart = tvtest::makeChart(plant.cpu, "C1");
    b1 = tvtest::makeBlock(chart, type, "B1");
    b2 = tvtest::makeBlock(chart, type, "B2");
    b3 = tvtest::makeBlock(chart, type, "B3");
    sfc = tvtest::makeChart(plant.cpu, "S", 0, 2);
    task = tvtest::taskOfCpu(plant.cpu, "TIMED_500MS");
    tvtest::runBlock(task, b1);
    group = tvtest::makeRunGroup(task, "G", "", 0, 4);
    tvtest::runBlock(group, b2);
    tvtest::runSfc(task, sfc, 1, 8);
  }
  // Lists a container's entries by the ids of the objects they run, so a test can compare them
  // directly with b1, group or sfc.
  std::vector<std::uint64_t> order(std::uint64_t container) { return tvtest::runOrder(container); }

  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, b1 = 0, b2 = 0, b3 = 0, sfc = 0, task = 0, group = 0;
};

// The record is zeroed first and at most size minus one characters are copied, so the name always
// ends in a zero; a longer name would be cut. Phase and reduction go in unchecked, which lets the
// refusal tests build invalid pairs.
GroupAttributes attributes(const char* name, std::uint16_t phase, std::uint16_t reduction) {
  GroupAttributes a{};
  std::strncpy(a.name, name, sizeof a.name - 1);
  std::strcpy(a.comment, "made here");
  a.phase = phase;
  a.reduction = reduction;
  return a;
}

// Position 0 puts the new group at the front, and any other accepted position puts it directly
// behind the named object. G1 therefore leads, G2 follows b1 and G3 follows G, giving g1, b1, g2,
// group, g3, sfc.
TEST_F(RunGroups, AGroupIsMadeWhereThePositionSaysWithItsReductionWrittenBack) {
  GroupAttributes a = attributes("G1", 0, 0);
  TvObjectId g1 = 0;
  // Starts at 7 so that the 0 expected below can only come from the call.
  std::uint16_t attribute = 7;
  ASSERT_EQ(read(gl_GroupCreate(task, 0, &a, &g1, &attribute, kOwn)).id, RES_OK);
  EXPECT_EQ(a.reduction, 1) << "a reduction of 0 is stored as 1 and written back";
  EXPECT_EQ(attribute, 0);
  EXPECT_EQ(order(task), (std::vector<std::uint64_t>{g1, b1, group, sfc})) << "without position: first";
  // Both fields start at 9, a value the group does not have, so the checks prove that the getter
  // filled them.
  ProcProperties p{9, 9};
  ASSERT_EQ(read(gl_ProcPropertiesGet(g1, 0, &p, kOwn)).id, RES_OK);
  EXPECT_EQ(p.phase, 0);
  EXPECT_EQ(p.reduction, 1);

  // After a block of the task (its chart position names its entry), after a group.
  GroupAttributes a2 = attributes("G2", 3, 32768);
  TvObjectId g2 = 0, g3 = 0;
  // Phase 3 with reduction 32768 is a valid pair: 32768 is 2 to the 15th, the largest power of two
  // that a 16-bit reduction can hold.
  ASSERT_EQ(read(gl_GroupCreate(task, b1, &a2, &g2, &attribute, kOwn)).id, RES_OK);
  GroupAttributes a3 = attributes("G3", 0, 2);
  ASSERT_EQ(read(gl_GroupCreate(task, group, &a3, &g3, &attribute, kOwn)).id, RES_OK);
  EXPECT_EQ(order(task), (std::vector<std::uint64_t>{g1, b1, g2, group, g3, sfc}));
}

TEST_F(RunGroups, ARefusedGroupLeavesTheTaskAsItWas) {
  std::uint64_t para = tvtest::paraOf(b1, "IN");
  // Each row is one refused request with its expected code. The first row has phase 3 and
  // reduction 3, which breaks both the power-of-two rule and the phase rule, so its code also
  // shows that the reduction is judged first. The second row has a valid reduction of 4 and fails
  // on the phase alone.
  struct Case {
    const char* what;
    std::uint64_t position;
    GroupAttributes attrs;
    std::uint32_t code;
  } cases[] = {
      {"reduction not a power of two", 0, attributes("N1", 3, 3), RES_REDUCTION_REFUSED},
      {"phase equal to the reduction", 0, attributes("N2", 4, 4), RES_PHASE_REFUSED},
      {"a group's name", 0, attributes("G", 0, 1), RES_NAME_IN_USE},
      {"a task's name", 0, attributes("CYCLE", 0, 1), 12},
      {"an empty name", 0, attributes("", 0, 1), SRV_NAME_REFUSED},
      {"a block that does not run in the task", b3, attributes("N3", 0, 1), RES_NOT_DIRECTLY_IN_TASK},
      {"a block inside a group", b2, attributes("N4", 0, 1), RES_NOT_DIRECTLY_IN_TASK},
      {"another task", tvtest::taskOfCpu(plant.cpu, "CYCLE"), attributes("N5", 0, 1), RES_NOT_DIRECTLY_IN_TASK},
      {"a parameter", para, attributes("N6", 0, 1), RES_WRONG_POSITION_KIND},
  };
  // Taken once before the loop, so a group left behind by one refused row would also show up in
  // the rows after it.
  std::vector<std::uint64_t> before = order(task);
  for (Case& k : cases) {
    // Reset for each row, so a nonzero id afterwards means that a refused call still handed out a
    // group.
    TvObjectId g = 0;
    std::uint16_t attribute = 0;
    EXPECT_EQ(read(gl_GroupCreate(task, k.position, &k.attrs, &g, &attribute, kOwn)).id, k.code) << k.what;
    EXPECT_EQ(g, 0u) << k.what;
    EXPECT_EQ(order(task), before) << k.what;
  }
  // These attributes are valid, so the two refusals below come from the other arguments: first a
  // block in place of the task, then a null attribute pointer.
  GroupAttributes a = attributes("N7", 0, 1);
  TvObjectId g = 0;
  std::uint16_t attribute = 0;
  EXPECT_EQ(read(gl_GroupCreate(b1, 0, &a, &g, &attribute, kOwn)).id, RES_NOT_AS_TASK);
  EXPECT_EQ(read(gl_GroupCreate(task, 0, nullptr, &g, &attribute, kOwn)).id, RES_INVALID_VALUE);
}

// A group has one set of scan properties of its own, while an SFC chart has them per entry, so for
// the chart the second argument must name the container it runs in. A reduction must be a power of
// two and the phase must stay below it.
TEST_F(RunGroups, ScanPropertiesOfGroupsAndSfcEntriesFollowTheRule) {
  ProcProperties p{1, 3};
  EXPECT_EQ(read(gl_ProcPropertiesSet(group, 0, &p, kOwn)).id, RES_REDUCTION_REFUSED);
  // Creating a group turns a reduction of 0 into 1, but setting the properties refuses 0.
  p = {0, 0};
  EXPECT_EQ(read(gl_ProcPropertiesSet(group, 0, &p, kOwn)).id, RES_REDUCTION_REFUSED);
  // 16 is a valid reduction, so only the phase is wrong here; with reduction 16 the highest phase
  // is 15.
  p = {16, 16};
  EXPECT_EQ(read(gl_ProcPropertiesSet(group, 0, &p, kOwn)).id, RES_PHASE_REFUSED);
  ProcProperties got{};
  ASSERT_EQ(read(gl_ProcPropertiesGet(group, 0, &got, kOwn)).id, RES_OK);
  EXPECT_EQ(got.phase, 0) << "a refused set changes nothing";
  EXPECT_EQ(got.reduction, 4);

  p = {5, 16};
  ASSERT_EQ(read(gl_ProcPropertiesSet(group, 12345, &p, kOwn)).id, RES_OK) << "a group's container is not used";
  ASSERT_EQ(read(gld_ProcPropertiesGet(group, 0, &got, kOwn)).id, RES_OK);
  EXPECT_EQ(got.phase, 5);
  EXPECT_EQ(got.reduction, 16);

  // An SFC chart's entry in the task, through the chart.
  ASSERT_EQ(read(gl_ProcPropertiesGet(sfc, task, &got, kOwn)).id, RES_OK);
  EXPECT_EQ(got.phase, 1);
  EXPECT_EQ(got.reduction, 8);
  // The upper edge of the phase range: 31 is the last phase that reduction 32 allows.
  p = {31, 32};
  ASSERT_EQ(read(gl_ProcPropertiesSet(sfc, task, &p, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gl_ProcPropertiesGet(sfc, task, &got, kOwn)).id, RES_OK);
  EXPECT_EQ(got.phase, 31);
  EXPECT_EQ(got.reduction, 32);

  // The chart runs in the task but not in G, so naming G as the container finds no entry, although
  // both objects exist.
  EXPECT_EQ(read(gl_ProcPropertiesSet(sfc, group, &p, kOwn)).id, RES_NO_ENTRY_IN_CONTAINER);
  // Preset to 7 so that the zero seen after the failed read must have been written by the reader.
  got = {7, 7};
  EXPECT_EQ(read(gl_ProcPropertiesGet(sfc, group, &got, kOwn)).id, RES_NO_ENTRY_IN_CONTAINER);
  EXPECT_EQ(got.phase, 0) << "the reader zeroes its output first";
  // b1 does have an entry in this task; it is refused for its kind, not for a missing entry.
  EXPECT_EQ(read(gl_ProcPropertiesSet(b1, task, &p, kOwn)).id, RES_WRONG_KIND);
  EXPECT_EQ(read(gl_ProcPropertiesGet(chart, task, &got, kOwn)).id, RES_WRONG_KIND) << "a Jix chart";
}

// Reads the group's one-byte change counter straight from its record, while the read transaction
// is still open. If no record comes back the result is 0xEE, which matches neither of the counts 0
// and 1 that the test expects. The check inside is an EXPECT because a fatal assertion cannot be
// used in a function that returns a value.
std::uint8_t enableChanges(std::uint64_t group) {
  tvtest::Tx tx(TM_READ);
  const void* r = nullptr;
  EXPECT_EQ(read(tms_ObjectRead(tx.h(), group, &r)).id, 0u);
  return r ? talvex::rec::proc_group::enableChanges.get(r) : 0xEE;
}

// The third argument selects the effect: 1 raises the group's change counter, 0 leaves the counter
// alone and adds to the simulation mapping text instead. The enable value is stored in both cases.
TEST_F(RunGroups, EnablesCountTheirChangesOrTellTheSimulationMapping) {
  // Each call passes the same enable value and still counts, so the counter follows calls and not
  // changes of the value. From 0 it reaches 255 after 255 calls, and the 256th brings it back to
  // 0.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(read(gl_GroupEnableSet(group, 1, 1, kOwn)).id, RES_OK) << i;
  EXPECT_EQ(enableChanges(group), 0) << "255 plus one wraps to 0";
  // The value is 0x101; its low byte is 1, which is what the getter returns below.
  ASSERT_EQ(read(gl_GroupEnableSet(group, 0x100 | 1, 1, kOwn)).id, RES_OK);
  EXPECT_EQ(enableChanges(group), 1);
  std::int32_t enable = 0;
  ASSERT_EQ(read(gl_GroupEnableGet(group, &enable, kOwn)).id, RES_OK);
  EXPECT_EQ(enable, 1) << "the low byte is kept";
  EXPECT_STREQ(morrin_ctl_SimMappings(group), "");

  ASSERT_EQ(read(gl_GroupEnableSet(group, 0, 0, kOwn)).id, RES_OK);
  EXPECT_STREQ(morrin_ctl_SimMappings(group), "1 0\n");
  EXPECT_EQ(enableChanges(group), 1) << "flag 0 does not count";
  ASSERT_EQ(read(gld_GroupEnableGet(group, &enable, kOwn)).id, RES_OK);
  EXPECT_EQ(enable, 0);
  EXPECT_EQ(read(gl_GroupEnableSet(task, 1, 1, kOwn)).id, RES_NOT_PROC_GROUP);
  EXPECT_EQ(read(gl_GroupEnableGet(b1, &enable, kOwn)).id, RES_NOT_PROC_GROUP);
}

// Each switch is kept as one unsigned byte: 0x101 comes back as 1, and 0x2FF as 0xFF, that is 255
// and not -1. Tasks and groups accept the switches, blocks do not.
TEST_F(RunGroups, OptimizerSwitchesKeepTheirLowBytes) {
  ASSERT_EQ(read(gl_RtOptimizerSwitchesSet(task, 0x101, 0x2FF, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gl_RtOptimizerSwitchesSet(group, 3, 0, kOwn)).id, RES_OK);
  std::int32_t first = -1, second = -1;
  ASSERT_EQ(read(gl_RtOptimizerSwitchesGet(task, &first, &second, kOwn)).id, RES_OK);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0xFF);
  ASSERT_EQ(read(gld_RtOptimizerSwitchesGet(group, &first, &second, kOwn)).id, RES_OK);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(read(gl_RtOptimizerSwitchesSet(b1, 1, 1, kOwn)).id, RES_NOT_SUPPORTED);
  // The whole result word is kept here because the function field is checked as well as the id.
  tvtest::Word w = read(gl_RtOptimizerSwitchesGet(b1, &first, &second, kOwn));
  EXPECT_EQ(w.id, RES_NOT_SUPPORTED);
  EXPECT_EQ(w.function, 0x30899);

  // Making and deleting a group yields an id that was valid once and now names nothing, which has
  // to be told apart from an object of an unsupported kind such as b1.
  GroupAttributes a = attributes("GONE", 0, 1);
  TvObjectId gone = 0;
  std::uint16_t attribute = 0;
  ASSERT_EQ(read(gl_GroupCreate(task, 0, &a, &gone, &attribute, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gl_GroupDelete(gone, kOwn)).id, RES_OK);
  first = second = 42;
  EXPECT_EQ(read(gl_RtOptimizerSwitchesGet(gone, &first, &second, kOwn)).id, RES_NOT_FOUND);
  EXPECT_EQ(first, 42) << "the outputs stay unwritten";
  EXPECT_EQ(second, 42);
}

// G still runs B2 and the task still has entries, so both deletions are refused. A group just
// made, and the STARTUP task in which the fixture runs nothing, can go.
TEST_F(RunGroups, OnlyEmptyGroupsAndTasksAreDeleted) {
  EXPECT_EQ(read(gl_GroupDelete(group, kOwn)).id, RES_NOT_DELETABLE);
  EXPECT_EQ(tvtest::kindOf(group), OK_PROC_GROUP) << "nothing deleted";
  EXPECT_EQ(read(gl_GroupDelete(b1, kOwn)).id, RES_NOT_PROC_GROUP);

  GroupAttributes a = attributes("EMPTY", 0, 1);
  TvObjectId empty = 0;
  std::uint16_t attribute = 0;
  ASSERT_EQ(read(gl_GroupCreate(task, 0, &a, &empty, &attribute, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gl_GroupDelete(empty, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::kindOf(empty), 0);
  // The deleted group's entry has left the task's run order too, and the remaining entries keep
  // their order.
  EXPECT_EQ(order(task), (std::vector<std::uint64_t>{b1, group, sfc}));
  TvObjectId again = 0;
  ASSERT_EQ(read(gl_GroupCreate(task, 0, &a, &again, &attribute, kOwn)).id, RES_OK) << "the name is free again";

  EXPECT_EQ(read(gl_AsTaskDelete(task, kOwn)).id, RES_NOT_DELETABLE);
  EXPECT_EQ(read(gl_AsTaskDelete(group, kOwn)).id, RES_WRONG_KIND);
  std::uint64_t startup = tvtest::taskOfCpu(plant.cpu, "STARTUP");
  ASSERT_EQ(read(gl_AsTaskDelete(startup, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::kindOf(startup), 0);
  TvObjectId found = 0;
  // Any failure code will do: the point is that the name no longer leads to a task.
  EXPECT_NE(read(gl_AsTaskIdGet(plant.cpu, "STARTUP", &found, kOwn)).id, RES_OK);
}

// Being empty is not enough to be removed: a group whose name equals that of a chart on the CPU is
// kept. The two removable groups sit in different tasks, which shows that one call for the CPU
// reaches beyond a single task.
TEST_F(RunGroups, UnusedGroupsGoAndUsedOnesStay) {
  // Empty and unconnected, but named like a chart of the CPU.
  std::uint64_t named = tvtest::makeRunGroup(task, "C1");
  std::uint64_t empty1 = tvtest::makeRunGroup(task, "E1");
  std::uint64_t empty2 = tvtest::makeRunGroup(tvtest::taskOfCpu(plant.cpu, "CYCLE"), "E2");
  ASSERT_EQ(read(gl_GroupsUnusedDelete(plant.cpu, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::kindOf(named), OK_PROC_GROUP);
  EXPECT_EQ(tvtest::kindOf(group), OK_PROC_GROUP) << "it holds an element";
  EXPECT_EQ(tvtest::kindOf(empty1), 0);
  EXPECT_EQ(tvtest::kindOf(empty2), 0);
}

// Groups and tasks share one set of names within the CPU, so a group can take neither another
// group's name nor a task's. Renaming an object to the name it already has is accepted.
TEST_F(RunGroups, RenamesKeepNamesUniqueAmongGroupsAndTasks) {
  std::uint64_t other = tvtest::makeRunGroup(task, "OTHER");
  char name[23] = "G";
  ASSERT_EQ(read(gl_GroupRename(group, name, kOwn)).id, RES_OK) << "its own name";
  struct Case {
    const char* name;
    std::uint32_t code;
  } refused[] = {{"OTHER", RES_NAME_IN_USE}, {"CYCLE", RES_NAME_IN_USE}, {"", SRV_NAME_REFUSED}, {" G", SRV_NAME_REFUSED_B}};
  for (const Case& k : refused) {
    // The whole buffer gets a nonzero filler before the short name is copied in. NEWNAME with its
    // ending zero covers 8 of the 23 bytes and leaves 15 filler bytes, so a zero in the last byte
    // after the successful rename must come from the call.
    std::memset(name, 0x55, sizeof name);
    std::strcpy(name, k.name);
    EXPECT_EQ(read(gl_GroupRename(group, name, kOwn)).id, k.code) << k.name;
  }
  std::memset(name, 0x55, sizeof name);
  std::strcpy(name, "NEWNAME");
  ASSERT_EQ(read(gl_GroupRename(group, name, kOwn)).id, RES_OK);
  EXPECT_EQ(name[sizeof name - 1], 0) << "the caller's text is padded with zeros";
  // Creating groups tests the rename from outside: G can be used again, while NEWNAME is now
  // taken.
  GroupAttributes a = attributes("G", 0, 1);
  TvObjectId g = 0;
  std::uint16_t attribute = 0;
  EXPECT_EQ(read(gl_GroupCreate(task, 0, &a, &g, &attribute, kOwn)).id, RES_OK) << "the old name is free";
  a = attributes("NEWNAME", 0, 1);
  EXPECT_EQ(read(gl_GroupCreate(task, 0, &a, &g, &attribute, kOwn)).id, RES_NAME_IN_USE);
  (void)other;

  std::uint64_t slow = tvtest::taskOfCpu(plant.cpu, "TIMED_1S");
  char taskName[23] = "CYCLE";
  EXPECT_EQ(read(gl_AsTaskRename(slow, taskName, kOwn)).id, RES_NAME_IN_USE);
  std::strcpy(taskName, "TIMED_1S");
  EXPECT_EQ(read(gl_AsTaskRename(slow, taskName, kOwn)).id, RES_OK);
  std::strcpy(taskName, "SLOW");
  ASSERT_EQ(read(gl_AsTaskRename(slow, taskName, kOwn)).id, RES_OK);
  TvObjectId found = 0;
  ASSERT_EQ(read(gl_AsTaskIdGet(plant.cpu, "SLOW", &found, kOwn)).id, RES_OK);
  // The new name leads to the same id, so a rename keeps the task's identity.
  EXPECT_EQ(found, slow);
  // The two rename calls do not stand in for each other: a group is refused as a task, and a task
  // as a group.
  EXPECT_EQ(read(gl_AsTaskRename(group, taskName, kOwn)).id, RES_WRONG_KIND);
  EXPECT_EQ(read(gl_GroupRename(task, taskName, kOwn)).id, RES_NOT_PROC_GROUP);
}

// The position is kept in two places, a CPU resource read as raw bytes and fields in the CPU's own
// record. Both are checked, because they can hold different ids for the same position, as the SFC
// case shows.
TEST_F(RunGroups, TheDefaultPositionIsStoredForTheCpu) {
  std::int32_t mode = 2;
  ASSERT_EQ(read(gl_GroupPosDefaultSet(task, group, b2, &mode, kOwn)).id, RES_OK);
  // The test reads three 8-byte ids at offsets 8, 16 and 24 (task, first and second position) and
  // a 4-byte mode at offset 32. They are copied out with memcpy because the buffer is a plain byte
  // array with no alignment promised for wider types.
  std::uint8_t record[SRV_GROUP_POS_DEFAULT_SIZE] = {};
  std::uint64_t taskStored = 0, firstStored = 0, secondStored = 0;
  std::int32_t modeStored = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ResrcGet(tx.h(), plant.cpu, SRV_RESOURCE_GROUP_POS_DEFAULT, record)).id, 0u);
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), plant.cpu, &r)).id, 0u);
    EXPECT_EQ(talvex::rec::cpu::defaultTask.get(r), task);
    EXPECT_EQ(talvex::rec::cpu::defaultPosition.get(r), group);
  }
  std::memcpy(&taskStored, record + 8, 8);
  std::memcpy(&firstStored, record + 16, 8);
  std::memcpy(&secondStored, record + 24, 8);
  std::memcpy(&modeStored, record + 32, 4);
  EXPECT_EQ(taskStored, task);
  EXPECT_EQ(firstStored, group);
  EXPECT_EQ(secondStored, b2);
  EXPECT_EQ(modeStored, 2);

  // An SFC chart in the task is stored as its body.
  mode = 1;
  ASSERT_EQ(read(gl_GroupPosDefaultSet(task, sfc, 0, &mode, kOwn)).id, RES_OK);
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ResrcGet(tx.h(), plant.cpu, SRV_RESOURCE_GROUP_POS_DEFAULT, record)).id, 0u);
    // The resource holds the id of the chart's body, while the CPU record keeps the id of the
    // chart itself, which is why the refusal loop below compares that record with sfc.
    std::uint64_t body = 0;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), sfc, &body)).id, 0u);
    std::memcpy(&firstStored, record + 16, 8);
    EXPECT_EQ(firstStored, body);
  }

  // A second position is accepted only when the first is a group and that group runs the named
  // block. The pair group and b1 fails because G does not run b1; the pair b1 and b2 fails because
  // b1 is no group.
  struct Case {
    const char* what;
    std::uint64_t first, second;
    std::uint32_t code;
  } refused[] = {
      {"a block that does not run in the task", b3, 0, RES_INVALID_VALUE},
      {"a block inside the group as first position", b2, 0, RES_INVALID_VALUE},
      {"a second position that the group does not run", group, b1, RES_INVALID_VALUE},
      {"a second position without a group", b1, b2, RES_NOT_PROC_GROUP},
      {"a Jix chart", chart, 0, RES_NOT_PROC_GROUP},
      {"a second position of a wrong kind", group, group, RES_NOT_BLOCK},
  };
  for (const Case& k : refused) {
    EXPECT_EQ(read(gl_GroupPosDefaultSet(task, k.first, k.second, &mode, kOwn)).id, k.code) << k.what;
    // Opened only after the changing call has returned, and closed at the end of each round before
    // the next one.
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), plant.cpu, &r)).id, 0u);
    EXPECT_EQ(talvex::rec::cpu::defaultPosition.get(r), sfc) << k.what << ": nothing stored";
  }
  EXPECT_EQ(read(gl_GroupPosDefaultSet(group, 0, 0, &mode, kOwn)).id, RES_NOT_AS_TASK);
}

// The plain, Local and Global calls are mixed on purpose: a pointer set through one is read
// through another. The Global getter returns only the container and the position, the others also
// the task.
TEST_F(RunGroups, InsertionPointersAreOnePerProgram) {
  TvObjectId first = 1, second = 2, third = 3;
  EXPECT_EQ(read(gl_RunSeqPtrGet(task, &first, &second, &third, kOwn)).id, RES_NO_RUN_POINTER);
  EXPECT_EQ(read(gl_GlobalRunSeqPtrGet(plant.cpu, &second, &third, kOwn)).id, RES_NO_RUN_POINTER);
  {
    // In a caller's transaction the readers leave the transaction open.
    tvtest::Tx tx(TM_READ);
    EXPECT_EQ(read(gl_LocalRunSeqPtrGet(task, &first, &second, &third, tx.h())).id, RES_NO_RUN_POINTER);
    // The repeat is the real check: it uses the same handle, so it would give another code if the
    // first call had ended the transaction.
    EXPECT_EQ(read(gl_LocalRunSeqPtrGet(task, &first, &second, &third, tx.h())).id, RES_NO_RUN_POINTER);
  }

  ASSERT_EQ(read(gl_RunSeqPtrSet(task, group, b2, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gl_LocalRunSeqPtrGet(b1, &first, &second, &third, kOwn)).id, RES_OK) << "any object of the program";
  EXPECT_EQ(first, task);
  EXPECT_EQ(second, group);
  EXPECT_EQ(third, b2);
  ASSERT_EQ(read(gl_GlobalRunSeqPtrSet(task, task, b1, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gld_GlobalRunSeqPtrGet(plant.cpu, &second, &third, kOwn)).id, RES_OK);
  EXPECT_EQ(second, task) << "a position directly in the task";
  EXPECT_EQ(third, b1);
  // A position of 0 is valid: the pointer then names just the container, here the task itself.
  ASSERT_EQ(read(gl_LocalRunSeqPtrSet(task, task, 0, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gld_LocalRunSeqPtrGet(task, &first, &second, &third, kOwn)).id, RES_OK);
  EXPECT_EQ(third, 0u);

  // Another CPU keeps its own.
  tvtest::Plant other = tvtest::makePlant(CF_Y5);
  EXPECT_EQ(read(gl_RunSeqPtrGet(other.cpu, &first, &second, &third, kOwn)).id, RES_NO_RUN_POINTER);

  // A group cannot stand in for the task. The location field is checked along with the id, so the
  // whole result word is kept.
  tvtest::Word w = read(gl_RunSeqPtrSet(group, group, 0, kOwn));
  EXPECT_EQ(w.id, RES_NOT_AS_TASK) << "the server's refusal reaches the caller";
  EXPECT_EQ(w.location, 2);
  // The container must be the task itself or lie within it; another task of the same CPU does not
  // qualify.
  EXPECT_EQ(read(gl_RunSeqPtrSet(task, tvtest::taskOfCpu(plant.cpu, "CYCLE"), 0, kOwn)).id, RES_WRONG_CONTAINER);
  ASSERT_EQ(read(gl_RunSeqPtrGet(task, &first, &second, &third, kOwn)).id, RES_OK);
  EXPECT_EQ(second, task) << "a refused set changes nothing";
}

// The default position and the insertion pointer never name a deleted task
// or group: a later insertion would aim at a container that is gone.
TEST_F(RunGroups, DeletingATaskOrGroupClearsThePositionsThatNameIt) {
  // Results go out through pointers because ASSERT needs a function returning void. A failed
  // ASSERT leaves only this lambda, and the outputs then keep their former values. Its transaction
  // ends on return, before the next deletion.
  auto defaultNames = [&](std::uint64_t* taskStored, std::uint64_t* firstStored) {
    std::uint8_t record[SRV_GROUP_POS_DEFAULT_SIZE] = {};
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ResrcGet(tx.h(), plant.cpu, SRV_RESOURCE_GROUP_POS_DEFAULT, record)).id, 0u);
    std::memcpy(taskStored, record + 8, 8);
    std::memcpy(firstStored, record + 16, 8);
  };
  // Both groups are empty and so can be deleted. Only POS is named by the positions, so deleting
  // KEPT first shows that the clearing is tied to the named object and not to any deletion.
  std::uint64_t kept = tvtest::makeRunGroup(task, "KEPT");
  std::uint64_t pos = tvtest::makeRunGroup(task, "POS");
  std::int32_t mode = 2;
  ASSERT_EQ(read(gl_GroupPosDefaultSet(task, pos, 0, &mode, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gl_RunSeqPtrSet(task, pos, 0, kOwn)).id, RES_OK);

  ASSERT_EQ(read(gl_GroupDelete(kept, kOwn)).id, RES_OK);
  std::uint64_t taskStored = 0, firstStored = 0;
  defaultNames(&taskStored, &firstStored);
  EXPECT_EQ(taskStored, task) << "another group's deletion leaves the position";
  EXPECT_EQ(firstStored, pos);
  TvObjectId first = 0, second = 0, third = 0;
  ASSERT_EQ(read(gl_RunSeqPtrGet(task, &first, &second, &third, kOwn)).id, RES_OK);
  EXPECT_EQ(second, pos);

  ASSERT_EQ(read(gl_GroupDelete(pos, kOwn)).id, RES_OK);
  defaultNames(&taskStored, &firstStored);
  // The task is cleared along with the group although the task still exists: the default position
  // is dropped as a whole.
  EXPECT_EQ(taskStored, 0u);
  EXPECT_EQ(firstStored, 0u);
  EXPECT_EQ(read(gl_RunSeqPtrGet(task, &first, &second, &third, kOwn)).id, RES_NO_RUN_POINTER);

  // STARTUP is used because it has no entries and can really be deleted. Here the task itself is
  // named, with no group in between.
  std::uint64_t startup = tvtest::taskOfCpu(plant.cpu, "STARTUP");
  mode = 1;
  ASSERT_EQ(read(gl_GroupPosDefaultSet(startup, 0, 0, &mode, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gl_RunSeqPtrSet(startup, startup, 0, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gl_AsTaskDelete(startup, kOwn)).id, RES_OK);
  defaultNames(&taskStored, &firstStored);
  EXPECT_EQ(taskStored, 0u);
  // Asked through the other task, since the deleted one can no longer be passed; the pointer
  // belongs to the program, so any of its objects will do.
  EXPECT_EQ(read(gl_RunSeqPtrGet(task, &first, &second, &third, kOwn)).id, RES_NO_RUN_POINTER);

  // A refused deletion clears nothing.
  mode = 1;
  // The deletions above left the stored task at 0, so a position is set again to have something
  // that a refused deletion could wrongly clear. The task still runs B1, G and S, which is why its
  // deletion fails.
  ASSERT_EQ(read(gl_GroupPosDefaultSet(task, 0, 0, &mode, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gl_AsTaskDelete(task, kOwn)).id, RES_NOT_DELETABLE);
  defaultNames(&taskStored, &firstStored);
  EXPECT_EQ(taskStored, task);
}

}  // namespace
}  // namespace run_groups_test
