// The controller resource of a CPU (srv_ResrcIdFromNeighbourIdGet) is the
// CPU's program: its resource fields live in ProgramRecord (program.h). The
// names here are those fields, for the readers that work on "the resource".
#pragma once

#include "program.h"

namespace talvex::rec::resource {

inline constexpr std::uint16_t kKind = program::kKind;

inline constexpr auto auditTrail = program::auditTrail;
inline constexpr auto esUpdateCycle = program::esUpdateCycle;
inline constexpr auto lastWatchList = program::lastWatchList;
inline constexpr auto zelkMode = program::zelkMode;
inline constexpr auto ikConsistency = program::ikConsistency;
inline constexpr auto alarmCounter = program::alarmCounter;

inline constexpr std::size_t kSize = program::kSize;

}  // namespace talvex::rec::resource
