// ComparisonRecord: a comparison of SFC logic (OK_COMPARISON).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::comparison {

inline constexpr std::uint16_t kKind = OK_COMPARISON;

inline constexpr Id commentRef{44};   // stored comment
inline constexpr U16 commentLen{52};  // length of the stored OS comment
inline constexpr U8 opCode{54};       // operator 1..7
inline constexpr U8 attribute{55};    // comparison attribute

inline constexpr std::size_t kSize = roundSize(56);  // largest offset + width in use
static_assert(attribute.end() <= kSize);

}  // namespace talvex::rec::comparison
