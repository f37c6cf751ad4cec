// TriggerRecord: the trigger of a named sequence (OK_SEQ_TRIGGER).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::seq_trigger {

inline constexpr std::uint16_t kKind = OK_SEQ_TRIGGER;

inline constexpr U16 conditionChanges{228};  // change counter of the condition
inline constexpr Text name{240, 16};
inline constexpr Text comment{272, 80};
inline constexpr U8 elementFlag{435};
inline constexpr Text elementText{436, 50};
inline constexpr U16 elementValue{486};

inline constexpr std::size_t kSize = roundSize(488);  // largest offset + width in use
static_assert(elementValue.end() <= kSize);

}  // namespace talvex::rec::seq_trigger
