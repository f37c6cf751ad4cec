// Y5FcRecord: a Y5 function (OK_Y5_FC).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::y5_fc {

inline constexpr std::uint16_t kKind = OK_Y5_FC;

inline constexpr U8 zelkFlag{66};
// Which of the two run resources a task's or runtime group's first run uses
// (the one whose byte is 1; its mapping results carry both).
inline constexpr U8 firstRunA{67};
inline constexpr U8 firstRunB{68};
inline constexpr U8 blockCode{78};  // copied into the related-FC entries
inline constexpr U16 number{79};    // FC number
inline constexpr U8 origin{81};
inline constexpr Stamp stamp{82};   // interface stamp of the compiled block
// The run resources of the task or runtime group the FC is generated for:
// u16 number, u16 offset, u32 length each.
inline constexpr Bytes runResourceA{88, 8};
inline constexpr Bytes runResourceB{96, 8};

// The Y5 DB that holds the block's data (0: none): the element object a
// form-2 resource names leads to it.
inline constexpr Id dataDb{112};

inline constexpr std::size_t kSize = roundSize(120);  // largest offset + width in use
static_assert(stamp.end() <= kSize && runResourceB.end() <= kSize && dataDb.end() <= kSize);

}  // namespace talvex::rec::y5_fc
