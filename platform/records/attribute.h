// AttributeRecord: a named attribute of an object (OK_ATTRIBUTE), keyed by its
// name under the object (KK_ATTRIBUTE).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::attribute {

inline constexpr std::uint16_t kKind = OK_ATTRIBUTE;

inline constexpr Text name{8, 64};
inline constexpr Text value{72, 256};

inline constexpr std::size_t kSize = roundSize(328);  // largest offset + width in use
static_assert(value.end() <= kSize);

}  // namespace talvex::rec::attribute
