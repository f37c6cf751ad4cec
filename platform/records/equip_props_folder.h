// EquipPropsFolderRecord: the properties folder of a plant object
// (OK_EQUIP_PROPS_FOLDER), the database's side of a host object.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::equip_props_folder {

inline constexpr std::uint16_t kKind = OK_EQUIP_PROPS_FOLDER;

// Kept by this server (offsets of its own choice): the six integers of the
// host object's descriptor and of its plant object's.
inline constexpr std::size_t kOwnOd = 16;
inline constexpr std::size_t kPlantOd = 40;

inline constexpr std::size_t kSize = roundSize(64);  // largest offset + width in use

}  // namespace talvex::rec::equip_props_folder
