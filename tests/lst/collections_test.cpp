// Collections into a caller's vector: the charts a runtime group runs, and
// the blocks of a chart (all, those a group runs, or with nested charts in the
// group's run order).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <talvex/lst_lists.h>
#include <talvex/talvex.h>

#include "morrin/core/control.h"
#include "records/jix_body.h"
#include "records/proc_group.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/tasks.h"
#include "support/y5.h"

namespace collections_test {
namespace {

using tvtest::read;
// Checks two collectors, lst_Y5Chart4GroupGet and lst_Y5Blocks4ChartGet, against one small plant.
// The fixture builds charts, blocks and an empty runtime group G; the tests then put blocks and
// the SFC chart into run sequences, call a collector and compare its vector as a list of strings.
// Where run order counts, the order of the runBlock and runSfc calls fixes the expected list. Some
// tests reuse a vector, which also shows that a new call replaces the old entries.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// C1 holds B1, B2 and the nested chart IN with N1; C2 holds B3; S is an SFC chart. G starts empty
// under the task CYCLE, so whatever a test expects from G comes from its own run calls.
class Collections : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    cpu = y5.plant.cpu;
    pid = tvtest::makeBlockType(cpu, "PID", {{"SP", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
    c1 = tvtest::makeChart(cpu, "C1");
    c2 = tvtest::makeChart(cpu, "C2");
    b1 = tvtest::makeBlock(c1, pid, "B1");
    b2 = tvtest::makeBlock(c1, pid, "B2");
    inner = tvtest::makeChart(cpu, "IN", c1);
    n1 = tvtest::makeBlock(inner, pid, "N1");
    b3 = tvtest::makeBlock(c2, pid, "B3");
    sfc = tvtest::makeChart(cpu, "S", 0, 2);
    cycle = tvtest::taskOf(y5.program, "CYCLE");
    g = tvtest::makeRunGroup(cycle, "G");
  }
  void TearDown() override {
    // Drops a failure planted with morrin_ctl_FailCall before the base class tears down, so that
    // it cannot reach later calls.
    morrin_ctl_Reset();
    Fixture::TearDown();
  }
  // The byte sits in the record of the chart's body, not of the chart, so the body's id is fetched
  // first. Without the commit the write would be undone when tx goes out of scope.
  static void bodyBehaviour(std::uint64_t chart, std::uint8_t value) {
    tvtest::Tx tx;
    std::uint64_t body = 0;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), chart, &body)).id, 0u);
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), body, &r)).id, 0u);
    talvex::rec::jix_body::behaviour.set(r, value);
    tx.commit();
  }
  // Takes a block out of every run sequence it is in.
  static void uninstall(std::uint64_t block) {
    // Each pass deletes one element in a transaction of its own and starts again with MODE_FIRST
    // and a zeroed cursor, since the element just found is gone. Answers 0 and 165 both come with
    // an element to delete; only 35 ends the loop normally.
    for (;;) {
      tvtest::Tx tx;
      std::uint8_t cursor[16] = {};
      std::uint64_t element = 0;
      const std::uint32_t e = read(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_PROC_SEQ_ELEM, block, cursor, &element)).id;
      if (e == 35) return;  // in no run sequence
      ASSERT_TRUE(e == 0 || e == 165) << e;
      ASSERT_EQ(read(tms_ObjectDelete(tx.h(), element)).id, 0u);
      tx.commit();
    }
  }

  tvtest::Y5Plant y5;
  std::uint64_t cpu = 0, pid = 0, c1 = 0, c2 = 0, b1 = 0, b2 = 0, inner = 0, n1 = 0, b3 = 0, sfc = 0, cycle = 0,
                g = 0;
};

// The entries of a vector as "name:object:blockId:fBehaviour:listFlag".
std::vector<std::string> entries(LstBlockVector& v) {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < v.Size(); ++i) {
    const OutLstBlock& e = v.At(i);
    out.push_back(std::string(e.name) + ":" + std::to_string(e.chartId) + ":" + std::to_string(e.blockId) + ":" +
                  std::to_string(e.fBehaviour) + ":" + std::to_string(e.listFlag));
  }
  return out;
}
// A chart entry has block id 0 and list flag 1: chartEntry("C1", 5, 1) gives "C1:5:0:1:1".
std::string chartEntry(const char* name, std::uint64_t chart, int behaviour = 0) {
  return std::string(name) + ":" + std::to_string(chart) + ":0:" + std::to_string(behaviour) + ":1";
}
// A block entry carries the block's own id in chartId as well as in blockId, with list flag 0:
// blockEntry("B1", 7) gives "B1:7:7:0:0".
std::string blockEntry(const char* name, std::uint64_t block) {
  return std::string(name) + ":" + std::to_string(block) + ":" + std::to_string(block) + ":0:0";
}

TEST_F(Collections, ChartsOfAGroupOnceEachInTheOrderFirstMet) {
  bodyBehaviour(c1, 1);
  // The run order B1, N1, B3, B2, S meets the charts C1, C1, C2, C1, S, which leaves C1, C2, S.
  tvtest::runBlock(g, b1);
  tvtest::runBlock(g, n1);  // a nested chart's block: its top chart C1
  tvtest::runBlock(g, b3);
  tvtest::runBlock(g, b2);
  tvtest::runSfc(g, sfc);
  LstBlockVector v;
  OutLstBlock stale{};
  std::strcpy(stale.name, "OLD");
  // An entry from before the call, which must not show up in the result.
  v.Add(stale);
  tvtest::Word w = read(lst_Y5Chart4GroupGet(g, &v, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(entries(v), (std::vector<std::string>{chartEntry("C1", c1, 1), chartEntry("C2", c2), chartEntry("S", sfc)}));
}

TEST_F(Collections, AnEmptyGroupGivesItsOwnChart) {
  // None of the three groups runs anything, so the answer can come only from the group's name or
  // its record.
  const std::uint64_t named = tvtest::makeRunGroup(cycle, "CE");
  const std::uint64_t chartCe = tvtest::makeChart(cpu, "CE");
  const std::uint64_t referring = tvtest::makeRunGroup(cycle, "REF");
  {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), referring, &r)).id, 0u);
    // No chart is called REF, so C2 can be found only through this reference.
    talvex::rec::proc_group::chartRef.set(r, c2);
    tx.commit();
  }
  // With neither source the call still succeeds and leaves the vector empty.
  const std::uint64_t lonely = tvtest::makeRunGroup(cycle, "LONE");
  struct Case {
    const char* what;
    std::uint64_t group;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"a chart of the group's name", named, {chartEntry("CE", chartCe)}},
      {"the chart the group's record refers to", referring, {chartEntry("C2", c2)}},
      {"neither", lonely, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    LstBlockVector v;
    EXPECT_EQ(read(lst_Y5Chart4GroupGet(k.group, &v, kOwn)).id, 0u);
    EXPECT_EQ(entries(v), k.want);
  }
}

TEST_F(Collections, BlocksOfAChartInItsOwnOrder) {
  // An all-zero vector object is valid.
  alignas(LstBlockVector) unsigned char raw[sizeof(LstBlockVector)] = {};
  // No constructor runs on these bytes, and no destructor will either, hence the explicit Release
  // at the end.
  LstBlockVector& v = *reinterpret_cast<LstBlockVector*>(raw);
  ASSERT_EQ(read(lst_Y5Blocks4ChartGet(c1, 0, 0, &v, kOwn)).id, 0u);
  EXPECT_EQ(entries(v), (std::vector<std::string>{blockEntry("B1", b1), blockEntry("B2", b2)}));

  // With a group: only the blocks it runs.
  tvtest::runBlock(g, b2);
  // B1 is installed, but in the task and not in G: it is left out without an error, unlike B5
  // below.
  tvtest::runBlock(cycle, b1);
  ASSERT_EQ(read(lst_Y5Blocks4ChartGet(c1, g, 0, &v, kOwn)).id, 0u);
  EXPECT_EQ(entries(v), (std::vector<std::string>{blockEntry("B2", b2)}));

  // A block of the chart installed nowhere is refused; what was collected
  // before it stays.
  const std::uint64_t b5 = tvtest::makeBlock(c1, pid, "B5");
  // Removes any run element makeBlock gave the block; an installed B5 would only be skipped, as B1
  // is.
  uninstall(b5);
  tvtest::Word w = read(lst_Y5Blocks4ChartGet(c1, g, 0, &v, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 20);
  EXPECT_EQ(entries(v), (std::vector<std::string>{blockEntry("B2", b2)}));
  v.Release();
}

TEST_F(Collections, BlocksOfAChartAndItsNestedChartsInTheGroupsRunOrder) {
  // B3 comes first in G but belongs to C2, so it is left out. N1 stands before B2 because G runs
  // it first.
  tvtest::runBlock(g, b3);
  tvtest::runBlock(g, n1);
  tvtest::runBlock(g, b2);
  LstBlockVector v;
  ASSERT_EQ(read(lst_Y5Blocks4ChartGet(c1, g, 1, &v, kOwn)).id, 0u);
  EXPECT_EQ(entries(v), (std::vector<std::string>{blockEntry("N1", n1), blockEntry("B2", b2)}));

  // An SFC chart in the run sequence ends the collection as complete.
  tvtest::runSfc(g, sfc);
  // B1 is in C1 and in G, yet it is missing below because it runs after S.
  tvtest::runBlock(g, b1);
  ASSERT_EQ(read(lst_Y5Blocks4ChartGet(c1, g, 1, &v, kOwn)).id, 0u);
  EXPECT_EQ(entries(v), (std::vector<std::string>{blockEntry("N1", n1), blockEntry("B2", b2)}));

  // A failure of the group's reader is passed on, with the entries so far.
  morrin_ctl_FailCall("srv_ObjectProcSeqElemIdConvert", 3, 0x5000A);
  // The third conversion fails: B3 and N1 have passed by then, B2 has not, so N1 alone remains.
  tvtest::Word w = read(lst_Y5Blocks4ChartGet(c1, g, 1, &v, kOwn));
  EXPECT_EQ(w.id, 0x5000Au);
  EXPECT_EQ(w.location, 45);
  EXPECT_EQ(entries(v), (std::vector<std::string>{blockEntry("N1", n1)}));
  // So is a group argument that is no group.
  w = read(lst_Y5Blocks4ChartGet(c1, cycle, 1, &v, kOwn));
  EXPECT_EQ(w.id, RES_NOT_PROC_GROUP);
  EXPECT_EQ(w.location, 45);
  // Here the refusal comes before any entry is collected, and N1 from the previous call is gone
  // too.
  EXPECT_EQ(v.Size(), 0);
}

TEST_F(Collections, ManyEntriesGrowTheVector) {
  std::vector<std::string> want;
  // Every chart gets one block in G, so the charts are expected in the order they are made, K0 to
  // K11.
  for (int i = 0; i < 12; ++i) {
    const std::string name = "K" + std::to_string(i);
    const std::uint64_t chart = tvtest::makeChart(cpu, name.c_str());
    tvtest::runBlock(g, tvtest::makeBlock(chart, pid, "X"));
    want.push_back(chartEntry(name.c_str(), chart));
  }
  LstBlockVector v;
  ASSERT_EQ(read(lst_Y5Chart4GroupGet(g, &v, kOwn)).id, 0u);
  EXPECT_EQ(entries(v), want);
  // Room for all twelve entries must have been made by the collector, as the test reserves none.
  EXPECT_GE(v.capacity, 12);
}

}  // namespace
}  // namespace collections_test
