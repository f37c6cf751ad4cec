// EquipPropTypeRecord: an equipment property type (OK_EQUIP_PROP_TYPE).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::equip_prop_type {

inline constexpr std::uint16_t kKind = OK_EQUIP_PROP_TYPE;

inline constexpr U8 dataType{112};  // data type code
inline constexpr Text name{145, 24};

inline constexpr std::size_t kSize = roundSize(169);  // largest offset + width in use
static_assert(name.end() <= kSize);

}  // namespace talvex::rec::equip_prop_type
