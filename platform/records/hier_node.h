// HierNodeRecord: a hierarchy folder (OK_HIER_NODE).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::hier_node {

inline constexpr std::uint16_t kKind = OK_HIER_NODE;

inline constexpr Text name{255, 24};
inline constexpr Text comment{319, 80};

inline constexpr std::size_t kSize = roundSize(399);  // largest offset + width in use
static_assert(comment.end() <= kSize);

}  // namespace talvex::rec::hier_node
