// Which family of interface items an object belongs to, for the server's
// item files.
#pragma once

#include <cstdint>

namespace talvex::morrin {

enum class ItemFamily {
  None,   // no parameter and no parameter type
  Type,   // a parameter type of a block type or STRUCT type
  Jix,    // a parameter directly under a Jix chart body
  Sfc,    // a parameter under an SFC chart body, a block or a parameter
  Stray,  // a parameter under anything else (or nothing)
};

// The family of an item: 0, or the error id of a failed read.
std::uint32_t itemFamily(std::uint16_t t, std::uint64_t item, ItemFamily* family);

// Lays the attributes stored on an item over its ParaAttributes record.
std::uint32_t itemAttributesOverlay(std::uint16_t t, std::uint64_t item, void* attributes);

}  // namespace talvex::morrin
