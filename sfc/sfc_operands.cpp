// Operands of SFC logic: the resolution of the editor's operand texts (a
// variable's path, a constant, a name nobody knows, a subroutine's name), and
// the stored operands written from a resolved operand or from a base operand
// given by kind and name, kept when they match and written anew when not.
#include <talvex/sfc.h>

#include <cstring>
#include <string>

#include <morrin.h>
#include <morrin/params/connections.h>
#include <morrin/declarations/declarations.h>
#include <morrin/core/filters.h>
#include <morrin/params/interface.h>
#include <morrin/core/names.h>
#include <morrin/params/parawrite.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_write.h>
#include <morrin/core/stamps.h>
#include <morrin/params/values.h>
#include <quassel.h>
#include <records/connection.h>
#include <records/ctrl_module.h>
#include <records/prim_expr.h>

#include "gl_error.h"
#include "sfc_tree_write.h"

namespace talvex::sfc {

// The result word starts at zero, so the failure begins here; what the caller gets back is
// whatever rms_ResultSet leaves in the word. callee() differs in handing an existing result in.
std::uint64_t Recorder::fail(std::uint32_t code, std::uint16_t location) const {
  std::uint64_t w = 0;
  rms_ResultSet(code, location, fid_, &w);
  return w;
}

// Adds this function's id and location to a result that has already failed below. The word goes in
// by address and is returned as rms_ResultSet leaves it, so callers must return this value and not
// their own copy of the callee's result.
std::uint64_t Recorder::callee(std::uint64_t result, std::uint16_t location) const {
  rms_ResultSet(RES_CALLEE_FAILED, location, fid_, &result);
  return result;
}

std::uint64_t Recorder::ok(std::uint16_t location) const {
  std::uint64_t w = 0;
  rms_ResultSet(RES_OK, location, fid_, &w);
  return w;
}

// True only when a terminator lies within the first width bytes. A null text gives false, and so
// does a text that fills the width exactly: with width 4, "abc" passes and "abcd" does not.
bool textEnds(const char* text, std::size_t width) { return text && strnlen(text, width) < width; }

}  // namespace talvex::sfc

namespace talvex::sfc::operands {
namespace {

namespace pe = rec::prim_expr;

// Function ids the Recorder stamps on every result. An update that rewrites an operand uses two of
// them: the nested write records under its write id, and the update then adds its own.
constexpr std::int32_t kResolve = 0x704A6;
constexpr std::int32_t kResolveOne = 0x704A7;
constexpr std::int32_t kWriteBase = 0x7032A, kWriteV6 = 0x7032B, kWriteV8 = 0x7032C;
constexpr std::int32_t kUpdateBase = 0x70489, kUpdateV6 = 0x7049D, kUpdateV8 = 0x704A1;

// For these two type codes the type detail is stored as a length. For other codes the constant
// test and the record creation set it to zero.
bool isString(std::int32_t code) { return code == 33 || code == 64; }

// Where one operand's resolution records its failures.
struct ResolveAt {
  // The three tables below fill these fields by position, so a field added or moved here shifts
  // every number after it. created is the location for a refused global variable name, create the
  // one for other failures of the same call.
  std::uint16_t formal, formalType, techBlock, container, pathGet, owner, dataType, created, create, newPath,
      newOwner, newType, lookup;
};
// The two sides of a pair use different numbers for the same step, so a recorded location also
// tells the side: a failed path lookup is 1 on the left and 11 on the right.
constexpr ResolveAt kLeftAt{50, 51, 53, 10, 1, 2, 3, 7, 8, 4, 5, 6, 9};
constexpr ResolveAt kRightAt{150, 151, 153, 22, 11, 12, 13, 17, 18, 14, 15, 16, 21};
// From pathGet on these equal the right side's numbers; the function id kResolveOne keeps the two
// apart.
constexpr ResolveAt kOneAt{5, 6, 7, 30, 11, 12, 13, 17, 18, 14, 15, 16, 21};

// Keeps a text unresolved: the text padded to the info's width, sub-kind 8.
void keepText(const char* text, SfcOperandInfo* info) {
  // The target is cleared before the copy, so text must not point into info->text. The id is left
  // alone and has to be zero already, as startInfo sets it: bind refuses sub-kind 8 together with
  // an id.
  std::memset(info->text, 0, sizeof info->text);
  std::memcpy(info->text, text, strnlen(text, 512));
  srv_Expand(info->text, 0, sizeof info->text);
  info->subKind = 8;
}

// Sorts a variable by the kind of its owner. Under an SFC body the result is 3 when the object is
// the owner itself and 6 when it is something inside it. An owner of any other kind gives -1,
// which takeVariable turns into a failure.
std::int32_t subKindOf(std::uint16_t ownerKind, std::uint64_t object, std::uint64_t owner) {
  switch (ownerKind) {
    case OK_BLOCK: return 0;
    case OK_GLOBAL_VAR: return 1;
    case OK_PROC_GROUP: return 2;
    case OK_SFC_BODY: return object == owner ? 3 : 6;
    case OK_JIX_BODY: return 5;
    case OK_BLOCK_TYPE: return 7;
    default: return -1;
  }
}

// The canonical path, sub-kind and data type of a variable found.
std::uint64_t takeVariable(const Recorder& f, std::uint16_t t, std::uint64_t object, SfcOperandInfo* info,
                           std::uint16_t pathAt, std::uint16_t ownerAt, std::uint16_t typeAt, bool mustBeGlobal) {
  // All lookups go into locals first, and info is filled only after the last of them succeeded. A
  // failure therefore leaves info as it was before the call.
  char path[SRV_VAR_PATH_SIZE] = {};
  std::uint64_t owner = 0;
  std::uint16_t ownerKind = 0;
  if (std::uint64_t r = srv_VarPathGet(t, object, path, &owner, &ownerKind); failed(r)) return f.callee(r, pathAt);
  std::int32_t sub = subKindOf(ownerKind, object, owner);
  // mustBeGlobal is set for a variable that lookUp has just created: it has to come back with a
  // global variable as its owner, which is sub-kind 1.
  if (sub < 0 || (mustBeGlobal && sub != 1)) return f.fail(RES_INVALID_VALUE, ownerAt);
  std::uint32_t code = 0;
  std::int16_t detail = 0;
  if (std::uint64_t r = srv_DataTypeCodeGet(t, object, &code, &detail); failed(r)) return f.callee(r, typeAt);
  info->subKind = sub;
  info->id = object;
  std::memset(info->text, 0, sizeof info->text);
  // The typed text is replaced by the path the server returned, so two spellings of one variable
  // end up with the same text.
  std::memcpy(info->text, path, strnlen(path, sizeof path - 1));
  info->dataType = static_cast<std::int32_t>(code);
  info->typeDetail = static_cast<std::uint16_t>(detail);
  return 0;
}

// The value steers the caller's next step. Variable and Created mean info is filled in, Kept leads
// to keepText, and NotFound leads to the constant test, which for the left side of a pair is put
// off until the right side is resolved.
enum class Found { Variable, Created, Kept, Creatable, NotFound };

// Looks one text up in the container: a variable, a formal parameter, a
// global variable created for it, or nothing (Kept: the text stays; NotFound:
// a not-found answer without a creation id). right selects which not-found
// answers may create a global variable.
std::uint64_t lookUp(const Recorder& f, std::uint16_t t, std::uint64_t container, std::uint64_t element,
                     const char* text, const ResolveAt& at, bool anyNotFoundCreates, bool rightSide,
                     SfcOperandInfo* info, Found* found) {
  *found = Found::Kept;
  const std::uint16_t containerKind = kindOf(container);
  // creation stays zero unless the lookup in an SFC body fills it, as that is the only call that
  // receives its address. In the other two containers an unknown name therefore ends as NotFound
  // and never creates a global variable.
  std::uint64_t object = 0, creation = 0;
  std::uint8_t creationRecord[SRV_GLOBAL_VAR_RECORD_SIZE] = {};
  std::uint64_t r = 0;
  char tag[SRV_TAG_SIZE] = {};
  std::int32_t dataType = 0;
  switch (containerKind) {
    case OK_BLOCK_TYPE: r = srv_VarTypePath2ObjectId(t, container, text, tag, &object, &dataType); break;
    case OK_JIX_BODY: {
      std::uint64_t para = 0;
      // In this container a text is tried as a formal parameter of the element first. Only when
      // there is none of that name is it taken as a path into the element's technological block,
      // so a formal parameter wins over a block parameter of the same name.
      r = srv_FormalParameter2ObjectId(t, element, text, &para);
      if (errorId(r) == 0) {
        // A formal parameter gets sub-kind 9 and keeps the text that startInfo copied. It skips
        // takeVariable, because its owner is not one of the kinds that function sorts, or is not
        // asked for here.
        info->subKind = 9;
        info->id = para;
        std::uint32_t code = 0;
        std::int16_t detail = 0;
        if (std::uint64_t w = srv_DataTypeCodeGet(t, para, &code, &detail); failed(w))
          return f.callee(w, at.formalType);
        info->dataType = static_cast<std::int32_t>(code);
        info->typeDetail = static_cast<std::uint16_t>(detail);
        *found = Found::Variable;
        return 0;
      }
      // Only the answer that no such formal parameter exists leads on to the block; any other
      // failure ends the lookup.
      if (errorId(r) != SRV_NO_FORMAL_PARA) return f.callee(r, at.formal);
      std::uint64_t block = 0;
      r = srv_TechnologicalBlockDetermine(t, element, &block);
      if (errorId(r) == SRV_NO_FORMAL_PARA) return 0;  // no block: the text stays
      if (failed(r)) return f.callee(r, at.techBlock);
      // The block's parameter at the path.
      std::int32_t kind = 0, direction = 0, depth = 0;
      std::uint8_t pathInfo[SRV_VAR_PATH_INFO_SIZE] = {};
      // The last two arguments are null, so this call cannot offer a creation record as the one
      // for an SFC body can.
      r = srv_VarPath2ObjectId(t, block, text, tag, &object, &kind, &direction, pathInfo, &depth, nullptr, nullptr);
      break;
    }
    case OK_SFC_BODY: {
      std::int32_t kind = 0, direction = 0, depth = 0;
      std::uint8_t pathInfo[SRV_VAR_PATH_INFO_SIZE] = {};
      r = srv_VarPath2ObjectId(t, container, text, tag, &object, &kind, &direction, pathInfo, &depth, &creation,
                               creationRecord);
      break;
    }
    default: return f.fail(RES_INVALID_VALUE, at.container);
  }
  const std::uint32_t e = errorId(r);
  if (e == 0) {
    *found = Found::Variable;
    return takeVariable(f, t, object, info, at.pathGet, at.owner, at.dataType, false);
  }
  // Answers saying that the text cannot be a name here, as opposed to RES_NOT_FOUND, where the
  // name is acceptable but unknown. A text that is no name may still be a constant, so these are
  // not treated as failures.
  const bool notFound = isAnyOf(e, {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, 0x1008Cu, SRV_NAME_TOO_LONG, 0x10211u, RES_TEXT_TOO_LONG, 0x10266u});
  // RES_NOT_FOUND goes on for both sides, the other answers only for the right side or for a
  // single operand. With SRV_NAME_TOO_LONG a left text returns as Kept below, while the same text
  // on the right reaches the creation test and, without a creation id, returns as NotFound.
  bool creates = e == RES_NOT_FOUND || (rightSide && notFound) || (anyNotFoundCreates && notFound);
  // This answer keeps the text on either side. The test must stand before the failure branch
  // below, which would otherwise report it as an error.
  if (e == 0x102DBu) return 0;
  if (!creates && notFound) return 0;  // the left operand's text stays
  if (!creates) return f.callee(r, at.lookup);
  // Without a creation id there is nothing to create from the text, so the caller goes on to test
  // it as a constant.
  if (!creation) {
    *found = Found::NotFound;
    return 0;
  }
  std::uint64_t made = 0;
  // Resolving is not read-only: an unknown name in an SFC body can add a global variable to the
  // database here, before any operand is written.
  r = srv_GlobalVarCreate(t, container, creationRecord, &made);
  // A refused name is recorded under its own code, so the caller sees it as a fault of the
  // operand's text and not as a failed call.
  if (errorId(r) == SRV_GLOBAL_VAR_NAME_REFUSED) return f.fail(SRV_GLOBAL_VAR_NAME_REFUSED, at.created);
  if (failed(r)) return f.callee(r, at.create);
  *found = Found::Created;
  return takeVariable(f, t, made, info, at.newPath, at.newOwner, at.newType, true);
}

// The constant test: a text the server reads as a value becomes a constant,
// of the other side's data type when it converts to it. constant gets whether
// it did.
std::uint64_t constantTest(const Recorder& f, std::uint16_t t, const char* text, std::int32_t code,
                           std::uint16_t detail, std::uint16_t firstAt, std::uint16_t secondAt, bool emptyTyped,
                           SfcOperandInfo* info) {
  // One byte more than the longest text copied, so the buffer is always terminated. The conversion
  // takes a writable buffer, so it works on this copy and not on the caller's text.
  char buffer[257] = {};
  std::memcpy(buffer, text, strnlen(text, 256));
  // The first pass gives no type and only asks whether the text reads as a value at all. The
  // second pass below asks whether it also fits the wanted type.
  std::uint64_t r = srv_TextToIecConvert(t, 0, 0, buffer, nullptr);
  const std::uint32_t e = errorId(r);
  // An empty text becomes sub-kind 10 with the expected type, but only for callers that ask for
  // it. This must come before the next test, which lists the same answer code and would keep the
  // empty text as an unresolved name.
  if (emptyTyped && e == RES_TEXT_TOO_LONG && text[0] == 0) {
    info->subKind = 10;
    info->id = 0;
    std::memset(info->text, 0, sizeof info->text);
    info->dataType = code;
    info->typeDetail = detail;
    return 0;
  }
  // The text is no value in any notation, so it stays an unresolved name with sub-kind 8. That is
  // a success: the writing functions store it as a textual reference.
  if (isAnyOf(e, {RES_VALUE_SYNTAX, RES_OUT_OF_RANGE, RES_TEXT_TOO_LONG, 0x50064u})) {
    keepText(text, info);
    return 0;
  }
  if (e) return f.callee(r, firstAt);
  info->subKind = 4;
  info->id = 0;
  // The constant keeps the editor's text; the server checked that it reads as
  // a value of the other side's type.
  std::memset(info->text, 0, sizeof info->text);
  std::memcpy(info->text, text, strnlen(text, 256));
  // The first conversion may have changed the buffer, so the second starts from a fresh copy of
  // the text.
  std::memset(buffer, 0, sizeof buffer);
  std::memcpy(buffer, text, strnlen(text, 256));
  r = srv_TextToIecConvert(t, code, detail, buffer, nullptr);
  if (errorId(r) == 0) {
    info->dataType = code;
    info->typeDetail = isString(code) ? detail : 0;
    return 0;
  }
  // The text is a value but does not fit the other side's type. It remains a constant, sub-kind 4,
  // with type 0, and writeConstant later skips its type check for exactly that type.
  if (isAnyOf(errorId(r), {RES_VALUE_SYNTAX, RES_OUT_OF_RANGE, RES_TEXT_TOO_LONG, 0x50064u})) {
    info->dataType = 0;
    info->typeDetail = 0;
    return 0;
  }
  return f.callee(r, secondAt);
}

// Zeroing the whole record matters beyond the text: id 0 marks an operand without an object, and a
// data type of 0 is what the other side's constant test sees when this side stays unresolved. The
// text must not be null.
void startInfo(const char* text, SfcOperandInfo* info) {
  std::memset(info, 0, sizeof *info);
  info->subKind = 8;
  std::memcpy(info->text, text, strnlen(text, 512));
}

}  // namespace
}  // namespace talvex::sfc::operands

namespace talvex::sfc {

// Resolves the left side first, as the right side's constant test needs the left type, and then
// returns to a left text that is still unresolved. The two output records must be different ones,
// because each is read while the other is being filled.
std::uint64_t sfc_OperandResolve(std::uint16_t t, std::uint64_t container, std::uint64_t element, const char* left,
                                 std::int32_t leftIsCall, std::int32_t leftCallType, const char* right,
                                 std::int32_t rightIsCall, std::int32_t rightCallType, SfcOperandInfo* leftOut,
                                 SfcOperandInfo* rightOut) {
  using namespace operands;
  const Recorder f(kResolve);
  struct Side {
    const char* text;
    std::int32_t isCall, callType;
    SfcOperandInfo* info;
    const ResolveAt& at;
    bool right;
    Found found;
  } sides[2] = {{left, leftIsCall, leftCallType, leftOut, kLeftAt, false, Found::Kept},
                {right, rightIsCall, rightCallType, rightOut, kRightAt, true, Found::Kept}};
  for (Side& s : sides) {
    startInfo(s.text, s.info);
    // A call is not looked up. It gets sub-kind 11 with the type the caller gives, and its text
    // stays as startInfo copied it, because the write step takes the subroutine's name from there.
    if (s.isCall) {
      s.info->subKind = 11;
      s.info->dataType = s.callType;
      s.found = Found::Variable;
      continue;
    }
    if (std::uint64_t r = lookUp(f, t, container, element, s.text, s.at, false, s.right, s.info, &s.found)) return r;
    // A left text that was not found is kept for now with sub-kind 8. That mark is what brings it
    // back after the loop, when the right side's type is known.
    if (s.found == Found::Kept || (s.found == Found::NotFound && !s.right)) keepText(s.text, s.info);
    if (s.right && s.found == Found::NotFound) {
      // Constant test of the right operand, with the left one's type.
      if (isString(leftOut->dataType) && s.text[0] != '\'') {
        keepText(s.text, s.info);
      } else if (std::uint64_t r = constantTest(f, t, s.text, leftOut->dataType, leftOut->typeDetail, 20, 19, false,
                                                s.info)) {
        return r;
      }
    }
  }
  // A left text that names nothing may be a constant of the right one's type.
  if (leftOut->subKind == 8 && !leftIsCall) {
    if (isString(rightOut->dataType) && left[0] != '\'') {
      keepText(left, leftOut);
    } else if (std::uint64_t r = constantTest(f, t, left, rightOut->dataType, rightOut->typeDetail, 24, 23, false,
                                              leftOut)) {
      return r;
    }
  }
  return f.ok();
}

// Resolves one operand alone, with the expected type given by the caller in place of the other
// side's. There is no second round, since nothing resolved later could change the type.
std::uint64_t sfc_OperandResolveV8_2(std::uint16_t t, std::uint64_t container, std::uint64_t element,
                                     const char* text, std::int32_t expectedType, std::uint16_t expectedDetail,
                                     std::int32_t isCall, std::int32_t callType, SfcOperandInfo* out) {
  using namespace operands;
  const Recorder f(kResolveOne);
  startInfo(text, out);
  if (isCall) {
    out->subKind = 11;
    out->dataType = callType;
    return f.ok();
  }
  Found found = Found::Kept;
  // Both flags are true, so every not-found answer may create a global variable or fall through to
  // the constant test; no such text is held back as a left one is.
  if (std::uint64_t r = lookUp(f, t, container, element, text, kOneAt, true, true, out, &found)) return r;
  if (found == Found::Kept) keepText(text, out);
  if (found == Found::NotFound) {
    // Here an empty text is allowed to become sub-kind 10 with the expected type, which the pair
    // version does not ask for.
    if (std::uint64_t r = constantTest(f, t, text, expectedType, expectedDetail, 20, 19, true, out)) return r;
  }
  return f.ok();
}

}  // namespace talvex::sfc

namespace talvex::sfc::operands {

// ---- Writing ----------------------------------------------------------------------------

namespace {

struct WriteAt {
  std::uint16_t parent, predecessor, create, open;
};

// Creates the operand record: PrimExprCreateInfo with the sub-kind and type.
std::uint64_t createOperand(const Recorder& f, std::uint16_t t, std::uint64_t first, std::uint64_t parent,
                            std::uint64_t predecessor, std::int32_t subKind, std::int32_t code, std::uint16_t detail,
                            std::uint64_t* out, void** record, std::uint16_t createAt, std::uint16_t openAt) {
  // Byte 0 holds the sub-kind, bytes 1 and 2 the type code, bytes 3 and 4 the length; the rest
  // stays zero. A constant of type 33 with detail 10 gives 4, 33 and 10, while for a type that is
  // not a string the length is 0 whatever the detail. The two numbers sit at odd offsets, hence
  // the memcpy.
  std::uint8_t create[SRV_PRIM_EXPR_CREATE_INFO_SIZE] = {};
  create[0] = static_cast<std::uint8_t>(subKind);
  const std::uint16_t type = static_cast<std::uint16_t>(code);
  const std::uint16_t length = isString(code) ? detail : 0;
  std::memcpy(create + 1, &type, 2);
  std::memcpy(create + 3, &length, 2);
  if (std::uint64_t r = srv_PrimExprCreate(t, first, parent, predecessor, create, out); failed(r))
    return f.callee(r, createAt);
  // The new record is opened for writing at once, so that the caller can set attributes or clear
  // the value through the pointer. By now *out already names the record, even if opening it fails.
  if (std::uint64_t r = tms_ObjectWrite(t, *out, record); failed(r)) return f.callee(r, openAt);
  return 0;
}

// A constant's value: checked for its type, then stored as written.
std::uint64_t writeConstant(const Recorder& f, std::uint16_t t, std::uint64_t operand, const char* text,
                            std::int32_t code) {
  // Type 0 belongs to a constant that did not fit the other side's type, so there is nothing to
  // check it against.
  if (code != 0) {
    char copy[257] = {};
    std::memcpy(copy, text, strnlen(text, 256));
    // The check needs the operand to exist already, with its type, because the conversion is asked
    // about that operand. It runs on a copy, so the text stored below is the one the user wrote
    // and not a converted one.
    std::uint64_t r = srv_ValueToIecConvert(t, operand, 1, copy, nullptr);
    const std::uint32_t e = errorId(r);
    if (e == RES_TEXT_TOO_LONG) return f.fail(e, 47);
    if (e == RES_OUT_OF_RANGE) return f.fail(e, 48);
    if (e == RES_VALUE_SYNTAX) return f.fail(RES_INVALID_VALUE, 46);
    if (e) return f.callee(r, 49);
  }
  // The server may still refuse the value at this point. Only the answer that it is not settable
  // counts as an invalid operand; other failures are passed on as the callee's.
  std::uint64_t r = srv_ValueSet(t, 0, operand, text, nullptr, 0, 0, nullptr);
  if (errorId(r) == RES_VALUE_NOT_SETTABLE) return f.fail(RES_INVALID_VALUE, 60);
  if (failed(r)) return f.callee(r, 61);
  return 0;
}

// Binds a resolved operand by the kind of the container (V6_0 and V8_2).
std::uint64_t bind(const Recorder& f, std::uint16_t t, const SfcOperandInfo& info, std::uint64_t container,
                   std::uint64_t operand, void* record) {
  // A bound operand gets its value through a connection, so the field that would hold a constant
  // is zeroed before connecting.
  std::memset(static_cast<std::uint8_t*>(record) + pe::value.off, 0, pe::value.width);
  std::uint8_t request[SRV_CONNECT_REQUEST_SIZE] = {};
  // The connection kind fills the first four bytes of the request, and a textual reference also
  // puts its text at offset 224. For the other kinds that area stays zero and the object id alone
  // says what to connect.
  auto connect = [&](std::int32_t kind, std::uint64_t object, std::uint16_t at) -> std::uint64_t {
    std::memcpy(request, &kind, 4);
    if (kind == SRV_CONNECT_TEXT_REF) std::memcpy(request + 224, info.text, strnlen(info.text, 512));
    std::uint64_t r = srv_Connect(t, operand, object, request, nullptr, 0);
    return failed(r) ? f.callee(r, at) : 0;
  };
  switch (kindOf(container)) {
    case OK_SFC_BODY:
      // With an id the sub-kind selects the connection kind. Sub-kinds 7 and 9 belong to the other
      // containers and are refused here, as is 8, which must come without an id.
      if (info.id) {
        switch (info.subKind) {
          case 0:
          case 5:
          case 6: return connect(SRV_CONNECT_PARA, info.id, 21);
          case 1: return connect(SRV_CONNECT_GLOBAL_VAR, info.id, 21);
          case 2:
          case 3: return connect(SRV_CONNECT_GROUP, info.id, 21);
          default: return f.fail(RES_INVALID_VALUE, 20);
        }
      }
      // Without an id only an unresolved text can be bound, and it becomes a textual reference to
      // object 0.
      if (info.subKind != 8) return f.fail(RES_INVALID_VALUE, 23);
      return connect(SRV_CONNECT_TEXT_REF, 0, 22);
    case OK_BLOCK_TYPE:
    case OK_JIX_BODY:
      // These containers accept two kinds of object: sub-kind 7 is connected as a type's
      // parameter, and sub-kind 9, a formal parameter, is linked by srv_CtrlEleUpdate without a
      // connect request. Any other sub-kind with an id is refused.
      if (info.id) {
        if (info.subKind == 7) return connect(SRV_CONNECT_TYPE_PARA, info.id, 25);
        if (info.subKind != 9) return f.fail(RES_INVALID_VALUE, 29);
        std::uint64_t r = srv_CtrlEleUpdate(t, info.id, operand, 1, 0);
        const std::uint32_t e = errorId(r);
        if (e == 0) return 0;
        if (e == 0x10231u) return f.fail(RES_INVALID_VALUE, 27);
        // These answers mean that the parameter does not accept this operand, so they are reported
        // as an invalid value. Anything else is passed on as a failed call.
        if (isAnyOf(e, {232u, 0x10014u, 0x10070u, RES_VALUE_DOES_NOT_FIT, 0x100BDu, RES_VALUE_NOT_WRITABLE, RES_CONNECTION_REFUSED, RES_VALUE_SYNTAX}))
          return f.fail(RES_INVALID_VALUE, 26);
        return f.callee(r, 28);
      }
      if (info.subKind != 8) return f.fail(RES_INVALID_VALUE, 36);
      return connect(SRV_CONNECT_TEXT_REF, 0, 35);
    default: return f.fail(RES_INVALID_VALUE, 40);
  }
}

bool operandParent(std::uint16_t k) {
  return k == OK_ASSIGNMENT_STATEMENT || k == OK_COMPARISON || k == OK_CTRL_VARIABLE;
}
// The parent itself may stand as predecessor, which places the operand first; otherwise the
// predecessor is the operand before it.
bool operandPredecessor(std::uint16_t k) { return operandParent(k) || k == OK_PRIM_EXPR; }

// Writes an operand in three steps: check the position, create the record, then fill it according
// to the sub-kind. The v8 flag adds control variables as parents, the two attributes and sub-kinds
// 10 and 11. Nothing here removes the record when a later step fails, and *out then still names
// it.
std::uint64_t writeResolved(const Recorder& f, std::uint16_t t, const SfcOperandInfo& info, bool v8,
                            std::int32_t first, std::int32_t second, std::uint64_t container,
                            std::uint64_t sequence, std::uint64_t parent, std::uint64_t predecessor,
                            std::uint64_t* out, std::uint64_t* subroutine) {
  *out = 0;
  if (subroutine) *subroutine = 0;
  const std::uint16_t parentKind = kindOf(parent);
  if (!(v8 ? operandParent(parentKind)
           : parentKind == OK_ASSIGNMENT_STATEMENT || parentKind == OK_COMPARISON))
    return f.fail(RES_WRONG_SFC_ELEMENT, 1);
  if (!operandPredecessor(kindOf(predecessor)) || (!v8 && kindOf(predecessor) == OK_CTRL_VARIABLE))
    return f.fail(RES_POSITION_NOT_ALLOWED, 2);
  void* r = nullptr;
  // V8_2 creates the operand with the container as first object, V6_0 with the parent.
  if (std::uint64_t w = createOperand(f, t, v8 ? container : parent, parent, predecessor, info.subKind, info.dataType,
                                      info.typeDetail, out, &r, 5, 6))
    return w;
  // The size has to be checked before the attributes are set, as they are written straight into
  // the record.
  if (!recordHolds(*out, pe::kSize)) return f.fail(RES_INVALID_VALUE, info.subKind == 4 ? 45 : 7);
  if (v8) {
    pe::attr1.set(r, static_cast<std::uint8_t>(first));
    pe::attr2.set(r, static_cast<std::uint16_t>(second));
  }
  if (info.subKind == 4) {
    if (kindOf(*out) != OK_PRIM_EXPR) return f.fail(RES_INVALID_VALUE, 45);
    if (std::uint64_t w = writeConstant(f, t, *out, info.text, info.dataType)) return w;
    return f.ok();
  }
  if (kindOf(*out) != OK_PRIM_EXPR) return f.fail(RES_INVALID_VALUE, 7);
  // An empty operand is complete once its record carries the sub-kind and type. Without the v8
  // flag sub-kinds 10 and 11 reach bind, which refuses them.
  if (v8 && info.subKind == 10) return f.ok();
  if (v8 && info.subKind == 11) {
    if (parentKind == OK_CTRL_VARIABLE) return f.ok();  // the invocation node writes its function
    // A subroutine's name has at most 64 characters; a longer text is cut, and the extra byte
    // keeps it terminated. The comparison in differs uses the same limit, so a cut name is still
    // recognized on the next update.
    char name[65] = {};
    std::memcpy(name, info.text, strnlen(info.text, 64));
    std::uint64_t sub = 0;
    std::uint64_t w = srv_SubRoutineCreate(t, sequence, *out, name, &sub);
    const std::uint32_t e = errorId(w);
    // A name already in use and a name the server refuses both count as an invalid operand, told
    // apart only by the location, 11 or 12.
    if (e == RES_EXISTS) return f.fail(RES_INVALID_VALUE, 11);
    if (isAnyOf(e, {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG, 0x10211u})) return f.fail(RES_INVALID_VALUE, 12);
    if (e) return f.callee(w, 13);
    if (subroutine) *subroutine = sub;
    // The subroutine's id is handed out before its timestamp is updated, so the caller may receive
    // it along with a failure.
    if (std::uint64_t x = srv_TimestampUpdate(t, sub, 0, 0); failed(x)) return f.callee(x, 10);
    return f.ok();
  }
  if (std::uint64_t w = bind(f, t, info, container, *out, r)) return w;
  return f.ok();
}

}  // namespace
}  // namespace talvex::sfc::operands

namespace talvex::sfc {

std::uint64_t sfc_OperandWriteV8_2(std::uint16_t t, const SfcOperandInfo& info, std::int32_t first,
                                   std::int32_t second, std::uint64_t container, std::uint64_t sequence,
                                   std::uint64_t parent, std::uint64_t predecessor, std::uint64_t* out,
                                   std::uint64_t* subroutine) {
  using namespace operands;
  return writeResolved(Recorder(kWriteV8), t, info, true, first, second, container, sequence, parent, predecessor,
                       out, subroutine);
}

// V6_0 has no attributes, sequence or subroutine, so zeros and a null pointer stand in for them;
// writeResolved does not use them without the v8 flag.
std::uint64_t sfc_OperandWriteV6_0(std::uint16_t t, const SfcOperandInfo& info, std::uint64_t container,
                                   std::uint64_t parent, std::uint64_t predecessor, std::uint64_t* out) {
  using namespace operands;
  return writeResolved(Recorder(kWriteV6), t, info, false, 0, 0, container, 0, parent, predecessor, out, nullptr);
}

}  // namespace talvex::sfc

namespace talvex::sfc::operands {
namespace {

// The text srv_SfcAccess reads for a base operand: kind 0 "chart
// path\block.parameter", kind 1 the canonical name, kinds 2 and 3 the name.
std::string baseAccessText(const BaseOperand& op, const std::uint8_t* answer) {
  // For kind 0 the text area holds three fixed fields: the chart path at 0 with up to 257
  // characters, the block at 257 with up to 23, the parameter at 280 with up to 257. The fields C,
  // B and P give C\B.P. Each length is limited, as a full field has no terminator.
  if (op.kind == 0) {
    std::string chart(op.text, strnlen(op.text, 257)), block(op.text + 257, strnlen(op.text + 257, 23)),
        para(op.text + 280, strnlen(op.text + 280, 257));
    return chart + "\\" + block + "." + para;
  }
  if (op.kind == 1) return std::string(reinterpret_cast<const char*>(answer), strnlen(reinterpret_cast<const char*>(answer), 52));
  return std::string(op.text, strnlen(op.text, 23));
}

// The answer is read at fixed offsets: the name in bytes 0 to 51, this word in 52 to 55, and the
// variable's id, which sfc_OperandUpdate reads, in 56 to 63. The memcpy avoids depending on the
// buffer's alignment.
std::int32_t answerWord(const std::uint8_t* answer) {
  std::int32_t w = 0;
  std::memcpy(&w, answer + 52, 4);
  return w;
}

}  // namespace
}  // namespace talvex::sfc::operands

namespace talvex::sfc {

// Writes a base operand, which is given by kind and name instead of a resolved object. For every
// kind except 4 the name check's answer is read, so it must then hold at least 56 bytes; for a
// constant it is not touched.
std::uint64_t sfc_OperandWrite(std::uint16_t t, BaseOperand operand, const std::uint8_t* answer,
                               std::uint64_t parent, std::uint64_t predecessor, std::uint64_t* out) {
  using namespace operands;
  const Recorder f(kWriteBase);
  *out = 0;
  const std::uint16_t parentKind = kindOf(parent);
  if (parentKind != OK_ASSIGNMENT_STATEMENT && parentKind != OK_COMPARISON) return f.fail(RES_WRONG_SFC_ELEMENT, 1);
  const std::uint16_t predecessorKind = kindOf(predecessor);
  // The predecessor must be of the parent's own kind, for the first position, or another operand.
  // A comparison as predecessor under an assignment is therefore refused.
  if (predecessorKind != parentKind && predecessorKind != OK_PRIM_EXPR) return f.fail(RES_POSITION_NOT_ALLOWED, 2);
  void* r = nullptr;
  if (std::uint64_t w = createOperand(f, t, parent, parent, predecessor, operand.kind, operand.dataType,
                                      static_cast<std::uint16_t>(operand.typeDetail), out, &r, 5, 6))
    return w;
  if (kindOf(*out) != OK_PRIM_EXPR || !recordHolds(*out, pe::kSize)) return f.fail(RES_INVALID_VALUE, 7);
  if (operand.kind == 4) {
    char text[258] = {};
    std::memcpy(text, operand.text, strnlen(operand.text, 257));
    if (std::uint64_t w = writeConstant(f, t, *out, text, operand.dataType)) return w;
    return f.ok();
  }
  // Like bind, this clears the value field before the access is set up, since the operand is fed
  // by what srv_SfcAccess attaches.
  std::memset(static_cast<std::uint8_t*>(r) + pe::value.off, 0, pe::value.width);
  const std::string text = baseAccessText(operand, answer);
  // The block type is passed only for kind 0, the one kind that names a block's parameter; the
  // others get 0.
  std::uint64_t w = srv_SfcAccess(t, *out, operand.kind, text.c_str(), static_cast<std::uint16_t>(operand.dataType),
                                  operand.kind == 0 ? operand.blockType : 0, answerWord(answer));
  if (failed(w)) return f.callee(w, 8);
  return f.ok();
}

}  // namespace talvex::sfc

namespace talvex::sfc::operands {

// ---- Update -----------------------------------------------------------------------------

namespace {

// The stored operand at a position under a statement or comparison (0 none).
std::uint64_t operandAt(const Recorder& f, std::uint16_t t, std::uint64_t parent, std::uint64_t predecessor,
                        std::uint64_t* operand) {
  *operand = 0;
  // The cursor is set on the predecessor in the parent's list of elements, so the next link leads
  // to the operand right after it. When the predecessor is the parent itself, the same steps are
  // meant to give the first operand.
  std::uint8_t cursor[16] = {};
  if (std::uint64_t r = tms_PcLinkIteratorSet(t, LK_ELEMENT, predecessor, parent, cursor); failed(r))
    return f.callee(r, 3);
  std::uint64_t r = tms_PcLinkNext(t, MODE_NEXT, LK_ELEMENT, parent, cursor, operand);
  if (errorId(r) == TMS_LINK_NONE) {
    *operand = 0;
    return 0;
  }
  // TMS_LINK_LAST still delivers an object, the last one in the list, so it is not a failure.
  if (failed(r) && errorId(r) != TMS_LINK_LAST) return f.callee(r, 6);
  if (kindOf(*operand) != OK_PRIM_EXPR) return f.fail(RES_WRONG_SFC_ELEMENT, 4);
  return 0;
}

// A stored constant's value compared with the wanted text, both brought to
// the stored notation of the operand's type.
std::uint64_t sameValue(const Recorder& f, std::uint16_t t, std::uint64_t operand, const char* wanted,
                        std::int32_t code, bool* same) {
  // Both buffers start zeroed, because the final comparison runs over 256 bytes and so also covers
  // what lies behind the terminators.
  char a[257] = {}, b[257] = {};
  std::memcpy(a, wanted, strnlen(wanted, 256));
  if (std::uint64_t r = srv_ValueGet(t, operand, b, 0, 0); failed(r)) return f.callee(r, 19);
  b[256] = 0;
  // Different spellings of one value compare equal only after conversion, which rewrites each
  // buffer in place. With type 0 there is no notation to convert to, so the raw texts are
  // compared.
  if (code != 0) {
    // The same failure is recorded at different locations for the two texts: 15 to 18 mean the
    // wanted text was refused, 20 to 23 the stored one.
    struct {
      char* text;
      std::uint16_t big, range, syntax, other;
    } both[2] = {{a, 16, 15, 17, 18}, {b, 21, 20, 22, 23}};
    for (auto& x : both) {
      std::uint64_t r = srv_ValueToIecConvert(t, operand, 1, x.text, nullptr);
      const std::uint32_t e = errorId(r);
      if (e == RES_TEXT_TOO_LONG) return f.fail(e, x.big);
      if (e == RES_OUT_OF_RANGE) return f.fail(e, x.range);
      if (e == RES_VALUE_SYNTAX) return f.fail(RES_INVALID_VALUE, x.syntax);
      if (e) return f.callee(r, x.other);
    }
  }
  *same = std::memcmp(a, b, 256) == 0;
  return 0;
}

// What feeds a bound operand: the text of its textual reference, or the
// variable its connection comes from.
std::uint64_t binding(const Recorder& f, std::uint16_t t, std::uint64_t operand, bool textRef, std::string* text,
                      std::uint64_t* variable) {
  // Goes backwards from the operand to the connection that ends in it. From there a textual
  // reference gives its text, and any other connection leads to its source and on to that source's
  // master object. Only one of text and variable is filled.
  std::uint64_t connection = 0;
  std::uint64_t r = tms_InverseLinkGet(t, ILK_CONNECTION_SINK, operand, &connection);
  if (errorId(r) == TMS_INVERSE_NONE) return f.fail(RES_INVALID_VALUE, 36);
  if (failed(r)) return f.callee(r, 35);
  const void* rec = nullptr;
  if (std::uint64_t w = tms_ObjectRead(t, operand, &rec); failed(w)) return f.callee(w, 37);
  if (textRef) {
    const void* c = nullptr;
    if (std::uint64_t w = tms_ObjectRead(t, connection, &c); failed(w)) return f.callee(w, 38);
    // Only the low seven bits of the type are compared, so the top bit may be set or not. The size
    // check comes first, as the field is read from the record.
    if (!recordHolds(connection, rec::connection::kSize) || (rec::connection::connType.get(c) & 0x7F) != 9)
      return f.fail(RES_INVALID_VALUE, 40);
    char stored[514] = {};
    if (std::uint64_t w = srv_TextualRefGet(t, connection, stored); failed(w)) return f.callee(w, 39);
    *text = std::string(stored, strnlen(stored, 512));
    return 0;
  }
  std::uint64_t source = 0;
  r = tms_PcLinkParentGet(t, LK_CONNECTION, connection, &source);
  if (errorId(r) == TMS_NO_PARENT) return f.fail(RES_DB_INCONSISTENT, 43);
  if (failed(r)) return f.callee(r, 44);
  // The source is exchanged for its master object, because the callers compare the result with the
  // id of a resolved variable.
  r = srv_MasterObjectIdGet(t, source, variable);
  if (errorId(r) == SRV_MASTER_NONE) return f.fail(RES_DB_INCONSISTENT, 41);
  if (failed(r)) return f.callee(r, 42);
  return 0;
}

// Compares a stored operand with a resolved one (V6_0 and V8_2).
std::uint64_t differs(const Recorder& f, std::uint16_t t, const SfcOperandInfo& info, bool v8, std::int32_t first,
                      std::int32_t second, std::uint64_t sequence, std::uint64_t operand, bool ofPin,
                      std::uint64_t* subroutine, bool* different) {
  *different = true;
  const void* r = nullptr;
  if (std::uint64_t w = tms_ObjectRead(t, operand, &r); failed(w)) return f.callee(w, 10);
  if (!recordHolds(operand, pe::kSize)) return f.fail(RES_INVALID_VALUE, 10);
  const std::int32_t stored = pe::operandKind.get(r);
  const std::int32_t storedCode = pe::dataType.get(r);
  // The attributes are narrowed exactly as writeResolved narrows them. A first of 257 is stored as
  // 1 and compared as 1; comparing the full number would report a difference on every update.
  bool attributesDiffer = v8 && (pe::attr1.get(r) != static_cast<std::uint8_t>(first) ||
                                 pe::attr2.get(r) != static_cast<std::uint16_t>(second));
  bool same = false;
  if (info.subKind == 4) {
    // Kind and type must match before the values are compared, since sameValue converts both texts
    // to the stored type.
    if (stored == 4 && storedCode == info.dataType)
      if (std::uint64_t w = sameValue(f, t, operand, info.text, storedCode, &same)) return w;
  } else if (stored == 4 || stored == 9) {
    same = false;  // a stored constant or formal parameter is always written anew
  } else if (v8 && info.subKind == 10) {
    same = stored == 10 && storedCode == info.dataType;
  } else if (v8 && info.subKind == 11) {
    if (stored == 11 && storedCode == info.dataType) {
      std::uint8_t cursor[8] = {};
      std::uint64_t sub = 0;
      // Looks for the subroutine assigned to a stored call. No assignment leaves sub at zero, and
      // RES_LAST_ITEM is a successful answer.
      std::uint64_t w = srv_AssignedObjectsGetWithFilter2(t, MODE_FIRST, operand,
                                                          srv_SelectAssignedPrimExprsAndCtrlModules, cursor, &sub, 0);
      const std::uint32_t e = errorId(w);
      if (e == SRV_ASSIGNED_NONE || e == SRV_UDA_NOT_FOUND) {
        sub = 0;
      } else if (e != 0 && e != RES_LAST_ITEM) {
        return f.callee(w, 27);
      }
      if (sub) {
        const void* m = nullptr;
        if (std::uint64_t x = tms_ObjectRead(t, sub, &m); failed(x)) return f.callee(x, 25);
        if (!recordHolds(sub, rec::ctrl_module::kSize)) return f.fail(RES_INVALID_VALUE, 25);
        char name[65] = {};
        rec::ctrl_module::name.get(m, name, sizeof name);
        // A changed name alone does not rewrite the operand: the subroutine is renamed in place,
        // so it keeps its id and contents. This comparison can therefore write to the database.
        if (std::strncmp(name, info.text, 64) != 0) {
          char wanted[65] = {};
          std::memcpy(wanted, info.text, strnlen(info.text, 64));
          if (std::uint64_t x = srv_SubRoutineRename(t, sequence, operand, sub, wanted); failed(x))
            return f.callee(x, 26);
        }
        if (subroutine) *subroutine = sub;
        same = true;
      } else if (ofPin) {
        // A pin's call has no subroutine of its own: its copy hangs under the
        // statement's subroutine, tied to the pin, and is written by the pin's
        // nodes. The operand itself stays.
        same = true;
      }
    }
  } else if ((v8 && (stored == 10 || stored == 11)) || stored != info.subKind) {
    same = false;
  } else {
    // Both kinds are equal here, so what feeds the operand decides: the text for sub-kind 8, the
    // object's id for the others.
    std::string text;
    std::uint64_t variable = 0;
    if (std::uint64_t w = binding(f, t, operand, stored == 8, &text, &variable)) return w;
    same = stored == 8 ? text == std::string(info.text, strnlen(info.text, 512)) : variable == info.id;
  }
  *different = attributesDiffer || !same;
  return 0;
}

// Finds the stored operand, compares it and, if it differs, deletes it and writes a new one at the
// same position. An equal operand returns its old id with *changed at 0; a rewritten one has a new
// id, so callers must go on with *out.
std::uint64_t updateResolved(const Recorder& f, std::uint16_t t, const SfcOperandInfo& info, bool v8,
                             std::int32_t first, std::int32_t second, std::uint64_t container,
                             std::uint64_t sequence, std::uint64_t parent, std::uint64_t predecessor,
                             std::uint64_t* out, std::uint64_t* subroutine, std::int32_t* changed) {
  *out = 0;
  if (subroutine) *subroutine = 0;
  *changed = 0;
  const std::uint16_t parentKind = kindOf(parent);
  if (!operandPredecessor(kindOf(predecessor))) return f.fail(RES_POSITION_NOT_ALLOWED, 1);
  if (!(v8 ? operandParent(parentKind)
           : parentKind == OK_ASSIGNMENT_STATEMENT || parentKind == OK_COMPARISON))
    return f.fail(RES_WRONG_SFC_ELEMENT, 2);
  std::uint64_t operand = 0;
  // A control variable's operand is assigned to it and not linked in a list of elements, so it is
  // found through the assignment filter. None at all is allowed here and leads straight to writing
  // one.
  if (parentKind == OK_CTRL_VARIABLE) {
    std::uint8_t cursor[8] = {};
    std::uint64_t r = srv_AssignedObjectsGetWithFilter2(t, MODE_FIRST, parent,
                                                        srv_SelectAssignedPrimExprsAndCtrlVariables, cursor,
                                                        &operand, 0);
    const std::uint32_t e = errorId(r);
    if (e == SRV_ASSIGNED_NONE || e == SRV_UDA_NOT_FOUND) operand = 0;
    else if (e != 0 && e != RES_LAST_ITEM) return f.callee(r, 8);
    else if (kindOf(operand) != OK_PRIM_EXPR) return f.fail(RES_INVALID_VALUE, 7);
  } else {
    if (std::uint64_t w = operandAt(f, t, parent, predecessor, &operand)) return w;
    // Under a statement or comparison there must be an operand to update. Only a control variable
    // may have none yet.
    if (!operand && !v8) return f.fail(RES_INVALID_VALUE, 5);
    if (!operand && parentKind != OK_CTRL_VARIABLE) return f.fail(RES_INVALID_VALUE, 5);
  }
  // Stays true when no operand was found, so the deletion is skipped and the new operand is
  // written.
  bool different = true;
  if (operand) {
    if (std::uint64_t w = differs(f, t, info, v8, first, second, sequence, operand, parentKind == OK_CTRL_VARIABLE,
                                  subroutine, &different))
      return w;
    if (!different) {
      *out = operand;
      return f.ok();
    }
    // When a pin changes from a call to something else, the module tied to the pin has to go as
    // well, because deleting the operand would not reach it. If the new operand is again a call,
    // the module is left for the pin's nodes to write.
    if (v8 && parentKind == OK_CTRL_VARIABLE && info.subKind != 11) {
      const void* r = nullptr;
      if (tms_ObjectRead(t, operand, &r) == 0 && pe::operandKind.get(r) == 11) {
        std::uint64_t copy = 0;
        std::uint64_t w = tms_InverseLinkGet(t, ILK_CTRL_OBJECT, parent, &copy);
        if (errorId(w) == 0) {
          if (kindOf(copy) != OK_CTRL_MODULE) return f.fail(RES_INVALID_VALUE, 51);
          if (std::uint64_t x = srv_LEleDeepDelete(t, copy); failed(x)) return f.callee(x, 50);
        } else if (errorId(w) != TMS_INVERSE_NONE) {
          return f.callee(w, 52);
        }
      }
    }
    // The deletion must come before the write, which needs the position right after the
    // predecessor. The predecessor is not the deleted operand, so it still marks the place. V8_2
    // uses the deep delete, as its operands can have a subroutine.
    std::uint64_t w = v8 ? srv_LEleDeepDelete(t, operand) : srv_PrimExprDelete(t, operand);
    if (failed(w)) return f.callee(w, 53);
  }
  *changed = 1;
  // The nested write records under the write function's id, and the update adds location 55 on
  // top. For a control variable the parent itself is passed as predecessor, whatever predecessor
  // the caller gave.
  std::uint64_t w = writeResolved(Recorder(v8 ? kWriteV8 : kWriteV6), t, info, v8, first, second, container,
                                  sequence, parent, parentKind == OK_CTRL_VARIABLE ? parent : predecessor, out,
                                  subroutine);
  if (failed(w)) return f.callee(w, 55);
  return f.ok();
}

}  // namespace
}  // namespace talvex::sfc::operands

namespace talvex::sfc {

// Renaming a call's subroutine leaves *changed at 0 as long as the attributes are equal, because
// the operand record itself stays.
std::uint64_t sfc_OperandUpdateV8_2(std::uint16_t t, const SfcOperandInfo& info, std::int32_t first,
                                    std::int32_t second, std::uint64_t container, std::uint64_t sequence,
                                    std::uint64_t parent, std::uint64_t predecessor, std::uint64_t* out,
                                    std::uint64_t* subroutine, std::int32_t* changed) {
  using namespace operands;
  return updateResolved(Recorder(kUpdateV8), t, info, true, first, second, container, sequence, parent,
                        predecessor, out, subroutine, changed);
}

std::uint64_t sfc_OperandUpdateV6_0(std::uint16_t t, const SfcOperandInfo& info, std::uint64_t container,
                                    std::uint64_t parent, std::uint64_t predecessor, std::uint64_t* out,
                                    std::int32_t* changed) {
  using namespace operands;
  return updateResolved(Recorder(kUpdateV6), t, info, false, 0, 0, container, 0, parent, predecessor, out, nullptr,
                        changed);
}

// Does for base operands what updateResolved does for resolved ones, but takes the wanted variable
// from the name check's answer. When kind and type match and it is no constant, the answer must
// hold at least 64 bytes.
std::uint64_t sfc_OperandUpdate(std::uint16_t t, BaseOperand operand, const std::uint8_t* answer,
                                std::uint64_t parent, std::uint64_t predecessor, std::uint64_t* out,
                                std::int32_t* changed) {
  using namespace operands;
  const Recorder f(kUpdateBase);
  *out = 0;
  *changed = 0;
  const std::uint16_t parentKind = kindOf(parent);
  if (!operandPredecessor(kindOf(predecessor))) return f.fail(RES_POSITION_NOT_ALLOWED, 1);
  if (parentKind != OK_ASSIGNMENT_STATEMENT && parentKind != OK_COMPARISON) return f.fail(RES_WRONG_SFC_ELEMENT, 2);
  std::uint64_t stored = 0;
  if (std::uint64_t w = operandAt(f, t, parent, predecessor, &stored)) return w;
  // This update does not create a first operand; a missing one is an error and sfc_OperandWrite
  // has to be used instead.
  if (!stored) return f.fail(RES_INVALID_VALUE, 5);
  const void* r = nullptr;
  if (std::uint64_t w = tms_ObjectRead(t, stored, &r); failed(w)) return f.callee(w, 10);
  if (!recordHolds(stored, pe::kSize)) return f.fail(RES_INVALID_VALUE, 10);
  const std::int32_t storedKind = pe::operandKind.get(r);
  const std::int32_t storedCode = pe::dataType.get(r);
  bool same = false;
  // Constants are compared by value. If the stored operand is not a constant of the same type,
  // same stays false and it is written anew.
  if (operand.kind == 4) {
    if (storedKind == 4 && storedCode == operand.dataType) {
      char text[258] = {};
      std::memcpy(text, operand.text, strnlen(operand.text, 257));
      if (std::uint64_t w = sameValue(f, t, stored, text, storedCode, &same)) return w;
    }
  } else if (storedKind == operand.kind && storedCode == operand.dataType) {
    // The variable the name check found, against what feeds the operand.
    std::uint64_t wanted = 0;
    std::memcpy(&wanted, answer + 56, 8);
    std::string text;
    std::uint64_t variable = 0;
    if (std::uint64_t w = binding(f, t, stored, false, &text, &variable)) return w;
    // An id of zero means the name check found no variable, so it never counts as equal and the
    // operand is written anew.
    same = wanted != 0 && variable == wanted;
  }
  if (same) {
    *out = stored;
    return f.ok();
  }
  // From here on the old operand is gone. *changed is set before the write, so it reads 1 even if
  // writing the new operand fails.
  if (std::uint64_t w = srv_PrimExprDelete(t, stored); failed(w)) return f.callee(w, 53);
  *changed = 1;
  std::uint64_t w = sfc_OperandWrite(t, operand, answer, parent, predecessor, out);
  if (failed(w)) return f.callee(w, 55);
  return f.ok();
}

}  // namespace talvex::sfc
