// OperandObjectRecord: the operand (mapping) object of a global variable. What follows
// the area code depends on it.
#pragma once

#include "record_access.h"

namespace talvex::rec::operand_object {

// kind not fixed

inline constexpr U8 area{87};        // area code 0..12 (resource kind)
inline constexpr U16 areaWord1{88};  // areas 1..12
inline constexpr U16 areaWord2{90};  // areas 1..6
inline constexpr U8 areaByte1{92};   // areas 1..6
inline constexpr U8 areaByte2{93};   // areas 1..3
inline constexpr U16 areaWord3{93};  // area 4 (in place of areaByte2)
inline constexpr U8 areaByte3{95};   // area 4

inline constexpr std::size_t kSize = roundSize(96);  // largest offset + width in use
static_assert(areaByte3.end() <= kSize);

}  // namespace talvex::rec::operand_object
