// PoolMemberRecord: the object that holds the resource of a pool operand of an
// SFC type's instance (the state object of its resource): the pool entry it
// stands for.
#pragma once

#include "record_access.h"

namespace talvex::rec::pool_member {

// kind not fixed

inline constexpr Id poolEntry{112};  // the entry of the pool whose slot holds it

inline constexpr std::size_t kSize = roundSize(120);  // largest offset + width in use
static_assert(poolEntry.end() <= kSize);

}  // namespace talvex::rec::pool_member
