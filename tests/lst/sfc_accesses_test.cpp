// The SFC accesses of parameters: every operand connected to a chart
// parameter, with the accessing step or transition and the chart's path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/client/selection.h>
#include <quassel.h>
#include <talvex/talvex.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/sfc.h"
#include "support/sfc_logic.h"

namespace sfc_accesses_test {
namespace {

using tvtest::read;
// Connects the OUT parameter of one block into step actions and transition conditions of a
// sequential chart, then runs lst_ParasWithSfcAccessesTravers over the CPU and checks what its
// callback receives. The callback stores each pair in g_seen and answers with g_answer, so a test
// sets g_answer before a walk and reads g_seen after it. SetUp resets both, since they are globals
// that outlive a fixture. Chart paths, the sequence name and the transition number are read back
// from the server and compared with what the walk reported.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

struct Access {
  OutAccessPara para;
  OutAccess access;
};
std::vector<Access> g_seen;
int g_answer = 0;

// Both structs are copied, so the entries stay usable whatever becomes of the pointers after the
// callback returns. An answer of 0 lets the walk go on.
int collect(OutAccessPara* p, OutAccess* a) {
  g_seen.push_back({*p, *a});
  return g_answer;
}

class SfcAccessWalk : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    g_seen.clear();
    g_answer = 0;
    plant = tvtest::makePlant(CF_Y5);
    std::uint64_t type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
    chart = tvtest::makeChart(plant.cpu, "C");
    block = tvtest::makeBlock(chart, type, "B");
    p = tvtest::paraOf(block, "OUT");
    s = tvtest::makeSfcChart(plant.cpu, "S");
  }
  static std::string pathOf(std::uint64_t object) {
    tvtest::Tx tx(TM_READ);
    std::int32_t form = 2;
    char first[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, path[SRV_LOGICAL_PATH_SIZE] = {}, name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
    std::uint8_t flag = 0;
    // The whole path: the levels above the object, then its own name.
    EXPECT_EQ(read(srv_LogicalPathGet(tx.h(), object, &form, first, path, name, &flag, 1, 0)).id, 0u);
    return path;
  }
  static std::string nameOf(std::uint64_t object) {
    tvtest::Tx tx(TM_READ);
    char name[SRV_OBJECT_NAME_SIZE] = {};
    EXPECT_EQ(read(srv_ObjectNameGet(tx.h(), object, name)).id, 0u);
    return name;
  }
  static std::uint16_t numberOf(std::uint64_t transition) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectRead(tx.h(), transition, &r)).id, 0u);
    std::uint16_t n = 0;
    // The number is two bytes at offset 430 of the record; memcpy reads them without asking for
    // alignment. With no record the result stays 0.
    if (r) std::memcpy(&n, static_cast<const std::uint8_t*>(r) + 430, 2);
    return n;
  }

  tvtest::Plant plant;
  tvtest::SfcChart s;
  std::uint64_t chart = 0, block = 0, p = 0;
};

TEST_F(SfcAccessWalk, AWritingStepAndAReadingTransitionAreReportedInOrder) {
  // The start step's action writes P; the transition's condition reads it.
  std::uint64_t statement = tvtest::addStatement(tvtest::addAction(s.start, 2), 0);
  // P goes in first and so takes operand position 0, the one this statement writes to; the
  // constant after it is the value written.
  tvtest::addVariable(s.body, statement, 1, SRV_DT_BOOL, p);
  tvtest::addConstant(s.body, statement, SRV_DT_BOOL, "TRUE");
  std::uint64_t comparison =
      tvtest::addComparison(tvtest::addExpression(tvtest::addCondition(s.transition), 0, 0), 1, 0);
  tvtest::addVariable(s.body, comparison, 1, SRV_DT_BOOL, p);

  ASSERT_EQ(read(lst_ParasWithSfcAccessesTravers(plant.cpu, collect, kOwn)).id, RES_OK);
  // Stops the test here on a wrong count, because the entries are indexed below.
  ASSERT_EQ(g_seen.size(), 2u);
  for (const Access& x : g_seen) {
    EXPECT_STREQ(x.para.name, "OUT");
    EXPECT_STREQ(x.para.ownerName, "B");
    EXPECT_EQ(x.para.connectionSide, 0);
    EXPECT_EQ(x.access.accessorKind, 2);
    EXPECT_EQ(x.access.chartId, s.chart);
    EXPECT_EQ(std::string(x.access.accessor.operand.path), pathOf(s.chart));
    EXPECT_EQ(std::string(x.access.accessor.operand.sequenceName), nameOf(s.sequence));
  }
  const auto& w = g_seen[0].access;
  EXPECT_EQ(w.accessKind, 2);
  EXPECT_EQ(w.accessor.operand.topologyKind, 0);
  EXPECT_STREQ(w.accessor.operand.elementName, "Start step");
  EXPECT_EQ(w.accessor.operand.actionType, 2);
  EXPECT_EQ(w.accessor.operand.lineNumber, 1);
  EXPECT_EQ(w.accessor.operand.operandPosition, 0);
  const auto& r = g_seen[1].access;
  EXPECT_EQ(r.accessKind, 1);
  EXPECT_EQ(r.accessor.operand.topologyKind, 1);
  // A step is reported by its name, a transition by its number as decimal text.
  EXPECT_EQ(std::string(r.accessor.operand.elementName), std::to_string(numberOf(s.transition)));
  EXPECT_EQ(r.accessor.operand.lineNumber, 1);
}

TEST_F(SfcAccessWalk, AReadingOperandInAStepIsAReader) {
  std::uint64_t statement = tvtest::addStatement(tvtest::addAction(s.end, 1), 0);
  // An operand without a variable fills position 0, so P lands at position 1. The statement is
  // built as in the writing case, and the position alone turns the access into a read.
  tvtest::addOperand(s.body, statement, 1, SRV_DT_BOOL);
  tvtest::addVariable(s.body, statement, 1, SRV_DT_BOOL, p);
  ASSERT_EQ(read(lst_ParasWithSfcAccessesTravers(plant.cpu, collect, kOwn)).id, RES_OK);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].access.accessKind, 1);
  EXPECT_EQ(g_seen[0].access.accessor.operand.operandPosition, 1);
  EXPECT_STREQ(g_seen[0].access.accessor.operand.elementName, "End step");
}

TEST_F(SfcAccessWalk, StepInABranchIsPlacedInItsChart) {
  // The step lies in a simultaneous branch: its parent is the branch, not the
  // chart body or a named sequence; the chart is found further up.
  std::uint64_t sim = tvtest::addSimultaneous(s.sequence, s.transition, 2);
  std::vector<std::uint64_t> branches = tvtest::elementsOf(sim);
  ASSERT_FALSE(branches.empty());
  std::vector<std::uint64_t> inBranch = tvtest::elementsOf(branches[0]);
  ASSERT_FALSE(inBranch.empty());
  std::uint64_t statement = tvtest::addStatement(tvtest::addAction(inBranch[0], 2), 0);
  // P is again the second operand, hence the access kind 1 expected below.
  tvtest::addOperand(s.body, statement, 1, SRV_DT_BOOL);
  tvtest::addVariable(s.body, statement, 1, SRV_DT_BOOL, p);
  ASSERT_EQ(read(lst_ParasWithSfcAccessesTravers(plant.cpu, collect, kOwn)).id, RES_OK);
  ASSERT_EQ(g_seen.size(), 1u);
  const OutAccess& a = g_seen[0].access;
  EXPECT_EQ(a.accessKind, 1);
  EXPECT_EQ(a.accessor.operand.topologyKind, 0);
  EXPECT_EQ(a.chartId, s.chart);
  EXPECT_EQ(std::string(a.accessor.operand.path), pathOf(s.chart));
  // The sequence named is the one that holds the simultaneous branch, not the branch the step lies
  // in.
  EXPECT_EQ(std::string(a.accessor.operand.sequenceName), nameOf(s.sequence));
  // The test gave this step no name of its own, so it only checks that one is reported.
  EXPECT_STRNE(a.accessor.operand.elementName, "");
}

TEST_F(SfcAccessWalk, UnconnectedParametersGiveNoCallbackAndAnswersEndTheWalk) {
  // With nothing connected the walk still answers RES_OK; an empty result is no error.
  EXPECT_EQ(read(lst_ParasWithSfcAccessesTravers(plant.cpu, collect, kOwn)).id, RES_OK);
  EXPECT_TRUE(g_seen.empty());
  std::uint64_t statement = tvtest::addStatement(tvtest::addAction(s.start, 2), 0);
  tvtest::addVariable(s.body, statement, 1, SRV_DT_BOOL, p);
  // P is connected twice so that a second callback would be due; a single entry in g_seen then
  // proves that the answer ended the walk at the first.
  tvtest::addVariable(s.body, statement, 1, SRV_DT_BOOL, p);
  // Each nonzero answer ends the walk with its own id and location: 1 gives RES_STOPPED at 21, 2
  // gives RES_ABORTED at 22, and 3 is refused as a value at 23.
  const struct {
    int answer;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {{1, RES_STOPPED, 21}, {2, RES_ABORTED, 22}, {3, RES_INVALID_VALUE, 23}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Without this the entries of earlier rounds would add up and the count of 1 would fail from
    // the second round on.
    g_seen.clear();
    g_answer = c.answer;
    tvtest::Word w = read(lst_ParasWithSfcAccessesTravers(plant.cpu, collect, kOwn));
    EXPECT_EQ(w.id, c.id);
    EXPECT_EQ(w.location, c.location);
    EXPECT_EQ(g_seen.size(), 1u);
  }
  EXPECT_EQ(read(lst_ParasWithSfcAccessesTravers(chart, collect, kOwn)).id, RES_NOT_CPU);
}

}  // namespace
}  // namespace sfc_accesses_test
