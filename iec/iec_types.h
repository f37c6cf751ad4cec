// What the IEC type-side writers share: padded copies of the caller's texts,
// bounded list walks, the name and data-type checks with their mappings, and
// the operations that create one parameter type, a STRUCT data type, a type's
// user-defined attributes and its task list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include <morrin.h>
#include <quassel.h>
#include <talvex/iec.h>
#include <talvex/kinds.h>
#include <talvex/results.h>

#include "gl_error.h"
#include "iec_steps.h"

namespace talvex::iec {

// A failure found by a shared step, recorded by its caller: an own code, or a
// callee's word (code 0) with the location to add.
struct Fail {
  std::uint32_t code = 0;
  std::uint64_t callee = 0;
  std::uint16_t at = 0;
  bool any() const { return at != 0; }
};
inline Fail own(std::uint32_t code, std::uint16_t at) { return Fail{code, 0, at}; }
inline Fail callee(std::uint64_t word, std::uint16_t at) { return Fail{0, word, at}; }
// Ends an export's frame with the failure.
inline std::uint64_t endWith(Call& c, const Fail& f) { return f.code ? c.fail(f.code, f.at) : c.callee(f.callee, f.at); }
// The word of an internal operation that records under its own function id.
inline std::uint64_t wordOf(const Fail& f, std::int32_t fid) {
  return f.code ? word(f.code, f.at, fid) : calleeWord(f.callee, f.at, fid);
}
// An internal operation's word passed on by its caller: the listed codes as
// they are, any other failure as the callee's.
inline Fail passOn(std::uint64_t w, std::initializer_list<std::uint32_t> passed, std::uint16_t passedAt,
                   std::uint16_t otherAt) {
  return isAnyOf(errorId(w), passed) ? own(errorId(w), passedAt) : callee(w, otherAt);
}

// A caller's text field of fieldSize bytes copied into out (zeroed, width + 1
// bytes at least) and padded by the server to width characters. False when
// the field holds no terminator or more than width characters; the caller's
// field is never written.
bool padCopy(const char* field, std::size_t fieldSize, char* out, std::size_t outSize, std::uint32_t width);

// Whether a list holds at most max elements and never comes back to one.
template <typename T>
bool listBounded(const T* head, std::size_t max = IEC_LIST_MAX) {
  const T* slow = head;
  const T* fast = head;
  std::size_t n = 0;
  while (fast) {
    if (++n > max) return false;
    fast = fast->next;
    if (!fast) break;
    if (++n > max) return false;
    fast = fast->next;
    slow = slow->next;
    if (fast == slow) return false;
  }
  return true;
}
// A STRUCT element list and every nested one: bounded, acyclic, at most 255
// elements each (the count is kept in 8 bits); nesting deeper than
// kStructMaxDepth is left to the creation, which refuses it.
inline constexpr int kStructMaxDepth = 7;
bool structBounded(const IecStructElement* head, int level = 1);

// srv_NameCheck with the type-side mapping: 66065 -> 65546; 65546, 65547 and
// 65677 passed on; other failures the callee's.
Fail nameChecked(std::uint16_t t, const char* name, std::uint16_t kind, std::uint16_t at66065, std::uint16_t atPassed,
                 std::uint16_t atOther);
// srv_DataTypeSupportCheck: a refused code -> 65742, other failures the callee's.
Fail dataTypeChecked(std::uint16_t t, std::uint64_t scope, std::int32_t code, std::uint16_t atRefused,
                     std::uint16_t atOther);
// The length a data type code is created with; false for a STRING length
// outside 1..253.
bool lengthOf(std::int32_t code, std::uint16_t given, std::uint16_t* length);
// The structure-kind byte of a code.
std::uint8_t structureKind(std::int32_t code);

// One variable as the writers hand it to the creation.
struct VarSpec {
  ParaTypeSetRecord set{};  // name, direction, data type and flags filled
  char comment[81]{};
  char value[257]{};
  std::int32_t code = 0;
  const IecStructElement* elements = nullptr;
  const IecUda* udas = nullptr;
};
// Fills the name, data type, length field and comment of a VarSpec from a
// caller's variable (padded copies); false for a text without terminator.
template <typename Var>
bool specFrom(const Var& v, VarSpec* s) {
  *s = VarSpec{};
  char name[26];
  if (!padCopy(v.name, sizeof v.name, name, sizeof name, 24)) return false;
  if (!padCopy(v.comment, sizeof v.comment, s->comment, sizeof s->comment, 80)) return false;
  if (!padCopy(v.initialValue, sizeof v.initialValue, s->value, sizeof s->value, 256)) return false;
  std::memcpy(s->set.name, name, 24);
  s->set.dataType = v.dataTypeCode;
  s->set.subType = static_cast<std::int16_t>(v.length);
  s->code = v.dataTypeCode;
  s->elements = v.structElements;
  return true;
}

// Where the creation steps record their failures (their caller's locations).
struct VarAt {
  std::uint16_t create, attrRefused, attrOther, convPassed, convOther, noDefault, defaultOther, valueRefused,
      valueOther, udaPassed, udaOther, structPassed, structOther, structLink, recordOpen;
};
// The scopes of a creation: the default value's and the STRUCT data type's
// owner. link: a STRUCT variable is tied to its data type over ILK_DATA_TYPE
// (elements of a STRUCT name it at +102 instead).
struct VarScope {
  std::uint64_t defaults = 0;
  std::uint64_t structOwner = 0;
  bool udas = true;
};

// Creates one parameter type after previous and gives it its attributes,
// initial value, user-defined attributes and STRUCT data type; *para gets it.
// The record is left open with byte 170 cleared for codes 34 and 35.
Fail paraTypeMake(std::uint16_t t, std::uint64_t owner, std::uint64_t previous, VarSpec& s, const VarScope& scope,
                  const VarAt& at, std::uint64_t* para);

// The internal operations; each records its empty result under its own id,
// runs in the caller's transaction and ends with RES_OK at 4095.
std::uint64_t iec_PrivStructTypeCreate(std::uint16_t t, std::uint64_t owner, const IecStructElement* first,
                                       std::uint64_t* newDataType, std::uint8_t* depth);
std::uint64_t iec_PrivUdasApply(std::uint16_t t, std::uint64_t object, const IecUda* first, std::int32_t passFlag);
std::uint64_t iec_PrivBlockTypeTaskListSet(std::uint16_t t, std::uint64_t blockType, const IecTaskName* first);

// The codes a STRUCT creation passes on.
inline constexpr std::initializer_list<std::uint32_t> kStructCodes = {110,   SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, RES_OUT_OF_RANGE, RES_NAME_IN_USE,
                                                                      SRV_NAME_TOO_LONG, RES_CHART_LEVEL_REFUSED, RES_VALUE_SYNTAX, RES_STRING_LENGTH_REFUSED, RES_TEXT_TOO_LONG};

}  // namespace talvex::iec
