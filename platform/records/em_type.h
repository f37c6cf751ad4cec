// EmTypeRecord: the EM type of a block type (OK_EM_TYPE): its default
// control-strategy number and the names of its contact block types.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::em_type {

inline constexpr std::uint16_t kKind = OK_EM_TYPE;

inline constexpr I32 defaultCs{8};        // position among the control strategies; 0 none
inline constexpr U16 contactCount{12};
inline constexpr std::size_t kContactMax = 16;
// Contact block-type name i (24 characters) at 16 + 25 * i.
constexpr Text contactName(std::size_t i) { return Text{16 + 25 * i, 24}; }

inline constexpr std::size_t kSize = roundSize(16 + 25 * kContactMax);
static_assert(contactName(kContactMax - 1).end() <= kSize);

}  // namespace talvex::rec::em_type
