// Shared by the scope and breakpoint exports: the check of a test variable,
// the writing and reading of trigger operands, and small steps of the frame.
#pragma once

#include <cstdint>
#include <cstring>

#include "gl_error.h"

namespace talvex::tstobj {

// A time stamp for the object about to change; 0 or the call's ended word.
std::uint64_t stamp(Call& c, std::uint64_t object, std::uint16_t at);
// The program of a CPU; 0 or the call's ended word.
std::uint64_t programOf(Call& c, std::uint64_t cpu, std::uint16_t at, std::uint64_t* program);
// An object's stored record reaching at least to byte end, for reading or
// writing; a shorter record is RES_DB_INCONSISTENT at the same place.
std::uint64_t readOf(Call& c, std::uint64_t id, std::size_t end, std::uint16_t at, const void** record);
std::uint64_t writeOf(Call& c, std::uint64_t id, std::size_t end, std::uint16_t at, void** record);

// Where the test-variable check records each outcome.
struct VariableAt {
  std::uint16_t notVariable, gone, record, ownerQuery, ownerRead, ownerFlag;
};
// A test variable (a parameter or global variable) that is still there and
// whose owner lets the test interface use it: the owner of a parameter is the
// first parent over LK_CONTENT that is not itself a parameter (an element of
// a structured parameter counts as its owner's); a block or nested-chart
// owner whose flag byte is 1 refuses the variable with code (strict: every
// flag byte other than 0 refuses). 0 or the call's ended word.
std::uint64_t variableCheck(Call& c, std::uint64_t variable, std::uint32_t code, const VariableAt& at, bool strict);

// Where the trigger operand steps record each outcome.
struct ReplaceAt {
  std::uint16_t delete1, query1, delete2, query2, create1, create2;
};
// Deletes the owner's trigger operands (a missing one is skipped) and creates
// the wanted ones: operand1 when create1, operand2 when create2.
std::uint64_t operandsReplace(Call& c, std::uint64_t owner, bool create1, std::uint64_t operand1, bool create2,
                              std::uint64_t operand2, const ReplaceAt& at);

struct OperandAt {
  std::uint16_t missing;  // 0: a missing operand reads as 0
  std::uint16_t query, noParent, parentQuery;
};
// The variable of an owner's trigger operand (ILK_OPERAND_1 or _2): the
// operand's parent over LK_SCOPE_CHANNEL.
std::uint64_t operandOf(Call& c, std::uint64_t owner, std::uint16_t link, const OperandAt& at,
                        std::uint64_t* variable);

// Copies the four bytes of a float field between a caller's record and a
// stored record, bit for bit (no conversion through a float register).
inline void copyBits(void* to, const void* from) { std::memcpy(to, from, 4); }

}  // namespace talvex::tstobj
