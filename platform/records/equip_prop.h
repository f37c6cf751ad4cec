// EquipPropRecord: an equipment property (OK_EQUIP_PROP).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::equip_prop {

inline constexpr std::uint16_t kKind = OK_EQUIP_PROP;

inline constexpr U8 location{189};  // location mark
// Kept by this server (offsets of its own choice):
inline constexpr Text name{145, 24};
inline constexpr Text displayName{190, 25};  // read and written whole
inline constexpr Text value{215, 256};       // empty: no value

inline constexpr std::size_t kSize = roundSize(471);  // largest offset + width in use
static_assert(value.end() <= kSize);

}  // namespace talvex::rec::equip_prop
