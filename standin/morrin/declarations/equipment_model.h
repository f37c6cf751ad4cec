// What the server's descriptor conversions need of the equipment properties.
#pragma once

#include <cstdint>

#include "talvex/gl_records.h"

namespace talvex::morrin {

// The properties folder a descriptor of type SRV_OD_TYPE_EQUIP_PROPS_FOLDER
// names: known by its descriptor, or made now for a host object whose parent
// (its plant object, asked of the host's model) has none yet. Answers
// DOTS_NO_REPRESENTATIVE for a descriptor of no such folder, RES_EXISTS when
// the plant object has another folder.
std::uint32_t equipPropsFolderOfOd(std::uint16_t t, const OD& od, std::uint64_t* folder);
// The host descriptor a properties folder was made for.
std::uint32_t equipPropsFolderOd(std::uint16_t t, std::uint64_t folder, OD* od);

}  // namespace talvex::morrin
