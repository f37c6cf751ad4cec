// Helpers the server's Y5 files share: record sizes, numbers and key lists of
// the compiled blocks of a Y5 program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "morrin/core/y5_block_records.h"

namespace talvex::morrin {

#pragma GCC visibility push(hidden)  // shared inside the server library only
// The resource kind (SRV_RESOURCE_FB, _FC, _SFB, _SFC) of a compiled block
// kind that a block type is mapped onto; 0 for others.
std::int32_t resourceKindOf(std::uint16_t objectKind);
#pragma GCC visibility pop
// The program an object names (itself or a CPU's replication): 0 or the
// error id (RES_WRONG_KIND for any other object).
std::uint32_t y5ProgramGet(std::uint16_t t, std::uint64_t object, std::uint64_t* program);
// The byte size of a value of a data type (0 for a bit; a type of its own
// length: that length when it fits a byte, else 0).
std::uint8_t sizeOfType(std::uint16_t dataType, std::int16_t length);
// Keys a block under the program by its number (text and data).
std::uint32_t y5NumberKeySet(std::uint16_t t, std::uint64_t program, std::uint16_t keyKind, std::uint16_t number,
                             std::uint64_t block);
// Removes the number key of a compiled block under its program (before the
// block is deleted); nothing for unkeyed kinds or a block without its key.
std::uint32_t y5NumberKeyRemove(std::uint16_t t, std::uint64_t block);
// The compiled blocks an SFC body is mapped onto besides its own resource
// (srv_Y5SfcBodyMappingSet, sfc_gen.h), 0 where none is set. They are kept as
// named attributes of the body.
constexpr const char* kBodyMapNames[3] = {"Y5_map24", "Y5_map40", "Y5_map56"};
std::uint32_t sfcBodyMappingIds(std::uint16_t t, std::uint64_t body, std::uint64_t ids[3]);
// The ids of a key list in key order: 0 or the error id of the walk.
std::uint32_t keysGet(std::uint16_t t, std::uint64_t owner, std::uint16_t keyKind, std::vector<std::uint64_t>* ids);

}  // namespace talvex::morrin
