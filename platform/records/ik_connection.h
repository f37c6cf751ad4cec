// IkConnectionRecord: an end of an inter-controller connection (OK_IK_CONNECTION).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::ik_connection {

inline constexpr std::uint16_t kKind = OK_IK_CONNECTION;

inline constexpr U16 number2{171};        // connection number (second)
inline constexpr U16 number1{173};        // connection number (first)
inline constexpr U8 sending{175};         // source side
inline constexpr U8 receiving{176};       // sink side
inline constexpr U16 blockValue{177};     // copied into each block
inline constexpr Id fallbackSource{240};  // reported as source when the partner end is missing
// The head of the object's MappingResults (mapped, kind, 14 entries of 16
// bytes from +8) as srv_IkMappingSet stored it.
inline constexpr Bytes mapping{256, 232};

inline constexpr std::size_t kSize = roundSize(488);  // largest offset + width in use
static_assert(fallbackSource.end() <= kSize && mapping.end() <= kSize);

}  // namespace talvex::rec::ik_connection
