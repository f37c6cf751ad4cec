// CtrlMessageRecord: a message of a control module (OK_MESSAGE). Offsets are
// our choice.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::ctrl_message {

inline constexpr std::uint16_t kKind = OK_MESSAGE;

inline constexpr Text name{8, 64};
// The attribute record as the message requests carry it, kept whole.
inline constexpr Bytes attributes{72, 1052};

inline constexpr std::size_t kSize = roundSize(1124);  // largest offset + width in use
static_assert(attributes.end() <= kSize);

}  // namespace talvex::rec::ctrl_message
