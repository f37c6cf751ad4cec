// EquipPropRecord: an equipment property (OK_EQUIP_PROP).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::equip_prop {

inline constexpr std::uint16_t kKind = OK_EQUIP_PROP;

inline constexpr U8 location{189};  // location mark

inline constexpr std::size_t kSize = roundSize(190);  // largest offset + width in use
static_assert(location.end() <= kSize);

}  // namespace talvex::rec::equip_prop
