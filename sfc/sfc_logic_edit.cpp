// Single logic-element editing, and the block types that offer a parameter of
// a name: an action, condition, boolean expression,
// assignment statement or comparison (with its operands) inserted at its place under a step, sequence, SFC chart, SFC type,
// transition or trigger, a run of logic elements deleted after a given
// place, and the stored OS comments reset or the OS relevance flags set of
// all logic under an object. Each export stamps the element it changes before anything else and
// refuses an element whose record must be converted first.
#include <talvex/sfc.h>

#include <cstring>

#include <morrin.h>
#include <morrin/charts/projects.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/core/stamps.h>
#include <morrin/blocks/types.h>
#include <morrin/blocks/typewrite.h>
#include <morrin/sfc/sfc_write.h>
#include <quassel.h>
#include <records/action.h>
#include <records/assignment_statement.h>
#include <records/block_type.h>
#include <records/boolean_expression.h>
#include <records/comparison.h>
#include <records/para_type.h>

#include "gl_error.h"
#include "sfc_tree_write.h"

namespace talvex::sfc::logic_edit {
namespace {

namespace ar = rec::action;

// The write check of an element the call changes: a record that must be
// converted first (answer 5) is not written.
std::uint64_t writeCheck(Call& c, std::uint64_t id, std::uint16_t at) {
  // Works on the error number inside r: 0 lets the caller go on, and a nonzero return is already
  // turned into the Call's answer, so callers hand it back unchanged.
  std::uint64_t r = tms_ObjectWriteCheck(c.t(), id);
  const std::uint32_t e = errorId(r);
  if (e == 0) return 0;
  // The conversion answer is translated to RES_ACCESS_DENIED here; other errors go on as the
  // callee gave them, marked with the caller's position.
  if (e == TMS_NEEDS_CONVERSION) return c.fail(RES_ACCESS_DENIED, at);
  return c.callee(r, at);
}

// The structure stamp of the element a call changes, then its write check.
std::uint64_t stampAndCheck(Call& c, std::uint64_t id, std::uint16_t at) {
  // The stamp comes before the write check, and a failed stamp ends the call without asking for
  // the check. A return of 0 means that both passed.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), id, 1, 0); failed(r)) return c.callee(r, at);
  return writeCheck(c, id, at);
}

// The children of an element over LK_ELEMENT in order, each handed to visit
// (which answers true to stop); 0 or the failure.
template <typename Visit>
std::uint64_t eachChild(Call& c, std::uint64_t parent, std::uint16_t at, Visit visit) {
  // The cursor is local to this walk, so a visitor may run a walk of its own without moving this
  // one.
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_ELEMENT, parent, cursor, &child);
    // Two answers close the list: TMS_LINK_NONE brings no child, while TMS_LINK_LAST brings a
    // valid one. With three children the answers run 0, 0, TMS_LINK_LAST, and visit is called
    // three times. Treating LAST like NONE would lose the final child.
    const std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) return 0;
    if (e != 0 && e != TMS_LINK_LAST) return c.callee(r, at);
    bool stop = false;
    // A nonzero answer from visit ends the walk and is returned as it stands, so a visitor must
    // return a result already made by c.fail or c.callee.
    if (std::uint64_t w = visit(child, &stop)) return w;
    if (stop || e == TMS_LINK_LAST) return 0;
  }
}

// The section of a stored action (ActionRecord +119).
std::uint64_t actionSection(Call& c, std::uint64_t action, std::uint8_t* section, std::uint16_t at) {
  // Kind and record size are tested before the read, because the field accessor below relies on
  // the record being an action of at least that size. Another kind of element counts as an
  // inconsistent database, not as a caller's mistake.
  if (kindOf(action) != OK_ACTION || !recordHolds(action, ar::kSize)) return c.fail(RES_DB_INCONSISTENT, at);
  const void* r = nullptr;
  if (std::uint64_t w = tms_ObjectRead(c.t(), action, &r); failed(w)) return c.callee(w, at);
  *section = ar::actionKind.get(r);
  return 0;
}

// These kinds are the sequence's own elements; sfc_ActionInsert places section 5 and 6 actions
// behind the leading run of them.
bool isSequenceHead(std::uint16_t kind) { return kind == OK_SEQ || kind == OK_STEP || kind == OK_SEQ_TRIGGER; }

// An assignment statement (comparison false) or comparison inserted with its
// base operands: both operands checked first, then the element and its
// operands made.
std::uint64_t insertPair(std::int32_t fid, std::uint64_t parent, std::uint64_t predecessor, SfcOperandPair* pair,
                         TvObjectId* predecessorOut, bool comparison, std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // Both pointers are tested before the output is cleared. From then on predecessorOut stays 0
  // through each refusal and is filled just before the successful return.
  if (!pair || !predecessorOut) return c.fail(RES_INVALID_VALUE, 1);
  *predecessorOut = 0;
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 2);
  // The flag picks the pair of kinds: a comparison lives under a boolean expression, an assignment
  // statement under an action.
  const std::uint16_t parentKind = comparison ? OK_BOOLEAN_EXPRESSION : OK_ACTION;
  const std::uint16_t ownKind = comparison ? OK_COMPARISON : OK_ASSIGNMENT_STATEMENT;
  if (kindOf(parent) != parentKind) return c.fail(RES_WRONG_SFC_ELEMENT, 3);
  if (std::uint64_t r = stampAndCheck(c, parent, 4)) return r;
  const std::uint16_t before = kindOf(predecessor);
  // Passing the parent itself as predecessor asks for the first place; otherwise the predecessor
  // must be of the kind being inserted. For an assignment under action A, the accepted
  // predecessors are A or an assignment statement, while another action B is refused.
  if (!((before == parentKind && predecessor == parent) || before == ownKind))
    return c.fail(RES_POSITION_NOT_ALLOWED, 5);
  // A comparison with code 1 uses its left operand alone: the two data types may then differ and
  // no right operand is written below. The right operand still goes through the check, so it must
  // be filled in acceptably even then.
  const bool leftAlone = comparison && pair->code == 1;
  if (pair->left.dataType != pair->right.dataType && !leftAlone) return c.fail(RES_TYPES_DIFFER, 6);
  // Both operands are checked before anything is made.
  const sfc::Recorder f(fid);
  // The answers filled by the two checks are needed again when the operands are written, so each
  // must stay paired with its own operand.
  std::uint8_t leftAnswer[SRV_VAR_NAME_ANSWER_SIZE] = {}, rightAnswer[SRV_VAR_NAME_ANSWER_SIZE] = {};
  if (std::uint64_t r = sfc::checkBaseOperand(f, c.t(), parent, &pair->left, leftAnswer, 10)) return c.callee(r, 10);
  if (std::uint64_t r = sfc::checkBaseOperand(f, c.t(), parent, &pair->right, rightAnswer, 20))
    return c.callee(r, 20);
  std::uint64_t element = 0;
  std::uint64_t r = comparison ? srv_ComparisonCreate(c.t(), parent, predecessor, &element)
                               : srv_AssignStateCreate(c.t(), parent, predecessor, &element);
  if (failed(r)) return c.callee(r, 30);
  void* w = nullptr;
  // The new element's record is opened for writing, and its kind and size are confirmed before a
  // field is set, since the setters write straight into that memory.
  if (std::uint64_t x = tms_ObjectWrite(c.t(), element, &w); failed(x)) return c.callee(x, 31);
  if (comparison) {
    if (kindOf(element) != OK_COMPARISON || !recordHolds(element, rec::comparison::kSize))
      return c.fail(RES_INVALID_VALUE, 31);
    rec::comparison::opCode.set(w, static_cast<std::uint8_t>(pair->code));
    rec::comparison::attribute.set(w, static_cast<std::uint8_t>(pair->comparisonAttribute));
  } else {
    if (kindOf(element) != OK_ASSIGNMENT_STATEMENT || !recordHolds(element, rec::assignment_statement::kSize))
      return c.fail(RES_INVALID_VALUE, 31);
    rec::assignment_statement::qualifier.set(w, static_cast<std::uint8_t>(pair->code));
  }
  // The left side of an assignment is its target, so an operand of kind 4 is refused there. A
  // comparison may have such an operand on the left.
  if (!comparison && pair->left.kind == 4) return c.fail(RES_CONSTANT_NOT_ASSIGNABLE, 32);
  std::uint64_t left = 0, right = 0;
  // The left operand takes the element as both parent and predecessor, which makes it the first
  // child. Its new id is then the predecessor of the right operand, so the left one has to be
  // written first.
  if (std::uint64_t x = sfc::sfc_OperandWrite(c.t(), pair->left, leftAnswer, element, element, &left); failed(x))
    return c.callee(x, 33);
  if (!leftAlone)
    if (std::uint64_t x = sfc::sfc_OperandWrite(c.t(), pair->right, rightAnswer, element, left, &right); failed(x))
      return c.callee(x, 34);
  *predecessorOut = predecessor;
  return c.ok();
}

}  // namespace

extern "C" {

TALVEX_API TvResult sfc_ActionInsert(TvObjectId owner, int32_t attribute, TvObjectId* predecessorOut, int32_t unused1,
                                     int32_t unused2, int32_t unused3, TvTransaction t) {
  (void)unused1, (void)unused2, (void)unused3;
  Call c(0x702BC, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!predecessorOut) return c.fail(RES_INVALID_VALUE, 1);
  *predecessorOut = 0;
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 2);
  // The owner id is passed by address and may come back changed; the kind switch, the stamp and
  // the insertion below all work on the id that comes back.
  if (std::uint64_t r = srv_SSeqId2SeqId(c.t(), &owner); failed(r)) return c.callee(r, 3);
  switch (kindOf(owner)) {
    case OK_CHART: {
      // A chart is replaced by its body before the stamp, so the body is what gets stamped,
      // checked and given the action. A chart whose body is of another kind is refused.
      std::uint64_t body = 0;
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), owner, &body); failed(r)) return c.callee(r, 4);
      if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_NOT_SFC, 4);
      owner = body;
      break;
    }
    case OK_BLOCK_TYPE:
    case OK_STEP:
    case OK_SEQ: break;
    default: return c.fail(RES_WRONG_SFC_ELEMENT, 5);
  }
  if (std::uint64_t r = stampAndCheck(c, owner, 6)) return r;
  // Starting from the owner itself means first place; the searches below move it only when an
  // element has to stay in front of the new action.
  std::uint64_t predecessor = owner;
  switch (attribute) {
    case 1:
    case 2:
    case 3: {
      // Step sections: one action each, in section order.
      std::uint64_t r = eachChild(c, owner, 7, [&](std::uint64_t child, bool*) -> std::uint64_t {
        // Example for attribute 2 with sections 1 and 3 present: the action of section 1 becomes
        // the predecessor, section 3 is passed over, and the new action lands between them. With
        // section 3 alone the predecessor stays the owner and the new action comes first.
        std::uint8_t section = 0;
        if (std::uint64_t w = actionSection(c, child, &section, 8)) return w;
        // The walk goes through all children, so a duplicate is found wherever it stands, and
        // before anything is created.
        if (section == attribute) return c.fail(RES_INVALID_VALUE, 9);
        if (section >= 1 && section < attribute) predecessor = child;
        return 0;
      });
      if (r) return r;
      break;
    }
    // Section 4 needs no search: the action goes first under the owner and gets a second link
    // further down.
    case 4: break;
    case 5:
    case 6: {
      // Sequence sections follow the sequence's own elements, each section at
      // most once anywhere under the owner.
      bool actionSeen = false;
      // The predecessor follows the sequence's elements until the first action appears; after that
      // it stays put, though the walk goes on to look for a duplicate section. For children step,
      // step, action the place is behind the second step.
      std::uint64_t r = eachChild(c, owner, 10, [&](std::uint64_t child, bool*) -> std::uint64_t {
        const std::uint16_t k = kindOf(child);
        if (k == OK_ACTION) {
          std::uint8_t section = 0;
          if (std::uint64_t w = actionSection(c, child, &section, 11)) return w;
          if (section == attribute) return c.fail(RES_INVALID_VALUE, 12);
          actionSeen = true;
        } else if (!actionSeen && isSequenceHead(k)) {
          predecessor = child;
        }
        return 0;
      });
      if (r) return r;
      // The one element after that place: a section 5 action goes before a 6.
      std::uint8_t cursor[16] = {};
      // The cursor is set on the predecessor so that MODE_NEXT gives the element right behind it.
      if (std::uint64_t x = tms_PcLinkIteratorSet(c.t(), LK_ELEMENT, predecessor, owner, cursor); failed(x))
        return c.callee(x, 18);
      std::uint64_t next = 0;
      std::uint64_t x = tms_PcLinkNext(c.t(), MODE_NEXT, LK_ELEMENT, owner, cursor, &next);
      // TMS_LINK_NONE means nothing follows, and the place found above stands. TMS_LINK_LAST still
      // brings an element, so it must not be treated as a failure.
      if (errorId(x) != TMS_LINK_NONE) {
        if (failed(x) && errorId(x) != TMS_LINK_LAST) return c.callee(x, 18);
        std::uint8_t section = 0;
        // An element here that is not an action ends the call as an inconsistent database, because
        // actionSection accepts actions only.
        if (std::uint64_t w = actionSection(c, next, &section, 19)) return w;
        // For step, step, action 5 and attribute 6, the predecessor moves from the second step to
        // action 5, giving the order 5, 6. For attribute 5 with an action 6 there, it stays on the
        // step and the new action comes in front.
        if (attribute == 6 && section == 5) predecessor = next;
      }
      break;
    }
    default: return c.fail(RES_INVALID_VALUE, 13);
  }
  std::uint64_t action = 0;
  if (std::uint64_t r = srv_ActionCreate(c.t(), owner, predecessor, &action); failed(r)) return c.callee(r, 14);
  void* w = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), action, &w); failed(r)) return c.callee(r, 15);
  if (kindOf(action) != OK_ACTION || !recordHolds(action, ar::kSize)) return c.fail(RES_INVALID_VALUE, 15);
  // This byte is what actionSection reads back, so later duplicate and order checks depend on it
  // being set.
  ar::actionKind.set(w, static_cast<std::uint8_t>(attribute));
  if (attribute == 4) {
    // Also hung under the SFC body or SFC type, first there.
    std::uint64_t container = 0;
    // The container is looked up from the owner. Answer 40 and RES_DB_INCONSISTENT are both
    // reported as an inconsistent database; other failures are passed on.
    std::uint64_t r = srv_TopoEleSfcGet(c.t(), owner, &container);
    if (errorId(r) == 40 || errorId(r) == RES_DB_INCONSISTENT) return c.fail(RES_DB_INCONSISTENT, 16);
    if (failed(r)) return c.callee(r, 16);
    // Naming the container as its own predecessor puts the action first in the LK_ACTION_OWNER
    // list. This link comes on top of the place under the owner.
    if (std::uint64_t x = tms_PcLinkInsert(c.t(), LK_ACTION_OWNER, action, container, container, 0); failed(x))
      return c.callee(x, 17);
  }
  *predecessorOut = predecessor;
  return c.ok();
}

TALVEX_API TvResult sfc_ConditionInsert(TvObjectId element, TvObjectId* predecessorOut, TvTransaction t) {
  Call c(0x70320, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!predecessorOut) return c.fail(RES_INVALID_VALUE, 1);
  *predecessorOut = 0;
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 2);
  const std::uint16_t k = kindOf(element);
  if (k != OK_TRANSITION && k != OK_SEQ_TRIGGER) return c.fail(RES_WRONG_SFC_ELEMENT, 3);
  if (std::uint64_t r = stampAndCheck(c, element, 4)) return r;
  // A transition or trigger has one condition: a second one is refused.
  std::uint8_t cursor[16] = {};
  std::uint64_t first = 0;
  // Only the presence of a first child matters here. A single stored condition answers
  // TMS_LINK_LAST, which is not a read failure, and so leads to the refusal below.
  std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_ELEMENT, element, cursor, &first);
  if (errorId(r) != TMS_LINK_NONE) {
    if (failed(r) && errorId(r) != TMS_LINK_LAST) return c.callee(r, 5);
    return c.fail(RES_INVALID_VALUE, 5);
  }
  std::uint64_t condition = 0;
  // The element serves as parent and predecessor alike, as the new condition is its first child;
  // the same id is therefore reported as the predecessor.
  if (std::uint64_t x = srv_ConditionCreate(c.t(), element, element, &condition); failed(x)) return c.callee(x, 6);
  *predecessorOut = element;
  return c.ok();
}

TALVEX_API TvResult sfc_BooleanExpressionInsert(TvObjectId parent, TvObjectId predecessor,
                                                const SfcBooleanAttributes* attributes, TvObjectId* predecessorOut,
                                                TvTransaction t) {
  Call c(0x702F8, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!attributes || !predecessorOut) return c.fail(RES_INVALID_VALUE, 1);
  *predecessorOut = 0;
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 2);
  // One test serves both parent and predecessor, since expressions hang under a condition or nest
  // in another expression, and follow either the parent or a sibling expression.
  auto logicParent = [](std::uint16_t k) { return k == OK_CONDITION || k == OK_BOOLEAN_EXPRESSION; };
  if (!logicParent(kindOf(parent))) return c.fail(RES_WRONG_SFC_ELEMENT, 3);
  if (std::uint64_t r = stampAndCheck(c, parent, 4)) return r;
  if (!logicParent(kindOf(predecessor))) return c.fail(RES_POSITION_NOT_ALLOWED, 5);
  std::uint64_t expression = 0;
  if (std::uint64_t r = srv_ExpressionCreate(c.t(), parent, predecessor, &expression); failed(r))
    return c.callee(r, 6);
  void* w = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), expression, &w); failed(r)) return c.callee(r, 7);
  if (kindOf(expression) != OK_BOOLEAN_EXPRESSION || !recordHolds(expression, rec::boolean_expression::kSize))
    return c.fail(RES_INVALID_VALUE, 7);
  // Both attributes are narrowed to one byte each, so values above 255 would lose their upper
  // bits.
  rec::boolean_expression::opCode.set(w, static_cast<std::uint8_t>(attributes->first));
  rec::boolean_expression::secondCode.set(w, static_cast<std::uint8_t>(attributes->second));
  *predecessorOut = predecessor;
  return c.ok();
}

TALVEX_API TvResult sfc_AssignmentStatementInsert(TvObjectId action, TvObjectId predecessor, SfcOperandPair* pair,
                                                  TvObjectId* predecessorOut, TvTransaction t) {
  return insertPair(0x702D0, action, predecessor, pair, predecessorOut, false, t);
}

TALVEX_API TvResult sfc_ComparisonInsert(TvObjectId expression, TvObjectId predecessor, SfcOperandPair* pair,
                                         TvObjectId* predecessorOut, TvTransaction t) {
  return insertPair(0x7030C, expression, predecessor, pair, predecessorOut, true, t);
}

TALVEX_API TvResult sfc_LEleDelete(TvObjectId parent, TvObjectId predecessor, TvObjectId* predecessorOut,
                                   uint16_t count, TvTransaction t) {
  Call c(0x70259, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (count == 0) return c.fail(RES_INVALID_VALUE, 1);
  if (!predecessorOut) return c.fail(RES_INVALID_VALUE, 1);
  *predecessorOut = 0;
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 2);
  // Which predecessors each parent kind accepts: itself or its children's kind.
  std::uint16_t childKind = 0;
  // The parent's kind fixes the one child kind that may stand as predecessor; kinds not listed
  // have no logic to delete through this call.
  switch (kindOf(parent)) {
    case OK_STEP: childKind = OK_ACTION; break;
    case OK_ACTION: childKind = OK_ASSIGNMENT_STATEMENT; break;
    case OK_TRANSITION: childKind = OK_CONDITION; break;
    case OK_CONDITION: childKind = OK_BOOLEAN_EXPRESSION; break;
    case OK_BOOLEAN_EXPRESSION: childKind = OK_COMPARISON; break;
    default: return c.fail(RES_WRONG_SFC_ELEMENT, 3);
  }
  const std::uint16_t before = kindOf(predecessor);
  if (before != kindOf(parent) && before != childKind) return c.fail(RES_POSITION_NOT_ALLOWED, 4);
  // A predecessor of the parent's own kind has to be the parent itself, meaning deletion starts at
  // the first child. Under a boolean expression, another expression is thus refused while a
  // comparison is accepted.
  if (before == kindOf(parent) && predecessor != parent) return c.fail(RES_POSITION_NOT_ALLOWED, 4);
  if (std::uint64_t r = stampAndCheck(c, parent, 5)) return r;
  *predecessorOut = predecessor;
  // The predecessor stays fixed and the cursor is set anew on each pass, because the element it
  // last reached is gone. With children A, B, C, predecessor A and count 2, the first pass deletes
  // B and the second C.
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint8_t cursor[16] = {};
    if (std::uint64_t r = tms_PcLinkIteratorSet(c.t(), LK_ELEMENT, predecessor, parent, cursor); failed(r))
      return c.callee(r, 6);
    std::uint64_t next = 0;
    std::uint64_t r = tms_PcLinkNext(c.t(), MODE_NEXT, LK_ELEMENT, parent, cursor, &next);
    // The count is not tested beforehand: when the list runs out, the elements met in earlier
    // passes have already been deleted in the transaction, and the call still answers with a
    // failure.
    if (errorId(r) == TMS_LINK_NONE) return c.fail(RES_TOO_FEW_ELEMENTS, 7);
    if (failed(r) && errorId(r) != TMS_LINK_LAST) return c.callee(r, 7);
    // The kind is tested before the deep delete, so an unexpected element such as a step or
    // transition stops the call instead of being removed with all it holds.
    if (!isAnyOf(kindOf(next), {OK_CONDITION, OK_ASSIGNMENT_STATEMENT, OK_BOOLEAN_EXPRESSION, OK_COMPARISON,
                                OK_ACTION}))
      return c.fail(RES_DB_INCONSISTENT, 8);
    if (std::uint64_t x = srv_LEleDeepDelete(c.t(), next); failed(x)) return c.callee(x, 9);
  }
  return c.ok();
}

TALVEX_API TvResult sfc_BlockTypesWithVarNameGet(int32_t mode, TvObjectId owner, BaseOperand* operand,
                                                 OutBlockTypeWithVar* out, TvObjectId* blockType, TvTransaction t) {
  // The key walk goes on from call to call; MODE_FIRST restarts it.
  alignas(8) static thread_local std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  Call c(0x702E4, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!operand || !out || !blockType) return c.fail(RES_INVALID_VALUE, 1);
  std::memset(out, 0, sizeof *out);
  *blockType = 0;
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 2);
  char* parameter = operand->text + 280;  // the parameter name of a block-parameter operand
  srv_Expand(parameter, 0, 257);
  if (operand->kind != 0) return c.fail(RES_INVALID_VALUE, 3);
  char name[52] = {};
  // At most 24 bytes are copied into a zeroed buffer of 52, so the name is terminated even when
  // the source is not. A name of 30 characters is looked up by its first 24.
  std::memcpy(name, parameter, strnlen(parameter, 24));
  // The caller's mode applies to the first step only; after that the loop moves on by itself past
  // types without the parameter. If types A, B and C exist and only C has it, one MODE_FIRST call
  // returns C.
  for (std::int32_t m = mode;; m = MODE_NEXT) {
    std::uint64_t type = 0;
    std::uint64_t r = tms_KeyNext(c.t(), m, owner, KK_BLOCK_TYPE, "", cursor, nullptr, &type);
    const std::uint32_t e = errorId(r);
    if (e == TMS_KEY_END) return c.end(RES_NO_BLOCK_TYPE, 4);
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 4);
    *blockType = type;
    const void* b = nullptr;
    if (std::uint64_t x = tms_ObjectRead(c.t(), type, &b); failed(x)) return c.callee(x, 5);
    if (!recordHolds(type, rec::block_type::kSize)) return c.fail(RES_INVALID_VALUE, 5);
    // Id and name are set before the parameter is looked up, so after RES_NO_BLOCK_TYPE they can
    // hold the last type tried. The answer, not the output, tells whether there was a hit.
    std::memset(out->name, 0, sizeof out->name);
    rec::block_type::name.get(b, out->name, sizeof out->name);
    std::uint64_t paraType = 0;
    std::uint64_t p = srv_ParaTypeIdGet(c.t(), name, type, 0, 0, &paraType, 0);
    // A missing parameter is the normal reason to go on to the next type. At the last key it ends
    // the walk, which saves a further step that would find nothing.
    if (errorId(p) == TMS_KEY_NOT_FOUND) {
      if (e == TMS_KEY_LAST) return c.end(RES_NO_BLOCK_TYPE, 6);
      continue;
    }
    if (failed(p)) return c.callee(p, 6);
    const void* pt = nullptr;
    if (std::uint64_t x = tms_ObjectRead(c.t(), paraType, &pt); failed(x)) return c.callee(x, 7);
    if (!recordHolds(paraType, rec::para_type::kSize)) return c.fail(RES_INVALID_VALUE, 7);
    out->dataType = rec::para_type::dataType.get(pt);
    out->length = static_cast<std::uint16_t>(rec::para_type::length.get(pt));
    // RES_LAST_BLOCK_TYPE comes with filled output: this type is a hit and also the last key, so
    // the caller should use it and then stop.
    return e == TMS_KEY_LAST ? c.end(RES_LAST_BLOCK_TYPE, 8) : c.ok();
  }
}

}  // extern "C"

namespace {

// The logic under one object handed to srv_LEleSet, or under every SFC chart
// of a CPU and every SFC type of its program; the object is stamped and
// write-checked first. taken: the topology kind the export takes as it is
// (a transition for the comments, a step for the relevance flags).
std::uint64_t everyLogic(Call& c, std::uint64_t object, std::uint16_t taken, std::int32_t actions,
                         std::int32_t conditions, SrvLEleVisit visit) {
  // The exports pass their Call in without testing it, so a failed begin is caught here.
  if (!c.begun()) return c.result();
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 1);
  std::uint64_t id = object;
  std::uint16_t k = kindOf(object);
  if (k == OK_CHART || k == OK_CPU) {
    // A chart is replaced by its body and a CPU by its program; k is then read again, so the
    // switch below sees the kind that was reached. The original id stays in object for the chart
    // walk.
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &id); failed(r)) return c.callee(r, 2);
    k = kindOf(id);
  } else if (k != OK_BLOCK_TYPE && k != OK_SEQ && k != taken) {
    return c.fail(RES_WRONG_KIND, 2);
  }
  // Unlike stampAndCheck, this passes 0 as the first flag, which is why the helper is not used and
  // the write check is called on its own.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), id, 0, 0); failed(r)) return c.callee(r, 3);
  if (std::uint64_t r = writeCheck(c, id, 3)) return r;
  // Transition and step are both listed, but the kind test above has let through only the one in
  // taken. A step given to sfc_OsCommentsReset, for example, has already been refused with
  // RES_WRONG_KIND.
  switch (k) {
    case OK_SFC_BODY:
    case OK_BLOCK_TYPE:
    case OK_SEQ:
    case OK_TRANSITION:
    case OK_STEP:
      if (std::uint64_t r = srv_LEleSet(c.t(), id, actions, conditions, visit); failed(r)) return c.callee(r, 4);
      return c.ok();
    // A chart can lead to this body kind, which is refused here as the wrong kind, whereas kinds
    // not foreseen at all get RES_INVALID_VALUE.
    case OK_JIX_BODY: return c.fail(RES_WRONG_KIND, 4);
    case OK_PROGRAM: break;
    default: return c.fail(RES_INVALID_VALUE, 4);
  }
  // A CPU: its SFC charts by their keys under the CPU, then the SFC types of
  // its program.
  struct Walk {
    // Each row is one walk: where the keys hang, their kind, the filter that picks the SFC ones,
    // and the error position. The charts hang under the CPU (object) and the types under its
    // program (id). Position at marks a failed walk step and at + 1 a failed srv_LEleSet, so rows
    // need numbers two apart.
    std::uint64_t owner;
    std::uint16_t keys;
    TmsFilter filter;
    std::uint16_t at;
  } walks[] = {{object, KK_CHART, srv_SelectChartSfcs, 5}, {id, KK_BLOCK_TYPE, srv_SelectBlockTypesWithSfcBody, 7}};
  for (const Walk& w : walks) {
    alignas(8) std::uint8_t cursor[TMS_KEY_CURSOR] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t each = 0;
      std::uint64_t r = tms_KeyNextWithFilter(c.t(), mode, w.owner, w.keys, "", w.filter, cursor, nullptr, &each);
      const std::uint32_t e = errorId(r);
      // An empty list ends this walk without failing the call, so a CPU without SFC charts still
      // has its SFC types handled.
      if (e == TMS_KEY_END || e == TMS_KEY_NOT_FOUND) break;
      if (e != 0 && e != TMS_KEY_LAST) return c.callee(r, w.at);
      if (std::uint64_t x = srv_LEleSet(c.t(), each, actions, conditions, visit); failed(x)) return c.callee(x, w.at + 1);
      // The last key brings a valid object, so the loop is left only after that object has been
      // handled.
      if (e == TMS_KEY_LAST) break;
    }
  }
  return c.ok();
}

}  // namespace


extern "C" {

TALVEX_API TvResult sfc_OsCommentsReset(TvObjectId object, TvTransaction t) {
  Call c(0x7044C, t, TM_WRITE, Via::Server);
  // Actions 0 and conditions 1 limit the visit to conditions, which matches a transition being the
  // extra kind accepted here.
  return everyLogic(c, object, OK_TRANSITION, 0, 1, srv_OsCommentReset);
}

TALVEX_API TvResult sfc_OsRelevanceFlagsSet(TvObjectId object, int32_t set, TvTransaction t) {
  Call c(0x70460, t, TM_WRITE, Via::Server);
  // The reverse choice: actions are visited and conditions left out, so a step is the extra kind.
  // Any nonzero set selects the setting visitor, 0 the resetting one.
  return everyLogic(c, object, OK_STEP, 1, 0, set ? srv_OsRelevanceFlagSet : srv_OsRelevanceFlagReset);
}

}  // extern "C"

}  // namespace talvex::sfc::logic_edit
