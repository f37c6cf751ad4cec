// The chart editor's bulk operations on the selection and the placement of
// chart objects: delete, copy, paste, move and position writes with their
// veto hooks and the placement counts of the charts.
#include <cstring>
#include <string>

#include <morrin/charts/eleset.h>
#include <morrin/client/selection.h>
#include <records/block.h>
#include <records/chart.h>
#include <records/jix_body.h>

#include "pendrick/control.h"
#include "quassel/control.h"
#include "support/client.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace selection_ops_test {
namespace {

using tvtest::read;
// Passed in place of a transaction handle, it makes a call run in a transaction of its own; the
// listener test below sets it against a handle from the caller.
constexpr TvTransaction kOwn = 0xFFFF;

// Tests start from one plant with two charts, `other` being empty, and three unconnected blocks in
// `chart`. The blocks have nonzero positions, so the unplaced counts begin at zero and a test that
// needs an unplaced block makes it itself.
class SelectionOps : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // Drops scripted hook answers and call counts. The tests compare exact numbers of hook calls,
    // so leftovers from an earlier test would break them.
    pendrick_ctl_Reset();
    // The notice text is compared as a whole, so a notice left by an earlier test would show up as
    // a difference.
    morrin_ctl_NoticesClear();
    plant = tvtest::makePlant();
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("ADD").c_str(), {{"IN", SRV_DT_INT}},
                                 {{"OUT", SRV_DT_INT}});
    chart = tvtest::makeChart(plant.cpu, "Plant");
    other = tvtest::makeChart(plant.cpu, "Other");
    b1 = tvtest::makeBlock(chart, type, "B1", 0, 10, 20);
    b2 = tvtest::makeBlock(chart, type, "B2", 0, 30, 40);
    b3 = tvtest::makeBlock(chart, type, "B3", 0, 50, 60);
  }
  void TearDown() override {
    pendrick_ctl_Reset();
    Fixture::TearDown();
  }

  // Selects the objects one call at a time, the first with mode 1 and the later ones with mode 0:
  // {b1, b2} gives modes 1, 0. An empty list makes no call and leaves the selection as it was. A
  // failed ASSERT_EQ returns from this helper, not from the test that called it.
  void select(std::initializer_list<std::uint64_t> objects) {
    int mode = 1;
    for (std::uint64_t o : objects) {
      ASSERT_EQ(read(gl_ObjectSelect(mode, o, kOwn)).id, 0u);
      mode = 0;
    }
  }
  // A deleted object's old id reads as kind OK_NONE, so ids noted before an operation can still be
  // probed after it.
  static bool exists(std::uint64_t id) { return tvtest::kindOf(id) != OK_NONE; }
  // Content hangs on a chart's body and not on the chart object, so the parent of a block under
  // LK_CONTENT has to be compared with this id.
  static std::uint64_t bodyOf(std::uint64_t c) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t b = 0;
    srv_ReplicationIdGet(tx.h(), c, &b);
    return b;
  }
  // The body's unplaced count, the chart's flag and the number of its blocks
  // whose position is undefined.
  struct Counts {
    unsigned stored, flag, actual;
  };
  // Takes `stored` from the body record and `flag` from the chart record, then counts `actual`
  // afresh from the content. Comparing `stored` with `actual` shows whether an operation kept the
  // stored count in step with the blocks.
  static Counts counts(std::uint64_t c) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t body = 0;
    srv_ReplicationIdGet(tx.h(), c, &body);
    const void* b = nullptr;
    const void* cr = nullptr;
    tms_ObjectRead(tx.h(), body, &b);
    tms_ObjectRead(tx.h(), c, &cr);
    Counts out{talvex::rec::jix_body::unplacedCount.get(b), talvex::rec::chart::unplaced.get(cr), 0};
    std::uint64_t child = 0;
    // Plain count over the content.
    std::uint8_t cur2[16] = {};
    // Answer 0 gives a child with more to come and 165 gives the last child, so 165 leaves the
    // loop only after that child is counted. Three children answer 0, 0, 165. Other answers, such
    // as the 35 of an empty body, end the walk with no child.
    for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint32_t e = rms_ErrorIdGet(tms_PcLinkNext(tx.h(), mode, LK_CONTENT, body, cur2, &child));
      if (e != 0 && e != 165) break;
      std::uint16_t k = 0;
      tms_ObjectTypeGet(child, &k);
      const void* r = nullptr;
      // Content can hold other kinds than blocks, so the kind is tested before the record is read
      // with the block's fields.
      if (k == OK_BLOCK && tms_ObjectRead(tx.h(), child, &r) == 0 && talvex::rec::block::posUndefined.get(r)) ++out.actual;
      if (e == 165) break;
    }
    return out;
  }
  // The buffer starts zeroed, so a block that cannot be read gives an empty name.
  static std::string nameOf(std::uint64_t block) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    char name[17] = {};
    if (tms_ObjectRead(tx.h(), block, &r) == 0) talvex::rec::block::name.get(r, name, sizeof name);
    return name;
  }

  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, other = 0, b1 = 0, b2 = 0, b3 = 0;
};

TEST_F(SelectionOps, DeleteRemovesSelectedBlocksWithTheirConnectionsAndSendsTheNotice) {
  std::uint64_t wire = tvtest::connect(tvtest::paraOf(b1, "OUT"), tvtest::paraOf(b2, "IN"));
  // One end lies on b3, which is not selected. The connection still goes, because its source
  // parameter is deleted with b2.
  std::uint64_t outside = tvtest::connect(tvtest::paraOf(b2, "OUT"), tvtest::paraOf(b3, "IN"));
  std::uint64_t p1 = tvtest::paraOf(b1, "IN");
  select({b1, b2});
  // The second member is 0 here; the next test sets it to 1, and a connection leaving the
  // selection then refuses the delete.
  BlocksDeleteOptions options{1, 0};
  std::int32_t state = 0;
  auto w = read(jix_BlocksDelete(&options, chart, &state, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_FALSE(exists(b1));
  EXPECT_FALSE(exists(b2));
  EXPECT_FALSE(exists(p1));
  EXPECT_FALSE(exists(wire));
  EXPECT_FALSE(exists(outside));
  EXPECT_TRUE(exists(b3));
  EXPECT_EQ(state, 3);
  // Comparing the whole text also proves that there is one notice for the operation and not one
  // for each of the two blocks.
  EXPECT_EQ(std::string(morrin_ctl_Notices()), std::to_string(plant.cpu) + " JIX_BLOCKS_DELETE\n");
}

TEST_F(SelectionOps, DeleteRefusedByTheExternalCheckWhenASelectedBlockConnectsOutside) {
  // The selection {b1, b2} feeds b3 from b2, so one end of this connection stays outside it.
  tvtest::connect(tvtest::paraOf(b2, "OUT"), tvtest::paraOf(b3, "IN"));
  select({b1, b2});
  BlocksDeleteOptions options{1, 1};
  auto w = read(jix_BlocksDelete(&options, chart, nullptr, kOwn));
  EXPECT_EQ(w.id, 130u);
  EXPECT_EQ(w.location, 31);
  // b1 has no outside connection, yet it stays too: the refusal covers the whole selection, not
  // just the block that caused it.
  EXPECT_TRUE(exists(b1));
  EXPECT_TRUE(exists(b2));
}

TEST_F(SelectionOps, DeleteHookAnswersAreMappedAndARefusalDeletesNothing) {
  struct Case {
    int answer;
    std::uint32_t code;
    std::uint16_t location;
  };
  // The hook's answer picks both the result and the location, which is 40 plus the answer: 2 gives
  // RES_ABORTED at 42. The blocks outlive each refusal, so the same ids serve all three rounds.
  for (Case k : {Case{1, RES_STOPPED, 41}, Case{2, RES_ABORTED, 42}, Case{3, RES_INVALID_VALUE, 43}}) {
    SCOPED_TRACE(k.answer);
    pendrick_ctl_Script(plant.cpu, "OES_ObjectDelete", k.answer, 0);
    select({b1, b2});
    BlocksDeleteOptions options{1, 0};
    auto w = read(jix_BlocksDelete(&options, chart, nullptr, kOwn));
    EXPECT_EQ(w.id, k.code);
    EXPECT_EQ(w.location, k.location);
    EXPECT_TRUE(exists(b1));
    EXPECT_TRUE(exists(b2));
    EXPECT_EQ(pendrick_ctl_Calls(plant.cpu, "OES_ObjectDelete"), 1);  // the first refusal ends the walk
    EXPECT_EQ(std::string(morrin_ctl_Notices()), "");
    // Without this the call count would run on, and the second round would find 2 calls instead of
    // 1.
    pendrick_ctl_Reset();
  }
}

TEST_F(SelectionOps, DeleteWithAnEmptySelectionEndsWithNoBlockAndChangesNothing) {
  // Something is selected first, so that the reset below has a selection to empty.
  select({b1});
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_ObjectSelectionReset(tx.h())), 0u);
    // The delete runs in a transaction of its own, so the emptied selection has to be committed
    // before it.
    tx.commit();
  }
  BlocksDeleteOptions options{1, 0};
  auto w = read(jix_BlocksDelete(&options, chart, nullptr, kOwn));
  EXPECT_EQ(w.id, RES_NO_BLOCK);
  EXPECT_EQ(w.location, 81);
  EXPECT_TRUE(exists(b1));
  EXPECT_EQ(std::string(morrin_ctl_Notices()), "");
}

TEST_F(SelectionOps, SelectionOfAnotherChartsBlockIsRefusedAndOtherCpusObjectsRefuseTheDelete) {
  std::uint64_t elsewhere = tvtest::makeBlock(other, type, "X1");
  select({b1});
  // Mode 0 would add X1 to the selection that holds b1. X1 lies in `other`, and the call refuses
  // it.
  EXPECT_EQ(read(gl_ObjectSelect(0, elsewhere, kOwn)).id, RES_NOT_ALLOWED);

  tvtest::Plant second = tvtest::makePlant();
  std::uint64_t type2 = tvtest::makeBlockType(second.cpu, tvtest::uniqueName("T").c_str(), {{"IN", SRV_DT_INT}}, {});
  std::uint64_t foreignChart = tvtest::makeChart(second.cpu, "Foreign");
  std::uint64_t foreign = tvtest::makeBlock(foreignChart, type2, "F1");
  {
    tvtest::Tx tx;
    // This call accepts a block from outside `chart`, so b1 and a block of the second CPU end up
    // selected together and the delete itself has to refuse the mix.
    ASSERT_EQ(rms_ErrorIdGet(srv_ObjectSelect(tx.h(), foreign, 0, 0)), 0u);
    tx.commit();
  }
  BlocksDeleteOptions options{0, 0};
  auto w = read(jix_BlocksDelete(&options, chart, nullptr, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_CONTAINER);  // the server's refusal, kept in the word
  EXPECT_EQ(w.location, 82);
  // b1 alone could have been deleted, but the foreign block stops the delete for both.
  EXPECT_TRUE(exists(b1));
  EXPECT_TRUE(exists(foreign));
}

TEST_F(SelectionOps, CopyIntoAChartWithTheSameNameGivesANoticeAndANewName) {
  // Takes the name B1 in the target, which forces a new name on the copy of b1. B2 is still free
  // there, so only one of the two copies is renamed.
  std::uint64_t there = tvtest::makeBlock(other, type, "B1");
  tvtest::connect(tvtest::paraOf(b1, "OUT"), tvtest::paraOf(b2, "IN"));
  select({b1, b2});
  intptr_t messages = 0;
  auto w = read(jix_BlocksCopy(chart, other, &messages, kOwn));
  // A notice is not a failure: the copies are made, and the checks below look them up.
  EXPECT_EQ(w.id, RES_DONE_WITH_NOTICE);
  EXPECT_EQ(w.location, 71);
  EXPECT_TRUE(exists(b1));
  EXPECT_EQ(nameOf(there), "B1");
  // The copies: B1 under a free name, B2 as it was, connected like the originals.
  std::uint64_t c1 = 0, c2 = 0;
  {
    tvtest::Tx tx(TM_READ);
    // The copy call hands back no ids, so the copies are found through the link from each
    // original.
    srv_ObjectCopyLinkGet(tx.h(), b1, &c1, nullptr);
    srv_ObjectCopyLinkGet(tx.h(), b2, &c2, nullptr);
  }
  ASSERT_TRUE(exists(c1));
  ASSERT_TRUE(exists(c2));
  EXPECT_EQ(nameOf(c1), "B1_1");
  EXPECT_EQ(nameOf(c2), "B2");
  TvObjectId partnerObject = 0, partner = 0;
  OutConnection out;
  EXPECT_EQ(read(jix_ConnectsGet(MODE_FIRST, tvtest::paraOf(c1, "OUT"), &partnerObject, &partner, &out, kOwn)).id,
            162u);
  // The copied connection has to end at the copy of b2. An end left on the original would show
  // paraOf(b2, "IN") here.
  EXPECT_EQ(partner, tvtest::paraOf(c2, "IN"));
  ASSERT_NE(messages, 0);
  // The output holds the address of a message array that the caller has to free with
  // srv_MemoryDeallocate. Its first entry names the renamed copy, not the original.
  auto* list = reinterpret_cast<SrvMessage*>(messages);
  EXPECT_EQ(list[0].object, c1);
  srv_MemoryDeallocate(list);
}

TEST_F(SelectionOps, CopyHookAnsweringTwoAfterTheCopyUndoesIt) {
  // This hook is asked after the copy has been made, so its answer 2 has to undo work already done
  // and not just prevent it.
  pendrick_ctl_Script(plant.cpu, "OES_ObjectCopyPost", 2, 0);
  select({b1});
  intptr_t messages = 0;
  auto w = read(jix_BlocksCopy(chart, other, &messages, kOwn));
  EXPECT_EQ(w.id, RES_ABORTED);
  EXPECT_EQ(w.location, 62);
  tvtest::Tx tx(TM_READ);
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  // `other` starts empty, and the answer 35 to the first step says that it has no child again.
  EXPECT_EQ(rms_ErrorIdGet(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_CONTENT, bodyOf(other), cursor, &child)), 35u);
}

TEST_F(SelectionOps, PasteRefusesUnknownModesAndChartNumbersAboveTheMaximumBeforeAnyChange) {
  // The nodes form a chain that ends in a null pointer, here b1 then b2. The blocks to paste come
  // from this chain, while the selection holds b3.
  PasteObjectNode second{b2, nullptr};
  PasteObjectNode first{b1, &second};
  select({b3});
  struct Case {
    int mode;
    std::uint16_t chartNumber;
    std::uint32_t code;
    std::uint16_t location;
  };
  // Modes 7 and -1 lie outside the known ones on either side. Chart number 5 is above the maximum
  // of `other`, which is not raised here. PM_NONE gets past the mode check and ends with no item.
  for (Case k : {Case{7, 0, RES_INVALID_VALUE, 2}, Case{-1, 0, RES_INVALID_VALUE, 2}, Case{PM_COPY, 5, RES_OUT_OF_RANGE, 92},
                 Case{PM_NONE, 0, RES_NO_ITEM, 82}}) {
    SCOPED_TRACE(k.mode);
    intptr_t messages = 0;
    auto w = read(jix_BlocksPaste(k.mode, &first, other, k.chartNumber, &messages, kOwn));
    EXPECT_EQ(w.id, k.code);
    EXPECT_EQ(w.location, k.location);
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(tms_ObjectRead(tx.h(), b1, &r), 0u);
    // The blocks were made on chart number 0, so another value would mean that the refused paste
    // had written the number.
    EXPECT_EQ(talvex::rec::block::chartNumber.get(r), 0);
    std::uint8_t cursor[8] = {};
    std::uint64_t selected = 0;
    // The selection is as it was before the refused paste.
    EXPECT_EQ(rms_ErrorIdGet(srv_SelectedObjectsGet(tx.h(), MODE_FIRST, 0, &selected, cursor)), RES_LAST_ITEM);
    // The first step answered b3 as the last item, so it is the whole selection; the pasted chain
    // has not replaced it.
    EXPECT_EQ(selected, b3);
  }
}

TEST_F(SelectionOps, PasteCopyPutsTheCopiesOnTheChartNumberAndKeepsTheCountsTrue) {
  // Position 0, 0 makes the block unplaced, which gives the source an unplaced count of 1.
  std::uint64_t unplaced = tvtest::makeBlock(chart, type, "U1", 0, 0, 0);
  {
    tvtest::Tx tx;
    // Without a maximum of 2 the paste onto chart number 2 would be out of range, as number 5 is
    // in the test above.
    ASSERT_EQ(rms_ErrorIdGet(srv_ChartNumberMaxSet(tx.h(), other, 2)), 0u);
    tx.commit();
  }
  PasteObjectNode second{unplaced, nullptr};
  PasteObjectNode first{b1, &second};
  intptr_t messages = 0;
  EXPECT_EQ(read(jix_BlocksPaste(PM_COPY, &first, other, 2, &messages, kOwn)).id, 0u);
  std::uint64_t c1 = 0;
  {
    tvtest::Tx tx(TM_READ);
    srv_ObjectCopyLinkGet(tx.h(), b1, &c1, nullptr);
    const void* r = nullptr;
    ASSERT_EQ(tms_ObjectRead(tx.h(), c1, &r), 0u);
    EXPECT_EQ(talvex::rec::block::chartNumber.get(r), 2);
  }
  Counts src = counts(chart), dst = counts(other);
  EXPECT_EQ(src.stored, src.actual);
  // Copying leaves U1 where it is, so the source still counts 1.
  EXPECT_EQ(src.stored, 1u);
  EXPECT_EQ(dst.stored, dst.actual);
  // The flag follows the count: 1 while the chart has an unplaced block, 0 once it has none.
  EXPECT_EQ(dst.flag, dst.stored ? 1u : 0u);
}

TEST_F(SelectionOps, PlacingAnUnplacedBlockLowersTheCountAndMovingKeepsBothChartsTrue) {
  std::uint64_t u1 = tvtest::makeBlock(chart, type, "U1", 0, 0, 0);
  // A first coordinate of 0 is enough to leave the position undefined, whatever the second one is,
  // so this block counts and the total is 2.
  std::uint64_t u2 = tvtest::makeBlock(chart, type, "U2", 0, 0, 5);
  ASSERT_EQ(counts(chart).stored, 2u);
  JixPosition placed{3, 5, 0};
  EXPECT_EQ(read(jix_BlockPosSet(u1, &placed, kOwn)).id, 0u);
  Counts c = counts(chart);
  EXPECT_EQ(c.stored, 1u);
  // u2 is still unplaced, so the flag stays set although the count fell from 2 to 1.
  EXPECT_EQ(c.flag, 1u);
  JixPosition moved{4, 6, 0};
  EXPECT_EQ(read(jix_BlockPosSet(u1, &moved, kOwn)).id, 0u);  // defined to defined: no change
  EXPECT_EQ(counts(chart).stored, 1u);

  // An unplaced block moved into another chart and placed there.
  auto w = read(jix_BlockMoveAndPosSet(u2, other, &moved, kOwn));
  EXPECT_EQ(w.id, RES_DONE_WITH_NOTICE);
  EXPECT_EQ(w.location, 191);
  Counts src = counts(chart), dst = counts(other);
  EXPECT_EQ(src.stored, src.actual);
  // u2 was the last unplaced block here: its leaving takes the count from 1 to 0 and clears the
  // flag. It arrives in `other` with a position, so the target's count stays 0.
  EXPECT_EQ(src.stored, 0u);
  EXPECT_EQ(src.flag, 0u);
  EXPECT_EQ(dst.stored, dst.actual);
  EXPECT_EQ(dst.stored, 0u);

  // Moved back unplaced: counted in the target, not in the source.
  JixPosition undefined{0, 7, 0};
  EXPECT_EQ(read(jix_BlockMoveAndPosSet(u2, chart, &undefined, kOwn)).id, RES_DONE_WITH_NOTICE);
  // The roles are swapped for the way back: `other` is now the source. u2 was placed there, so the
  // source has nothing to subtract, while `chart` goes from 0 to 1.
  src = counts(other);
  dst = counts(chart);
  EXPECT_EQ(src.stored, src.actual);
  EXPECT_EQ(dst.stored, dst.actual);
  EXPECT_EQ(dst.stored, 1u);
  EXPECT_EQ(dst.flag, 1u);
}

TEST_F(SelectionOps, PositionWritesRefuseBadInput) {
  // The third member is 1, where the positions accepted in these tests have 0.
  JixPosition tooHigh{1, 1, 1};
  auto w = read(jix_BlockPosSet(b1, &tooHigh, kOwn));
  EXPECT_EQ(w.id, 0x1002Fu);
  EXPECT_EQ(w.location, 12);
  // Both the object and the position are wrong here, and the answer names the object: its kind is
  // checked before the position.
  EXPECT_EQ(read(jix_BlockPosSet(type, &tooHigh, kOwn)).id, RES_NOT_BLOCK);
  JixPosition p{2, 2, 0};
  EXPECT_EQ(read(jix_BlockMoveAndPosSet(b1, 0, &p, kOwn)).location, 3);
  // A chart moved into its own sub-chart.
  std::uint64_t sub = tvtest::makeChart(plant.cpu, "Sub", chart);
  auto m = read(jix_BlockMoveAndPosSet(chart, sub, &p, kOwn));
  EXPECT_EQ(m.id, 0x100C9u);
  // The same loop is tried through the move of a selection, which has to refuse it with a code of
  // its own.
  select({chart});
  intptr_t messages = 0;
  EXPECT_EQ(read(jix_BlocksMove(0, sub, &messages, kOwn)).id, RES_HIERARCHY_REFUSED);
  tvtest::Tx tx(TM_READ);
  std::uint64_t parent = 0;
  EXPECT_EQ(tms_PcLinkParentGet(tx.h(), LK_HIERARCHY, sub, &parent), 0u);
  // `sub` still hangs below `chart`, so neither refused move has turned the hierarchy round.
  EXPECT_EQ(parent, chart);
}

TEST_F(SelectionOps, MoveOfBlocksBetweenChartsWithHooksBeforeAndAfter) {
  // Answer 0 lets the move go on; the scripts are here so that the calls can be counted, one
  // before and one after for each of the two blocks.
  pendrick_ctl_Script(plant.cpu, "OES_ObjectMovePre", 0, 0);
  pendrick_ctl_Script(plant.cpu, "OES_ObjectMovePost", 0, 0);
  // Takes the name B2 in the target, so the moved b2 becomes B2_1 and the move ends with a notice.
  tvtest::makeBlock(other, type, "B2");
  select({b1, b2});
  intptr_t messages = 0;
  auto w = read(jix_BlocksMove(chart, other, &messages, kOwn));
  EXPECT_EQ(w.id, RES_DONE_WITH_NOTICE);
  EXPECT_EQ(w.location, 161);
  EXPECT_EQ(pendrick_ctl_Calls(plant.cpu, "OES_ObjectMovePre"), 2);
  EXPECT_EQ(pendrick_ctl_Calls(plant.cpu, "OES_ObjectMovePost"), 2);
  tvtest::Tx tx(TM_READ);
  std::uint64_t parent = 0;
  tms_PcLinkParentGet(tx.h(), LK_CONTENT, b2, &parent);
  // A moved block keeps its id and changes its parent, unlike a copied one, which gets a new id.
  EXPECT_EQ(parent, bodyOf(other));
  EXPECT_EQ(nameOf(b2), "B2_1");
  ASSERT_NE(messages, 0);
  srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
}

// A listener that stops the move after it was made: the move is undone in
// every case, also inside a caller's transaction that the caller then
// commits, and the caller's transaction stays open for the caller.
TEST_F(SelectionOps, AMoveStoppedByTheListenerAfterwardsLeavesNothingAlsoInTheCallersTransaction) {
  struct Case {
    const char* name;
    bool callers;
    bool callerAborts;
  };
  for (const Case& k : {Case{"own transaction", false, false}, Case{"caller commits", true, false},
                        Case{"caller aborts", true, true}}) {
    SCOPED_TRACE(k.name);
    pendrick_ctl_Reset();
    pendrick_ctl_Script(plant.cpu, "OES_ObjectMovePost", 1, 0);
    select({b1, b2});
    // Taken after the selection is made, so that a difference can come only from the move.
    const std::string before = quassel_ctl_Dump();
    intptr_t messages = 0;
    tvtest::Word w{};
    if (k.callers) {
      tvtest::Tx tx;
      w = read(jix_BlocksMove(chart, other, &messages, tx.h()));
      // Compared before the caller commits or aborts: the move has to undo its own changes and not
      // leave them to the caller's abort. EXPECT_TRUE on the comparison keeps two whole dumps out
      // of a failure message.
      EXPECT_TRUE(quassel_ctl_Dump() == before) << "changed inside the caller's transaction";
      std::int32_t mode = -1;
      // Reading the mode succeeds only while the handle is open, so this shows that the undo did
      // not end the caller's transaction.
      EXPECT_EQ(tms_TransactionModeGet(tx.h(), &mode), 0u);
      if (k.callerAborts) tx.abort();
      else tx.commit();
    } else {
      w = read(jix_BlocksMove(chart, other, &messages, kOwn));
    }
    EXPECT_EQ(w.id, RES_STOPPED);
    EXPECT_EQ(w.location, 151);
    // Two blocks are selected, but the first answer of 1 stops the asking.
    EXPECT_EQ(pendrick_ctl_Calls(plant.cpu, "OES_ObjectMovePost"), 1);
    EXPECT_TRUE(quassel_ctl_Dump() == before) << "store changed";
    tvtest::Tx tx(TM_READ);
    std::uint64_t parent = 0;
    tms_PcLinkParentGet(tx.h(), LK_CONTENT, b1, &parent);
    EXPECT_EQ(parent, bodyOf(chart));
    // A stopped move may or may not hand out messages, so they are freed only if there are some.
    if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
  }
}

}  // namespace

namespace {

// Every failing store read of a copy fails the copy and leaves the store as it
// was; the copy that meets no failure connects the copies like the originals.
// The reads of the connections' sinks and records come after the blocks are
// copied: a copy that took a failed one as "no connection" would answer done
// with the copies unconnected.
TEST_F(SelectionOps, ACopyFailsOnEveryFailedConnectionReadAndKeepsTheStore) {
  tvtest::connect(tvtest::paraOf(b1, "OUT"), tvtest::paraOf(b2, "IN"));
  constexpr std::uint32_t kInjected = 0x10077;
  for (const char* function : {"tms_InverseLinkGet", "tms_ObjectRead", "tms_PcLinkNext"}) {
    int nth = 1;
    // Round n fails the nth call of the function, until a copy makes fewer than n such calls and
    // succeeds. If a copy made 12 calls, rounds 1 to 12 would fail and round 13 would end the
    // loop. The bound of 500 stops a copy that never succeeds.
    for (;; ++nth) {
      SCOPED_TRACE(std::string(function) + " #" + std::to_string(nth));
      ASSERT_LT(nth, 500);
      select({b1, b2});
      const std::string before = quassel_ctl_Dump();
      // Armed after the selection and the dump, so that their own store calls do not use up the
      // count.
      quassel_ctl_FailCall(function, nth, kInjected);
      intptr_t messages = 0;
      auto w = read(jix_BlocksCopy(chart, other, &messages, kOwn));
      // A fault that was not reached would otherwise strike the dump or the look-ups below.
      quassel_ctl_Reset();
      if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
      // The copies of a successful round stay in `other`, so for the next function the names B1
      // and B2 are taken there and success comes with a notice.
      if (w.id == 0 || w.id == RES_DONE_WITH_NOTICE) break;  // no call left to fail
      // Only a nonzero upper half of the code is asked for, not the planted code itself, so a
      // layer in between may answer with another failure of that range.
      EXPECT_GE(w.id & 0xFFFF0000u, 0x10000u) << std::hex << w.id;
      ASSERT_TRUE(quassel_ctl_Dump() == before) << "store changed";
    }
    EXPECT_GT(nth, 1) << function;  // the copy makes such calls
    std::uint64_t c1 = 0, c2 = 0;
    {
      tvtest::Tx tx(TM_READ);
      srv_ObjectCopyLinkGet(tx.h(), b1, &c1, nullptr);
      srv_ObjectCopyLinkGet(tx.h(), b2, &c2, nullptr);
    }
    ASSERT_TRUE(exists(c1));
    ASSERT_TRUE(exists(c2));
    TvObjectId partnerObject = 0, partner = 0;
    OutConnection out;
    EXPECT_EQ(read(jix_ConnectsGet(MODE_FIRST, tvtest::paraOf(c1, "OUT"), &partnerObject, &partner, &out, kOwn)).id,
              162u);
    EXPECT_EQ(partner, tvtest::paraOf(c2, "IN"));
  }
}

}  // namespace
}  // namespace selection_ops_test
