// The readers of chart objects that wait for placement: unplaced and virtual
// objects over the charts of a CPU and in one chart.
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <morrin/charts/placement.h>
#include <records/block.h>
#include <records/jix_body.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace placement_readers_test {
namespace {

using tvtest::read;
// Transaction argument of the reader calls below. No handle from a tvtest::Tx goes to them; the
// helpers open and commit their own transactions before a reader is called.
constexpr TvTransaction kOwn = 0xFFFF;

// Every test starts from a plant with one CPU and a block type with one input and one output. The
// tests fill charts, walk them and compare the (chart, object) pairs delivered.
class PlacementReaders : public tvtest::Fixture {
 protected:
  // The order matters: the block type is made in plant.cpu, so the plant has to exist first.
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("AND").c_str(), {{"IN"}}, {{"OUT"}});
  }
  // The CPU walk delivers a nested chart under this id and not under its chart id, so expected
  // pairs name bodyOf(a1) where a1 is the chart. The counters for placement sit on the body as
  // well.
  static std::uint64_t bodyOf(std::uint64_t c) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t b = 0;
    srv_ReplicationIdGet(tx.h(), c, &b);
    return b;
  }
  // Marks a placed block virtual and counts its chart anew.
  static void makeVirtual(std::uint64_t chart, std::uint64_t block) {
    // Marker and recount share one transaction, so a reader sees both or neither. The recount
    // takes the chart's body, not the chart. A failed ASSERT leaves only this helper: the
    // transaction is not committed and the calling test goes on.
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(tms_ObjectWrite(tx.h(), block, &w), 0u);
    talvex::rec::block::marker.set(w, 1);
    std::uint64_t body = 0;
    srv_ReplicationIdGet(tx.h(), chart, &body);
    ASSERT_EQ(srv_PlacementRecount(tx.h(), body), 0u);
    tx.commit();
  }
  using Pair = std::pair<std::uint64_t, std::uint64_t>;  // chart, object
  // The whole CPU walk; the end word is kept in end.
  std::vector<Pair> walkCpu(tvtest::Word* end, std::vector<std::uint32_t>* codes = nullptr) {
    std::vector<Pair> out;
    TvObjectId c = 0, o = 0;  // the chart output is written when the walk reaches a chart
    // The first call starts the walk and later ones continue it with the same c and o. The bound
    // of 100 steps turns a walk that never ends into a test failure instead of a hang.
    for (int mode = MODE_FIRST, n = 0; n < 100; mode = MODE_NEXT, ++n) {
      OutPosUndefObject rec;
      auto w = read(jix_CpuJixObjectsPosUndefGet(mode, plant.cpu, &c, &o, &rec, kOwn));
      // Two words come with an object: 0 and RES_LAST_ITEM_BLOCK. Any other word stops the loop, a
      // failure just as much as the regular end, so callers have to check end->id themselves.
      if (w.id != 0 && w.id != RES_LAST_ITEM_BLOCK) {
        *end = w;
        endChart = c;
        return out;
      }
      // Holds the words of delivered objects only. The word that ends the walk goes to end and is
      // not in this list, so codes and pairs have the same length.
      if (codes) codes->push_back(w.id);
      out.emplace_back(c, o);
      EXPECT_EQ(rec.object, o);
    }
    // Reached after 100 delivered objects without an end. Neither end nor endChart has been
    // written by this walk then.
    ADD_FAILURE() << "the walk did not end";
    return out;
  }

  tvtest::Plant plant;
  std::uint64_t type = 0;
  // The 99 is no expected result: a later check for 0 can pass only once walkCpu has stored an
  // end.
  TvObjectId endChart = 99;  // the chart output as the last walk ended
};

// Four charts cover the cases: A has an unplaced block and an unplaced sub-chart, A1 an unplaced
// block, B only a placed block, and C a placed block marked virtual. B must therefore be missing
// from the result.
TEST_F(PlacementReaders, CpuWalkListsExactlyTheUnplacedAndVirtualObjectsOfEveryChart) {
  std::uint64_t a = tvtest::makeChart(plant.cpu, "A");
  std::uint64_t a1 = tvtest::makeChart(plant.cpu, "A1", a);
  std::uint64_t b = tvtest::makeChart(plant.cpu, "B");
  std::uint64_t c = tvtest::makeChart(plant.cpu, "C");
  std::uint64_t aU = tvtest::makeBlock(a, type, "AU", 0, 0, 0);
  tvtest::makeBlock(a, type, "AP", 0, 5, 5);
  // Position 0, 3 still counts as unplaced: the zero in x decides, although y is set.
  std::uint64_t a1U = tvtest::makeBlock(a1, type, "A1U", 0, 0, 3);
  tvtest::makeBlock(b, type, "BP", 0, 5, 5);
  std::uint64_t cV = tvtest::makeBlock(c, type, "CV", 0, 7, 7);  // placed, but virtual
  makeVirtual(c, cV);

  tvtest::Word end{};
  std::vector<std::uint32_t> codes;
  std::vector<Pair> got = walkCpu(&end, &codes);
  // A1 was made without a position: it is an unplaced object of A.
  std::set<Pair> want{{a, bodyOf(a1)}, {a, aU}, {a1, a1U}, {c, cV}};
  // Compared as sets, since the order in the middle of the walk is not what is tested here. A set
  // would hide an object delivered twice, which is why the sizes are compared too.
  EXPECT_EQ(std::set<Pair>(got.begin(), got.end()), want);
  EXPECT_EQ(got.size(), want.size());  // each once
  EXPECT_EQ(end.id, RES_NO_BLOCK);
  EXPECT_EQ(end.location, 11);
  EXPECT_EQ(endChart, 0u) << "the end names no chart";
  // C is the last chart of the project's chart list: its last object says so.
  ASSERT_FALSE(codes.empty());
  // This word still delivers an object. The end itself comes one call later as RES_NO_BLOCK, so a
  // caller must handle the object before it stops.
  EXPECT_EQ(codes.back(), RES_LAST_ITEM_BLOCK);

  // What one delivered object carries.
  TvObjectId ch = 0, o = 0;
  OutPosUndefObject rec;
  // MODE_FIRST with fresh outputs starts over after the finished walk. The first object is the
  // sub-chart A1 by its body, ahead of the block AU in the same chart.
  ASSERT_EQ(read(jix_CpuJixObjectsPosUndefGet(MODE_FIRST, plant.cpu, &ch, &o, &rec, kOwn)).id, 0u);
  EXPECT_EQ(ch, a);
  EXPECT_EQ(o, bodyOf(a1));
  EXPECT_STREQ(rec.name, "A1");
  EXPECT_STREQ(rec.chartName, "A");
  EXPECT_EQ(rec.kind, OK_JIX_BODY);
  // 1 stands for an unplaced object here; the virtual block in the chart walk test below carries
  // 2.
  EXPECT_EQ(rec.flags, 1u);
  EXPECT_EQ(rec.posX, 0u);
  EXPECT_NE(std::string(rec.objectPath).find("A"), std::string::npos);
  EXPECT_NE(std::string(rec.logicalPath), "");
}

TEST_F(PlacementReaders, CpuWalkWithNothingToPlaceEndsAtOnceAndStaysEnded) {
  std::uint64_t a = tvtest::makeChart(plant.cpu, "A");
  tvtest::makeBlock(a, type, "AP", 0, 5, 5);
  // Values no walk would leave behind, so the 0 in ch afterwards shows that the end clears the
  // chart output.
  TvObjectId ch = 77, o = 88;
  OutPosUndefObject rec;
  auto w = read(jix_CpuJixObjectsPosUndefGet(MODE_FIRST, plant.cpu, &ch, &o, &rec, kOwn));
  EXPECT_EQ(w.id, RES_NO_BLOCK);
  EXPECT_EQ(w.location, 11);
  EXPECT_EQ(w.function, 0x10320);
  EXPECT_EQ(ch, 0u) << "the end names no chart";
  // New values again, to show that the next call leaves both outputs untouched.
  ch = 5, o = 6;
  // A further call answers 0, the same word as for a delivered object. A loop must therefore stop
  // at the first RES_NO_BLOCK and not call again. The chart walk differs: it repeats RES_NO_BLOCK.
  w = read(jix_CpuJixObjectsPosUndefGet(MODE_NEXT, plant.cpu, &ch, &o, &rec, kOwn));
  EXPECT_EQ(w.id, 0u);  // after the end: nothing delivered, outputs as they were
  EXPECT_EQ(ch, 5u);
  EXPECT_EQ(o, 6u);
}

TEST_F(PlacementReaders, CpuWalkEndsWithoutAChartAlsoWhenTheLastListedChartIsNested) {
  // The project's chart list ends with Z, a sub-chart the walk reaches
  // through A and passes over in the list.
  std::uint64_t a = tvtest::makeChart(plant.cpu, "A");
  std::uint64_t z = tvtest::makeChart(plant.cpu, "Z", a);
  tvtest::Word end{};
  std::vector<Pair> got = walkCpu(&end);
  // Z holds nothing itself, but it has no position in A, so its body is the single object,
  // reported under A. Comparing vectors also rules out a second delivery through the chart list.
  EXPECT_EQ(got, (std::vector<Pair>{{a, bodyOf(z)}}));
  EXPECT_EQ(end.id, RES_NO_BLOCK);
  EXPECT_EQ(endChart, 0u) << "the end names no chart";
}

TEST_F(PlacementReaders, CpuWalkDrainsCountsThatPromiseMoreThanTheChartHolds) {
  std::uint64_t a = tvtest::makeChart(plant.cpu, "A");
  std::uint64_t b = tvtest::makeChart(plant.cpu, "B");
  std::uint64_t aU = tvtest::makeBlock(a, type, "AU", 0, 0, 0);
  std::uint64_t bU = tvtest::makeBlock(b, type, "BU", 0, 0, 0);
  {
    tvtest::Tx tx;
    void* w = nullptr;
    // The body of A now claims 4 unplaced objects while the chart holds one, AU.
    ASSERT_EQ(tms_ObjectWrite(tx.h(), bodyOf(a), &w), 0u);
    talvex::rec::jix_body::unplacedCount.set(w, 4);
    tx.commit();
  }
  tvtest::Word end{};
  std::vector<Pair> got = walkCpu(&end);
  // AU comes once and the walk moves on to B: the three objects that are counted but not there
  // neither repeat AU nor end the walk early.
  EXPECT_EQ(got, (std::vector<Pair>{{a, aU}, {b, bU}}));
  EXPECT_EQ(end.id, RES_NO_BLOCK);
}

TEST_F(PlacementReaders, CpuReadersRefuseAnotherKindAndKeepTheFailingStep) {
  std::uint64_t a = tvtest::makeChart(plant.cpu, "A");
  tvtest::makeBlock(a, type, "AU", 0, 0, 0);
  TvObjectId ch = 0, o = 0;
  OutPosUndefObject rec;
  // A chart id where a CPU id is due. The check below gets the project id and refuses it with the
  // same word and location.
  auto w = read(jix_CpuJixObjectsPosUndefGet(MODE_FIRST, a, &ch, &o, &rec, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 4);
  std::int32_t found = 9;
  w = read(jix_CpuJixObjectsPosUndefCheck(plant.project, &found, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 4);
  EXPECT_EQ(found, 0);
  // The first srv_JixObjectGet call fails from here on. The CPU id is valid this time, so the walk
  // gets as far as reading the object AU before it stops.
  morrin_ctl_FailCall("srv_JixObjectGet", 1, RES_NO_MEMORY);
  w = read(jix_CpuJixObjectsPosUndefGet(MODE_FIRST, plant.cpu, &ch, &o, &rec, kOwn));
  EXPECT_EQ(w.id, RES_NO_MEMORY);  // the callee's word, at the failing step
  EXPECT_EQ(w.location, 22);
}

TEST_F(PlacementReaders, CheckFindsAChartWithUnplacedOrVirtualObjects) {
  std::uint64_t a = tvtest::makeChart(plant.cpu, "A");
  std::uint64_t a1 = tvtest::makeChart(plant.cpu, "A1", a);
  // Without a position A1 would itself be an unplaced object of A, and the check would find
  // something before any case has run.
  JixPosition placed{3, 3, 0};
  ASSERT_EQ(jix_BlockPosSet(a1, &placed, kOwn), 0u);
  tvtest::makeBlock(a, type, "AP", 0, 5, 5);
  std::int32_t found = 9;
  auto w = read(jix_CpuJixObjectsPosUndefCheck(plant.cpu, &found, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(found, 0);
  struct Case {
    const char* what;
    std::uint16_t x;
    bool makeVirtual;
  };
  // Both blocks lie at y 4. The first has x 0 and is unplaced as made; the second has x 4, so only
  // the virtual marker can make the check find it.
  for (Case k : {Case{"unplaced in a sub-chart", 0, false}, Case{"virtual in a sub-chart", 4, true}}) {
    SCOPED_TRACE(k.what);
    std::uint64_t blk = tvtest::makeBlock(a1, type, tvtest::uniqueName("S").c_str(), 0, k.x, 4);
    if (k.makeVirtual) makeVirtual(a1, blk);
    found = 0;
    w = read(jix_CpuJixObjectsPosUndefCheck(plant.cpu, &found, kOwn));
    EXPECT_EQ(w.id, 0u);
    EXPECT_EQ(found, 1);
    // Removes the block and recounts the sub-chart, so that the virtual case is not answered by
    // what the unplaced case left behind.
    tvtest::Tx tx;
    ASSERT_EQ(srv_BlockDelete(tx.h(), blk), 0u);
    ASSERT_EQ(srv_PlacementRecount(tx.h(), bodyOf(a1)), 0u);
    tx.commit();
  }
}

TEST_F(PlacementReaders, ChartWalkDeliversItsUnplacedAndVirtualBlocksOnly) {
  std::uint64_t a = tvtest::makeChart(plant.cpu, "A");
  tvtest::makeChart(plant.cpu, "A1", a);  // a nested chart is no block
  std::uint64_t u = tvtest::makeBlock(a, type, "U", 0, 0, 2);
  tvtest::makeBlock(a, type, "P", 0, 5, 5);
  std::uint64_t v = tvtest::makeBlock(a, type, "V", 0, 6, 6);
  // The recount inside makeVirtual comes after U, P and V exist, so the chart's counts cover all
  // of them.
  makeVirtual(a, v);
  TvObjectId o = 0;
  OutPosUndefObject rec;
  auto w = read(jix_BlocksPosUndefOrVirtualGet(MODE_FIRST, a, &o, &rec, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(o, u);
  EXPECT_STREQ(rec.name, "U");
  EXPECT_STREQ(rec.objectPath, "");  // the CPU walk alone gives paths
  // V is the last match, so its word is RES_LAST_ITEM_BLOCK although the object and its record are
  // delivered. It keeps its real position, x 6, and only the flags tell that it is virtual.
  w = read(jix_BlocksPosUndefOrVirtualGet(MODE_NEXT, a, &o, &rec, kOwn));
  EXPECT_EQ(w.id, RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(w.location, 32);
  EXPECT_EQ(o, v);
  EXPECT_EQ(rec.flags, 2u);
  EXPECT_EQ(rec.posX, 6u);
  for (int i = 0; i < 2; ++i) {  // the end, again on a further call
    w = read(jix_BlocksPosUndefOrVirtualGet(MODE_NEXT, a, &o, &rec, kOwn));
    EXPECT_EQ(w.id, RES_NO_BLOCK);
    EXPECT_EQ(w.location, 34);
  }
}

TEST_F(PlacementReaders, ChartWalkEndsAtOnceWithoutSuchBlocksAndRefusesANonChart) {
  std::uint64_t a = tvtest::makeChart(plant.cpu, "A");
  std::uint64_t p = tvtest::makeBlock(a, type, "P", 0, 5, 5);
  TvObjectId o = 0;
  OutPosUndefObject rec;
  auto w = read(jix_BlocksPosUndefOrVirtualGet(MODE_FIRST, a, &o, &rec, kOwn));
  EXPECT_EQ(w.id, RES_NO_BLOCK);
  EXPECT_EQ(w.location, 34);
  EXPECT_EQ(w.function, 0x101B8);
  // A block id where a chart id is due is refused at location 2, before any walk; the empty chart
  // above gets as far as location 34.
  w = read(jix_BlocksPosUndefOrVirtualGet(MODE_FIRST, p, &o, &rec, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CHART);
  EXPECT_EQ(w.location, 2);
}

}  // namespace
}  // namespace placement_readers_test
