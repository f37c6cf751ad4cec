// SfcTextRecord: a text kept beside an SFC element (OK_SFC_TEXT), a child of
// the element over LK_SFC_TEXT: a step's variable text or step text, one
// simulation-mapping notice the element received, a constant operand's value
// or a comparison's stored OS comment.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::sfc_text {

inline constexpr std::uint16_t kKind = OK_SFC_TEXT;

// What the object holds.
inline constexpr std::uint8_t kVarText = 1;
inline constexpr std::uint8_t kStepText = 2;
inline constexpr std::uint8_t kSimNotice = 3;
inline constexpr std::uint8_t kOperandValue = 4;      // a constant operand's value
inline constexpr std::uint8_t kComparisonComment = 5; // a comparison's stored OS comment

inline constexpr U8 role{2};
inline constexpr U32 length{4};  // bytes of text (or notice) from kTextAt
inline constexpr std::size_t kTextAt = 8;

inline constexpr std::size_t kSize = kTextAt;  // header; the text follows

}  // namespace talvex::rec::sfc_text
