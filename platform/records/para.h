// ParaRecord: a parameter (pin) of a block (OK_PARA).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::para {

inline constexpr std::uint16_t kKind = OK_PARA;

inline constexpr Id structRef{19};     // non-zero when the parameter has elements
inline constexpr U8 changeCount{167};  // incremented by uploads, wraps 255 -> 0
inline constexpr U8 plugSecond{169};   // reported as the plug's second word
inline constexpr U8 plugFirst{170};    // reported as the plug's first word
// Flag byte. Masked with 0x97: 0x04 wired input whose value cannot be set,
// 0x01 value taken from the parameter type, 0x02 holds a value of its own.
inline constexpr U8 flags{175};
inline constexpr Id paraTypeId{232};
inline constexpr Text value{240, 256};  // the value as stored (IEC notation, srv_ValueGet)

inline constexpr std::size_t kSize = roundSize(496);  // largest offset + width in use
static_assert(value.end() <= kSize);

}  // namespace talvex::rec::para
