// Block-type helpers for the server's other files.
#pragma once

#include <cstdint>

namespace talvex::morrin {

// The number of a Y5 resource object (FB, FC, SFB, SFC); RES_INVALID_VALUE for
// other objects.
std::uint32_t resourceNumber(std::uint16_t t, std::uint64_t resource, std::uint16_t* number);

// Counts the parameter types of a block type anew (counters, visible pins,
// longest names); nothing for a STRUCT type.
std::uint32_t typeCountersUpdate(std::uint16_t t, std::uint64_t type);
// Counts the parameters of a block anew into its record (pins and the
// parameter-type length bytes).
std::uint32_t blockCountersUpdate(std::uint16_t t, std::uint64_t block);

}  // namespace talvex::morrin
