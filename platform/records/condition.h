// ConditionRecord: the condition of a transition or trigger (OK_CONDITION); only its
// kind is read.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::condition {

inline constexpr std::uint16_t kKind = OK_CONDITION;

// only the kind at offset 0 is read

inline constexpr std::size_t kSize = roundSize(2);  // largest offset + width in use
static_assert(kind.end() <= kSize);

}  // namespace talvex::rec::condition
