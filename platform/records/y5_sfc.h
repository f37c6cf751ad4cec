// Y5SfcRecord: a Y5 SFC resource (OK_Y5_SFC).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::y5_sfc {

inline constexpr std::uint16_t kKind = OK_Y5_SFC;

inline constexpr U8 attrByte{37};  // reported widened in the resource attributes
inline constexpr U16 number{38};   // SFC number

// The Y5 DB that holds the block's data (0: none): the element object a
// form-2 resource names leads to it.
inline constexpr Id dataDb{112};

inline constexpr std::size_t kSize = roundSize(120);  // largest offset + width in use
static_assert(number.end() <= kSize && dataDb.end() <= kSize);

}  // namespace talvex::rec::y5_sfc
