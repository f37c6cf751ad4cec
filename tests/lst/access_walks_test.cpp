// The parameter-access walks over chart and inter-controller connections: one
// callback per accessed parameter (or connection end) with the texts of both
// parties.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/runtime/ik_connections.h>
#include <morrin/sfc/sfc_elements.h>
#include <talvex/talvex.h>

#include "support/charts.h"
#include "support/connections.h"
#include "support/items.h"
#include "support/paras.h"
#include "support/tasks.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace access_walks_test {
namespace {

using tvtest::read;
// Runs the two parameter-access walks over small projects and compares what their callbacks
// receive. The fixtures build blocks and connections; a walk then calls collectChart or collectIk,
// which copy each pair of records into g_chart or g_ik and return g_answer. These are globals
// because the callbacks take no context argument, so SetUp clears them and a test that walks again
// over new data must clear them itself. Expected paths are read from the server by pathOf.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Keeps both records of one callback together, the accessed parameter and the party at the other
// end, so that a test can compare them after the walk.
struct Access {
  OutAccessPara para;
  OutAccess access;
};
// Holds the records in callback order, so its size is also the number of callbacks since the last
// clear.
std::vector<Access> g_chart;
struct IkAccess {
  OutIkAccessPara para;
  OutIkAccess access;
};
std::vector<IkAccess> g_ik;
// Returned by both collectors. With 0 the walk goes on; the tests use 1, 2 and 7 to end it.
int g_answer = 0;

// The record is stored before the answer is given, so a walk ended by its first callback still
// leaves one entry.
int collectChart(OutAccessPara* p, OutAccess* a) {
  g_chart.push_back({*p, *a});
  return g_answer;
}
int collectIk(OutIkAccessPara* p, OutIkAccess* a) {
  g_ik.push_back({*p, *a});
  return g_answer;
}

// Asks the server for the object's path instead of spelling it out, so the comparisons do not
// depend on how makePlant names things. A failed call is recorded as a test failure but the buffer
// is still returned, so the caller carries on.
std::string pathOf(std::uint64_t object) {
  tvtest::Tx tx(TM_READ);
  std::int32_t form = 2;
  char first[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, path[SRV_LOGICAL_PATH_SIZE] = {}, name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
  std::uint8_t flag = 0;
  EXPECT_EQ(read(srv_LogicalPathGet(tx.h(), object, &form, first, path, name, &flag, 1, 0)).id, 0u);
  return path;
}

// Prepares B1 and B2, two blocks of one type in the same chart, with nothing connected. Each test
// adds the connections it needs, so the number of expected callbacks follows from the test body
// alone.
class ChartAccessWalk : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // The globals outlive the fixture object; without this, records of an earlier test would be
    // counted in the sizes checked here.
    g_chart.clear();
    g_answer = 0;
    plant = tvtest::makePlant(CF_Y5);
    // Kept as a member because the owner type name in the records is compared with it.
    typeName = tvtest::uniqueName("T");
    type = tvtest::makeBlockType(plant.cpu, typeName.c_str(), {{"IN"}, {"IN2"}}, {{"OUT"}});
    chart = tvtest::makeChart(plant.cpu, "C");
    b1 = tvtest::makeBlock(chart, type, "B1");
    b2 = tvtest::makeBlock(chart, type, "B2");
  }
  tvtest::Plant plant;
  std::string typeName;
  std::uint64_t type = 0, chart = 0, b1 = 0, b2 = 0;
};

TEST_F(ChartAccessWalk, AFedInputIsReportedWithItsSource) {
  tvtest::connect(tvtest::paraOf(b1, "OUT"), tvtest::paraOf(b2, "IN"));
  ASSERT_EQ(read(lst_ParasWithJixAccessesTravers(plant.cpu, collectChart, kOwn)).id, RES_OK);
  // One callback: the unconnected pins and the feeding output give none.
  ASSERT_EQ(g_chart.size(), 1u);
  const OutAccessPara& p = g_chart[0].para;
  EXPECT_STREQ(p.name, "IN");
  EXPECT_EQ(p.ownerKind, 0);
  EXPECT_STREQ(p.ownerName, "B2");
  EXPECT_EQ(std::string(p.ownerTypeName), typeName);
  // The path is that of the chart holding the block; the block itself appears in ownerName.
  EXPECT_EQ(std::string(p.path), pathOf(chart));
  EXPECT_EQ(p.connectionSide, 0);
  const OutAccess& a = g_chart[0].access;
  EXPECT_EQ(a.accessKind, 0);
  EXPECT_EQ(a.accessorKind, 0);
  EXPECT_EQ(a.chartId, chart);
  EXPECT_STREQ(a.accessor.para.name, "OUT");
  EXPECT_STREQ(a.accessor.para.ownerName, "B1");
  EXPECT_EQ(a.accessor.para.ownerKind, 0);
  EXPECT_EQ(std::string(a.accessor.para.ownerTypeName), typeName);
  EXPECT_EQ(std::string(a.accessor.para.path), pathOf(chart));
}

TEST_F(ChartAccessWalk, NoConnectionNoCallbackAndRefusals) {
  EXPECT_EQ(read(lst_ParasWithJixAccessesTravers(plant.cpu, collectChart, kOwn)).id, RES_OK);
  EXPECT_TRUE(g_chart.empty());
  // A chart is refused with RES_NOT_CPU although it lies inside a CPU; the walk wants the CPU
  // itself.
  tvtest::Word w = read(lst_ParasWithJixAccessesTravers(chart, collectChart, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 3);
  // A Q2 CPU is walked like any other.
  tvtest::Plant q2 = tvtest::makePlant(CF_Q2);
  EXPECT_EQ(read(lst_ParasWithJixAccessesTravers(q2.cpu, collectChart, kOwn)).id, RES_OK);
}

TEST_F(ChartAccessWalk, CallbackAnswersEndTheWalk) {
  tvtest::connect(tvtest::paraOf(b1, "OUT"), tvtest::paraOf(b2, "IN"));
  tvtest::connect(tvtest::paraOf(b1, "OUT"), tvtest::paraOf(b2, "IN2"));
  // Two inputs are fed, so a walk that ignored the answer would give two callbacks; a size of 1
  // shows that it ended at the first. The values 1 and 2 are told apart as stopped and aborted,
  // while 7 is refused as an invalid answer. Each outcome has its own location.
  const struct {
    int answer;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {{1, RES_STOPPED, 21}, {2, RES_ABORTED, 22}, {7, RES_INVALID_VALUE, 23}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    g_chart.clear();
    g_answer = c.answer;
    tvtest::Word w = read(lst_ParasWithJixAccessesTravers(plant.cpu, collectChart, kOwn));
    EXPECT_EQ(w.id, c.id);
    EXPECT_EQ(w.location, c.location);
    EXPECT_EQ(g_chart.size(), 1u);
  }
}

TEST_F(ChartAccessWalk, FailedServerCallsEndTheWalk) {
  tvtest::connect(tvtest::paraOf(b1, "OUT"), tvtest::paraOf(b2, "IN"));
  // The first call of each function is made to fail. With one connection in the chart, each
  // failure comes before the callback, so nothing is collected. Location 23 is the one seen for an
  // invalid callback answer too, so the id is what tells the two apart.
  for (const char* f : {"srv_ParaCommGet", "srv_LogicalPathGet", "srv_ObjectSymbolicAddressGet", "srv_RootChartIdGet"}) {
    SCOPED_TRACE(f);
    g_chart.clear();
    morrin_ctl_FailCall(f, 1, RES_NO_MEMORY);
    tvtest::Word w = read(lst_ParasWithJixAccessesTravers(plant.cpu, collectChart, kOwn));
    // Lifts the injected failure before the checks, so it cannot reach the next round.
    morrin_ctl_Reset();
    EXPECT_EQ(w.id, RES_NO_MEMORY);
    EXPECT_EQ(w.location, 23);
    EXPECT_TRUE(g_chart.empty());
  }
}

TEST_F(ChartAccessWalk, NestedChartsBlockCarriesTheNestedAddress) {
  std::uint64_t nested = tvtest::makeChart(plant.cpu, "N", chart);
  std::uint64_t b3 = tvtest::makeBlock(nested, type, "B3");
  // The connection crosses a chart border: the source lies in C and the sink in N, so the two
  // paths must differ.
  tvtest::connect(tvtest::paraOf(b1, "OUT"), tvtest::paraOf(b3, "IN"));
  ASSERT_EQ(read(lst_ParasWithJixAccessesTravers(plant.cpu, collectChart, kOwn)).id, RES_OK);
  ASSERT_EQ(g_chart.size(), 1u);
  EXPECT_STREQ(g_chart[0].para.ownerName, "B3");
  // The nested chart's path is the outer one with its name appended after a backslash, while the
  // source's path below stays at the outer chart.
  EXPECT_EQ(std::string(g_chart[0].para.path), pathOf(chart) + "\\N");
  EXPECT_EQ(std::string(g_chart[0].access.accessor.para.path), pathOf(chart));
  // chartId goes with the accessor, here B1 in the outer chart, and not with the reported input in
  // N.
  EXPECT_EQ(g_chart[0].access.chartId, chart);
}

TEST_F(ChartAccessWalk, ChartInterfaceInputIsReportedOnBothSides) {
  // The chart's own input X feeds B2.IN inside the chart: X is reported as
  // the source of that connection (side 1) and B2.IN as its sink (side 0).
  std::uint64_t x = tvtest::makeInterfaceItem(chart, "X", 1, SRV_DT_BOOL);
  tvtest::wire(x, tvtest::paraOf(b2, "IN"));
  ASSERT_EQ(read(lst_ParasWithJixAccessesTravers(plant.cpu, collectChart, kOwn)).id, RES_OK);
  ASSERT_EQ(g_chart.size(), 2u);
  const Access* ofX = nullptr;
  const Access* ofIn = nullptr;
  // Sorts the two records by name, so the test does not depend on their order. If both had the
  // same name, one pointer would stay null and the assertion below would end the test before it is
  // used.
  for (const Access& a : g_chart) (std::string(a.para.name) == "X" ? ofX : ofIn) = &a;
  ASSERT_TRUE(ofX && ofIn);
  // X belongs to the root chart's body: kind 5, no owner name, no type name.
  EXPECT_EQ(ofX->para.ownerKind, 5);
  EXPECT_STREQ(ofX->para.ownerName, "");
  EXPECT_STREQ(ofX->para.ownerTypeName, "");
  EXPECT_EQ(ofX->para.connectionSide, 1);
  EXPECT_STREQ(ofX->access.accessor.para.name, "IN");
  EXPECT_STREQ(ofX->access.accessor.para.ownerName, "B2");
  EXPECT_STREQ(ofIn->para.name, "IN");
  EXPECT_EQ(ofIn->para.connectionSide, 0);
  EXPECT_STREQ(ofIn->access.accessor.para.name, "X");
  EXPECT_EQ(ofIn->access.accessor.para.ownerKind, 5);
  EXPECT_STREQ(ofIn->access.accessor.para.ownerName, "");
  EXPECT_EQ(std::string(ofIn->access.accessor.para.path), pathOf(chart));
}

TEST_F(ChartAccessWalk, StructureElementIsNamedByItsPathAndOwnedByTheRootParametersBlock) {
  // B2.IN becomes a structure of two input elements; B1.OUT feeds the second.
  std::uint64_t elementType = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("E").c_str(), {{"E"}}, {});
  std::vector<std::uint64_t> elements =
      tvtest::makeStructure(tvtest::paraOf(b2, "IN"), tvtest::paraTypeOf(elementType, "E"), 2);
  ASSERT_EQ(elements.size(), 2u);
  // Index 1 is the second element; the first stays unconnected.
  tvtest::connect(tvtest::paraOf(b1, "OUT"), elements[1]);
  ASSERT_EQ(read(lst_ParasWithJixAccessesTravers(plant.cpu, collectChart, kOwn)).id, RES_OK);
  // One record for the connected element: neither its unconnected neighbour nor the structure IN
  // as a whole adds another.
  ASSERT_EQ(g_chart.size(), 1u);
  const OutAccessPara& p = g_chart[0].para;
  char path[SRV_VAR_PATH_SIZE] = {};
  {
    tvtest::Tx tx(TM_READ);
    std::uint64_t owner = 0;
    std::uint16_t ownerKind = 0;
    ASSERT_EQ(read(srv_VarPathGet(tx.h(), elements[1], path, &owner, &ownerKind)).id, 0u);
  }
  // Without this check, two empty strings would pass the name comparison that follows.
  EXPECT_STRNE(path, "");
  EXPECT_STREQ(p.name, path);
  EXPECT_EQ(p.ownerKind, 0);
  // The owner is the block, not the structure that directly holds the element.
  EXPECT_STREQ(p.ownerName, "B2");
  EXPECT_EQ(std::string(p.ownerTypeName), typeName);
  EXPECT_STREQ(g_chart[0].access.accessor.para.name, "OUT");
}

// Sets up two CPUs in one project with one connection between them, from A1.OUT on CA to B1.IN on
// CB. The tests walk either CPU and thus see the same connection from its sink or from its source.
class IkAccessWalk : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    g_ik.clear();
    g_answer = 0;
    project = tvtest::makeProject(tvtest::uniqueName("P").c_str());
    cpuA = tvtest::makeCpu(project, "CA", CF_Y5);
    cpuB = tvtest::makeCpu(project, "CB", CF_Y5);
    std::uint64_t typeA = tvtest::makeBlockType(cpuA, "TA", {{"IN", SRV_DT_REAL}}, {{"OUT", SRV_DT_REAL}});
    std::uint64_t typeB = tvtest::makeBlockType(cpuB, "TB", {{"IN", SRV_DT_REAL}}, {{"OUT", SRV_DT_REAL}});
    chartA = tvtest::makeChart(cpuA, "KA");
    chartB = tvtest::makeChart(cpuB, "KB");
    a1 = tvtest::makeBlock(chartA, typeA, "A1");
    b1 = tvtest::makeBlock(chartB, typeB, "B1");
    tvtest::Tx tx;
    std::uint64_t end = 0;
    EXPECT_EQ(read(srv_ConnectionCreate(tx.h(), tvtest::paraOf(a1, "OUT"), tvtest::paraOf(b1, "IN"), SRV_CONN_IK, &end)).id, 0u);
    // Committed before a test starts, since the walks run in their own transactions.
    tx.commit();
  }
  std::uint64_t project = 0, cpuA = 0, cpuB = 0, chartA = 0, chartB = 0, a1 = 0, b1 = 0;
};

TEST_F(IkAccessWalk, EachSideReportsItsEndWithThePartner) {
  ASSERT_EQ(read(lst_ParasWithJixAccessesIkTravers(cpuB, collectIk, kOwn)).id, RES_OK);
  ASSERT_EQ(g_ik.size(), 1u);
  EXPECT_STREQ(g_ik[0].para.para.name, "IN");
  EXPECT_EQ(g_ik[0].para.para.connectionSide, 0);
  EXPECT_EQ(g_ik[0].para.chartId, chartB);
  // Nothing in this test puts B1 into a task, and the text is then "OB0"; the task test below gets
  // a real number.
  EXPECT_STREQ(g_ik[0].para.taskText, "OB0");
  EXPECT_STREQ(g_ik[0].access.access.accessor.para.name, "OUT");
  EXPECT_STREQ(g_ik[0].access.access.accessor.para.ownerName, "A1");
  EXPECT_EQ(g_ik[0].access.access.chartId, chartA);
  EXPECT_EQ(std::string(g_ik[0].access.access.accessor.para.path), pathOf(chartA));
  // The partner's CPU is given as its bare name, without the project in front.
  EXPECT_STREQ(g_ik[0].access.cpuPath, "CA");

  // Needed because the record from the walk over cpuB is still stored; the size would otherwise be
  // 2.
  g_ik.clear();
  ASSERT_EQ(read(lst_ParasWithJixAccessesIkTravers(cpuA, collectIk, kOwn)).id, RES_OK);
  ASSERT_EQ(g_ik.size(), 1u);
  EXPECT_STREQ(g_ik[0].para.para.name, "OUT");
  // Side 1 marks the reported parameter as the source; from cpuB the same connection gave side 0.
  EXPECT_EQ(g_ik[0].para.para.connectionSide, 1);
  EXPECT_STREQ(g_ik[0].access.access.accessor.para.name, "IN");
  EXPECT_STREQ(g_ik[0].access.cpuPath, "CB");
}

TEST_F(IkAccessWalk, SeveralEndsOfOneSourceGiveOneCallbackEach) {
  // The type TB2 has an input and no output, so B2 can take part only as a second sink of A1.OUT.
  std::uint64_t b2 = tvtest::makeBlock(chartB, tvtest::makeBlockType(cpuB, "TB2", {{"IN", SRV_DT_REAL}}, {}), "B2");
  {
    tvtest::Tx tx;
    std::uint64_t end = 0;
    ASSERT_EQ(read(srv_ConnectionCreate(tx.h(), tvtest::paraOf(a1, "OUT"), tvtest::paraOf(b2, "IN"), SRV_CONN_IK, &end)).id,
              0u);
    tx.commit();
  }
  ASSERT_EQ(read(lst_ParasWithJixAccessesIkTravers(cpuA, collectIk, kOwn)).id, RES_OK);
  ASSERT_EQ(g_ik.size(), 2u);
  // The ends come in the order in which the connections were created: B1 from SetUp, then B2.
  EXPECT_STREQ(g_ik[0].access.access.accessor.para.ownerName, "B1");
  EXPECT_STREQ(g_ik[1].access.access.accessor.para.ownerName, "B2");
  for (const IkAccess& x : g_ik) {
    EXPECT_STREQ(x.para.para.name, "OUT");
    EXPECT_EQ(x.para.para.connectionSide, 1);
  }
  // The answer 1 at the first end stops the walk there.
  g_ik.clear();
  g_answer = 1;
  tvtest::Word w = read(lst_ParasWithJixAccessesIkTravers(cpuA, collectIk, kOwn));
  EXPECT_EQ(w.id, RES_STOPPED);
  EXPECT_EQ(w.location, 21);
  // Both ends hang on the same source parameter, so the stop takes effect between the ends of one
  // parameter, not just between parameters.
  EXPECT_EQ(g_ik.size(), 1u);
}

TEST_F(IkAccessWalk, TaskTextNamesTheOrganisationBlockOfTheTaskRunningTheBlock) {
  std::uint64_t task = tvtest::taskOfCpu(cpuB, "CYCLE");
  tvtest::runBlock(task, b1);
  SrvMappingResults m{};
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_MappingResultsGet(tx.h(), task, &m, 0)).id, 0u);
  }
  // A number of 0 would give "OB0", the text seen without a task, and the comparison below would
  // prove nothing.
  ASSERT_NE(m.part.task.number, 0);
  ASSERT_EQ(read(lst_ParasWithJixAccessesIkTravers(cpuB, collectIk, kOwn)).id, RES_OK);
  ASSERT_EQ(g_ik.size(), 1u);
  EXPECT_EQ(std::string(g_ik[0].para.taskText), "OB" + std::to_string(m.part.task.number));
}

TEST_F(IkAccessWalk, AnEndWhosePartnerIsGoneGivesUnknownTexts) {
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_BlockDelete(tx.h(), a1)).id, 0u);
    tx.commit();
  }
  ASSERT_EQ(read(lst_ParasWithJixAccessesIkTravers(cpuB, collectIk, kOwn)).id, RES_OK);
  ASSERT_EQ(g_ik.size(), 1u);
  EXPECT_STREQ(g_ik[0].para.para.name, "IN");
  const OutIkAccess& a = g_ik[0].access;
  EXPECT_STREQ(a.access.accessor.para.name, "???");
  EXPECT_STREQ(a.access.accessor.para.ownerTypeName, "???");
  EXPECT_STREQ(a.access.accessor.para.path, "???");
  EXPECT_STREQ(a.cpuPath, "???");
  EXPECT_EQ(a.access.chartId, 0u);
}

}  // namespace
}  // namespace access_walks_test
