// Y5FcRecord: a Y5 function (OK_Y5_FC).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::y5_fc {

inline constexpr std::uint16_t kKind = OK_Y5_FC;

inline constexpr U8 zelkFlag{66};
inline constexpr U8 blockCode{78};  // copied into the related-FC entries
inline constexpr U16 number{79};    // FC number
inline constexpr U8 origin{81};
inline constexpr Stamp stamp{82};   // interface stamp of the compiled block

// The Y5 DB that holds the block's data (0: none): the element object a
// form-2 resource names leads to it.
inline constexpr Id dataDb{112};

inline constexpr std::size_t kSize = roundSize(120);  // largest offset + width in use
static_assert(stamp.end() <= kSize && dataDb.end() <= kSize);

}  // namespace talvex::rec::y5_fc
