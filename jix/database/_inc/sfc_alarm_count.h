// The alarm count of the SFC chart the alarm walk (gl) is reading, which the
// import/export object walk (iea) clears as well.
#pragma once
#include <cstdint>

namespace talvex {
// Alarms of the SFC chart the alarm walk is reading; cleared by MODE_RESET
// and by the import/export object walk.
inline std::uint16_t SfcAlarmCount = 0;
}
