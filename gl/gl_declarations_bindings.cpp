// Enumeration bindings: the user-defined attribute "Y5_enum" that binds a
// parameter, parameter type, global variable, equipment property type or
// control variable to an enumeration type by name. Readers follow a parameter
// without binding to its parameter type and an SFC operand to the parameter
// that feeds it; changers set or remove the binding.
#include <talvex/gl_declarations.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/declarations/declarations.h>
#include <morrin/core/udas.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/connection.h>
#include <records/enum_type.h>
#include <records/para.h>
#include <records/prim_expr.h>

#include "gl_declarations_steps.h"
#include "gl_error.h"
#include "stale_id.h"

namespace talvex::gl::declarations_bindings {
namespace {

// Each reader and changer records under its own id; kEnumTypeGetV62 is used twice in one call, by
// the frame and by the worker inside it.
constexpr std::int32_t kEnumTypeGet = 0x3026b;
constexpr std::int32_t kEnumTypeGetV61 = 0x3026c;
constexpr std::int32_t kEnumTypeGetV62 = 0x3026d;
constexpr std::int32_t kEnumTypeUpdate = 0x3026e;
constexpr std::int32_t kEnumTypeUpdateV71 = 0x3026f;
constexpr std::int32_t kEnumTypeInfoGet = 0x3027c;

constexpr std::size_t kTypeNameOut = 255;
// One less than kTypeNameOut, which leaves room for the terminating zero when the value is read
// back.
constexpr std::size_t kBindingValueMax = 254;  // the longest attribute value
constexpr std::uint8_t kOperandConstant = 4;
// The same number as kTextualReference, but compared with another field: this one with an
// operand's kind, the other with a connection's type.
constexpr std::uint8_t kOperandKind9 = 9;
constexpr std::uint8_t kTextualReference = 9;

// The attribute's key, passed in a zeroed 25-byte buffer.
struct BindingKey {
  char text[25] = "Y5_enum";
};

// Whose binding a reader reads: the object (0: none, the reader ends with no
// binding) and the object whose binding it falls back on (0: none).
struct Target {
  std::uint64_t object = 0;
  std::uint64_t fallback = 0;
  bool allowed = false;  // the object carries a binding of its own
};

// The parameter type of a parameter.
TvResult paraTypeOf(Call& c, std::uint64_t para, std::uint64_t* type, std::uint16_t location) {
  const void* rec = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), para, &rec); failed(r)) return c.callee(r, location);
  // The field may be read only from a record that reaches its end; a shorter one is reported as
  // inconsistent, at the same location as a failed read.
  if (!recordHolds(para, rec::para::paraTypeId.end())) return c.fail(RES_DB_INCONSISTENT, location);
  *type = rec::para::paraTypeId.get(rec);
  return RES_OK;
}

// The operand road: the master of the connection that feeds an operand.
// target->object stays 0 when the operand carries no binding.
TvResult operandTarget(Call& c, std::uint64_t operand, bool kind9Ends, Target* target) {
  const void* rec = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), operand, &rec); failed(r)) return c.callee(r, 20);
  if (!recordHolds(operand, rec::prim_expr::operandKind.end())) return c.fail(RES_DB_INCONSISTENT, 20);
  std::uint8_t operandKind = rec::prim_expr::operandKind.get(rec);
  // These operands end with success and object still 0. An operand of kind 9 does so only when
  // kind9Ends is set; otherwise it goes on to the connection look-up like the rest.
  if (operandKind == kOperandConstant || (kind9Ends && operandKind == kOperandKind9)) return RES_OK;
  std::uint64_t connection = 0;
  std::uint64_t r = tms_InverseLinkGet(c.t(), ILK_CONNECTION_SINK, operand, &connection);
  // A missing link is let through here on purpose of the next test, where the id still being 0
  // turns it into RES_INVALID_VALUE at 22 instead of a callee failure at 21.
  if (failed(r) && errorId(r) != TMS_LINK_NONE) return c.callee(r, 21);
  if (!connection) return c.fail(RES_INVALID_VALUE, 22);
  const void* conn = nullptr;
  if (std::uint64_t rr = tms_ObjectRead(c.t(), connection, &conn); failed(rr)) return c.callee(rr, 23);
  if (!recordHolds(connection, rec::connection::connType.end())) return c.fail(RES_DB_INCONSISTENT, 23);
  // The top bit is not part of the comparison: 0x89 & 0x7F gives 9, so 0x89 counts as a textual
  // reference just as 0x09 does.
  if ((rec::connection::connType.get(conn) & 0x7F) == kTextualReference) return RES_OK;
  std::uint64_t source = 0;
  r = tms_PcLinkParentGet(c.t(), LK_CONNECTION, connection, &source);
  // An existing connection without a parent contradicts the stored data, so it is not passed on as
  // an ordinary callee failure. The missing master below is treated alike.
  if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, 24);
  if (failed(r)) return c.callee(r, 25);
  std::uint64_t master = 0;
  r = srv_MasterObjectIdGet(c.t(), source, &master);
  if (errorId(r) == TMS_LINK_NONE) return c.fail(RES_DB_INCONSISTENT, 26);
  if (failed(r)) return c.callee(r, 27);
  // A parameter type is read by itself. A parameter also gets its type as the object to fall back
  // on. A master of another kind leaves object at 0, which means no binding.
  std::uint16_t kind = kindOf(master);
  if (kind == OK_PARA_TYPE) {
    target->object = master;
  } else if (kind == OK_PARA) {
    target->object = master;
    target->allowed = true;
    if (TvResult rr = paraTypeOf(c, master, &target->fallback, 28); failed(rr)) return rr;
  }
  return RES_OK;
}

// Reads the binding of an object into typeName (kTypeNameOut bytes): found 1
// when it was there, 0 with the text cleared when not.
TvResult bindingRead(Call& c, std::uint64_t object, char* typeName, std::int32_t* found, std::uint16_t location) {
  BindingKey key;
  std::uint64_t uda = 0;
  std::memset(typeName, 0, kTypeNameOut);
  // found is written only when the attribute is there. Callers therefore set it to 0 beforehand,
  // and a second read for the fallback relies on that too.
  std::uint64_t r = srv_UdaIdAndValueGet(c.t(), object, key.text, &uda, kTypeNameOut, typeName, 0);
  std::uint32_t e = errorId(r);
  if (e == 0) {
    // Terminates the text at index 254 whatever the server wrote, so it can be handled as a
    // string.
    typeName[kTypeNameOut - 1] = '\0';
    *found = 1;
    return RES_OK;
  }
  // Cleared a second time so that nothing the failed call may have written stays in the buffer.
  std::memset(typeName, 0, kTypeNameOut);
  if (e == SRV_UDA_NOT_FOUND) return RES_OK;
  // A value longer than the buffer is refused, not delivered cut short.
  if (e == SRV_UDA_BUFFER_SMALL) return c.fail(RES_INVALID_VALUE, location);
  return c.callee(r, location);
}

// The readers' common road up to the binding's text.
TvResult bindingOf(Call& c, std::uint64_t object, bool v62, char* typeName, std::int32_t* found,
                   std::uint64_t* owner) {
  Target target;
  std::uint16_t kind = kindOf(object);
  // Control variables are accepted only on the V6_2 road; the older readers answer RES_WRONG_KIND
  // for them.
  if (kind == OK_PARA_TYPE || kind == OK_GLOBAL_VAR || kind == OK_EQUIP_PROP_TYPE || (v62 && kind == OK_CTRL_VARIABLE)) {
    target.object = object;
  } else if (kind == OK_PARA) {
    target.object = object;
    if (TvResult r = paraTypeOf(c, object, &target.fallback, 3); failed(r)) return r;
    if (v62) {
      // The parameters of a batch block type carry no binding.
      std::uint64_t owner = 0;
      // Goes from the parameter's type up to the object it is a member of. The owner declared here
      // hides the function's output of the same name, which is set only after the kinds have been
      // sorted out.
      std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_TYPE_MEMBER, target.fallback, &owner);
      if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, 4);
      if (failed(r)) return c.callee(r, 5);
      const void* bt = nullptr;
      if (std::uint64_t rr = tms_ObjectRead(c.t(), owner, &bt); failed(rr)) return c.callee(rr, 6);
      // Batch categories 1 and 2 end with success and found still 0. A record too short to hold
      // the category counts as not batch and does not fail the call.
      if (kindOf(owner) == OK_BLOCK_TYPE && recordHolds(owner, rec::block_type::batchCategory.end()) &&
          isAnyOf(rec::block_type::batchCategory.get(bt), {1, 2}))
        return RES_OK;
    }
  } else if (kind == OK_PRIM_EXPR) {
    // The v62 flag doubles as kind9Ends, so operands of kind 9 end without a binding only for the
    // V6_2 readers.
    if (TvResult r = operandTarget(c, object, v62, &target); failed(r)) return r;
    if (!target.object) return RES_OK;
  } else {
    return c.fail(RES_WRONG_KIND, 2);
  }
  *owner = target.object;
  if (TvResult r = bindingRead(c, target.object, typeName, found, 7); failed(r)) return r;
  // The object's own binding wins; the parameter type is read only when there is none. *owner
  // remains the object itself even if the text comes from the fallback, so the type name is looked
  // up from the object's side.
  if (!*found && target.fallback)
    if (TvResult r = bindingRead(c, target.fallback, typeName, found, 8); failed(r)) return r;
  return RES_OK;
}

// Replaces a found binding's text by the stored name of the type it names.
TvResult storedTypeName(Call& c, std::uint64_t owner, char* typeName, std::uint16_t location) {
  std::uint64_t type = 0;
  std::uint64_t r = srv_EnumTypeIdGet(c.t(), typeName, owner, &type);
  // A binding may name a type that does not exist. That is no failure: the text stays as it was
  // read and the caller still sees it as found.
  if (errorId(r) == SRV_NOT_FOUND) return RES_OK;
  if (failed(r)) return c.callee(r, location);
  const void* rec = nullptr;
  if (std::uint64_t rr = tms_ObjectRead(c.t(), type, &rec); failed(rr)) return c.callee(rr, location);
  if (!recordHolds(type, rec::enum_type::name.end())) return c.fail(RES_DB_INCONSISTENT, location);
  // The stored name is copied at its fixed record width; clearing first keeps the tail of the
  // previous text from showing behind it.
  std::memset(typeName, 0, kTypeNameOut);
  std::memcpy(typeName, rec::enum_type::name.raw(rec), rec::enum_type::name.width);
  return RES_OK;
}

TvResult enumTypeGetWorker(Call& c, TvObjectId object, char* typeName, std::int32_t* found, bool v62) {
  std::uint64_t owner = 0;
  if (TvResult r = bindingOf(c, object, v62, typeName, found, &owner); failed(r)) return r;
  if (*found)
    if (TvResult r = storedTypeName(c, owner, typeName, 9); failed(r)) return r;
  // Records success without ending the call, which is left to the caller: the V6_1 export ends its
  // own Call, the V6_2 frame the outer one.
  c.record(RES_OK, 10);
  return c.result();
}

TvResult enumTypeGetV62(TvObjectId object, char* typeName, std::int32_t* found, TvTransaction t, std::int32_t mode) {
  Call c(kEnumTypeGetV62, t, mode, Via::Server);
  if (!c.begun()) return c.result();
  if (!typeName || !found) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(typeName, 0, kTypeNameOut);
  *found = 0;
  // A deleted object has no binding to answer "none" for.
  if (std::uint64_t w = refuseDeleted(c, object, 11)) return w;
  // The worker runs in the frame's transaction and records under the same id.
  Call worker(kEnumTypeGetV62, c.t(), mode, Via::Server);
  TvResult r = enumTypeGetWorker(worker, object, typeName, found, true);
  // The worker's own location, 2 to 10, stays in its record; the frame reports the failure as a
  // callee's at 11.
  if (failed(r)) return c.callee(r, 11);
  return c.ok();
}

// Sets the binding's value: srv_UdaAdd, or srv_UdaValueSet on an attribute
// that is there, with the answers mapped as the binding's changers give them.
TvResult bindingSet(Call& c, std::uint64_t object, const char* typeName, std::uint64_t* uda) {
  BindingKey key;
  // uda receives the attribute's id. When the attribute already exists, the value is set below
  // through the id as this call left it.
  std::uint64_t r = srv_UdaAdd(c.t(), object, key.text, typeName, uda, 1, 0);
  std::uint32_t e = errorId(r);
  // 0x1029B counts as success just like 0, so the value is not set a second time.
  if (e == 0 || e == 0x1029B) return RES_OK;
  if (e == SRV_UDA_VALUE_TOO_LONG || e == 0x10293) return c.fail(SRV_UDA_VALUE_TOO_LONG, 3);
  if (isAnyOf(e, {SRV_UDA_NAME_EMPTY, 0x10292, SRV_UDA_PROTECTED, SRV_NAME_TOO_LONG, 0x100D3})) return c.fail(e, 3);
  if (e != SRV_UDA_EXISTS) return c.callee(r, 4);
  // Answers are mapped anew for this second stage. SRV_UDA_VALUE_TOO_LONG, for instance, keeps its
  // id at 3 when adding but becomes RES_INVALID_VALUE at 5 here. Locations 3 and 4 thus point to
  // the adding, 5 and 6 to the setting.
  r = srv_UdaValueSet(c.t(), object, *uda, typeName, 1, 0);
  e = errorId(r);
  if (e == 0) return RES_OK;
  if (e == RES_VALUE_DOES_NOT_FIT) return c.fail(SRV_UDA_VALUE_TOO_LONG, 5);
  if (e == SRV_VALUE_TOO_LONG || e == SRV_UDA_NAME_EMPTY) return c.fail(SRV_UDA_NAME_EMPTY, 5);
  if (e == SRV_UDA_NOT_FOUND || e == SRV_UDA_VALUE_TOO_LONG) return c.fail(RES_INVALID_VALUE, 5);
  if (isAnyOf(e, {SRV_VALUE_NOT_SETTABLE, 0x10096, 0x100D3, 0x100D8, 0x100D9, SRV_UDA_PROTECTED})) return c.fail(e, 5);
  return c.callee(r, 6);
}

// Narrower than what the readers accept: the binding of a parameter type, an SFC operand or a
// control variable can be read here but not changed.
bool bindable(TvObjectId object) { return isAnyOf(kindOf(object), {OK_PARA, OK_GLOBAL_VAR, OK_EQUIP_PROP_TYPE}); }

// The own or inherited half of the binding record: the type its text names.
TvResult resolvedHalf(Call& c, std::uint64_t owner, const char* typeName, std::int32_t* resolved, OutEnumTypeInfo* info,
                      std::uint16_t location) {
  std::uint64_t type = 0;
  std::uint64_t r = srv_EnumTypeIdGet(c.t(), typeName, owner, &type);
  // The name stays in the record with the resolved flag still 0, which tells a binding to an
  // unknown type from no binding at all.
  if (errorId(r) == SRV_NOT_FOUND) return RES_OK;
  if (failed(r)) return c.callee(r, location);
  *resolved = 1;
  // Uses the location after the caller's: 7 for the look-up gives 8 for the filling, and 9 gives
  // 10.
  return enumTypeInfoFill(c, type, info, static_cast<std::uint16_t>(location + 1));
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_EnumTypeGet(TvObjectId object, char typeName[GL_ENUM_TYPE_NAME_SIZE], TvTransaction t) {
  Call c(kEnumTypeGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!typeName) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(typeName, 0, kTypeNameOut);
  // Not passed on: this form can show a missing binding only as an empty text. It also delivers
  // the text as bound, without replacing it by the type's stored name.
  std::int32_t found = 0;
  std::uint64_t owner = 0;
  if (TvResult r = bindingOf(c, object, false, typeName, &found, &owner); failed(r)) return r;
  return c.ok();
}

TALVEX_API TvResult gl_EnumTypeGetV6_1(TvObjectId object, char typeName[GL_ENUM_TYPE_NAME_SIZE], int32_t* found, TvTransaction t) {
  Call c(kEnumTypeGetV61, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!typeName || !found) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(typeName, 0, kTypeNameOut);
  *found = 0;
  // The worker runs directly on this Call, so its failures go out with their own locations, unlike
  // in the V6_2 form.
  if (TvResult r = enumTypeGetWorker(c, object, typeName, found, false); failed(r)) return r;
  return c.ok();
}

TALVEX_API TvResult gl_EnumTypeGetV6_2(TvObjectId object, char typeName[GL_ENUM_TYPE_NAME_SIZE], int32_t* found, TvTransaction t) {
  const talvex::Serial serial;
  return enumTypeGetV62(object, typeName, found, t, TM_READ);
}

TALVEX_API TvResult gld_EnumTypeGetV6_2(TvObjectId object, char typeName[GL_ENUM_TYPE_NAME_SIZE], int32_t* found, TvTransaction t) {
  const talvex::Serial serial;
  return enumTypeGetV62(object, typeName, found, t, TM_READ_LIGHT);
}

TALVEX_API TvResult gl_EnumTypeInfoGet(TvObjectId object, OutEnumBinding* out, TvTransaction t) {
  Call c(kEnumTypeInfoGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  // The found and resolved flags are only ever raised later, so they depend on this clearing, and
  // an operand without a binding ends with the whole record zero.
  std::memset(out, 0, sizeof *out);
  Target target;
  std::uint16_t kind = kindOf(object);
  if (kind == OK_PARA) {
    target.object = object;
    target.allowed = true;
    if (TvResult r = paraTypeOf(c, object, &target.fallback, 3); failed(r)) return r;
  } else if (kind == OK_GLOBAL_VAR || kind == OK_PARA_TYPE || kind == OK_EQUIP_PROP_TYPE) {
    // Parameter and equipment property types carry a binding of their own,
    // read as a global variable's.
    target.object = object;
    target.allowed = true;
  } else if (kind == OK_PRIM_EXPR) {
    if (TvResult r = operandTarget(c, object, false, &target); failed(r)) return r;
    if (!target.object) return c.ok();
    target.allowed = true;
  } else {
    return c.fail(RES_WRONG_KIND, 4);
  }
  out->ownAllowed = target.allowed ? 1 : 0;
  if (TvResult r = bindingRead(c, target.object, out->ownTypeName, &out->ownFound, 5); failed(r)) return r;
  // Read even if the object has a binding of its own, because the record shows both halves side by
  // side; the text readers stop at the first one found.
  if (target.fallback)
    if (TvResult r = bindingRead(c, target.fallback, out->inheritedTypeName, &out->inheritedFound, 6); failed(r))
      return r;
  if (out->ownFound)
    if (TvResult r = resolvedHalf(c, target.object, out->ownTypeName, &out->ownResolved, &out->ownType, 7); failed(r))
      return r;
  if (out->inheritedFound)
    if (TvResult r = resolvedHalf(c, target.object, out->inheritedTypeName, &out->inheritedResolved,
                                  &out->inheritedType, 9);
        failed(r))
      return r;
  return c.ok();
}

TALVEX_API TvResult gl_EnumTypeUpdate(TvObjectId object, const char* typeName, TvTransaction t) {
  Call c(kEnumTypeUpdate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!typeName) return c.fail(RES_INVALID_VALUE, 2);
  if (!bindable(object)) return c.fail(RES_WRONG_KIND, 2);
  // Looks at 255 bytes at most: a text of 254 characters passes, and one with no zero among the
  // first 255 bytes is refused without reading further.
  if (strnlen(typeName, kBindingValueMax + 1) > kBindingValueMax) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t uda = 0;
  if (TvResult r = bindingSet(c, object, typeName, &uda); failed(r)) return r;
  // Needs the attribute's id, which is known only after the binding has been set, so the check
  // follows the change. The time stamp comes last, once both have succeeded.
  if (std::uint64_t r = srv_glUdaModifyCheck(c.t(), object, uda); failed(r)) return c.callee(r, 7);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), object, 0, 0); failed(r)) return c.callee(r, 8);
  return c.ok();
}

TALVEX_API TvResult gl_EnumTypeUpdateV7_1(TvObjectId object, const char* typeName, int32_t remove, TvTransaction t) {
  Call c(kEnumTypeUpdateV71, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!bindable(object)) return c.fail(RES_WRONG_KIND, 2);
  // Only the value 1 removes; 0 or 2 sets the binding. The name is examined only for setting, so a
  // removal may pass null.
  if (remove != 1) {
    if (!typeName) return c.fail(RES_INVALID_VALUE, 2);
    if (strnlen(typeName, kBindingValueMax + 1) > kBindingValueMax) return c.fail(RES_INVALID_VALUE, 2);
  }
  BindingKey key;
  std::uint64_t uda = 0;
  std::uint64_t r = srv_UdaFind(c.t(), object, key.text, &uda, 0);
  // Not finding the attribute is a normal outcome and decides the way below: an existing one is
  // checked before it is touched, a new one has no id to check until it has been added.
  bool present = !failed(r);
  if (present) {
    if (std::uint64_t rr = srv_glUdaModifyCheck(c.t(), object, uda); failed(rr)) return c.callee(rr, 10);
  } else if (errorId(r) != SRV_UDA_NOT_FOUND) {
    return c.callee(r, 11);
  }
  if (remove == 1) {
    // Removing a binding that is not there succeeds, and the object's time stamp is still updated.
    if (present) {
      std::uint64_t rr = srv_UdaRemove(c.t(), object, uda, 0);
      std::uint32_t e = errorId(rr);
      if (!isAnyOf(e, {0, SRV_VALUE_NOT_SETTABLE, 0x100D3, 0x100D9, SRV_UDA_NOT_FOUND, SRV_UDA_PROTECTED}))
        return c.callee(rr, 12);
    }
  } else {
    if (TvResult rr = bindingSet(c, object, typeName, &uda); failed(rr)) return rr;
    // A new binding is checked as a changed one is.
    if (!present)
      if (std::uint64_t rr = srv_glUdaModifyCheck(c.t(), object, uda); failed(rr)) return c.callee(rr, 13);
  }
  if (std::uint64_t rr = srv_TimestampUpdate(c.t(), object, 0, 0); failed(rr)) return c.callee(rr, 14);
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::gl::declarations_bindings
