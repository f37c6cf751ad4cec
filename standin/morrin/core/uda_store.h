// The user-defined attribute store, for the server's other files.
#pragma once

#include <cstdint>

namespace talvex::morrin {

// The attribute of an object by name, or 0.
std::uint64_t udaFind(std::uint16_t t, std::uint64_t object, const char* name);
// Removes every attribute of an object (before the object goes).
std::uint32_t deleteUdas(std::uint16_t t, std::uint64_t object);

}  // namespace talvex::morrin
