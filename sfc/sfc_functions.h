// The program's own table of the SFC standard functions and its per-CPU cache
// of their control modules, as the logic readers and writers use them.
#pragma once

#include <cstdint>

namespace talvex::sfc {

// Looks up a standard function by name for the CPU an object belongs to:
// blockType its control module in that CPU's project library (0 unknown),
// operatorText (11 bytes) its operator, tableInteger the row's integer,
// relatedId the module of related when related is one of the row's related
// names, found 1 when name is one of the standard functions (and the library
// holds at least one of them). Always RES_OK; a CPU or catalogue that cannot
// be read leaves found and the ids 0.
std::uint64_t functionTypeInfoGet(std::uint16_t t, std::uint64_t object, const char* name, const char* related,
                                  std::uint64_t* blockType, char* operatorText, std::int32_t* tableInteger,
                                  std::uint64_t* relatedId, std::int32_t* found);

// The related names (six slots of six bytes, filled ones first) of the
// function with that name and their number; 0 and the slots untouched for a
// name not in the table.
void functionTypeRelatedNamesGet(const char* name, std::int32_t* count, char names[6][6]);

// The operator-table row of a name: its operator text (11 bytes) and three
// integers, found 1; found 0 and the outputs untouched when there is none.
void functionTypeOperatorGet(const char* name, char* operatorText, std::int32_t* first, std::int32_t* second,
                             std::int32_t* third, std::int32_t* found);

}  // namespace talvex::sfc
