// Shared by the exports of projects and CPUs and the look-ups by path: the access check of a CPU.
#pragma once

#include <cstdint>

#include "gl_error.h"

namespace talvex {

// Asks the listeners of a CPU whether it may be accessed ("OES_AccessEnabled";
// with no listener it may). Records success at 7, or RES_ACCESS_DENIED at 3
// (allowed flag left clear) or 4 (answer 1), RES_CANCELLED at 5 (answer 2),
// RES_INVALID_VALUE at 6 (any other answer); does not end the call.
void accessCheck(Call& c, std::uint64_t cpu);

}  // namespace talvex
