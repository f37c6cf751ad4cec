// The user-defined attribute store, for the server's other files.
#pragma once

#include <cstdint>

namespace talvex::morrin {

// The attribute of an object by name: 0 with its id in *id (0 when the object
// has none of that name), or the failed look-up's error id.
std::uint32_t udaLookup(std::uint16_t t, std::uint64_t object, const char* name, std::uint64_t* id);
// The attribute of an object by name, or 0 (for filters, which can only
// answer yes or no: a failed look-up is noted, noteFailure).
std::uint64_t udaFind(std::uint16_t t, std::uint64_t object, const char* name);
// Removes every attribute of an object (before the object goes).
std::uint32_t deleteUdas(std::uint16_t t, std::uint64_t object);

}  // namespace talvex::morrin
