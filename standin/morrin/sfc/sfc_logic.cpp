// SFC logic: actions and operands hung over LK_ELEMENT, and an operand's
// access to a parameter or global variable.
#include "quassel.h"
#include "morrin/core/conn_types.h"
#include "morrin/core/value_types.h"
#include "morrin/sfc/sfc_logic.h"
#include "morrin/runtime/globalvar.h"
#include "morrin/core/para_names.h"
#include "morrin/core/paths.h"

#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/sfc/sfc_store.h"
#include "records/action.h"
#include "records/block.h"
#include "records/connection.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/prim_expr.h"
#include "records/step.h"
#include "records/transition.h"

namespace talvex::morrin {
namespace {

// Builds, connects, walks and deletes the trees of logic elements that hang over LK_ELEMENT below
// steps, sequences, chart bodies and SFC types. An operand is created first and given its variable
// afterwards: the access resolves a text to a parameter or global variable and puts a connection
// object between the two. The inverse link from operand to connection is what later shows that an
// operand is fed, and what deletion follows to remove the connection. The creating calls and the
// access write inside nested transactions; the deletion works directly in the caller's.
enum : std::int32_t { F_ACTION = 0xE1750, F_PRIM_EXPR, F_ACCESS, F_SFC_LOGIC_TRAVERSE };

// Makes an element of a kind under parent over LK_ELEMENT after predecessor.
std::uint32_t makeElement(std::uint16_t t, std::uint16_t kind, std::size_t size, std::uint64_t parent,
                          std::uint64_t predecessor, std::uint64_t* id) {
  // The parent itself: the first place (the object library's "after the
  // parent"); 0: after the last child.
  if (predecessor && predecessor != parent && parentOf(t, LK_ELEMENT, predecessor) != parent)
    return SRV_SFC_WRONG_POSITION;
  // Nests in whatever transaction the caller passes, which may be a nested one already, so that
  // the object and its link are committed together. *id is set before the link exists; callers
  // therefore hand it on only after success.
  Nested n(t);
  if (n.begun()) return n.begun();
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), kind, static_cast<std::uint32_t>(size), parent, id))) return e;
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_ELEMENT, *id, predecessor, parent, 0))) return e;
  return n.commit();
}

// The SFC chart body or SFC type an element lies in (the holder itself), or 0.
std::uint64_t sfcBodyOf(std::uint16_t t, std::uint64_t element) {
  // The climb starts at the element itself, so a body or type is its own holder, and it ends with
  // 0 when the parents run out.
  std::uint64_t at = element;
  while (at && kindOf(at) != OK_SFC_BODY && kindOf(at) != OK_BLOCK_TYPE) at = parentOf(t, LK_ELEMENT, at);
  return at;
}

// Whether container is element or lies above it over LK_ELEMENT.
bool above(std::uint16_t t, std::uint64_t container, std::uint64_t element) {
  for (std::uint64_t at = element; at; at = parentOf(t, LK_ELEMENT, at))
    if (at == container) return true;
  return false;
}

// The variable a text names, from an operand's point of view.
std::uint32_t variableOf(std::uint16_t t, std::uint64_t operand, const std::string& text, std::int32_t kindHint,
                         std::uint64_t* variable) {
  // Hints 3 and 4: a runtime group or SFC chart by name (its body).
  if (kindHint == 3 || kindHint == 4) {
    // The name may resolve to an object of another kind. That counts as not found, so hint 3
    // yields only a group and hint 4 only a chart body.
    std::uint32_t e = sfcVarResolve(t, operand, text, variable, nullptr, nullptr);
    if (e == 0 && kindOf(*variable) != (kindHint == 3 ? OK_PROC_GROUP : OK_SFC_BODY)) e = SRV_NOT_FOUND;
    return e;
  }
  // Hint 1 forces a path and hint 0 decides by the presence of a dot. With any other hint that
  // gets here the whole text is the name of a global variable, dots included.
  bool path = kindHint == 1 || (kindHint == 0 && text.find('.') != std::string::npos);
  if (!path) {
    std::uint64_t program = 0;
    if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, operand, TMS_REPRESENTATIVE_PROGRAM, &program))) return e;
    return eid(srv_GlobalVarIdGet(t, text.c_str(), program, variable));
  }
  // The last backslash ends the chart path and the first dot after it ends the block name. For
  // "plan\mix.valve.in" slash is 4 and point is 8, which gives chart "plan", block "mix" and
  // parameter "valve.in". Dots in the chart path do no harm, as the search starts at the
  // backslash.
  std::size_t slash = text.rfind('\\');
  std::size_t point = text.find('.', slash == std::string::npos ? 0 : slash);
  if (slash == std::string::npos || point == std::string::npos) return SRV_NOT_FOUND;
  std::uint64_t chart = 0, block = 0;
  if (std::uint32_t e = sfcChartAtPath(t, operand, text.substr(0, slash), &chart))
    return e == RES_NOT_FOUND ? SRV_NOT_FOUND : e;
  std::string blockName = text.substr(slash + 1, point - slash - 1);
  if (std::uint32_t e = eid(srv_BlockIdGet(t, blockName.c_str(), chart, &block))) return e;
  return eid(srv_ParaIdGet(t, text.substr(point + 1).c_str(), block, 0, variable));
}

// Decides what the end-order walk enters. A child of another kind is skipped together with
// everything below it.
bool isLogicElement(std::uint16_t kind) {
  switch (kind) {
    case OK_CONDITION: case OK_ASSIGNMENT_STATEMENT: case OK_BOOLEAN_EXPRESSION: case OK_COMPARISON:
    case OK_PRIM_EXPR: case OK_ACTION:
      return true;
    default:
      return false;
  }
}

// End-order walk below element; the visitor's failing word goes to *failed.
std::uint32_t endorder(std::uint16_t t, std::uint64_t element, TraversalVisitor visit, std::uint64_t* failedWord) {
  // The child ids are collected before the first visit, so the loop does not depend on links that
  // a visitor may change.
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, element, &children)) return e;
  for (std::uint64_t child : children) {
    if (!isLogicElement(kindOf(child))) continue;
    if (std::uint32_t e = endorder(t, child, visit, failedWord)) return e;
  }
  // The element comes after all its children, so a visitor can rely on their results. Its full
  // 64-bit word is kept because eid() reduces it to the 32-bit error id.
  std::uint64_t r = visit(t, element);
  if (eid(r)) {
    *failedWord = r;
    return eid(r);
  }
  return 0;
}

}  // namespace

// Empties parent from the bottom up and leaves parent itself in place. No transaction is opened
// here, so what was deleted before a failure is left for the caller to take back.
std::uint32_t deleteSfcElements(std::uint16_t t, std::uint64_t parent) {
  for (std::uint64_t element : childrenOf(t, LK_ELEMENT, parent)) {
    // An operand goes with what feeds it and the subroutine it calls.
    if (kindOf(element) == OK_PRIM_EXPR) {
      if (std::uint32_t e = deleteLogicElement(t, element)) return e;
      continue;
    }
    if (std::uint32_t e = deleteSfcElements(t, element)) return e;
    if (std::uint32_t e = deleteSfcTexts(t, element)) return e;
    std::uint64_t feeding = 0;
    // An error from this look-up is read as "nothing feeds the element". A connection that does
    // exist has to go before its sink is deleted.
    if (eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, element, &feeding)) == 0)
      if (std::uint32_t e = deleteConnection(t, feeding)) return e;
    if (std::uint32_t e = eid(tms_ObjectDelete(t, element))) return e;
  }
  return 0;
}

extern "C" {

// The predecessor picks the place: 0 puts the action last, the parent's own id puts it first, and
// a child of the parent puts it after that child.
uint64_t srv_ActionCreate(uint16_t t, uint64_t parent, uint64_t predecessor, uint64_t* action) {
  MORRIN_INJECT("srv_ActionCreate", F_ACTION);
  if (!action) return fail(TMS_BAD_ARGUMENT, F_ACTION);
  *action = 0;
  // Actions hang under a step, a named sequence, an SFC body or an SFC type.
  std::uint16_t kind = kindOf(parent);
  if (kind != OK_STEP && kind != OK_SEQ && kind != OK_SFC_BODY && kind != OK_BLOCK_TYPE)
    return fail(SRV_SFC_WRONG_PARENT, F_ACTION);
  std::uint64_t id = 0;
  if (std::uint32_t e = makeElement(t, OK_ACTION, rec::action::kSize, parent, predecessor, &id))
    return fail(e, F_ACTION);
  *action = id;
  return 0;
}

// Creates the operand and fills its record from info, a packed block of at least five bytes: the
// operand kind in byte 0, the data type in bytes 1 and 2, the length in bytes 3 and 4. *operand is
// set only after the commit.
uint64_t srv_PrimExprCreate(uint16_t t, uint64_t container, uint64_t parent, uint64_t predecessor, const void* info,
                            uint64_t* operand) {
  MORRIN_INJECT("srv_PrimExprCreate", F_PRIM_EXPR);
  if (!info || !operand) return fail(TMS_BAD_ARGUMENT, F_PRIM_EXPR);
  *operand = 0;
  std::uint16_t parentKind = kindOf(parent);
  // A pin of a function invocation owns one operand, tied to it; the
  // container is the SFC body or SFC type the invocation lies in.
  if (parentKind == OK_CTRL_VARIABLE) {
    std::uint16_t containerKind = kindOf(container);
    if (containerKind != OK_SFC_BODY && containerKind != OK_BLOCK_TYPE) return fail(SRV_SFC_WRONG_PARENT, F_PRIM_EXPR);
    // The tie made below is what is counted here, so a second operand for the same pin is refused.
    if (!childrenOf(t, LK_CTRL_TIE, parent).empty()) return fail(SRV_SFC_WRONG_POSITION, F_PRIM_EXPR);
    // With a single operand there is no order to choose, so only 0 and the pin itself are
    // accepted.
    if (predecessor && predecessor != parent) return fail(SRV_SFC_WRONG_POSITION, F_PRIM_EXPR);
  }
  // Otherwise the parent is a logic element of an SFC chart (no operand); the
  // container is the parent itself or an element above it, up to the chart body.
  else if (parentKind == OK_PRIM_EXPR || parentKind == OK_SFC_BODY || parentKind == OK_BLOCK_TYPE ||
           !sfcBodyOf(t, parent) ||
           !above(t, container, parent)) {
    return fail(SRV_SFC_WRONG_PARENT, F_PRIM_EXPR);
  }
  const auto* b = static_cast<const std::uint8_t*>(info);
  std::uint16_t dataType = 0, length = 0;
  // Copied bytewise because the two fields start at odd offsets, where a direct 16-bit read could
  // be misaligned.
  std::memcpy(&dataType, b + 1, 2);
  std::memcpy(&length, b + 3, 2);
  std::uint64_t id = 0;
  // Encloses the transaction of makeElement, so that object, link and record contents are
  // committed as one.
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_PRIM_EXPR);
  if (parentKind == OK_CTRL_VARIABLE) {
    if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_PRIM_EXPR, rec::prim_expr::kSize, parent, &id)))
      return fail(e, F_PRIM_EXPR);
    if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CTRL_TIE, id, 0, parent, 0))) return fail(e, F_PRIM_EXPR);
  } else if (std::uint32_t e = makeElement(n.t(), OK_PRIM_EXPR, rec::prim_expr::kSize, parent, predecessor, &id)) {
    return fail(e, F_PRIM_EXPR);
  }
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_PRIM_EXPR, rec::prim_expr::kSize, &r)) return fail(e, F_PRIM_EXPR);
  rec::prim_expr::operandKind.set(r, b[0]);
  rec::prim_expr::dataType.set(r, dataType);
  // The length matters for these two types only. A length of 20 is stored as 20 for type 33, while
  // a type outside the two gets 0 whatever the caller passed.
  rec::prim_expr::typeDetail.set(r, static_cast<std::int16_t>(dataType == 33 || dataType == SRV_DT_STRING ? length : 0));
  if (std::uint32_t e = n.commit()) return fail(e, F_PRIM_EXPR);
  *operand = id;
  return 0;
}

// Checks the operand, resolves the text, checks a parameter's direction and type, and only then
// writes. A variable that is not a parameter skips those checks, so dataType and blockType are not
// compared with it.
uint64_t srv_SfcAccess(uint16_t t, uint64_t operand, int32_t baseKind, const char* text, uint16_t dataType,
                       uint64_t blockType, int32_t kindHint) {
  MORRIN_INJECT("srv_SfcAccess", F_ACCESS);
  if (!text) return fail(TMS_BAD_ARGUMENT, F_ACCESS);
  if (kindOf(operand) != OK_PRIM_EXPR) return fail(kindOf(operand) == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_ACCESS);
  std::uint64_t feeding = 0;
  // Success means that a connection already ends here; an operand takes only one.
  if (eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, operand, &feeding)) == 0) return fail(SRV_CONN_FED, F_ACCESS);
  std::uint64_t variable = 0;
  // At most 256 characters of the text are read, so a longer one is cut there before it is
  // resolved.
  if (std::uint32_t e = variableOf(t, operand, std::string(text, strnlen(text, 256)), kindHint, &variable))
    return fail(e == SRV_NOT_FOUND || e == RES_NOT_FOUND ? SRV_NOT_FOUND : e, F_ACCESS);
  if (kindOf(variable) == OK_PARA) {
    const void* p = nullptr;
    const void* type = nullptr;
    if (std::uint32_t e = readRec(t, variable, OK_PARA, rec::para::kSize, &p)) return fail(e, F_ACCESS);
    if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &type))
      return fail(e, F_ACCESS);
    std::uint8_t direction = rec::para_type::direction.get(type);
    if (direction != 2 && direction != 3) return fail(SRV_CONN_DIRECTION, F_ACCESS);
    if (rec::para_type::dataType.get(type) != dataType) return fail(SRV_CONN_TYPES_DIFFER, F_ACCESS);
    if (blockType) {
      // A parameter may lie inside other parameters, so the climb goes on until it leaves them and
      // reaches the block whose type is compared. A block record that cannot be read is refused
      // like a wrong type.
      std::uint64_t block = parentOf(t, LK_CONTENT, variable);
      while (kindOf(block) == OK_PARA) block = parentOf(t, LK_CONTENT, block);
      const void* b = nullptr;
      if (readRec(t, block, OK_BLOCK, rec::block::kSize, &b) || rec::block::blockTypeId.get(b) != blockType)
        return fail(RES_INVALID_VALUE, F_ACCESS);
    }
  }
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_ACCESS);
  std::uint64_t id = 0;
  namespace cn = rec::connection;
  // The connection is created under the variable and linked to it as its source; the inverse link
  // then names the operand as its sink. The fed test above and deleteSfcElements both look for
  // that inverse link.
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_CONNECTION, cn::kSize, variable, &id))) return fail(e, F_ACCESS);
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CONNECTION, id, 0, variable, 0))) return fail(e, F_ACCESS);
  if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_CONNECTION_SINK, id, operand))) return fail(e, F_ACCESS);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_CONNECTION, cn::kSize, &r)) return fail(e, F_ACCESS);
  cn::connType.set(r, SRV_CONN_SFC_ACCESS);
  cn::otherEnd.set(r, operand);
  // From here r points to the operand's record, so the connection's fields must be set before this
  // call.
  if (std::uint32_t e = writeRec(n.t(), operand, OK_PRIM_EXPR, rec::prim_expr::kSize, &r)) return fail(e, F_ACCESS);
  rec::prim_expr::operandKind.set(r, static_cast<std::uint8_t>(baseKind));
  rec::prim_expr::dataType.set(r, dataType);
  // Clears whatever value the record held, since the operand now gets its value over the
  // connection.
  std::memset(rec::prim_expr::value.at(r), 0, rec::prim_expr::value.width);
  return fail(n.commit(), F_ACCESS);
}

uint64_t srv_LEleTraversInEndorder(uint16_t t, uint64_t element, TraversalVisitor visit) {
  MORRIN_INJECT("srv_LEleTraversInEndorder", F_SFC_LOGIC_TRAVERSE);
  if (!visit || !isLogicElement(kindOf(element))) return fail(RES_INVALID_VALUE, F_SFC_LOGIC_TRAVERSE);
  std::uint64_t visitorWord = 0;
  // A visitor's failing word goes back to the caller unchanged, while an error of the walk itself
  // leaves visitorWord at 0 and is reported under this function's id.
  if (std::uint32_t e = endorder(t, element, visit, &visitorWord))
    return visitorWord ? visitorWord : fail(e, F_SFC_LOGIC_TRAVERSE);
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
