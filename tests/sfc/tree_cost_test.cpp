// What writing a step program costs, counted in platform calls (store and
// server): an operand bound to a variable costs the same however many
// operands the variable feeds already, and a tree whose pointers run in a
// circle is refused before anything is written, after a few calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

#include <quassel.h>

#include "support/call_counts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/paras.h"
#include "support/sfc.h"

namespace tree_cost_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

class TreeCost : public tvtest::ParaChart {
 protected:
  void SetUp() override {
    ParaChart::SetUp();
    sfc = tvtest::makeSfcChart(plant.cpu, "S1");
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(dots_RepresentativeIdGet2(tx.h(), plant.cpu, TMS_REPRESENTATIVE_PROGRAM, &program)).id, 0u);
    tx.abort();
    tvtest::makeGlobalVar(program, "G1", SRV_DT_INT);
  }
  // An action of section 1 with n statements "G1 := <i>", their nodes linked
  // in order.
  LEleNodeV8_2* statements(std::size_t n) {
    nodes.clear();
    LEleNodeV8_2* action = node(LEK_ACTION);
    action->u.action.attribute = 1;
    LEleNodeV8_2** at = &action->child;
    for (std::size_t i = 0; i < n; ++i) {
      LEleNodeV8_2* s = node(LEK_ASSIGNMENT_STATEMENT);
      std::strcpy(s->u.assignment.left, "G1");
      std::strcpy(s->u.assignment.right, std::to_string(i % 100).c_str());
      *at = s;
      at = &s->next;
    }
    return action;
  }
  LEleNodeV8_2* node(std::int32_t kind) {
    nodes.emplace_back();
    LEleNodeV8_2* n = &nodes.back();
    std::memset(n, 0, sizeof *n);
    n->kind = kind;
    return n;
  }
  // The calls per statement of writing a program of n statements into a new
  // step (the variable then feeds every operand written before).
  double perStatement(std::size_t n, std::string* top) {
    const std::uint64_t step = tvtest::addStep(sfc.sequence, sfc.start);
    LEleNodeV8_2* tree = statements(n);
    tvtest::CallCounts counts = tvtest::countCalls(
        [&] { ASSERT_EQ(read(sfc_StepProgramUpdateV8_2(step, 1, tree, kOwn)).id, RES_OK); });
    *top = counts.top();
    return static_cast<double>(counts.total()) / static_cast<double>(n);
  }
  tvtest::SfcChart sfc;
  std::uint64_t program = 0;
  std::deque<LEleNodeV8_2> nodes;
};

TEST_F(TreeCost, BindingAnOperandCostsTheSameHoweverManyTheVariableFeeds) {
  std::string top;
  const double small = perStatement(10, &top);
  const double large = perStatement(1000, &top);
  EXPECT_LE(large, 1.5 * small) << small << " calls per statement for 10, " << large << " for 1,000\n" << top;
}

TEST_F(TreeCost, ACyclicTreeIsRefusedBeforeAnythingIsWritten) {
  const std::uint64_t step = tvtest::addStep(sfc.sequence, sfc.start);
  struct Case {
    const char* what;
    std::uint16_t location;  // the walk's: 20 too deep, 21 too many nodes
  } cases[] = {{"a statement that is its own sibling", 21}, {"an expression that is its own child", 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LEleNodeV8_2* root = nullptr;
    if (c.location == 21) {
      root = statements(1);
      root->child->next = root->child;
    } else {
      // A transition's condition whose expression holds itself.
      nodes.clear();
      root = node(LEK_CONDITION);
      LEleNodeV8_2* e = node(LEK_BOOLEAN_EXPRESSION);
      root->child = e;
      e->child = e;
    }
    const std::string before = quassel_ctl_Dump();
    tvtest::Word w{};
    tvtest::CallCounts counts = tvtest::countCalls([&] {
      w = read(c.location == 21 ? sfc_StepProgramUpdateV8_2(step, 1, root, kOwn)
                                : sfc_TransitionConditionUpdateV8_2(sfc.transition, 1, root, kOwn));
    });
    EXPECT_EQ(w.id, RES_INVALID_VALUE);
    EXPECT_EQ(quassel_ctl_Dump(), before);
    EXPECT_EQ(counts.byName.count("srv_AssignStateCreate"), 0u) << "nothing is created";
    EXPECT_EQ(counts.byName.count("srv_ExpressionCreate"), 0u) << "nothing is created";
    EXPECT_LT(counts.total(), 100) << counts.top();
  }
}

}  // namespace
}  // namespace tree_cost_test
