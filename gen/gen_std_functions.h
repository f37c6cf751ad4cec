// The operator texts of the standard functions (MUL to NE) that control
// modules stand for, and their look-up by name.
#pragma once

#include <cstdint>
#include <cstring>

#include <dl_string.h>

namespace talvex::gen {

struct StandardFunction {
  char name[65];
  char operatorText[11];
  std::int32_t value;
  char related[5][5];  // kept as the table holds them; nothing reads them
};

inline StandardFunction g_standardFunctions[] = {
    {"MUL", "*", 0, {"ADD", "MUL"}},
    {"DIV", "/", 0, {}},
    {"ADD", "+", 0, {"ADD", "MUL"}},
    {"SUB", "-", 0, {}},
    {"ABS", "", 0, {}},
    {"SQRT", "", 0, {}},
    {"NEG", "", 0, {}},
    {"AND", "&", 0, {"AND", "NAND", "OR", "NOR", "XOR"}},
    {"NAND", "NAND", 0, {"AND", "NAND", "OR", "NOR", "XOR"}},
    {"OR", "OR", 0, {"AND", "NAND", "OR", "NOR", "XOR"}},
    {"NOR", "NOR", 0, {"AND", "NAND", "OR", "NOR", "XOR"}},
    {"XOR", "XOR", 0, {"AND", "NAND", "OR", "NOR", "XOR"}},
    {"NOT", "NOT", 0, {}},
    {"GT", ">", 0, {}},
    {"GE", ">=", 0, {}},
    {"LT", "<", 0, {}},
    {"LE", "<=", 0, {}},
    {"EQ", "=", 0, {}},
    {"NE", "<>", 0, {}},
};
static_assert(sizeof g_standardFunctions / sizeof g_standardFunctions[0] == 19);

// Answer of the look-up for a name that is no standard function.
constexpr std::uint64_t kNoStandardFunction = 21;

// The operator text of the standard function named name (compared
// case-sensitively, the first equal row winning): answers 0 with the text
// (at most 10 characters and the terminator) in operatorText, *value the
// row's value and *found 1; kNoStandardFunction with *value and *found 0 and
// operatorText untouched. Records nothing, opens no transaction; t is not used.
inline std::uint64_t StandardFunctionOperatorGet(std::uint16_t t, const char* name, char* operatorText,
                                                 std::int32_t* value, std::int32_t* found) {
  (void)t;
  *found = 0;
  *value = 0;
  for (const StandardFunction& row : g_standardFunctions) {
    if (dl_StringCompare(name, row.name) != 0) continue;
    std::memcpy(operatorText, row.operatorText, std::strlen(row.operatorText) + 1);
    *value = row.value;
    *found = 1;
    return 0;
  }
  return kNoStandardFunction;
}

}  // namespace talvex::gen
