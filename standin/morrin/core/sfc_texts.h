// The texts kept beside SFC elements (OK_SFC_TEXT objects under LK_SFC_TEXT,
// one role each): the value of a constant operand and the OS comment of a
// comparison, read and written from the store alone, so that the value
// notations below the SFC family reach an operand's value.
#pragma once

#include <cstdint>
#include <string>

namespace talvex::morrin {

// The value text of a constant operand (empty when none) and its replacement.
std::uint32_t operandValueGet(std::uint16_t t, std::uint64_t operand, std::string* value);
std::uint32_t operandValueSet(std::uint16_t t, std::uint64_t operand, const std::string& value);
// The stored OS comment of a comparison: at most count bytes into text (not
// ended), and its replacement (length bytes, up to 0xFFFF; 0 removes it), the
// length kept in ComparisonRecord +52 and the text object in +44.
std::uint32_t comparisonCommentGet(std::uint16_t t, std::uint64_t comparison, std::uint32_t count, char* text);
std::uint32_t comparisonCommentSet(std::uint16_t t, std::uint64_t comparison, std::uint32_t length, const char* text);

}  // namespace talvex::morrin
