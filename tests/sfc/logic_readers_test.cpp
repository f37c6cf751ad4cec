// The logic-element readers: depth-first walks with one position per level,
// the texts of operands, statements and comparisons, function invocations,
// the older record generations and the refusals.
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/sfc_elements.h>
#include <quassel.h>
#include <records/comparison.h>

#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/paras.h"
#include "support/sfc.h"
#include "support/sfc_functions.h"
#include "support/sfc_logic.h"

namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// One delivered child.
struct Seen {
  std::int32_t code;
  std::uint64_t id;
  std::uint32_t result;
  int depth;
};

class LogicReaders : public tvtest::ParaChart {
 protected:
  void SetUp() override {
    ParaChart::SetUp();
    sfc = tvtest::makeSfcChart(plant.cpu, "S1");
    std::uint64_t program = 0;
    {
      tvtest::Tx tx(TM_READ);
      ASSERT_EQ(read(dots_RepresentativeIdGet2(tx.h(), plant.cpu, TMS_REPRESENTATIVE_PROGRAM, &program)).id, 0u);
    }
    g1 = tvtest::makeGlobalVar(program, "G1", SRV_DT_INT);
    // Step: action 1 holds "G1" := 5.
    action = tvtest::addAction(sfc.start, 2);
    statement = tvtest::addStatement(action, 3);
    left = tvtest::addVariable(sfc.body, statement, 1, SRV_DT_INT, g1);
    right = tvtest::addConstant(sfc.body, statement, SRV_DT_INT, "5");
    // Transition: B1.OUT > 3 with a stored comment.
    condition = tvtest::addCondition(sfc.transition);
    expression = tvtest::addExpression(condition, 1, 9);
    comparison = tvtest::addComparison(expression, 2, 4);
    out = tvtest::addVariable(sfc.body, comparison, 0, SRV_DT_REAL, b1Out);
    three = tvtest::addConstant(sfc.body, comparison, SRV_DT_REAL, "3.5");
    tvtest::setComment(comparison, "Level|high");
  }

  // Walks the children of parent depth first with sfc_LEleGetV8_2, one
  // position per level, records every child and checks that each level ends
  // with RES_LAST_ITEM and then RES_NO_ITEM with its position written back.
  void walk(std::uint64_t parent, int depth, std::vector<Seen>* seen, std::vector<OutLEleV8_2>* records) {
    std::uint64_t position = 0;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      OutLEleV8_2 rec;
      std::int32_t code = -1;
      tvtest::Word w = read(sfc_LEleGetV8_2(mode, 0, parent, 0, &code, &rec, &position, 0, kOwn));
      if (w.id == RES_NO_ITEM) {
        EXPECT_EQ(code, -1);
        EXPECT_NE(mode, MODE_FIRST) << "a parent without children where children were expected";
        return;
      }
      ASSERT_TRUE(w.id == RES_OK || w.id == RES_LAST_ITEM) << std::hex << w.id << " at " << std::dec << w.location;
      seen->push_back({code, rec.id, w.id, depth});
      records->push_back(rec);
      bool leaf = code == LEK_PRIM_EXPR && rec.u.operand.subKind != 11;
      if (!leaf) walk(rec.id, depth + 1, seen, records);
      if (w.id == RES_LAST_ITEM) {
        // A further MODE_NEXT answers RES_NO_ITEM and leaves the record zero.
        OutLEleV8_2 after;
        std::memset(&after, 0x5A, sizeof after);
        std::int32_t unchanged = 77;
        EXPECT_EQ(read(sfc_LEleGetV8_2(MODE_NEXT, 0, parent, 0, &unchanged, &after, &position, 0, kOwn)).id,
                  RES_NO_ITEM);
        EXPECT_EQ(unchanged, 77);
        EXPECT_EQ(after.id, 0u);
        EXPECT_EQ(after.u.raw[0] | after.u.raw[500] | after.u.raw[1039], 0);
        return;
      }
    }
  }

  tvtest::SfcChart sfc;
  std::uint64_t g1 = 0, action = 0, statement = 0, left = 0, right = 0;
  std::uint64_t condition = 0, expression = 0, comparison = 0, out = 0, three = 0;
};

TEST_F(LogicReaders, DepthFirstWalkOfAStepAndATransition) {
  std::vector<Seen> seen;
  std::vector<OutLEleV8_2> recs;
  walk(sfc.start, 0, &seen, &recs);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].code, LEK_ACTION);
  EXPECT_EQ(seen[0].id, action);
  EXPECT_EQ(recs[0].u.action.attribute, 2u);
  EXPECT_EQ(seen[1].code, LEK_ASSIGNMENT_STATEMENT);
  EXPECT_EQ(recs[1].u.statement.attribute, 3u);
  EXPECT_EQ(recs[1].u.statement.generated, 1u);
  EXPECT_STREQ(recs[1].u.statement.osComment, "G1 := 5");
  EXPECT_STREQ(recs[1].u.statement.osComment2, "G1 := 5");  // a global variable's path is its symbol
  // The assigned global variable, then the constant.
  EXPECT_EQ(seen[2].code, LEK_PRIM_EXPR);
  EXPECT_EQ(seen[2].id, left);
  EXPECT_EQ(seen[2].result, RES_OK);
  EXPECT_EQ(recs[2].u.operand.subKind, 1u);
  EXPECT_STREQ(recs[2].u.operand.text, "G1");
  EXPECT_EQ(recs[2].u.operand.dataType, static_cast<std::uint32_t>(SRV_DT_INT));
  EXPECT_EQ(recs[2].u.operand.attr156, 7u);
  EXPECT_EQ(recs[2].u.operand.attr154, 300u);
  EXPECT_EQ(seen[3].id, right);
  EXPECT_EQ(seen[3].result, RES_LAST_ITEM);
  EXPECT_EQ(recs[3].u.operand.subKind, 4u);
  EXPECT_STREQ(recs[3].u.operand.text, "5");
  EXPECT_EQ(recs[3].u.operand.dataType, static_cast<std::uint32_t>(SRV_DT_INT));

  seen.clear();
  recs.clear();
  walk(sfc.transition, 0, &seen, &recs);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].code, LEK_CONDITION);
  EXPECT_EQ(seen[0].id, condition);
  EXPECT_EQ(seen[1].code, LEK_BOOLEAN_EXPRESSION);
  EXPECT_EQ(recs[1].u.boolean.first, 1u);
  EXPECT_EQ(recs[1].u.boolean.second, 9u);
  EXPECT_EQ(seen[2].code, LEK_COMPARISON);
  EXPECT_EQ(recs[2].u.comparison.op, 2u);
  EXPECT_EQ(recs[2].u.comparison.attribute, 4u);
  // The stored comment, in the operator station's separators, twice.
  EXPECT_EQ(recs[2].u.comparison.generated, 0u);
  EXPECT_STREQ(recs[2].u.comparison.text, "Level\nhigh");
  EXPECT_STREQ(recs[2].u.comparison.text2, "Level\nhigh");
  EXPECT_EQ(seen[3].code, LEK_PRIM_EXPR);
  EXPECT_EQ(recs[3].u.operand.subKind, 0u);
  EXPECT_EQ(std::string(recs[3].u.operand.text), "C1\\B1.OUT");
  EXPECT_EQ(recs[3].u.operand.dataType, static_cast<std::uint32_t>(SRV_DT_REAL));
  EXPECT_EQ(recs[3].u.operand.otherCpu, 0u);
  EXPECT_EQ(recs[4].u.operand.subKind, 4u);

  // Without the stored comment both texts are generated.
  tvtest::setComment(comparison, "");
  OutLEleV8_2 rec{};
  std::int32_t code = -1;
  std::uint64_t position = 0;
  ASSERT_EQ(read(sfc_LEleGetV8_2(MODE_FIRST, 0, expression, 0, &code, &rec, &position, 0, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(code, LEK_COMPARISON);
  EXPECT_EQ(rec.u.comparison.generated, 1u);
  EXPECT_EQ(std::string(rec.u.comparison.text), "B1.OUT > " + std::string(recs[4].u.operand.text));
  EXPECT_EQ(std::string(rec.u.comparison.text2), "C1\\B1.OUT > " + std::string(recs[4].u.operand.text));
}

}  // namespace
