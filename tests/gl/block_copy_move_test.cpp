// Moving and copying chart objects through the general interface, and the
// data-type comparisons of types and variables.
#include <cstring>
#include <string>

#include <morrin/charts/charts.h>
#include <morrin/charts/eleset.h>
#include <morrin/client/selection.h>
#include <records/block.h>
#include <records/chart.h>
#include <records/jix_body.h>
#include <records/para.h>
#include <records/text_block.h>

#include "host/thc_control.h"
#include "pendrick/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"
#include "support/sfc.h"
#include "support/textblocks.h"

namespace block_copy_move_test {
namespace {

using tvtest::read;
// Passed to the gl_ calls, so that each of them runs in a transaction of its own. The helpers that
// reach the store directly open a tvtest::Tx instead.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Gives each test two charts on one CPU: "Plant" with the blocks b1 and b2, and the empty "Other"
// as the usual target. Results are checked in the store through links and record bytes, not
// through the interface under test.
class CopyMove : public tvtest::Fixture {
 protected:
  // The listener scripts and the plant relations are reset here and again in TearDown, so an
  // answer or relation set by one test cannot reach the next.
  void SetUp() override {
    Fixture::SetUp();
    pendrick_ctl_Reset();
    host_ctl_ThcReset();
    plant = tvtest::makePlant();
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("ADD").c_str(), {{"IN", SRV_DT_INT}},
                                 {{"OUT", SRV_DT_INT}});
    chart = tvtest::makeChart(plant.cpu, "Plant");
    other = tvtest::makeChart(plant.cpu, "Other");
    b1 = tvtest::makeBlock(chart, type, "B1", 0, 10, 20);
    b2 = tvtest::makeBlock(chart, type, "B2", 0, 30, 40);
  }
  void TearDown() override {
    pendrick_ctl_Reset();
    host_ctl_ThcReset();
    Fixture::TearDown();
  }
  // The first object is passed with mode 1 and the others with 0, so a call starts a new selection
  // and then adds to it. An empty list makes no call at all and leaves the old selection standing,
  // which is why the empty case further down goes through the server.
  void select(std::initializer_list<std::uint64_t> objects) {
    int mode = 1;
    for (std::uint64_t o : objects) {
      ASSERT_EQ(read(gl_ObjectSelect(mode, o, kOwn)).id, 0u);
      mode = 0;
    }
  }
  // Gives 0 when the lookup writes no parent, so a missing link shows up as a mismatch in the
  // caller's comparison.
  static std::uint64_t parentOf(std::uint16_t link, std::uint64_t child) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t parent = 0;
    tms_PcLinkParentGet(tx.h(), link, child, &parent);
    return parent;
  }
  // Blocks hang below a chart's body through LK_CONTENT, while nested charts hang below the chart
  // itself through LK_HIERARCHY. Checks on blocks therefore compare with bodyOf(chart), and checks
  // on charts with the chart id.
  static std::uint64_t bodyOf(std::uint64_t c) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t b = 0;
    srv_ReplicationIdGet(tx.h(), c, &b);
    return b;
  }
  // gl_BlocksCopy does not hand back the ids of the new objects. They are found by following the
  // copy link from the original, and 0 means no copy was linked.
  static std::uint64_t copyOf(std::uint64_t original) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t copy = 0;
    srv_ObjectCopyLinkGet(tx.h(), original, &copy, nullptr);
    return copy;
  }
  // An unreadable record gives 0xFF, which matches neither 0 nor 1, the values the tests expect of
  // a flag.
  static std::uint8_t byteOf(std::uint64_t object, const talvex::rec::U8& field) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectRead(tx.h(), object, &r)).id, 0u);
    return r ? field.get(r) : 0xFF;
  }
  // Writes the field straight into the stored record, to bring about states the tests need as a
  // starting point. The change lasts only through the commit at the end.
  static void setByte(std::uint64_t object, const talvex::rec::U8& field, std::uint8_t value) {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), object, &w)).id, 0u);
    field.set(w, value);
    tx.commit();
  }
  // The calls hand over their messages as an integer that holds a pointer. The caller owns that
  // memory and has to give it back to the server's allocator; 0 means there is nothing to free.
  static void freeMessages(intptr_t messages) {
    if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
  }

  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, other = 0, b1 = 0, b2 = 0;
};

// ---- move ----------------------------------------------------------------------------

TEST_F(CopyMove, MoveRunsTheHooksAndTellsOfATakenName) {
  pendrick_ctl_Script(plant.cpu, "OES_ObjectMovePre", 0, 0);
  pendrick_ctl_Script(plant.cpu, "OES_ObjectMovePost", 0, 0);
  // The target already has a "B2", so of the two moved blocks only b2 meets a taken name. The move
  // is still carried out and ends with a notice instead of plain success.
  tvtest::makeBlock(other, type, "B2");
  select({b1, b2});
  intptr_t messages = 0;
  auto w = read(gl_BlocksMoveV7_1(chart, other, &messages, kOwn));
  EXPECT_EQ(w.id, RES_DONE_WITH_NOTICE);
  // Two blocks are moved, so each hook is expected twice: the listener is asked per object, not
  // per move.
  EXPECT_EQ(pendrick_ctl_Calls(plant.cpu, "OES_ObjectMovePre"), 2);
  EXPECT_EQ(pendrick_ctl_Calls(plant.cpu, "OES_ObjectMovePost"), 2);
  EXPECT_EQ(parentOf(LK_CONTENT, b1), bodyOf(other));
  EXPECT_EQ(parentOf(LK_CONTENT, b2), bodyOf(other));
  ASSERT_NE(messages, 0);
  // The first message names the block whose name was taken, not the one that was there before.
  EXPECT_EQ(reinterpret_cast<SrvMessage*>(messages)[0].object, b2);
  freeMessages(messages);

  // Moved back without a clash: plain success.
  select({b1});
  ASSERT_EQ(read(gl_BlocksMoveV7_1(other, chart, &messages, kOwn)).id, 0u);
  freeMessages(messages);
  EXPECT_EQ(parentOf(LK_CONTENT, b1), bodyOf(chart));
}

TEST_F(CopyMove, AListenerRefusingBeforeTheMoveLeavesEverything) {
  struct Case {
    int answer;
    std::uint32_t id;
  } cases[] = {{1, RES_STOPPED}, {2, RES_ABORTED}, {5, RES_INVALID_VALUE}};
  for (const Case& k : cases) {
    // The reset restarts the call counter. Without it the second round would count two calls and
    // the check for exactly one would fail.
    pendrick_ctl_Reset();
    pendrick_ctl_Script(plant.cpu, "OES_ObjectMovePre", k.answer, 0);
    select({b1, b2});
    // Taken after the selection is made, so any difference in the second dump can only come from
    // the move.
    const std::string before = quassel_ctl_Dump();
    // Starts at a value other than 0, so the check below proves that the call clears the output
    // even when it refuses.
    intptr_t messages = 7;
    EXPECT_EQ(read(gl_BlocksMoveV7_1(chart, other, &messages, kOwn)).id, k.id) << k.answer;
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(pendrick_ctl_Calls(plant.cpu, "OES_ObjectMovePre"), 1) << "the first refusal ends the move";
    // Compared inside EXPECT_TRUE, so a failure does not print two whole dumps of the store.
    EXPECT_TRUE(quassel_ctl_Dump() == before) << k.answer;
  }
}

TEST_F(CopyMove, MoveRefusalsBeforeAnythingChanges) {
  // Sub lies below chart, so moving chart into sub would close a circle in the hierarchy. That is
  // the last row of the table.
  std::uint64_t sub = tvtest::makeChart(plant.cpu, "Sub", chart);
  std::uint64_t text = tvtest::makeTextBlock(chart, 0, 1, 1, "note");
  struct Case {
    const char* name;
    std::initializer_list<std::uint64_t> selection;
    std::uint64_t source, target;
    std::uint32_t id;
  };
  const Case cases[] = {
      {"same chart", {b1}, chart, chart, RES_SAME_CHART},
      {"source no chart", {b1}, b2, other, RES_BAD_SOURCE},
      {"target no chart", {b1}, chart, b2, RES_BAD_SINK},
      {"block to the project level", {b1}, chart, 0, RES_BAD_SINK},
      {"text block to the project level", {text}, chart, 0, RES_BAD_SINK},
      {"chart below itself", {chart}, 0, sub, RES_HIERARCHY_REFUSED},
  };
  for (const Case& k : cases) {
    select(k.selection);
    const std::string before = quassel_ctl_Dump();
    intptr_t messages = 0;
    EXPECT_EQ(read(gl_BlocksMoveV7_1(k.source, k.target, &messages, kOwn)).id, k.id) << k.name;
    EXPECT_TRUE(quassel_ctl_Dump() == before) << k.name;
    // The refusals come before any listener is asked, so a listener never hears of a move that
    // could not start.
    EXPECT_EQ(pendrick_ctl_Calls(plant.cpu, "OES_ObjectMovePre"), 0) << k.name;
  }
  // A nested chart's body in the selection; nothing selected at all.
  auto serverSelection = [](std::initializer_list<std::uint64_t> objects) {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ObjectSelectionReset(tx.h())).id, 0u);
    for (std::uint64_t o : objects) ASSERT_EQ(read(srv_ObjectSelect(tx.h(), o, 0, 0)).id, 0u);
    tx.commit();
  };
  intptr_t messages = 0;
  serverSelection({bodyOf(sub)});
  EXPECT_EQ(read(gl_BlocksMoveV7_1(chart, other, &messages, kOwn)).id, RES_WRONG_KIND);
  serverSelection({});
  EXPECT_EQ(read(gl_BlocksMoveV7_1(chart, other, &messages, kOwn)).id, RES_NO_ITEM);
  // The selection is still empty here, yet the answer is RES_INVALID_VALUE and not RES_NO_ITEM:
  // the missing output pointer is noticed before the selection is looked at.
  EXPECT_EQ(read(gl_BlocksMoveV7_1(chart, other, nullptr, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(CopyMove, ChartsMovedToTheProjectLevelKeepTheirRootsPlantRelation) {
  std::uint64_t sub = tvtest::makeChart(plant.cpu, "Sub", chart);
  // Only the root chart gets a relation. Sub has none of its own, so the one counted after the
  // move must have been given to it by the move.
  host_ctl_ThcRelate(31, chart);
  select({sub});
  intptr_t messages = 0;
  ASSERT_EQ(read(gl_BlocksMoveV7_1(chart, 0, &messages, kOwn)).id, 0u);
  freeMessages(messages);
  EXPECT_NE(parentOf(LK_HIERARCHY, sub), chart);
  EXPECT_EQ(host_ctl_ThcRelationCount(sub), 1u);
  // A root without relation gives none.
  std::uint64_t sub2 = tvtest::makeChart(plant.cpu, "Sub2", other);
  select({sub2});
  ASSERT_EQ(read(gl_BlocksMoveV7_1(other, 0, &messages, kOwn)).id, 0u);
  freeMessages(messages);
  EXPECT_EQ(host_ctl_ThcRelationCount(sub2), 0u);
}

TEST_F(CopyMove, PlantRelationsFollowTheirTransaction) {
  std::uint64_t sub = tvtest::makeChart(plant.cpu, "Sub", chart);
  host_ctl_ThcRelate(32, chart);
  // The relation the move gives is taken back with the move a listener stops.
  pendrick_ctl_Script(plant.cpu, "OES_ObjectMovePost", 1, 0);
  select({sub});
  intptr_t messages = 0;
  EXPECT_EQ(read(gl_BlocksMoveV7_1(chart, 0, &messages, kOwn)).id, RES_STOPPED);
  EXPECT_EQ(parentOf(LK_HIERARCHY, sub), chart);
  EXPECT_EQ(host_ctl_ThcRelationCount(sub), 0u);
  // A removal in a transaction that aborts leaves the relation.
  {
    // The same removal is run twice, and only the end of the transaction differs: after the abort
    // the count is still 1, after the commit it is 0.
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ChartThcRelationRemove(tx.h(), chart)).id, 0u);
    tx.abort();
  }
  EXPECT_EQ(host_ctl_ThcRelationCount(chart), 1u);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ChartThcRelationRemove(tx.h(), chart)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(host_ctl_ThcRelationCount(chart), 0u);
}

// ---- copy ----------------------------------------------------------------------------

TEST_F(CopyMove, CopyIntoAChartHoldingTheNameAndTheCopiesFlags) {
  std::uint64_t there = tvtest::makeBlock(other, type, "B1");
  std::uint64_t text = tvtest::makeTextBlock(chart, 0, 1, 1, "note");
  // The flag is set on the originals first. Otherwise a copy that reads 0 would not show that
  // copying clears it.
  setByte(b1, talvex::rec::block::posUndefined, 1);
  setByte(text, talvex::rec::text_block::posUndefined, 1);
  // The list is built from its tail, because each node needs the address of the next. The nodes
  // live on the stack and have to outlast the call.
  ObjectListNode third{text, nullptr};
  ObjectListNode second{b2, &third};
  ObjectListNode first{b1, &second};
  intptr_t messages = 0;
  auto w = read(gl_BlocksCopy(&first, other, 0, &messages, kOwn));
  EXPECT_EQ(w.id, RES_DONE_WITH_NOTICE);
  std::uint64_t c1 = copyOf(b1), c2 = copyOf(b2), ct = copyOf(text);
  ASSERT_NE(c1, 0u);
  ASSERT_NE(c2, 0u);
  ASSERT_NE(ct, 0u);
  // The name clash must lead to a new object; the block that already held the name is not taken
  // for the copy.
  EXPECT_NE(c1, there);
  EXPECT_EQ(parentOf(LK_CONTENT, c1), bodyOf(other));
  EXPECT_EQ(byteOf(c1, talvex::rec::block::posUndefined), 0);
  EXPECT_EQ(byteOf(ct, talvex::rec::text_block::posUndefined), 0);
  EXPECT_EQ(byteOf(b1, talvex::rec::block::posUndefined), 1) << "the original keeps its flag";
  ASSERT_NE(messages, 0);
  freeMessages(messages);

  // The next copy without a clash: plain success.
  std::uint64_t third2 = tvtest::makeChart(plant.cpu, "Third");
  // The new chart holds no blocks, so b2 finds its name free and no notice is due.
  ObjectListNode only{b2, nullptr};
  EXPECT_EQ(read(gl_BlocksCopy(&only, third2, 0, &messages, kOwn)).id, 0u);
  freeMessages(messages);
}

TEST_F(CopyMove, CopyOfAChartBodyCopiesItsChart) {
  std::uint64_t sub = tvtest::makeChart(plant.cpu, "Sub", chart);
  setByte(sub, talvex::rec::chart::posUndefined, 1);
  // The list names the body, not the chart. The copy is then looked up from the chart, which shows
  // that the call went from the body to its owner and copied that below the target.
  ObjectListNode node{bodyOf(sub), nullptr};
  intptr_t messages = 0;
  ASSERT_EQ(read(gl_BlocksCopy(&node, other, 0, &messages, kOwn)).id, 0u);
  freeMessages(messages);
  std::uint64_t copy = copyOf(sub);
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(parentOf(LK_HIERARCHY, copy), other);
  EXPECT_EQ(byteOf(copy, talvex::rec::chart::posUndefined), 0);
}

TEST_F(CopyMove, CopyRefusalsBeforeAnythingIsCopied) {
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), bodyOf(other), &w)).id, 0u);
    // Sets the limit of the target to 2, so that chart number 3 is refused in the table and 2, the
    // limit itself, is accepted after it.
    talvex::rec::jix_body::chartNumberMax.set(w, 2);
    tx.commit();
  }
  tvtest::SfcChart sfc = tvtest::makeSfcChart(plant.cpu, "S1");
  ObjectListNode node{b1, nullptr};
  ObjectListNode para{tvtest::paraOf(b1, "IN"), nullptr};
  ObjectListNode ring{b1, nullptr};
  // The node points to itself, so a walk along the list never reaches a null pointer. The call has
  // to notice this and refuse instead of running on.
  ring.next = &ring;
  struct Case {
    const char* name;
    const ObjectListNode* list;
    std::uint64_t target;
    std::uint16_t chartNumber;
    std::uint32_t id;
  } cases[] = {
      {"chart number past the maximum", &node, other, 3, RES_OUT_OF_RANGE},
      {"empty list", nullptr, other, 0, RES_NO_ITEM},
      {"a parameter", &para, other, 0, RES_WRONG_KIND},
      {"no target", &node, 0, 0, RES_NOT_CHART},
      {"a block as target", &node, b2, 0, RES_NOT_SUPPORTED},
      {"an SFC chart as target", &node, sfc.chart, 0, RES_NOT_SUPPORTED},
      {"a list that never ends", &ring, other, 0, RES_INVALID_VALUE},
  };
  for (const Case& k : cases) {
    const std::string before = quassel_ctl_Dump();
    // The marker 7 must be gone after each refusal, as a caller would otherwise try to free it as
    // a pointer.
    intptr_t messages = 7;
    EXPECT_EQ(read(gl_BlocksCopy(k.list, k.target, k.chartNumber, &messages, kOwn)).id, k.id) << k.name;
    EXPECT_EQ(messages, 0) << k.name;
    EXPECT_TRUE(quassel_ctl_Dump() == before) << k.name;
  }
  // At the maximum: copied.
  intptr_t messages = 0;
  EXPECT_EQ(read(gl_BlocksCopy(&node, other, 2, &messages, kOwn)).id, 0u);
  freeMessages(messages);
  // List and target are the ones just accepted, apart from the chart number 0, so the refusal is
  // due to the missing output pointer.
  EXPECT_EQ(read(gl_BlocksCopy(&node, other, 0, nullptr, kOwn)).id, RES_INVALID_VALUE);
}

// ---- data-type comparisons -----------------------------------------------------------

TEST_F(CopyMove, DataTypesOfTypesAndVariables) {
  std::uint64_t strings = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("STR").c_str(),
                                                {{"S8", SRV_DT_STRING, 8}, {"S16", SRV_DT_STRING, 16}},
                                                {{"I", SRV_DT_INT}});
  std::uint64_t sb = tvtest::makeBlock(chart, strings, "S1");
  std::uint64_t s8 = tvtest::paraOf(sb, "S8"), s16 = tvtest::paraOf(sb, "S16");
  // Fetches the data type id a parameter's record refers to, for the rows that compare types
  // instead of variables. An unreadable record gives 0.
  auto typeOf = [](std::uint64_t para) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    tms_ObjectRead(tx.h(), para, &r);
    return r ? talvex::rec::para::paraTypeId.get(r) : 0;
  };
  // All three are INT, but i belongs to another block type than in and out. Equal data types must
  // match across block types.
  std::uint64_t in = tvtest::paraOf(b1, "IN"), out = tvtest::paraOf(b1, "OUT"), i = tvtest::paraOf(sb, "I");
  // Option 0 wants equal string lengths. With option 1 the order counts: 8 against 16 passes, as
  // the first fits into the second, while 16 against 8 is still refused.
  struct Case {
    const char* name;
    bool variables;
    std::uint64_t a, b;
    std::int32_t option;
    std::uint32_t id;
  } cases[] = {
      {"same INT", true, in, i, 0, 0},
      {"INT and STRING", true, in, s8, 0, 0x100DD},
      {"STRING lengths", true, s8, s16, 0, 0x100DD},
      {"shorter STRING fits with option 1", true, s8, s16, 1, 0},
      {"longer STRING does not", true, s16, s8, 1, 0x100DD},
      {"types", false, typeOf(in), typeOf(out), 0, 0},
      {"types differ", false, typeOf(in), typeOf(s8), 0, 0x100DD},
      {"a block is no variable", true, b1, in, 0, RES_CALLEE_FAILED},
      {"a parameter is no type", false, in, typeOf(in), 0, RES_CALLEE_FAILED},
  };
  for (const Case& k : cases) {
    auto w = read(k.variables ? gl_VarDataTypesCompare(k.a, k.b, k.option, kOwn)
                              : gl_DataTypesCompare(k.a, k.b, k.option, kOwn));
    // In the table RES_CALLEE_FAILED only marks the rows in which the server refuses. What the
    // caller must see is the server's own id and location, not this general one.
    if (k.id == RES_CALLEE_FAILED) {
      EXPECT_EQ(w.id, RES_WRONG_KIND) << k.name << ": the server's word is kept";
      EXPECT_EQ(w.location, 3) << k.name;
    } else {
      EXPECT_EQ(w.id, k.id) << k.name;
    }
  }
}

}  // namespace
}  // namespace block_copy_move_test
