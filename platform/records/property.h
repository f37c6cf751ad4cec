// PropertyRecord: the property object of a chart, chart body or CPU.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::property {

inline constexpr std::uint16_t kKind = OK_PROPERTY;  // number chosen by this library

inline constexpr Text text{402, 256};  // the owner's comment
inline constexpr Text author{658, 40};  // the owner's author (a chart's, from its creation)

inline constexpr std::size_t kSize = roundSize(698);  // largest offset + width in use
static_assert(author.end() <= kSize);

}  // namespace talvex::rec::property
