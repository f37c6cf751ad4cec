// WatchListElementRecord: an element of a watch list (its child over link 26).
#pragma once

#include "record_access.h"

namespace talvex::rec::watch_list_element {

// Object kind of an element: a number chosen by this library, next to the
// other chosen kinds of kinds.h (120..123).
inline constexpr std::uint16_t kKind = 124;

inline constexpr U8 flag{55};
inline constexpr Id objectId{56};  // watched object

inline constexpr std::size_t kSize = roundSize(64);  // largest offset + width in use
static_assert(objectId.end() <= kSize);

}  // namespace talvex::rec::watch_list_element
