// The chart-number maximum of a Jix chart fitted to the chart numbers its
// objects use: shared by the export that reduces it and by the chart split.
#pragma once

#include <cstdint>

#include "gl_error.h"

namespace talvex {

// Sets the maximum of the chart and of its body to the highest chart number in
// use (stamping the chart first). Answers 0, or the call's failure word after
// recording it (locations 2, 5, 6, 9, 11, 12). highest (may be null) gets the
// new maximum.
std::uint64_t chartNumberMaxFit(Call& c, std::uint64_t chart, std::uint16_t* highest = nullptr);

}  // namespace talvex
