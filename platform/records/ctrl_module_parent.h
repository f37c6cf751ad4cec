// CtrlModuleParentRecord: the parent of a control module over link 42.
#pragma once

#include "record_access.h"

namespace talvex::rec::ctrl_module_parent {

// kind not fixed

inline constexpr Text text{384, 64};

inline constexpr std::size_t kSize = roundSize(448);  // largest offset + width in use
static_assert(text.end() <= kSize);

}  // namespace talvex::rec::ctrl_module_parent
