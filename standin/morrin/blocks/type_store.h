// Block-type helpers for the server's other files.
#pragma once

#include <cstdint>
#include <string>

namespace talvex::morrin {

// The number of a Y5 resource object (FB, FC, SFB, SFC); RES_INVALID_VALUE for
// other objects.
std::uint32_t resourceNumber(std::uint16_t t, std::uint64_t resource, std::uint16_t* number);

// Adds a parameter type to a block type (its counters follow) or to a STRUCT
// data type, after previous (the owner: first; 0: last); its value is
// defaultValue (chart notation; null or empty: the data type's default).
// Answers as srv_ParaTypeCreate (typewrite.h). tailNameFree: a parameter
// type of the same name standing after previous does not refuse the name.
// namedType: the data type SRV_DT_NAMED (values.h) is taken as well (a Jix
// chart's interface items of a declared type).
std::uint32_t paraTypeAdd(std::uint16_t t, std::uint64_t owner, const char* name, std::uint8_t direction,
                          std::uint16_t dataType, std::uint16_t length, const char* defaultValue,
                          std::uint64_t previous, std::uint64_t* paraType, bool tailNameFree = false,
                          bool namedType = false);
// A block type made through srv_BlockTypeCreate from a name (longer than 24
// characters: 0x1008D), a type class and a comment (at most 80 characters).
std::uint64_t blockTypeMake(std::uint16_t t, std::uint64_t cpu, const char* name, std::uint8_t typeKind,
                            const char* comment, std::uint64_t* blockType);
// Writes a block type's counters and cached name lengths from its parameter types.
std::uint32_t typeCountsUpdate(std::uint16_t t, std::uint64_t blockType);
// Counts the parameter types of a block type anew (counters, visible pins,
// longest names); nothing for a STRUCT type.
std::uint32_t typeCountersUpdate(std::uint16_t t, std::uint64_t type);
// Counts the parameters of a block anew into its record (pins and the
// parameter-type length bytes).
std::uint32_t blockCountersUpdate(std::uint16_t t, std::uint64_t block);

// Elements of STRUCT parameters: one per member of the STRUCT type, in the
// members' order, each with the member's value (and elements of its own when
// the member is a STRUCT too, at most kMaxStructDepth levels).
inline constexpr int kMaxStructDepth = 8;
// Gives a STRUCT parameter of a parameter type its elements; nothing for
// other types. Its structure reference names the STRUCT type.
std::uint32_t structElementsMake(std::uint16_t t, std::uint64_t para, std::uint64_t paraType, int depth = 0);
// Makes the parameter of a parameter type under container (a block or a STRUCT
// parameter) after `after` (0: at the end), with its elements; made (may be
// null) gets it.
std::uint32_t paraOfTypeMake(std::uint16_t t, std::uint64_t container, std::uint64_t paraType, std::uint64_t after,
                             std::uint64_t* made, int depth = 0);

// The key of a block under its block type, typeName its text (the type's
// name) and the block's current name and chart body its value part.
std::uint32_t blockKeyText(std::uint16_t t, std::uint64_t block, const char* typeName, std::string* key);
// Files a block under its block type by its current name and chart body
// (blockKeyPut), or takes that key away (blockKeyDrop): around every change of
// a block's name, body or type.
std::uint32_t blockKeyPut(std::uint16_t t, std::uint64_t block);
std::uint32_t blockKeyDrop(std::uint16_t t, std::uint64_t block);
#pragma GCC visibility push(hidden)  // shared inside the server library only
// The name of a block (its record's name field; empty when it cannot be read).
std::string blockName(std::uint16_t t, std::uint64_t block);
#pragma GCC visibility pop

}  // namespace talvex::morrin
