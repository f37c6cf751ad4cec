// What the server's other files use of the Q2 program's mapping objects.
#pragma once

#include <cstdint>

#include "morrin/runtime/mapping.h"

namespace talvex::morrin {

// The first child over LK_RESOURCE_OWNER of a kind (an object's map of that
// kind), or 0.
std::uint32_t mapOfKind(std::uint16_t t, std::uint64_t object, std::uint16_t kind, std::uint64_t* map);

// The mapping results of an object of a Q2 program from its map
// (q2_program.h tells the fields); filled false, m untouched, when the object
// has no Q2 map. kind: the object's kind, as the caller looked it up.
std::uint32_t q2MappingFill(std::uint16_t t, std::uint64_t object, std::uint16_t kind, SrvMappingResults* m,
                            bool* filled);

// The configuration text of a program's Q2 mapping object: length bytes
// (at most 1,501; RES_INVALID_VALUE above) stored, the rest of the field
// zero; count bytes of it read back.
std::uint32_t q2ConfigTextSet(std::uint16_t t, std::uint64_t map, std::uint32_t length, const char* text);
std::uint32_t q2ConfigTextGet(std::uint16_t t, std::uint64_t map, std::uint32_t count, char* text);

}  // namespace talvex::morrin
