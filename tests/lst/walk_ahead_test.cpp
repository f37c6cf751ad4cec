// The store's look-ahead of walks (what the next steps read, asked for while
// the reader works on the current item) is a hint: walks whose lists change
// between steps deliver what the lists hold then, and hints about items a
// list does not hold change nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <talvex/lst_lists.h>
#include <talvex/talvex.h>
#include <quassel/child_links.h>
#include <quassel/walk_ahead.h>

#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/y5.h"

namespace walk_ahead_test {
namespace {

using tvtest::read;

class WalkAhead : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    type = tvtest::makeBlockType(y5.plant.cpu, "FB", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
    task = tvtest::makeTask(y5.program);
    chart = tvtest::makeChart(y5.plant.cpu, "C");
    for (std::uint16_t i = 0; i < 6; ++i) {
      blocks.push_back(tvtest::makeBlock(chart, type, ("B" + std::to_string(i)).c_str(), 0,
                                         static_cast<std::uint16_t>(1 + 8 * i), 1));
      tvtest::runIn(task, blocks.back());
    }
  }

 public:
  // One step of each walk: its error id, the item in *item.
  std::uint32_t taskStep(std::int32_t mode, std::uint16_t t, std::uint64_t* item) {
    std::int32_t kind = 0;
    return read(lst_TaskElementsGet(mode, task, item, &kind, t)).id;
  }
  std::uint32_t typeStep(std::int32_t mode, std::uint16_t t, std::uint64_t* item) {
    return read(iec_BlocksGet(mode, type, item, t)).id;
  }
  // The list of a type's blocks that asks ahead for the records of the next ones.
  std::uint32_t typeListStep(std::int32_t mode, std::uint16_t t, std::uint64_t* item) {
    return read(lst_BlockTypeBlocksGet(mode, type, item, t)).id;
  }
  // The objects of the chart, each step with the facts its reader reads
  // next: its own codes for the last item and for none given as the others'.
  std::uint32_t chartStep(std::int32_t mode, std::uint16_t t, std::uint64_t* item) {
    OutIeaJixObject out;
    const std::uint32_t e = read(iea_JixObjectsGet(mode, chart, 0xFFFF, item, &out, t)).id;
    return e == RES_LAST_ITEM_BLOCK ? RES_LAST_ITEM : e == RES_NO_BLOCK ? RES_NO_ITEM : e;
  }
  // The same list with each block read, the reads answered from what they
  // kept of a whole walk before: the list then asks ahead for its entries
  // alone.
  std::uint32_t typeListReadStep(std::int32_t mode, std::uint16_t t, std::uint64_t* item) {
    OutLstBlock out{};
    if (mode == MODE_FIRST) {
      for (std::int32_t m = MODE_FIRST; read(lst_BlockTypeBlocksGet(m, type, item, t)).id == RES_OK; m = MODE_NEXT) {
        EXPECT_EQ(read(lst_BlockRead(*item, &out, t)).id, 0u);
      }
    }
    const std::uint32_t e = read(lst_BlockTypeBlocksGet(mode, type, item, t)).id;
    if (e == RES_OK || e == RES_LAST_ITEM) {
      EXPECT_EQ(read(lst_BlockRead(*item, &out, t)).id, 0u);
    }
    return e;
  }

 protected:
  tvtest::Y5Plant y5;
  std::uint64_t type = 0, task = 0, chart = 0;
  std::vector<std::uint64_t> blocks;
};

// Three steps (so that the look-ahead has gone on past the third item), then
// the two items after it are deleted: the walk's next step delivers the last.
TEST_F(WalkAhead, AListChangedBetweenStepsIsWalkedAsItStands) {
  using Step = std::uint32_t (WalkAhead::*)(std::int32_t, std::uint16_t, std::uint64_t*);
  struct Case {
    const char* name;
    Step step;
  } cases[] = {{"run sequence of a task", &WalkAhead::taskStep},
               {"blocks of a type", &WalkAhead::typeStep},
               {"list of a type's blocks", &WalkAhead::typeListStep},
               {"objects of a chart", &WalkAhead::chartStep},
               {"list of a type's blocks, each read", &WalkAhead::typeListReadStep}};
  for (const Case& k : cases) {
    tvtest::Tx tx;
    std::uint64_t item = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      ASSERT_EQ((this->*k.step)(i == 0 ? MODE_FIRST : MODE_NEXT, tx.h(), &item), RES_OK) << k.name;
      EXPECT_EQ(item, blocks[i]) << k.name << " " << i;
    }
    for (std::size_t i : {3, 4}) ASSERT_EQ(read(iec_BlockDelete(blocks[i], tx.h())).id, RES_OK) << k.name;
    EXPECT_EQ((this->*k.step)(MODE_NEXT, tx.h(), &item), RES_LAST_ITEM) << k.name;
    EXPECT_EQ(item, blocks[5]) << k.name;
    EXPECT_EQ((this->*k.step)(MODE_NEXT, tx.h(), &item), RES_NO_ITEM) << k.name;
    tx.abort();
  }
}

// Hints naming no list, an object no entry of the list names, no linked
// child, a field past the record's end or more entries than the list holds,
// and hints about items no walk is at: every walk still delivers every item,
// in order.
TEST_F(WalkAhead, HintsAboutItemsNoListHoldsChangeNothing) {
  tms_KeyWalkAhead(type, KK_BLOCK_OF_TYPE, task, 0);
  tms_KeyWalkAhead(type, KK_ATTRIBUTE, blocks[0], 0);
  tms_KeyWalkAhead(0, KK_BLOCK_OF_TYPE, blocks[0], 0);
  tms_KeyWalkAhead(type, KK_BLOCK_OF_TYPE, 0, 0xFFFFFFFFu);
  tms_KeyWalkAheadRecord(type, KK_BLOCK_OF_TYPE, blocks[1], 0xFFFFFFF0u, 0xFFFFFFFFu);
  tms_KeyWalkAheadRecord(type, KK_BLOCK_OF_TYPE, blocks[0], 400, 100);
  tms_KeyWalkAheadRecord(0, KK_BLOCK_OF_TYPE, blocks[0], 0, 0xFFFFFFFFu);
  tms_KeyWalkAheadEntries(type, KK_BLOCK_OF_TYPE, task);
  tms_KeyWalkAheadEntries(0, KK_BLOCK_OF_TYPE, blocks[0]);
  tms_LinkWalkAhead(0, LK_RUN_SEQ, LK_PROC_SEQ_ELEM);
  tms_LinkWalkAhead(blocks[0], LK_RUN_SEQ, TMS_LINK_KIND_NONE);
  tms_LinkWalkAhead(task, 0xFFFF, 0xFFFF);
  tms_KeyListAheadUp(type, KK_BLOCK_OF_TYPE, 0, 0, 0xFFFFFFFFu, LK_CONTENT, 0, 0xFFFFFFFFu, LK_CONTENT);
  tms_KeyListAheadUp(type, KK_BLOCK_OF_TYPE, 100, 0xFFFFFFF0u, 0xFFFFFFFFu, 0xFFFF, 400, 100, 0xFFFF);
  tms_KeyListAheadUp(type, KK_ATTRIBUTE, 16, 0, 64, TMS_LINK_KIND_NONE, 0, 64, TMS_LINK_KIND_NONE);
  tms_KeyListAheadUp(0, KK_BLOCK_OF_TYPE, 16, 0, 64, LK_CONTENT, 0, 64, LK_CONTENT);
  for (auto step : {&WalkAhead::taskStep, &WalkAhead::typeStep, &WalkAhead::typeListStep, &WalkAhead::chartStep,
                    &WalkAhead::typeListReadStep}) {
    tvtest::Tx tx(TM_READ);
    std::vector<std::uint64_t> got;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t item = 0;
      const std::uint32_t e = (this->*step)(mode, tx.h(), &item);
      if (e != RES_OK && e != RES_LAST_ITEM) break;
      got.push_back(item);
      // A hint about an item no walk is at, between two steps.
      tms_KeyWalkAhead(type, KK_BLOCK_OF_TYPE, blocks[5 - got.size() % 6], 0xFFFFFFFFu);
      tms_KeyWalkAheadRecord(type, KK_BLOCK_OF_TYPE, blocks[got.size() % 6], 0, 0xFFFFFFFFu);
      tms_KeyListAheadUp(type, KK_BLOCK_OF_TYPE, static_cast<std::uint32_t>(got.size()), 0, 0xFFFFFFFFu, LK_CONTENT,
                         0, 0xFFFFFFFFu, LK_CONTENT);
      tms_KeyWalkAheadEntries(type, KK_BLOCK_OF_TYPE, blocks[(got.size() + 2) % 6]);
      if (e == RES_LAST_ITEM) break;
    }
    EXPECT_EQ(got, blocks);
  }
}

}  // namespace
}  // namespace walk_ahead_test
