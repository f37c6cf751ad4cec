// Program and condition updates: a caller's tree of logic elements laid over
// the stored logic of a step, sequence, transition or trigger in three
// generations; kept where it matches, changed only where it differs, the
// counters, change notices and refusals the editor relies on.
#include <cctype>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <morrin.h>
#include <talvex/gen_sfc_attrs.h>
#include <morrin/params/globalvar.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_tree.h>
#include <quassel.h>
#include <records/action.h>
#include <records/comparison.h>
#include <records/ctrl_module.h>
#include <records/prim_expr.h>
#include <records/seq_trigger.h>
#include <records/transition.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/paras.h"
#include "support/sfc.h"
#include "support/sfc_functions.h"
#include "support/sfc_logic.h"

namespace program_update_test {
namespace {

using tvtest::read;
// The tests pass this where an update is to run in a transaction of its own; passing the handle of
// an open tvtest::Tx instead makes the update part of that transaction, as the refused-constant
// test does.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// A caller's tree: nodes zeroed, children and siblings linked in order.
template <typename Node>
class Tree {
 public:
  // Appends one node and links it: with a parent it becomes that parent's last child, without one
  // it becomes the next root. The returned pointer stays usable while more nodes are added. The
  // memset clears the whole struct, including the inactive bytes of the union, so id and error
  // start at 0 and the tests can tell what an update wrote back.
  Node* node(std::int32_t kind, Node* parent = nullptr) {
    nodes_.emplace_back();
    Node* n = &nodes_.back();
    std::memset(n, 0, sizeof *n);
    n->kind = kind;
    if (parent) {
      // Walking by the address of the link treats the first child and later siblings alike: at
      // ends on parent->child when there is none yet, otherwise on the last sibling's next. The
      // walk needs a chain that ends, so the cyclic trees are bent into circles only after their
      // nodes are made.
      Node** at = &parent->child;
      while (*at) at = &(*at)->next;
      *at = n;
    } else if (!roots_.empty()) {
      // The previous root is linked before the new one is pushed below; in the other order back()
      // would be n itself and the root would point to itself.
      roots_.back()->next = n;
    }
    if (!parent) roots_.push_back(n);
    return n;
  }
  // A root of a program tree. The attribute names the section the action belongs to: steps are
  // given 1 to 3 here, sequences 5 and 6.
  Node* action(std::int32_t attribute) {
    Node* n = node(LEK_ACTION);
    n->u.action.attribute = attribute;
    return n;
  }
  // The texts are copied into fixed arrays of the node, so they must fit with their terminator.
  // This needs a node whose operands are plain texts. The base generation has a struct for each
  // operand; Tree<LEleNode> still compiles because a template's member is instantiated only when
  // it is called.
  Node* statement(Node* action, const char* left, const char* right, std::uint8_t attribute = 0) {
    Node* n = node(LEK_ASSIGNMENT_STATEMENT, action);
    std::strcpy(n->u.assignment.left, left);
    std::strcpy(n->u.assignment.right, right);
    n->u.assignment.attribute = attribute;
    return n;
  }
  Node* condition() { return node(LEK_CONDITION); }
  // The parent may be the condition or another expression, which is how the nesting test builds a
  // deep tree.
  Node* expression(Node* parent, std::int32_t first, std::int32_t second) {
    Node* n = node(LEK_BOOLEAN_EXPRESSION, parent);
    n->u.boolean.first = first;
    n->u.boolean.second = second;
    return n;
  }
  // An operand is given as text and takes no data type here; the update works the type out. The
  // operator code 2 stands for ">" in these tests, as the comment text "... > 3" in the transition
  // test shows.
  Node* comparison(Node* expression, const char* left, std::int32_t op, const char* right, const char* comment = "") {
    Node* n = node(LEK_COMPARISON, expression);
    std::strcpy(n->u.comparison.left, left);
    std::strcpy(n->u.comparison.right, right);
    n->u.comparison.op = op;
    std::strcpy(n->u.comparison.osComment, comment);
    return n;
  }
  // The node handed to an update; further roots are reached from it through next. An empty tree
  // gives null, which an update called with a program refuses.
  Node* root() { return roots_.empty() ? nullptr : roots_.front(); }
  // The nodes in the order they were made, not in tree order: after an action and two statements,
  // all()[0] is the action and all()[1] and all()[2] are the statements.
  std::deque<Node>& all() { return nodes_; }

 private:
  // A deque, because emplace_back leaves pointers to its existing elements valid, while a growing
  // vector would move the nodes and break every child and next link. The links are plain pointers
  // into this container, so a copied tree would still point into the one it was copied from.
  std::deque<Node> nodes_;
  std::vector<Node*> roots_;
};

// One child as sfc_LEleGetV8_2 delivers it.
struct Child {
  // Tells which member of the record's union u is to be read.
  std::int32_t kind;
  OutLEleV8_2 rec;
};
// Collects the children by repeated calls: MODE_FIRST starts the walk, MODE_NEXT continues it from
// position, which has to live across the calls. The results come in stored order, so for a
// statement or comparison [0] is the left operand and [1] the right one.
std::vector<Child> childrenOf(std::uint64_t parent) {
  std::vector<Child> out;
  std::uint64_t position = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    Child c{};
    std::uint32_t id = read(sfc_LEleGetV8_2(mode, 0, parent, 0, &c.kind, &c.rec, &position, 0, kOwn)).id;
    // An empty parent answers with no record at all, so c is not added. RES_LAST_ITEM is
    // different: it comes together with the last record, which must be added before the walk ends.
    if (id == RES_NO_ITEM) return out;
    EXPECT_TRUE(id == RES_OK || id == RES_LAST_ITEM) << std::hex << id;
    // Any other result has already failed the expectation; returning here keeps an error from
    // repeating in an endless loop.
    if (id != RES_OK && id != RES_LAST_ITEM) return out;
    out.push_back(c);
    if (id == RES_LAST_ITEM) return out;
  }
}

// Reads the change counter straight from the stored record. The value is fetched before tx goes
// out of scope, so no pointer into the record outlives the transaction. A null record gives 0.
std::uint16_t actionCounter(std::uint64_t action) {
  tvtest::Tx tx(TM_READ);
  const void* r = nullptr;
  EXPECT_EQ(read(tms_ObjectRead(tx.h(), action, &r)).id, 0u);
  return r ? talvex::rec::action::changeCount.get(r) : 0;
}
// The same for a transition, where the count of condition changes is kept in the transition's own
// record and not in the condition. That is why it can still be read after the condition is
// deleted.
std::uint16_t conditionCounter(std::uint64_t transition) {
  tvtest::Tx tx(TM_READ);
  const void* r = nullptr;
  EXPECT_EQ(read(tms_ObjectRead(tx.h(), transition, &r)).id, 0u);
  return r ? talvex::rec::transition::conditionChanges.get(r) : 0;
}

// Gives each test an SFC chart S1, a global INT variable G1 and an extra step with a transition
// after it. Step programs are written to step, conditions to sfc.transition, and both start
// without logic.
class ProgramUpdate : public tvtest::ParaChart {
 protected:
  void SetUp() override {
    ParaChart::SetUp();
    sfc = tvtest::makeSfcChart(plant.cpu, "S1");
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(dots_RepresentativeIdGet2(tx.h(), plant.cpu, TMS_REPRESENTATIVE_PROGRAM, &program)).id, 0u);
    // Ends the read transaction before the helpers below start changing the store.
    tx.abort();
    g1 = tvtest::makeGlobalVar(program, "G1", SRV_DT_INT);
    step = tvtest::addStep(sfc.sequence, sfc.start);
    tvtest::addTransition(sfc.sequence, step);
  }

  // The step program "G1" := right in section 1.
  std::uint64_t writeG1(const char* right, Tree<LEleNodeV8_2>* tree) {
    // The tree has to be empty on entry. A second call on the same tree would add a second root
    // for section 1, and an update refuses a section that is named twice.
    LEleNodeV8_2* a = tree->action(1);
    tree->statement(a, "G1", right);
    // Returns the packed result word; read() splits it into the id, location and function the
    // tests look at.
    return sfc_StepProgramUpdateV8_2(step, 1, tree->root(), kOwn);
  }

  tvtest::SfcChart sfc;
  // The program is the object under which global variables are made and looked up by name.
  std::uint64_t program = 0, g1 = 0, step = 0;
};

// Follows one statement down the stored levels: step, action, statement, and then its two
// operands. The tree has no nodes for operands; the update makes them from the texts of the
// statement.
TEST_F(ProgramUpdate, StepProgramIsWrittenAndReadBackWithItsNotices) {
  Tree<LEleNodeV8_2> tree;
  tvtest::Word w = read(writeG1("5", &tree));
  ASSERT_EQ(w.id, RES_OK) << std::hex << w.id << " at " << std::dec << w.location << " fn " << std::hex << w.function;
  // A successful update writes the stored object's id into each node of the caller's tree and
  // leaves the error at 0.
  for (const LEleNodeV8_2& n : tree.all()) {
    EXPECT_NE(n.id, 0u) << "kind " << n.kind;
    EXPECT_EQ(n.error, 0);
  }
  std::vector<Child> actions = childrenOf(step);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].kind, LEK_ACTION);
  EXPECT_EQ(actions[0].rec.id, tree.root()->id);
  EXPECT_EQ(actions[0].rec.u.action.attribute, 1u);
  std::vector<Child> statements = childrenOf(actions[0].rec.id);
  ASSERT_EQ(statements.size(), 1u);
  EXPECT_EQ(statements[0].kind, LEK_ASSIGNMENT_STATEMENT);
  std::vector<Child> operands = childrenOf(statements[0].rec.id);
  ASSERT_EQ(operands.size(), 2u);
  // The stored operand's sub kind tells how the text was understood: 1 is a global variable and 4
  // a constant.
  EXPECT_EQ(operands[0].rec.u.operand.subKind, 1u);
  EXPECT_STREQ(operands[0].rec.u.operand.text, "G1");
  EXPECT_EQ(operands[1].rec.u.operand.subKind, 4u);
  EXPECT_STREQ(operands[1].rec.u.operand.text, "5");
  // The node gave no type for "5". The constant takes the type of the operand it is assigned to,
  // here INT from G1; compared with a REAL parameter, as in the transition test, a "3" becomes
  // REAL.
  EXPECT_EQ(operands[1].rec.u.operand.dataType, static_cast<std::uint32_t>(SRV_DT_INT));
  // The section set changed: the step's sequence, then the step, are told.
  EXPECT_EQ(std::string(morrin_ctl_SimMappings(sfc.sequence)), "0 14\n");
  // The recorded notices add up over a test, one line each, so an exact match also proves that no
  // second notice was sent.
  EXPECT_EQ(std::string(morrin_ctl_SimMappings(step)), "4 0\n");
}

// Compares three writes to one section: the first makes the objects, the second brings the same
// tree in new nodes, the third differs in the constant alone. Equal ids prove that an object was
// kept and not deleted and made again.
TEST_F(ProgramUpdate, AnUnchangedTreeWritesNothingAndAChangedConstantMovesTheCounter) {
  Tree<LEleNodeV8_2> first;
  ASSERT_EQ(read(writeG1("5", &first)).id, RES_OK);
  const std::uint64_t action = first.root()->id;
  // From the action to its first statement and from there to operand [1], the right side of the
  // assignment.
  const std::uint64_t constant = childrenOf(childrenOf(action)[0].rec.id)[1].rec.id;
  const std::uint16_t counter = actionCounter(action);
  const std::string notices = morrin_ctl_SimMappings(step);

  Tree<LEleNodeV8_2> same;
  ASSERT_EQ(read(writeG1("5", &same)).id, RES_OK);
  // The new tree came with ids of 0, so the update found the stored action by its section and
  // wrote its id into the node.
  EXPECT_EQ(same.root()->id, action);
  EXPECT_EQ(childrenOf(childrenOf(action)[0].rec.id)[1].rec.id, constant) << "the constant was written anew";
  EXPECT_EQ(actionCounter(action), counter);
  EXPECT_EQ(morrin_ctl_SimMappings(step), notices);

  Tree<LEleNodeV8_2> other;
  ASSERT_EQ(read(writeG1("6", &other)).id, RES_OK);
  EXPECT_EQ(other.root()->id, action);
  std::vector<Child> operands = childrenOf(childrenOf(action)[0].rec.id);
  ASSERT_EQ(operands.size(), 2u);
  EXPECT_STREQ(operands[1].rec.u.operand.text, "6");
  // One changed operand counts once, and the action keeps its id while its content changes.
  EXPECT_EQ(actionCounter(action), counter + 1);
  EXPECT_EQ(morrin_ctl_SimMappings(step), notices) << "the section set did not change";
}

// Shows where a refusal is reported and what is left behind: the error stands at the statement
// that caused it, and the store is as it was before the call.
TEST_F(ProgramUpdate, AConstantAsTheAssignedOperandIsRefusedAtItsNode) {
  const std::string before = quassel_ctl_Dump();
  Tree<LEleNodeV8_2> tree;
  LEleNodeV8_2* a = tree.action(1);
  LEleNodeV8_2* s = tree.statement(a, "7", "5");
  tvtest::Word w = read(sfc_StepProgramUpdateV8_2(step, 1, tree.root(), kOwn));
  EXPECT_EQ(w.id, RES_CONSTANT_NOT_ASSIGNABLE);
  EXPECT_EQ(w.function, 0x702D7);
  EXPECT_EQ(s->error, static_cast<std::int32_t>(RES_CONSTANT_NOT_ASSIGNABLE));
  EXPECT_EQ(s->id, 0u);
  // Ids are written into the tree while the update proceeds and are not cleared when it fails.
  // After a refusal an id in the tree therefore does not prove that the object exists; the
  // unchanged dump below shows that this action does not.
  EXPECT_NE(a->id, 0u) << "the action was written before the statement failed";
  EXPECT_EQ(a->error, 0);
  EXPECT_EQ(quassel_ctl_Dump(), before);

  // In a caller's transaction the refusal leaves that transaction as it was:
  // a later change in it commits alone.
  tvtest::Tx tx;
  // The same tree is used again although the action node still carries the id of the failed
  // attempt; the outcome is the same. Committing afterwards must bring in nothing of the refused
  // update, which the dump confirms.
  EXPECT_EQ(read(sfc_StepProgramUpdateV8_2(step, 1, tree.root(), tx.h())).id, RES_CONSTANT_NOT_ASSIGNABLE);
  tx.commit();
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// The step starts with sections 1 and 3 and the tree brings section 2 alone, so the tree describes
// the whole program of the step and not an addition to it.
TEST_F(ProgramUpdate, SectionsNotBroughtAreDeletedAndANewOneGoesFirst) {
  const std::uint64_t one = tvtest::addAction(step, 1);
  const std::uint64_t three = tvtest::addAction(step, 3);
  Tree<LEleNodeV8_2> tree;
  tree.statement(tree.action(2), "G1", "1");
  ASSERT_EQ(read(sfc_StepProgramUpdateV8_2(step, 1, tree.root(), kOwn)).id, RES_OK);
  std::vector<Child> actions = childrenOf(step);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].rec.id, tree.root()->id);
  EXPECT_EQ(actions[0].rec.u.action.attribute, 2u);
  // The new id differs from both old ones, so neither existing action was turned into section 2.
  EXPECT_NE(actions[0].rec.id, one);
  EXPECT_NE(actions[0].rec.id, three);
  // Two deleted actions and one new one still give a single notice, because the update tells of
  // the changed section set once.
  EXPECT_EQ(std::string(morrin_ctl_SimMappings(step)), "4 0\n");
}

// The roots come as 3, 1 and are stored as 1, 3: the attribute decides the place, not the order of
// the roots. The constants "3" and "1" show that each statement went with its own action.
TEST_F(ProgramUpdate, RootsLandInTheSectionsTheirAttributesName) {
  Tree<LEleNodeV8_2> tree;
  tree.statement(tree.action(3), "G1", "3");
  tree.statement(tree.action(1), "G1", "1");
  ASSERT_EQ(read(sfc_StepProgramUpdateV8_2(step, 1, tree.root(), kOwn)).id, RES_OK);
  std::vector<Child> actions = childrenOf(step);
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].rec.u.action.attribute, 1u);
  EXPECT_EQ(actions[1].rec.u.action.attribute, 3u);
  // Reads from the action to its first statement and on to the right operand.
  EXPECT_STREQ(childrenOf(childrenOf(actions[0].rec.id)[0].rec.id)[1].rec.u.operand.text, "1");
  EXPECT_STREQ(childrenOf(childrenOf(actions[1].rec.id)[0].rec.id)[1].rec.u.operand.text, "3");
}

TEST_F(ProgramUpdate, BadRootsAreRefusedBeforeAnythingChanges) {
  // The step gets an action first, so a refusal that had already begun to delete or replace
  // sections would show in the dump.
  tvtest::addAction(step, 1);
  const std::string before = quassel_ctl_Dump();
  struct Case {
    const char* name;
    // One root is made for each attribute, so {1, 1} gives two roots that both name section 1.
    std::vector<std::int32_t> attributes;
    std::int32_t kind;
    std::uint32_t expected;
  } cases[] = {
      {"section 4", {4}, LEK_ACTION, RES_NOT_SUPPORTED},
      {"section 5 on a step", {5}, LEK_ACTION, RES_INVALID_VALUE},
      {"a section twice", {1, 1}, LEK_ACTION, RES_INVALID_VALUE},
      {"root not an action", {1}, LEK_CONDITION, RES_INVALID_VALUE},
  };
  // Each case gets a fresh tree, while the step is shared. The cases can follow each other because
  // a refusal leaves the store as it was.
  for (const Case& c : cases) {
    Tree<LEleNodeV8_2> tree;
    for (std::int32_t a : c.attributes) {
      LEleNodeV8_2* n = tree.node(c.kind);
      n->u.action.attribute = a;
    }
    EXPECT_EQ(read(sfc_StepProgramUpdateV8_2(step, 1, tree.root(), kOwn)).id, c.expected) << c.name;
    EXPECT_EQ(quassel_ctl_Dump(), before) << c.name;
  }
  // The second argument says whether a program is given. With 1 a null root is an error; with 0 a
  // null root is accepted and removes what is stored, as the sequence and transition tests show.
  EXPECT_EQ(read(sfc_StepProgramUpdateV8_2(step, 1, nullptr, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// Two kinds of refusal are told apart. A kind that no node of a tree may have, including the
// operand kind, is an invalid value; a kind that is known but does not belong under an action is a
// wrong element.
TEST_F(ProgramUpdate, BadNodesAreRefusedAtTheNodeWithoutAChange) {
  const std::string before = quassel_ctl_Dump();
  struct Case {
    const char* name;
    std::int32_t kind;
    std::uint32_t expected;
  } cases[] = {
      {"operand node", LEK_PRIM_EXPR, RES_INVALID_VALUE},
      {"kind out of range", 9, RES_INVALID_VALUE},
      {"negative kind", -1, RES_INVALID_VALUE},
      {"module copy under an action", LEK_CTRL_MODULE_COPY, RES_WRONG_SFC_ELEMENT},
      {"pin under an action", LEK_CTRL_VARIABLE_COPY, RES_WRONG_SFC_ELEMENT},
      {"condition under an action", LEK_CONDITION, RES_WRONG_SFC_ELEMENT},
      {"comparison under an action", LEK_COMPARISON, RES_WRONG_SFC_ELEMENT},
  };
  for (const Case& c : cases) {
    Tree<LEleNodeV8_2> tree;
    // The action itself is valid, so the failure can come from its child alone and must be
    // reported at that child.
    LEleNodeV8_2* bad = tree.node(c.kind, tree.action(1));
    EXPECT_EQ(read(sfc_StepProgramUpdateV8_2(step, 1, tree.root(), kOwn)).id, c.expected) << c.name;
    EXPECT_EQ(bad->error, static_cast<std::int32_t>(c.expected)) << c.name;
    EXPECT_EQ(bad->id, 0u) << c.name;
    EXPECT_EQ(quassel_ctl_Dump(), before) << c.name;
  }
}

// Trees that would lead a careless walk past the end of an array or round without end. Each must
// end in a refusal, and one dump at the end covers all four.
TEST_F(ProgramUpdate, UnendedTextsAndCyclicOrDeepTreesAreRefused) {
  const std::string before = quassel_ctl_Dump();
  {
    Tree<LEleNodeV8_2> tree;
    LEleNodeV8_2* s = tree.statement(tree.action(1), "G1", "5");
    // Overwrites the whole array, terminator and padding included, so no zero byte marks the end
    // of the text inside it.
    std::memset(s->u.assignment.left, 'A', sizeof s->u.assignment.left);
    EXPECT_EQ(read(sfc_StepProgramUpdateV8_2(step, 1, tree.root(), kOwn)).id, RES_INVALID_VALUE);
    EXPECT_EQ(s->error, static_cast<std::int32_t>(RES_INVALID_VALUE));
  }
  {
    // A boolean expression that is its own child.
    Tree<LEleNodeV8_2> tree;
    LEleNodeV8_2* e = tree.expression(tree.condition(), 1, 1);
    // Following child from e leads back to e, so the descent has no natural end.
    e->child = e;
    EXPECT_EQ(read(sfc_TransitionConditionUpdateV8_2(sfc.transition, 1, tree.root(), kOwn)).id, RES_INVALID_VALUE);
  }
  {
    // Siblings that run in a circle.
    Tree<LEleNodeV8_2> tree;
    LEleNodeV8_2* c = tree.condition();
    LEleNodeV8_2* a = tree.expression(c, 1, 1);
    LEleNodeV8_2* b = tree.expression(c, 2, 2);
    // The chain now runs a, b, a and so on. The link is set by hand after both nodes are in place,
    // since node() could not append to a closed chain.
    b->next = a;
    EXPECT_EQ(read(sfc_TransitionConditionUpdateV8_2(sfc.transition, 1, tree.root(), kOwn)).id, RES_INVALID_VALUE);
  }
  {
    // Nested expressions deeper than any program.
    Tree<LEleNodeV8_2> tree;
    LEleNodeV8_2* at = tree.condition();
    // Each turn hangs a new expression under the last one, which gives 40 levels below the
    // condition. This tree does end, so it is the depth that is refused and not a circle.
    for (int i = 0; i < 40; ++i) at = tree.expression(at, 1, 1);
    EXPECT_EQ(read(sfc_TransitionConditionUpdateV8_2(sfc.transition, 1, tree.root(), kOwn)).id, RES_INVALID_VALUE);
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// Runs step, transition and trigger updates of the three generations against records that are too
// short. The calls without a program are refused too, so removing logic needs a current record
// just as writing it does.
TEST_F(ProgramUpdate, EveryUpdateRefusesARecordOfAnOlderLayout) {
  // Records shorter than their kind's layout: the write check answers that
  // they must be converted first.
  std::uint64_t oldStep = 0, oldTransition = 0, oldTrigger = 0;
  {
    tvtest::Tx tx;
    // The 8 is the size of the record created, far less than a step's fields need. The object is
    // made directly in the store because the chart helpers would give it the current layout.
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_STEP, 8, program, &oldStep)).id, 0u);
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_TRANSITION, 8, program, &oldTransition)).id, 0u);
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_SEQ_TRIGGER, 8, program, &oldTrigger)).id, 0u);
    tx.commit();
  }
  // The dump has to be taken before the table below: its initialisers carry out the updates, in
  // the order they are written.
  const std::string before = quassel_ctl_Dump();
  Tree<LEleNodeV8_2> v8;
  v8.action(1);
  Tree<LEleNodeV6_0> v6;
  v6.condition();
  Tree<LEleNode> base;
  base.condition();
  struct Case {
    const char* name;
    // The result of a call already made; the loop merely decodes and compares it.
    std::uint64_t word;
  } cases[] = {
      {"step V8_2", sfc_StepProgramUpdateV8_2(oldStep, 1, v8.root(), kOwn)},
      {"step V6_0", sfc_StepProgramUpdateV6_0(oldStep, 0, nullptr, kOwn)},
      {"step base", sfc_StepProgramUpdate(oldStep, 0, nullptr, kOwn)},
      {"transition base", sfc_TransitionConditionUpdate(oldTransition, 1, base.root(), kOwn)},
      {"transition V6_0", sfc_TransitionConditionUpdateV6_0(oldTransition, 1, v6.root(), kOwn)},
      {"trigger V6_0", sfc_TriggerConditionUpdate(oldTrigger, 1, v6.root(), kOwn)},
      {"trigger V8_2", sfc_TriggerConditionUpdateV8_2(oldTrigger, 0, nullptr, kOwn)},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.word).id, RES_ACCESS_DENIED) << c.name;
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// The same module copy node under an action is answered differently by generation: here it is an
// invalid value, because this generation has no such node, while the V8_2 update calls it a wrong
// element.
TEST_F(ProgramUpdate, OlderGenerationsRefuseFunctionInvocationNodes) {
  const std::string before = quassel_ctl_Dump();
  Tree<LEleNodeV6_0> tree;
  LEleNodeV6_0* bad = tree.node(LEK_CTRL_MODULE_COPY, tree.action(1));
  EXPECT_EQ(read(sfc_StepProgramUpdateV6_0(step, 1, tree.root(), kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(bad->error, static_cast<std::int32_t>(RES_INVALID_VALUE));
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// A plain name that does not exist yet is not an error. The update makes the variable, and the
// operand then refers to it like to G1, with sub kind 1.
TEST_F(ProgramUpdate, AnUnknownNameTheServerMayCreateBecomesAGlobalVariable) {
  Tree<LEleNodeV8_2> tree;
  tree.statement(tree.action(1), "NEWVAR", "TRUE");
  ASSERT_EQ(read(sfc_StepProgramUpdateV8_2(step, 1, tree.root(), kOwn)).id, RES_OK);
  std::uint64_t made = 0;
  {
    tvtest::Tx tx(TM_READ);
    // The lookup goes by name under the program, so it proves a real variable and not merely a
    // text kept in the operand.
    EXPECT_EQ(read(srv_GlobalVarIdGet(tx.h(), "NEWVAR", program, &made)).id, 0u);
  }
  EXPECT_NE(made, 0u);
  std::vector<Child> operands = childrenOf(childrenOf(tree.root()->id)[0].rec.id);
  ASSERT_EQ(operands.size(), 2u);
  EXPECT_EQ(operands[0].rec.u.operand.subKind, 1u);
  EXPECT_STREQ(operands[0].rec.u.operand.text, "NEWVAR");
  EXPECT_EQ(operands[1].rec.u.operand.subKind, 4u);
}

// The contrast to the unknown plain name: a path to a chart, block and parameter that do not exist
// creates nothing. The update succeeds and the operand keeps the text as given, with sub kind 8.
TEST_F(ProgramUpdate, ATextThatNamesNothingIsKeptAsATextualReference) {
  Tree<LEleNodeV8_2> tree;
  tree.statement(tree.action(1), "G1", "NOCHART\\X.Y");
  ASSERT_EQ(read(sfc_StepProgramUpdateV8_2(step, 1, tree.root(), kOwn)).id, RES_OK);
  std::vector<Child> operands = childrenOf(childrenOf(tree.root()->id)[0].rec.id);
  ASSERT_EQ(operands.size(), 2u);
  EXPECT_EQ(operands[1].rec.u.operand.subKind, 8u);
  EXPECT_STREQ(operands[1].rec.u.operand.text, "NOCHART\\X.Y");
}

// Writes one condition four times: with a comment that repeats it, with none, with a real comment,
// and as no program. The notices and the counter are checked after each write where they matter:
// the first and last move both, the two between move neither.
TEST_F(ProgramUpdate, TransitionConditionKeepsNoCommentEqualToItsOwnTextAndCountsChanges) {
  const std::string left = tvtest::variableText(chart, "B1", "OUT");
  std::string comment = left + " > 3";
  // The comment differs from the comparison's text in case alone, so this also shows that the two
  // are matched without regard to case. The cast is needed because tolower is undefined for
  // negative char values.
  for (char& ch : comment) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  auto build = [&](Tree<LEleNodeV6_0>* tree, const std::string& text) {
    // The tree is condition, expression, comparison, so the comparison is the node made last and
    // all().back() finds it below.
    tree->comparison(tree->expression(tree->condition(), 1, 0), left.c_str(), 2, "3", text.c_str());
  };
  const std::uint16_t counter = conditionCounter(sfc.transition);
  Tree<LEleNodeV6_0> tree;
  build(&tree, comment);
  ASSERT_EQ(read(sfc_TransitionConditionUpdateV6_0(sfc.transition, 1, tree.root(), kOwn)).id, RES_OK);
  const std::uint64_t comparison = tree.all().back().id;
  ASSERT_NE(comparison, 0u);
  {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), comparison, &r)).id, 0u);
    // Neither a length nor a reference may be left: the redundant comment is not stored at all.
    EXPECT_EQ(talvex::rec::comparison::commentLen.get(r), 0u);
    EXPECT_EQ(talvex::rec::comparison::commentRef.get(r), 0u);
  }
  std::vector<Child> operands = childrenOf(comparison);
  ASSERT_EQ(operands.size(), 2u);
  EXPECT_EQ(operands[0].rec.u.operand.subKind, 0u);
  EXPECT_EQ(operands[1].rec.u.operand.subKind, 4u);
  // The constant "3" was typed after the left operand, the REAL output of block B1.
  EXPECT_EQ(operands[1].rec.u.operand.dataType, static_cast<std::uint32_t>(SRV_DT_REAL));
  EXPECT_EQ(std::string(morrin_ctl_SimMappings(sfc.transition)), "1 0\n");
  EXPECT_EQ(conditionCounter(sfc.transition), counter + 1);

  // Rewriting it unchanged: no notice, no count; a comment of its own is kept.
  Tree<LEleNodeV6_0> again;
  // An empty comment and the redundant one lead to the same stored record, so nothing differs
  // here.
  build(&again, "");
  ASSERT_EQ(read(sfc_TransitionConditionUpdateV6_0(sfc.transition, 1, again.root(), kOwn)).id, RES_OK);
  EXPECT_EQ(std::string(morrin_ctl_SimMappings(sfc.transition)), "1 0\n");
  EXPECT_EQ(conditionCounter(sfc.transition), counter + 1);
  Tree<LEleNodeV6_0> own;
  build(&own, "level high");
  ASSERT_EQ(read(sfc_TransitionConditionUpdateV6_0(sfc.transition, 1, own.root(), kOwn)).id, RES_OK);
  EXPECT_EQ(conditionCounter(sfc.transition), counter + 1) << "a comment is no change";
  {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    // The id from the first write is still good because both rewrites kept the comparison.
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), comparison, &r)).id, 0u);
    EXPECT_EQ(talvex::rec::comparison::commentLen.get(r), std::strlen("level high"));
  }

  // No program: the condition goes, with a notice and a count.
  ASSERT_EQ(read(sfc_TransitionConditionUpdateV6_0(sfc.transition, 0, nullptr, kOwn)).id, RES_OK);
  // Removing the condition changes which elements the transition has, so it is told again: the
  // second "1 0" line is this notice, and the counter now stands two above its start.
  EXPECT_TRUE(childrenOf(sfc.transition).empty());
  EXPECT_EQ(std::string(morrin_ctl_SimMappings(sfc.transition)), "1 0\n1 0\n");
  EXPECT_EQ(conditionCounter(sfc.transition), counter + 2);
}

// In the base generation the caller states kind, text and type of each operand himself, so the
// update can compare the stated types instead of deriving them.
TEST_F(ProgramUpdate, BaseOperandsAreCheckedByNameAndType) {
  auto build = [](Tree<LEleNode>* tree, const char* name, std::int32_t rightType) {
    LEleNode* s = tree->node(LEK_ASSIGNMENT_STATEMENT, tree->action(1));
    s->u.assignment.left.kind = 1;
    std::strcpy(s->u.assignment.left.text, name);
    s->u.assignment.left.dataType = SRV_DT_INT;
    s->u.assignment.right.kind = 4;
    std::strcpy(s->u.assignment.right.text, "5");
    s->u.assignment.right.dataType = rightType;
    return s;
  };
  const std::string before = quassel_ctl_Dump();
  Tree<LEleNode> differ;
  // G1 is stated as INT and the constant as REAL. The mismatch is reported at the statement, which
  // owns both operands, and nothing is stored.
  LEleNode* bad = build(&differ, "G1", SRV_DT_REAL);
  tvtest::Word d = read(sfc_StepProgramUpdate(step, 1, differ.root(), kOwn));
  EXPECT_EQ(d.id, RES_TYPES_DIFFER) << std::hex << d.id << " at " << std::dec << d.location;
  EXPECT_EQ(bad->error, static_cast<std::int32_t>(RES_TYPES_DIFFER));
  EXPECT_EQ(quassel_ctl_Dump(), before);

  Tree<LEleNode> tree;
  LEleNode* s = build(&tree, "G1", SRV_DT_INT);
  // "G1" takes bytes 0 and 1 and its terminator byte 2, so the 40 bytes of filler start at 3 and
  // end at 42. They must not be taken as part of the name.
  std::memset(s->u.assignment.left.text + 3, 'x', 40);  // beyond the name's end
  tvtest::Word w = read(sfc_StepProgramUpdate(step, 1, tree.root(), kOwn));
  ASSERT_EQ(w.id, RES_OK) << std::hex << w.id << " at " << std::dec << w.location << " fn " << std::hex << w.function;
  // The name comes back in its canonical form: padded with zero bytes.
  EXPECT_STREQ(s->u.assignment.left.text, "G1");
  // The update also writes to the caller's text. The 52 bytes compared are the 2 of the name and
  // 50 zeros, which reaches past the last filler byte at 42.
  EXPECT_EQ(std::string(s->u.assignment.left.text, 52), std::string("G1") + std::string(50, '\0'));
  std::vector<Child> operands = childrenOf(s->id);
  ASSERT_EQ(operands.size(), 2u);
  EXPECT_EQ(operands[0].rec.u.operand.subKind, 1u);
  EXPECT_STREQ(operands[0].rec.u.operand.text, "G1");
  EXPECT_STREQ(operands[1].rec.u.operand.text, "5");
  // The base step update tells the SFC chart and the step.
  EXPECT_EQ(std::string(morrin_ctl_SimMappings(sfc.body)), "14 0\n");
  EXPECT_EQ(std::string(morrin_ctl_SimMappings(step)), "4 0\n");
}

// The ids of a parent's children over LK_ELEMENT that a filter takes (all: none).
std::vector<std::uint64_t> elementChildren(std::uint64_t parent, TmsFilter filter = nullptr) {
  // Reads the links themselves and returns bare ids, so it also serves parents and children for
  // which childrenOf is not wanted, such as the actions among the elements of a sequence.
  std::vector<std::uint64_t> out;
  tvtest::Tx tx(TM_READ);
  // The store keeps its place in the walk here between calls, so it is zeroed once and not inside
  // the loop.
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint32_t e = read(filter ? tms_PcLinkNextWithFilter(tx.h(), mode, LK_ELEMENT, parent, filter, cursor, &child)
                                  : tms_PcLinkNext(tx.h(), mode, LK_ELEMENT, parent, cursor, &child))
                          .id;
    // The last child arrives together with TMS_LINK_LAST and is still added. Any other result ends
    // the walk with what has been gathered and does not fail the test, so an empty parent gives an
    // empty list.
    if (e != 0 && e != TMS_LINK_LAST) return out;
    out.push_back(child);
    if (e == TMS_LINK_LAST) return out;
  }
}

// Laying two statements over three keeps the first two and deletes the third. The counter moves by
// one for that, and by one more when just an attribute changes.
TEST_F(ProgramUpdate, SurplusStatementsGoAndAnAttributeAloneCountsAsAChange) {
  Tree<LEleNodeV8_2> three;
  LEleNodeV8_2* a = three.action(1);
  three.statement(a, "G1", "1");
  three.statement(a, "G1", "2");
  three.statement(a, "G1", "3");
  ASSERT_EQ(read(sfc_StepProgramUpdateV8_2(step, 1, three.root(), kOwn)).id, RES_OK);
  const std::uint64_t action = a->id;
  ASSERT_EQ(elementChildren(action).size(), 3u);
  const std::uint16_t counter = actionCounter(action);

  Tree<LEleNodeV8_2> two;
  LEleNodeV8_2* b = two.action(1);
  LEleNodeV8_2* first = two.statement(b, "G1", "1");
  two.statement(b, "G1", "2");
  ASSERT_EQ(read(sfc_StepProgramUpdateV8_2(step, 1, two.root(), kOwn)).id, RES_OK);
  std::vector<std::uint64_t> kept = elementChildren(action);
  ASSERT_EQ(kept.size(), 2u);
  // Index 0 of the first tree is the action, so 1 and 2 are its first two statements. Their ids
  // return in the second tree's place, which shows that statements are matched by position.
  EXPECT_EQ(kept[0], three.all()[1].id);
  EXPECT_EQ(kept[1], three.all()[2].id);
  EXPECT_EQ(actionCounter(action), counter + 1);

  // Only the statement attribute differs: the statement is kept and the
  // action's counter still moves.
  first->u.assignment.attribute = 7;
  // The tree of the last update is sent again with its ids filled in and one field altered; such a
  // tree is accepted like a fresh one.
  ASSERT_EQ(read(sfc_StepProgramUpdateV8_2(step, 1, two.root(), kOwn)).id, RES_OK);
  EXPECT_EQ(first->id, kept[0]);
  EXPECT_EQ(actionCounter(action), counter + 2);
  std::vector<Child> statements = childrenOf(action);
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[0].rec.u.statement.attribute, 7u);
}

// An expression node without children means an empty expression, not one to be left alone: both
// stored comparisons are deleted while the expression keeps its id.
TEST_F(ProgramUpdate, AnExpressionWithoutChildrenLosesItsComparisons) {
  Tree<LEleNodeV8_2> full;
  LEleNodeV8_2* e = full.expression(full.condition(), 1, 0);
  full.comparison(e, "G1", 2, "1");
  full.comparison(e, "G1", 6, "9");
  ASSERT_EQ(read(sfc_TransitionConditionUpdateV8_2(sfc.transition, 1, full.root(), kOwn)).id, RES_OK);
  const std::uint64_t expression = e->id;
  ASSERT_EQ(elementChildren(expression).size(), 2u);
  const std::uint16_t counter = conditionCounter(sfc.transition);
  const std::string notices = morrin_ctl_SimMappings(sfc.transition);

  Tree<LEleNodeV8_2> bare;
  LEleNodeV8_2* kept = bare.expression(bare.condition(), 1, 0);
  ASSERT_EQ(read(sfc_TransitionConditionUpdateV8_2(sfc.transition, 1, bare.root(), kOwn)).id, RES_OK);
  EXPECT_EQ(kept->id, expression);
  EXPECT_TRUE(elementChildren(expression).empty());
  // Losing two comparisons in one update counts as one change of the condition.
  EXPECT_EQ(conditionCounter(sfc.transition), counter + 1);
  EXPECT_EQ(morrin_ctl_SimMappings(sfc.transition), notices) << "the condition stayed: no notice";
}

// The operand's text names a called subroutine instead of a variable. Giving it another name
// alters the subroutine's record in place, with the same operand id and no move of the action's
// counter.
TEST_F(ProgramUpdate, ASubroutineOperandIsRenamedWithoutAChange) {
  auto build = [](Tree<LEleNodeV8_2>* tree, const char* name) {
    LEleNodeV8_2* s = tree->statement(tree->action(1), "G1", name);
    // Without this flag the text would be taken as the name of a variable. The type of the call's
    // result has to be given, since the text does not tell it.
    s->u.assignment.rightIsCall = 1;
    s->u.assignment.rightCallType = SRV_DT_INT;
    return s;
  };
  Tree<LEleNodeV8_2> tree;
  LEleNodeV8_2* s = build(&tree, "ADD_1");
  ASSERT_EQ(read(sfc_StepProgramUpdateV8_2(step, 1, tree.root(), kOwn)).id, RES_OK);
  std::vector<Child> operands = childrenOf(s->id);
  ASSERT_EQ(operands.size(), 2u);
  // Sub kind 11 marks an operand that calls a subroutine.
  EXPECT_EQ(operands[1].rec.u.operand.subKind, 11u);
  const std::uint64_t operand = operands[1].rec.id;
  // Follows the operand's reference to the subroutine and reads the name there. The reference is
  // taken out of the first record before r is set to the second.
  auto subroutineName = [&]() {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectRead(tx.h(), operand, &r)).id, 0u);
    std::uint64_t sub = talvex::rec::prim_expr::ref.get(r);
    EXPECT_EQ(read(tms_ObjectRead(tx.h(), sub, &r)).id, 0u);
    char name[65] = {};
    talvex::rec::ctrl_module::name.get(r, name, sizeof name);
    return std::string(name);
  };
  EXPECT_EQ(subroutineName(), "ADD_1");
  const std::uint16_t counter = actionCounter(tree.root()->id);

  Tree<LEleNodeV8_2> renamed;
  build(&renamed, "ADD_2");
  ASSERT_EQ(read(sfc_StepProgramUpdateV8_2(step, 1, renamed.root(), kOwn)).id, RES_OK);
  // The id comes from the first tree and still finds the statement, because the second update kept
  // it.
  EXPECT_EQ(childrenOf(s->id)[1].rec.id, operand) << "the operand was kept";
  EXPECT_EQ(subroutineName(), "ADD_2");
  EXPECT_EQ(actionCounter(tree.root()->id), counter);
}

// Covers the sequence as a target: its own sections 5 and 6, the chart given in place of its body,
// the body and a step's section refused, and the removal of the whole program.
TEST_F(ProgramUpdate, SequenceProgramsTakeSectionsFiveAndSix) {
  Tree<LEleNodeV8_2> tree;
  tree.statement(tree.action(6), "G1", "6");
  tree.statement(tree.action(5), "G1", "5");
  ASSERT_EQ(read(sfc_SequenceProgramUpdateV8_2(sfc.sequence, 1, tree.root(), kOwn)).id, RES_OK);
  // A sequence links its steps and transitions in the same way as its actions, so the filter is
  // needed to get the actions alone.
  std::vector<std::uint64_t> actions = elementChildren(sfc.sequence, srv_SelectActions);
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(childrenOf(actions[0]).size(), 1u);
  // The nodes were made as action 6, its statement, action 5, its statement, so index 2 is section
  // 5. It was given last and is stored first.
  EXPECT_EQ(actions[0], tree.all()[2].id) << "section 5 first";
  EXPECT_EQ(actions[1], tree.all()[0].id);

  // The chart stands for its body; the body itself, a step section or none.
  Tree<LEleNodeV6_0> onChart;
  onChart.action(5);
  EXPECT_EQ(read(sfc_SequenceProgramUpdate(sfc.chart, 1, onChart.root(), kOwn)).id, RES_OK);
  EXPECT_EQ(elementChildren(sfc.body, srv_SelectActions).size(), 1u);
  // The tree that was just accepted for the chart is refused for the body, so the refusal concerns
  // the object given and not the tree.
  EXPECT_EQ(read(sfc_SequenceProgramUpdate(sfc.body, 1, onChart.root(), kOwn)).id, RES_WRONG_SFC_ELEMENT);
  Tree<LEleNodeV8_2> stepSection;
  stepSection.action(1);
  EXPECT_EQ(read(sfc_SequenceProgramUpdateV8_2(sfc.sequence, 1, stepSection.root(), kOwn)).id, RES_INVALID_VALUE);

  // Without a program both actions are deleted.
  ASSERT_EQ(read(sfc_SequenceProgramUpdateV8_2(sfc.sequence, 0, nullptr, kOwn)).id, RES_OK);
  EXPECT_TRUE(elementChildren(sfc.sequence, srv_SelectActions).empty());
}

// The update may be given the sequence instead of the trigger, provided that the sequence has one.
// The condition then belongs to the trigger, as the children read below show.
TEST_F(ProgramUpdate, TriggerConditionOfASequenceWithOneTrigger) {
  Tree<LEleNodeV8_2> tree;
  tree.comparison(tree.expression(tree.condition(), 1, 0), "G1", 4, "0");
  EXPECT_EQ(read(sfc_TriggerConditionUpdateV8_2(sfc.sequence, 1, tree.root(), kOwn)).id, RES_INVALID_VALUE)
      << "a sequence without a trigger";
  const std::uint64_t trigger = tvtest::addTrigger(sfc.sequence, "TR");
  // The tree refused above is accepted unchanged once the trigger exists.
  ASSERT_EQ(read(sfc_TriggerConditionUpdateV8_2(sfc.sequence, 1, tree.root(), kOwn)).id, RES_OK);
  std::vector<std::uint64_t> conditions = elementChildren(trigger);
  ASSERT_EQ(conditions.size(), 1u);
  EXPECT_EQ(conditions[0], tree.root()->id);
  tvtest::Tx tx(TM_READ);
  const void* r = nullptr;
  ASSERT_EQ(read(tms_ObjectRead(tx.h(), trigger, &r)).id, 0u);
  // The trigger counts its condition changes in its own record. The refused attempt came before
  // the trigger existed, so one successful write gives exactly 1.
  EXPECT_EQ(talvex::rec::seq_trigger::conditionChanges.get(r), 1u);
  tx.abort();
  // A transition has a condition too, but it is not accepted as the target of the trigger update.
  EXPECT_EQ(read(sfc_TriggerConditionUpdateV8_2(sfc.transition, 1, tree.root(), kOwn)).id, RES_WRONG_SFC_ELEMENT);
}

// Inside a type the name LEVEL is found among the type's own parameters, where a chart would look
// for a global variable. The type's body is made by hand here and its first element serves as the
// step.
TEST_F(ProgramUpdate, InAnSfcTypeOperandsResolveToItsInterfaceAndTheTypeIsTold) {
  const std::uint64_t type = tvtest::makeBlockType(plant.cpu, "SEQTYPE", {{"LEVEL", SRV_DT_REAL}}, {});
  std::uint64_t sequence = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_SfcBodyCreate(tx.h(), type, 0, &sequence)).id, 0u);
    tx.commit();
  }
  // The new body already has elements; the first of them takes a step program.
  const std::uint64_t start = tvtest::elementsOf(sequence).front();
  Tree<LEleNodeV8_2> tree;
  LEleNodeV8_2* s = tree.statement(tree.action(1), "LEVEL", "2.5");
  tvtest::Word w = read(sfc_StepProgramUpdateV8_2(start, 1, tree.root(), kOwn));
  ASSERT_EQ(w.id, RES_OK) << std::hex << w.id << " at " << std::dec << w.location << " fn " << std::hex << w.function;
  std::vector<std::uint64_t> operands = elementChildren(s->id);
  ASSERT_EQ(operands.size(), 2u);
  tvtest::Tx tx(TM_READ);
  const void* r = nullptr;
  ASSERT_EQ(read(tms_ObjectRead(tx.h(), operands[0], &r)).id, 0u);
  EXPECT_EQ(talvex::rec::prim_expr::operandKind.get(r), 7u) << "a parameter of the type's interface";
  ASSERT_EQ(read(tms_ObjectRead(tx.h(), operands[1], &r)).id, 0u);
  EXPECT_EQ(talvex::rec::prim_expr::operandKind.get(r), 4u);
  // "2.5" takes the REAL type of LEVEL, as a constant in a chart takes the type of its partner.
  EXPECT_EQ(talvex::rec::prim_expr::dataType.get(r), SRV_DT_REAL);
  tx.abort();
  // An SFC type's elements are told through the chain's element states.
  EXPECT_EQ(std::string(morrin_ctl_SimMappings(sequence)), "0 14\n");
  EXPECT_EQ(std::string(morrin_ctl_SimMappings(start)), "4 0\n");
}

// The logic part of the store dump: the records of logic elements, operands,
// copies and pins, and every link (stamps of programs and bodies left out).
std::string logicDump() {
  // Lets a test prove that the logic is unchanged where a comparison of the full dump would also
  // see the stamps that a repeated update may move.
  const std::string all = quassel_ctl_Dump();
  std::string out;
  std::size_t at = 0;
  while (at < all.size()) {
    std::size_t end = all.find('\n', at);
    // A last line without a line break still counts; at then lies past the end and stops the loop.
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(at, end - at);
    at = end + 1;
    // rfind with position 0 tests for a prefix, so the word "link " further on in a record's line
    // does not match here.
    bool keep = line.rfind("link ", 0) == 0;
    for (int kind : {OK_CONDITION, OK_ASSIGNMENT_STATEMENT, OK_BOOLEAN_EXPRESSION, OK_COMPARISON, OK_PRIM_EXPR,
                     OK_ACTION, OK_CTRL_MODULE, OK_CTRL_VARIABLE})
      if (line.find(" kind " + std::to_string(kind) + " ") != std::string::npos) keep = true;
    // The flag makes sure that a line is taken once at most, whatever number of the tests above it
    // meets.
    if (keep) out += line + "\n";
  }
  return out;
}

// Function invocations in a transition condition: ADD(IN1 := G1, IN2 := 1) > 3.
class Invocations : public ProgramUpdate {
 protected:
  // Adds a function library with ADD and MUL, and a fresh transition whose condition the tests
  // write. The base SetUp has to run first, since the plant, the sequence and the step are used
  // here.
  void SetUp() override {
    ProgramUpdate::SetUp();
    lib = tvtest::makeFunctionLibrary(plant.project, plant.cpu, {"ADD", "MUL"});
    // A standard function whose module has no pins.
    tvtest::addCtrlModule(lib.resource, "SUB", 0, true, "SUB");
    transition = tvtest::addTransition(sfc.sequence, step);
  }

  // The comparison "<SR_1> > 3" whose left operand calls type as a copy named
  // name; pins as given (name, value), each fed by an INT value.
  struct Pin {
    const char* name;
    const char* value;
    // Left at 0 by most tests; the pin test sets it to 3 to make a difference in this field alone.
    std::uint8_t attribute = 0;
  };
  LEleNodeV8_2* call(Tree<LEleNodeV8_2>* tree, const char* type, const char* name, const std::vector<Pin>& pins,
                     LEleNodeV8_2** comparisonOut = nullptr) {
    // Starts a new condition root, so the tree has to be empty. "SR_1" is the operand's text for
    // the call, while the function called is named by the module node below.
    LEleNodeV8_2* c = tree->comparison(tree->expression(tree->condition(), 0, 0), "SR_1", 2, "3");
    c->u.comparison.leftIsCall = 1;
    c->u.comparison.leftCallType = SRV_DT_INT;
    LEleNodeV8_2* m = tree->node(LEK_CTRL_MODULE_COPY, c);
    // Ties the copy to the left operand, the one flagged as a call above. With 0 it would belong
    // to the right operand, the constant "3", and the update would refuse it.
    m->u.module.side = 1;
    std::strcpy(m->u.module.name, name);
    std::strcpy(m->u.module.typeName, type);
    for (const Pin& p : pins) pin(tree, m, p);
    // The function returns the module node, so the comparison, under which the stored operands
    // hang, is handed out separately when asked for.
    if (comparisonOut) *comparisonOut = c;
    return m;
  }
  LEleNodeV8_2* pin(Tree<LEleNodeV8_2>* tree, LEleNodeV8_2* module, const Pin& p) {
    LEleNodeV8_2* v = tree->node(LEK_CTRL_VARIABLE_COPY, module);
    // The pin is named by text and the update looks it up by that name. The value is given as text
    // too, together with the type it is to have.
    std::strcpy(v->u.variable.name, p.name);
    std::strcpy(v->u.variable.value, p.value);
    v->u.variable.dataType = SRV_DT_INT;
    v->u.variable.attribute = p.attribute;
    return v;
  }
  std::uint32_t update(Tree<LEleNodeV8_2>* tree) {
    return read(sfc_TransitionConditionUpdateV8_2(transition, 1, tree->root(), kOwn)).id;
  }
  // The pins of a copy by name, in stored order, and their attributes.
  std::vector<std::string> pinsOf(std::uint64_t copy) {
    std::vector<std::string> names;
    for (const Child& c : childrenOf(copy)) {
      // Under a copy there may be nothing but pins; with another kind, the union member read below
      // would be the wrong one.
      EXPECT_EQ(c.kind, LEK_CTRL_VARIABLE_COPY);
      names.push_back(c.rec.u.variable.name);
    }
    return names;
  }
  // Gives OK_NONE for an id whose object is gone, which the tests use to prove a deletion.
  static std::uint16_t kind(std::uint64_t id) { return tvtest::kindOf(id); }

  tvtest::FunctionLibrary lib;
  std::uint64_t transition = 0;
};

// Checks the stored chain level by level: comparison, operand that calls, copy of ADD, pins, and
// the operand of each pin. A second, equal tree must then find all of it again.
TEST_F(Invocations, ACallIsCopiedFromItsTypeAndAnUnchangedTreeChangesNothing) {
  Tree<LEleNodeV8_2> tree;
  LEleNodeV8_2* comparison = nullptr;
  LEleNodeV8_2* m = call(&tree, "ADD", "A1", {{"IN1", "G1"}, {"IN2", "1"}}, &comparison);
  ASSERT_EQ(update(&tree), RES_OK);
  // Under the comparison the subroutine operand, under it the copy named A1.
  std::vector<Child> operands = childrenOf(comparison->id);
  ASSERT_EQ(operands.size(), 2u);
  EXPECT_EQ(operands[0].rec.u.operand.subKind, 11u);
  std::vector<Child> copies = childrenOf(operands[0].rec.id);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].kind, LEK_CTRL_MODULE_COPY);
  EXPECT_EQ(copies[0].rec.id, m->id);
  EXPECT_STREQ(copies[0].rec.u.module.name, "A1");
  EXPECT_STREQ(copies[0].rec.u.module.typeName, "ADD");
  // Tells that the reader found the function type of the copy in the library.
  EXPECT_EQ(copies[0].rec.u.module.found, 1u);
  EXPECT_EQ(pinsOf(m->id), (std::vector<std::string>{"IN1", "IN2"}));
  // Each pin carries its operand: the global variable and the constant.
  std::vector<Child> pins = childrenOf(m->id);
  std::vector<Child> in1 = childrenOf(pins[0].rec.id), in2 = childrenOf(pins[1].rec.id);
  ASSERT_EQ(in1.size(), 1u);
  ASSERT_EQ(in2.size(), 1u);
  EXPECT_EQ(in1[0].rec.u.operand.subKind, 1u);
  EXPECT_EQ(in2[0].rec.u.operand.subKind, 4u);
  // The pin nodes received the ids of the stored pins, in the order in which they stand in the
  // tree.
  EXPECT_EQ(m->child->id, pins[0].rec.id);
  EXPECT_EQ(m->child->next->id, pins[1].rec.id);

  const std::uint16_t counter = conditionCounter(transition);
  const std::string before = logicDump();
  Tree<LEleNodeV8_2> again;
  LEleNodeV8_2* m2 = call(&again, "ADD", "A1", {{"IN1", "G1"}, {"IN2", "1"}});
  ASSERT_EQ(update(&again), RES_OK);
  // The copy is recognised by its type and kept; making a new one would give another id and change
  // the dump below.
  EXPECT_EQ(m2->id, m->id);
  EXPECT_EQ(logicDump(), before) << "an unchanged invocation wrote something";
  EXPECT_EQ(conditionCounter(transition), counter);
}

// Separates the two differences a module node can have: another function needs a new copy, because
// its pins come from the type, while another name changes the existing one.
TEST_F(Invocations, AnotherFunctionTypeReplacesTheCopyAndANewNameRenamesIt) {
  Tree<LEleNodeV8_2> tree;
  LEleNodeV8_2* m = call(&tree, "ADD", "A1", {{"IN1", "G1"}, {"IN2", "1"}});
  ASSERT_EQ(update(&tree), RES_OK);
  const std::uint64_t old = m->id;
  const std::uint64_t oldPin = m->child->id;
  std::uint16_t counter = conditionCounter(transition);

  Tree<LEleNodeV8_2> mul;
  LEleNodeV8_2* m2 = call(&mul, "MUL", "A1", {{"IN1", "G1"}, {"IN2", "1"}});
  ASSERT_EQ(update(&mul), RES_OK);
  EXPECT_NE(m2->id, old);
  // The old copy must not stay behind without an owner, and neither must its pins.
  EXPECT_EQ(kind(old), OK_NONE) << "the old copy stays";
  EXPECT_EQ(kind(oldPin), OK_NONE) << "the old copy's pin stays";
  // In the tree the path is condition, expression, comparison. The stored comparison's first
  // operand is then the call, and the copy hangs under it.
  std::vector<Child> copies = childrenOf(childrenOf(mul.root()->child->child->id)[0].rec.id);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_STREQ(copies[0].rec.u.module.typeName, "MUL");
  EXPECT_STREQ(copies[0].rec.u.module.name, "A1") << "a new copy takes the node's name at once";
  EXPECT_EQ(pinsOf(m2->id), (std::vector<std::string>{"IN1", "IN2"}));
  EXPECT_NE(conditionCounter(transition), counter);

  // The same copy under a new name is renamed in place; an empty name leaves it.
  counter = conditionCounter(transition);
  Tree<LEleNodeV8_2> renamed;
  LEleNodeV8_2* m3 = call(&renamed, "MUL", "B7", {{"IN1", "G1"}, {"IN2", "1"}});
  ASSERT_EQ(update(&renamed), RES_OK);
  // Same id, so the rename was made in place; it still counts as a change of the condition. The
  // subroutine name in an operand's text behaves differently and moves no counter.
  EXPECT_EQ(m3->id, m2->id);
  EXPECT_STREQ(childrenOf(childrenOf(renamed.root()->child->child->id)[0].rec.id)[0].rec.u.module.name, "B7");
  EXPECT_NE(conditionCounter(transition), counter);
  const std::string before = logicDump();
  Tree<LEleNodeV8_2> unnamed;
  LEleNodeV8_2* m4 = call(&unnamed, "MUL", "", {{"IN1", "G1"}, {"IN2", "1"}});
  // An empty name means that the caller names none, so "B7" stays and the logic dump does not
  // change.
  ASSERT_EQ(update(&unnamed), RES_OK);
  EXPECT_EQ(m4->id, m2->id);
  EXPECT_EQ(logicDump(), before);
}

// Pins are matched by name and not by position. Each part below builds on the state the last one
// left, which is why the attribute 3 is repeated from the second tree on.
TEST_F(Invocations, PinsAreKeptMovedOrMadeByName) {
  Tree<LEleNodeV8_2> tree;
  LEleNodeV8_2* m = call(&tree, "ADD", "A1", {{"IN1", "G1"}, {"IN2", "1"}});
  ASSERT_EQ(update(&tree), RES_OK);
  const std::uint64_t in1 = m->child->id, in2 = m->child->next->id;

  // The variable attribute alone differs: stored, and counted as a change.
  std::uint16_t counter = conditionCounter(transition);
  Tree<LEleNodeV8_2> attr;
  LEleNodeV8_2* a = call(&attr, "ADD", "A1", {{"IN1", "G1", 3}, {"IN2", "1"}});
  ASSERT_EQ(update(&attr), RES_OK);
  EXPECT_EQ(a->child->id, in1);
  EXPECT_EQ(childrenOf(a->id)[0].rec.u.variable.attribute494, 3u);
  EXPECT_NE(conditionCounter(transition), counter);

  // Pins in the other order: the stored ones move, none is made twice.
  Tree<LEleNodeV8_2> swapped;
  // The ids show a move: IN2 now comes first with the id it had as second pin, and no pin was
  // deleted or made.
  LEleNodeV8_2* s = call(&swapped, "ADD", "A1", {{"IN2", "1"}, {"IN1", "G1", 3}});
  ASSERT_EQ(update(&swapped), RES_OK);
  EXPECT_EQ(pinsOf(s->id), (std::vector<std::string>{"IN2", "IN1"}));
  EXPECT_EQ(s->child->id, in2);
  EXPECT_EQ(s->child->next->id, in1);

  // A pin the type does not have: an empty pin with the node's name; one it
  // has: copied from the type (its pin kind comes along).
  Tree<LEleNodeV8_2> more;
  LEleNodeV8_2* x = call(&more, "ADD", "A1", {{"IN2", "1"}, {"IN1", "G1", 3}, {"EXTRA", "2"}, {"OUT", "G1"}});
  ASSERT_EQ(update(&more), RES_OK);
  EXPECT_EQ(pinsOf(x->id), (std::vector<std::string>{"IN2", "IN1", "EXTRA", "OUT"}));
  std::vector<Child> pins = childrenOf(x->id);
  // EXTRA has no counterpart in ADD, so nothing could be copied and its pin kind is 0. OUT exists
  // there and brings its kind 2 along.
  EXPECT_EQ(pins[2].rec.u.variable.pinKind, 0u);
  EXPECT_EQ(pins[3].rec.u.variable.pinKind, 2u);
}

// The value of pin IN2 is itself a call, MUL named M1. The nested copy must be tied to the pin in
// both directions, so that a repeated update finds it and does not make a second one.
TEST_F(Invocations, ANestedCallIsTiedToItsPinAndFoundAgain) {
  auto build = [&](Tree<LEleNodeV8_2>* tree) {
    LEleNodeV8_2* m = call(tree, "ADD", "A1", {{"IN1", "G1"}});
    LEleNodeV8_2* p = pin(tree, m, {"IN2", "SR_2"});
    // Marks "SR_2" as a call. The module node under the pin then says which function is called.
    p->u.variable.valueIsCall = 1;
    LEleNodeV8_2* inner = tree->node(LEK_CTRL_MODULE_COPY, p);
    inner->u.module.side = 1;
    std::strcpy(inner->u.module.name, "M1");
    std::strcpy(inner->u.module.typeName, "MUL");
    pin(tree, inner, {"IN1", "2"});
    return std::make_pair(p, inner);
  };
  Tree<LEleNodeV8_2> tree;
  auto [p, inner] = build(&tree);
  ASSERT_EQ(update(&tree), RES_OK);
  ASSERT_NE(inner->id, 0u);
  {
    tvtest::Tx tx(TM_READ);
    std::uint64_t tied = 0;
    // From the pin to its nested copy by the inverse link; the field checked further down leads
    // back from the copy to the pin.
    EXPECT_EQ(read(tms_InverseLinkGet(tx.h(), ILK_CTRL_OBJECT, p->id, &tied)).id, 0u);
    EXPECT_EQ(tied, inner->id);
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), inner->id, &r)).id, 0u);
    EXPECT_EQ(talvex::rec::ctrl_module::nestedCopyVar.get(r), p->id);
  }
  // The pin's operand calls the nested copy, which the reader shows under it.
  std::vector<Child> operand = childrenOf(p->id);
  ASSERT_EQ(operand.size(), 1u);
  EXPECT_EQ(operand[0].rec.u.operand.subKind, 11u);
  std::vector<Child> nested = childrenOf(operand[0].rec.id);
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0].rec.id, inner->id);
  EXPECT_STREQ(nested[0].rec.u.module.name, "M1");

  const std::string before = logicDump();
  Tree<LEleNodeV8_2> again;
  auto [p2, inner2] = build(&again);
  ASSERT_EQ(update(&again), RES_OK);
  EXPECT_EQ(p2->id, p->id);
  EXPECT_EQ(inner2->id, inner->id);
  EXPECT_EQ(logicDump(), before);
}

TEST_F(Invocations, BadInvocationsAreRefusedAtTheirNodeWithNothingChanged) {
  const std::string before = quassel_ctl_Dump();
  struct Case {
    const char* name;
    // Fills the tree and returns the node at which the error is expected, which is not always the
    // module node.
    std::function<LEleNodeV8_2*(Tree<LEleNodeV8_2>*)> build;
    std::uint32_t expected;
  };
  const std::vector<Case> cases = {
      {"unknown function type",
       [&](Tree<LEleNodeV8_2>* t) { return call(t, "NOPE", "A1", {}); }, RES_DB_INCONSISTENT},
      {"type without pins",
       [&](Tree<LEleNodeV8_2>* t) { return call(t, "SUB", "A1", {{"IN1", "1"}})->child; }, RES_DB_INCONSISTENT},
      {"the right operand calls nothing",
       [&](Tree<LEleNodeV8_2>* t) {
         LEleNodeV8_2* m = call(t, "ADD", "A1", {});
         m->u.module.side = 0;
         return m;
       },
       RES_WRONG_SFC_ELEMENT},
      {"pin without a copy",
       [&](Tree<LEleNodeV8_2>* t) {
         LEleNodeV8_2* m = call(t, "ADD", "A1", {});
         // Turns the module node into a pin that hangs directly under the comparison. The union's
         // members share their storage, so the pin's name has to be written after the kind is
         // changed, or the bytes of the module's fields would be read as the name.
         m->kind = LEK_CTRL_VARIABLE_COPY;
         std::strcpy(m->u.variable.name, "IN1");
         return m;
       },
       RES_WRONG_SFC_ELEMENT},
      {"unended copy name",
       [&](Tree<LEleNodeV8_2>* t) {
         LEleNodeV8_2* m = call(t, "ADD", "A1", {});
         // Fills the array to its last byte, so the name has no terminator.
         std::memset(m->u.module.name, 'N', sizeof m->u.module.name);
         return m;
       },
       RES_INVALID_VALUE},
      {"unended pin value",
       [&](Tree<LEleNodeV8_2>* t) {
         LEleNodeV8_2* v = call(t, "ADD", "A1", {{"IN1", "1"}})->child;
         std::memset(v->u.variable.value, '7', sizeof v->u.variable.value);
         return v;
       },
       RES_INVALID_VALUE},
  };
  for (const Case& c : cases) {
    Tree<LEleNodeV8_2> tree;
    LEleNodeV8_2* bad = c.build(&tree);
    EXPECT_EQ(update(&tree), c.expected) << c.name;
    EXPECT_EQ(bad->error, static_cast<std::int32_t>(c.expected)) << c.name;
    // The bad node gets no id, while nodes above it may have received one before the failure.
    EXPECT_EQ(bad->id, 0u) << c.name;
    EXPECT_EQ(quassel_ctl_Dump(), before) << c.name;
  }
}

// The copy of a standard function is read back by the generator as a call of
// that standard function, with its operator.
TEST_F(Invocations, ACopiedStandardFunctionIsInvokedAsOne) {
  Tree<LEleNodeV8_2> tree;
  LEleNodeV8_2* comparison = nullptr;
  LEleNodeV8_2* m = call(&tree, "ADD", "A1", {{"IN1", "G1"}, {"IN2", "1"}}, &comparison);
  ASSERT_EQ(update(&tree), RES_OK);
  std::vector<Child> operands = childrenOf(comparison->id);
  ASSERT_FALSE(operands.empty());
  // The way to the calls has two steps: the operand gives its procedure, and the procedure's
  // object is then asked for the functions it invokes.
  OutY5ProcedureV8_2 procedure{};
  ASSERT_EQ(read(gen_Y5ProcedureGetV8_2(operands[0].rec.id, &procedure, kOwn)).id, RES_OK);
  GenFunctionInvocationVectorV8_2 calls;
  ASSERT_EQ(read(gen_Y5FunctionInvocationsGetV8_2(procedure.object, &calls, kOwn)).id, RES_OK);
  ASSERT_EQ(calls.Size(), 1);
  EXPECT_EQ(calls[0].module, m->id);
  EXPECT_EQ(calls[0].standard, 1u);
  EXPECT_EQ(calls[0].notStandard, 0u);
  // The function's own name comes from the library; the name "A1" given to the copy in the tree
  // appears as the standard name.
  EXPECT_STREQ(calls[0].functionName, "ADD");
  EXPECT_STREQ(calls[0].standardName, "A1");
  EXPECT_STREQ(calls[0].operatorText, "+");
}

}  // namespace

namespace {

// A constant's value is stored in one form whichever writer wrote it (the
// tree writer, sfc_ConstantSet, gl_ConstantSet; the value in the chart's or
// the typed notation), and every reader reads it as that value.
TEST_F(ProgramUpdate, EveryReaderReadsAConstantAsEveryWriterWroteIt) {
  // This local B1 is a BOOL variable and hides the fixture member of the same name within the
  // test.
  const std::uint64_t b1 = tvtest::makeGlobalVar(program, "B1", SRV_DT_BOOL);
  ASSERT_NE(b1, 0u);
  enum class W { Tree, SfcSet, GlSet };
  struct Case {
    const char* target;
    const char* other;  // a value the tree writes first for the setters
    const char* given;
    const char* chart;  // what the chart readers show
    const char* y5;     // what the generator reads
  };
  // In each row the first value differs from the one given, so a setter that did nothing would be
  // noticed. The rows cover plain and typed notation, 0 for FALSE, and blanks around a number.
  const Case cases[] = {
      {"B1", "TRUE", "FALSE", "FALSE", "FALSE"},      {"B1", "TRUE", "BOOL#FALSE", "FALSE", "FALSE"},
      {"B1", "TRUE", "0", "FALSE", "FALSE"},          {"B1", "FALSE", "TRUE", "TRUE", "TRUE"},
      {"B1", "FALSE", "BOOL#TRUE", "TRUE", "TRUE"},   {"G1", "3", "7", "7", "7"},
      {"G1", "3", "INT#7", "7", "7"},                 {"G1", "3", " -12 ", "-12", "-12"},
  };
  // All rounds write to section 1 of the same step, so each tree is laid over what the last round
  // left there.
  for (W writer : {W::Tree, W::SfcSet, W::GlSet}) {
    for (const Case& k : cases) {
      // The tree writer takes constants in the chart's notation (a typed
      // text is a name to it).
      if (writer == W::Tree && std::strchr(k.given, '#')) continue;
      const std::string what = std::string(writer == W::Tree ? "tree" : writer == W::SfcSet ? "sfc" : "gl") +
                               " writes " + k.given + " to " + k.target;
      Tree<LEleNodeV8_2> tree;
      // The tree writer writes the tested value at once. The setters need an existing constant to
      // change, so for them the tree first stores the other value.
      tree.statement(tree.action(1), k.target, writer == W::Tree ? k.given : k.other);
      ASSERT_EQ(read(sfc_StepProgramUpdateV8_2(step, 1, tree.root(), kOwn)).id, RES_OK) << what;
      const std::uint64_t action = tree.root()->id;
      const std::uint64_t statement = childrenOf(action)[0].rec.id;
      const std::uint64_t constant = childrenOf(statement)[1].rec.id;
      char value[257] = {};
      std::strcpy(value, k.given);
      if (writer == W::SfcSet) {
        ASSERT_EQ(read(sfc_ConstantSet(constant, value, kOwn)).id, RES_OK) << what;
      }
      if (writer == W::GlSet) {
        ASSERT_EQ(read(gl_ConstantSet(constant, value, 0, kOwn)).id, RES_OK) << what;
      }

      // The newest reader, as stored and as text.
      for (std::int32_t mode : {0, 1, 2}) {
        OutLEleV8_2 out{};
        std::int32_t kind = 0;
        std::uint64_t position = 0;
        std::uint32_t id = 0;
        // Reads on while more operands follow. The loop ends on the last one with out still
        // holding it, which is the constant on the right; the check on RES_LAST_ITEM makes sure
        // that it ended there and not on an error.
        for (std::int32_t m = MODE_FIRST; m == MODE_FIRST || id == RES_OK; m = MODE_NEXT)
          id = read(sfc_LEleGetV8_2(m, 0, statement, 0, &kind, &out, &position, mode, kOwn)).id;
        EXPECT_EQ(id, RES_LAST_ITEM) << what;
        EXPECT_STREQ(out.u.operand.text, k.chart) << what << ", text mode " << mode;
      }
      // The oldest reader.
      {
        OutLEle out{};
        std::int32_t kind = 0;
        std::uint64_t position = 0;
        std::uint32_t id = 0;
        for (std::int32_t m = MODE_FIRST; m == MODE_FIRST || id == RES_OK; m = MODE_NEXT)
          id = read(sfc_LEleGet(m, statement, &kind, &out, &position, 0, kOwn)).id;
        EXPECT_EQ(id, RES_LAST_ITEM) << what;
        EXPECT_STREQ(out.u.operand.text, k.chart) << what << ", oldest reader";
      }
      // The generator's reader.
      {
        OutY5AssignmentStatement out;
        std::memset(&out, 0, sizeof out);
        tvtest::Word w = read(gen_Y5AssignmentStatementsGetV8_2(MODE_FIRST, action, &out, kOwn));
        // The section holds a single statement, so the answer may already say that it is the last
        // one; both results carry the record.
        EXPECT_TRUE(w.id == RES_OK || w.id == RES_LAST_STATEMENT) << what << ": " << std::hex << w.id;
        EXPECT_EQ(out.constant, 1) << what;
        EXPECT_STREQ(out.constantText, k.y5) << what;
      }
      // The tree writer finds the constant unchanged when given the value in
      // either notation.
      const std::uint16_t counter = actionCounter(action);
      Tree<LEleNodeV8_2> same;
      same.statement(same.action(1), k.target, k.chart);
      ASSERT_EQ(read(sfc_StepProgramUpdateV8_2(step, 1, same.root(), kOwn)).id, RES_OK) << what;
      EXPECT_EQ(actionCounter(action), counter) << what << ": the same value";
    }
  }
}

}  // namespace

namespace {

// What a logic reader shows of a block parameter's operand, the writers and
// checks of the same generation take back for the same parameter: the newest
// generation's text from the CPU down, and the base generation's parts.
TEST_F(ProgramUpdate, AnOperandReadBackIsWrittenAndCheckedAsTheSameParameter) {
  // The newest generation: written with the path that names the CPU, read,
  // written back as read.
  auto writeCondition = [&](const std::string& left) {
    // Writes left > 3 as the condition and returns the operands as stored. The comparison is the
    // node made last, so it is the one read back.
    Tree<LEleNodeV8_2> tree;
    tree.comparison(tree.expression(tree.condition(), 1, 0), left.c_str(), 2, "3");
    const tvtest::Word w = read(sfc_TransitionConditionUpdateV8_2(sfc.transition, 1, tree.root(), kOwn));
    EXPECT_EQ(w.id, RES_OK) << left << " at " << w.location;
    return childrenOf(tree.all().back().id);
  };
  const std::string full = tvtest::variableText(chart, "B1", "OUT");
  std::vector<Child> operands = writeCondition(full);
  ASSERT_EQ(operands.size(), 2u);
  ASSERT_EQ(operands[0].rec.u.operand.subKind, 0u);
  // A copy of the text, because operands is overwritten by the second write before the text is
  // compared again.
  const std::string shown = operands[0].rec.u.operand.text;
  EXPECT_EQ(shown, "C1\\B1.OUT") << "the readers show the path from the CPU down";
  // The base generation's reader shows the same operand in its parts.
  OutLEle seen{};
  std::int32_t kind = -1;
  std::uint64_t position = 0;
  // Down from the transition to its condition, expression and comparison, each the first and
  // expected child of its parent.
  const std::uint64_t comparison = elementChildren(elementChildren(elementChildren(sfc.transition)[0])[0])[0];
  // One call is enough: the first child is the left operand, and RES_OK says that another one
  // follows.
  ASSERT_EQ(read(sfc_LEleGet(MODE_FIRST, comparison, &kind, &seen, &position, 0, kOwn)).id, RES_OK);
  ASSERT_EQ(seen.u.operand.subKind, 0u);
  EXPECT_STREQ(seen.u.operand.text, "C1");
  EXPECT_STREQ(seen.u.operand.owner, "B1");
  EXPECT_STREQ(seen.u.operand.parameter, "OUT");
  operands = writeCondition(shown);
  ASSERT_EQ(operands.size(), 2u);
  EXPECT_EQ(operands[0].rec.u.operand.subKind, 0u) << "no textual reference";
  EXPECT_EQ(operands[0].rec.u.operand.marker, 0u);
  EXPECT_EQ(std::string(operands[0].rec.u.operand.text), shown);
  for (const std::string& text : {full, shown}) {
    OutSfcVarPath out{};
    // Both spellings must lead to the same stored parameter, the longer one that was written and
    // the shorter one that was read.
    ASSERT_EQ(read(sfc_VarPathCheck(sfc.transition, text.c_str(), 0, 0, &out, kOwn)).id, RES_OK) << text;
    EXPECT_EQ(out.subKind, 0u) << text;
    EXPECT_EQ(out.object, b1Out) << text;
  }

  // The base generation: the chart path, block and parameter its reader
  // showed go back into the check of a variable by its parts and into a base
  // operand.
  auto parts = [&](char* area) {
    // The base generation keeps three parts in one area: the chart path from 0, the block from 257
    // and the parameter from 280, which is 257 + 23. "C1", "B1" and "OUT" thus start at 0, 257 and
    // 280. strnlen leaves out the terminators, so the area must be zeroed beforehand, as both
    // callers' structs are.
    std::memcpy(area, seen.u.operand.text, strnlen(seen.u.operand.text, 257));
    std::memcpy(area + 257, seen.u.operand.owner, strnlen(seen.u.operand.owner, 23));
    std::memcpy(area + 280, seen.u.operand.parameter, strnlen(seen.u.operand.parameter, 24));
  };
  SfcVarSpec wanted{};
  parts(wanted.text);
  OutSfcVarDefined defined{};
  const tvtest::Word d = read(sfc_VarDefined(sfc.transition, &wanted, &defined, kOwn));
  EXPECT_EQ(d.id, RES_OK) << std::hex << d.id << " at " << std::dec << d.location;
  EXPECT_EQ(defined.variable, b1Out);

  Tree<LEleNode> base;
  LEleNode* n = base.node(LEK_COMPARISON, base.expression(base.condition(), 1, 0));
  n->u.comparison.left.kind = 0;
  parts(n->u.comparison.left.text);
  // Both sides are stated as REAL, because the base update refuses operands whose stated types
  // differ.
  n->u.comparison.left.dataType = SRV_DT_REAL;
  n->u.comparison.left.blockType = seen.u.operand.blockType;
  n->u.comparison.right.kind = 4;
  std::strcpy(n->u.comparison.right.text, "3.5");
  n->u.comparison.right.dataType = SRV_DT_REAL;
  n->u.comparison.op = 2;
  const tvtest::Word w = read(sfc_TransitionConditionUpdate(sfc.transition, 1, base.root(), kOwn));
  ASSERT_EQ(w.id, RES_OK) << std::hex << w.id << " at " << std::dec << w.location << " fn " << std::hex << w.function;
  // Read by the newest generation, the operand written in parts shows the same single path as
  // before, so both generations stored the same parameter.
  operands = childrenOf(n->id);
  ASSERT_EQ(operands.size(), 2u);
  EXPECT_EQ(operands[0].rec.u.operand.subKind, 0u);
  EXPECT_EQ(std::string(operands[0].rec.u.operand.text), shown);
}

}  // namespace
}  // namespace program_update_test
