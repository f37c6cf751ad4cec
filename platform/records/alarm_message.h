// AlarmMessageRecord: the message object below a block (OK_ALARM_MESSAGE).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::alarm_message {

inline constexpr std::uint16_t kKind = OK_ALARM_MESSAGE;

inline constexpr U8 singleAlarm{99};  // non-zero: the object carries one alarm only

inline constexpr std::size_t kSize = roundSize(100);  // largest offset + width in use
static_assert(singleAlarm.end() <= kSize);

}  // namespace talvex::rec::alarm_message
