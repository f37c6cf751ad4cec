// Helpers the server's declaration files share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talvex::morrin {

// Creates a folder of a kind under a pool over LK_DECL_FOLDER; RES_EXISTS when
// the pool has one of that kind, RES_WRONG_KIND when pool is none.
std::uint32_t declFolderCreate(std::uint16_t t, std::uint64_t pool, std::uint16_t kind, std::uint64_t* folder);

// The pool of an object's project (a declaration: the pool it belongs to);
// 0 when the project has none.
std::uint32_t poolOf(std::uint16_t t, std::uint64_t object, std::uint64_t* pool);

// The enumeration type whose values an owner has (see declarations.h): type
// when not 0, else the owner's own or bound type. SRV_UDA_NOT_FOUND when the
// owner has none.
// The enumeration type an object's binding names (a parameter without binding
// of its own: its parameter type's); SRV_UDA_NOT_FOUND when it has none.
std::uint32_t boundEnumType(std::uint16_t t, std::uint64_t object, std::uint64_t* type);

std::uint32_t enumTypeOf(std::uint16_t t, std::uint64_t owner, std::uint64_t type, std::uint64_t* out);

}  // namespace talvex::morrin
