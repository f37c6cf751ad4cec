// CtrlAssignmentRecord: a control-module assignment (OK_CTRL_MODULE_ASSIGNMENT).
// Offsets are our choice.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::ctrl_assignment {

inline constexpr std::uint16_t kKind = OK_CTRL_MODULE_ASSIGNMENT;

inline constexpr Text name{8, 64};
// The attribute record as the assignment requests carry it, kept whole.
inline constexpr Bytes attributes{72, 336};

inline constexpr std::size_t kSize = roundSize(408);  // largest offset + width in use
static_assert(attributes.end() <= kSize);

}  // namespace talvex::rec::ctrl_assignment
