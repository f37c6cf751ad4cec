// Block-type helpers for the server's other files.
#pragma once

#include <cstdint>

namespace talvex::morrin {

// The number of a Y5 resource object (FB, FC, SFB, SFC); RES_INVALID_VALUE for
// other objects.
std::uint32_t resourceNumber(std::uint16_t t, std::uint64_t resource, std::uint16_t* number);

}  // namespace talvex::morrin
