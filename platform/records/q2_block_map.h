// Q2BlockMapRecord: the mapping object of a Q2 run-sequence element (OK_Q2_BLOCK_MAP).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::q2_block_map {

inline constexpr std::uint16_t kKind = OK_Q2_BLOCK_MAP;

inline constexpr U16 bp1Part16{44};  // first breakpoint id
inline constexpr I32 bp1Part32{46};
inline constexpr U16 bp2Part16{50};  // second breakpoint id
inline constexpr I32 bp2Part32{52};

inline constexpr std::size_t kSize = roundSize(56);  // largest offset + width in use
static_assert(bp2Part32.end() <= kSize);

}  // namespace talvex::rec::q2_block_map
