// ResourceRecord: the resource object of a CPU (srv_ResrcIdFromNeighbourIdGet).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::resource {

inline constexpr std::uint16_t kKind = OK_RESOURCE;  // number chosen by this library

inline constexpr U8 auditTrail{261};      // audit-trail flag
inline constexpr U16 esUpdateCycle{282};  // ES updating cycle (0 reads as 20)
inline constexpr Id lastWatchList{480};   // watch list used last

inline constexpr std::size_t kSize = roundSize(488);  // largest offset + width in use
static_assert(lastWatchList.end() <= kSize);

}  // namespace talvex::rec::resource
