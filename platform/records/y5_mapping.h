// Y5MappingRecord: the Y5 mapping object of a program (OK_Y5_MAPPING_RESULTS).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::y5_mapping {

inline constexpr std::uint16_t kKind = OK_Y5_MAPPING_RESULTS;

inline constexpr U8 byte121{121};         // cleared when loading mode is switched on
inline constexpr U8 upload{173};          // upload byte
inline constexpr Stamp loadStamp{192};    // generation stamp at the moment of loading
inline constexpr U8 loadingModeOff{198};  // loading mode, stored inverted
inline constexpr U8 codeGenModeOff{205};  // code-generation mode, stored inverted
inline constexpr U16 rangeA{206};         // number-range fields, reset with the ranges
inline constexpr U16 rangeB{208};
inline constexpr U16 blockLow{210};       // block numbers, range 1
inline constexpr U16 blockHigh{212};
inline constexpr U16 fcLow{214};          // FC-number range
inline constexpr U16 fcHigh{216};
inline constexpr Bytes genDate{218, 6};   // generation date: three big-endian words
inline constexpr Stamp symbolTableStamp{224};  // modification stamp of the symbol table
inline constexpr Stamp blockFolderStamp{230};  // modification stamp of the block folder
inline constexpr Id interpreterFb{236};        // the program's SFC interpreter FB (an SFB), 0 none

inline constexpr std::size_t kSize = roundSize(244);  // largest offset + width in use
static_assert(interpreterFb.end() <= kSize);

}  // namespace talvex::rec::y5_mapping
