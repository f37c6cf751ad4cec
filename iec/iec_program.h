// What the program-side writers share: the IEC kind of an object, the veto
// hooks, the checks of the caller's variable trees, and the insertion of one
// chart interface variable with its structure elements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include <morrin/iec/iec.h>
#include <morrin/charts/placement.h>
#include <morrin/client/selection.h>
#include <morrin/core/versions.h>

#include "iec_types.h"

namespace talvex::iec {

// Where the program-side writers refuse a caller's text (no terminator, or
// longer than its width) and a variable tree (a list that comes back to an
// element, or structures nested too deep).
inline constexpr std::uint16_t kBadTextAt = 91;
inline constexpr std::uint16_t kBadTreeAt = 92;

// The IEC kind of an object (srv_IecObjectTypeGet); a failure is the callee's.
Fail iecKindOf(std::uint16_t t, std::uint64_t id, std::int32_t* kind, std::uint16_t at);

// A listener's answer to a veto hook: 1 stops (RES_STOPPED), 2 aborts
// (RES_ABORTED), any other non-zero answer is RES_INVALID_VALUE; each at its
// location.
struct VetoAt {
  std::uint16_t stopped, aborted, invalid;
};
// OES_ObjectCreate for a new object below parent, when the CPU's listeners
// handle it.
Fail vetoCreate(std::uint16_t t, std::uint64_t cpu, std::uint64_t parent, std::uint64_t object, const VetoAt& at);
// OES_ObjectDelete before an object goes.
Fail vetoDelete(std::uint16_t t, std::uint64_t cpu, std::uint64_t object, const VetoAt& at);

// Whether a list never comes back to an element (its length is not bounded
// here: the insertion counts the elements of a level).
template <typename T>
bool listAcyclic(const T* head) {
  const T* slow = head;
  const T* fast = head;
  while (fast && fast->next) {
    fast = fast->next->next;
    slow = slow->next;
    if (fast == slow) return false;
  }
  return true;
}

// Whether an element tree is sound: no list comes back to an element, no
// structure nests deeper than IEC_VAR_DEPTH_MAX levels (level: the level of
// the list's elements, the variable being level 1), and at most kTreeMax
// elements are met in all.
inline constexpr std::size_t kTreeMax = std::size_t{1} << 20;
bool elementsSound(const IecVarElementRecord* head, int level, std::size_t* seen);
// The same for a list of chart variables and their elements.
bool textsSound(const IecChartInVarRecord& v);
bool textsSound(const IecChartOutVarRecord& v);
template <typename Var>
bool varsSound(const Var* head, std::size_t* seen) {
  if (!listAcyclic(head)) return false;
  for (const Var* v = head; v; v = v->next) {
    if (++*seen > kTreeMax || !textsSound(*v)) return false;
    if (v->typeCode == IEC_CODE_STRUCT && !elementsSound(v->elements, 2, seen)) return false;
  }
  return true;
}

// One chart interface variable (or structure element) as the insertion takes
// it: padded copies of the caller's texts and its values.
struct ChartVar {
  char name[26]{};
  char comment[81]{};
  char value[257]{};
  char typeText[257]{};
  std::int32_t typeCode = 0;
  std::uint16_t length = 0;
  const IecVarElementRecord* elements = nullptr;
  std::int32_t direction = 0;  // 1 input, 2 output, 3 in-out; 0 a structure element
  bool flagsGiven = false;     // the flags record carries flag1 and flag2
  std::int32_t flag1 = 0, flag2 = 0;
  bool attrsGiven = false;  // the attribute record carries attr1 and attr2
  std::int32_t attr1 = 0, attr2 = 0;
};
// The copies of a caller's records; false for a text without terminator or
// longer than its field allows.
bool chartVarFrom(const IecChartInVarRecord& v, std::int32_t direction, ChartVar* out);
bool chartVarFrom(const IecChartOutVarRecord& v, ChartVar* out);
bool chartVarFrom(const IecVarElementRecord& v, ChartVar* out);

// Where the insertion of one variable records its failures, and how it maps
// the server's "name taken" answer of the check.
struct InsertAt {
  bool takenAsInUse;  // 0x10003 of the check becomes 0x10020 at 31 (else it is passed on)
};
// Inserts one variable into a chart body after position (0: at the end of the
// body's interface) with its structure elements; *item gets it. defaults: the
// object whose data type defaults are asked for.
Fail chartVarInsert(std::uint16_t t, std::uint64_t body, std::uint64_t position, const ChartVar& v,
                    std::uint64_t defaults, const InsertAt& at, std::uint64_t* item);

// The internal operation that inserts one level of a structure's elements
// under the structured variable (and recurses); records under its own id and
// ends with RES_OK at 4095.
std::uint64_t iec_PrivJixVarsInsert(std::uint16_t t, std::uint64_t structured, const IecVarElementRecord* first);

// The codes a structure's insertion passes on.
inline constexpr std::initializer_list<std::uint32_t> kElementCodes = {
    SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, RES_OUT_OF_RANGE, RES_NAME_IN_USE, SRV_NAME_TOO_LONG, RES_CHART_LEVEL_REFUSED, RES_VALUE_SYNTAX, RES_STRING_LENGTH_REFUSED, RES_TEXT_TOO_LONG, 0x1025A, 0x1025B, 110};

}  // namespace talvex::iec
