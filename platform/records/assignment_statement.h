// AssignmentStatementRecord: an assignment statement of SFC logic (OK_ASSIGNMENT_STATEMENT).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::assignment_statement {

inline constexpr std::uint16_t kKind = OK_ASSIGNMENT_STATEMENT;

inline constexpr U8 qualifier{55};  // statement attribute

inline constexpr std::size_t kSize = roundSize(56);  // largest offset + width in use
static_assert(qualifier.end() <= kSize);

}  // namespace talvex::rec::assignment_statement
