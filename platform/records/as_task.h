// AsTaskRecord: a runtime task (OK_AS_TASK).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::as_task {

inline constexpr std::uint16_t kKind = OK_AS_TASK;

inline constexpr U8 optimizer1{263};  // first runtime-optimizer switch
inline constexpr U8 optimizer2{264};  // second runtime-optimizer switch
inline constexpr U8 taskFlag{289};
inline constexpr Text name{290, 22};
inline constexpr Text comment{334, 80};
inline constexpr U16 sampleTime{494};
inline constexpr U16 priority{496};
inline constexpr Stamp stamp{498};
inline constexpr Id lastElement{504};  // last entry of the run sequence, as the server last updated it

inline constexpr std::size_t kSize = roundSize(512);  // largest offset + width in use
static_assert(lastElement.end() <= kSize);

}  // namespace talvex::rec::as_task
