// FamilyRecord: a block-type family (OK_FAMILY).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::family {

inline constexpr std::uint16_t kKind = OK_FAMILY;

inline constexpr Text name{40, 24};
inline constexpr Text comment{88, 80};

inline constexpr std::size_t kSize = roundSize(168);  // largest offset + width in use
static_assert(comment.end() <= kSize);

}  // namespace talvex::rec::family
