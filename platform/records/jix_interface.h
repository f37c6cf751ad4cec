// JixInterfaceRecord: the interface object of a Jix chart (jix_body::interfaceId) as the
// parameter-type length and geometry readers see it. The same object is a block type
// (block_type.h); these bytes lie beside the block-type fields, not on them.
#pragma once

#include "record_access.h"

namespace talvex::rec::jix_interface {

// kind not fixed

inline constexpr U8 paraTypeLen2{38};  // second parameter-type length byte (tested after the first)
inline constexpr U8 paraTypeLen1{47};  // first parameter-type length byte
inline constexpr U16 geomA1{52};       // geometry words
inline constexpr U16 geomA2{54};
inline constexpr U16 geomA3{56};
inline constexpr U16 geomB1{58};
inline constexpr U16 geomB2{60};
inline constexpr U16 geomB3{62};

inline constexpr std::size_t kSize = roundSize(64);  // largest offset + width in use
static_assert(geomB3.end() <= kSize);

}  // namespace talvex::rec::jix_interface
