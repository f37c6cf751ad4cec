// EnumTypeRecord: an enumeration type (OK_ENUM_TYPE).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::enum_type {

inline constexpr std::uint16_t kKind = OK_ENUM_TYPE;

inline constexpr U8 infoByte{200};          // the control-strategy flag (0 or 1), reported widened by the type-info reader
inline constexpr Text name{201, 16};
inline constexpr Bytes infoBytes5{233, 5};  // passed through
inline constexpr Bytes infoBytes6{238, 6};  // passed through
inline constexpr Text displayName{244, 16};

inline constexpr std::size_t kSize = roundSize(260);  // largest offset + width in use
static_assert(displayName.end() <= kSize);

}  // namespace talvex::rec::enum_type
