/*
 * Builds linked SFC import trees out of zeroed records that the SfcTree owns, so a tree's pointers
 * hold only while its builder lives. The element makers return unlinked records; chain() and
 * tchain() then join them through their next pointers, with step-side and transition-side elements
 * alternating. Loops, jumps and branches take the head of such a chain, so a tree grows from the
 * inside out. sequence() last hangs a finished chain under root, where the tree begins.
 */
#include "support/iec_sfc_tree.h"

#include <cstdio>
#include <cstring>

#include "support/iec_writes.h"

namespace tvtest {

SfcTree::SfcTree() : SfcTree("SFC1") {}

SfcTree::SfcTree(const char* chartName) { put(root.name, chartName); }

IecSfcSeqRecord* SfcTree::sequence(const char* name, IecSfcSElement* elements) {
  auto* s = make<IecSfcSeqRecord>();
  put(s->name, name);
  s->firstFlag = 1;
  s->secondFlag = 1;
  s->elements = elements;
  // Runs along the next fields to the null at the end, so sequences keep the order of the calls.
  // Starting at the address of root.sequences means the first one needs no case of its own.
  IecSfcSeqRecord** tail = &root.sequences;
  while (*tail) tail = &(*tail)->next;
  *tail = s;
  return s;
}

IecSfcSElement* SfcTree::step(const char* name, IecSfcAction* actions) {
  auto* e = make<IecSfcSElement>();
  e->kind = STEP;
  put(e->element.step.name, name);
  e->element.step.actions = actions;
  return e;
}

IecSfcTElement* SfcTree::transition(const char* name, IecSfcBoolExpr* condition) {
  auto* e = make<IecSfcTElement>();
  e->kind = TRANSITION;
  put(e->element.transition.name, name);
  e->element.transition.condition = condition;
  return e;
}

IecSfcTransition* SfcTree::bareTransition(const char* name, IecSfcBoolExpr* condition) {
  auto* t = make<IecSfcTransition>();
  put(t->name, name);
  t->condition = condition;
  return t;
}

// The target is kept as a name, not a pointer, so the step may be made later, and nothing here
// checks that it exists.
IecSfcSElement* SfcTree::jump(const char* target, IecSfcSElement* chain, IecSfcTransition* transition) {
  auto* e = make<IecSfcSElement>();
  e->kind = JUMP;
  e->element.jump.targetKind = STEP;
  put(e->element.jump.target, target);
  e->element.jump.elements = chain;
  e->element.jump.transition = transition;
  return e;
}

// The chain is wrapped in a sequence record of its own, as the branches of simultaneous() are. The
// transition is a bare record, not an element of a chain, hence bareTransition().
IecSfcSElement* SfcTree::loop(IecSfcSElement* bodyChain, IecSfcTransition* transition) {
  auto* body = make<IecSfcSSeq>();
  body->elements = bodyChain;
  auto* e = make<IecSfcSElement>();
  e->kind = LOOP;
  e->element.loop.body = body;
  e->element.loop.transition = transition;
  return e;
}

IecSfcSElement* SfcTree::simultaneous(const std::vector<IecSfcSElement*>& branchChains) {
  auto* e = make<IecSfcSElement>();
  e->kind = SIMULTANOUS_SEQ;
  // tail is the address of the field to fill next: first branches, then the next of each branch.
  // An empty list leaves branches null from the zeroed record.
  IecSfcSSeq** tail = &e->element.sim.branches;
  for (IecSfcSElement* c : branchChains) {
    auto* b = make<IecSfcSSeq>();
    b->elements = c;
    *tail = b;
    tail = &b->next;
  }
  return e;
}

// The counterpart of simultaneous() for chains that begin with a transition, as tchain() links
// them.
IecSfcTElement* SfcTree::selection(const std::vector<IecSfcTElement*>& branchChains) {
  auto* e = make<IecSfcTElement>();
  e->kind = SELECTION_SEQ;
  IecSfcTSeq** tail = &e->element.sel.branches;
  for (IecSfcTElement* c : branchChains) {
    auto* b = make<IecSfcTSeq>();
    b->elements = c;
    *tail = b;
    tail = &b->next;
  }
  return e;
}

// For steps S1, S2 and transition T1, i = 0 links S1 -> T1 -> S2, and i = 1 finds no transition,
// so S2 keeps the null next it was made with. With as many transitions as steps the chain ends in
// the last transition. An element has one next, so it must not be put into two chains.
IecSfcSElement* SfcTree::chain(const std::vector<IecSfcSElement*>& s, const std::vector<IecSfcTElement*>& t) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i < t.size()) {
      s[i]->next = t[i];
      t[i]->next = i + 1 < s.size() ? s[i + 1] : nullptr;
    }
  }
  return s.empty() ? nullptr : s.front();
}

// chain() with the roles swapped: the result begins with a transition and ends in one too, or in a
// step when both lists are equally long.
IecSfcTElement* SfcTree::tchain(const std::vector<IecSfcTElement*>& t, const std::vector<IecSfcSElement*>& s) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i < s.size()) {
      t[i]->next = s[i];
      s[i]->next = i + 1 < t.size() ? t[i + 1] : nullptr;
    }
  }
  return t.empty() ? nullptr : t.front();
}

// Returned by value and copied into the assignment or comparison that uses it, so it needs no
// record held by the builder.
IecSfcPrimExpr SfcTree::variable(const char* reference) {
  IecSfcPrimExpr p{};
  p.kind = 8;
  put(p.reference, reference);
  return p;
}

IecSfcPrimExpr SfcTree::constant(const char* value) {
  IecSfcPrimExpr p{};
  p.kind = 4;
  put(p.value, value);
  return p;
}

IecSfcAction* SfcTree::action(std::int32_t kind, const std::vector<std::pair<const char*, const char*>>& assignments) {
  auto* a = make<IecSfcAction>();
  a->kind = kind;
  IecSfcAssignment** tail = &a->statements;
  for (const auto& [left, right] : assignments) {
    auto* s = make<IecSfcAssignment>();
    s->left = variable(left);
    s->right = constant(right);
    *tail = s;
    tail = &s->next;
  }
  return a;
}

IecSfcAction* SfcTree::actions(const std::vector<IecSfcAction*>& list) {
  // The bound is written i + 1 < size because size() - 1 would wrap round for an empty list.
  for (std::size_t i = 0; i + 1 < list.size(); ++i) list[i]->next = list[i + 1];
  return list.empty() ? nullptr : list.front();
}

IecSfcComparison* SfcTree::compare(std::int32_t op, const char* variableName, const char* constantValue) {
  auto* c = make<IecSfcComparison>();
  c->op = op;
  c->left = variable(variableName);
  c->right = constant(constantValue);
  return c;
}

// The root holds two halves, a and b, and each half two leaves. Leaf i names its variables
// V(i*10+n): condition(1, 0, 2) puts V0 in A1 and V20, V21 in B1, and leaves the children of A2
// and B2 null. More than ten comparisons in a leaf run into the names of the next one.
IecSfcBoolExpr* SfcTree::condition(int a1, int a2, int b1, int b2) {
  auto expr = [this](bool nested) {
    auto* e = make<IecSfcBoolExpr>();
    e->op = 1;
    e->nested = nested ? 1 : 0;
    return e;
  };
  IecSfcBoolExpr* root = expr(true);
  IecSfcBoolExpr* a = expr(true);
  IecSfcBoolExpr* b = expr(true);
  b->op = 2;
  root->children = a;
  a->next = b;
  const int counts[] = {a1, a2, b1, b2};
  IecSfcBoolExpr* leaves[4];
  for (int i = 0; i < 4; ++i) {
    leaves[i] = expr(false);
    // The children field holds expressions when nested is 1 and comparisons when it is 0; the cast
    // lets the list begin in that field.
    IecSfcComparison** tail = reinterpret_cast<IecSfcComparison**>(&leaves[i]->children);
    for (int n = 0; n < counts[i]; ++n) {
      char name[16], value[16];
      std::snprintf(name, sizeof name, "V%d", i * 10 + n);
      std::snprintf(value, sizeof value, "%d", n);
      IecSfcComparison* c = compare(2, name, value);
      *tail = c;
      tail = &c->next;
    }
  }
  a->children = leaves[0];
  leaves[0]->next = leaves[1];
  b->children = leaves[2];
  leaves[2]->next = leaves[3];
  return root;
}

// Index 2 goes to the second half and its first leaf (B1), index 3 to the leaf after it (B2). The
// links are followed unchecked, so root must have the shape condition() makes.
IecSfcBoolExpr* SfcTree::leaf(IecSfcBoolExpr* root, int index) {
  auto* a = static_cast<IecSfcBoolExpr*>(root->children);
  IecSfcBoolExpr* half = index < 2 ? a : a->next;
  auto* first = static_cast<IecSfcBoolExpr*>(half->children);
  return index % 2 == 0 ? first : first->next;
}

// Only adds the sequence: the chart keeps the name the tree was constructed with, and a second
// call appends another SEQ1.
void minimalTree(SfcTree& tree) {
  tree.sequence("SEQ1", tree.chain({tree.step("S1"), tree.step("S2")}, {tree.transition("T1")}));
}

}  // namespace tvtest
