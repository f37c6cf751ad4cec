// PrimExprRecord: an operand of SFC logic (OK_PRIM_EXPR).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::prim_expr {

inline constexpr std::uint16_t kKind = OK_PRIM_EXPR;

inline constexpr Id ref{3};             // reference; non-zero for a subroutine call
inline constexpr U16 attr2{154};        // second operand attribute
inline constexpr U8 attr1{156};         // first operand attribute
inline constexpr I16 typeDetail{170};   // data-type detail of a constant (second code)
inline constexpr U8 operandKind{172};   // 0..11: 4 constant, 7 textual reference, 10/11 pool
inline constexpr U16 dataType{173};     // 1 BOOL
inline constexpr Bytes value{176, 20};  // constant; zeroed before a non-constant is bound

inline constexpr std::size_t kSize = roundSize(196);  // largest offset + width in use
static_assert(value.end() <= kSize);

}  // namespace talvex::rec::prim_expr
