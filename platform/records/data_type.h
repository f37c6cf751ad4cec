// DataTypeRecord: a STRUCT data type (OK_STRUCT_TYPE); its members are parameter types.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::data_type {

inline constexpr std::uint16_t kKind = OK_STRUCT_TYPE;

inline constexpr U16 useCount{220};    // 1 after creation
inline constexpr Text name{222, 24};   // also the key text
inline constexpr Text comment{270, 80};
inline constexpr U8 paraTypeLen{454};  // parameter-type length
inline constexpr U16 elementCount{456};
inline constexpr Id attachedTo{488};   // cleared when a type update detaches the data type

inline constexpr std::size_t kSize = roundSize(496);  // largest offset + width in use
static_assert(attachedTo.end() <= kSize);

}  // namespace talvex::rec::data_type
