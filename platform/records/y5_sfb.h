// Y5SfbRecord: a Y5 system function block (OK_Y5_SFB), the mapping object of an SFB
// block type.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::y5_sfb {

inline constexpr std::uint16_t kKind = OK_Y5_SFB;

inline constexpr Stamp alarmStamp{87};  // alarm-modification stamp
inline constexpr U16 number{93};        // SFB number

// The Y5 DB that holds the block's data (0: none): the element object a
// form-2 resource names leads to it.
inline constexpr Id dataDb{112};

inline constexpr std::size_t kSize = roundSize(120);  // largest offset + width in use
static_assert(number.end() <= kSize && dataDb.end() <= kSize);

}  // namespace talvex::rec::y5_sfb
