// The accesses of one global variable, runtime group or SFC chart, one per
// call: first the writers, then the readers, with the result telling the last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <morrin.h>
#include <talvex/talvex.h>

#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/sfc.h"
#include "support/sfc_logic.h"
#include "support/tasks.h"

namespace accesses_get_test {
namespace {

using tvtest::read;
// Wires blocks and SFC operands to an object, then steps lst_AccessesGet over it and compares
// records and result codes. The helper all starts with MODE_FIRST and goes on with MODE_NEXT, an
// order the calls need because the iteration is kept between them. RES_LAST_ITEM still brings a
// record, RES_NO_ITEM brings none. Further tests make server calls fail inside an iteration or
// pass objects and modes that are refused.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Provides the blocks W, R1 and R2 of one type and the variable GV. Pins and variable are REAL
// alike, so each test can wire them as writer or reader; SetUp itself connects nothing.
class AccessesOfOneObject : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant(CF_Y5);
    program = tvtest::programOfCpu(plant.cpu);
    typeName = tvtest::uniqueName("T");
    type = tvtest::makeBlockType(plant.cpu, typeName.c_str(), {{"IN", SRV_DT_REAL}}, {{"OUT", SRV_DT_REAL}});
    chart = tvtest::makeChart(plant.cpu, "C");
    w = tvtest::makeBlock(chart, type, "W");
    r1 = tvtest::makeBlock(chart, type, "R1");
    r2 = tvtest::makeBlock(chart, type, "R2");
    gv = tvtest::makeGlobalVar(program, "GV", SRV_DT_REAL);
  }
  // The whole path: the levels above the object, then its own name.
  static std::string pathOf(std::uint64_t object) {
    tvtest::Tx tx(TM_READ);
    std::int32_t form = 2;
    char first[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, path[SRV_LOGICAL_PATH_SIZE] = {}, name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
    std::uint8_t flag = 0;
    EXPECT_EQ(read(srv_LogicalPathGet(tx.h(), object, &form, first, path, name, &flag, 1, 0)).id, 0u);
    return path;
  }
  // Calls until the end (at most limit calls): the records and the results.
  struct Seen {
    std::vector<OutAccess> records;
    // Ends up one longer than records when the loop stops on RES_NO_ITEM or an error, since that
    // result is kept without a record.
    std::vector<std::uint32_t> results;
  };
  // Does not stop at RES_LAST_ITEM, so that the call after it is checked as well. Three accesses
  // give four results, RES_OK twice, RES_LAST_ITEM and RES_NO_ITEM, and three records. The limit
  // of 8 calls keeps an iteration that never ends from hanging the test; it shows the end for up
  // to seven accesses.
  static Seen all(std::uint64_t object, int limit = 8) {
    Seen s;
    for (int i = 0; i < limit; ++i) {
      // A fresh zeroed record for each call, so no text from the previous access can pass for a
      // new one.
      OutAccess a{};
      std::uint32_t id = read(lst_AccessesGet(i == 0 ? MODE_FIRST : MODE_NEXT, object, &a, kOwn)).id;
      s.results.push_back(id);
      if (id != RES_OK && id != RES_LAST_ITEM) break;
      s.records.push_back(a);
    }
    return s;
  }

  tvtest::Plant plant;
  std::string typeName;
  std::uint64_t program = 0, type = 0, chart = 0, w = 0, r1 = 0, r2 = 0, gv = 0;
};

TEST_F(AccessesOfOneObject, WriterFirstThenReadersWithTheLastOneMarked) {
  // The writer is wired by the variable's id, the readers by its name, so "GV" must match the name
  // given in SetUp.
  tvtest::wireWriting(tvtest::paraOf(w, "OUT"), gv);
  tvtest::connectGlobal(tvtest::paraOf(r1, "IN"), "GV");
  tvtest::connectGlobal(tvtest::paraOf(r2, "IN"), "GV");
  Seen s = all(gv);
  const std::vector<std::uint32_t> results{RES_OK, RES_OK, RES_LAST_ITEM, RES_NO_ITEM};
  EXPECT_EQ(s.results, results);
  ASSERT_EQ(s.records.size(), 3u);
  const struct {
    const char* owner;
    const char* name;
    // 2 stands for the writing access and 1 for a reading one. The accessorKind checked below is 1
    // for block parameters; SFC operands give 2 in later tests.
    std::int32_t accessKind;
  } expected[] = {{"W", "OUT", 2}, {"R1", "IN", 1}, {"R2", "IN", 1}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const OutAccess& a = s.records[i];
    EXPECT_EQ(a.accessKind, expected[i].accessKind);
    EXPECT_EQ(a.accessorKind, 1);
    EXPECT_EQ(a.chartId, chart);
    EXPECT_STREQ(a.accessor.para.name, expected[i].name);
    EXPECT_STREQ(a.accessor.para.ownerName, expected[i].owner);
    EXPECT_EQ(a.accessor.para.ownerKind, 0);
    EXPECT_EQ(std::string(a.accessor.para.ownerTypeName), typeName);
    EXPECT_EQ(std::string(a.accessor.para.path), pathOf(chart));
  }
  // A further call stays at the end.
  OutAccess a{};
  EXPECT_EQ(read(lst_AccessesGet(MODE_NEXT, gv, &a, kOwn)).id, RES_NO_ITEM);
  // The record passed in was zeroed, so an empty name shows that the call past the end filled in
  // none.
  EXPECT_STREQ(a.accessor.para.name, "");
}

TEST_F(AccessesOfOneObject, WriterOnlyIsTheLastAndReadersOnlyStartAtTheFirstCall) {
  tvtest::wireWriting(tvtest::paraOf(w, "OUT"), gv);
  Seen s = all(gv);
  // The writer's own call already says that it is the last, so that call has to look for readers
  // before it answers. The failure test below relies on this: srv_ConnectSinksGet fails within the
  // first call.
  EXPECT_EQ(s.results, (std::vector<std::uint32_t>{RES_LAST_ITEM, RES_NO_ITEM}));
  ASSERT_EQ(s.records.size(), 1u);
  EXPECT_STREQ(s.records[0].accessor.para.ownerName, "W");

  // A second variable is needed because W still writes GV.
  std::uint64_t other = tvtest::makeGlobalVar(program, "GV2", SRV_DT_REAL);
  tvtest::connectGlobal(tvtest::paraOf(r1, "IN"), "GV2");
  s = all(other);
  EXPECT_EQ(s.results, (std::vector<std::uint32_t>{RES_LAST_ITEM, RES_NO_ITEM}));
  ASSERT_EQ(s.records.size(), 1u);
  EXPECT_EQ(s.records[0].accessKind, 1);
  EXPECT_STREQ(s.records[0].accessor.para.ownerName, "R1");

  // Neither writer nor reader.
  EXPECT_EQ(all(tvtest::makeGlobalVar(program, "GV3", SRV_DT_REAL)).results,
            (std::vector<std::uint32_t>{RES_NO_ITEM}));
}

TEST_F(AccessesOfOneObject, ReadingSfcOperandsGiveTheirStepOrTransition) {
  tvtest::SfcChart s = tvtest::makeSfcChart(plant.cpu, "S");
  // The start step's action assigns GV to an operand (GV read, second place);
  // the transition's condition compares GV.
  std::uint64_t statement = tvtest::addStatement(tvtest::addAction(s.start, 2), 0);
  tvtest::addOperand(s.body, statement, 1, SRV_DT_REAL);
  tvtest::addVariable(s.body, statement, 1, SRV_DT_REAL, gv);
  std::uint64_t comparison =
      tvtest::addComparison(tvtest::addExpression(tvtest::addCondition(s.transition), 0, 0), 1, 0);
  tvtest::addVariable(s.body, comparison, 1, SRV_DT_REAL, gv);
  Seen seen = all(gv);
  // No writer exists here, so the first call begins directly with a reader.
  EXPECT_EQ(seen.results, (std::vector<std::uint32_t>{RES_OK, RES_LAST_ITEM, RES_NO_ITEM}));
  ASSERT_EQ(seen.records.size(), 2u);
  for (const OutAccess& a : seen.records) {
    EXPECT_EQ(a.accessorKind, 2);
    EXPECT_EQ(a.accessKind, 1);
    // The operands were added to the SFC chart's body, but the record names the chart.
    EXPECT_EQ(a.chartId, s.chart);
    EXPECT_EQ(std::string(a.accessor.operand.path), pathOf(s.chart));
    EXPECT_EQ(a.accessor.operand.lineNumber, 1);
    EXPECT_EQ(a.accessor.operand.operandPosition, 0);
  }
  // The step's operand comes before the transition's, with topologyKind 0 for the step and 1 for
  // the transition. The actionType of 2 is the value given to addAction above.
  EXPECT_EQ(seen.records[0].accessor.operand.topologyKind, 0);
  EXPECT_STREQ(seen.records[0].accessor.operand.elementName, "Start step");
  EXPECT_EQ(seen.records[0].accessor.operand.actionType, 2);
  EXPECT_EQ(seen.records[1].accessor.operand.topologyKind, 1);
  EXPECT_STRNE(seen.records[1].accessor.operand.elementName, "");
}

TEST_F(AccessesOfOneObject, RuntimeGroupAndSfcChartAreAccepted) {
  std::uint64_t group = tvtest::makeRunGroup(tvtest::taskOfCpu(plant.cpu, "CYCLE"), "G");
  tvtest::SfcChart s = tvtest::makeSfcChart(plant.cpu, "S");
  std::uint64_t statement = tvtest::addStatement(tvtest::addAction(s.start, 2), 0);
  tvtest::addOperand(s.body, statement, 1, SRV_DT_BOOL);
  // The runtime group is bound as a BOOL operand, so a step's action reads it just as GV is read
  // above.
  tvtest::addVariable(s.body, statement, 1, SRV_DT_BOOL, group);
  Seen seen = all(group);
  EXPECT_EQ(seen.results, (std::vector<std::uint32_t>{RES_LAST_ITEM, RES_NO_ITEM}));
  ASSERT_EQ(seen.records.size(), 1u);
  EXPECT_EQ(seen.records[0].accessorKind, 2);
  // An SFC chart that nothing writes or reads.
  EXPECT_EQ(all(s.chart).results, (std::vector<std::uint32_t>{RES_NO_ITEM}));
}

TEST_F(AccessesOfOneObject, FailedServerCallsReachTheCallerAndAbort) {
  tvtest::wireWriting(tvtest::paraOf(w, "OUT"), gv);
  tvtest::connectGlobal(tvtest::paraOf(r1, "IN"), "GV");
  // The n-th call of a server function fails: the call of the iteration that
  // makes it ends with the server's id at the step's location.
  const struct {
    const char* function;
    int nth;
    int call;  // 0 the first call, 1 the second
    // Tells apart the steps that use the same function: srv_ParaShortInfoGet fails at 5 for the
    // writer and at 22 for the reader.
    std::uint16_t location;
  } cases[] = {
      {"srv_ConnectSourcesGet", 1, 0, 20},
      {"srv_ParaShortInfoGet", 1, 0, 5},
      {"srv_LogicalPathGet", 1, 0, 17},
      {"srv_ConnectSinksGet", 1, 0, 63},
      {"srv_ParaShortInfoGet", 1, 1, 22},
      {"srv_RootChartIdGet", 1, 1, 33},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " call " + std::to_string(c.call));
    OutAccess a{};
    if (c.call == 1) {
      // Moves the iteration past the writer, so the call under test is the one for the reader. The
      // failure is armed only afterwards and therefore counts calls within MODE_NEXT.
      ASSERT_EQ(read(lst_AccessesGet(MODE_FIRST, gv, &a, kOwn)).id, RES_OK);
    }
    morrin_ctl_FailCall(c.function, c.nth, RES_NO_MEMORY);
    morrin_ctl_CallCounting(1);
    tvtest::Word word = read(lst_AccessesGet(c.call == 0 ? MODE_FIRST : MODE_NEXT, gv, &a, kOwn));
    // Read before counting is switched off and the control state is reset.
    std::string counts = morrin_ctl_CallCounts();
    morrin_ctl_CallCounting(0);
    morrin_ctl_Reset();
    EXPECT_EQ(word.id, RES_NO_MEMORY);
    EXPECT_EQ(word.location, c.location);
    // The space after the name keeps a longer function name with the same beginning from matching.
    // Abort must have been called and commit not, as the failing call owns its transaction.
    EXPECT_NE(counts.find("srv_TransactionAbort "), std::string::npos);
    EXPECT_EQ(counts.find("srv_TransactionCommit "), std::string::npos);
  }
}

TEST_F(AccessesOfOneObject, RefusesOtherObjectsAndModes) {
  tvtest::SfcChart s = tvtest::makeSfcChart(plant.cpu, "S");
  // The rows build on each other: the MODE_NEXT row expects that the calls before it left no
  // iteration, so a successful MODE_FIRST placed above it would change its result. An SFC chart's
  // body is refused although the chart itself is accepted, and a Jix chart is refused at a
  // location of its own.
  const struct {
    const char* what;
    std::int32_t mode;
    std::uint64_t object;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {
      {"SFC chart body", MODE_FIRST, s.body, RES_WRONG_KIND, 4},
      {"Jix chart", MODE_FIRST, chart, RES_WRONG_KIND, 3},
      {"block", MODE_FIRST, w, RES_WRONG_KIND, 4},
      {"nothing", MODE_FIRST, 0, RES_WRONG_KIND, 4},
      // The refused first call left no iteration to go on with.
      {"next after a refused first", MODE_NEXT, gv, RES_INVALID_VALUE, 66},
      {"unknown mode", 7, gv, RES_INVALID_VALUE, 65},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OutAccess a{};
    tvtest::Word word = read(lst_AccessesGet(c.mode, c.object, &a, kOwn));
    EXPECT_EQ(word.id, c.id);
    EXPECT_EQ(word.location, c.location);
  }
}

// An SFC chart's readers are the SFC operands bound to it.
TEST_F(AccessesOfOneObject, AnSfcChartListsTheOperandsThatReadIt) {
  tvtest::SfcChart read1 = tvtest::makeSfcChart(plant.cpu, "S");
  tvtest::SfcChart reader = tvtest::makeSfcChart(plant.cpu, "R");
  std::uint64_t comparison =
      tvtest::addComparison(tvtest::addExpression(tvtest::addCondition(reader.transition), 0, 0), 1, 0);
  // The operand is bound to the body of S, while the accesses are asked for with the chart's id,
  // so the call has to get from the chart to its body.
  std::uint64_t operand = tvtest::addVariable(reader.body, comparison, 1, SRV_DT_BOOL, read1.body);
  ASSERT_NE(operand, 0u);
  Seen seen = all(read1.chart);
  EXPECT_EQ(seen.results, (std::vector<std::uint32_t>{RES_LAST_ITEM, RES_NO_ITEM}));
  ASSERT_EQ(seen.records.size(), 1u);
  const OutAccess& a = seen.records[0];
  EXPECT_EQ(a.accessorKind, 2);
  EXPECT_EQ(a.accessKind, 1);
  // This is the chart that holds the reading operand, not the one being read.
  EXPECT_EQ(a.chartId, reader.chart);
  EXPECT_EQ(a.accessor.operand.topologyKind, 1);
  EXPECT_EQ(std::string(a.accessor.operand.path), pathOf(reader.chart));
}

}  // namespace
}  // namespace accesses_get_test
