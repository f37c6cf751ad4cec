// Block and chart queries: the charts below a start object, parents and charts
// of chart objects, the chart an object lies in, block-type summaries,
// resources, runtime groups and the chart-number maximum.
#include <cstring>
#include <string>
#include <vector>

#include <morrin/client/selection.h>
#include <records/block_type.h>
#include <records/para_type.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace queries_charts_test {
namespace {

using tvtest::read;

// Each test gets a new plant and a block type SUM with the inputs A and B and the output Q. Tests
// use these pin names to find parameters for connections and parent questions.
class Queries : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    type = tvtest::makeBlockType(plant.cpu, "SUM", {{"A"}, {"B"}}, {{"Q"}});
  }
  // Every chart jix_ChartsGet delivers from a start, with the last code seen.
  std::vector<std::uint64_t> charts(std::uint64_t start, std::uint32_t* lastCode = nullptr) {
    // Collects charts until the reader answers RES_NO_CHART. Unlike a plain end flag,
    // RES_LAST_CHART comes together with the last chart, so that chart is stored before the loop
    // asks once more. A start without charts leaves lastCode as the caller set it.
    std::vector<std::uint64_t> out;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      // Record and chart are new in each round, so nothing from the previous step is handed back
      // to the reader; only mode and start tell it to go on.
      OutJixChart record;
      TvObjectId chart = 0;
      TvResult r = jix_ChartsGet(mode, start, &record, &chart, TV_OWN_TRANSACTION);
      std::uint32_t id = read(r).id;
      if (id == RES_NO_CHART) {
        EXPECT_EQ(chart, 0u);
        break;
      }
      EXPECT_TRUE(id == RES_OK || id == RES_LAST_CHART) << std::hex << id;
      // The expectation above only records a failure. This break is needed as well, since a
      // failure that keeps coming would otherwise loop forever.
      if (id != RES_OK && id != RES_LAST_CHART) break;
      if (lastCode) *lastCode = id;
      out.push_back(chart);
    }
    return out;
  }
  tvtest::Plant plant;
  std::uint64_t type = 0;
};

TEST_F(Queries, ChartsOfACpuOfAFolderAndOfAChart) {
  // The arguments after the name are the parent chart, the kind and the comment; 0 means no
  // parent. The record read below returns the kind 1 and the comment "first".
  std::uint64_t a = tvtest::makeChart(plant.cpu, "A", 0, 1, "first");
  std::uint64_t b = tvtest::makeChart(plant.cpu, "B");
  std::uint64_t nested = tvtest::makeChart(plant.cpu, "N", a);
  std::uint32_t last = 0;
  // The order counts here. N comes third, behind B, and not right after its parent A, and it is
  // the one that carries RES_LAST_CHART.
  EXPECT_EQ(charts(plant.cpu, &last), (std::vector<std::uint64_t>{a, b, nested}));
  EXPECT_EQ(last, RES_LAST_CHART);
  // Started from a chart, the reader gives the charts below it and not the start itself.
  EXPECT_EQ(charts(a), std::vector<std::uint64_t>{nested});

  OutJixChart record;
  TvObjectId chart = 0;
  ASSERT_EQ(jix_ChartsGet(MODE_FIRST, plant.cpu, &record, &chart, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(chart, a);
  EXPECT_STREQ(record.name, "A");
  EXPECT_STREQ(record.comment, "first");
  EXPECT_EQ(record.kind, 1);
  // Set because N lies in A.
  EXPECT_EQ(record.hasSubCharts, 1);
  EXPECT_EQ(record.hasPtvType, 0);

  ASSERT_EQ(gl_HierCreate(plant.project, "F", plant.project, 0, TV_OWN_TRANSACTION), 0u);
  HierCursor cursor{};
  TvObjectId folder = 0;
  OutObject o;
  // gl_HierCreate hands back no id, so the new folder is fetched as the first one below the
  // project.
  gl_HiersGet(MODE_FIRST, plant.project, 4, &cursor, &folder, &o, TV_OWN_TRANSACTION);
  ASSERT_EQ(gl_ObjectHierAssign(b, folder, TV_OWN_TRANSACTION), 0u);
  // Only B was assigned to the folder, so neither A nor N may show up.
  EXPECT_EQ(charts(folder), std::vector<std::uint64_t>{b});

  // A block type is no valid start; the refusal comes at location 2.
  TvResult r = jix_ChartsGet(MODE_FIRST, type, &record, &chart, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_SCOPE);
  EXPECT_EQ(read(r).location, 2);
}

TEST_F(Queries, ParentsAndChartsOfObjectsInNestedCharts) {
  std::uint64_t top = tvtest::makeChart(plant.cpu, "Top");
  std::uint64_t nested = tvtest::makeChart(plant.cpu, "Inner", top);
  // Two levels are needed to tell the questions apart: S0 lies directly in Top, S1 in Inner, which
  // lies in Top.
  std::uint64_t outerBlock = tvtest::makeBlock(top, type, "S0");
  std::uint64_t block = tvtest::makeBlock(nested, type, "S1");
  std::uint64_t para = tvtest::paraOf(block, "A");

  TvObjectId parent = 0;
  // A top-level chart has no parent, and the reader answers with a word other than 0 instead of an
  // id of 0.
  TvResult r = jix_ObjectParentGet(top, &parent, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, 27u);
  EXPECT_EQ(read(r).location, 18);
  struct Case {
    // A chart of 0 means that jix_ChartIdGet is not asked for this row.
    std::uint64_t object, parent, chart;
  } cases[] = {
      {block, nested, top},     // a block of a nested chart: the chart holding the nested one
      {para, block, nested},    // a parameter of that block: the block's chart
      {outerBlock, top, top},   // a block of a top-level chart: that chart
      {nested, top, 0},         // a nested chart's parent is its parent chart
  };
  for (const Case& c : cases) {
    ASSERT_EQ(jix_ObjectParentGet(c.object, &parent, TV_OWN_TRANSACTION), 0u);
    EXPECT_EQ(parent, c.parent);
    if (!c.chart) continue;
    TvObjectId chart = 0;
    // The answer depends on the kind of object asked about. For the block S1 it is Top, the chart
    // around Inner, while for S1's own parameter A it is Inner, one level lower.
    ASSERT_EQ(jix_ChartIdGet(c.object, &chart, TV_OWN_TRANSACTION), 0u);
    EXPECT_EQ(chart, c.chart);
  }
  TvObjectId chart = 0;
  // Top lies in no other chart, so there is no chart to name and the question is refused.
  r = jix_ChartIdGet(top, &chart, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).location, 11);
}

TEST_F(Queries, BlockHierarchyNamesTheChartAndItsLogicalPath) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Line");
  std::uint64_t block = tvtest::makeBlock(chart, type, "S");
  OutBlockHier out;
  ASSERT_EQ(jix_BlockHierGet(block, &out, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(out.chartName, "Line");
  OutHierPath logical;
  // The expected path is read from the chart itself, so the test does not depend on how a path is
  // written.
  ASSERT_EQ(gl_HierGet(chart, &logical, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(out.logicalPath, logical.path);
  // A top-level chart has no chart above it.
  TvResult r = jix_BlockHierGet(chart, &out, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, TMS_NO_PARENT);
  EXPECT_EQ(read(r).location, 13);
  r = jix_BlockHierGet(type, &out, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_BLOCK);
}

TEST_F(Queries, BlockTypeSummaryCountsMultiPinInputsOnlyWhenTheTypeAsks) {
  // A type of its own, because the test changes its member and its flag.
  std::uint64_t multi = tvtest::makeBlockType(plant.cpu, "OR4", {{"IN"}}, {{"Q"}});
  {
    tvtest::Tx tx;
    std::uint8_t cursor[16] = {};
    std::uint64_t member = 0;
    // MODE_FIRST with a zeroed cursor gives the first member linked to the type; that member is
    // made a visible multi-pin with 4 pins.
    ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_TYPE_MEMBER, multi, cursor, &member)), 0u);
    void* p = nullptr;
    tms_ObjectWrite(tx.h(), member, &p);
    talvex::rec::para_type::multiPin.set(p, 1);
    talvex::rec::para_type::visible.set(p, 1);
    talvex::rec::para_type::pinCount.set(p, 4);
    tx.commit();
  }
  OutJixBlockType out;
  ASSERT_EQ(jix_BlockTypeGet(multi, &out, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(out.typeName, "OR4");
  // Baseline taken while flagC is still unset: the member's 4 pins are already stored, but the
  // type does not ask for them yet.
  std::uint16_t plain = out.ioExtent3;
  {
    tvtest::Tx tx;
    void* p = nullptr;
    tms_ObjectWrite(tx.h(), multi, &p);
    // The switch under test. Nothing on the member changes between the two reads, so a different
    // extent can come only from this flag.
    talvex::rec::block_type::flagC.set(p, 1);
    tx.commit();
  }
  ASSERT_EQ(jix_BlockTypeGet(multi, &out, TV_OWN_TRANSACTION), 0u);
  // The member counts once in the baseline and 4 times now, which adds 4 - 1 = 3.
  EXPECT_EQ(out.ioExtent3, plain + 3);
  TvResult r = jix_BlockTypeGet(plant.cpu, &out, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_BLOCK_TYPE);
}

TEST_F(Queries, ExternalConnectionsOfAChartWithoutAny) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "E");
  tvtest::makeBlock(chart, type, "S");
  // Starts at -1 so that the 0 below must have been written by the reader.
  std::int32_t external = -1;
  ASSERT_EQ(jix_ConnectExtFind(chart, &external, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(external, 0);
  TvResult r = jix_ConnectExtFind(type, &external, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, TMS_INVERSE_NONE);
  EXPECT_EQ(read(r).location, 5);
  EXPECT_EQ(external, 0);
}

TEST_F(Queries, ResourcesGroupsAndChartNumberMaximum) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "R");
  // The last argument is the chart number 3, which the maximum at the end of the test relies on.
  std::uint64_t block = tvtest::makeBlock(chart, type, "S", 3);
  OutBlockResrc res;
  // Fills the record with a visible character, so the empty blockResource shows that the reader
  // clears it even though it refuses the chart.
  std::memset(&res, 0x41, sizeof res);
  TvResult r = jix_BlockResrcGet(chart, &res, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NO_BLOCK);
  EXPECT_STREQ(res.blockResource, "");
  EXPECT_EQ(jix_BlockResrcGet(block, &res, TV_OWN_TRANSACTION), 0u);

  TvObjectId task = 0, group = 99;
  ASSERT_EQ(gl_AsTaskIdGet(plant.cpu, "CYCLE", &task, TV_OWN_TRANSACTION), 0u);
  // The task is valid but the block is in no group of it: the word is 21 and the output is cleared
  // from 99 to 0. With a block id in place of the task the answer is RES_NOT_AS_TASK instead.
  r = jix_GroupIdGet(block, task, &group, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, 21u);
  EXPECT_EQ(group, 0u);
  r = jix_GroupIdGet(block, block, &group, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_AS_TASK);

  std::uint16_t maximum = 0;
  std::int32_t enumEnabled = -1;
  // enumEnabled starts at -1 so that the 0 is known to come from the reader.
  ASSERT_EQ(jix_ChartNumberMaxGet(chart, &maximum, &enumEnabled, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(maximum, 3);  // raised by the block on chart number 3
  EXPECT_EQ(enumEnabled, 0);
  r = jix_ChartNumberMaxGet(block, &maximum, &enumEnabled, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_CHART);
}

// A chart's external connections are those of everything it holds, whatever
// the editor has selected elsewhere; a connection that cannot be read fails
// the question.
TEST_F(Queries, ExternalConnectionsOfAChartAreItsOwnWhateverIsSelected) {
  // LONE has a block without connections. LEFT and RIGHT are joined by one connection from output
  // Q of A1 to input A of B1, which leaves the chart but stays in the CPU.
  std::uint64_t lone = tvtest::makeChart(plant.cpu, "LONE");
  tvtest::makeBlock(lone, type, "S");
  std::uint64_t left = tvtest::makeChart(plant.cpu, "LEFT");
  std::uint64_t right = tvtest::makeChart(plant.cpu, "RIGHT");
  std::uint64_t a = tvtest::makeBlock(left, type, "A1");
  std::uint64_t b = tvtest::makeBlock(right, type, "B1");
  tvtest::connect(tvtest::paraOf(a, "Q"), tvtest::paraOf(b, "A"));
  struct Case {
    const char* what;
    std::uint64_t selected;  // 0: nothing selected
  } cases[] = {{"nothing selected", 0}, {"a connected block of another chart selected", a}};
  for (const Case& k : cases) {
    {
      // Each case starts from an empty selection, committed before the next call, so nothing
      // selected earlier can influence the answer.
      tvtest::Tx tx;
      ASSERT_EQ(read(srv_ObjectSelectionReset(tx.h())).id, 0u);
      tx.commit();
    }
    if (k.selected) {
      ASSERT_EQ(read(gl_ObjectSelect(1, k.selected, TV_OWN_TRANSACTION)).id, 0u) << k.what;
    }
    std::int32_t external = -1;
    // In the second case the selected block A1 is connected but lies in LEFT. An answer built from
    // the selection would be wrong here, since LONE has no connection.
    EXPECT_EQ(read(jix_ConnectExtFind(lone, &external, TV_OWN_TRANSACTION)).id, 0u) << k.what;
    EXPECT_EQ(external, 0) << k.what;
    for (std::uint64_t chart : {left, right}) {
      // Set back for each chart, so that the 0 is written by this call and not left from the one
      // before.
      external = -1;
      // Both ends of the connection give 130, not 0, while external stays 0. A caller must look at
      // the word and the flag together.
      EXPECT_EQ(read(jix_ConnectExtFind(chart, &external, TV_OWN_TRANSACTION)).id, 130u) << k.what;
      EXPECT_EQ(external, 0) << k.what << ": within the CPU";
    }
  }
  // A failed read of a connection's sink is the caller's failure.
  bool failedOnce = false;
  // Which tms_InverseLinkGet call reads the sink is not fixed here, so each round fails a
  // different one, from the first to the sixth. If the reader makes fewer calls than nth, the
  // fault does not strike and the normal 130 comes back.
  for (int nth = 1; nth <= 6; ++nth) {
    quassel_ctl_FailCall("tms_InverseLinkGet", nth, 0x60734);
    std::int32_t external = -1;
    tvtest::Word w = read(jix_ConnectExtFind(left, &external, TV_OWN_TRANSACTION));
    // Cleared before the checks so that the fault cannot reach the next round.
    quassel_ctl_Reset();
    EXPECT_TRUE(w.id == 130u || w.id == 0x60734u) << nth << ": " << std::hex << w.id;
    failedOnce = failedOnce || w.id == 0x60734u;
  }
  // Without this the loop would also pass if no round had hit a call, since 130 is accepted each
  // time.
  EXPECT_TRUE(failedOnce);
}

}  // namespace
}  // namespace queries_charts_test
