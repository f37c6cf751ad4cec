// Logic-element trees: the walk that visits a caller's tree in pre-order, the
// per-node dispatcher, and the writers of actions, conditions, boolean
// expressions, assignment statements and comparisons, each laying its node
// over the stored element at its place: kept when it fits, brought into line
// when its attributes differ, replaced when it is of another sort; stored
// elements that no node claims are deleted. Three generations (base, V6_0,
// V8_2) share the code and differ in their node layouts, operands and ids.
#include <talvex/sfc.h>

#include <cctype>
#include <cstring>
#include <string>

#include <morrin.h>
#include <morrin/core/names.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/sfc/sfc_write.h>
#include <morrin/core/varstring.h>
#include <quassel.h>
#include <records/action.h>
#include <records/assignment_statement.h>
#include <records/boolean_expression.h>
#include <records/comparison.h>

#include "dl_string.h"
#include "gl_error.h"
#include "sfc_tree_write.h"

namespace talvex::sfc {

// Turns a caller's tree of logic nodes into stored elements, one writer call per node. A walk
// entry first runs shapeCheck over the pointers, then hands each visited node to the given writer;
// the id it yields becomes parent and first predecessor for the node's children, and each child's
// id the predecessor of the next. The sfc_LEleWrite functions fit that writer slot and dispatch on
// the node kind. Failures travel up as Recorder results, changes as a flag that is only ORed, so
// the caller must clear it first. This object is one static shared by all calls; the V8_2
// statement and comparison writers reset it.
SubroutineStatics& subroutineStatics() {
  static SubroutineStatics s;
  return s;
}

// Pads a base operand's texts in the node and checks it by name; a global
// variable's name comes back canonical in the node. Locations from first:
// first + 0 .. 7 the server's own refusals, first + 8 other failures.
std::uint64_t checkBaseOperand(const Recorder& f, std::uint16_t t, std::uint64_t parent, BaseOperand* op,
                               std::uint8_t* answer, std::uint16_t first) {
  // One text block holds several fields at offsets that depend on the kind: 0, 257 and 280 for
  // kinds 0 and 5, 0 and 23 for kinds 2 and 3, a single field otherwise. The name check gets the
  // whole block, so widths and offsets must change together.
  char* a = op->text;
  switch (op->kind) {
    case 0:
    case 5:
      srv_Expand(a, 0, 257);
      srv_Expand(a + 257, 0, 23);
      srv_Expand(a + 280, 0, 257);
      // Kind 5 shares the layout of kind 0 and is refused only after its texts have been padded.
      // Locations 4 and 5 do not move with first, so they are the same for a left and a right
      // operand.
      if (op->kind == 5) return f.fail(RES_NOT_SUPPORTED, 4);
      if (kindOf(op->blockType) != OK_BLOCK_TYPE) return f.fail(RES_NOT_BLOCK_TYPE, 5);
      break;
    case 1: srv_Expand(a, 0, 52); break;
    case 2:
    case 3:
      srv_Expand(a, 0, 23);
      srv_Expand(a + 23, 0, 25);
      break;
    // Kind 4 is a constant (see Operands::leftConstant). It has no name to look up, so the answer
    // buffer stays as the caller passed it.
    case 4: srv_Expand(a, 0, 257); return 0;
    default: return f.fail(RES_INVALID_VALUE, 4);
  }
  std::uint64_t r = srv_VarNameCheck(t, parent, op->kind, a, answer);
  const std::uint32_t e = errorId(r);
  // The order matters: index i becomes location first + i. With first = 17, RES_TEXT_TOO_LONG at
  // index 3 is reported at 20 and an unlisted error at 25. A longer list needs the loop bound, the
  // offset 8 and the ranges its callers leave free moved along with it.
  constexpr std::uint32_t kOwn[] = {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG, RES_TEXT_TOO_LONG, 0x1025Du, 0x1025Eu, 0x1025Fu, 0x10260u};
  for (std::uint16_t i = 0; i < 8; ++i)
    if (e == kOwn[i]) return f.fail(e, static_cast<std::uint16_t>(first + i));
  if (e) return f.callee(r, static_cast<std::uint16_t>(first + 8));
  if (op->kind == 1) {
    // The field is 52 bytes wide. Clearing it and then copying at most 51 keeps a closing zero and
    // leaves no tail of a longer name that stood there before.
    std::memset(a, 0, 52);
    std::memcpy(a, answer, strnlen(reinterpret_cast<const char*>(answer), 51));
  }
  return 0;
}

}  // namespace talvex::sfc

namespace talvex::sfc::logic_trees {
namespace {

// The enumerator values are the row numbers of kIds, so a new generation needs its row at the same
// position.
enum class Gen { Base, V6_0, V8_2 };

// One recorder id per function and generation. Location numbers repeat between functions, so only
// id and location together name a place.
struct Ids {
  std::int32_t walk, writer, action, assignment, condition, boolean, comparison;
};
constexpr Ids kIds[3] = {
    {0x7047E, 0x70483, 0x70484, 0x70485, 0x70486, 0x70487, 0x70488},
    {0x70492, 0x70497, 0x70498, 0x70499, 0x7049A, 0x7049B, 0x7049C},
    {0x70493, 0x7049E, 0x7049F, 0x704A0, 0x704AA, 0x704A8, 0x704A9},
};

// The primary template has no body, so a generation without a specialisation fails to compile
// instead of picking a wrong node layout.
template <Gen G> struct Tree;
template <> struct Tree<Gen::Base> {
  using Node = LEleNode;
};
template <> struct Tree<Gen::V6_0> {
  using Node = LEleNodeV6_0;
};
template <> struct Tree<Gen::V8_2> {
  using Node = LEleNodeV8_2;
};

template <Gen G> constexpr const Ids& ids() { return kIds[static_cast<int>(G)]; }

// Reads a record that must be of a kind and at least size bytes long.
std::uint64_t readKind(const Recorder& f, std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size,
                       const void** record, std::uint16_t at) {
  // A failed read and a record of the wrong kind or too short share the location; the error id
  // tells them apart. Success is a plain 0, which is why callers may test the result directly
  // instead of through failed().
  if (std::uint64_t r = tms_ObjectRead(t, id, record); failed(r)) return f.callee(r, at);
  if (kindOf(id) != kind || !recordHolds(id, size)) return f.fail(RES_INVALID_VALUE, at);
  return 0;
}
// The writable counterpart of readKind. For a kept element the writers call it only after a read
// has shown a difference, so an equal record is not opened through here.
std::uint64_t openKind(const Recorder& f, std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size,
                       void** record, std::uint16_t at) {
  if (std::uint64_t r = tms_ObjectWrite(t, id, record); failed(r)) return f.callee(r, at);
  if (kindOf(id) != kind || !recordHolds(id, size)) return f.fail(RES_INVALID_VALUE, at);
  return 0;
}

// The stored element after predecessor under parent: 0 and the candidate (0
// when none follows).
std::uint64_t nextElement(const Recorder& f, std::uint16_t t, std::uint64_t parent, std::uint64_t predecessor,
                          TmsFilter filter, std::uint64_t* candidate, std::uint16_t iteratorAt, std::uint16_t nextAt) {
  *candidate = 0;
  // The iterator is set afresh from predecessor on each call. For a first child the walk passes
  // the parent itself as predecessor.
  std::uint8_t cursor[16] = {};
  if (std::uint64_t r = tms_PcLinkIteratorSet(t, LK_ELEMENT, predecessor, parent, cursor); failed(r))
    return f.callee(r, iteratorAt);
  // Only writeAction brings a filter; the other writers want to see the next element whatever its
  // kind, so that they can refuse or replace it.
  std::uint64_t r = filter ? tms_PcLinkNextWithFilter(t, MODE_NEXT, LK_ELEMENT, parent, filter, cursor, candidate)
                           : tms_PcLinkNext(t, MODE_NEXT, LK_ELEMENT, parent, cursor, candidate);
  if (errorId(r) == TMS_LINK_NONE) {
    *candidate = 0;
    return 0;
  }
  // TMS_LINK_LAST is let through with its candidate: it marks the end of the chain, not a failure.
  // Treating it as an error would refuse an element merely for being the last one.
  if (failed(r) && errorId(r) != TMS_LINK_LAST) return f.callee(r, nextAt);
  return 0;
}

// Deletes every stored element after kept under parent; each must be of kind.
struct SurplusAt {
  std::uint16_t iterator, next, wrongKind, remove;
};
std::uint64_t deleteAfter(const Recorder& f, std::uint16_t t, std::uint64_t parent, std::uint64_t kept,
                          std::uint16_t kind, const SurplusAt& at, std::int32_t* changed) {
  // Each round searches again from kept, because the element found in the round before has been
  // deleted. With A kept and A, B, C stored, B goes, then C, and the loop ends when nothing
  // follows A. An element of another kind stops it with an error; those deleted before it are
  // already gone.
  for (;;) {
    std::uint64_t next = 0;
    if (std::uint64_t r = nextElement(f, t, parent, kept, nullptr, &next, at.iterator, at.next)) return r;
    if (!next) return 0;
    if (kindOf(next) != kind) return f.fail(RES_INVALID_VALUE, at.wrongKind);
    if (std::uint64_t r = srv_LEleDeepDelete(t, next); failed(r)) return f.callee(r, at.remove);
    *changed = 1;
  }
}

bool oneOf(std::uint16_t kind, std::initializer_list<std::uint16_t> kinds) {
  for (std::uint16_t k : kinds)
    if (k == kind) return true;
  return false;
}

// ---- Action, condition, boolean expression ---------------------------------------------

template <Gen G>
std::uint64_t writeAction(std::uint16_t t, typename Tree<G>::Node* node, const TreeContext& c, std::uint64_t* out,
                          std::int32_t* changed) {
  const Recorder f(ids<G>().action);
  namespace ar = rec::action;
  *changed = 0;
  if (!oneOf(kindOf(c.parent), {OK_BLOCK_TYPE, OK_SFC_BODY, OK_STEP, OK_SEQ})) return f.fail(RES_WRONG_SFC_ELEMENT, 1);
  if (!oneOf(kindOf(c.predecessor), {OK_ACTION, OK_BLOCK_TYPE, OK_SFC_BODY, OK_STEP, OK_SEQ}))
    return f.fail(RES_POSITION_NOT_ALLOWED, 2);
  std::uint64_t candidate = 0;
  // The filter confines the search to what srv_SelectActions picks. The kind is still checked
  // below before the record is read as an action.
  if (std::uint64_t r = nextElement(f, t, c.parent, c.predecessor, srv_SelectActions, &candidate, 3, 7)) return r;
  // The kind is kept in one byte, so the node's attribute is narrowed first; comparison and
  // storage then use the same value.
  const std::uint8_t wanted = static_cast<std::uint8_t>(node->u.action.attribute);
  if (candidate) {
    if (kindOf(candidate) != OK_ACTION) return f.fail(RES_INVALID_VALUE, 6);
    const void* r = nullptr;
    if (std::uint64_t w = readKind(f, t, candidate, OK_ACTION, ar::kSize, &r, 4)) return w;
    const std::uint8_t stored = ar::actionKind.get(r);
    // A stored kind outside this list, 4 for instance, is an error and not a mere mismatch, so no
    // new action is put beside such a record.
    if (!oneOf(stored, {1, 2, 3, 5, 6})) return f.fail(RES_INVALID_VALUE, 5);
    // Only an equal kind lets the node claim the candidate. With kinds 1 and 3 stored and 3
    // wanted, the candidate 1 does not match: a new 3 is created after the predecessor and the old
    // 1 stays behind it. This writer deletes nothing.
    if (stored == wanted) {
      *out = candidate;
      return f.ok();
    }
  }
  // A new action before the candidate (after the predecessor).
  if (std::uint64_t r = srv_ActionCreate(t, c.parent, c.predecessor, out); failed(r)) return f.callee(r, 8);
  void* r = nullptr;
  if (std::uint64_t w = tms_ObjectWrite(t, *out, &r); failed(w)) return f.callee(w, 9);
  if (kindOf(*out) != OK_ACTION || !recordHolds(*out, ar::kSize)) return f.fail(RES_INVALID_VALUE, 10);
  ar::actionKind.set(r, wanted);
  *changed = 1;
  return f.ok();
}

template <Gen G>
std::uint64_t writeCondition(std::uint16_t t, typename Tree<G>::Node*, const TreeContext& c, std::uint64_t* out,
                             std::int32_t* changed) {
  // The node is unused here: nothing of it is compared or stored, so the condition is either kept
  // as found or created.
  const Recorder f(ids<G>().condition);
  *changed = 0;
  if (!oneOf(kindOf(c.parent), {OK_TRANSITION, OK_SEQ_TRIGGER})) return f.fail(RES_WRONG_SFC_ELEMENT, 1);
  if (!oneOf(kindOf(c.predecessor), {OK_TRANSITION, OK_SEQ_TRIGGER})) return f.fail(RES_POSITION_NOT_ALLOWED, 2);
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  // The search takes the first element under the parent and ignores the predecessor. Whatever
  // stands there must be a condition; elements after it are not looked at.
  std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_ELEMENT, c.parent, cursor, &child);
  if (errorId(r) == TMS_LINK_NONE) {
    // The parent is passed as its own predecessor, which is how this code asks for the first place
    // under it.
    if (std::uint64_t w = srv_ConditionCreate(t, c.parent, c.parent, out); failed(w)) return f.callee(w, 4);
    *changed = 1;
    return f.ok();
  }
  if (failed(r) && errorId(r) != TMS_LINK_LAST) return f.callee(r, 5);
  if (kindOf(child) != OK_CONDITION) return f.fail(RES_INVALID_VALUE, 3);
  *out = child;
  return f.ok();
}

template <Gen G>
std::uint64_t writeBoolean(std::uint16_t t, typename Tree<G>::Node* node, const TreeContext& c, std::uint64_t* out,
                           std::int32_t* changed) {
  const Recorder f(ids<G>().boolean);
  namespace br = rec::boolean_expression;
  *changed = 0;
  if (!oneOf(kindOf(c.parent), {OK_CONDITION, OK_BOOLEAN_EXPRESSION})) return f.fail(RES_WRONG_SFC_ELEMENT, 1);
  if (!oneOf(kindOf(c.predecessor), {OK_CONDITION, OK_BOOLEAN_EXPRESSION})) return f.fail(RES_POSITION_NOT_ALLOWED, 2);
  const std::uint8_t first = static_cast<std::uint8_t>(node->u.boolean.first);
  const std::uint8_t second = static_cast<std::uint8_t>(node->u.boolean.second);
  std::uint64_t candidate = 0;
  if (std::uint64_t r = nextElement(f, t, c.parent, c.predecessor, nullptr, &candidate, 3, 17)) return r;
  if (candidate && kindOf(candidate) == OK_BOOLEAN_EXPRESSION) {
    const void* r = nullptr;
    if (std::uint64_t w = readKind(f, t, candidate, OK_BOOLEAN_EXPRESSION, br::kSize, &r, 4)) return w;
    // Both codes are compared before the record is opened, so an expression that already matches
    // leaves the change flag at 0.
    if (br::opCode.get(r) != first || br::secondCode.get(r) != second) {
      void* w = nullptr;
      if (std::uint64_t x = openKind(f, t, candidate, OK_BOOLEAN_EXPRESSION, br::kSize, &w, 5)) return x;
      br::opCode.set(w, first);
      br::secondCode.set(w, second);
      *changed = 1;
    }
    // Only the last sibling may clear what follows, since otherwise the later nodes still have to
    // claim those elements. A stored comparison among them is refused at location 8, not deleted.
    if (!node->next)
      if (std::uint64_t w = deleteAfter(f, t, c.parent, candidate, OK_BOOLEAN_EXPRESSION, {6, 9, 8, 7}, changed))
        return w;
    if (!node->child) {
      // No children brought: the kept expression loses every stored one.
      for (;;) {
        // The cursor is new in each round because the first child it would refer to has just been
        // deleted. When the node does bring children this loop is skipped: their own writers match
        // the stored ones, and the last of them clears the surplus.
        std::uint8_t cursor[16] = {};
        std::uint64_t child = 0;
        std::uint64_t x = tms_PcLinkNext(t, MODE_FIRST, LK_ELEMENT, candidate, cursor, &child);
        if (errorId(x) == TMS_LINK_NONE) break;
        if (failed(x) && errorId(x) != TMS_LINK_LAST) return f.callee(x, 11);
        if (std::uint64_t y = srv_LEleDeepDelete(t, child); failed(y)) return f.callee(y, 10);
        *changed = 1;
      }
    }
    *out = candidate;
    return f.ok();
  }
  if (candidate && kindOf(candidate) == OK_COMPARISON) {
    // Comparisons stand where the expression belongs: they and every element
    // after them go.
    for (;;) {
      // The search starts at the predecessor, not at the candidate, so the first round finds the
      // candidate itself. When the loop ends nothing follows the predecessor, and the new
      // expression takes that place.
      std::uint64_t next = 0;
      if (std::uint64_t r = nextElement(f, t, c.parent, c.predecessor, nullptr, &next, 12, 15)) return r;
      if (!next) break;
      if (kindOf(next) != OK_COMPARISON) return f.fail(RES_INVALID_VALUE, 14);
      if (std::uint64_t r = srv_LEleDeepDelete(t, next); failed(r)) return f.callee(r, 13);
      *changed = 1;
    }
  } else if (candidate) {
    // Neither an expression nor a comparison follows: refused before anything has been changed.
    return f.fail(RES_INVALID_VALUE, 16);
  }
  if (std::uint64_t r = srv_ExpressionCreate(t, c.parent, c.predecessor, out); failed(r)) return f.callee(r, 18);
  void* w = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(t, *out, &w); failed(r)) return f.callee(r, 19);
  if (kindOf(*out) != OK_BOOLEAN_EXPRESSION || !recordHolds(*out, br::kSize)) return f.fail(RES_INVALID_VALUE, 20);
  br::opCode.set(w, first);
  br::secondCode.set(w, second);
  *changed = 1;
  return f.ok();
}

// ---- Operand pairs ---------------------------------------------------------------------

// The two operands of a statement or comparison, resolved (V6_0, V8_2) or
// checked by name (base).
struct Operands {
  // The base generation fills only subKind here, copied from the operand's kind, so that
  // leftConstant() works for all three generations. Its texts stay in baseLeft and baseRight.
  SfcOperandInfo left{}, right{};
  BaseOperand baseLeft{}, baseRight{};
  // Zeroed at the start, and still zero when a base operand is a constant, since no name check
  // runs for it.
  std::uint8_t leftAnswer[SRV_VAR_NAME_ANSWER_SIZE] = {};
  std::uint8_t rightAnswer[SRV_VAR_NAME_ANSWER_SIZE] = {};
  bool leftConstant() const { return left.subKind == 4; }
};

// What differs between the node kinds of a generation.
template <Gen G> struct Pair;

template <> struct Pair<Gen::Base> {
  template <typename P>
  static std::uint64_t prepare(const Recorder& f, std::uint16_t t, const TreeContext& c, P& p, bool comparison,
                               std::int32_t op, Operands* o) {
    // The two starting locations keep the operands apart: 6 to 14 report the left name, 17 to 25
    // the right one.
    if (std::uint64_t r = checkBaseOperand(f, t, c.parent, &p.left, o->leftAnswer, 6)) return r;
    if (std::uint64_t r = checkBaseOperand(f, t, c.parent, &p.right, o->rightAnswer, 17)) return r;
    // A comparison with op 1 may join operands of different data types. A statement passes
    // comparison as false, so its types must be equal whatever op holds.
    if (p.left.dataType != p.right.dataType && !(comparison && op == 1)) return f.fail(RES_TYPES_DIFFER, 3);
    // Copied only after both checks, because checkBaseOperand may have replaced a global
    // variable's name in the node with its canonical form.
    o->baseLeft = p.left;
    o->baseRight = p.right;
    o->left.subKind = p.left.kind;
    o->right.subKind = p.right.kind;
    return 0;
  }
  static std::uint64_t update(std::uint16_t t, const TreeContext&, Operands& o, std::uint64_t element,
                              std::int32_t* changed, std::uint16_t leftAt, std::uint16_t rightAt,
                              const Recorder& f, bool) {
    std::uint64_t leftId = 0, rightId = 0;
    std::int32_t flag = 0;
    // The element is given twice, as owner and as predecessor, so the left operand comes first
    // below it. The right one is placed after leftId, which only this call yields, so the two
    // steps cannot be swapped.
    if (std::uint64_t r = sfc_OperandUpdate(t, o.baseLeft, o.leftAnswer, element, element, &leftId, &flag); failed(r))
      return f.callee(r, leftAt);
    *changed |= flag;
    if (std::uint64_t r = sfc_OperandUpdate(t, o.baseRight, o.rightAnswer, element, leftId, &rightId, &flag);
        failed(r))
      return f.callee(r, rightAt);
    *changed |= flag;
    return 0;
  }
  static std::uint64_t write(std::uint16_t t, const TreeContext&, Operands& o, std::uint64_t element,
                             std::uint16_t leftAt, std::uint16_t rightAt, const Recorder& f) {
    std::uint64_t leftId = 0, rightId = 0;
    if (std::uint64_t r = sfc_OperandWrite(t, o.baseLeft, o.leftAnswer, element, element, &leftId); failed(r))
      return f.callee(r, leftAt);
    if (std::uint64_t r = sfc_OperandWrite(t, o.baseRight, o.rightAnswer, element, leftId, &rightId); failed(r))
      return f.callee(r, rightAt);
    return 0;
  }
};

template <> struct Pair<Gen::V6_0> {
  static std::uint64_t update(std::uint16_t t, const TreeContext& c, Operands& o, std::uint64_t element,
                              std::int32_t* changed, std::uint16_t leftAt, std::uint16_t rightAt,
                              const Recorder& f, bool) {
    std::uint64_t leftId = 0, rightId = 0;
    std::int32_t flag = 0;
    // Same left-then-right chain as in the base generation, but from the resolved operands and
    // with the container, where the base form takes the text and the name check's answer.
    if (std::uint64_t r = sfc_OperandUpdateV6_0(t, o.left, c.container, element, element, &leftId, &flag); failed(r))
      return f.callee(r, leftAt);
    *changed |= flag;
    if (std::uint64_t r = sfc_OperandUpdateV6_0(t, o.right, c.container, element, leftId, &rightId, &flag);
        failed(r))
      return f.callee(r, rightAt);
    *changed |= flag;
    return 0;
  }
  static std::uint64_t write(std::uint16_t t, const TreeContext& c, Operands& o, std::uint64_t element,
                             std::uint16_t leftAt, std::uint16_t rightAt, const Recorder& f) {
    std::uint64_t leftId = 0, rightId = 0;
    if (std::uint64_t r = sfc_OperandWriteV6_0(t, o.left, c.container, element, element, &leftId); failed(r))
      return f.callee(r, leftAt);
    if (std::uint64_t r = sfc_OperandWriteV6_0(t, o.right, c.container, element, leftId, &rightId); failed(r))
      return f.callee(r, rightAt);
    return 0;
  }
};

template <> struct Pair<Gen::V8_2> {
  // statement: the left operand is updated in the V6_0 form (no attributes,
  // no subroutine).
  static std::uint64_t update(std::uint16_t t, const TreeContext& c, Operands& o, std::uint64_t element,
                              std::int32_t* changed, std::uint16_t leftAt, std::uint16_t rightAt,
                              const Recorder& f, bool statement) {
    SubroutineStatics& s = subroutineStatics();
    std::uint64_t leftId = 0, rightId = 0;
    std::int32_t flag = 0;
    std::uint64_t r = statement ? sfc_OperandUpdateV6_0(t, o.left, c.container, element, element, &leftId, &flag)
                                : sfc_OperandUpdateV8_2(t, o.left, 0, o.left.dataType, c.container, c.sequence,
                                                        element, element, &leftId, &s.left, &flag);
    if (failed(r)) return f.callee(r, leftAt);
    *changed |= flag;
    // The right operand takes the V8_2 form for statements too, because it may be a call; its
    // subroutine data goes to the shared object's right half.
    r = sfc_OperandUpdateV8_2(t, o.right, 0, o.right.dataType, c.container, c.sequence, element, leftId, &rightId,
                              &s.right, &flag);
    if (failed(r)) return f.callee(r, rightAt);
    *changed |= flag;
    return 0;
  }
  static std::uint64_t write(std::uint16_t t, const TreeContext& c, Operands& o, std::uint64_t element,
                             std::uint16_t leftAt, std::uint16_t rightAt, const Recorder& f) {
    SubroutineStatics& s = subroutineStatics();
    std::uint64_t leftId = 0, rightId = 0;
    // Unlike update, a newly created statement's left operand is written in the V8_2 form as well,
    // so this function needs no statement flag.
    if (std::uint64_t r = sfc_OperandWriteV8_2(t, o.left, 0, o.left.dataType, c.container, c.sequence, element,
                                               element, &leftId, &s.left);
        failed(r))
      return f.callee(r, leftAt);
    if (std::uint64_t r = sfc_OperandWriteV8_2(t, o.right, 0, o.right.dataType, c.container, c.sequence, element,
                                               leftId, &rightId, &s.right);
        failed(r))
      return f.callee(r, rightAt);
    return 0;
  }
};

// Locations of a statement or comparison writer that differ by generation.
struct PairAt {
  // Initialisers are positional, with the surplus group nested in the middle. The constant and
  // constantNew entries are read by the statement writer alone, hence the zeros in the comparison
  // tables.
  std::uint16_t iterator, next, wrongKind, read, open, constant, updateLeft, updateRight;
  SurplusAt surplus;
  std::uint16_t create, openNew, constantNew, writeLeft, writeRight;
};
constexpr PairAt kStatementAt{4, 15, 14, 5, 6, 8, 7, 9, {10, 13, 12, 11}, 16, 17, 19, 18, 20};
// In the base generation checkBaseOperand already uses 4 to 14 and 17 to 25, so the shared steps
// move to 30 and above. The constant refusal keeps 26, the first number after the right operand's
// range.
constexpr PairAt kStatementBaseAt{30, 31, 32, 33, 34, 26, 35, 36, {37, 38, 39, 40}, 41, 42, 26, 43, 44};
constexpr PairAt kComparisonAt{4, 14, 13, 5, 6, 0, 7, 8, {9, 12, 11, 10}, 15, 16, 0, 17, 18};
constexpr PairAt kComparisonBaseAt{30, 31, 32, 33, 34, 0, 35, 36, {37, 38, 39, 40}, 41, 42, 0, 43, 44};

// ---- Assignment statement --------------------------------------------------------------

template <Gen G>
std::uint64_t writeStatement(std::uint16_t t, typename Tree<G>::Node* node, const TreeContext& c, std::uint64_t* out,
                             std::int32_t* changed) {
  const Recorder f(ids<G>().assignment);
  namespace sr = rec::assignment_statement;
  // Clears what an earlier statement or comparison left in the shared object before this node's
  // operands use it. Nothing clears it on return, so its contents outlast this call.
  if constexpr (G == Gen::V8_2) subroutineStatics() = {};
  *changed = 0;
  if (kindOf(c.parent) != OK_ACTION) return f.fail(RES_WRONG_SFC_ELEMENT, 1);
  if (!oneOf(kindOf(c.predecessor), {OK_ASSIGNMENT_STATEMENT, OK_ACTION})) return f.fail(RES_POSITION_NOT_ALLOWED, 2);
  auto& p = node->u.assignment;
  Operands o;
  const PairAt& at = G == Gen::Base ? kStatementBaseAt : kStatementAt;
  if constexpr (G == Gen::Base) {
    // Operands are checked or resolved before the stored elements are touched, so a bad name or
    // type is refused with nothing written.
    if (std::uint64_t r = Pair<G>::prepare(f, t, c, p, false, 0, &o)) return r;
  } else {
    // Both texts must end inside their arrays, as they are passed on as plain pointers without a
    // size.
    if (!textEnds(p.left, sizeof p.left) || !textEnds(p.right, sizeof p.right)) return f.fail(RES_INVALID_VALUE, 30);
    std::int32_t isCall = 0, callType = 0;
    if constexpr (G == Gen::V8_2) {
      isCall = p.rightIsCall;
      callType = p.rightCallType;
    }
    // The two zeros say that the left side is not a call; only the right side can be one, and only
    // in V8_2. The other generations keep isCall and callType at 0.
    std::uint64_t r = sfc_OperandResolve(t, c.container, c.element, p.left, 0, 0, p.right, isCall, callType, &o.left,
                                         &o.right);
    if (failed(r)) return f.callee(r, 3);
  }
  std::uint64_t candidate = 0;
  if (std::uint64_t r = nextElement(f, t, c.parent, c.predecessor, nullptr, &candidate, at.iterator, at.next)) return r;
  if (candidate) {
    if (kindOf(candidate) != OK_ASSIGNMENT_STATEMENT) return f.fail(RES_INVALID_VALUE, at.wrongKind);
    const void* r = nullptr;
    if (std::uint64_t w = readKind(f, t, candidate, OK_ASSIGNMENT_STATEMENT, sr::kSize, &r, at.read)) return w;
    if (sr::qualifier.get(r) != p.attribute) {
      void* w = nullptr;
      if (std::uint64_t x = openKind(f, t, candidate, OK_ASSIGNMENT_STATEMENT, sr::kSize, &w, at.open)) return x;
      sr::qualifier.set(w, p.attribute);
      *changed = 1;  // the statement's action changed: its counter must move
    }
    // A constant cannot be the target of an assignment. The base generation reaches this test as
    // well, through the copied subKind.
    if (o.leftConstant()) return f.fail(RES_CONSTANT_NOT_ASSIGNABLE, at.constant);
    // The final true marks a statement, which selects the V6_0 form for the left operand in V8_2;
    // the other generations ignore it.
    if (std::uint64_t w = Pair<G>::update(t, c, o, candidate, changed, at.updateLeft, at.updateRight, f, true))
      return w;
    // With nodes S1, S2 and three statements stored, S1 has a next node and deletes nothing; S2
    // has none and removes the third.
    if (!node->next)
      if (std::uint64_t w = deleteAfter(f, t, c.parent, candidate, OK_ASSIGNMENT_STATEMENT, at.surplus, changed))
        return w;
    *out = candidate;
    return f.ok();
  }
  if (std::uint64_t r = srv_AssignStateCreate(t, c.parent, c.predecessor, out); failed(r)) return f.callee(r, at.create);
  void* w = nullptr;
  if (std::uint64_t r = openKind(f, t, *out, OK_ASSIGNMENT_STATEMENT, sr::kSize, &w, at.openNew)) return r;
  sr::qualifier.set(w, p.attribute);
  *changed = 1;
  if (o.leftConstant()) return f.fail(RES_CONSTANT_NOT_ASSIGNABLE, at.constantNew);
  if (std::uint64_t r = Pair<G>::write(t, c, o, *out, at.writeLeft, at.writeRight, f)) return r;
  return f.ok();
}

// ---- Comparison ------------------------------------------------------------------------

const char* operatorText(std::int32_t op) {
  switch (op) {
    case 2: return " > ";
    case 3: return " >= ";
    case 4: return " = ";
    case 5: return " <> ";
    case 6: return " < ";
    case 7: return " <= ";
    // An op without a text, 1 among them, yields null, and defaultText then joins the two operands
    // with nothing between them.
    default: return nullptr;
  }
}

// Appends at most n bytes of text (up to its end) to a bounded buffer.
void appendBounded(std::string* into, const char* text, std::size_t n) { into->append(text, strnlen(text, n)); }

// The text a comparison shows by itself, in a budget of 512 bytes; a call
// operand in angle brackets (V8_2).
std::string defaultText(const char* left, bool leftCall, std::int32_t op, const char* right, bool rightCall) {
  std::string text;
  // The budget counts the bytes still free. For a call A, op 4 and the constant 5 it runs 512, 511
  // after the bracket, 510 after A, 509 after the closing bracket, 506 after the operator and 505
  // at the end, giving "<A> = 5".
  std::size_t budget = 512;
  auto operand = [&](const char* s, bool call) {
    if (budget == 0) return;
    std::size_t length = strnlen(s, 516);
    if (call) {
      text += '<';
      --budget;
      // The two extra bytes never reach the text: appendBounded stops at the operand's end, and
      // the budget is charged with no more than length.
      std::size_t n = std::min(budget, length + 2);
      appendBounded(&text, s, n);
      budget -= std::min(budget, std::min(n, length));
      if (budget) {
        text += '>';
        --budget;
      }
    } else {
      std::size_t n = std::min(budget, length);
      appendBounded(&text, s, n);
      budget -= n;
    }
  };
  operand(left, leftCall);
  if (const char* o = operatorText(op)) {
    std::size_t n = std::strlen(o);
    // The operator goes in whole or not at all, and only if a byte remains after it. A left
    // operand of 510 bytes leaves 2: " > " is dropped, the budget falls to 0 and the right operand
    // is skipped, so the text ends after the left one.
    if (budget > n) text += o;
    budget -= std::min(budget, n);
  }
  operand(right, rightCall);
  return text;
}

template <Gen G>
std::uint64_t writeComparison(std::uint16_t t, typename Tree<G>::Node* node, const TreeContext& c,
                              std::uint64_t* out, std::int32_t* changed) {
  const Recorder f(ids<G>().comparison);
  namespace cr = rec::comparison;
  if constexpr (G == Gen::V8_2) subroutineStatics() = {};
  *changed = 0;
  if (kindOf(c.parent) != OK_BOOLEAN_EXPRESSION) return f.fail(RES_WRONG_SFC_ELEMENT, 1);
  if (!oneOf(kindOf(c.predecessor), {OK_BOOLEAN_EXPRESSION, OK_COMPARISON})) return f.fail(RES_POSITION_NOT_ALLOWED, 2);
  auto& p = node->u.comparison;
  // The OS comment: at most 512 bytes are read.
  char comment[513] = {};
  // The buffer has one byte more than can be copied and starts zeroed, so the comment is
  // terminated even when all 512 bytes are used.
  std::memcpy(comment, p.osComment, strnlen(p.osComment, 512));
  Operands o;
  std::string shown;
  bool defaultComment = false;
  const PairAt& at = G == Gen::Base ? kComparisonBaseAt : kComparisonAt;
  if constexpr (G == Gen::Base) {
    if (std::uint64_t r = Pair<G>::prepare(f, t, c, p, true, p.op, &o)) return r;
  } else {
    if (!textEnds(p.left, sizeof p.left) || !textEnds(p.right, sizeof p.right)) return f.fail(RES_INVALID_VALUE, 30);
    bool leftCall = false, rightCall = false;
    std::int32_t leftType = 0, rightType = 0;
    if constexpr (G == Gen::V8_2) {
      leftCall = p.leftIsCall != 0;
      rightCall = p.rightIsCall != 0;
      leftType = p.leftCallType;
      rightType = p.rightCallType;
    }
    // Letter case is ignored in this test. It is made for V6_0 and V8_2 only; in the base
    // generation defaultComment stays false.
    if (comment[0])
      defaultComment = equalsAsciiNoCase(defaultText(p.left, leftCall, p.op, p.right, rightCall), comment);
    std::uint64_t r = sfc_OperandResolve(t, c.container, c.element, p.left, leftCall, leftType, p.right, rightCall,
                                         rightType, &o.left, &o.right);
    if (failed(r)) return f.callee(r, 3);
  }
  const std::uint8_t op = static_cast<std::uint8_t>(p.op);
  std::uint64_t candidate = 0;
  if (std::uint64_t r = nextElement(f, t, c.parent, c.predecessor, nullptr, &candidate, at.iterator, at.next)) return r;
  if (candidate) {
    if (kindOf(candidate) != OK_COMPARISON) return f.fail(RES_INVALID_VALUE, at.wrongKind);
    const void* r = nullptr;
    if (std::uint64_t w = readKind(f, t, candidate, OK_COMPARISON, cr::kSize, &r, at.read)) return w;
    // The operator and the attribute are compared together, so a difference in either rewrites
    // both.
    if (cr::opCode.get(r) != op || cr::attribute.get(r) != p.attribute) {
      void* w = nullptr;
      if (std::uint64_t x = openKind(f, t, candidate, OK_COMPARISON, cr::kSize, &w, at.open)) return x;
      cr::opCode.set(w, op);
      cr::attribute.set(w, p.attribute);
      *changed = 1;
    }
    // Passing false gives the left operand the V8_2 form too, since either side of a comparison
    // may be a call.
    if (std::uint64_t w = Pair<G>::update(t, c, o, candidate, changed, at.updateLeft, at.updateRight, f, false))
      return w;
    if (!node->next)
      if (std::uint64_t w = deleteAfter(f, t, c.parent, candidate, OK_COMPARISON, at.surplus, changed)) return w;
    *out = candidate;
  } else {
    if (std::uint64_t r = srv_ComparisonCreate(t, c.parent, c.predecessor, out); failed(r))
      return f.callee(r, at.create);
    void* w = nullptr;
    if (std::uint64_t r = openKind(f, t, *out, OK_COMPARISON, cr::kSize, &w, at.openNew)) return r;
    cr::opCode.set(w, op);
    // Both fields are set in the new record before its operands are written below it.
    cr::attribute.set(w, p.attribute);
    if (std::uint64_t r = Pair<G>::write(t, c, o, *out, at.writeLeft, at.writeRight, f)) return r;
    *changed = 1;
  }
  // The OS comment is stored only where it differs from what the comparison
  // shows by itself; it never counts as a change.
  const std::uint16_t base = G == Gen::Base ? 30 : 0;
  const void* r = nullptr;
  // The record is read again by *out, so kept and new comparisons share the steps below. The
  // locations continue after the table: from 19, or from 49 in the base generation.
  if (std::uint64_t w = tms_ObjectRead(t, *out, &r); failed(w)) return f.callee(w, base + 19);
  if (kindOf(*out) != OK_COMPARISON || !recordHolds(*out, cr::kSize)) return f.fail(RES_INVALID_VALUE, base + 20);
  // A length or a reference alone is enough to count as a stored comment.
  const bool stored = cr::commentLen.get(r) != 0 || cr::commentRef.get(r) != 0;
  bool needed = false;
  // An empty comment skips the compare, so needed stays false and a stored comment is removed
  // below.
  if (comment[0]) {
    std::int32_t same = 0;
    if (std::uint64_t w = srv_OsCommentsCompare(t, *out, comment, &same); failed(w)) return f.callee(w, base + 23);
    needed = !same && !defaultComment;
  }
  if (needed) {
    void* w = nullptr;
    if (std::uint64_t x = tms_ObjectWrite(t, *out, &w); failed(x)) return f.callee(x, base + 24);
    const auto length = static_cast<std::uint32_t>(std::strlen(comment));
    // Length field and text are set as a pair. The comment was cut to 512 bytes above, so the
    // length fits the 16-bit field.
    cr::commentLen.set(w, static_cast<std::uint16_t>(length));
    if (std::uint64_t x = srv_VarStringSet(t, *out, length, comment); failed(x)) return f.callee(x, base + 25);
  } else if (stored) {
    void* w = nullptr;
    // The locations tell the two reasons for a reset apart: 21 and 22 for an empty comment, 27 and
    // 28 for one that was given but is not to be stored, each raised by 30 in the base generation.
    const std::uint16_t openAt = comment[0] ? base + 27 : base + 21, resetAt = comment[0] ? base + 28 : base + 22;
    if (std::uint64_t x = tms_ObjectWrite(t, *out, &w); failed(x)) return f.callee(x, openAt);
    cr::commentLen.set(w, 0);
    if (std::uint64_t x = srv_VarStringReset(t, *out); failed(x)) return f.callee(x, resetAt);
  }
  return f.ok();
}

// ---- Dispatcher and walk ---------------------------------------------------------------

template <Gen G>
std::uint64_t dispatch(std::uint16_t t, typename Tree<G>::Node* node, const TreeContext& c, std::uint64_t* out,
                       std::int32_t* changed) {
  const Recorder f(ids<G>().writer);
  // Error and id are cleared first, so a node that fails does not keep an id from an earlier run.
  node->error = 0;
  *out = 0;
  node->id = 0;
  // The writer sets its own flag to 0 at the start; collecting it in a local keeps changes the
  // caller has already noted.
  std::int32_t local = 0;
  std::uint64_t result = 0;
  const std::int32_t kind = node->kind;
  // A writer's failure is passed on with this function's location added. Any success is reduced to
  // 0, and f.ok() is set once at the end.
  auto run = [&](std::uint64_t r, std::uint16_t at) { result = failed(r) ? f.callee(r, at) : 0; };
  switch (kind) {
    case 0: run(writeAction<G>(t, node, c, out, &local), 1); break;
    case 1: run(writeStatement<G>(t, node, c, out, &local), 2); break;
    // Kind 2 is refused in all three generations, at a location of its own; unknown kinds use 7.
    case 2: result = f.fail(RES_INVALID_VALUE, 6); break;
    case 3: run(writeCondition<G>(t, node, c, out, &local), 3); break;
    case 4: run(writeBoolean<G>(t, node, c, out, &local), 4); break;
    case 5: run(writeComparison<G>(t, node, c, out, &local), 5); break;
    case 6:
      // Kinds 6 and 7 exist in V8_2 only. The constexpr branch also keeps the other node types
      // away from functions that do not take them.
      if constexpr (G == Gen::V8_2) run(sfc_CtrlModuleCopyWriteV8_2(t, node, c, out, &local), 6);
      else result = f.fail(RES_INVALID_VALUE, 7);
      break;
    case 7:
      if constexpr (G == Gen::V8_2) run(sfc_CtrlVariableCopyWriteV8_2(t, node, c, out, &local), 7);
      else result = f.fail(RES_INVALID_VALUE, 7);
      break;
    default: result = f.fail(RES_INVALID_VALUE, 7); break;
  }
  // Only a success passes on the change flag and the id. After a failure *out is 0 and the node
  // carries the error, so the caller can find the failing node in its tree.
  if (!failed(result)) {
    *changed |= local;
    node->id = *out;
    result = f.ok();
  } else {
    *out = 0;
  }
  node->error = static_cast<std::int32_t>(errorId(result));
  return result;
}

// Whether the walk goes below a node, and where a leaf ends.
template <Gen G>
bool descends(const typename Tree<G>::Node* node, std::uint16_t* leafAt) {
  switch (node->kind) {
    case 1:
      *leafAt = 1;
      // Children hanging on a leaf are ignored: they are neither visited nor counted. An
      // assignment has children of interest only when its right side is a call.
      if constexpr (G == Gen::V8_2) return node->u.assignment.rightIsCall != 0;
      return false;
    case 5:
      *leafAt = G == Gen::V8_2 ? 2 : 1;
      // One call on either side is enough to go below the comparison.
      if constexpr (G == Gen::V8_2) return node->u.comparison.leftIsCall != 0 || node->u.comparison.rightIsCall != 0;
      return false;
    case 7:
      *leafAt = 4;
      if constexpr (G == Gen::V8_2) return node->u.variable.valueIsCall != 0;
      return false;
    // All other kinds are descended into, unknown ones included. The writer has already refused
    // those during a walk, while shapeCheck merely follows their pointers.
    default: return true;
  }
}

// How much of the caller's tree one walk has visited.
struct Budget {
  std::uint32_t nodes = 0;
};

// The course a walk takes over the caller's pointers, followed without
// writing anything: the refusal a walk meets for a tree too deep or too large
// (pointers that run in a circle among them), found before the first element
// is written, at the walk's own locations. A sound tree costs a step per node.
template <Gen G>
std::uint64_t shapeCheck(const Recorder& f, const typename Tree<G>::Node* node, int depth, Budget* budget) {
  if (!node) return f.fail(RES_INVALID_VALUE, 0);
  // The root has depth 0, so the deepest level allowed is kTreeMaxDepth - 1. This limit also ends
  // a circle of child pointers before the recursion grows without bound.
  if (depth >= kTreeMaxDepth) return f.fail(RES_INVALID_VALUE, 20);
  // The count is shared by the whole tree, and exactly kTreeMaxNodes nodes still pass. It ends a
  // circle of next pointers, which the depth limit would not notice because siblings share one
  // depth.
  if (++budget->nodes > kTreeMaxNodes) return f.fail(RES_INVALID_VALUE, 21);
  std::uint16_t leafAt = 0;
  if (!descends<G>(node, &leafAt)) return 0;
  // Only a child's siblings are followed. The root's own next is ignored, so one call covers a
  // single tree.
  for (const typename Tree<G>::Node* child = node->child; child; child = child->next) {
    if (std::uint64_t r = shapeCheck<G>(f, child, depth + 1, budget)) return r;
    if (budget->nodes > kTreeMaxNodes) return f.fail(RES_INVALID_VALUE, 21);
  }
  return 0;
}

template <Gen G>
std::uint64_t shapeCheck(const typename Tree<G>::Node* node) {
  Budget budget;
  return shapeCheck<G>(Recorder(ids<G>().walk), node, 0, &budget);
}

template <Gen G>
using Writer = std::uint64_t (*)(std::uint16_t, typename Tree<G>::Node*, const TreeContext&, std::uint64_t*,
                                 std::int32_t*);

template <Gen G>
std::uint64_t walk(std::uint16_t t, typename Tree<G>::Node* node, TreeContext c, std::uint64_t* out,
                   std::int32_t* changed, Writer<G> writer, int depth, Budget* budget) {
  const Recorder f(ids<G>().walk);
  if (!node) return f.fail(RES_INVALID_VALUE, 0);
  // A tree deeper or larger than any program (cyclic pointers among them).
  if (depth >= kTreeMaxDepth) return f.fail(RES_INVALID_VALUE, 20);
  if (++budget->nodes > kTreeMaxNodes) return f.fail(RES_INVALID_VALUE, 21);
  std::int32_t local = 0;
  // Tested with failed() and not against 0, since a writer returns f.ok() on success and not a
  // bare 0.
  if (std::uint64_t r = writer(t, node, c, out, &local); failed(r)) return r;
  *changed |= local;
  // c is this call's own copy, so the change does not reach the caller's level. For an expression
  // B with comparisons X and Y, X is written with parent B and predecessor B, Y with parent B and
  // predecessor X.
  c.parent = c.predecessor = *out;
  std::uint16_t leafAt = 0;
  if (!descends<G>(node, &leafAt)) return f.ok(leafAt);
  for (typename Tree<G>::Node* child = node->child; child; child = child->next) {
    // The child's id is written straight into c.predecessor, ready for the next sibling. That is
    // sound only because the child takes c by value: dispatch zeroes *out before its writer reads
    // the predecessor, and by reference it would wipe the very value it needs. A failure ends the
    // walk at once, leaving later siblings unvisited.
    if (std::uint64_t r = walk<G>(t, child, c, &c.predecessor, &local, writer, depth + 1, budget); failed(r)) return r;
    *changed |= local;
    if (budget->nodes > kTreeMaxNodes) return f.fail(RES_INVALID_VALUE, 21);
  }
  return f.ok(G == Gen::V8_2 ? 10 : 4);
}

}  // namespace
}  // namespace talvex::sfc::logic_trees

namespace talvex::sfc {

std::uint64_t sfc_LEleWrite(std::uint16_t t, LEleNode* node, const TreeContext& c, std::uint64_t* out,
                            std::int32_t* changed) {
  using namespace logic_trees;
  // *changed is only ORed into, so a caller that uses this directly must set it to 0 beforehand.
  return dispatch<Gen::Base>(t, node, c, out, changed);
}
std::uint64_t sfc_LEleWriteV6_0(std::uint16_t t, LEleNodeV6_0* node, const TreeContext& c, std::uint64_t* out,
                                std::int32_t* changed) {
  using namespace logic_trees;
  return dispatch<Gen::V6_0>(t, node, c, out, changed);
}
std::uint64_t sfc_LEleWriteV8_2(std::uint16_t t, LEleNodeV8_2* node, const TreeContext& c, std::uint64_t* out,
                                std::int32_t* changed) {
  using namespace logic_trees;
  return dispatch<Gen::V8_2>(t, node, c, out, changed);
}

std::uint64_t sfc_LEleTreeShapeCheck(const LEleNode* node) {
  using namespace logic_trees;
  return shapeCheck<Gen::Base>(node);
}
std::uint64_t sfc_LEleTreeShapeCheck(const LEleNodeV6_0* node) {
  using namespace logic_trees;
  return shapeCheck<Gen::V6_0>(node);
}
std::uint64_t sfc_LEleTreeShapeCheck(const LEleNodeV8_2* node) {
  using namespace logic_trees;
  return shapeCheck<Gen::V8_2>(node);
}

std::uint64_t sfc_LEleTreeWalk(std::uint16_t t, LEleNode* node, std::uint64_t parent, std::uint64_t predecessor,
                               std::uint64_t* out, std::int32_t* changed, NodeWriter writer) {
  using namespace logic_trees;
  // The check runs to its end before the first writer call, so a tree with a bad shape is refused
  // with nothing stored.
  if (std::uint64_t r = shapeCheck<Gen::Base>(node)) return r;
  // The walk counts with a budget of its own; the one used by shapeCheck is already spent.
  Budget budget;
  TreeContext c;
  c.parent = parent;
  c.predecessor = predecessor;
  return walk<Gen::Base>(t, node, c, out, changed, writer, 0, &budget);
}
std::uint64_t sfc_LEleTreeWalkV6_0(std::uint16_t t, LEleNodeV6_0* node, std::uint64_t container,
                                   std::uint64_t element, std::uint64_t parent, std::uint64_t predecessor,
                                   std::uint64_t* out, std::int32_t* changed, NodeWriterV6_0 writer) {
  using namespace logic_trees;
  if (std::uint64_t r = shapeCheck<Gen::V6_0>(node)) return r;
  Budget budget;
  // The order is container, sequence, element, parent, predecessor. V6_0 has no sequence and
  // passes 0 in its place; leaving it out would shift the other ids by one.
  TreeContext c{container, 0, element, parent, predecessor};
  return walk<Gen::V6_0>(t, node, c, out, changed, writer, 0, &budget);
}
std::uint64_t sfc_LEleTreeWalkV8_2(std::uint16_t t, LEleNodeV8_2* node, std::uint64_t container,
                                   std::uint64_t sequence, std::uint64_t element, std::uint64_t parent,
                                   std::uint64_t predecessor, std::uint64_t* out, std::int32_t* changed,
                                   NodeWriterV8_2 writer) {
  using namespace logic_trees;
  if (std::uint64_t r = shapeCheck<Gen::V8_2>(node)) return r;
  Budget budget;
  // All five ids are known here; container, sequence and element stay the same for the whole walk,
  // while parent and predecessor change from node to node.
  TreeContext c{container, sequence, element, parent, predecessor};
  return walk<Gen::V8_2>(t, node, c, out, changed, writer, 0, &budget);
}

}  // namespace talvex::sfc
