// IkObjectRecord: an inter-controller communication object (OK_IK_OBJECT).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::ik_object {

inline constexpr std::uint16_t kKind = OK_IK_OBJECT;

inline constexpr U16 number2{250};  // connection number (second)
inline constexpr U16 number1{252};  // connection number (first)

inline constexpr std::size_t kSize = roundSize(254);  // largest offset + width in use
static_assert(number1.end() <= kSize);

}  // namespace talvex::rec::ik_object
