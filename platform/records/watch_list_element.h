// WatchListElementRecord: an element of a watch list (its child over link 26).
#pragma once

#include "record_access.h"

namespace talvex::rec::watch_list_element {

// kind not fixed

inline constexpr U8 flag{55};
inline constexpr Id objectId{56};  // watched object

inline constexpr std::size_t kSize = roundSize(64);  // largest offset + width in use
static_assert(objectId.end() <= kSize);

}  // namespace talvex::rec::watch_list_element
