// BooleanExpressionRecord: a boolean expression of SFC logic (OK_BOOLEAN_EXPRESSION).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::boolean_expression {

inline constexpr std::uint16_t kKind = OK_BOOLEAN_EXPRESSION;

inline constexpr U8 opCode{46};      // operator byte (first attribute)
inline constexpr U8 secondCode{47};  // second attribute

inline constexpr std::size_t kSize = roundSize(48);  // largest offset + width in use
static_assert(secondCode.end() <= kSize);

}  // namespace talvex::rec::boolean_expression
