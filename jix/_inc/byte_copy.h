// Copies and clears of a few hundred bytes on a walk's hot path. Called with
// a fixed length, the compiler inlines memcpy and memset as string
// instructions, whose start costs more than a walk step's own work; through
// these the C library's vector loop runs instead. (Out of line and, for gcc,
// kept from its inter-procedural passes, which would otherwise clone them
// for a caller's fixed length.)
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__clang__)
#define TALVEX_BYTE_COPY [[gnu::noinline]]
#else
#define TALVEX_BYTE_COPY [[gnu::noipa]]
#endif

namespace talvex {

TALVEX_BYTE_COPY inline void copyBytes(void* to, const void* from, std::size_t n) { std::memcpy(to, from, n); }
TALVEX_BYTE_COPY inline void clearBytes(void* to, std::size_t n) { std::memset(to, 0, n); }

}  // namespace talvex

#undef TALVEX_BYTE_COPY
