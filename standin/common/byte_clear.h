// Zeroes a record of a few hundred bytes on a walk's hot path through the C
// library's vector loop: with a fixed length the compiler inlines memset as
// a string instruction, whose start costs more than a walk step's own work.
// (Out of line and, for gcc, kept from its inter-procedural passes, which
// would otherwise clone it for a caller's fixed length.)
#pragma once

#include <cstddef>
#include <cstring>

namespace talvex::standin {

#if defined(__clang__)
[[gnu::noinline]]
#else
[[gnu::noipa]]
#endif
inline void clearBytes(void* to, std::size_t n) {
  std::memset(to, 0, n);
}

}  // namespace talvex::standin
