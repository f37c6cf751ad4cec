// Y5DestBlockPropsRecord: the Y5 destination-block properties of a Jix chart
// (OK_Y5_DEST_BLOCK_PROPS), below the chart's type object.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::y5_dest_block_props {

inline constexpr std::uint16_t kKind = OK_Y5_DEST_BLOCK_PROPS;

inline constexpr U8 flagA{161};
inline constexpr U8 flagB{162};
inline constexpr U8 flagC{163};
inline constexpr U16 value16{164};
inline constexpr Text text8{166, 8};
inline constexpr Text text40{182, 40};
inline constexpr Text text51{262, 51};
inline constexpr Text text24{364, 24};
inline constexpr U8 flagD{412};

inline constexpr std::size_t kSize = roundSize(413);  // largest offset + width in use
static_assert(flagD.end() <= kSize);

}  // namespace talvex::rec::y5_dest_block_props
