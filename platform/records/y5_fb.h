// Y5FbRecord: a Y5 function block (OK_Y5_FB), the mapping object of an FB block type.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::y5_fb {

inline constexpr std::uint16_t kKind = OK_Y5_FB;

inline constexpr U8 zelkFlag{188};
inline constexpr Stamp alarmStamp{199};  // alarm-modification stamp
inline constexpr U16 number{206};        // FB number
inline constexpr U8 origin{209};
inline constexpr Stamp stamp{210};       // interface stamp of the compiled block

// The Y5 DB that holds the block's data (0: none): the element object a
// form-2 resource names leads to it.
inline constexpr Id dataDb{112};

inline constexpr std::size_t kSize = roundSize(216);  // largest offset + width in use
static_assert(stamp.end() <= kSize && dataDb.end() <= kSize);

}  // namespace talvex::rec::y5_fb
