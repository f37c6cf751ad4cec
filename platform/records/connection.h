// ConnectionRecord: a connection of a parameter (OK_CONNECTION).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::connection {

inline constexpr std::uint16_t kKind = OK_CONNECTION;

inline constexpr Id textRefId{35};  // text object of a textual reference (0 none)
inline constexpr U8 connType{47};   // low 7 bits: connection type (9 textual reference)
inline constexpr Id otherEnd{48};   // parameter at the other end

inline constexpr std::size_t kSize = roundSize(56);  // largest offset + width in use
static_assert(otherEnd.end() <= kSize);

}  // namespace talvex::rec::connection
