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

inline constexpr std::size_t kSize = roundSize(480);  // largest offset + width in use
static_assert(configValue.end() <= kSize);

}  // namespace talvex::rec::q2_mapping
