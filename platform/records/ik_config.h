// IkConfigRecord: an inter-controller communication configuration (OK_IK_CONFIG).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::ik_config {

inline constexpr std::uint16_t kKind = OK_IK_CONFIG;

inline constexpr Stamp sendStamp{142};
inline constexpr Stamp receiveStamp{148};
inline constexpr Id dbId{157};          // the configuration's own data block (OK_Y5_DB)
inline constexpr U16 number2{171};      // connection number (second)
inline constexpr U16 number1{173};      // connection number (first); copied into the headers
inline constexpr U8 sendFlag{175};
inline constexpr U8 receiveFlag{176};
inline constexpr U32 masterValue{177};  // copied into the master block
// The head of the object's MappingResults (mapped, kind, 14 entries of 16
// bytes from +8) as srv_IkMappingSet stored it.
inline constexpr Bytes mapping{256, 232};

inline constexpr std::size_t kSize = roundSize(488);  // largest offset + width in use
static_assert(masterValue.end() <= kSize && mapping.end() <= kSize);

}  // namespace talvex::rec::ik_config
