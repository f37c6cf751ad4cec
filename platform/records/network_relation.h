// A network relation between two Y5 blocks (a dependency on loading): the
// block that depends, the block it depends on and the relation's state.
#pragma once

#include "record_access.h"

namespace talvex::rec::network_relation {

// The object kind of a network relation; value chosen by this library.
inline constexpr std::uint16_t kKind = 190;

inline constexpr Id first{8};    // the block that depends on the other
inline constexpr Id second{16};  // the block it depends on
inline constexpr U8 state{111};  // relation state (0 for a new relation)

inline constexpr std::size_t kSize = roundSize(112);  // largest offset + width in use
static_assert(state.end() <= kSize);

}  // namespace talvex::rec::network_relation
