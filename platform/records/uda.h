// UdaRecord: a user-defined attribute of an object (OK_UDA), keyed by its name
// under the object (KK_UDA).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::uda {

inline constexpr std::uint16_t kKind = OK_UDA;

inline constexpr Text name{8, 24};
inline constexpr Text value{32, 254};

inline constexpr std::size_t kSize = roundSize(286);  // largest offset + width in use
static_assert(value.end() <= kSize);

}  // namespace talvex::rec::uda
