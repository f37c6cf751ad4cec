// TransitionRecord: a transition of an SFC chart (OK_TRANSITION).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::transition {

inline constexpr std::uint16_t kKind = OK_TRANSITION;

inline constexpr U16 conditionChanges{226};  // change counter of the condition
inline constexpr Text name{238, 16};
inline constexpr Text comment{270, 80};
inline constexpr U16 number{430};
inline constexpr U8 elementFlag{435};
inline constexpr Text elementText{436, 50};
inline constexpr U16 elementValue{486};

inline constexpr std::size_t kSize = roundSize(488);  // largest offset + width in use
static_assert(elementValue.end() <= kSize);

}  // namespace talvex::rec::transition
