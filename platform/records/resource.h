// ResourceRecord: the resource object of a CPU (srv_ResrcIdFromNeighbourIdGet).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::resource {

inline constexpr std::uint16_t kKind = OK_RESOURCE;  // number chosen by this library

inline constexpr U8 auditTrail{261};      // audit-trail flag
inline constexpr U16 esUpdateCycle{282};  // ES updating cycle (0 reads as 20)
inline constexpr Id lastWatchList{480};   // watch list used last
inline constexpr U8 zelkMode{488};        // central editing mode of a Y5 controller (0 off)
inline constexpr U8 ikConsistency{489};   // inter-controller consistency switch (0 or 1)
inline constexpr U32 alarmCounter{490};   // alarm messages of the CPU's blocks

inline constexpr std::size_t kSize = roundSize(494);  // largest offset + width in use
static_assert(alarmCounter.end() <= kSize);

}  // namespace talvex::rec::resource
