// String primitives: texts cross the interface as zero-terminated byte strings
// in the process's ANSI code page (Windows-1252 here); a few host services take
// UTF-16. All work on caller buffers and allocate nothing.
#pragma once

#include <cstddef>
#include <string_view>

namespace talvex {

// Copies at most n bytes of source. A shorter source is copied with its
// terminator and the rest of the n bytes is zero-filled; a source of n bytes or
// more gives exactly n bytes and no terminator.
char* dl_StringCopyN(char* destination, const char* source, std::size_t n);
// Comparisons: 0 equal, negative when a sorts first, positive otherwise.
int dl_StringCompare(const char* a, const char* b);
int dl_StringCompareN(const char* a, const char* b, std::size_t n);
int dl_StringCompareNoCase(const char* a, const char* b);
// Equality of two texts (of their whole lengths) without regard to the case
// of the letters A to Z; the other bytes, the upper half of the code page
// among them, compare as they are (unlike dl_StringCompareNoCase).
inline bool equalsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) return false;
  }
  return true;
}
// Whole-text conversions including the terminator. They answer the units (or
// bytes) written without the terminator, or -1 on failure (the output too
// small among others). An output size of 0 answers the size the conversion
// needs, less one, and writes nothing.
int dl_AnsiToWide(char16_t* wide, const char* ansi, int wideSize);
int dl_WideToAnsi(char* ansi, const char16_t* wide, int ansiSize);
// The part of path after its last '/', '\' or ':' (the whole path when it
// holds none), copied into destination, which must hold it.
char* dl_FileBaseNameCopy(char* destination, const char* path);
// The same part, as a pointer into path.
const char* dl_FileBaseNameFind(const char* path);

}  // namespace talvex
