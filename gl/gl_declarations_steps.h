// Steps the exports of the shared declarations have in common.
#pragma once

#include <cstddef>
#include <cstdint>

#include <talvex/gl_declarations.h>

#include "gl_error.h"

namespace talvex {

constexpr std::size_t kDeclName = 16;       // names and display texts of declarations
constexpr std::size_t kDeclComment = 256;   // comments
constexpr std::size_t kDeclValueText = 256; // value texts of enumeration values

// Copies a name of at most kDeclName characters into a zeroed buffer of
// kDeclName + 1 bytes; false (the buffer left empty) for a longer one.
bool copyDeclName(char (&buffer)[kDeclName + 1], const char* name);

// Records RES_NAME_TOO_LONG at a location with the two message texts: the name
// (its first kDeclName + 1 characters) and the longest length, "16".
TvResult nameTooLong(Call& c, const char* name, std::uint16_t location);

// Walks the folders of a pool (LK_DECL_FOLDER) into *folder until one of the
// kind; found tells whether there was one. A walk failure is recorded as the
// callee's at location and returned.
TvResult declFolderFind(Call& c, std::uint64_t pool, std::uint16_t kind, std::uint64_t* folder, bool* found,
                        std::uint16_t location);

// Finds the folder of a kind in the declaration pool an object belongs to
// into *folder (0 when there is none): null output 2, the pool look-up 3,
// the walk 4, no such folder (or no pool) `missing` at 5. Ends the call.
TvResult declFolderOfObject(Call& c, std::uint64_t object, std::uint16_t kind, std::uint32_t missing,
                            std::uint64_t* folder);

// Names a new declaration through the server's complete rename: 0x1000A and
// 0x1000B pass as the export's own codes, 0x10020 gives RES_EXISTS and 0x1008D
// RES_NAME_TOO_LONG with its texts (at location); any other failure is the
// callee's at location + 1.
TvResult renameNew(Call& c, const char* name, std::uint64_t object, std::uint16_t location);

// The server's creator of a declaration folder in a pool, and of a named
// member in such a folder (enumeration types, units).
using DeclFolderCreator = std::uint64_t (*)(std::uint16_t t, std::uint64_t pool, std::uint64_t second,
                                            std::uint64_t* folder);
using DeclMemberCreator = std::uint64_t (*)(std::uint16_t t, std::uint64_t folder, std::uint64_t owner,
                                            std::uint64_t* member);

// Creates the pool's one folder of a kind and stamps it: null output 2, not a
// pool 3, walk failure 4, folder exists RES_EXISTS at 5, creator 6, stamp 7.
TvResult declFolderCreate(Call& c, std::uint64_t pool, std::uint16_t kind, DeclFolderCreator create,
                          std::uint64_t* folder);

// Creates a named member of a folder of a kind, names and stamps it: null
// arguments 2, not such a folder 3, name too long 4, creator 5, rename 6/7,
// stamp 8.
TvResult declMemberCreate(Call& c, std::uint64_t folder, std::uint16_t kind, const char* name,
                          DeclMemberCreator create, std::uint64_t* member);

// Fills an OutEnumTypeInfo from a type: its stored record, comment and
// display name. Failures are recorded at location.
TvResult enumTypeInfoFill(Call& c, std::uint64_t type, OutEnumTypeInfo* out, std::uint16_t location);

}  // namespace talvex
