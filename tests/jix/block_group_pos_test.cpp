// A block's place in the run sequence: insertion at the chart's insertion
// pointer or at the default place, moves and removals of its elements, the
// checks of the caller's objects, and that a failure changes nothing.
#include <cstring>
#include <string>
#include <vector>

#include <records/jix_body.h>

#include "support/client.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace block_group_pos_test {
namespace {

using tvtest::read;

// Drives jix_BlockGroupPos through operations 0 to 3 (report, insert, move, remove) on three
// blocks and two tasks of one CPU, and checks both its answers and the stored run sequence. A
// task's children over LK_RUN_SEQ are its elements in order, and an element's parent over
// LK_PROC_SEQ_ELEM is its block; the helpers follow these links both ways. The call's values
// travel in an Args, which it also writes back to. The insertion pointer is in the record of the
// chart's body, and setPointer commits it before the call that uses it. Refusals and failures are
// checked by comparing dumps of the store.
struct Args {
  std::uint64_t task = 0, group = 0, position = 0;
  BlockGroupPosControl control{};
  BlockGroupPosOut out{};
};

class BlockGroupPos : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();  // a Y5 CPU: its program starts with its tasks
    type = tvtest::makeBlockType(plant.cpu, "ADD", {{"A"}}, {{"Q"}});
    chart = tvtest::makeChart(plant.cpu, "Main");
    sfcChart = tvtest::makeChart(plant.cpu, "Steps", 0, 2);
    b1 = tvtest::makeBlock(chart, type, "B1");
    b2 = tvtest::makeBlock(chart, type, "B2", 0, 5, 1);
    b3 = tvtest::makeBlock(chart, type, "B3", 0, 9, 1);
    tvtest::Tx tx(TM_READ);
    // The tasks hang under the CPU's program and the insertion pointer is in the chart's body, so
    // the helpers need these two ids and not those of the CPU and the chart.
    ASSERT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)), 0u);
    ASSERT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), chart, &body)), 0u);
    std::vector<std::uint64_t> tasks = children(tx.h(), LK_RUN_SEQ, program);
    // Stops here if there are fewer than two tasks, because tasks[1] is read below.
    ASSERT_GE(tasks.size(), 2u);
    cycle = tasks[0];  // CYCLE
    fast = tasks[1];   // TIMED_100MS
  }

  // Gives the children in the order of the store's walk. A parent without children must answer 0
  // with an empty list, since the tests also ask for tasks that hold nothing.
  static std::vector<std::uint64_t> children(std::uint16_t t, std::uint16_t link, std::uint64_t parent) {
    std::vector<std::uint64_t> out;
    EXPECT_EQ(tmsChildren(t, link, parent, &out), 0u);
    return out;
  }

  // The blocks of a task's run sequence, in order.
  std::vector<std::uint64_t> sequence(std::uint64_t task) {
    tvtest::Tx tx(TM_READ);
    std::vector<std::uint64_t> blocks;
    for (std::uint64_t element : children(tx.h(), LK_RUN_SEQ, task)) {
      std::uint64_t block = 0;
      // Goes from the element to its owner over the other link, so a block is listed once for each
      // element it has in the task.
      EXPECT_EQ(rms_ErrorIdGet(tms_PcLinkParentGet(tx.h(), LK_PROC_SEQ_ELEM, element, &block)), 0u);
      blocks.push_back(block);
    }
    return blocks;
  }

  // Covers all tasks, so the size says how many times the block is placed: appended twice to one
  // task, it has two elements.
  std::vector<std::uint64_t> elementsOf(std::uint64_t block) {
    tvtest::Tx tx(TM_READ);
    return children(tx.h(), LK_PROC_SEQ_ELEM, block);
  }

  // Writes the pair straight into the record, so that a test can choose any place. A predecessor
  // of 0 means the start of the container: with B1, B2 in the task, the next insertion gives B3,
  // B1, B2. It must be committed, because the call under test opens a transaction of its own.
  void setPointer(std::uint64_t container, std::uint64_t predecessor) {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), body, &w)), 0u);
    talvex::rec::jix_body::runSeqContainer.set(w, container);
    talvex::rec::jix_body::runSeqPredecessor.set(w, predecessor);
    tx.commit();
  }

  // Reads the pair back in a new transaction, so it shows what the call committed.
  void pointer(std::uint64_t* container, std::uint64_t* predecessor) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), body, &r)), 0u);
    *container = talvex::rec::jix_body::runSeqContainer.get(r);
    *predecessor = talvex::rec::jix_body::runSeqPredecessor.get(r);
  }

  // Sets both control fields, whatever the caller put there. With given 0 the place comes from the
  // chart's pointer, with 1 the pointer is not used. The call runs in its own transaction, so
  // after a failure it has to undo its own changes.
  TvResult run(std::uint64_t block, std::int32_t operation, std::int32_t given, Args& a) {
    a.control.operation = operation;
    a.control.positionGiven = given;
    return jix_BlockGroupPos(block, &a.control, &a.task, &a.group, &a.position, &a.out, TV_OWN_TRANSACTION);
  }

  // Inserts a block at the end of the first task (the caller's position given).
  void append(std::uint64_t block) {
    Args a;
    // The task must be a real one, since 0 is refused when the position is given, but it does not
    // choose the place: naming another task still appends to the first.
    a.task = cycle;
    ASSERT_EQ(run(block, 1, 1, a), 0u);
  }

  // Inserts a block at the chart's insertion pointer, set first.
  void insertAt(std::uint64_t block, std::uint64_t container, std::uint64_t predecessor) {
    setPointer(container, predecessor);
    // The task stays 0, which is accepted here because the place comes from the pointer.
    Args a;
    ASSERT_EQ(run(block, 1, 0, a), 0u);
  }

  // The block's first assignment as the block readers report it.
  OutProcSeqPos position(std::uint64_t block, std::uint64_t* task) {
    OutProcSeqPos pos{};
    std::uint64_t group = 0;
    EXPECT_EQ(jix_BlockMainProcSeqPosGet(block, task, &group, &pos, TV_OWN_TRANSACTION), 0u);
    return pos;
  }

  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, sfcChart = 0, b1 = 0, b2 = 0, b3 = 0;
  std::uint64_t program = 0, body = 0, cycle = 0, fast = 0;
};

using Seq = std::vector<std::uint64_t>;

TEST_F(BlockGroupPos, InsertionFollowsTheChartsPointerAndMovesItOn) {
  setPointer(cycle, 0);
  Args a;
  a.task = 12345;  // not read: the chart's pointer is used
  EXPECT_EQ(run(b1, 1, 0, a), 0u);
  // The control record is written back as well: 0 went in.
  EXPECT_EQ(a.control.positionGiven, 1);
  EXPECT_EQ(a.out.pointerState, 1);  // the pointer now follows the new element
  EXPECT_STREQ(a.out.taskName, "CYCLE");
  EXPECT_STREQ(a.out.groupName, "");
  EXPECT_EQ(a.task, cycle);
  EXPECT_EQ(a.group, b1);  // no runtime group: the block itself
  EXPECT_EQ(a.position, 0u);
  std::uint64_t c = 0, p = 0;
  pointer(&c, &p);
  EXPECT_EQ(c, cycle);
  // The pointer holds the element and not the block, and this is what makes the next insertion
  // land behind B1.
  EXPECT_EQ(p, elementsOf(b1).at(0));

  Args second;
  ASSERT_EQ(run(b2, 1, 0, second), 0u);
  EXPECT_EQ(sequence(cycle), (Seq{b1, b2}));

  setPointer(cycle, 0);  // back to the task's start
  Args third;
  ASSERT_EQ(run(b3, 1, 0, third), 0u);
  EXPECT_EQ(sequence(cycle), (Seq{b3, b1, b2}));
  EXPECT_EQ(third.out.runPos1, 0);  // attribute word of a new element
  EXPECT_EQ(third.out.runPos2, 0);  // its phase offset

  std::uint64_t task = 0;
  OutProcSeqPos pos = position(b1, &task);
  EXPECT_EQ(task, cycle);
  EXPECT_STREQ(pos.runTaskName, "CYCLE");
  EXPECT_EQ(pos.runPos4, 2);  // second of three in the task
  EXPECT_EQ(pos.runPos5, 3);
}

TEST_F(BlockGroupPos, InsertionWithTheCallersPositionGoesToTheEndOfTheFirstTask) {
  setPointer(fast, 0);  // set, but not used
  Args a;
  // Neither this task nor the pointer, both TIMED_100MS, decides the place: the block must end up
  // in CYCLE.
  a.task = fast;
  ASSERT_EQ(run(b1, 1, 1, a), 0u);
  // 3 is answered here, where the pointer stays as it was, against 1 where an insertion moved it
  // on; the reads at the end of the test confirm that it did not move.
  EXPECT_EQ(a.out.pointerState, 3);
  append(b2);
  EXPECT_EQ(sequence(cycle), (Seq{b1, b2}));
  EXPECT_TRUE(sequence(fast).empty());
  std::uint64_t c = 0, p = 0;
  pointer(&c, &p);
  EXPECT_EQ(c, fast);
  EXPECT_EQ(p, 0u);
}

TEST_F(BlockGroupPos, MoveTakesTheBlocksElementInTheTaskToThePosition) {
  append(b1);
  append(b2);
  append(b3);
  setPointer(fast, 0);
  Args a;
  // For a move the task says which of the block's elements is taken, not where it goes. The target
  // comes from the pointer, and the variable then holds the new task.
  a.task = cycle;
  ASSERT_EQ(run(b2, 2, 0, a), 0u);  // to the chart's pointer: the start of TIMED_100MS
  EXPECT_EQ(sequence(cycle), (Seq{b1, b3}));
  EXPECT_EQ(sequence(fast), (Seq{b2}));
  EXPECT_EQ(a.task, fast);
  EXPECT_STREQ(a.out.taskName, "TIMED_100MS");
  EXPECT_EQ(a.out.pointerState, 3);
  std::uint64_t task = 0;
  EXPECT_STREQ(position(b2, &task).runTaskName, "TIMED_100MS");
  EXPECT_EQ(task, fast);

  Args b;
  b.task = cycle;
  ASSERT_EQ(run(b1, 2, 1, b), 0u);  // no position given: the end of its own task
  // CYCLE held B1, B3 after the first move, so taking B1 to the end turns the order round.
  EXPECT_EQ(sequence(cycle), (Seq{b3, b1}));
}

TEST_F(BlockGroupPos, RemovalDropsTheElementInTheTaskButNeverTheLastOne) {
  append(b1);
  // The second element is needed because a block's only element cannot be removed.
  insertAt(b1, fast, 0);  // the pointer now follows this element
  ASSERT_EQ(elementsOf(b1).size(), 2u);
  Args a;
  a.task = fast;
  ASSERT_EQ(run(b1, 3, 1, a), 0u);
  EXPECT_EQ(a.out.pointerState, 1);  // its element went away
  EXPECT_TRUE(sequence(fast).empty());
  EXPECT_EQ(sequence(cycle), (Seq{b1}));
  EXPECT_EQ(elementsOf(b1).size(), 1u);
  std::uint64_t c = 0, p = 0;
  pointer(&c, &p);
  EXPECT_EQ(c, fast);
  // The pointer's predecessor was the removed element, so it falls back to 0, the task's start,
  // while the container stays. Left alone it would name an element that no longer exists.
  EXPECT_EQ(p, 0u);

  std::string before = quassel_ctl_Dump();
  Args last;
  last.task = cycle;
  // One element is left now, so the removal is refused although the task is the right one.
  TvResult r = run(b1, 3, 1, last);
  EXPECT_EQ(read(r).id, RES_LAST_RUN_ELEMENT);
  // The location names the step that refused, so the right code from the wrong check still fails
  // the test.
  EXPECT_EQ(read(r).location, 43);
  EXPECT_EQ(read(r).function, 0x100F0);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(BlockGroupPos, ATaskWithoutAnElementOfTheBlockIsRefused) {
  append(b1);
  // With a single element the removal could be refused by the rule about the last one instead of
  // for the missing element in the task.
  append(b1);  // two elements, both in CYCLE
  struct Case {
    std::int32_t operation;
    std::uint16_t location;
  } cases[] = {{2, 32}, {3, 45}};
  for (const Case& k : cases) {
    std::string before = quassel_ctl_Dump();
    Args a;
    a.task = fast;
    TvResult r = run(b1, k.operation, 1, a);
    EXPECT_EQ(read(r).id, RES_NO_RUN_ELEMENT) << k.operation;
    EXPECT_EQ(read(r).location, k.location) << k.operation;
    EXPECT_EQ(quassel_ctl_Dump(), before) << k.operation;
  }
}

TEST_F(BlockGroupPos, OperationZeroOnlyStampsAndReports) {
  append(b1);
  append(b2);
  // Copies the six raw bytes of the stamp into a string of fixed size, so that they compare byte
  // by byte, zero bytes included.
  auto stamp = [&] {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), body, &r)), 0u);
    std::string s(6, '\0');
    talvex::rec::jix_body::stamp.get(r, s.data());
    return s;
  };
  std::string oldStamp = stamp();
  Args a;
  a.task = cycle;
  a.group = b2;     // with operation 0 the objects are not tested
  a.position = b2;
  ASSERT_EQ(run(b2, 0, 1, a), 0u);
  EXPECT_NE(stamp(), oldStamp);
  EXPECT_EQ(sequence(cycle), (Seq{b1, b2}));
  EXPECT_STREQ(a.out.taskName, "CYCLE");
  EXPECT_EQ(a.out.pointerState, 3);
  EXPECT_EQ(a.task, cycle);
  EXPECT_EQ(a.group, b2);
  // B2 went in as the position and 0 comes back, so the variable is written even though nothing
  // was moved.
  EXPECT_EQ(a.position, 0u);
}

TEST_F(BlockGroupPos, ABlockWithoutElementsFailsWhereItsFirstElementIsRead) {
  // B3 was made on the chart but never put into a task, so it has no element to report.
  for (std::int32_t operation : {0, 2}) {  // 2: the server finds no element and nothing moves
    std::string before = quassel_ctl_Dump();
    Args a;
    a.task = cycle;
    TvResult r = run(b3, operation, 1, a);
    EXPECT_EQ(read(r).id, TMS_LINK_NONE) << operation;  // the walk's answer is kept
    EXPECT_EQ(read(r).location, 53) << operation;
    // Operation 0 stamps when it succeeds, so an equal dump also means that a failed one leaves no
    // new stamp behind.
    EXPECT_EQ(quassel_ctl_Dump(), before) << operation;
  }
}

TEST_F(BlockGroupPos, WrongKindsAreRefusedBeforeAnyChange) {
  std::uint64_t sfcBody = 0;
  {
    tvtest::Tx tx(TM_READ);
    // A chart passed as the group is replaced by its body, so the expected value afterwards is
    // this id and not the chart's.
    ASSERT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), sfcChart, &sfcBody)), 0u);
  }
  struct Case {
    const char* what;
    std::uint64_t block, task, group, position;
    std::uint32_t code;
    std::uint16_t location;
    // A chart is replaced by its body before its kind is checked, so the replacement stays even
    // when the call is refused. The Jix chart comes back as body with location 8, and in the last
    // row the SFC chart has become sfcBody by the time the position fails at 13.
    std::uint64_t groupAfter;  // the caller's group variable after the call
  } cases[] = {
      {"chart as block", chart, cycle, 0, 0, RES_NOT_BLOCK, 2, 0},
      {"task as block", cycle, cycle, 0, 0, RES_NOT_BLOCK, 2, 0},
      {"no task", b1, 0, 0, 0, RES_NOT_AS_TASK, 5, 0},
      {"block as task", b1, b2, 0, 0, RES_NOT_AS_TASK, 5, 0},
      {"block itself as group", b1, cycle, b1, 0, RES_NOT_BLOCK, 6, b1},
      {"Jix chart as group", b1, cycle, chart, 0, RES_NOT_PROC_GROUP, 8, body},
      {"task as group", b1, cycle, fast, 0, RES_NOT_PROC_GROUP, 9, fast},
      {"block itself as position", b1, cycle, 0, b1, RES_NOT_BLOCK, 10, 0},
      {"Jix chart as position", b1, cycle, 0, chart, RES_NOT_BLOCK, 12, 0},
      {"task as position", b1, cycle, sfcChart, fast, RES_NOT_BLOCK, 13, sfcBody},
  };
  // Each row has one wrong object and the others are acceptable, so the location tells which check
  // refused it.
  for (const Case& k : cases) {
    std::string before = quassel_ctl_Dump();
    Args a;
    a.task = k.task;
    a.group = k.group;
    a.position = k.position;
    TvResult r = run(k.block, 1, 1, a);
    EXPECT_EQ(read(r).id, k.code) << k.what;
    EXPECT_EQ(read(r).location, k.location) << k.what;
    EXPECT_EQ(a.group, k.groupAfter) << k.what;
    EXPECT_EQ(quassel_ctl_Dump(), before) << k.what;
  }
  // Another block, an SFC chart (taken as its body) and a runtime group pass.
  std::uint64_t runGroup = object(OK_PROC_GROUP, 64, program);
  // The rows try a block and an SFC chart in both roles, a runtime group as the group, and an SFC
  // body passed directly as the position.
  struct Pass {
    std::uint64_t group, position;
  } passes[] = {{b2, sfcChart}, {sfcChart, b2}, {runGroup, sfcBody}};
  for (const Pass& k : passes) {
    Args a;
    a.task = cycle;
    a.group = k.group;
    a.position = k.position;
    EXPECT_EQ(run(b1, 1, 1, a), 0u) << k.group;
  }
  // Each of the three calls added an element, so an insertion does not reuse one the block already
  // has.
  EXPECT_EQ(elementsOf(b1).size(), 3u);
}

TEST_F(BlockGroupPos, MissingCallerRecordsAreRefused) {
  Args a;
  a.task = cycle;
  std::string before = quassel_ctl_Dump();
  // One record is missing at a time and the other is valid, so each null is refused for itself.
  TvResult noControl = jix_BlockGroupPos(b1, nullptr, &a.task, &a.group, &a.position, &a.out, TV_OWN_TRANSACTION);
  TvResult noOut = jix_BlockGroupPos(b1, &a.control, &a.task, &a.group, &a.position, nullptr, TV_OWN_TRANSACTION);
  for (TvResult r : {noControl, noOut}) {
    EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
    // Both cases share one location, so the answer does not tell which record was missing.
    EXPECT_EQ(read(r).location, 90);
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(BlockGroupPos, ServerFailuresLeaveTheStoreAsItWas) {
  append(b1);
  // B1 needs an element in both tasks: the removal rows then get past the rule about the last
  // element and reach the calls that are to fail.
  insertAt(b1, fast, 0);
  // The insertion above moved the pointer on, so it is set again to a known place for the rows
  // that use it.
  setPointer(cycle, 0);
  struct Case {
    bool store;  // a function of the object library, else of the server
    const char* function;
    // Counted from 1 within a single run. With position 0 the first srv_ReplicationIdGet is the
    // group's (location 7), and with group 0 it is the position's (location 11).
    int nth;
    std::int32_t operation, given;
    std::uint64_t task, group, position;
    std::uint16_t location;
  } cases[] = {
      {false, "srv_TimestampUpdate", 1, 1, 0, 0, 0, 0, 4},
      {true, "dots_RepresentativeIdGet2", 1, 1, 0, 0, 0, 0, 3},
      {true, "tms_PcLinkParentGet", 1, 1, 0, 0, 0, 0, 2},
      {false, "srv_ReplicationIdGet", 1, 1, 1, cycle, sfcChart, 0, 7},
      {false, "srv_ReplicationIdGet", 1, 1, 1, cycle, 0, sfcChart, 11},
      {false, "srv_LocalRunSeqPtrGet", 1, 1, 0, 0, 0, 0, 51},
      {false, "srv_LocalRunSeqPtrGet", 2, 1, 0, 0, 0, 0, 51},
      {false, "srv_LocalRunSeqPtrGet", 1, 1, 1, cycle, 0, 0, 51},
      {false, "srv_ProcSeqElemCreateV6_0", 1, 1, 0, 0, 0, 0, 21},
      {false, "srv_ObjectProcSeqElemIdGet", 1, 2, 1, cycle, 0, 0, 33},
      {false, "srv_ProcSeqElemMove", 1, 2, 0, cycle, 0, 0, 31},
      {false, "srv_ProcSeqElemCheck", 1, 3, 1, fast, 0, 0, 41},
      {false, "srv_ObjectProcSeqElemIdGet", 1, 3, 1, fast, 0, 0, 46},
      {false, "srv_ProcSeqElemDeleteV6_0", 1, 3, 1, fast, 0, 0, 44},
      {true, "tms_PcLinkNext", 1, 0, 1, cycle, 0, 0, 53},
      {false, "srv_ProcSeqElemTaskAssignGet", 1, 1, 0, 0, 0, 0, 51},
      {false, "srv_LocalRunSeqPtrCheckAndUpdate", 1, 3, 1, fast, 0, 0, 81},
  };
  constexpr std::uint32_t kInjected = 0x10077;
  // The setup is made once for all rows. This works because each failed call leaves the store as
  // it was; a row that changed something would upset those after it.
  for (const Case& k : cases) {
    std::string what = std::string(k.function) + " #" + std::to_string(k.nth) + " op " + std::to_string(k.operation);
    std::string before = quassel_ctl_Dump();
    // The store and the server have separate controls, so the failure must be planted in the one
    // that owns the function.
    if (k.store) quassel_ctl_FailCall(k.function, k.nth, kInjected);
    else morrin_ctl_FailCall(k.function, k.nth, kInjected);
    Args a;
    a.task = k.task;
    a.group = k.group;
    a.position = k.position;
    TvResult r = run(b1, k.operation, k.given, a);
    // Both are reset before the checks, so that no planted failure reaches the dump or the next
    // row.
    quassel_ctl_Reset();
    morrin_ctl_Reset();
    EXPECT_EQ(read(r).id, kInjected) << what;  // the callee's answer is kept
    EXPECT_EQ(read(r).location, k.location) << what;
    EXPECT_EQ(quassel_ctl_Dump(), before) << what;
  }
}

// In the caller's transaction a refusal or a failure after the block's stamp
// leaves that transaction as it was: still open, unchanged, and it commits.
TEST_F(BlockGroupPos, ARefusalInTheCallersTransactionLeavesItAsItWas) {
  struct Case {
    const char* what;
    const char* failing;  // a server function made to fail, or null
    std::uint64_t group;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"a task as group", nullptr, fast, RES_NOT_PROC_GROUP, 9},
      {"the element not made", "srv_ProcSeqElemCreateV6_0", 0, 0x10077, 21},
  };
  for (const Case& k : cases) {
    tvtest::Tx tx;
    std::uint64_t other = 0;
    // An uncommitted change of the caller's own, made first: undoing the refused call must not
    // take this object along.
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectCreate(tx.h(), OK_PROC_GROUP, 64, program, &other)), 0u) << k.what;
    // Taken after the object was made, so the comparison covers only what the call itself did.
    const std::string before = quassel_ctl_Dump();
    if (k.failing) morrin_ctl_FailCall(k.failing, 1, 0x10077);
    Args a;
    a.task = cycle;
    a.group = k.group;
    a.control.operation = 1;
    a.control.positionGiven = 1;
    // Called directly, because the run helper always uses a transaction of its own.
    TvResult r = jix_BlockGroupPos(b1, &a.control, &a.task, &a.group, &a.position, &a.out, tx.h());
    morrin_ctl_Reset();
    EXPECT_EQ(read(r).id, k.code) << k.what;
    EXPECT_EQ(read(r).location, k.location) << k.what;
    EXPECT_TRUE(quassel_ctl_Dump() == before) << k.what << ": the caller's transaction changed";
    // The commit would not go through if the refusal had ended the transaction or marked it as
    // failed.
    tx.commit();
    std::uint16_t kind = 0;
    // Asked after the commit and without a transaction, so it finds the object only if it was
    // really stored.
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectTypeGet(other, &kind)), 0u) << k.what << ": the caller's change stays";
  }
}

TEST_F(BlockGroupPos, TheServersSecondCreateAnswerGoesOn) {
  // Needed because the injected answer creates nothing: without an earlier element the call would
  // fail where the block's first element is read.
  append(b1);
  // This answer counts as success, whereas 0x10077 from the same function ends the call at
  // location 21.
  morrin_ctl_FailCall("srv_ProcSeqElemCreateV6_0", 1, 0x10022);
  Args a;
  a.task = cycle;
  TvResult r = run(b1, 1, 1, a);
  morrin_ctl_Reset();
  EXPECT_EQ(r, 0u);
  EXPECT_EQ(elementsOf(b1).size(), 1u);  // the injected answer made no element
  EXPECT_STREQ(a.out.taskName, "CYCLE");
}

}  // namespace

namespace {

// A deleted block leaves no element behind in any task's run sequence.
TEST_F(BlockGroupPos, DeletingABlockTakesItsRunSequenceElementsAlong) {
  append(b1);
  append(b2);
  ASSERT_EQ(sequence(cycle), (std::vector<std::uint64_t>{b1, b2}));
  // Collected before the deletion, because afterwards there is no block left to reach them from.
  std::vector<std::uint64_t> elements = elementsOf(b1);
  ASSERT_EQ(elements.size(), 1u);
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_BlockDelete(tx.h(), b1)), 0u);
    tx.commit();
  }
  EXPECT_EQ(sequence(cycle), (std::vector<std::uint64_t>{b2}));
  // An element merely unlinked from the task would also be missing from the sequence, so this
  // checks that the object itself is gone.
  EXPECT_EQ(tvtest::kindOf(elements[0]), OK_NONE);
}

}  // namespace
}  // namespace block_group_pos_test
