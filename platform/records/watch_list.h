// WatchListRecord: a watch list (OK_WATCH_LIST).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::watch_list {

inline constexpr std::uint16_t kKind = OK_WATCH_LIST;

inline constexpr Text name{37, 24};
inline constexpr U16 elementCount{62};  // written in place

inline constexpr std::size_t kSize = roundSize(64);  // largest offset + width in use
static_assert(elementCount.end() <= kSize);

}  // namespace talvex::rec::watch_list
