// CpuRecord: a CPU (OK_CPU); its replication is its program (program.h).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::cpu {

inline constexpr std::uint16_t kKind = OK_CPU;

// +245: the forcing byte lives in ProgramRecord +245 (program::forcingSupported).
inline constexpr Id defaultTask{263};
inline constexpr Id defaultPosition{271};  // default position object
inline constexpr Text name{401, 24};
inline constexpr U8 family{449};           // CpuFamily (CF_)
inline constexpr U8 library{450};          // 1: the CPU is a library (srv_IsLibraryObject)

inline constexpr std::size_t kSize = roundSize(451);  // largest offset + width in use
static_assert(library.end() <= kSize);

}  // namespace talvex::rec::cpu
