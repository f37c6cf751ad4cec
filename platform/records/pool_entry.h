// PoolEntryRecord: an entry of a pool: child of a pool FB or of an instance pool object,
// also the pool representative.
#pragma once

#include "record_access.h"

namespace talvex::rec::pool_entry {

// kind not fixed

inline constexpr U8 flag{778};
inline constexpr Text name{779, 24};
inline constexpr Id dbId{867};   // the entry's DB
inline constexpr U16 slot{875};  // slot index

inline constexpr std::size_t kSize = roundSize(877);  // largest offset + width in use
static_assert(slot.end() <= kSize);

}  // namespace talvex::rec::pool_entry
