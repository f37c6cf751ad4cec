// Q2DestBlockPropsRecord: the Q2 destination-block properties of a Jix chart
// (OK_Q2_DEST_BLOCK_PROPS), below the chart's type object.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::q2_dest_block_props {

inline constexpr std::uint16_t kKind = OK_Q2_DEST_BLOCK_PROPS;

inline constexpr Text text1{103, 24};
inline constexpr Text text3{151, 80};
inline constexpr Text text4{311, 256};
inline constexpr Stamp value1{823};  // copied whole
inline constexpr Stamp value2{829};  // copied whole
inline constexpr Text text2{835, 24};

inline constexpr std::size_t kSize = roundSize(859);  // largest offset + width in use
static_assert(text2.end() <= kSize);

}  // namespace talvex::rec::q2_dest_block_props
