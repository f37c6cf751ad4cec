// Bounded text copies into the fixed-width text fields of records and of the
// caller's out-records: the copy reads no further than its bound, so that a
// stored field without a terminator is never read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace talvex {

// Copies at most n characters of a text (by default as many as the field
// holds) into a field of size bytes and ends it inside the field (n is cut to
// size - 1); the rest of the field is zero. A null text leaves the field zero,
// and an empty field (size 0) is not touched.
inline void copyText(char* field, std::size_t size, const char* text, std::size_t n = SIZE_MAX) {
  std::memset(field, 0, size);
  if (!text || size == 0) return;
  if (n >= size) n = size - 1;
  std::memcpy(field, text, strnlen(text, n));
}
// The same into a field of N bytes, by default up to N - 1 characters.
template <std::size_t N>
void copyText(char (&field)[N], const char* text, std::size_t n = N - 1) {
  copyText(field, N, text, n);
}

// Copies at most n characters of a text into dst and terminates it right after
// them; dst holds at least n + 1 bytes, the bytes after the terminator are left
// as they were. A null text gives an empty one.
inline void copyTerminated(char* dst, const char* src, std::size_t n) {
  std::size_t len = src ? strnlen(src, n) : 0;
  if (len) std::memcpy(dst, src, len);
  dst[len] = '\0';
}

// Copies a whole text into a field of width bytes and zeroes the rest; false,
// with the field left zero, for a null text or one that does not end inside the
// field (a text is never cut here).
inline bool copyFits(char* field, std::size_t width, const char* text) {
  std::memset(field, 0, width);
  if (!text) return false;
  std::size_t n = strnlen(text, width);
  if (n >= width) return false;
  std::memcpy(field, text, n);
  return true;
}
// The same into a field of N bytes.
template <std::size_t N>
bool copyFits(char (&field)[N], const char* text) {
  return copyFits(field, N, text);
}

}  // namespace talvex
