// The logic elements of SFC charts below actions and conditions: creation,
// deep deletion and binding of operands, the texts kept beside operands and
// comparisons, and the function invocations of operands (subroutines, copies
// of function types and their pins) with the filters over them.
#include "quassel.h"
#include "morrin/core/conn_types.h"
#include "morrin/core/connection_reads.h"
#include "morrin/control/ctrl_objects.h"
#include "morrin/generation/sysblocks.h"
#include "morrin/sfc/sfc_elements.h"
#include "morrin/sfc/sfc_logic.h"
#include "morrin/runtime/connection_create.h"
#include "morrin/core/values.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "quassel/index.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/sfc/sfc_store.h"
#include "records/assignment_statement.h"
#include "records/boolean_expression.h"
#include "records/comparison.h"
#include "records/connection.h"
#include "records/ctrl_module.h"
#include "records/ctrl_variable.h"
#include "records/prim_expr.h"

namespace talvex::morrin {
namespace {

// Builds, binds, copies and deletes the operand and function-call records that hang below actions
// and conditions in the object store. The creating entry points check arguments, kinds and
// positions first, make their changes through one Nested, and hand the new id out only after its
// commit. LK_ELEMENT orders the logic elements, LK_CTRL_HIERARCHY holds modules and pins,
// LK_CTRL_TIE ties operands to the subroutine they call or the pin they feed, and
// ILK_CONNECTION_SINK leads from an operand back to its connection. What one call writes through
// these links, the deletion and the reading calls walk again, so both sides must change together.
// The selected pin is the one state shared between calls, kept per thread.
enum : std::int32_t {
  F_EXPRESSION = 0xE2A10,
  F_STATEMENT,
  F_COMPARISON,
  F_SFC_ELEMENTS_DEEP_DELETE,
  F_SFC_ELEMENTS_CONNECT,
  F_SUBROUTINE,
  F_MODULE_COPY,
  F_VARIABLE_COPY,
  F_SFC_ELEMENTS_ROOT,
  F_PARAMETER_SELECT,
  F_ACCESS_GET,
  F_OS_COMMENT_GET,
};

namespace cm = rec::ctrl_module;
namespace cv = rec::ctrl_variable;
namespace pe = rec::prim_expr;

// The pin a nested copy is selected for (srv_SetFunctionParameterForSelection).
alignas(8) thread_local std::uint64_t g_functionParameter = 0;

// A logic element of a kind under parent over LK_ELEMENT after predecessor.
std::uint32_t makeLogic(std::uint16_t t, std::uint16_t kind, std::size_t size, std::uint64_t parent,
                        std::uint64_t predecessor, std::uint64_t* id) {
  // Two values skip the sibling check: 0 appends at the end, and the parent's own id means the
  // first place. Another id must already lie directly under the parent, or the new element would
  // be ordered after something in a different list.
  if (predecessor && predecessor != parent && parentOf(t, LK_ELEMENT, predecessor) != parent)
    return SRV_SFC_WRONG_POSITION;
  Nested n(t);
  if (n.begun()) return n.begun();
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), kind, static_cast<std::uint32_t>(size), parent, id))) return e;
  // The created object is not yet among its parent's ordered children. This link places it there,
  // and deleteLogic finds it through the same link.
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_ELEMENT, *id, predecessor, parent, 0))) return e;
  return n.commit();
}

// Common path of the three create calls: the caller gives the parent kinds it accepts and the kind
// and record size to make. A comparison asked for under an action, for example, is not in its list
// and ends with SRV_SFC_WRONG_PARENT before the store is changed.
std::uint64_t create(std::uint16_t t, std::uint64_t parent, std::uint64_t predecessor, std::uint64_t* id,
                     std::initializer_list<std::uint16_t> parents, std::uint16_t kind, std::size_t size,
                     std::int32_t fid) {
  if (!id) return fail(TMS_BAD_ARGUMENT, fid);
  *id = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(parent, &k)) return fail(e, fid);
  if (std::find(parents.begin(), parents.end(), k) == parents.end()) return fail(SRV_SFC_WRONG_PARENT, fid);
  std::uint64_t made = 0;  // predecessor == parent: the first place
  // The new id goes into a local first, so a failure in creation, linking or commit leaves the
  // caller's id at the 0 set above.
  if (std::uint32_t e = makeLogic(t, kind, size, parent, predecessor, &made)) return fail(e, fid);
  *id = made;
  return 0;
}

// Deletes a logic element, function copy or pin with everything below it.
std::uint32_t deleteLogic(std::uint16_t t, std::uint64_t x) {
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(x, &kind)) return e;
  std::vector<std::uint64_t> children;
  // The children are gathered into a vector before the first is deleted, because each deletion
  // changes the links being walked. They go before their parent, so a failure further down stops
  // the deletion before this element's own record is removed.
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, x, &children)) return e;
  for (std::uint64_t c : children)
    if (std::uint32_t e = deleteLogic(t, c)) return e;
  if (kind == OK_PRIM_EXPR) {
    std::uint64_t feeding = 0;
    // An operand is the sink of at most one connection. That connection is deleted while the
    // operand still exists; finding none is the normal case of a constant or unbound operand, and
    // other errors end the deletion.
    std::uint32_t f = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, x, &feeding));
    if (f == 0) {
      if (std::uint32_t e = deleteConnection(t, feeding)) return e;
    } else if (!isNone(f)) {
      return f;
    }
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, x, OK_PRIM_EXPR, pe::kSize, &r)) return e;
    // Kind 11 is what srv_SubRoutineCreate writes into an operand that calls a subroutine, with
    // the module's id in ref. With other kinds ref is not taken as a subroutine.
    std::uint64_t subroutine = pe::operandKind.get(r) == 11 ? pe::ref.get(r) : 0;
    // The kind test skips a reference whose module is already gone. The recursion cannot come back
    // here through the call operand, since the module branch below does not follow LK_CTRL_TIE.
    if (subroutine && kindOf(subroutine) == OK_CTRL_MODULE)
      if (std::uint32_t e = deleteLogic(t, subroutine)) return e;
  }
  if (kind == OK_CTRL_MODULE || kind == OK_CTRL_VARIABLE) {
    // Below a module lie its pins and nested copies. Each is deleted by the same function, so a
    // subroutine takes its whole tree of function calls with it, including the operands tied to
    // the pins.
    if (std::uint32_t e = childrenGet(t, LK_CTRL_HIERARCHY, x, &children)) return e;
    for (std::uint64_t c : children)
      if (std::uint32_t e = deleteLogic(t, c)) return e;
    // A pin's operand goes with it; a subroutine's call operand stays (it is
    // the one being deleted, or it outlives its subroutine).
    if (kind == OK_CTRL_VARIABLE) {
      if (std::uint32_t e = childrenGet(t, LK_CTRL_TIE, x, &children)) return e;
      for (std::uint64_t c : children)
        if (kindOf(c) == OK_PRIM_EXPR)
          if (std::uint32_t e = deleteLogic(t, c)) return e;
    } else {
      // Name and parent must be read before the object is deleted, since the key can only be found
      // by both.
      const void* r = nullptr;
      if (std::uint32_t e = readRec(t, x, OK_CTRL_MODULE, cm::kSize, &r)) return e;
      char name[65] = {};
      cm::name.get(r, name, sizeof name);
      // A subroutine's name is keyed under the sequence that holds it.
      std::uint64_t sequence = 0, keyed = 0;
      // The key is removed only if it leads to this very module. Nested copies get a name in
      // srv_CtrlModuleCopy but no key, so for them the lookup finds nothing of their own and no
      // other module's key is touched. A failed parent or key lookup counts as having no key and
      // does not stop the deletion.
      if (name[0] && parentGet(t, LK_CTRL_HIERARCHY, x, &sequence) == 0 && sequence &&
          eid(tms_KeyFind(t, sequence, KK_SUBROUTINE_NAME, name, nullptr, &keyed)) == 0 && keyed == x)
        if (std::uint32_t e = eid(tms_KeyDelete(t, sequence, KK_SUBROUTINE_NAME, name, x))) return e;
    }
  }
  // Texts kept beside the element are found by its id, so they are removed before the object
  // itself.
  if (std::uint32_t e = deleteSfcTexts(t, x)) return e;
  return eid(tms_ObjectDelete(t, x));
}

// The kinds srv_LEleDeepDelete accepts as a starting point. deleteLogic does not test this itself;
// a kind it gains handling for must be added here to be reachable from outside.
bool logicKind(std::uint16_t k) {
  return k == OK_ACTION || k == OK_ASSIGNMENT_STATEMENT || k == OK_CONDITION || k == OK_BOOLEAN_EXPRESSION ||
         k == OK_COMPARISON || k == OK_PRIM_EXPR || k == OK_CTRL_MODULE || k == OK_CTRL_VARIABLE;
}

// Guards option fields that are not supported: a caller who sets one gets an error instead of
// having it silently ignored. A length of 0 counts as all zero.
bool allZero(const void* p, std::size_t n) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  return std::all_of(b, b + n, [](std::uint8_t x) { return x == 0; });
}

}  // namespace

// Runs in the caller's transaction, without the kind check and without the Nested that
// srv_LEleDeepDelete adds. The caller has to supply both where they are needed.
std::uint32_t deleteLogicElement(std::uint16_t t, std::uint64_t element) { return deleteLogic(t, element); }

extern "C" {

// A boolean expression may stand below a condition or below another boolean expression, which is
// how nested expressions arise.
uint64_t srv_ExpressionCreate(uint16_t t, uint64_t parent, uint64_t predecessor, uint64_t* expression) {
  MORRIN_INJECT("srv_ExpressionCreate", F_EXPRESSION);
  return create(t, parent, predecessor, expression, {OK_CONDITION, OK_BOOLEAN_EXPRESSION}, OK_BOOLEAN_EXPRESSION,
                rec::boolean_expression::kSize, F_EXPRESSION);
}

// Statements go directly under an action; no other parent kind is accepted, so they do not nest.
uint64_t srv_AssignStateCreate(uint16_t t, uint64_t parent, uint64_t predecessor, uint64_t* statement) {
  MORRIN_INJECT("srv_AssignStateCreate", F_STATEMENT);
  return create(t, parent, predecessor, statement, {OK_ACTION}, OK_ASSIGNMENT_STATEMENT,
                rec::assignment_statement::kSize, F_STATEMENT);
}

// Comparisons need a boolean expression around them; one cannot be put directly under a condition.
uint64_t srv_ComparisonCreate(uint16_t t, uint64_t parent, uint64_t predecessor, uint64_t* comparison) {
  MORRIN_INJECT("srv_ComparisonCreate", F_COMPARISON);
  return create(t, parent, predecessor, comparison, {OK_BOOLEAN_EXPRESSION}, OK_COMPARISON, rec::comparison::kSize,
                F_COMPARISON);
}

uint64_t srv_LEleDeepDelete(uint16_t t, uint64_t element) {
  MORRIN_INJECT("srv_LEleDeepDelete", F_SFC_ELEMENTS_DEEP_DELETE);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(element, &k)) return fail(e, F_SFC_ELEMENTS_DEEP_DELETE);
  // kindGet can succeed and still give OK_NONE, which means that there is no such object. It is
  // told apart here so that the caller gets "not found" and not "wrong kind".
  if (k == OK_NONE) return fail(RES_NOT_FOUND, F_SFC_ELEMENTS_DEEP_DELETE);
  if (!logicKind(k)) return fail(RES_WRONG_KIND, F_SFC_ELEMENTS_DEEP_DELETE);
  // One Nested spans the whole recursion, so the commit is reached only when every element below
  // has been deleted.
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_SFC_ELEMENTS_DEEP_DELETE);
  if (std::uint32_t e = deleteLogic(n.t(), element)) return fail(e, F_SFC_ELEMENTS_DEEP_DELETE);
  return fail(n.commit(), F_SFC_ELEMENTS_DEEP_DELETE);
}

uint64_t srv_Connect(uint16_t t, uint64_t operand, uint64_t object, const void* request, uint64_t* connection,
                     int32_t flags) {
  MORRIN_INJECT("srv_Connect", F_SFC_ELEMENTS_CONNECT);
  // The request is required because its first four bytes choose the kind of binding; the
  // connection pointer is optional and is tested before each write.
  if (!request) return fail(TMS_BAD_ARGUMENT, F_SFC_ELEMENTS_CONNECT);
  if (connection) *connection = 0;
  if (flags != 0) return fail(RES_INVALID_VALUE, F_SFC_ELEMENTS_CONNECT);
  const auto* b = static_cast<const std::uint8_t*>(request);
  std::int32_t kind = 0;
  std::memcpy(&kind, b, sizeof kind);
  if (kind == SRV_CONNECT_PARAS) {
    // Parameter to parameter: operand is the source, object the sink.
    if (kindOf(operand) != OK_PARA || kindOf(object) != OK_PARA) return fail(RES_INVALID_VALUE, F_SFC_ELEMENTS_CONNECT);
    std::uint64_t feeding = 0;
    std::uint32_t f = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, object, &feeding));
    // The sink is already fed. If the same source feeds it, the existing connection is handed out
    // with the status SRV_CONNECT_CONNECTED, so repeating a call makes no second connection; a
    // different source is refused with SRV_CONN_FED.
    if (f == 0) {
      std::uint64_t source = 0;
      std::uint8_t type = 0;
      if (std::uint32_t e = connectionSourceGet(t, feeding, &source, &type)) return fail(e, F_SFC_ELEMENTS_CONNECT);
      if (source != operand) return fail(SRV_CONN_FED, F_SFC_ELEMENTS_CONNECT);
      if (connection) *connection = feeding;
      return fail(SRV_CONNECT_CONNECTED, F_SFC_ELEMENTS_CONNECT);
    }
    if (!isNone(f)) return fail(f, F_SFC_ELEMENTS_CONNECT);
    std::uint64_t made = 0;
    // The inner call has already built its failure result, so it is passed on unchanged and not
    // wrapped again under this function's id.
    if (std::uint64_t r = srv_ConnectionCreate(t, operand, object, SRV_CONN_PARA, &made); eid(r)) return r;
    if (connection) *connection = made;
    return 0;
  }
  // From here on the direction is reversed against the parameter case: the operand is the sink,
  // and the object is the source that owns the connection.
  std::uint16_t operandKind = OK_NONE;
  if (std::uint32_t e = kindGet(operand, &operandKind)) return fail(e, F_SFC_ELEMENTS_CONNECT);
  if (operandKind != OK_PRIM_EXPR)
    return fail(operandKind == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_SFC_ELEMENTS_CONNECT);
  if (kind == SRV_CONNECT_TEXT_REF) {
    // A textual reference names its target by text alone, so an object given as well would be
    // contradictory.
    if (object) return fail(RES_INVALID_VALUE, F_SFC_ELEMENTS_CONNECT);
    // One byte more than the 513 copied: index 513 stays zero, so the text is terminated even when
    // the request's field, bytes 224 to 736, holds no terminator.
    char text[514] = {};
    std::memcpy(text, b + 224, 513);  // a full field is cut at its last byte
    std::uint64_t made = 0;
    if (std::uint64_t r = srv_TextualRefCreate(t, operand, text, &made); eid(r)) return r;
    if (connection) *connection = made;
    return 0;
  }
  std::uint16_t objectKind = OK_NONE;
  if (std::uint32_t e = kindGet(object, &objectKind)) return fail(e, F_SFC_ELEMENTS_CONNECT);
  // Each request kind admits its own object kinds; a global variable sent as SRV_CONNECT_PARA is
  // refused. An unknown request kind falls through to false and gets the same error.
  bool fits = kind == SRV_CONNECT_PARA        ? objectKind == OK_PARA
              : kind == SRV_CONNECT_TYPE_PARA ? objectKind == OK_PARA || objectKind == OK_PARA_TYPE
              : kind == SRV_CONNECT_GLOBAL_VAR                         ? objectKind == OK_GLOBAL_VAR
              : kind == SRV_CONNECT_GROUP ? objectKind == OK_PROC_GROUP || objectKind == OK_SFC_BODY
                                          : false;
  if (!fits) return fail(RES_INVALID_VALUE, F_SFC_ELEMENTS_CONNECT);
  std::uint64_t feeding = 0;
  std::uint32_t f = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, operand, &feeding));
  // Here "none" is the wanted answer. Unlike the parameter case, an operand that is already fed is
  // refused even when the same object feeds it, so the old connection must be deleted first.
  if (f == 0) return fail(SRV_CONN_FED, F_SFC_ELEMENTS_CONNECT);
  if (!isNone(f)) return fail(f, F_SFC_ELEMENTS_CONNECT);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_SFC_ELEMENTS_CONNECT);
  namespace cn = rec::connection;
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_CONNECTION, cn::kSize, object, &id)))
    return fail(e, F_SFC_ELEMENTS_CONNECT);
  // At the end of the variable's connections (the store appends in one step).
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CONNECTION, id, 0, object, 0)))
    return fail(e, F_SFC_ELEMENTS_CONNECT);
  // This link lets srv_SfcAccessGet and deleteLogic reach the connection from the operand. Without
  // it the operand would read as unbound and its deletion would leave the connection behind.
  if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_CONNECTION_SINK, id, operand)))
    return fail(e, F_SFC_ELEMENTS_CONNECT);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_CONNECTION, cn::kSize, &r)) return fail(e, F_SFC_ELEMENTS_CONNECT);
  cn::connType.set(r, SRV_CONN_SFC_ACCESS);
  // The sink is also kept in the record, while the source is found as the connection's parent over
  // LK_CONNECTION.
  cn::otherEnd.set(r, operand);
  if (std::uint32_t e = n.commit()) return fail(e, F_SFC_ELEMENTS_CONNECT);
  if (connection) *connection = id;
  return 0;
}

uint64_t srv_SfcAccessGet(uint16_t t, uint64_t operand, int32_t* kind, int32_t* typeCode, char* reference,
                          uint64_t* source, uint8_t* access, char* value) {
  MORRIN_INJECT("srv_SfcAccessGet", F_ACCESS_GET);
  // Every output is required, and the caller must provide SRV_VAR_PATH_SIZE bytes for reference, 8
  // for access and 257 for value, as these are cleared in full below.
  if (!kind || !typeCode || !reference || !source || !access || !value) return fail(TMS_BAD_ARGUMENT, F_ACCESS_GET);
  *kind = 0;
  *source = 0;
  std::memset(reference, 0, SRV_VAR_PATH_SIZE);
  std::memset(access, 0, 8);
  std::memset(value, 0, 257);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, operand, OK_PRIM_EXPR, pe::kSize, &r)) return fail(e, F_ACCESS_GET);
  *kind = pe::operandKind.get(r);
  // typeCode is input and output: a nonzero value from the caller stays as it is, and only 0 is
  // replaced by the operand's stored type. A variable reused between calls must therefore be reset
  // to 0.
  if (*typeCode == 0) *typeCode = pe::dataType.get(r);
  // A constant has its value stored beside the operand and no connection to follow, so reference,
  // source and access stay empty.
  if (*kind == SRV_OPERAND_CONSTANT) {
    if (std::uint64_t v = srv_ValueGet(t, operand, value, 0, 0); eid(v)) return v;
    value[256] = '\0';
    return 0;
  }
  std::uint64_t feeding = 0;
  std::uint32_t f = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, operand, &feeding));
  if (f != 0) {
    // Success with kind and type filled in; source 0 and an empty reference tell the caller that
    // nothing is bound.
    if (isNone(f)) return 0;  // an operand bound to nothing
    return fail(f, F_ACCESS_GET);
  }
  const void* c = nullptr;
  if (std::uint32_t e = readRec(t, feeding, OK_CONNECTION, rec::connection::kSize, &c)) return fail(e, F_ACCESS_GET);
  // The top bit is masked off before the comparison, so a type byte with 0x80 added is still
  // recognized as a textual reference.
  if ((rec::connection::connType.get(c) & 0x7F) == SRV_CONN_TEXTUAL_REF) {
    char text[513] = {};
    if (std::uint64_t v = srv_TextualRefGet(t, feeding, text); eid(v)) return v;
    std::memcpy(reference, text, 512);
    return 0;
  }
  // A variable: its path, and its id as the access value.
  std::uint64_t variable = 0;
  if (std::uint32_t e = parentGet(t, LK_CONNECTION, feeding, &variable)) return fail(e, F_ACCESS_GET);
  std::uint64_t owner = 0;
  std::uint16_t ownerKind = 0;
  if (std::uint64_t v = srv_VarPathGet(t, variable, reference, &owner, &ownerKind); eid(v)) return v;
  *source = variable;
  // Access carries the same id as source, as eight raw bytes in the machine's byte order.
  std::memcpy(access, &variable, 8);
  return 0;
}

uint64_t srv_OsCommentGet(uint16_t t, uint64_t object, int32_t selector, void* record) {
  MORRIN_INJECT("srv_OsCommentGet", F_OS_COMMENT_GET);
  if (!record) return fail(TMS_BAD_ARGUMENT, F_OS_COMMENT_GET);
  auto* b = static_cast<std::uint8_t*>(record);
  // Cleared ahead of the checks, so that a refused call leaves a zeroed record and no old text.
  std::memset(b, 0, SRV_OS_INFO_SIZE);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(object, &k)) return fail(e, F_OS_COMMENT_GET);
  if (k != OK_COMPARISON && k != OK_ASSIGNMENT_STATEMENT) return fail(RES_WRONG_KIND, F_OS_COMMENT_GET);
  if (selector < 0 || selector > 2) return fail(RES_INVALID_VALUE, F_OS_COMMENT_GET);
  // Stays 0 for an assignment statement; only a comparison's record is read for a stored length.
  // It is the stored value and not the length of the text generated below.
  std::int32_t stored = 0;
  if (k == OK_COMPARISON) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, object, OK_COMPARISON, rec::comparison::kSize, &r)) return fail(e, F_OS_COMMENT_GET);
    stored = rec::comparison::commentLen.get(r);
  }
  char text[SRV_OS_COMMENT_SIZE] = {};
  if (std::uint64_t v = srv_OsCommentGenerateV8_2(t, object, 0, 0, text, nullptr, selector); eid(v)) return v;
  // The record starts with the four-byte length, followed by up to 511 bytes of text from byte 4.
  // Both are written only after the text was generated successfully.
  std::memcpy(b, &stored, sizeof stored);
  std::memcpy(b + 4, text, 511);
  return 0;
}

uint64_t srv_SubRoutineCreate(uint16_t t, uint64_t sequence, uint64_t operand, const char* name,
                              uint64_t* subroutine) {
  MORRIN_INJECT("srv_SubRoutineCreate", F_SUBROUTINE);
  if (!name || !subroutine) return fail(TMS_BAD_ARGUMENT, F_SUBROUTINE);
  *subroutine = 0;
  // The scan stops at 65 bytes, so an unterminated name is not read further. A name of 64
  // characters gives 64 and passes; a longer one gives 65 and is refused, which keeps names within
  // the 65-byte buffers used when they are read back.
  std::size_t length = strnlen(name, 65);
  if (length == 0 || length > 64) return fail(RES_INVALID_VALUE, F_SUBROUTINE);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(sequence, &k)) return fail(e, F_SUBROUTINE);
  // Three kinds of sequence can hold subroutines; the sequence is also the scope in which a name
  // must be unique.
  if (k != OK_SEQ && k != OK_S_SEQ && k != OK_T_SEQ) return fail(SRV_SFC_WRONG_PARENT, F_SUBROUTINE);
  if (std::uint32_t e = kindGet(operand, &k)) return fail(e, F_SUBROUTINE);
  if (k != OK_PRIM_EXPR) return fail(RES_INVALID_VALUE, F_SUBROUTINE);
  std::vector<std::uint64_t> existing;
  // The list serves twice: to find a name already in use and, through its last entry, to append
  // the new subroutine.
  if (std::uint32_t e = childrenGet(t, LK_CTRL_HIERARCHY, sequence, &existing)) return fail(e, F_SUBROUTINE);
  for (std::uint64_t x : existing) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, x, OK_CTRL_MODULE, cm::kSize, &r)) return fail(e, F_SUBROUTINE);
    if (cm::name.equals(r, std::string(name, length).c_str())) return fail(RES_SUBROUTINE_NAME_USED, F_SUBROUTINE);
  }
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_SUBROUTINE);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_CTRL_MODULE, cm::kSize, sequence, &id)))
    return fail(e, F_SUBROUTINE);
  std::uint64_t after = existing.empty() ? 0 : existing.back();
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CTRL_HIERARCHY, id, after, sequence, 0)))
    return fail(e, F_SUBROUTINE);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_CTRL_MODULE, cm::kSize, &r)) return fail(e, F_SUBROUTINE);
  std::string text(name, length);
  cm::name.set(r, text.c_str());
  // The key makes the subroutine findable by name under its sequence. deleteLogic removes it again
  // using the name in the record, so the two must stay equal.
  if (std::uint32_t e = eid(tms_KeySet(n.t(), sequence, KK_SUBROUTINE_NAME, text.c_str(), id)))
    return fail(e, F_SUBROUTINE);
  // The operand becomes a tied child of the module it calls. srv_PrimExprRootGet relies on this to
  // get from the subroutine back to its caller.
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CTRL_TIE, operand, 0, id, 0))) return fail(e, F_SUBROUTINE);
  // r now points at the operand's record, so all writes to the module's record have to come before
  // this line.
  if (std::uint32_t e = writeRec(n.t(), operand, OK_PRIM_EXPR, pe::kSize, &r)) return fail(e, F_SUBROUTINE);
  // The value 11 and the id in ref belong together: deleteLogic follows ref only for this kind,
  // and so deletes the subroutine along with its call operand.
  pe::operandKind.set(r, 11);
  pe::ref.set(r, id);
  if (std::uint32_t e = n.commit()) return fail(e, F_SUBROUTINE);
  *subroutine = id;
  return 0;
}

// Copies the record of the function type alone. Its pins are not brought along; they are added one
// at a time with srv_CtrlVariableCopy.
uint64_t srv_CtrlModuleCopy(uint16_t t, uint64_t functionType, uint64_t parent, uint64_t position,
                            const void* options, uint64_t* copy) {
  MORRIN_INJECT("srv_CtrlModuleCopy", F_MODULE_COPY);
  if (!copy) return fail(TMS_BAD_ARGUMENT, F_MODULE_COPY);
  *copy = 0;
  const void* type = nullptr;
  if (std::uint32_t e = readRec(t, functionType, OK_CTRL_MODULE, cm::kSize, &type)) return fail(e, F_MODULE_COPY);
  if (kindOf(parent) != OK_CTRL_MODULE) return fail(RES_WRONG_KIND, F_MODULE_COPY);
  // position == parent: the first place.
  const std::uint64_t after = position;
  if (after && after != parent && parentOf(t, LK_CTRL_HIERARCHY, after) != parent)
    return fail(SRV_SFC_WRONG_POSITION, F_MODULE_COPY);
  // The first eight bytes of the options name the pin whose value the copy supplies; the rest must
  // be zero. With no options, or with 0 there, the copy is not nested under a pin.
  std::uint64_t forPin = 0;
  if (options) std::memcpy(&forPin, options, sizeof forPin);
  if (options && !allZero(static_cast<const std::uint8_t*>(options) + 8, SRV_COPY_OPTIONS_SIZE - 8))
    return fail(RES_INVALID_VALUE, F_MODULE_COPY);
  if (forPin && kindOf(forPin) != OK_CTRL_VARIABLE) return fail(RES_INVALID_VALUE, F_MODULE_COPY);
  // The type's bytes, read before the store may move them.
  std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(type),
                                  static_cast<const std::uint8_t*>(type) + cm::kSize);
  char typeName[65] = {};
  // A standard function is known by its function name, another type by its own module name. The
  // result becomes the type name of the copy and the stem of its instance name.
  if (cm::standardFunction.get(type))
    cm::functionName.get(type, typeName, sizeof typeName);
  else
    cm::name.get(type, typeName, sizeof typeName);
  // Pins count as well, since they hang under the same link. With type ADD and two children
  // already under the parent, the copy is called ADD3.
  std::size_t number = childrenOf(t, LK_CTRL_HIERARCHY, parent).size() + 1;
  // Cutting the stem to 56 characters leaves room for eight digits within the 64-character limit
  // on names.
  std::string name = std::string(typeName).substr(0, 56) + std::to_string(number);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_MODULE_COPY);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_CTRL_MODULE, cm::kSize, parent, &id)))
    return fail(e, F_MODULE_COPY);
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CTRL_HIERARCHY, id, after, parent, 0)))
    return fail(e, F_MODULE_COPY);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_CTRL_MODULE, cm::kSize, &r)) return fail(e, F_MODULE_COPY);
  // The first two bytes keep what the new record already holds. This bulk copy must come before
  // the fields set below, or the type's own name and pin would overwrite them.
  std::memcpy(static_cast<std::uint8_t*>(r) + 2, bytes.data() + 2, cm::kSize - 2);
  // The standard-function byte stays: the readers of a subroutine's calls
  // tell a call of a standard function by it.
  cm::functionTypeName.set(r, typeName);
  cm::name.set(r, name.c_str());
  // The filters at the end of the file tell copies apart by this field: 0 for a copy used
  // directly, a pin's id for one that feeds that pin.
  cm::nestedCopyVar.set(r, forPin);
  if (std::uint32_t e = n.commit()) return fail(e, F_MODULE_COPY);
  *copy = id;
  return 0;
}

uint64_t srv_CtrlVariableCopy(uint16_t t, uint64_t templateVariable, uint64_t module, uint64_t predecessor,
                              const void* options, uint64_t* variable) {
  MORRIN_INJECT("srv_CtrlVariableCopy", F_VARIABLE_COPY);
  if (!variable) return fail(TMS_BAD_ARGUMENT, F_VARIABLE_COPY);
  *variable = 0;
  // Unlike srv_CtrlModuleCopy, no option is supported here, so the whole block must be zero.
  if (options && !allZero(options, SRV_COPY_OPTIONS_SIZE)) return fail(RES_INVALID_VALUE, F_VARIABLE_COPY);
  // Without a template these zeros are what gets copied, which gives a blank pin that belongs to
  // the module and has no other content.
  std::vector<std::uint8_t> bytes(cv::kSize, 0);
  if (templateVariable) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, templateVariable, OK_CTRL_VARIABLE, cv::kSize, &r))
      return fail(e, F_VARIABLE_COPY);
    std::memcpy(bytes.data(), r, cv::kSize);
  }
  if (kindOf(module) != OK_CTRL_MODULE) return fail(RES_WRONG_KIND, F_VARIABLE_COPY);
  // predecessor == module: the first place.
  const std::uint64_t after = predecessor;
  if (after && after != module && parentOf(t, LK_CTRL_HIERARCHY, after) != module)
    return fail(SRV_SFC_WRONG_POSITION, F_VARIABLE_COPY);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_VARIABLE_COPY);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_CTRL_VARIABLE, cv::kSize, module, &id)))
    return fail(e, F_VARIABLE_COPY);
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CTRL_HIERARCHY, id, after, module, 0)))
    return fail(e, F_VARIABLE_COPY);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_CTRL_VARIABLE, cv::kSize, &r)) return fail(e, F_VARIABLE_COPY);
  std::memcpy(static_cast<std::uint8_t*>(r) + 2, bytes.data() + 2, cv::kSize - 2);
  // The copied bytes carry the template's module id, so the new owner has to be set after the
  // copy.
  cv::moduleId.set(r, module);
  if (std::uint32_t e = n.commit()) return fail(e, F_VARIABLE_COPY);
  *variable = id;
  return 0;
}

uint64_t srv_PrimExprRootGet(uint16_t t, uint64_t operand, uint64_t* root) {
  MORRIN_INJECT("srv_PrimExprRootGet", F_SFC_ELEMENTS_ROOT);
  if (!root) return fail(TMS_BAD_ARGUMENT, F_SFC_ELEMENTS_ROOT);
  *root = 0;
  if (kindOf(operand) != OK_PRIM_EXPR) return fail(RES_WRONG_KIND, F_SFC_ELEMENTS_ROOT);
  std::uint64_t pin = 0;
  if (std::uint32_t e = parentGet(t, LK_CTRL_TIE, operand, &pin)) return fail(e, F_SFC_ELEMENTS_ROOT);
  // Only an operand tied to a pin has a root. The operand that calls the subroutine is tied to the
  // module itself and is refused here.
  if (kindOf(pin) != OK_CTRL_VARIABLE) return fail(RES_WRONG_KIND, F_SFC_ELEMENTS_ROOT);
  // Up from the pin's copy to the subroutine (the module above which no
  // control module lies), then to the operand that calls it.
  std::uint64_t at = 0;
  if (std::uint32_t e = parentGet(t, LK_CTRL_HIERARCHY, pin, &at)) return fail(e, F_SFC_ELEMENTS_ROOT);
  // For a pin of an inner copy nested in an outer copy, the walk goes from the inner copy to the
  // outer one and on to the subroutine. Above that lies a sequence, not a module, so the loop ends
  // with at on the subroutine.
  for (;;) {
    std::uint64_t up = 0;
    if (std::uint32_t e = parentGet(t, LK_CTRL_HIERARCHY, at, &up)) return fail(e, F_SFC_ELEMENTS_ROOT);
    if (kindOf(up) != OK_CTRL_MODULE) break;
    at = up;
  }
  std::vector<std::uint64_t> tied;
  if (std::uint32_t e = childrenGet(t, LK_CTRL_TIE, at, &tied)) return fail(e, F_SFC_ELEMENTS_ROOT);
  for (std::uint64_t x : tied)
    if (kindOf(x) == OK_PRIM_EXPR) {
      *root = x;
      return 0;
    }
  // srv_SubRoutineCreate ties a call operand to every subroutine it makes, so finding none means
  // that the stored links do not fit together.
  return fail(RES_DB_INCONSISTENT, F_SFC_ELEMENTS_ROOT);
}

uint64_t srv_SetFunctionParameterForSelection(uint16_t t, uint64_t variable) {
  MORRIN_INJECT("srv_SetFunctionParameterForSelection", F_PARAMETER_SELECT);
  const void* r = nullptr;
  // The check comes first, so a wrong id leaves the earlier selection in force.
  if (std::uint32_t e = readRec(t, variable, OK_CTRL_VARIABLE, cv::kSize, &r)) return fail(e, F_PARAMETER_SELECT);
  // The index is told because the result of a filter now depends on a different pin, although no
  // object has changed.
  quassel_idx_FilterCriteriaChanged();
  // Kept per thread: the query that uses the filter must run on the thread that made this call.
  // The value stays until the next successful call.
  g_functionParameter = variable;
  return 0;
}

// Despite its name it lets through control modules only; operands are rejected.
int32_t srv_SelectAssignedPrimExprsAndCtrlModules(uint16_t, uint64_t id) {
  return guardedFilter([&] { return kindOf(id) == OK_CTRL_MODULE; });
}

int32_t srv_SelectAssignedPrimExprsAndCtrlVariables(uint16_t, uint64_t id) {
  return guardedFilter([&] {
    std::uint16_t k = kindOf(id);
    return k == OK_PRIM_EXPR || k == OK_CTRL_VARIABLE;
  });
}

// The assigned objects that count are the formal parameters among them.
int32_t srv_SelectAssignedPrimExprsAndFormalParas(uint16_t t, uint64_t id) { return srv_SelectFormalParas(t, id); }

int32_t srv_SelectCtrlModuleWhichIsAssignedToSubRoutine(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    if (kindOf(id) != OK_CTRL_MODULE) return false;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, id, OK_CTRL_MODULE, cm::kSize, &r)) {
      // A filter can only answer yes or no, so a read error is noted separately and the object is
      // left out.
      noteFailure(e);
      return false;
    }
    return cm::nestedCopyVar.get(r) == 0;
  });
}

int32_t srv_SelectCtrlModuleWhichIsAssignedToFunctionParameter(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    if (kindOf(id) != OK_CTRL_MODULE) return false;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, id, OK_CTRL_MODULE, cm::kSize, &r)) {
      noteFailure(e);
      return false;
    }
    // The first test matters: with no pin selected, the comparison alone would be 0 == 0 and would
    // pick the copies that feed no pin.
    return g_functionParameter && cm::nestedCopyVar.get(r) == g_functionParameter;
  });
}

}  // extern "C"

}  // namespace talvex::morrin
