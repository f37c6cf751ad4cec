// Chart reading: values of parameters and parameter types in the chart's
// notation, the first element of a structure, and the two value checks.
#include <talvex/jix.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <morrin.h>
#include <quassel.h>
#include <records/para.h>
#include <records/para_type.h>

#include "gl_error.h"
#include "jix_readers.h"

namespace talvex::jix::para_values {
namespace {

using jix::isAnyOf;
using jix::kindOf;

// Reads the values of parameters and parameter types as text and checks texts that a caller wants
// to set. The reader first finds out whether the parameter or its type holds the value, then
// converts it to the chart's notation. Both checks expand the caller's text in a local buffer, let
// the server judge it and write the resulting text back only when it is accepted. The exported
// functions hold a Serial object while their worker runs.
constexpr std::int32_t kParaValueGet = 0x10BFF;
constexpr std::int32_t kStructFirstParaValueGet = 0x1125C;
constexpr std::int32_t kParaValueCheck = 0x10BFE;
constexpr std::int32_t kScaleValueCheck = 0x11194;

namespace pa = rec::para_attributes;

// A caller's value text in a zeroed 257-byte buffer, at most 256 characters,
// ended by the server's expansion.
std::uint64_t prepareText(const char* text, char (&buffer)[257]) {
  // The caller's text is only read here, so a refused value stays as it was given.
  std::memset(buffer, 0, sizeof buffer);
  std::memcpy(buffer, text, strnlen(text, 256));
  std::uint64_t r = srv_Expand(buffer, 0, sizeof buffer);
  // The expansion is given all 257 bytes. A zero in the last one keeps the later copies of
  // strnlen(text, 256) + 1 bytes inside the buffer and terminated.
  buffer[256] = '\0';
  return r;
}

// A which of 1 on a parameter asks for the force value, or the data type's default if the force
// text is empty. Other combinations read the actual value, also 1 on a parameter type. The record
// is cleared up front, so fields that a branch does not fill are zero.
std::uint64_t paraValueGet(std::uint64_t object, std::int32_t which, OutParaValue* out, std::uint16_t t) {
  Call c(kParaValueGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(out, 0, sizeof *out);
  std::uint16_t kind = kindOf(object);

  if (which == 1 && kind == OK_PARA) {
    char force[257] = {};
    std::uint64_t r = srv_AttrTextGet(c.t(), object, "forceValue", force, sizeof force);
    // An absent attribute differs from an empty one: absent ends here with an empty value and
    // RES_OK, empty goes on to the default value.
    if (errorId(r) == SRV_ATTR_ABSENT) return c.end(RES_OK, 11);
    if (failed(r)) return c.callee(r, 12);
    if (force[0] != '\0') {
      std::memcpy(out->value, force, 256);
      return c.end(RES_OK, 13);
    }
    const void* p = nullptr;
    if (r = recordRead(c.t(), object, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, 14);
    const void* pt = nullptr;
    if (r = recordRead(c.t(), rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &pt); failed(r))
      return c.callee(r, 15);
    if (r = srv_DatatypeDefaultValueGet(c.t(), object, rec::para_type::dataType.get(pt), 257, out->value); failed(r))
      return c.callee(r, 16);
    out->value[256] = '\0';
    return c.end(RES_OK, 17);
  }

  std::uint64_t valueObject = object;
  std::int32_t suppressed = 0;
  const void* typeRec = nullptr;
  if (kind == OK_PARA_TYPE) {
    if (std::uint64_t r = recordRead(c.t(), object, OK_PARA_TYPE, rec::para_type::kSize, &typeRec); failed(r))
      return c.callee(r, 21);
  } else if (kind == OK_PARA) {
    // Suppression does not end the read. The type text is still filled and failures of the later
    // calls are still reported; only the value is held back at the end.
    if (std::uint64_t r = srv_ValueSuppressCheck(c.t(), object, &suppressed); failed(r)) return c.callee(r, 22);
    const void* p = nullptr;
    if (std::uint64_t r = recordRead(c.t(), object, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, 23);
    std::uint64_t type = rec::para::paraTypeId.get(p);
    if (std::uint64_t r = recordRead(c.t(), type, OK_PARA_TYPE, rec::para_type::kSize, &typeRec); failed(r))
      return c.callee(r, 24);
    // The mask looks at bits 0, 1, 2, 4 and 7, of which only bit 0 may be set. Flags of 0x09
    // match, because bit 3 is not looked at; 0x05 does not, because bit 2 is set as well.
    if ((rec::para::flags.get(p) & 0x97) == 0x01) valueObject = type;  // the value comes from the type
  } else {
    return c.fail(RES_NOT_PARA, 2);
  }

  std::uint16_t dataType = rec::para_type::dataType.get(typeRec);
  if (dataType == SRV_DT_STRING) {
    // A string type shows its length, so a length of 20 gives "STRING[20]". Other types use the
    // server's name for them.
    std::snprintf(out->typeText, sizeof out->typeText, "STRING[%d]", rec::para_type::length.get(typeRec));
  } else {
    char text[32] = {};
    if (std::uint64_t r = srv_DataTypeConvertToString(c.t(), dataType, text); failed(r)) return c.callee(r, 25);
    // The buffer was zeroed, so a name shorter than the three skipped characters gives an empty
    // text and no stray bytes.
    copyText(out->typeText, sizeof out->typeText, text + 3, 16);
  }

  char buffer[257] = {};
  if (std::uint64_t r = srv_ValueGet(c.t(), valueObject, buffer, 0, 0); failed(r)) return c.callee(r, 26);
  // The conversion works in place and is given the same object the value was read from, which may
  // be the type and not the parameter.
  if (std::uint64_t r = srv_ValueFromIecConvert(c.t(), valueObject, SRV_NOTATION_CHART, buffer); failed(r))
    return c.callee(r, 27);
  if (!suppressed) copyText(out->value, sizeof out->value, buffer, 256);
  return c.end(RES_OK, 31);
}

// Fetches the server's answer for the first element as raw attribute bytes and unpacks a part of
// the fields that fillPara reads from the same layout. Record and element id are cleared before
// the kind check, so a refused structure leaves no old data in them.
std::uint64_t structFirstParaValueGet(std::uint64_t structure, OutStructValue* out, std::uint64_t* element,
                                      std::uint16_t t) {
  Call c(kStructFirstParaValueGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!out || !element) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(out, 0, sizeof *out);
  *element = 0;
  if (kindOf(structure) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  std::uint8_t attr[SRV_PARA_ATTRIBUTES_SIZE] = {};
  std::uint64_t r = srv_StructFirstValueGet(c.t(), structure, attr, element);
  // A structure without an element is a regular answer: the code goes back as the result, with the
  // element id set to 0.
  if (errorId(r) == SRV_STRUCT_NO_ELEMENT) {
    *element = 0;
    return c.end(SRV_STRUCT_NO_ELEMENT, 11);
  }
  if (failed(r)) return c.callee(r, 12);
  out->dataType = pa::dataType.get(attr);
  pa::valueText1.get(attr, out->valueText1, 21);
  out->valueWord = pa::valueWord.get(attr);
  pa::valueText.get(attr, out->valueText, 257);
  out->attrWord18 = pa::attrWord(18).get(attr);
  out->attrWord19 = pa::attrWord(19).get(attr);
  out->attrWord22 = pa::attrWord(22).get(attr);
  pa::attrText(1).get(attr, out->attrText1, 17);
  out->attrValue1 = pa::attrValue(1).get(attr);
  pa::attrText(2).get(attr, out->attrText2, 17);
  out->attrWord26 = pa::attrWord26.get(attr);
  out->attrWord4 = pa::attrWord4.get(attr);
  return c.end(RES_OK, 21);
}

std::uint64_t paraValueCheck(std::uint64_t para, std::int32_t checkMode, ValueText* value, std::uint16_t t) {
  Call c(kParaValueCheck, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!value || !value->text) return c.fail(RES_INVALID_VALUE, 3);
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  char text[257];
  if (std::uint64_t r = prepareText(value->text, text); failed(r)) return c.callee(r, 4);
  std::uint64_t r = srv_ValueCheck(c.t(), para, text, checkMode);
  if (errorId(r) == 0) {
    // Up to 257 bytes are written, so value->text must have room for them even if the caller's own
    // text was shorter.
    std::memcpy(value->text, text, strnlen(text, 256) + 1);
    return c.end(RES_OK, 21);
  }
  // These answers are verdicts on the text and become the result of the call. Anything else counts
  // as a failure of the check itself.
  if (isAnyOf(errorId(r), {SRV_VALUE_UNCHANGED, SRV_VALUE_SYNTAX, SRV_VALUE_TOO_LONG, SRV_VALUE_RANGE,
                           SRV_VALUE_NOT_SETTABLE}))
    return c.end(errorId(r), 11);
  return c.callee(r, 12);
}

// Checks a scale against the parameter's type by converting it to the IEC form. The record is read
// first because the conversion takes the type's id, not the parameter's.
std::uint64_t scaleValueCheck(std::uint64_t para, ValueText* value, std::uint16_t t) {
  Call c(kScaleValueCheck, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!value || !value->text) return c.fail(RES_INVALID_VALUE, 3);
  const void* p = nullptr;
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (std::uint64_t r = recordRead(c.t(), para, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, 5);
  char text[257];
  if (std::uint64_t r = prepareText(value->text, text); failed(r)) return c.callee(r, 4);
  std::int32_t changed = 0;
  std::uint64_t r = srv_ValueToIecConvert(c.t(), rec::para::paraTypeId.get(p), 1, text, &changed);
  if (errorId(r) == 0) {
    // A scale must be a number above 0; the caller's text decides.
    char given[257] = {};
    std::memcpy(given, value->text, strnlen(value->text, 256));
    // strtod gives 0 for a text that does not begin with a number, so such a text is refused
    // together with "0" and "-1"; "0.5" passes.
    if (std::strtod(given, nullptr) <= 0.0) return c.end(SRV_VALUE_RANGE, 11);
    std::memcpy(value->text, text, strnlen(text, 256) + 1);
    return c.end(RES_OK, 21);
  }
  if (isAnyOf(errorId(r), {SRV_VALUE_SYNTAX, SRV_VALUE_RANGE, SRV_VALUE_TOO_LONG})) return c.end(errorId(r), 12);
  return c.callee(r, 13);
}

}  // namespace

extern "C" {

TALVEX_API TvResult jix_ParaValueGet(TvObjectId object, int32_t which, OutParaValue* value, TvTransaction t) {
  // Declared first so that it lives until the worker has returned.
  const talvex::Serial serial;
  return paraValueGet(object, which, value, t);
}

TALVEX_API TvResult jix_StructFirstParaValueGet(TvObjectId structure, OutStructValue* value, TvObjectId* element,
                                                TvTransaction t) {
  const talvex::Serial serial;
  return structFirstParaValueGet(structure, value, element, t);
}

TALVEX_API TvResult jix_ParaValueCheck(TvObjectId para, int32_t checkMode, ValueText* value, TvTransaction t) {
  const talvex::Serial serial;
  return paraValueCheck(para, checkMode, value, t);
}

TALVEX_API TvResult jix_ScaleValueCheck(TvObjectId para, ValueText* value, TvTransaction t) {
  const talvex::Serial serial;
  return scaleValueCheck(para, value, t);
}

}  // extern "C"

}  // namespace talvex::jix::para_values
