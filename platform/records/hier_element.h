// HierElementRecord: a hierarchy element (OK_HIER_ELEMENT).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::hier_element {

inline constexpr std::uint16_t kKind = OK_HIER_ELEMENT;

inline constexpr Text name{467, 22};
inline constexpr Text comment{555, 80};
inline constexpr U8 elementKind{715};
inline constexpr Bytes path{716, 259};  // copied in and out whole

inline constexpr std::size_t kSize = roundSize(975);  // largest offset + width in use
static_assert(path.end() <= kSize);

}  // namespace talvex::rec::hier_element
