// EquipPropTypeRecord: an equipment property type (OK_EQUIP_PROP_TYPE).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::equip_prop_type {

inline constexpr std::uint16_t kKind = OK_EQUIP_PROP_TYPE;

inline constexpr U8 dataType{112};  // data type code
inline constexpr Text name{145, 24};
// Kept by this server (offsets of its own choice):
inline constexpr Text displayName{169, 25};  // read and written whole
inline constexpr Text unit{194, 16};         // measurement unit

inline constexpr std::size_t kSize = roundSize(210);  // largest offset + width in use
static_assert(unit.end() <= kSize);

}  // namespace talvex::rec::equip_prop_type
