// Parameter values and attributes: setting, resetting and forcing the value
// of a parameter, parameter type or the parameter that feeds an SFC operand,
// reading a value with its data type as text, and setting one attribute.
#include <talvex/gl.h>
#include <talvex/jix.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstdio>
#include <cstring>

#include <morrin.h>
#include <morrin/params/para_info.h>
#include <quassel.h>
#include <records/para.h>
#include <records/para_type.h>

#include "gl_error.h"
#include "gl_paras.h"
#include "record_read.h"

namespace talvex::gl::para_values {
namespace {

// Sets, resets, forces and reads parameter values and sets single attributes, through workers
// wrapped by exported C functions. Each worker opens a Call with its function id and transaction,
// stops if it has not begun, and records its outcome there together with a location number that
// tells the failing step. The writers check the request first, then update the object's time stamp
// (attribute selector 3 skips this), then make the change. Setting a value goes through one shared
// routine that converts the caller's text, writes it and hands it back in the tools' notation, so
// the caller's value buffer is both input and output.
constexpr std::int32_t kValueSet = 0x30528;
constexpr std::int32_t kValueSet2 = 0x30529;
constexpr std::int32_t kValueReset = 0x30532;
constexpr std::int32_t kValueReset2 = 0x30533;
constexpr std::int32_t kValueForce = 0x3052E;
constexpr std::int32_t kValueSetV71 = 0x3052A;
constexpr std::int32_t kValueGetV71 = 0x3052C;
constexpr std::int32_t kAttrSetV71 = 0x3053C;
constexpr std::int32_t kAttrSetV80 = 0x3053D;

// These two ids get special treatment after a write or reset: they are handed to the caller as
// plain ids with a location of their own, while other failures pass through c.callee. An unchanged
// value therefore also ends the call with that id, not with RES_OK.
constexpr std::uint32_t kNotSettable = SRV_VALUE_NOT_SETTABLE;  // 65566
constexpr std::uint32_t kUnchanged = SRV_VALUE_UNCHANGED;       // 65736

// The longest value text a caller may give.
constexpr std::size_t kValueMax = 256;

// Whether a caller's value text is there and holds at most 256 characters.
bool valueTextFits(const char* text) { return text && strnlen(text, kValueMax + 1) <= kValueMax; }

// A caller's value text in a zeroed 257-byte buffer, brought to its width.
std::uint64_t valueBuffer(const char* text, char (&buffer)[257]) {
  // At most 256 characters are copied into 257 zeroed bytes, so the text is terminated before
  // srv_Expand sees it.
  std::memset(buffer, 0, sizeof buffer);
  std::memcpy(buffer, text, strnlen(text, kValueMax));
  std::uint64_t r = srv_Expand(buffer, 0, sizeof buffer);
  // The terminator is put back because srv_Expand was given all 257 bytes to work on, the last one
  // included.
  buffer[256] = '\0';
  return r;
}

// The change flag of the time-stamp update: for a Y5 CPU 1 only when the
// caller's flag is 0, for any other family 1.
std::uint64_t changeFlagOf(Call& c, std::uint64_t object, std::int32_t flag, std::uint16_t location,
                           std::int32_t* change) {
  // A nonzero return means the failure is already recorded in c, so callers just return
  // c.result(). Example with flag 1: a Y5 CPU gives change 0, another family gives change 1. With
  // flag 0 both give 1.
  std::int32_t family = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), object, &family); failed(r)) return c.callee(r, location);
  *change = (family == CF_Y5 || family == CF_Y5_B) ? (flag == 0 ? 1 : 0) : 1;
  return 0;
}

// Whether a parameter's flag byte refuses a value (a wired input). Types are
// never refused. False with the result recorded when the record cannot be read.
bool settable(Call& c, std::uint64_t object, std::uint16_t readAt, std::uint16_t refuseAt) {
  // Only parameter records carry the flag byte tested below, so an object of another kind passes
  // without a read.
  if (kindOf(object) != OK_PARA) return true;
  const void* rec = nullptr;
  // The comma operator records the failure in c first and then yields false, so the caller only
  // has to return c.result(). The refusal below works the same way.
  if (std::uint64_t r = recordRead(c.t(), object, OK_PARA, rec::para::kSize, &rec); failed(r))
    return c.callee(r, readAt), false;
  // The mask 0x97 looks at bits 0, 1, 2, 4 and 7 and ignores the rest, and the value is refused
  // only when bit 2 alone is set among them. Flags 0x0C give 0x04 and are refused; flags 0x05 give
  // 0x05 and pass.
  if ((rec::para::flags.get(rec) & 0x97) == 0x04) return c.fail(kNotSettable, refuseAt), false;
  return true;
}

// The writers' locations that differ between them.
struct Places {
  // Callers fill this by position and all five members have the same type, so a swapped pair would
  // compile and report wrong locations. In {23, 24, 27, 28, 25} a known write error gets 27,
  // another write error 28, and a failure converting back 25.
  std::uint16_t toIecKnown, toIecOther, writeKnown, writeOther, fromIec;
};

// Steps 2 to 6 of a set: the caller's text converted, written and shown back
// in the tools' notation into the caller's buffer. convertOn is the object
// the conversions are made for, writeOn the one that gets the value.
enum class Write { Value, ParaValue };
// The caller must have checked that value is not null and fits. False means the result is already
// recorded in c. The caller's text is replaced only in the last step, so after any failure it
// still holds what was passed in, even if the write itself had gone through.
bool setValue(Call& c, std::uint64_t convertOn, std::uint64_t writeOn, char* value, Write how, std::int32_t flag,
              const Places& at) {
  char buffer[257];
  if (std::uint64_t r = valueBuffer(value, buffer); failed(r)) return c.callee(r, at.toIecOther), false;
  std::int32_t unused = 0;
  std::uint64_t r = srv_ValueToIecConvert(c.t(), convertOn, SRV_NOTATION_IEC, buffer, &unused);
  // Errors in the text itself are returned by id, so the caller can tell a syntax, length or range
  // mistake from a failure of the conversion call.
  if (isAnyOf(errorId(r), {SRV_VALUE_SYNTAX, SRV_VALUE_TOO_LONG, SRV_VALUE_RANGE}))
    return c.fail(errorId(r), at.toIecKnown), false;
  if (failed(r)) return c.callee(r, at.toIecOther), false;
  // The flag reaches only srv_ValueSet; srv_ParaValueSet has no such argument, so the ParaValue
  // path ignores it.
  r = how == Write::Value ? srv_ValueSet(c.t(), 0, writeOn, buffer, nullptr, 0, flag, nullptr)
                          : srv_ParaValueSet(c.t(), writeOn, buffer);
  if (isAnyOf(errorId(r), {kNotSettable, kUnchanged})) return c.fail(errorId(r), at.writeKnown), false;
  if (failed(r)) return c.callee(r, at.writeOther), false;
  r = srv_ValueFromIecConvert(c.t(), convertOn, SRV_NOTATION_TOOLS, buffer);
  // Error 0x10259 is tolerated here: the value is already written, and the buffer is handed back
  // as the conversion left it.
  if (failed(r) && errorId(r) != 0x10259) return c.callee(r, at.fromIec), false;
  // Terminating at index 256 bounds the strlen below, so at most 257 bytes reach the caller's
  // buffer.
  buffer[256] = '\0';
  std::memcpy(value, buffer, std::strlen(buffer) + 1);  // the caller's buffer holds 257 bytes
  return true;
}

// The text is checked before the object is resolved, so a bad request touches nothing. From then
// on only the resolved target is used, both for the conversions and for the write.
std::uint64_t valueSet(std::uint64_t object, char* value, std::int32_t flag, std::uint16_t t) {
  Call c(kValueSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!value) return c.fail(RES_INVALID_VALUE, 12);
  if (!valueTextFits(value)) return c.fail(RES_INVALID_VALUE, 14);
  std::uint64_t target = 0;
  if (!paras::resolve(c, object, true, &target)) return c.result();
  std::int32_t change = 0;
  if (changeFlagOf(c, target, flag, 10, &change)) return c.result();
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), target, change, 0); failed(r)) return c.callee(r, 11);
  // The flag byte is tested before any conversion, so a refused parameter leaves the caller's text
  // as it was.
  if (!settable(c, target, 19, 20)) return c.result();
  if (!setValue(c, target, target, value, Write::Value, flag, {23, 24, 27, 28, 25})) return c.result();
  return c.end(RES_OK, 26);
}

// Differs from valueSet in three ways: the change flag is always 1 whatever the CPU family, the
// flag byte is not tested here, and the write goes through srv_ParaValueSet, whose own result
// decides whether the parameter refuses.
std::uint64_t valueSet2(std::uint64_t object, char* value, std::uint16_t t) {
  Call c(kValueSet2, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!value) return c.fail(RES_INVALID_VALUE, 12);
  if (!valueTextFits(value)) return c.fail(RES_INVALID_VALUE, 14);
  std::uint64_t target = 0;
  if (!paras::resolve(c, object, true, &target)) return c.result();
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), target, 1, 0); failed(r)) return c.callee(r, 11);
  if (!setValue(c, target, target, value, Write::ParaValue, 0, {23, 24, 27, 28, 25})) return c.result();
  return c.end(RES_OK, 26);
}

// Two steps: the value is set as in valueSet with flag 0, then a simulation mapping request is
// sent for the same target. The second step runs only if the first succeeded, and when it fails
// the new value has already been written and shown back to the caller.
std::uint64_t valueForce(std::uint64_t object, char* value, std::uint16_t t) {
  Call c(kValueForce, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!value) return c.fail(RES_INVALID_VALUE, 12);
  if (!valueTextFits(value)) return c.fail(RES_INVALID_VALUE, 14);
  std::uint64_t target = 0;
  if (!paras::resolve(c, object, false, &target)) return c.result();
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), target, 1, 0); failed(r)) return c.callee(r, 10);
  if (!settable(c, target, 21, 22)) return c.result();
  if (!setValue(c, target, target, value, Write::Value, 0, {23, 24, 28, 29, 25})) return c.result();
  // The request is all zero except for a 32-bit 1 at its start. It is copied in with memcpy
  // because the request is a plain byte array.
  std::uint8_t request[SRV_SIM_MAPPING_SIZE] = {};
  const std::int32_t one = 1;
  std::memcpy(request, &one, sizeof one);
  if (std::uint64_t r = srv_SimMapping(c.t(), target, 3, request, nullptr); failed(r)) return c.callee(r, 26);
  return c.end(RES_OK, 27);
}

// The flag only steers the time stamp through changeFlagOf; it is not passed to srv_ValueReset.
// The flag byte is not read here either, so a refusal comes from the reset call as kNotSettable
// and is returned at location 30.
std::uint64_t valueReset(std::uint64_t object, std::int32_t flag, std::uint16_t t) {
  Call c(kValueReset, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t target = 0;
  if (!paras::resolve(c, object, true, &target)) return c.result();
  std::int32_t change = 0;
  if (changeFlagOf(c, target, flag, 10, &change)) return c.result();
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), target, change, 0); failed(r)) return c.callee(r, 11);
  std::uint64_t r = srv_ValueReset(c.t(), target, 0);
  if (isAnyOf(errorId(r), {kNotSettable, kUnchanged})) return c.fail(errorId(r), 30);
  if (failed(r)) return c.callee(r, 31);
  return c.end(RES_OK, 29);
}

// The counterpart of valueSet2: the change flag is fixed at 1 and the reset goes through
// srv_ParaValueReset.
std::uint64_t valueReset2(std::uint64_t object, std::uint16_t t) {
  Call c(kValueReset2, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t target = 0;
  if (!paras::resolve(c, object, true, &target)) return c.result();
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), target, 1, 0); failed(r)) return c.callee(r, 11);
  std::uint64_t r = srv_ParaValueReset(c.t(), target);
  if (isAnyOf(errorId(r), {kNotSettable, kUnchanged})) return c.fail(errorId(r), 27);
  if (failed(r)) return c.callee(r, 28);
  return c.end(RES_OK, 26);
}

// One entry point for two actions: 0 resets the value and 1 sets it. It takes the parameter itself
// and does not resolve the object, so any other kind is refused at once.
std::uint64_t valueSetV71(std::uint64_t para, GlParaValue* request, std::uint16_t t) {
  Call c(kValueSetV71, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (!request) return c.fail(RES_INVALID_VALUE, 5);
  // Requests that cannot be carried out are refused before anything changes.
  if (request->action != 0 && request->action != 1) return c.fail(RES_INVALID_VALUE, 51);
  // The text is required only for action 1; a reset may leave value null.
  if (request->action == 1 && !request->value) return c.fail(RES_INVALID_VALUE, 5);
  if (request->action == 1 && !valueTextFits(request->value)) return c.fail(RES_INVALID_VALUE, 6);
  std::int32_t change = 0;
  if (changeFlagOf(c, para, request->flag, 3, &change)) return c.result();
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), para, change, 0); failed(r)) return c.callee(r, 4);
  if (request->action == 0) {
    std::uint64_t r = srv_ValueReset(c.t(), para, 0);
    if (isAnyOf(errorId(r), {kNotSettable, kUnchanged})) return c.fail(errorId(r), 47);
    if (failed(r)) return c.callee(r, 48);
    // The result is recorded without closing the call, because the step after both branches may
    // still run and replace it with a failure.
    c.record(RES_OK, 45);
  } else {
    // The record is read here directly, not through settable, because the same read also supplies
    // the type id needed below.
    const void* rec = nullptr;
    if (std::uint64_t r = recordRead(c.t(), para, OK_PARA, rec::para::kSize, &rec); failed(r))
      return c.callee(r, 11);
    if ((rec::para::flags.get(rec) & 0x97) == 0x04) return c.fail(kNotSettable, 13);
    const std::uint64_t type = rec::para::paraTypeId.get(rec);
    // The conversions are made for the parameter's type, while the value is written to the
    // parameter itself.
    if (!setValue(c, type, para, request->value, Write::Value, request->flag, {24, 25, 43, 44, 35})) return c.result();
    c.record(RES_OK, 41);
  }
  // Failures above have already returned, so this runs only after a successful set or reset, and
  // only when the request's flag is nonzero.
  if (request->flag)
    if (std::uint64_t r = srv_OnOffModifyDone(c.t(), para, "GL_PARA_VALUE_SET_V7_1"); failed(r))
      return c.callee(r, 60);
  return c.finish();
}

std::uint64_t valueGetV71(std::uint64_t object, OutParaValue* out, std::uint16_t t) {
  Call c(kValueGetV71, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 3);
  // Clearing the output first means that a refused object leaves it all zero, and that a
  // suppressed value reads as empty text.
  std::memset(out, 0, sizeof *out);
  std::uint16_t kind = kindOf(object);
  if (kind != OK_PARA && kind != OK_PARA_TYPE) return c.fail(RES_NOT_PARA, 20);
  // Two objects are tracked: type supplies the data type, valueObject the value. For a parameter
  // type both are the object itself. For a parameter, type becomes its type id, and valueObject
  // follows only if the flag byte says so.
  std::uint64_t type = object, valueObject = object;
  std::int32_t suppressed = 0;
  if (kind == OK_PARA) {
    if (std::uint64_t r = srv_ValueSuppressCheck(c.t(), object, &suppressed); failed(r)) return c.callee(r, 10);
    const void* rec = nullptr;
    if (std::uint64_t r = recordRead(c.t(), object, OK_PARA, rec::para::kSize, &rec); failed(r))
      return c.callee(r, 11);
    type = rec::para::paraTypeId.get(rec);
    if ((rec::para::flags.get(rec) & 0x97) == 0x01) valueObject = type;  // the value comes from the type
  }
  const void* typeRec = nullptr;
  if (std::uint64_t r = recordRead(c.t(), type, OK_PARA_TYPE, rec::para_type::kSize, &typeRec); failed(r))
    return c.callee(r, 11);
  std::uint16_t dataType = rec::para_type::dataType.get(typeRec);
  // Strings are formatted here because their length belongs in the text: a length of 80 gives
  // STRING[80]. Other data types are named by the server call below.
  if (dataType == SRV_DT_STRING) {
    std::snprintf(out->typeText, sizeof out->typeText, "STRING[%u]",
                  static_cast<unsigned>(static_cast<std::uint16_t>(rec::para_type::length.get(typeRec))));
  } else {
    char text[32] = {};
    if (std::uint64_t r = srv_DataTypeConvertToString(c.t(), dataType, text); failed(r)) return c.callee(r, 11);
    // The first three characters of the name are dropped and the next 16 bytes copied. That ends
    // at byte 19 of the zeroed 32-byte text, so a short name brings its terminating zeros along.
    std::memcpy(out->typeText, text + 3, 16);
  }
  char buffer[257] = {};
  if (std::uint64_t r = srv_ValueGet(c.t(), valueObject, buffer, 0, 0); failed(r)) return c.callee(r, 30);
  // Unlike in setValue, every conversion failure ends the call here. By then the type text is
  // filled in, but the value is still empty.
  if (std::uint64_t r = srv_ValueFromIecConvert(c.t(), valueObject, SRV_NOTATION_CHART, buffer); failed(r))
    return c.callee(r, 36);
  // A suppressed value is not an error: the call still ends with RES_OK and the type text, and
  // value stays empty.
  if (!suppressed) std::memcpy(out->value, buffer, 256);
  return c.end(RES_OK, 40);
}

namespace ps = rec::para_attr_set;

// Fills a text field of the attribute record from a caller's text of at most
// width - 1 characters (the copy, never the caller's buffer, is padded).
bool attrText(const char* text, std::uint8_t* record, const rec::Text& field) {
  // The text must leave room for a terminator: a field of width 17 takes up to 16 characters. A
  // null text is refused, an empty one is accepted.
  if (!text || strnlen(text, field.width) >= field.width) return false;
  // The local copy sets the upper limit for field.width at 257 bytes.
  char copy[257] = {};
  std::memcpy(copy, text, strnlen(text, field.width - 1));
  srv_Expand(copy, 0, static_cast<std::uint32_t>(field.width));
  std::memcpy(record + field.off, copy, field.width);
  return true;
}

// Builds one zeroed attribute record in which only the chosen selector's entry is filled, then
// sends it. Both exported versions share this and differ in function id and highest selector.
std::uint64_t attrSet(std::int32_t fid, std::int32_t lastSelector, std::uint64_t para, const GlParaAttr* attr,
                      std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint8_t record[SRV_PARA_ATTR_SET_SIZE] = {};
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (!attr) return c.fail(RES_INVALID_VALUE, 4);
  const std::int32_t selector = attr->selector;
  // The request is checked in full before anything changes.
  if (selector < 1 || selector > lastSelector) return c.fail(RES_INVALID_VALUE, 8);
  const bool zeroOrOne = attr->value == 0 || attr->value == 1;
  // Selectors 1 to 3 and 12 to 14 are switches, so only 0 and 1 are accepted for them. Selectors 4
  // to 7 use the same value member without a range check here.
  if ((selector <= 3 || (selector >= 12 && selector <= 14)) && !zeroOrOne) return c.fail(RES_INVALID_VALUE, 5);
  if (selector == 11 && (attr->value11 < 0 || attr->value11 > 2)) return c.fail(RES_INVALID_VALUE, 6);
  switch (selector) {
    case 1: ps::set1.set(record, 1), ps::value1.set(record, attr->value); break;
    case 2: ps::set2.set(record, 1), ps::value2.set(record, attr->value); break;
    case 3: ps::set3.set(record, 1), ps::value3.set(record, attr->value); break;
    case 4: case 5: case 6: case 7: {
      // Four entries of one table of 28-byte entries: flag, value, text.
      const std::size_t at = ps::set4.off + 28u * static_cast<std::size_t>(selector - 4);
      rec::I32{at}.set(record, 1);
      rec::I32{at + 4}.set(record, attr->value);
      if (!attrText(attr->text, record, rec::Text{at + 8, ps::text4.width})) return c.fail(RES_INVALID_VALUE, 7);
      break;
    }
    case 8:
      ps::set8.set(record, 1);
      // A text that does not fit returns from inside the switch, before the time stamp is touched.
      // The half-filled record is local and simply dropped.
      if (!attrText(attr->text, record, ps::text8)) return c.fail(RES_INVALID_VALUE, 7);
      break;
    case 9: ps::set9.set(record, 1), ps::value9.set(record, attr->value9); break;
    case 10: ps::set10.set(record, 1), ps::value10.set(record, attr->value10); break;
    case 11: ps::set11.set(record, 1), ps::value11.set(record, attr->value11); break;
    case 12: ps::set12.set(record, 1), ps::value12.set(record, attr->value); break;
    case 13: ps::set13.set(record, 1), ps::value13.set(record, attr->value); break;
    case 14: ps::set14.set(record, 1), ps::value14.set(record, attr->value); break;
    case 15:
      // Selectors 15 and 16 are marked by writing 3 into a mode field, not by a set flag of 1 as
      // for the others.
      ps::mode15.set(record, 3);
      if (!attrText(attr->text, record, ps::text15)) return c.fail(RES_INVALID_VALUE, 7);
      break;
    case 16:
      ps::mode16.set(record, 3);
      if (!attrText(attr->text, record, ps::text16)) return c.fail(RES_INVALID_VALUE, 7);
      break;
  }
  // The time stamp depends on the selector: 1 updates it with change flag 1, 3 does not update it
  // at all, and the others update it with change flag 0.
  if (selector != 3)
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), para, selector == 1 ? 1 : 0, 0); failed(r))
      return c.callee(r, 3);
  std::uint64_t r = srv_ParaAttributesSet(c.t(), para, record, 0);
  // These ids are returned to the caller as they are, at location 17; any other failure goes
  // through c.callee at location 18.
  if (isAnyOf(errorId(r), {0x10014, RES_VALUE_DOES_NOT_FIT, RES_TEXT_TOO_LONG, 111, RES_OUT_OF_RANGE})) return c.fail(errorId(r), 17);
  if (failed(r)) return c.callee(r, 18);
  return c.end(RES_OK, 21);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_ParaValueSet(TvObjectId object, char value[GL_PARA_VALUE_SIZE], int32_t flag, TvTransaction t) {
  // The Serial object is made before the worker opens its Call and destroyed after that Call is
  // gone, so it spans the whole operation. The other exported functions do the same.
  const talvex::Serial serial;
  return valueSet(object, value, flag, t);
}

TALVEX_API TvResult gl_ParaValueSet2(TvObjectId object, char value[GL_PARA_VALUE_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return valueSet2(object, value, t);
}

TALVEX_API TvResult gl_ParaValueReset(TvObjectId object, int32_t flag, TvTransaction t) {
  const talvex::Serial serial;
  return valueReset(object, flag, t);
}

TALVEX_API TvResult gl_ParaValueReset2(TvObjectId object, TvTransaction t) { const talvex::Serial serial; return valueReset2(object, t); }

TALVEX_API TvResult gl_ParaValueForce(TvObjectId object, char value[GL_PARA_VALUE_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return valueForce(object, value, t);
}

TALVEX_API TvResult gl_ParaValueSetV7_1(TvObjectId para, GlParaValue* request, TvTransaction t) {
  const talvex::Serial serial;
  return valueSetV71(para, request, t);
}

TALVEX_API TvResult gl_ParaValueGetV7_1(TvObjectId object, OutParaValue* value, TvTransaction t) {
  const talvex::Serial serial;
  return valueGetV71(object, value, t);
}

TALVEX_API TvResult gl_ParaAttrSetV7_1(TvObjectId para, GlParaAttr* attribute, TvTransaction t) {
  const talvex::Serial serial;
  // Selectors 1 to 16 are accepted here.
  return attrSet(kAttrSetV71, 16, para, attribute, t);
}

TALVEX_API TvResult gl_ParaAttrSetV8_0(TvObjectId para, GlParaAttr* attribute, TvTransaction t) {
  const talvex::Serial serial;
  // With 14 as the highest selector, 15 and 16 are refused with RES_INVALID_VALUE before the
  // record is filled.
  return attrSet(kAttrSetV80, 14, para, attribute, t);
}

}  // extern "C"

}  // namespace talvex::gl::para_values
