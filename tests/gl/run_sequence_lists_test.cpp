// Editing a run sequence by lists of objects: detach, attach (with copies of
// groups) and move.
#include <cstring>
#include <vector>

#include <morrin.h>
#include <morrin/params/connections.h>
#include <morrin/runtime/runseq_edit.h>
#include <talvex/gl_naming.h>

#include "morrin/core/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/projects.h"
#include "support/runseq.h"
#include "support/tasks.h"

namespace run_sequence_lists_test {
namespace {

using tvtest::read;
using Ids = std::vector<std::uint64_t>;
// Passed as the transaction wherever a call is to run without one of the test's own. Cases about a
// caller's transaction pass tx.h() instead.
constexpr TvTransaction kOwn = 0xFFFF;

// A Y5 CPU: TIMED_500MS (t1) runs A, B, C and group G (comment, phase 2,
// reduction 4, holding D); TIMED_1S (t2) runs P; B also runs in t2 after P.
class RunSequenceLists : public tvtest::FreshDatabase {
 protected:
  // The order of the runBlock calls is the order the tests expect back, so t1 reads a, b, c,
  // group. A, C, D and P get one entry each and B gets two. Detaching relies on that: B may leave
  // t1, while A is refused because t1 is the only place it runs.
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
    t1 = tvtest::taskOfCpu(plant.cpu, "TIMED_500MS");
    t2 = tvtest::taskOfCpu(plant.cpu, "TIMED_1S");
    for (std::uint64_t block : {a, b, c}) tvtest::runBlock(t1, block);
    group = tvtest::makeRunGroup(t1, "G", "group comment", 2, 4);
    tvtest::runBlock(group, d);
    tvtest::runBlock(t2, p);
    tvtest::runBlock(t2, b);
  }
  Ids order(std::uint64_t container) { return tvtest::runOrder(container); }

  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, a = 0, b = 0, c = 0, d = 0, p = 0, t1 = 0, t2 = 0, group = 0;
};

// The result only points into ids and copies nothing. The vector has to be a named one that
// outlives the call, and after it is assigned anew the list must be built again, as the tests
// below do.
RunSeqObjectList listOf(const Ids& ids) { return RunSeqObjectList{ids.data(), static_cast<std::int32_t>(ids.size())}; }

TEST_F(RunSequenceLists, AttachedObjectsFollowThePositionInListOrder) {
  std::uint64_t cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
  tvtest::runBlock(cycle, p);
  Ids ids{a, c, d};
  RunSeqObjectList list = listOf(ids);
  // A, C and D all keep their entries under t1, since attaching gives an object a further entry in
  // another task. Working the list from its end, D, then C, then A go directly behind P: p,d, then
  // p,c,d, then p,a,c,d. The list order is therefore kept.
  ASSERT_EQ(read(gl_RunSeqElemsAttach(&list, cycle, p, kOwn)).id, RES_OK);
  EXPECT_EQ(order(cycle), (Ids{p, a, c, d}));
  EXPECT_EQ(order(t1), (Ids{a, b, c, group})) << "attaching adds entries";

  // A group is copied with a generated name, its comment, properties and objects.
  std::uint64_t startup = tvtest::taskOfCpu(plant.cpu, "STARTUP");
  Ids groups{group};
  list = listOf(groups);
  ASSERT_EQ(read(gl_RunSeqElemsAttach(&list, startup, startup, kOwn)).id, RES_OK) << "the container as position";
  Ids made = order(startup);
  ASSERT_EQ(made.size(), 1u);
  // Only the group itself is new. The copy holds the same block D, which now runs under t1 and
  // under STARTUP.
  EXPECT_NE(made[0], group);
  EXPECT_EQ(order(made[0]), (Ids{d}));
  std::uint64_t it = 0;
  OutAsTaskObject r;
  TvObjectId object = 0;
  // STARTUP has just one entry, so reading the first one already reports the last item rather than
  // RES_OK.
  ASSERT_EQ(read(gl_AsTaskObjectsGet(MODE_FIRST, startup, &it, &object, &r, kOwn)).id, RES_LAST_ITEM);
  EXPECT_STREQ(r.head.name, "G1");
  EXPECT_STREQ(r.head.comment, "group comment");
  EXPECT_EQ(r.phase, 2);
  EXPECT_EQ(r.reduction, 4);

  // Into a group: after its position inside it.
  Ids one{c};
  list = listOf(one);
  // The container here is the copied group and D is a position inside it. C runs in t1 and CYCLE
  // by now but not in STARTUP, so it is accepted.
  ASSERT_EQ(read(gl_RunSeqElemsAttach(&list, made[0], d, kOwn)).id, RES_OK);
  EXPECT_EQ(order(made[0]), (Ids{d, c}));
}

TEST_F(RunSequenceLists, AttachRefusesBeforeChanging) {
  tvtest::Plant other = tvtest::makePlant(CF_Y5);
  std::uint64_t otherType = tvtest::makeBlockType(other.cpu, "TT", {{"IN"}}, {{"OUT"}});
  std::uint64_t otherChart = tvtest::makeChart(other.cpu, "O1");
  std::uint64_t foreign = tvtest::makeBlock(otherChart, otherType, "F");
  std::uint64_t cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
  // Serves twice in the table: as an object that cannot run and as a position of a wrong kind.
  std::uint64_t para = tvtest::paraOf(a, "IN");
  // CYCLE stays empty and t2 stays p, b through all rows, so the rows do not depend on each other.
  // In the first row C stands behind the bad id and would be the first one attached when working
  // from the end, so an empty CYCLE shows that it was not left there.
  struct Case {
    const char* what;
    Ids ids;
    std::uint64_t container, position;
    std::uint32_t code;
  } cases[] = {
      {"an id of 0", {a, 0, c}, cycle, 0, RES_WRONG_KIND},
      {"a parameter", {para}, cycle, 0, RES_KIND_NOT_HANDLED},
      {"a Jix chart", {chart}, cycle, 0, RES_KIND_NOT_HANDLED},
      {"another CPU's block", {foreign}, cycle, 0, RES_PINS_IN_OTHER_CPUS},
      {"already in the task", {c, b}, t2, 0, RES_ALREADY_IN_TASK},
      {"the position itself", {p}, t2, p, RES_POSITION_NOT_ALLOWED},
      {"a group into a group", {group}, group, 0, RES_NOT_ALLOWED},
      {"a position outside the container", {c}, cycle, p, RES_POSITION_NOT_IN_CONTAINER},
      {"a position of a wrong kind", {c}, cycle, para, RES_WRONG_POSITION_KIND},
      {"a container of a wrong kind", {c}, a, 0, RES_WRONG_CONTAINER},
  };
  for (const Case& k : cases) {
    RunSeqObjectList list = listOf(k.ids);
    EXPECT_EQ(read(gl_RunSeqElemsAttach(&list, k.container, k.position, kOwn)).id, k.code) << k.what;
    EXPECT_TRUE(order(cycle).empty()) << k.what;
    EXPECT_EQ(order(t2), (Ids{p, b})) << k.what;
  }
  {
    // In a caller's transaction a refusal after the first entries leaves nothing either.
    tvtest::Tx tx;
    Ids ids{b, a};  // a goes first (the list is worked from its end), then b is refused
    RunSeqObjectList list = listOf(ids);
    EXPECT_EQ(read(gl_RunSeqElemsAttach(&list, t2, 0, tx.h())).id, RES_ALREADY_IN_TASK);
    // The commit is what gives the next check its force. An entry for A left behind by the refused
    // call would become permanent here, whereas an abort would hide it.
    tx.commit();
  }
  EXPECT_EQ(order(t2), (Ids{p, b}));
  // With a count of 0 the null pointer is accepted and the call succeeds. A count of -1 is
  // refused.
  RunSeqObjectList empty{nullptr, 0};
  EXPECT_EQ(read(gl_RunSeqElemsAttach(&empty, cycle, 0, kOwn)).id, RES_OK) << "an empty list";
  RunSeqObjectList negative{nullptr, -1};
  EXPECT_EQ(read(gl_RunSeqElemsAttach(&negative, cycle, 0, kOwn)).id, RES_INVALID_VALUE);
}

// An object may leave a container only while it has another entry elsewhere. A refusal for one
// object of the list undoes the whole call, including objects that could have gone.
TEST_F(RunSequenceLists, DetachKeepsEveryObjectRunningSomewhere) {
  Ids only{a};
  RunSeqObjectList list = listOf(only);
  EXPECT_EQ(read(gl_RunSeqElemsDetach(&list, t1, kOwn)).id, RES_LAST_ENTRY);
  EXPECT_EQ(order(t1), (Ids{a, b, c, group})) << "store as before";
  {
    tvtest::Tx tx;
    Ids both{a, b};  // b goes first and could go, then a is refused
    RunSeqObjectList l = listOf(both);
    EXPECT_EQ(read(gl_RunSeqElemsDetach(&l, t1, tx.h())).id, RES_LAST_ENTRY);
    // Committed on purpose, so that a removal of B that was not taken back would show in the order
    // of t1.
    tx.commit();
  }
  EXPECT_EQ(order(t1), (Ids{a, b, c, group})) << "also in a caller's transaction";

  Ids two{b};
  list = listOf(two);
  ASSERT_EQ(read(gl_RunSeqElemsDetach(&list, t1, kOwn)).id, RES_OK);
  EXPECT_EQ(order(t1), (Ids{a, c, group}));
  // B still runs in t2, so this refusal is about the container and not about a last entry.
  EXPECT_EQ(read(gl_RunSeqElemsDetach(&list, t1, kOwn)).id, RES_KIND_NOT_HANDLED) << "no longer in the container";
  Ids inner{d};
  list = listOf(inner);
  EXPECT_EQ(read(gl_RunSeqElemsDetach(&list, t1, kOwn)).id, RES_KIND_NOT_HANDLED) << "d stands in the group";

  // A group goes with its elements when its objects still run elsewhere.
  Ids groups{group};
  list = listOf(groups);
  EXPECT_EQ(read(gl_RunSeqElemsDetach(&list, t1, kOwn)).id, RES_LAST_ENTRY);
  EXPECT_EQ(tvtest::kindOf(group), OK_PROC_GROUP);
  // D ran only inside the group, which is why the group was refused above. With a second entry in
  // t2 the same list is accepted, the group object is deleted, and D's entry in t2 stays.
  tvtest::runBlock(t2, d);
  ASSERT_EQ(read(gl_RunSeqElemsDetach(&list, t1, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::kindOf(group), 0);
  EXPECT_EQ(order(t1), (Ids{a, c}));
  EXPECT_EQ(order(t2), (Ids{p, b, d}));
}

TEST_F(RunSequenceLists, MovedEntriesKeepTheListOrder) {
  Ids ids{a, c};
  RunSeqObjectList list = listOf(ids);
  // Source and target lie in the same task here, so A and C having entries in t1 does not count as
  // already running in the target.
  ASSERT_EQ(read(gl_RunSeqElemsMove(&list, t1, group, d, kOwn)).id, RES_OK) << "within one task, into a group";
  EXPECT_EQ(order(group), (Ids{d, a, c}));
  EXPECT_EQ(order(t1), (Ids{b, group}));

  Ids back{c, a};
  list = listOf(back);
  // Position 0 means the start of the target. The list names C before A although the group holds
  // them as a, c, and the result follows the list: c, a, then the b and group that were there.
  ASSERT_EQ(read(gl_RunSeqElemsMove(&list, group, t1, 0, kOwn)).id, RES_OK) << "to the start of the task";
  EXPECT_EQ(order(t1), (Ids{c, a, b, group}));

  std::uint64_t cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
  Ids groups{group, a};
  list = listOf(groups);
  ASSERT_EQ(read(gl_RunSeqElemsMove(&list, t1, cycle, 0, kOwn)).id, RES_OK) << "a group with its objects";
  // A moved group keeps its id, unlike an attached one, which arrives as a copy with a new id.
  EXPECT_EQ(order(cycle), (Ids{group, a}));
  EXPECT_EQ(order(group), (Ids{d}));
  EXPECT_EQ(order(t1), (Ids{c, b}));

  // The rows build on the moves above: t1 runs c, b, CYCLE runs group, a, and t2 still runs p, b.
  // So A is no longer in t1, and as a position it lies outside t2. An entry placed after itself
  // and a group placed into a group both give RES_MOVE_REFUSED here, where attaching has a
  // separate code for each.
  struct Case {
    const char* what;
    Ids ids;
    std::uint64_t source, target, position;
    std::uint32_t code;
  } refused[] = {
      {"already in the target task", {b}, t1, t2, 0, RES_ALREADY_IN_TASK},
      {"not in the source", {a}, t1, t2, 0, RES_KIND_NOT_HANDLED},
      {"the position itself", {c}, t1, t1, c, RES_MOVE_REFUSED},
      {"a group into a group", {group}, cycle, group, 0, RES_MOVE_REFUSED},
      {"a position outside the target", {c}, t1, t2, a, RES_POSITION_NOT_IN_CONTAINER},
  };
  for (const Case& k : refused) {
    RunSeqObjectList l = listOf(k.ids);
    EXPECT_EQ(read(gl_RunSeqElemsMove(&l, k.source, k.target, k.position, kOwn)).id, k.code) << k.what;
    EXPECT_EQ(order(t1), (Ids{c, b})) << k.what;
    EXPECT_EQ(order(cycle), (Ids{group, a})) << k.what;
  }
  tvtest::Plant other = tvtest::makePlant(CF_Y5);
  Ids moved{c};
  RunSeqObjectList l = listOf(moved);
  EXPECT_EQ(read(gl_RunSeqElemsMove(&l, t1, tvtest::taskOfCpu(other.cpu, "CYCLE"), 0, kOwn)).id,
            RES_PINS_IN_OTHER_CPUS);
}

// Inter-controller connections: a second Y5 CPU of the project holds X (chart
// KX) and Y (chart KY); X.OUT feeds A.IN and B.OUT feeds Y.IN over connections
// made by the server between the two CPUs. Moving or removing a block's
// entries marks the block at the other end as changed, so that the other
// CPU's program is generated anew; other blocks stay untouched.
class RunSequenceIk : public RunSequenceLists {
 protected:
  // The second CPU belongs to the same project as the first. The base fixture must run first,
  // since the links need A and B.
  void SetUp() override {
    RunSequenceLists::SetUp();
    otherCpu = tvtest::makeCpu(plant.project, tvtest::uniqueName("O").c_str(), CF_Y5);
    std::uint64_t otherType = tvtest::makeBlockType(otherCpu, "TT", {{"IN"}}, {{"OUT"}});
    // X and Y get a chart each because marks() only sees chart stamps. In a shared chart a mark on
    // X could not be told from one on Y.
    kx = tvtest::makeChart(otherCpu, "KX");
    ky = tvtest::makeChart(otherCpu, "KY");
    x = tvtest::makeBlock(kx, otherType, "X");
    y = tvtest::makeBlock(ky, otherType, "Y");
    link(tvtest::paraOf(x, "OUT"), tvtest::paraOf(a, "IN"));
    link(tvtest::paraOf(b, "OUT"), tvtest::paraOf(y, "IN"));
  }
  static void link(std::uint64_t source, std::uint64_t sink) {
    tvtest::Tx tx;
    std::uint64_t end = 0;
    ASSERT_EQ(read(srv_ConnectionCreate(tx.h(), source, sink, SRV_CONN_IK, &end)).id, 0u);
    tx.commit();
  }
  // Returns the bytes by value, so that a stamp taken earlier can be compared with a later one.
  static std::vector<std::uint8_t> stamp(std::uint64_t chart) {
    TimeStamp s{};
    EXPECT_EQ(read(gl_TimeStampGet(chart, &s, kOwn)).id, RES_OK);
    return std::vector<std::uint8_t>(s.bytes, s.bytes + 6);
  }
  // Which of KX and KY an action marked.
  template <typename F>
  std::pair<bool, bool> marks(F action) {
    // Both stamps are taken before the action and compared after it; first stands for KX, second
    // for KY. An ASSERT inside the action leaves only the lambda, so the comparison still runs.
    const auto beforeX = stamp(kx), beforeY = stamp(ky);
    action();
    return {stamp(kx) != beforeX, stamp(ky) != beforeY};
  }
  std::int32_t removeCheck(std::uint64_t task) {
    tvtest::Tx tx(TM_READ);
    // Starts at 7, which is neither answer, so a call that leaves the flag unwritten is noticed.
    std::int32_t flag = 7;
    EXPECT_EQ(read(srv_IkConnectionAstaskRemoveCheck(tx.h(), task, &flag)).id, 0u);
    return flag;
  }

  std::uint64_t otherCpu = 0, kx = 0, ky = 0, x = 0, y = 0;
};

TEST_F(RunSequenceIk, TasksRunningConnectedBlocksAreFlagged) {
  std::uint64_t cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
  EXPECT_EQ(removeCheck(t1), 1) << "A receives from X";
  EXPECT_EQ(removeCheck(t2), 1) << "B sends to Y";
  EXPECT_EQ(removeCheck(cycle), 0) << "runs nothing";
  tvtest::runBlock(cycle, c);
  EXPECT_EQ(removeCheck(cycle), 0) << "C has no inter-controller connection";

  tvtest::Tx tx(TM_READ);
  std::int32_t flag = 7;
  // Moving t1's entries to CYCLE concerns the other CPU because A and B run in t1.
  ASSERT_EQ(read(srv_IkConnectionAstaskMoveCheck(tx.h(), t1, cycle, &flag)).id, 0u);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(read(srv_IkConnectionAstaskMoveCheck(tx.h(), t1, t1, &flag)).id, 0u);
  EXPECT_EQ(flag, 0) << "within one task nothing changes for the other CPU";
}

TEST_F(RunSequenceIk, MovingABlockMarksOnlyItsPartnersInTheOtherCpu) {
  std::uint64_t cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
  Ids ids{c};
  RunSeqObjectList list = listOf(ids);
  EXPECT_EQ(marks([&] { ASSERT_EQ(read(gl_RunSeqElemsMove(&list, t1, cycle, 0, kOwn)).id, RES_OK); }),
            std::make_pair(false, false))
      << "C is connected to nothing of the other CPU";
  ids = {a};
  // Built again after each assignment to ids, because the list holds the vector's pointer and
  // count from the time it was made.
  list = listOf(ids);
  EXPECT_EQ(marks([&] { ASSERT_EQ(read(gl_RunSeqElemsMove(&list, t1, cycle, 0, kOwn)).id, RES_OK); }),
            std::make_pair(true, false))
      << "A's source X";
  EXPECT_EQ(order(cycle), (Ids{a, c}));
  ids = {b};
  list = listOf(ids);
  // B leaves t2 only. Its entry in t1 stays, and that is what makes the move from CYCLE back to t1
  // below a refusal.
  EXPECT_EQ(marks([&] { ASSERT_EQ(read(gl_RunSeqElemsMove(&list, t2, cycle, a, kOwn)).id, RES_OK); }),
            std::make_pair(false, true))
      << "B's sink Y";
  EXPECT_EQ(order(cycle), (Ids{a, b, c}));

  // A refused move marks nothing either: B still runs in t1 too.
  EXPECT_EQ(marks([&] { EXPECT_EQ(read(gl_RunSeqElemsMove(&list, cycle, t1, 0, kOwn)).id, RES_ALREADY_IN_TASK); }),
            std::make_pair(false, false));
}

TEST_F(RunSequenceIk, RemovingABlockMarksItsPartnerAndAGonePartnerIsPassedOver) {
  // B also runs in t2, so its entry in t1 goes.
  ASSERT_EQ(read(gl_AsTaskObjectSelect(1, t1, b, kOwn)).id, RES_OK);
  EXPECT_EQ(marks([&] { ASSERT_EQ(read(gl_ProcSeqElemRemoveV5_3(t1, kOwn)).id, RES_OK); }),
            std::make_pair(false, true));
  EXPECT_EQ(order(t1), (Ids{a, c, group}));

  // X goes: A's receiving end stays without partner and leads nowhere.
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_BlockDelete(tx.h(), x)).id, 0u);
    tx.commit();
  }
  // B's entry in t1 went above, so A is the only connected block left there. If B still ran in t1,
  // its link to Y would keep the flag at 1.
  EXPECT_EQ(removeCheck(t1), 0);
  std::uint64_t cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
  Ids ids{a};
  RunSeqObjectList list = listOf(ids);
  // The move itself still succeeds for a block whose partner was deleted; there is just nothing to
  // mark.
  EXPECT_EQ(marks([&] { ASSERT_EQ(read(gl_RunSeqElemsMove(&list, t1, cycle, 0, kOwn)).id, RES_OK); }),
            std::make_pair(false, false));
  EXPECT_EQ(order(cycle), (Ids{a}));
}

}  // namespace
}  // namespace run_sequence_lists_test
