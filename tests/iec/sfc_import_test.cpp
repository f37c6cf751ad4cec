// Whole SFC charts imported from a tool's record tree: what gets built and
// linked, the faults flagged in the tree, the refusals that leave nothing
// behind, the withdrawn older interface and the deletion of a chart.
#include <cstring>
#include <string>
#include <vector>

#include <morrin/declarations/declarations.h>
#include <morrin/sfc/sfc_params.h>
#include <morrin/sfc/sfc_tree.h>
#include <records/seq.h>
#include <records/sfc_body.h>
#include <records/step.h>

#include "pendrick/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/iec_sfc_tree.h"
#include "support/runseq.h"
#include "support/tasks.h"

namespace sfc_import_test {
namespace {

using tvtest::read;
using tvtest::SfcTree;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;
// The function part of the result word for iec_SfcWriteAllV6_0. Faults found deep in the tree must
// carry it too, as the caller knows only the export it called.
constexpr std::int32_t kWriteAllFid = 0x507DA;

std::uint16_t kindOf(std::uint64_t id) { return tvtest::kindOf(id); }

std::uint64_t parentOver(std::uint16_t link, std::uint64_t child) {
  tvtest::Tx tx(TM_READ);
  // Stays 0 if no parent is found, as the call's result is not looked at. The tests use that 0 as
  // the sign that a jump has no target link.
  std::uint64_t parent = 0;
  tms_PcLinkParentGet(tx.h(), link, child, &parent);
  return parent;
}

std::vector<std::uint64_t> childrenOver(std::uint16_t link, std::uint64_t parent) {
  tvtest::Tx tx(TM_READ);
  std::vector<std::uint64_t> out;
  std::uint64_t cursor = 0, child = 0;
  // The cursor carries the position from call to call, so it is set up outside the loop.
  // TMS_LINK_CHILD and TMS_LINK_LAST both bring a child; after the second the walk is over. Any
  // other code ends it without a child, so an error looks like a short list, and callers assert
  // the size before they index.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = read(tms_PcLinkNext(tx.h(), mode, link, parent, &cursor, &child)).id;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) break;
    out.push_back(child);
    if (e == TMS_LINK_LAST) break;
  }
  return out;
}

class IecSfcImport : public tvtest::FreshDatabase {
 protected:
  // The base class must run first: the plant is created in the database it sets up.
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant();
  }
  void TearDown() override {
    // Drops the answers scripted for the controller, so that a veto set by one test does not reach
    // the next.
    pendrick_ctl_Reset();
    FreshDatabase::TearDown();
  }
  // Imports the tree with no task and no position. The export refuses a null chart pointer, so a
  // caller that does not want the id gets a local one put in its place. Ids and error flags are
  // written into the tree itself, which is why it is taken by reference and not const.
  tvtest::Word write(SfcTree& tree, std::uint64_t* chart = nullptr) {
    std::uint64_t local = 0;
    return read(iec_SfcWriteAllV6_0(plant.cpu, 0, 0, &tree.root, chart ? chart : &local, kOwn));
  }

  tvtest::Plant plant;
};

// The chart of the walk-through: SEQ1 = S1, T1, a jump to S1 with its own
// chain S3 and transition TJ, T2, S2; S1 assigns X := TRUE; T1 compares once.
struct Walkthrough {
  // Keeps pointers into the records of the tree, so the tree must outlive this object, and ids
  // written by the import can be read through them. chain puts the two lists together in turn, one
  // transition between two S-elements: S1, T1, jump, T2, S2. The jump's inner step and transition
  // are not part of that chain.
  explicit Walkthrough(SfcTree& tree) {
    s1 = tree.step("S1", tree.action(1, {{"X", "TRUE"}}));
    t1 = tree.transition("T1", tree.condition(1));
    jump = tree.jump("S1", tree.step("S3"), tree.bareTransition("TJ"));
    t2 = tree.transition("T2");
    s2 = tree.step("S2");
    seq = tree.sequence("SEQ1", tree.chain({s1, jump, s2}, {t1, t2}));
  }
  IecSfcSElement* s1;
  IecSfcTElement* t1;
  IecSfcSElement* jump;
  IecSfcTElement* t2;
  IecSfcSElement* s2;
  IecSfcSeqRecord* seq;
};

TEST_F(IecSfcImport, WholeChartIsBuiltLinkedAndIdsWrittenBack) {
  SfcTree tree("S1");
  Walkthrough w(tree);
  std::uint64_t chart = 0;
  tvtest::Word r = write(tree, &chart);
  ASSERT_EQ(r.id, RES_OK);
  // Two objects come back by two ways: the chart through the pointer argument, its body as the id
  // of the tree's root.
  EXPECT_EQ(kindOf(chart), OK_CHART);
  EXPECT_EQ(kindOf(tree.root.id), OK_SFC_BODY);
  EXPECT_EQ(kindOf(w.seq->id), OK_SEQ);
  EXPECT_EQ(kindOf(w.s1->element.step.id), OK_STEP);
  EXPECT_EQ(kindOf(w.t1->element.transition.id), OK_TRANSITION);
  EXPECT_EQ(kindOf(w.jump->element.jump.id), OK_JUMP);
  EXPECT_EQ(kindOf(w.jump->element.jump.elements->element.step.id), OK_STEP);
  EXPECT_EQ(kindOf(w.jump->element.jump.transition->id), OK_TRANSITION);
  EXPECT_EQ(kindOf(w.s1->element.step.actions->id), OK_ACTION);
  EXPECT_EQ(kindOf(w.s1->element.step.actions->statements->id), OK_ASSIGNMENT_STATEMENT);
  EXPECT_EQ(kindOf(w.s1->element.step.actions->statements->right.id), OK_PRIM_EXPR);
  // The cast fits the children of a leaf only, which are comparisons; the children of an
  // expression above the leaves are expressions themselves.
  IecSfcComparison* cmp =
      static_cast<IecSfcComparison*>(SfcTree::leaf(w.t1->element.transition.condition, 0)->children);
  EXPECT_EQ(kindOf(cmp->id), OK_COMPARISON);
  // The jump leads to S1, in the record and in the store.
  EXPECT_EQ(w.jump->element.jump.targetId, w.s1->element.step.id);
  // In this link the step is the parent and the jump the child, so the target is found by asking
  // for the jump's parent.
  EXPECT_EQ(parentOver(LK_JUMP_TARGET, w.jump->element.jump.id), w.s1->element.step.id);
  // The sequence holds its topology in order, then its trigger.
  std::vector<std::uint64_t> children = childrenOver(LK_ELEMENT, w.seq->id);
  ASSERT_EQ(children.size(), 6u);
  EXPECT_EQ(children[0], w.s1->element.step.id);
  EXPECT_EQ(children[1], w.t1->element.transition.id);
  EXPECT_EQ(children[2], w.jump->element.jump.id);
  EXPECT_EQ(children[3], w.t2->element.transition.id);
  EXPECT_EQ(children[4], w.s2->element.step.id);
  // The sixth child has no record in the tree: the import adds the trigger itself and puts it
  // after the topology.
  EXPECT_EQ(kindOf(children[5]), OK_SEQ_TRIGGER);
  // The jump holds a step branch and then its transition branch.
  std::vector<std::uint64_t> inJump = childrenOver(LK_ELEMENT, w.jump->element.jump.id);
  ASSERT_EQ(inJump.size(), 2u);
  EXPECT_EQ(kindOf(inJump[0]), OK_S_SEQ);
  EXPECT_EQ(kindOf(inJump[1]), OK_T_SEQ);
  EXPECT_EQ(childrenOver(LK_ELEMENT, inJump[1]), std::vector<std::uint64_t>{w.jump->element.jump.transition->id});
  // Step positions: first, last, and an ordinary step inside the jump.
  EXPECT_EQ(w.s1->element.step.position, 0);
  EXPECT_EQ(w.s2->element.step.position, 1);
  EXPECT_EQ(w.jump->element.jump.elements->element.step.position, 2);
  tvtest::Tx tx(TM_READ);
  const void* p = nullptr;
  ASSERT_EQ(read(tms_ObjectRead(tx.h(), w.s2->element.step.id, &p)).id, 0u);
  char name[17] = {};
  talvex::rec::step::name.get(p, name, sizeof name);
  EXPECT_STREQ(name, "S2");
  // The stored step kind agrees with the position written back into the tree for S2, which is 1
  // for the last step of the sequence.
  EXPECT_EQ(talvex::rec::step::stepKind.get(p), 1);
  ASSERT_EQ(read(tms_ObjectRead(tx.h(), w.seq->id, &p)).id, 0u);
  char seqName[23] = {};
  talvex::rec::seq::name.get(p, seqName, sizeof seqName);
  EXPECT_STREQ(seqName, "SEQ1");
}

TEST_F(IecSfcImport, CallerTextsAreReadNotPadded) {
  SfcTree tree("S1");
  tvtest::minimalTree(tree);
  IecSfcStep& s1 = tree.root.sequences->elements->element.step;
  // Bytes after the end of the name belong to the caller.
  std::memcpy(s1.name, "S1\0junk", 7);
  std::memcpy(tree.root.name, "S1\0xyz", 6);
  IecSfcStep before = s1;
  IecSfcRecord rootBefore = tree.root;
  ASSERT_EQ(write(tree).id, RES_OK);
  // Whole arrays are compared, including what stands after the terminator. The records as a whole
  // cannot be compared, because a successful import writes ids into them.
  EXPECT_EQ(std::memcmp(s1.name, before.name, sizeof s1.name), 0);
  EXPECT_EQ(std::memcmp(tree.root.name, rootBefore.name, sizeof tree.root.name), 0);
  EXPECT_EQ(std::memcmp(tree.root.comment, rootBefore.comment, sizeof tree.root.comment), 0);
}

TEST_F(IecSfcImport, UnresolvedJumpIsFlaggedAndNothingRemains) {
  SfcTree tree("S1");
  Walkthrough w(tree);
  std::strcpy(w.jump->element.jump.target, "ZZ");
  // The dump is taken after the tree is made and before the import. An equal dump afterwards shows
  // that the import's own transaction was undone, including the chart and steps made before the
  // jump failed.
  const std::string before = quassel_ctl_Dump();
  tvtest::Word r = write(tree);
  EXPECT_EQ(r.id, IEC_SFC_JUMP_UNRESOLVED);
  EXPECT_EQ(r.location, 560);
  EXPECT_EQ(r.function, kWriteAllFid);
  EXPECT_EQ(w.jump->element.jump.errorFlag, 1);
  EXPECT_EQ(w.jump->element.jump.targetId, 0u);
  // The flag marks the record at fault and nothing above it, so a tool can point at the jump
  // itself. The root's flag is kept for faults of the root.
  EXPECT_EQ(tree.root.errorFlag, 0);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(IecSfcImport, EmptyTargetLeavesOnlyThatJumpUnlinked) {
  SfcTree tree("S1");
  IecSfcSElement* s1 = tree.step("S1");
  // An empty target is no fault, unlike a name that no step has. The second jump is there to show
  // that the linking goes on after the one that was passed over.
  IecSfcSElement* j1 = tree.jump("", tree.step("S3"), tree.bareTransition("TJ1"));
  IecSfcSElement* j2 = tree.jump("S1", tree.step("S4"), tree.bareTransition("TJ2"));
  tree.sequence("SEQ1", tree.chain({s1, j1, j2, tree.step("S2")},
                                   {tree.transition("T1"), tree.transition("T2"), tree.transition("T3")}));
  ASSERT_EQ(write(tree).id, RES_OK);
  EXPECT_EQ(j1->element.jump.targetId, 0u);
  EXPECT_EQ(parentOver(LK_JUMP_TARGET, j1->element.jump.id), 0u);
  EXPECT_EQ(j2->element.jump.targetId, s1->element.step.id);
  EXPECT_EQ(parentOver(LK_JUMP_TARGET, j2->element.jump.id), s1->element.step.id);
}

TEST_F(IecSfcImport, JumpLeadsToTheFirstStepOfItsNameAcrossSequences) {
  SfcTree tree("S1");
  // The target stands in the second sequence and the jump in the first, so the link can be made
  // only once the steps of both exist. T1 is used in both sequences, which the import accepts.
  IecSfcSElement* target = tree.step("B1");
  IecSfcSElement* jump = tree.jump("B1", tree.step("A3"), tree.bareTransition("TJ"));
  tree.sequence("SEQ1", tree.chain({tree.step("A1"), jump, tree.step("A2")},
                                   {tree.transition("T1"), tree.transition("T2")}));
  tree.sequence("SEQ2", tree.chain({target, tree.step("B2")}, {tree.transition("T1")}));
  ASSERT_EQ(write(tree).id, RES_OK);
  EXPECT_EQ(jump->element.jump.targetId, target->element.step.id);
}

// Faults in the tree reach the tool as their content code at the location
// where write-all took the sequence's result again; the record is flagged.
TEST_F(IecSfcImport, FaultsInASequenceAreFlaggedInPlace) {
  // Each function builds one faulty tree and returns the address of the flag expected to be set.
  // That address lies inside the tree, so the tree must still be alive when the flag is read.
  struct Case {
    const char* what;
    std::uint32_t code;
    // Builds the fault into the tree and answers the flag that must be set.
    std::int32_t* (*make)(SfcTree&);
  };
  const Case cases[] = {
      {"step actions 2, 1", IEC_SFC_ACTION_ORDER,
       [](SfcTree& t) {
         // Action kinds must rise within a step. With 2 followed by 1, the action that breaks the
         // order is flagged, not the one before it; the next case does the same for an equal kind.
         IecSfcAction* second = t.action(1, {{"X", "1"}});
         IecSfcSElement* s1 = t.step("S1", t.actions({t.action(2, {{"X", "0"}}), second}));
         t.sequence("SEQ1", t.chain({s1, t.step("S2")}, {t.transition("T1")}));
         return &second->errorFlag;
       }},
      {"step actions 1, 1", IEC_SFC_ACTION_TWICE,
       [](SfcTree& t) {
         IecSfcAction* second = t.action(1, {{"X", "1"}});
         IecSfcSElement* s1 = t.step("S1", t.actions({t.action(1, {{"X", "0"}}), second}));
         t.sequence("SEQ1", t.chain({s1, t.step("S2")}, {t.transition("T1")}));
         return &second->errorFlag;
       }},
      {"six comparisons in the first leaf", IEC_SFC_TOO_MANY_CMPS,
       [](SfcTree& t) {
         IecSfcBoolExpr* c = t.condition(6);
         t.sequence("SEQ1", t.chain({t.step("S1"), t.step("S2")}, {t.transition("T1", c)}));
         return &SfcTree::leaf(c, 0)->errorFlag;
       }},
      {"second leaf without the first", IEC_SFC_BAD_CONDITION,
       [](SfcTree& t) {
         // No comparisons in the first leaf and one in the second. The flag goes to the leaf that
         // is filled, not to the empty one it depends on.
         IecSfcBoolExpr* c = t.condition(0, 1);
         t.sequence("SEQ1", t.chain({t.step("S1"), t.step("S2")}, {t.transition("T1", c)}));
         return &SfcTree::leaf(c, 1)->errorFlag;
       }},
      {"two constants compared", IEC_SFC_TWO_CONSTANTS,
       [](SfcTree& t) {
         IecSfcBoolExpr* c = t.condition(1);
         auto* cmp = static_cast<IecSfcComparison*>(SfcTree::leaf(c, 0)->children);
         // The right side is a constant already, so changing the left one is enough. The
         // comparison as a whole is flagged, since neither operand is wrong by itself.
         cmp->left = SfcTree::constant("1");
         t.sequence("SEQ1", t.chain({t.step("S1"), t.step("S2")}, {t.transition("T1", c)}));
         return &cmp->errorFlag;
       }},
      {"comparison operator 1", IEC_SFC_OPERATOR_RANGE,
       [](SfcTree& t) {
         IecSfcBoolExpr* c = t.condition(1);
         auto* cmp = static_cast<IecSfcComparison*>(SfcTree::leaf(c, 0)->children);
         cmp->op = 1;
         t.sequence("SEQ1", t.chain({t.step("S1"), t.step("S2")}, {t.transition("T1", c)}));
         return &cmp->errorFlag;
       }},
      {"a constant assigned to", IEC_SFC_KIND_REFUSED,
       [](SfcTree& t) {
         IecSfcAction* a = t.action(1, {{"X", "1"}});
         // A target of an assignment has to be something that can be written. Here the operand
         // carries the flag, not the statement around it.
         a->statements->left = SfcTree::constant("1");
         t.sequence("SEQ1", t.chain({t.step("S1", a), t.step("S2")}, {t.transition("T1")}));
         return &a->statements->left.errorFlag;
       }},
      {"a one-step sequence", IEC_SFC_BAD_END,
       [](SfcTree& t) {
         // The single step is a valid beginning, so the fault is found at the end: a sequence
         // needs a last step of its own.
         IecSfcSElement* s = t.step("S1");
         t.sequence("SEQ1", s);
         return &s->element.step.errorFlag;
       }},
      {"a sequence beginning with a loop", IEC_SFC_BAD_BEGIN,
       [](SfcTree& t) {
         // The loop is complete in itself, with a step and a transition. It is refused for its
         // place alone, as a sequence has to begin with a step.
         IecSfcSElement* l = t.loop(t.step("S5"), t.bareTransition("TL"));
         t.sequence("SEQ1", t.chain({l, t.step("S2")}, {t.transition("T1")}));
         return &l->element.loop.errorFlag;
       }},
      {"a sequence ending with a transition", IEC_SFC_MISSING,
       [](SfcTree& t) {
         // The chain is S1, T1 and then nothing. What is missing has no record of its own, so the
         // transition in front of the gap is flagged; the branch and the action below use the same
         // code for the record that lacks something.
         IecSfcTElement* last = t.transition("T1");
         t.sequence("SEQ1", t.chain({t.step("S1")}, {last}));
         return &last->element.transition.errorFlag;
       }},
      {"a simultaneous branch of one branch", IEC_SFC_MISSING,
       [](SfcTree& t) {
         IecSfcSElement* sim = t.simultaneous({t.step("S5")});
         t.sequence("SEQ1", t.chain({t.step("S1"), sim, t.step("S2")}, {t.transition("T1"), t.transition("T2")}));
         return &sim->element.sim.errorFlag;
       }},
      {"a step name used twice in a sequence", IEC_SFC_NAME_USED,
       [](SfcTree& t) {
         IecSfcSElement* again = t.step("S1");
         t.sequence("SEQ1", t.chain({t.step("S1"), again}, {t.transition("T1")}));
         return &again->element.step.errorFlag;
       }},
      {"a step name the name check refuses", IEC_SFC_NAME_REFUSED,
       [](SfcTree& t) {
         IecSfcSElement* bad = t.step("S.1");
         t.sequence("SEQ1", t.chain({t.step("S1"), bad}, {t.transition("T1")}));
         return &bad->element.step.errorFlag;
       }},
      {"an action without statements", IEC_SFC_MISSING,
       [](SfcTree& t) {
         IecSfcAction* a = t.action(1, {});
         t.sequence("SEQ1", t.chain({t.step("S1", a), t.step("S2")}, {t.transition("T1")}));
         return &a->errorFlag;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SfcTree tree("S1");
    std::int32_t* flag = c.make(tree);
    const std::string before = quassel_ctl_Dump();
    tvtest::Word r = write(tree);
    EXPECT_EQ(r.id, c.code);
    // The location is the same for each row, so it does not tell the faults apart. The code says
    // what is wrong and the flag says where.
    EXPECT_EQ(r.location, 510);
    EXPECT_EQ(r.function, kWriteAllFid);
    EXPECT_EQ(*flag, 1);
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
}

TEST_F(IecSfcImport, ComparisonOfTwoConstantsCreatesNoComparison) {
  SfcTree tree("S1");
  IecSfcBoolExpr* c = tree.condition(1);
  auto* cmp = static_cast<IecSfcComparison*>(SfcTree::leaf(c, 0)->children);
  cmp->left = SfcTree::constant("1");
  tree.sequence("SEQ1", tree.chain({tree.step("S1"), tree.step("S2")}, {tree.transition("T1", c)}));
  ASSERT_EQ(write(tree).id, IEC_SFC_TWO_CONSTANTS);
  EXPECT_EQ(cmp->id, 0u);
  // The id stays in the tree although the import is undone and the object is gone. An id in a
  // record after a failed import shows how far the work got and must not be used to reach an
  // object.
  EXPECT_NE(SfcTree::leaf(c, 0)->id, 0u);  // its expression was made before
}

TEST_F(IecSfcImport, FiftyStatementsAreBuiltAndTheFiftyFirstRefused) {
  for (int count : {50, 51}) {
    SCOPED_TRACE(count);
    // The two charts need different names. The first import succeeds and keeps its chart, so a
    // second one of that name would be refused for the name before its statements were counted.
    SfcTree tree(count == 50 ? "C50" : "C51");
    std::vector<std::pair<const char*, const char*>> statements(static_cast<std::size_t>(count), {"X", "1"});
    IecSfcAction* a = tree.action(1, statements);
    tree.sequence("SEQ1", tree.chain({tree.step("S1", a), tree.step("S2")}, {tree.transition("T1")}));
    tvtest::Word r = write(tree);
    if (count == 50) {
      EXPECT_EQ(r.id, RES_OK);
      EXPECT_EQ(a->errorFlag, 0);
    } else {
      EXPECT_EQ(r.id, IEC_SFC_TOO_MANY_STMTS);
      EXPECT_EQ(a->errorFlag, 1);
      IecSfcAssignment* s = a->statements;
      // From the first statement, 49 steps lead to the 50th. The limit is met while building, not
      // by counting beforehand, so the 50 before it already have their ids.
      for (int i = 0; i < 49; ++i) s = s->next;
      EXPECT_NE(s->id, 0u);       // the 50th was made
      EXPECT_EQ(s->next->id, 0u);  // the 51st was not
    }
  }
}

TEST_F(IecSfcImport, RootFaults) {
  // rootFlag tells whether the root itself is at fault. It is for a missing sequence or a refused
  // name; for a bad action the flag belongs to the action and the root stays at 0.
  struct Case {
    const char* what;
    void (*make)(SfcTree&);
    std::uint32_t code;
    std::uint16_t location;
    bool rootFlag;
  };
  const Case cases[] = {
      {"no sequence", [](SfcTree&) {}, IEC_SFC_MISSING, 500, true},
      {"chart actions 6, 5",
       [](SfcTree& t) {
         tvtest::minimalTree(t);
         // Chart actions use other kinds than step actions: 5 and 6 are accepted as kinds here and
         // fail only by their order, while kind 1, valid in a step, is refused in the last action
         // case.
         t.root.actions = t.actions({t.action(6, {{"X", "1"}}), t.action(5, {{"X", "0"}})});
       },
       IEC_SFC_ACTION_ORDER, 400, false},
      {"chart actions 5, 5",
       [](SfcTree& t) {
         tvtest::minimalTree(t);
         t.root.actions = t.actions({t.action(5, {{"X", "1"}}), t.action(5, {{"X", "0"}})});
       },
       IEC_SFC_ACTION_TWICE, 410, false},
      {"chart action of a step's kind",
       [](SfcTree& t) {
         tvtest::minimalTree(t);
         t.root.actions = t.action(1, {{"X", "1"}});
       },
       IEC_SFC_KIND_REFUSED, 430, false},
      {"chart name refused",
       [](SfcTree& t) {
         tvtest::minimalTree(t);
         std::strcpy(t.root.name, "A/B");
       },
       IEC_SFC_NAME_REFUSED, 50, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SfcTree tree("S1");
    c.make(tree);
    const std::string before = quassel_ctl_Dump();
    tvtest::Word r = write(tree);
    EXPECT_EQ(r.id, c.code);
    EXPECT_EQ(r.location, c.location);
    EXPECT_EQ(tree.root.errorFlag, c.rootFlag ? 1 : 0);
    if (tree.root.actions) {
      // The action that broke the order carries the flag.
      IecSfcAction* offending = tree.root.actions->next ? tree.root.actions->next : tree.root.actions;
      EXPECT_EQ(offending->errorFlag, 1);
    }
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
}

TEST_F(IecSfcImport, ChartNameInUse) {
  SfcTree first("S1");
  tvtest::minimalTree(first);
  ASSERT_EQ(write(first).id, RES_OK);
  // The same name under the same CPU as the chart just committed. The tree has no other fault, so
  // the code and the root's flag come from the name alone.
  SfcTree second("S1");
  tvtest::minimalTree(second);
  tvtest::Word r = write(second);
  EXPECT_EQ(r.id, IEC_SFC_CHART_NAME_USED);
  EXPECT_EQ(r.location, 90);
  EXPECT_EQ(second.root.errorFlag, 1);
}

TEST_F(IecSfcImport, BadTreesAreRefusedWithoutACrash) {
  struct Case {
    const char* what;
    std::uint32_t code;
    std::int32_t* (*make)(SfcTree&);
  };
  const Case cases[] = {
      {"a sequence list that loops", RES_INVALID_VALUE,
       [](SfcTree& t) {
         tvtest::minimalTree(t);
         // A list whose only member follows itself. The import has to notice the return, as a walk
         // that waits for a null pointer would never end.
         t.root.sequences->next = t.root.sequences;
         return &t.root.sequences->errorFlag;
       }},
      {"a chain that loops", RES_INVALID_VALUE,
       [](SfcTree& t) {
         IecSfcSElement* s1 = t.step("S1");
         IecSfcTElement* t1 = t.transition("T1");
         s1->next = t1;
         t1->next = s1;
         // The ring is linked by hand and its first element passed directly, because chain would
         // set the next pointers itself.
         t.sequence("SEQ1", s1);
         return &s1->element.step.errorFlag;
       }},
      {"a leaf that holds expressions", IEC_SFC_BAD_CONDITION,
       [](SfcTree& t) {
         IecSfcBoolExpr* c = t.condition(1);
         // A1 nested with A as its own child: refused by the shape check
         // before anything of the condition is walked.
         SfcTree::leaf(c, 0)->nested = 1;
         SfcTree::leaf(c, 0)->children = c->children;
         t.sequence("SEQ1", t.chain({t.step("S1"), t.step("S2")}, {t.transition("T1", c)}));
         return &SfcTree::leaf(c, 0)->errorFlag;
       }},
      {"a step name without an end", RES_INVALID_VALUE,
       [](SfcTree& t) {
         IecSfcSElement* s = t.step("S1");
         // Fills the array to its last byte, so there is no terminator. The import must stay
         // within the array when it looks for the end and refuse the name before using it as text.
         std::memset(s->element.step.name, 'N', sizeof s->element.step.name);
         t.sequence("SEQ1", t.chain({t.step("S0"), s}, {t.transition("T1")}));
         return &s->element.step.errorFlag;
       }},
      {"an operand reference without an end", RES_INVALID_VALUE,
       [](SfcTree& t) {
         IecSfcAction* a = t.action(1, {{"X", "1"}});
         std::memset(a->statements->left.reference, 'R', sizeof a->statements->left.reference);
         t.sequence("SEQ1", t.chain({t.step("S1", a), t.step("S2")}, {t.transition("T1")}));
         return &a->statements->left.errorFlag;
       }},
      {"an S-element of an unknown kind", RES_INVALID_VALUE,
       [](SfcTree& t) {
         IecSfcSElement* s = t.step("S5");
         s->kind = 99;
         t.sequence("SEQ1", t.chain({t.step("S1"), s, t.step("S2")}, {t.transition("T1"), t.transition("T2")}));
         // With an unknown kind there is no telling which record the element holds, so there is no
         // flag to expect. The null pointer makes the loop below skip that check.
         return static_cast<std::int32_t*>(nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SfcTree tree("S1");
    std::int32_t* flag = c.make(tree);
    const std::string before = quassel_ctl_Dump();
    tvtest::Word r = write(tree);
    EXPECT_EQ(r.id, c.code);
    if (flag) {
      EXPECT_EQ(*flag, 1);
    }
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
}

TEST_F(IecSfcImport, NestingBeyondItsDepthIsRefused) {
  SfcTree tree("S1");
  // Jumps nested in each other's own chains, deeper than the limit.
  IecSfcSElement* inner = tree.step("D0");
  // Each round wraps what was built so far into the own chain of a new jump, which gives
  // IEC_SFC_DEPTH_MAX + 1 jumps around D0. All of them lead to S1, which exists, so the depth is
  // the only fault.
  for (int i = 1; i <= IEC_SFC_DEPTH_MAX + 1; ++i)
    inner = tree.jump("S1", inner, tree.bareTransition(("J" + std::to_string(i)).c_str()));
  tree.sequence("SEQ1", tree.chain({tree.step("S1"), inner, tree.step("S2")},
                                   {tree.transition("T1"), tree.transition("T2")}));
  const std::string before = quassel_ctl_Dump();
  tvtest::Word r = write(tree);
  EXPECT_EQ(r.id, RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(IecSfcImport, NullArgumentsAreRefused) {
  std::uint64_t chart = 0;
  EXPECT_EQ(read(iec_SfcWriteAllV6_0(plant.cpu, 0, 0, nullptr, &chart, kOwn)).id, RES_INVALID_VALUE);
  SfcTree tree("S1");
  tvtest::minimalTree(tree);
  EXPECT_EQ(read(iec_SfcWriteAllV6_0(plant.cpu, 0, 0, &tree.root, nullptr, kOwn)).id, RES_INVALID_VALUE);
  // The project is an existing object, but not a CPU. Tree and chart pointer are valid here, so
  // the refusal concerns the first argument alone.
  tvtest::Word r = read(iec_SfcWriteAllV6_0(plant.project, 0, 0, &tree.root, &chart, kOwn));
  EXPECT_EQ(r.id, RES_WRONG_KIND);
  EXPECT_EQ(r.location, 20);
}

TEST_F(IecSfcImport, VetoOfTheNewChartLeavesNothingBehind) {
  SfcTree tree("S1");
  tvtest::minimalTree(tree);
  // Scripts the controller's answer to the creation message so that it refuses the chart. The
  // import has to undo its own work then, although the tree has no fault.
  pendrick_ctl_Script(plant.cpu, "OES_ObjectCreate", 2, 0);
  const std::string before = quassel_ctl_Dump();
  tvtest::Word r = write(tree);
  EXPECT_EQ(r.id, RES_ABORTED);
  EXPECT_EQ(r.location, 571);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // The controller is asked once: neither the refusal nor the undoing sends the message again.
  EXPECT_EQ(pendrick_ctl_Calls(plant.cpu, "OES_ObjectCreate"), 1);
}

TEST_F(IecSfcImport, OperatingValuesReachBodyAndControllerByFamily) {
  for (int family : {static_cast<int>(CF_Y5), static_cast<int>(CF_Q2)}) {
    SCOPED_TRACE(family);
    // Each round makes a plant with a CPU of its own, so both charts can be called S1.
    tvtest::Plant p = tvtest::makePlant(family);
    SfcTree tree("S1");
    tvtest::minimalTree(tree);
    tree.root.operatingMode = 1;
    tree.root.reset = 0;
    tree.root.switchingMode = 3;
    tree.root.commandOutput = 1;
    tree.root.cyclicOperation = 1;
    tree.root.timeMonitoring = 0;
    tree.root.attributes = 1;
    std::uint64_t chart = 0;
    ASSERT_EQ(read(iec_SfcWriteAllV6_0(p.cpu, 0, 0, &tree.root, &chart, kOwn)).id, RES_OK);
    tvtest::Tx tx(TM_READ);
    const void* b = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), tree.root.id, &b)).id, 0u);
    namespace sb = talvex::rec::sfc_body;
    // The body takes the values in both families. What differs is the controller's side, read
    // through the operation parameters below.
    EXPECT_EQ(sb::operatingMode.get(b), 1);
    EXPECT_EQ(sb::switchingMode.get(b), 3);
    EXPECT_EQ(sb::commandOutput.get(b), 1);
    EXPECT_EQ(sb::attributeFlag.get(b), 1);
    char text[SRV_BIN_BUFFER] = {};
    // Switching mode 3 was set above because it differs from the 0 of a parameter never written.
    // Parameter 2 reads 3 for CF_Y5 and 0 for the other family, so the import passes the value on
    // for CF_Y5 only.
    ASSERT_EQ(read(srv_Y5SfcOperationParaGet(tx.h(), tree.root.id, 2, 0, text)).id, 0u);
    if (family == CF_Y5)
      EXPECT_STREQ(text, "3");
    else
      EXPECT_STREQ(text, "0");  // never set
    ASSERT_EQ(read(srv_Y5SfcOperationParaGet(tx.h(), tree.root.id, 6, 0, text)).id, 0u);
    EXPECT_STRNE(text, family == CF_Y5 ? "0" : "x");
  }
}

TEST_F(IecSfcImport, CallersTransactionKeepsWhatWasBuiltBeforeAFault) {
  SfcTree tree("S1");
  Walkthrough w(tree);
  std::strcpy(w.jump->element.jump.target, "ZZ");
  tvtest::Tx tx;
  std::uint64_t chart = 0;
  // Given a transaction of the caller, a failed import reports the fault but does not undo
  // anything. The caller decides, and has to abort to get rid of the partly built chart.
  EXPECT_EQ(read(iec_SfcWriteAllV6_0(plant.cpu, 0, 0, &tree.root, &chart, tx.h())).id, IEC_SFC_JUMP_UNRESOLVED);
  // Ids written before the fault stay; the objects live in the caller's transaction.
  EXPECT_NE(w.s1->element.step.id, 0u);
  EXPECT_EQ(kindOf(w.s1->element.step.id), OK_STEP);
  tx.abort();
  // After the abort the id is still in the tree, but no object answers to it any more.
  EXPECT_EQ(kindOf(w.s1->element.step.id), OK_NONE);
}

TEST_F(IecSfcImport, WithdrawnInterfaceBuildsNothing) {
  SfcTree tree("S1");
  tvtest::minimalTree(tree);
  const std::string before = quassel_ctl_Dump();
  std::uint64_t chart = 0;
  // The tree is a valid one, so the refusal is due to the export alone. The word carries this
  // export's own function number, not that of the V6_0 call.
  tvtest::Word r = read(iec_SfcWriteAll(plant.cpu, 0, 0, &tree.root, &chart, kOwn));
  EXPECT_EQ(r.id, IEC_SFC_WITHDRAWN);
  EXPECT_EQ(r.location, 10);
  EXPECT_EQ(r.function, 0x507D1);
  EXPECT_EQ(chart, 0u);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(IecSfcImport, DeleteTakesAChartNotItsBody) {
  SfcTree tree("S1");
  tvtest::minimalTree(tree);
  std::uint64_t chart = 0;
  ASSERT_EQ(write(tree, &chart).id, RES_OK);
  // Kept before the deletion, so that the test can ask later whether an object deep below the
  // chart went with it.
  const std::uint64_t step = tree.root.sequences->elements->element.step.id;
  // The body is refused even though it belongs to an SFC chart, and it must still exist
  // afterwards. Only the chart's own id starts the deletion, which then takes body and steps
  // along.
  tvtest::Word r = read(iec_SfcDelete(tree.root.id, kOwn));
  EXPECT_EQ(r.id, IEC_SFC_WRONG_KIND);
  EXPECT_EQ(r.location, 30);
  EXPECT_EQ(kindOf(tree.root.id), OK_SFC_BODY);
  r = read(iec_SfcDelete(chart, kOwn));
  EXPECT_EQ(r.id, RES_OK);
  EXPECT_EQ(kindOf(chart), OK_NONE);
  EXPECT_EQ(kindOf(tree.root.id), OK_NONE);
  EXPECT_EQ(kindOf(step), OK_NONE);
  // A Jix chart is no SFC chart.
  std::uint64_t jix = tvtest::makeChart(plant.cpu, "J1");
  EXPECT_EQ(read(iec_SfcDelete(jix, kOwn)).id, IEC_SFC_WRONG_KIND);
}

}  // namespace

namespace {

// Placement into a task's run sequence: the program's insertion position set
// to the start of task T, which runs blocks B1 and B2.
class IecSfcPlacement : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_Y5);
    const std::uint64_t type = tvtest::makeBlockType(plant.cpu, "TT", {{"IN"}}, {{"OUT"}});
    jix = tvtest::makeChart(plant.cpu, "C1");
    b1 = tvtest::makeBlock(jix, type, "B1");
    b2 = tvtest::makeBlock(jix, type, "B2");
    task = tvtest::taskOfCpu(plant.cpu, "TIMED_500MS");
    // The order of these two calls is the order in the task, B1 before B2, which the placement
    // test relies on.
    tvtest::runBlock(task, b1);
    tvtest::runBlock(task, b2);
  }
  // Kept out of SetUp because one test needs the program without an insertion position first. As
  // in any helper, a failed ASSERT here does not stop the test that called it.
  void pointAtTaskStart() {
    std::int32_t mode = 1;
    ASSERT_EQ(read(gl_GroupPosDefaultSet(task, 0, 0, &mode, kOwn)).id, RES_OK);
  }

  tvtest::Plant plant;
  std::uint64_t jix = 0, b1 = 0, b2 = 0, task = 0;
};

TEST_F(IecSfcPlacement, ChartGoesRightAfterTheBlockGivenAsPosition) {
  pointAtTaskStart();
  SfcTree tree("S1");
  tvtest::minimalTree(tree);
  std::uint64_t chart = 0;
  // The program's insertion position says start of the task, but B1 is given as the position and
  // decides: the chart lands between B1 and B2, not in front of both.
  ASSERT_EQ(read(iec_SfcWriteAllV6_0(plant.cpu, task, b1, &tree.root, &chart, kOwn)).id, RES_OK);
  const std::vector<std::uint64_t> order = tvtest::runOrder(task);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], b1);
  EXPECT_EQ(order[1], chart);  // listed as the chart whose body runs there
  EXPECT_EQ(order[2], b2);
}

TEST_F(IecSfcPlacement, RefusedPositionsAndAMissingInsertionPosition) {
  SfcTree first("S1");
  tvtest::minimalTree(first);
  std::uint64_t chart = 0;
  // No insertion position kept for the program.
  tvtest::Word r = read(iec_SfcWriteAllV6_0(plant.cpu, task, b1, &first.root, &chart, kOwn));
  EXPECT_EQ(r.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(r.location, 140);
  pointAtTaskStart();
  SfcTree second("S2");
  tvtest::minimalTree(second);
  // Taken after the insertion position was set, so that this change does not count as something
  // left behind by the refused imports.
  const std::string before = quassel_ctl_Dump();
  // The same Jix chart is tried in both roles: as the position it is refused at 210, as the task
  // at 160. Code and location tell the caller which of the two arguments was wrong.
  r = read(iec_SfcWriteAllV6_0(plant.cpu, task, jix, &second.root, &chart, kOwn));
  EXPECT_EQ(r.id, RES_WRONG_POSITION_KIND);
  EXPECT_EQ(r.location, 210);
  r = read(iec_SfcWriteAllV6_0(plant.cpu, jix, 0, &second.root, &chart, kOwn));
  EXPECT_EQ(r.id, RES_WRONG_CONTAINER);
  EXPECT_EQ(r.location, 160);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

}  // namespace
}  // namespace sfc_import_test
