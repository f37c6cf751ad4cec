// UnitRecord: a unit (OK_UNIT).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::unit {

inline constexpr std::uint16_t kKind = OK_UNIT;

inline constexpr Text name{205, 16};

inline constexpr std::size_t kSize = roundSize(221);  // largest offset + width in use
static_assert(name.end() <= kSize);

}  // namespace talvex::rec::unit
