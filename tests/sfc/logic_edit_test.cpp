// Single logic-element editing: actions placed by their section, one
// condition per transition, boolean expressions at their place, runs of
// elements deleted; every refusal leaves the store as it was.
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <quassel.h>
#include <records/action.h>
#include <records/boolean_expression.h>
#include <records/prim_expr.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/paras.h"
#include "support/sfc.h"
#include "support/sfc_logic.h"

namespace logic_edit_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// The children of an element over LK_ELEMENT, in order.
std::vector<std::uint64_t> childrenOf(std::uint64_t parent) {
  // Walks the links with one cursor and returns the ids in link order. A parent without children
  // gives an empty list, and so does a first read that fails, so callers check the size before
  // they index.
  tvtest::Tx tx(TM_READ);
  std::vector<std::uint64_t> out;
  // The cursor keeps the position between calls, so it has to live outside the loop.
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint32_t e = read(tms_PcLinkNext(tx.h(), mode, LK_ELEMENT, parent, cursor, &child)).id;
    // TMS_LINK_LAST is no failure: it arrives together with the last child. With three children
    // the results are 0, 0 and TMS_LINK_LAST, and the third child must still be stored before the
    // loop ends.
    if (e != 0 && e != TMS_LINK_LAST) break;
    out.push_back(child);
    if (e == TMS_LINK_LAST) break;
  }
  return out;
}
// The sections of the actions among an element's children, in order (0 for
// children that are no action).
std::vector<int> sectionsOf(std::uint64_t parent) {
  // Each child gives one entry, so an index here matches the same index in childrenOf. A section
  // of 0 can therefore stand for a step or a transition between the actions.
  std::vector<int> out;
  tvtest::Tx tx(TM_READ);
  for (std::uint64_t child : childrenOf(parent)) {
    std::uint16_t kind = 0;
    tms_ObjectTypeGet(child, &kind);
    const void* r = nullptr;
    // The kind is tested before the record is used, because the actionKind field is only
    // meaningful in an action's record. An action that cannot be read also counts as 0.
    if (kind != OK_ACTION || read(tms_ObjectRead(tx.h(), child, &r)).id != 0) {
      out.push_back(0);
      continue;
    }
    out.push_back(talvex::rec::action::actionKind.get(r));
  }
  return out;
}

// Adds an SFC chart to the parameter chart, with one extra step and a transition behind it to keep
// the alternation. The tests hang actions on the step or the sequence and conditions on the main
// transition, then compare store dumps to show that a refusal wrote nothing.
class LogicEdit : public tvtest::ParaChart {
 protected:
  void SetUp() override {
    ParaChart::SetUp();
    sfc = tvtest::makeSfcChart(plant.cpu, "S1");
    step = tvtest::addStep(sfc.sequence, sfc.start);
    tvtest::addTransition(sfc.sequence, step);
  }
  tvtest::SfcChart sfc;
  std::uint64_t step = 0;
};

TEST_F(LogicEdit, ActionsOfAStepGoInSectionOrderOncePerSection) {
  const std::uint64_t one = tvtest::addAction(step, 1);
  tvtest::addAction(step, 3);
  TvObjectId after = 0;
  // Section 2 belongs between the stored sections 1 and 3, so the call must find the place itself
  // and report the action of section 1 as the one it went behind.
  ASSERT_EQ(read(sfc_ActionInsert(step, 2, &after, 0, 0, 0, kOwn)).id, RES_OK);
  EXPECT_EQ(after, one);
  EXPECT_EQ(sectionsOf(step), (std::vector<int>{1, 2, 3}));

  const std::string before = quassel_ctl_Dump();
  // Sections 1, 2 and 3 are now taken, and 0, 7 and -1 lie outside the range. Sections 4 to 6 are
  // left out because they follow other rules, tested below.
  for (std::int32_t attribute : {1, 2, 3, 0, 7, -1}) {
    // A value that is no result, so that the 0 below proves the refusal resets the output.
    after = 77;
    EXPECT_EQ(read(sfc_ActionInsert(step, attribute, &after, 0, 0, 0, kOwn)).id, RES_INVALID_VALUE) << attribute;
    EXPECT_EQ(after, 0u) << attribute;
    EXPECT_EQ(quassel_ctl_Dump(), before) << attribute;
  }
}

TEST_F(LogicEdit, TheSfcsOwnActionGoesFirstAndHangsUnderTheBody) {
  tvtest::addAction(step, 1);
  TvObjectId after = 0;
  ASSERT_EQ(read(sfc_ActionInsert(step, 4, &after, 0, 0, 0, kOwn)).id, RES_OK);
  // The step itself as predecessor means the first place: section 4 goes before section 1 although
  // its number is higher.
  EXPECT_EQ(after, step);
  EXPECT_EQ(sectionsOf(step), (std::vector<int>{4, 1}));
  const std::uint64_t added = childrenOf(step)[0];
  tvtest::Tx tx(TM_READ);
  std::uint8_t cursor[16] = {};
  std::uint64_t first = 0;
  const std::uint32_t e = read(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_ACTION_OWNER, sfc.body, cursor, &first)).id;
  // TMS_LINK_LAST is accepted as well, since the new action may be the only one linked to the
  // body.
  EXPECT_TRUE(e == 0 || e == TMS_LINK_LAST) << e;
  EXPECT_EQ(first, added);
}

TEST_F(LogicEdit, SequenceSectionsFollowItsElementsFiveBeforeSix) {
  TvObjectId after = 0;
  // Section 6 is inserted before 5 on purpose. Both calls report the end step as predecessor,
  // because 5 has to slip in between the end step and the stored 6.
  ASSERT_EQ(read(sfc_ActionInsert(sfc.sequence, 6, &after, 0, 0, 0, kOwn)).id, RES_OK);
  EXPECT_EQ(after, sfc.end);
  ASSERT_EQ(read(sfc_ActionInsert(sfc.sequence, 5, &after, 0, 0, 0, kOwn)).id, RES_OK);
  EXPECT_EQ(after, sfc.end);
  std::vector<int> sections = sectionsOf(sfc.sequence);
  // Guards the iterators below, which step back two places from the end.
  ASSERT_GE(sections.size(), 2u);
  // Only the tail is compared; the steps and transitions in front of it appear as 0.
  EXPECT_EQ((std::vector<int>(sections.end() - 2, sections.end())), (std::vector<int>{5, 6}));
  // A second action of either section is refused, wherever it would go.
  const std::string before = quassel_ctl_Dump();
  for (std::int32_t attribute : {5, 6}) {
    EXPECT_EQ(read(sfc_ActionInsert(sfc.sequence, attribute, &after, 0, 0, 0, kOwn)).id, RES_INVALID_VALUE);
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
  // Step sections under a sequence meet its steps: the store is not as expected.
  EXPECT_EQ(read(sfc_ActionInsert(sfc.sequence, 1, &after, 0, 0, 0, kOwn)).id, RES_DB_INCONSISTENT);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(LogicEdit, ActionOwnersOfOtherKindsAreRefused) {
  const std::uint64_t action = tvtest::addAction(step, 1);
  // Taken after the action was added, since that is a change of its own.
  const std::string before = quassel_ctl_Dump();
  TvObjectId after = 0;
  for (std::uint64_t owner : {sfc.transition, action}) {
    EXPECT_EQ(read(sfc_ActionInsert(owner, 1, &after, 0, 0, 0, kOwn)).id, RES_WRONG_SFC_ELEMENT) << owner;
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
}

TEST_F(LogicEdit, ATransitionTakesOneCondition) {
  TvObjectId after = 0;
  ASSERT_EQ(read(sfc_ConditionInsert(sfc.transition, &after, kOwn)).id, RES_OK);
  // The transition itself is reported as predecessor, which stands for the first place below it.
  EXPECT_EQ(after, sfc.transition);
  ASSERT_EQ(childrenOf(sfc.transition).size(), 1u);
  const std::string before = quassel_ctl_Dump();
  // The same call that just succeeded now fails because a condition is present. A step in its
  // place fails for another reason, its kind, and so gives a different code.
  EXPECT_EQ(read(sfc_ConditionInsert(sfc.transition, &after, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(sfc_ConditionInsert(step, &after, kOwn)).id, RES_WRONG_SFC_ELEMENT);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(LogicEdit, BooleanExpressionsGoAfterTheirPredecessor) {
  const std::uint64_t condition = tvtest::addCondition(sfc.transition);
  const std::uint64_t first = tvtest::addExpression(condition, 1, 1);
  // Both values are larger than a byte, to show which part reaches the record.
  SfcBooleanAttributes attributes{0x102, 0x203};
  TvObjectId after = 0;
  // Naming the parent as predecessor asks for the first place, so the new expression must push the
  // stored one to index 1.
  ASSERT_EQ(read(sfc_BooleanExpressionInsert(condition, condition, &attributes, &after, kOwn)).id, RES_OK);
  EXPECT_EQ(after, condition);
  std::vector<std::uint64_t> children = childrenOf(condition);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[1], first) << "placed first, before the stored one";
  {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), children[0], &r)).id, 0u);
    // Only the low byte is kept: 0x102 is stored as 0x02, and 0x203 in the next field as 0x03.
    EXPECT_EQ(talvex::rec::boolean_expression::opCode.get(r), 0x02u);
    EXPECT_EQ(talvex::rec::boolean_expression::secondCode.get(r), 0x03u);
  }
  const std::string before = quassel_ctl_Dump();
  struct Case {
    const char* name;
    std::uint64_t parent, predecessor;
    std::uint32_t expected;
  } cases[] = {
      {"parent is a transition", sfc.transition, sfc.transition, RES_WRONG_SFC_ELEMENT},
      {"predecessor is a step", condition, step, RES_POSITION_NOT_ALLOWED},
  };
  // The dump is compared after each case, so a write is blamed on the case that made it.
  for (const Case& c : cases) {
    EXPECT_EQ(read(sfc_BooleanExpressionInsert(c.parent, c.predecessor, &attributes, &after, kOwn)).id, c.expected)
        << c.name;
    EXPECT_EQ(quassel_ctl_Dump(), before) << c.name;
  }
}

TEST_F(LogicEdit, DeletingARunNeedsEnoughElementsAndAValidPlace) {
  const std::uint64_t action = tvtest::addAction(step, 1);
  std::uint64_t statements[3] = {tvtest::addStatement(action, 1), tvtest::addStatement(action, 2),
                                 tvtest::addStatement(action, 3)};
  const std::string before = quassel_ctl_Dump();
  TvObjectId after = 0;
  // The first case also has a parent of a wrong kind, yet expects the code for the count, so the
  // count must be tested first. In the second case only two statements follow the first, one fewer
  // than asked for.
  struct Case {
    const char* name;
    std::uint64_t parent, predecessor;
    std::uint16_t count;
    std::uint32_t expected;
  } cases[] = {
      {"count 0 before anything", plant.cpu, plant.cpu, 0, RES_INVALID_VALUE},
      {"three after the first of three", action, statements[0], 3, RES_TOO_FEW_ELEMENTS},
      {"parent of a wrong kind", sfc.body, sfc.body, 1, RES_WRONG_SFC_ELEMENT},
      {"predecessor of a wrong kind", action, step, 1, RES_POSITION_NOT_ALLOWED},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(sfc_LEleDelete(c.parent, c.predecessor, &after, c.count, kOwn)).id, c.expected) << c.name;
    EXPECT_EQ(quassel_ctl_Dump(), before) << c.name;
  }
  // Two after the first: the first stays.
  ASSERT_EQ(read(sfc_LEleDelete(action, statements[0], &after, 2, kOwn)).id, RES_OK);
  // The output names the element the run stood behind, which is not part of the run and survives.
  EXPECT_EQ(after, statements[0]);
  EXPECT_EQ(childrenOf(action), (std::vector<std::uint64_t>{statements[0]}));
  // From the start: the parent as predecessor.
  ASSERT_EQ(read(sfc_LEleDelete(action, action, &after, 1, kOwn)).id, RES_OK);
  EXPECT_TRUE(childrenOf(action).empty());
}

// Operand pairs: G1 (a global INT) and constants.
class PairInsert : public LogicEdit {
 protected:
  // The base set-up has to run first, because the action and the condition are built on its step
  // and transition. Statements go below the action, comparisons below the expression.
  void SetUp() override {
    LogicEdit::SetUp();
    std::uint64_t program = 0;
    {
      tvtest::Tx tx(TM_READ);
      ASSERT_EQ(read(dots_RepresentativeIdGet2(tx.h(), plant.cpu, TMS_REPRESENTATIVE_PROGRAM, &program)).id, 0u);
      // Nothing was written, so the transaction is simply dropped, and it is over before the
      // helper creates the variable.
      tx.abort();
    }
    // The operands refer to this variable by its name, so it must exist before any pair is
    // inserted.
    tvtest::makeGlobalVar(program, "G1", SRV_DT_INT);
    action = tvtest::addAction(step, 1);
    expression = tvtest::addExpression(tvtest::addCondition(sfc.transition), 0, 0);
  }
  static BaseOperand operand(std::int32_t kind, const char* text, std::int32_t dataType) {
    // The whole structure is zeroed, so fields a test does not set have a defined value. In the
    // pairs below, kind 1 goes with a variable's name and kind 4 with a constant's text.
    BaseOperand o;
    std::memset(&o, 0, sizeof o);
    o.kind = kind;
    std::strcpy(o.text, text);
    o.dataType = dataType;
    return o;
  }
  static SfcOperandPair pairOf(const BaseOperand& left, const BaseOperand& right, std::int32_t code) {
    SfcOperandPair p;
    std::memset(&p, 0, sizeof p);
    p.left = left;
    p.right = right;
    p.code = code;
    return p;
  }
  static std::uint8_t subKind(std::uint64_t operand) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectRead(tx.h(), operand, &r)).id, 0u);
    // A failed expectation does not end the function, so a record that was not read gives 0xFF,
    // which matches none of the expected kinds.
    return r ? talvex::rec::prim_expr::operandKind.get(r) : 0xFF;
  }
  std::uint64_t action = 0, expression = 0;
};

TEST_F(PairInsert, AStatementGetsItsElementAndBothOperands) {
  SfcOperandPair pair = pairOf(operand(1, "G1", SRV_DT_INT), operand(4, "5", SRV_DT_INT), 3);
  TvObjectId after = 0;
  ASSERT_EQ(read(sfc_AssignmentStatementInsert(action, action, &pair, &after, kOwn)).id, RES_OK);
  EXPECT_EQ(after, action);
  std::vector<std::uint64_t> statements = childrenOf(action);
  ASSERT_EQ(statements.size(), 1u);
  std::vector<std::uint64_t> operands = childrenOf(statements[0]);
  // The left operand is the first child and the right one the second, which the two kinds below
  // confirm.
  ASSERT_EQ(operands.size(), 2u);
  EXPECT_EQ(subKind(operands[0]), 1u);
  EXPECT_EQ(subKind(operands[1]), 4u);
  // A second statement after the first.
  ASSERT_EQ(read(sfc_AssignmentStatementInsert(action, statements[0], &pair, &after, kOwn)).id, RES_OK);
  EXPECT_EQ(after, statements[0]);
  EXPECT_EQ(childrenOf(action).size(), 2u);
  // The first statement keeps its place, so the new one was put behind it and not in front.
  EXPECT_EQ(childrenOf(action)[0], statements[0]);
}

TEST_F(PairInsert, ALeftOperandAloneSkipsTheTypeTestButStillChecksTheRight) {
  // INT against REAL would normally be refused, as the comparison with code 2 in the next test is.
  // With code 1 the same two operands are accepted.
  SfcOperandPair alone = pairOf(operand(1, "G1", SRV_DT_INT), operand(4, "1.5", SRV_DT_REAL), 1);
  TvObjectId after = 0;
  ASSERT_EQ(read(sfc_ComparisonInsert(expression, expression, &alone, &after, kOwn)).id, RES_OK);
  std::vector<std::uint64_t> comparisons = childrenOf(expression);
  ASSERT_EQ(comparisons.size(), 1u);
  EXPECT_EQ(childrenOf(comparisons[0]).size(), 1u) << "only the left operand is stored";

  const std::string before = quassel_ctl_Dump();
  // The right operand would not be stored with code 1 either, but its kind 5 is still refused. The
  // place is a valid one, so the refusal can only come from the operand.
  SfcOperandPair badRight = pairOf(operand(1, "G1", SRV_DT_INT), operand(5, "X", SRV_DT_INT), 1);
  EXPECT_EQ(read(sfc_ComparisonInsert(expression, comparisons[0], &badRight, &after, kOwn)).id, RES_NOT_SUPPORTED);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(PairInsert, RefusalsLeaveNothingBehind) {
  const std::string before = quassel_ctl_Dump();
  struct Case {
    const char* name;
    bool comparison;
    std::uint64_t parent, predecessor;
    SfcOperandPair pair;
    std::uint32_t expected;
  };
  // Each case breaks one rule and keeps the rest valid, so the code shows which check answered.
  // The constant case, for example, uses INT on both sides to keep the type test out of it.
  const std::vector<Case> cases = {
      {"constant assigned", false, action, action, pairOf(operand(4, "5", SRV_DT_INT), operand(1, "G1", SRV_DT_INT), 0),
       RES_CONSTANT_NOT_ASSIGNABLE},
      {"types differ", false, action, action, pairOf(operand(1, "G1", SRV_DT_INT), operand(4, "1.5", SRV_DT_REAL), 0),
       RES_TYPES_DIFFER},
      {"types differ in a comparison", true, expression, expression,
       pairOf(operand(1, "G1", SRV_DT_INT), operand(4, "1.5", SRV_DT_REAL), 2), RES_TYPES_DIFFER},
      {"statement under an expression", false, expression, expression,
       pairOf(operand(1, "G1", SRV_DT_INT), operand(4, "5", SRV_DT_INT), 0), RES_WRONG_SFC_ELEMENT},
      {"predecessor of another kind", false, action, step,
       pairOf(operand(1, "G1", SRV_DT_INT), operand(4, "5", SRV_DT_INT), 0), RES_POSITION_NOT_ALLOWED},
      {"operand kind out of range", false, action, action,
       pairOf(operand(1, "G1", SRV_DT_INT), operand(12, "5", SRV_DT_INT), 0), RES_INVALID_VALUE},
  };
  // The case is copied, so the call works on a pair of its own and the table stays as written.
  for (Case c : cases) {
    TvObjectId after = 0;
    std::uint64_t r = c.comparison ? sfc_ComparisonInsert(c.parent, c.predecessor, &c.pair, &after, kOwn)
                                   : sfc_AssignmentStatementInsert(c.parent, c.predecessor, &c.pair, &after, kOwn);
    EXPECT_EQ(read(r).id, c.expected) << c.name;
    EXPECT_EQ(quassel_ctl_Dump(), before) << c.name;
  }
}

TEST_F(PairInsert, BlockTypesOfferingAParameterAreFoundOnePerCall) {
  tvtest::makeBlockType(plant.cpu, "ZZ8", {{"QQ", SRV_DT_INT}}, {});
  // This type has the parameter in second place and with another data type than the operand
  // searched for. It must be found all the same, as the name decides and not the type.
  const std::uint64_t last = tvtest::makeBlockType(plant.cpu, "ZZ9", {{"IN", SRV_DT_INT}, {"QQ", SRV_DT_REAL}}, {});
  std::uint64_t program = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(dots_RepresentativeIdGet2(tx.h(), plant.cpu, TMS_REPRESENTATIVE_PROGRAM, &program)).id, 0u);
    tx.abort();
  }
  BaseOperand search = operand(0, "", SRV_DT_INT);
  // The parameter's name is expected at offset 280 of the text; the start of the text stays empty.
  std::strcpy(search.text + 280, "QQ");
  OutBlockTypeWithVar out{};
  TvObjectId type = 0;
  ASSERT_EQ(read(sfc_BlockTypesWithVarNameGet(MODE_FIRST, program, &search, &out, &type, kOwn)).id, RES_OK);
  // The length is limited to 24 bytes, so a name without a terminator in the field is still read
  // within bounds.
  EXPECT_STREQ(std::string(out.name, strnlen(out.name, 24)).c_str(), "ZZ8");
  EXPECT_EQ(out.dataType, SRV_DT_INT);
  // The search goes on from the first hit, with the same type variable handed in again. The final
  // hit comes with RES_LAST_BLOCK_TYPE instead of RES_OK, and its output is filled as usual, so a
  // caller must use it before stopping.
  ASSERT_EQ(read(sfc_BlockTypesWithVarNameGet(MODE_NEXT, program, &search, &out, &type, kOwn)).id,
            RES_LAST_BLOCK_TYPE);
  EXPECT_EQ(type, last);
  EXPECT_EQ(out.dataType, SRV_DT_REAL);
  // A name no block type has: none on the first call, the last type looked at named.
  std::strcpy(search.text + 280, "NOPE");
  EXPECT_EQ(read(sfc_BlockTypesWithVarNameGet(MODE_FIRST, program, &search, &out, &type, kOwn)).id, RES_NO_BLOCK_TYPE);
  EXPECT_EQ(type, last);
  // The output still held REAL from the last hit, so the 0 shows that a search without a hit
  // clears it.
  EXPECT_EQ(out.dataType, 0);
  EXPECT_EQ(out.length, 0u);
  // Only block-parameter operands are searched.
  BaseOperand global = operand(1, "G1", SRV_DT_INT);
  EXPECT_EQ(read(sfc_BlockTypesWithVarNameGet(MODE_FIRST, program, &global, &out, &type, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(PairInsert, EveryEditorRefusesAnElementOfAnOlderLayout) {
  // Records shorter than their kind's layout must be converted first.
  std::uint64_t program = 0, oldStep = 0, oldTransition = 0, oldAction = 0;
  {
    // The three short records are committed before the editors run, since those work in
    // transactions of their own.
    tvtest::Tx tx;
    ASSERT_EQ(read(dots_RepresentativeIdGet2(tx.h(), plant.cpu, TMS_REPRESENTATIVE_PROGRAM, &program)).id, 0u);
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_STEP, 8, program, &oldStep)).id, 0u);
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_TRANSITION, 8, program, &oldTransition)).id, 0u);
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_ACTION, 8, program, &oldAction)).id, 0u);
    tx.commit();
  }
  const std::string before = quassel_ctl_Dump();
  SfcOperandPair pair = pairOf(operand(1, "G1", SRV_DT_INT), operand(4, "5", SRV_DT_INT), 0);
  TvObjectId after = 0;
  // The four editors run while this table is being filled, not in the loop below. The dump
  // therefore has to be taken before it, and the one comparison at the end covers all four calls.
  struct Case {
    const char* name;
    std::uint64_t word;
  } cases[] = {
      {"action insert", sfc_ActionInsert(oldStep, 1, &after, 0, 0, 0, kOwn)},
      {"condition insert", sfc_ConditionInsert(oldTransition, &after, kOwn)},
      {"statement insert", sfc_AssignmentStatementInsert(oldAction, oldAction, &pair, &after, kOwn)},
      {"delete", sfc_LEleDelete(oldStep, oldStep, &after, 1, kOwn)},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.word).id, RES_ACCESS_DENIED) << c.name;
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

}  // namespace
}  // namespace logic_edit_test
