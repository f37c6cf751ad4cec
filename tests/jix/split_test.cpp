// Splitting a chart into nested charts, one per chart number.
#include <cstring>
#include <string>
#include <vector>

#include <morrin/charts/split.h>
#include <quassel.h>
#include <records/block.h>
#include <records/chart.h>
#include <records/jix_body.h>
#include <records/text_block.h>
#include <talvex/jix_tools.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/textblocks.h"

namespace split_test {
namespace {

using tvtest::read;
namespace rec = talvex::rec;

// A nested chart as nestedIn finds it. The table of expected values uses the type as well, with
// both ids 0, because they are not known beforehand and not compared.
struct Nested {
  std::string name;
  std::uint64_t chart, body;
  std::uint16_t x, y;
};

class Split : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    chart = tvtest::makeChart(plant.cpu, tvtest::uniqueName("C").c_str());
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("T").c_str(), {}, {});
    tvtest::Tx tx(TM_READ);
    srv_ReplicationIdGet(tx.h(), chart, &body);
  }
  // The nested charts in a body, in order.
  std::vector<Nested> nestedIn(std::uint64_t b) {
    // Walks the body's content and keeps the children that are bodies themselves, since a nested
    // chart hangs in its parent by its body. TMS_LINK_NONE comes without a child and ends the walk
    // at once; TMS_LINK_LAST comes with one, so it is tested after the child is taken.
    std::vector<Nested> out;
    tvtest::Tx tx(TM_READ);
    std::uint8_t cursor[16] = {};
    std::uint64_t child = 0;
    for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
      auto w = read(tms_PcLinkNext(tx.h(), mode, LK_CONTENT, b, cursor, &child));
      if (w.id == TMS_LINK_NONE) break;
      std::uint16_t kind = 0;
      tms_ObjectTypeGet(child, &kind);
      if (kind == OK_JIX_BODY) {
        const void* r = nullptr;
        tms_ObjectRead(tx.h(), child, &r);
        char name[23];
        rec::jix_body::name.get(r, name, sizeof name);
        std::uint64_t c = 0;
        // The call works in both directions: SetUp goes from chart to body with it, and here it
        // leads from the body to its chart.
        srv_ReplicationIdGet(tx.h(), child, &c);
        out.push_back({name, c, child, rec::jix_body::posX.get(r), rec::jix_body::posY.get(r)});
      }
      if (w.id == TMS_LINK_LAST) break;
    }
    return out;
  }
  // The link is a parameter because blocks hang on LK_CONTENT and text blocks on LK_TEXT_BLOCK.
  // The result is 0 if no parent is found.
  std::uint64_t parentBody(std::uint64_t object, std::uint16_t link) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t p = 0;
    tms_PcLinkParentGet(tx.h(), link, object, &p);
    return p;
  }
  // The field has to belong to the kind of object that `id` names, as nothing here checks it.
  std::uint16_t u16(std::uint64_t id, const rec::U16& f) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    tms_ObjectRead(tx.h(), id, &r);
    return f.get(r);
  }
  // An unplaced block gets position 0, 0, which the body counts in unplacedCount.
  std::uint64_t blockOn(std::uint16_t number, bool placed = true) {
    return tvtest::makeBlock(chart, type, tvtest::uniqueName("B").c_str(), number, placed ? 5 : 0, placed ? 5 : 0);
  }
  tvtest::Plant plant;
  std::uint64_t chart = 0, body = 0, type = 0;
};

TEST_F(Split, ChartNumbersZeroToTwoBecomeNestedChartsAToC) {
  std::uint64_t b0 = blockOn(0), b2 = blockOn(2), unplaced = blockOn(2, false);
  // Chart number 1 holds nothing but this text block, so chart B shows that a text block alone is
  // enough for a nested chart.
  std::uint64_t text1 = tvtest::makeTextBlock(chart, 1);
  ASSERT_EQ(u16(body, rec::jix_body::unplacedCount), 1);

  ASSERT_EQ(read(jix_Chart2SubMove(chart, 0, TV_OWN_TRANSACTION)).id, 0u);

  auto nested = nestedIn(body);
  ASSERT_EQ(nested.size(), 3u);
  // The number gives the letter and the place: x grows by 25 for each number, so number 2 becomes
  // C at 50 + 2 * 25 = 100.
  const Nested expect[] = {{"A", 0, 0, 50, 170}, {"B", 0, 0, 75, 170}, {"C", 0, 0, 100, 170}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(nested[i].name, expect[i].name);
    EXPECT_EQ(nested[i].x, expect[i].x);
    EXPECT_EQ(nested[i].y, expect[i].y);
  }
  EXPECT_EQ(parentBody(b0, LK_CONTENT), nested[0].body);
  EXPECT_EQ(parentBody(b2, LK_CONTENT), nested[2].body);
  EXPECT_EQ(parentBody(unplaced, LK_CONTENT), nested[2].body);
  EXPECT_EQ(parentBody(text1, LK_TEXT_BLOCK), nested[1].body);
  // Each nested chart starts its own numbering, so what lay on number 2 is on number 0 of C.
  for (std::uint64_t b : {b0, b2, unplaced}) EXPECT_EQ(u16(b, rec::block::chartNumber), 0);
  EXPECT_EQ(u16(text1, rec::text_block::chartNumber), 0);

  // The unplaced block is counted where it now lies.
  EXPECT_EQ(u16(body, rec::jix_body::unplacedCount), 0);
  EXPECT_EQ(u16(nested[2].body, rec::jix_body::unplacedCount), 1);
  EXPECT_EQ(u16(nested[0].body, rec::jix_body::unplacedCount), 0);
  // Only the nested charts are left, all on chart number 0.
  EXPECT_EQ(u16(chart, rec::chart::chartNumberMax), 0);
  EXPECT_EQ(u16(body, rec::jix_body::chartNumberMax), 0);
}

TEST_F(Split, AbortUndoesEverything) {
  blockOn(1);
  {
    tvtest::Tx tx;
    // The split answers 0 inside the caller's transaction, yet it lasts only if the caller
    // commits.
    ASSERT_EQ(read(jix_Chart2SubMove(chart, 0, tx.h())).id, 0u);
    tx.abort();
  }
  EXPECT_TRUE(nestedIn(body).empty());
}

TEST_F(Split, EveryChartOfTheCpuIsSplitOnceNotItsNewChartsAgain) {
  blockOn(0);
  // With 1 as the second argument the split covers the charts of the CPU. The nested chart A made
  // on the way is a chart too, and its block on number 0 would qualify it for a split of its own.
  ASSERT_EQ(read(jix_Chart2SubMove(chart, 1, TV_OWN_TRANSACTION)).id, 0u);
  auto nested = nestedIn(body);
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_TRUE(nestedIn(nested[0].body).empty());
}

TEST_F(Split, RefusalsChangeNothing) {
  // With A for number 0, Z stands for 25, so 26 is the first number without a letter.
  std::uint64_t b = blockOn(26);
  auto w = read(jix_Chart2SubMove(chart, 0, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_OUT_OF_RANGE);
  EXPECT_EQ(w.location, 6);
  EXPECT_TRUE(nestedIn(body).empty());
  EXPECT_EQ(parentBody(b, LK_CONTENT), body);

  // The second argument 2 answers 0 without splitting, and even the block on 26 draws no refusal.
  EXPECT_EQ(read(jix_Chart2SubMove(chart, 2, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_TRUE(nestedIn(body).empty());

  // A body is not accepted in place of its chart, although the two belong together.
  w = read(jix_Chart2SubMove(body, 0, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_CHART);
  EXPECT_EQ(w.location, 2);
}

TEST_F(Split, SplittingTwiceIsRefusedAndChangesNothing) {
  blockOn(0);
  ASSERT_EQ(read(jix_Chart2SubMove(chart, 0, TV_OWN_TRANSACTION)).id, 0u);
  // A second split would make another chart "A" in the project.
  auto w = read(jix_Chart2SubMove(chart, 0, TV_OWN_TRANSACTION));
  EXPECT_NE(w.id, 0u);
  EXPECT_EQ(w.location, 7);
  // The count is still that of the first split, so the refused one has left no half-made chart
  // behind.
  EXPECT_EQ(nestedIn(body).size(), 1u);
}

}  // namespace
}  // namespace split_test
