// Block-type helpers for the server's other files.
#pragma once

#include <cstdint>

namespace talvex::morrin {

// The number of a Y5 resource object (FB, FC, SFB, SFC); RES_INVALID_VALUE for
// other objects.
std::uint32_t resourceNumber(std::uint16_t t, std::uint64_t resource, std::uint16_t* number);

// Adds a parameter type to a block type (its counters follow) or to a STRUCT
// data type, after previous (the owner: first; 0: last); its value is
// defaultValue (chart notation; null or empty: the data type's default).
// Answers as srv_ParaTypeCreate (typewrite.h). tailNameFree: a parameter
// type of the same name standing after previous does not refuse the name.
std::uint32_t paraTypeAdd(std::uint16_t t, std::uint64_t owner, const char* name, std::uint8_t direction,
                          std::uint16_t dataType, std::uint16_t length, const char* defaultValue,
                          std::uint64_t previous, std::uint64_t* paraType, bool tailNameFree = false);
// Writes a block type's counters and cached name lengths from its parameter types.
std::uint32_t typeCountsUpdate(std::uint16_t t, std::uint64_t blockType);
// Counts the parameter types of a block type anew (counters, visible pins,
// longest names); nothing for a STRUCT type.
std::uint32_t typeCountersUpdate(std::uint16_t t, std::uint64_t type);
// Counts the parameters of a block anew into its record (pins and the
// parameter-type length bytes).
std::uint32_t blockCountersUpdate(std::uint16_t t, std::uint64_t block);

}  // namespace talvex::morrin
