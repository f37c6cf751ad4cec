// TextBlockRecord: a text block on a chart (OK_TEXT_BLOCK).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::text_block {

inline constexpr std::uint16_t kKind = OK_TEXT_BLOCK;

inline constexpr U16 overlapPos{35};   // overlap position
inline constexpr U16 chartNumber{37};  // chart part (sheet) it stands on
inline constexpr I32 long1{39};        // passed through
inline constexpr I32 long2{43};        // passed through
inline constexpr U16 textLength{47};
inline constexpr U16 value1{49};       // passed through
inline constexpr U16 value2{51};       // passed through
inline constexpr U16 posX{53};
inline constexpr U16 posY{55};
inline constexpr U8 posUndefined{57};  // cleared on copy
inline constexpr U8 textByte{59};      // passed through
inline constexpr Text text{60, 50};
inline constexpr U16 value3{110};      // passed through

inline constexpr std::size_t kSize = roundSize(112);  // largest offset + width in use
static_assert(value3.end() <= kSize);

}  // namespace talvex::rec::text_block
