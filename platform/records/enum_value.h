// EnumValueRecord: a value of an enumeration type (OK_ENUM_VALUE).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::enum_value {

inline constexpr std::uint16_t kKind = OK_ENUM_VALUE;

inline constexpr Text name{201, 16};
inline constexpr Text displayText{220, 16};
inline constexpr I32 value{246};     // numeric value
inline constexpr U16 dataType{250};  // 0 none, 6 "16#", 7 other

inline constexpr std::size_t kSize = roundSize(252);  // largest offset + width in use
static_assert(dataType.end() <= kSize);

}  // namespace talvex::rec::enum_value
