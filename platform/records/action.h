// ActionRecord: an action of a step or sequence (OK_ACTION).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::action {

inline constexpr std::uint16_t kKind = OK_ACTION;

inline constexpr U16 changeCount{101};  // change counter of the root logic element
inline constexpr U8 osRelevant{118};    // 1: the action's logic is relevant for the operator station (our choice)
inline constexpr U8 actionKind{119};    // step: 1 initial, 2 processing, 3 termination; 5, 6 sequence

inline constexpr std::size_t kSize = roundSize(120);  // largest offset + width in use
static_assert(actionKind.end() <= kSize);

}  // namespace talvex::rec::action
