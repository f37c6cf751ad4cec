// Q2MappingRecord: the Q2 mapping object of a program (OK_Q2_MAPPING_RESULTS).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::q2_mapping {

inline constexpr std::uint16_t kKind = OK_Q2_MAPPING_RESULTS;

inline constexpr U8 runtimeOpt{177};    // runtime optimisation
inline constexpr U16 rangeAux{178};     // cleared whenever the number range is set
inline constexpr U16 numberRange{180};  // size of the number range
inline constexpr Stamp genDate{444};    // generation date
inline constexpr U16 configWord{474};
inline constexpr U32 configValue{476};
// The configuration text (srv_VarStringSet): kConfigText bytes after the
// fixed fields, kept whole whatever text they hold.
inline constexpr std::uint32_t kConfigText = 1501;
inline constexpr Bytes configText{480, kConfigText};

inline constexpr std::size_t kSize = roundSize(480 + kConfigText);  // largest offset + width in use
static_assert(configText.end() <= kSize);

}  // namespace talvex::rec::q2_mapping
