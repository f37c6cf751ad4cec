/*
 * Compares, copies and converts zero-terminated C strings and cuts file names out of paths. The
 * three comparison calls share one byte loop and differ only in length limit and case folding,
 * which follows the CP1252 table and not the process locale. Both conversions hand the text with
 * its terminator to one iconv wrapper and then take that terminator off the count they return. No
 * state is kept between calls, and a null string gets a defined answer.
 */
#include "dl_string.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace talvex {

namespace {

// Windows-1252 is a single-byte code page: one byte is one character.
constexpr const char* kAnsi = "CP1252";

// 0xDF lies just past the range and comes back unchanged. 0x9F needs its own case because its
// partner 0xFF is 96 away, not 32.
unsigned char foldCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // Latin letters of the upper half: À..Þ fold to à..þ (× excepted), and the
  // four pairs Š/š, Œ/œ, Ž/ž, Ÿ/ÿ.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

int compareBytes(const char* a, const char* b, std::size_t n, bool noCase) {
  // Two nulls are equal, and a null sorts before a real string, even an empty one, whatever n is.
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  for (std::size_t i = 0; i < n; ++i) {
    // Unsigned bytes make 0xE4 sort after 'z'; as a signed char it would be negative and come
    // first.
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (noCase) {
      x = foldCase(x);
      y = foldCase(y);
    }
    if (x != y) return x < y ? -1 : 1;
    // Both bytes are equal here, so a zero means both strings ended. This is what stops a call
    // with SIZE_MAX.
    if (x == 0) return 0;
  }
  return 0;
}

// Runs one iconv conversion of in (inBytes, terminator included) into out.
// Unmappable characters become '?' when replace is set, else fail. Answers the
// bytes produced, or -1.
long convert(const char* from, const char* to, const char* in, std::size_t inBytes, char* out,
             std::size_t outBytes, bool replace, std::size_t unit) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  char* src = const_cast<char*>(in);
  std::size_t srcLeft = inBytes;
  char* dst = out;
  std::size_t dstLeft = outBytes;
  long produced = 0;
  while (srcLeft > 0) {
    std::size_t before = dstLeft;
    std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Counted before the result is looked at, since iconv also writes the characters ahead of the
    // one it stops at.
    produced += static_cast<long>(before - dstLeft);
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == EILSEQ && replace && dstLeft >= 1) {
      // Skip one UTF-16 unit (two for a surrogate pair) and write '?'.
      std::size_t skip = unit;
      if (unit == 2 && srcLeft >= 4) {
        unsigned hi = static_cast<unsigned char>(src[0]) | static_cast<unsigned char>(src[1]) << 8;
        if (hi >= 0xD800 && hi <= 0xDBFF) skip = 4;
      }
      src += skip;
      srcLeft -= std::min(skip, srcLeft);
      *dst++ = '?';
      --dstLeft;
      ++produced;
      continue;
    }
    // Other errors end here, among them E2BIG for a full output buffer, so a short buffer fails
    // the call.
    iconv_close(cd);
    return -1;
  }
  iconv_close(cd);
  return produced;
}

std::size_t wideLength(const char16_t* w) {
  std::size_t n = 0;
  while (w[n]) ++n;
  return n;
}

}  // namespace

char* dl_StringCopyN(char* destination, const char* source, std::size_t n) {
  if (!destination) return destination;
  std::size_t i = 0;
  if (source)
    for (; i < n && source[i] != '\0'; ++i) destination[i] = source[i];
  // With n = 5, "ab" gives a, b and three zeros. A source of n or more characters leaves no
  // terminator.
  if (i < n) std::memset(destination + i, 0, n - i);
  return destination;
}

int dl_StringCompare(const char* a, const char* b) { return compareBytes(a, b, SIZE_MAX, false); }
int dl_StringCompareN(const char* a, const char* b, std::size_t n) { return compareBytes(a, b, n, false); }
int dl_StringCompareNoCase(const char* a, const char* b) { return compareBytes(a, b, SIZE_MAX, true); }

int dl_AnsiToWide(char16_t* wide, const char* ansi, int wideSize) {
  if (!ansi || wideSize < 0) return -1;
  std::size_t inBytes = std::strlen(ansi) + 1;
  if (wideSize == 0) {
    // Measure: every byte of a single-byte code page is one UTF-16 unit.
    std::u16string probe(inBytes, u'\0');
    // For "abc" 4 bytes become 8, and 8 / 2 - 1 answers 3.
    long n = convert(kAnsi, "UTF-16LE", ansi, inBytes, reinterpret_cast<char*>(probe.data()), inBytes * 2, false, 1);
    return n < 0 ? -1 : static_cast<int>(n / 2) - 1;
  }
  if (!wide) return -1;
  long n = convert(kAnsi, "UTF-16LE", ansi, inBytes, reinterpret_cast<char*>(wide),
                   static_cast<std::size_t>(wideSize) * 2, false, 1);
  return n < 0 ? -1 : static_cast<int>(n / 2) - 1;
}

int dl_WideToAnsi(char* ansi, const char16_t* wide, int ansiSize) {
  if (!wide || ansiSize < 0) return -1;
  std::size_t inBytes = (wideLength(wide) + 1) * 2;
  if (ansiSize == 0) {
    // Large enough, as one UTF-16 unit yields at most one CP1252 byte.
    std::string probe(inBytes, '\0');
    long n = convert("UTF-16LE", kAnsi, reinterpret_cast<const char*>(wide), inBytes, probe.data(), inBytes, true, 2);
    return n < 0 ? -1 : static_cast<int>(n) - 1;
  }
  if (!ansi) return -1;
  long n = convert("UTF-16LE", kAnsi, reinterpret_cast<const char*>(wide), inBytes, ansi,
                   static_cast<std::size_t>(ansiSize), true, 2);
  return n < 0 ? -1 : static_cast<int>(n) - 1;
}

const char* dl_FileBaseNameFind(const char* path) {
  if (!path) return "";
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  return base;
}

char* dl_FileBaseNameCopy(char* destination, const char* path) {
  if (!destination) return destination;
  const char* base = dl_FileBaseNameFind(path);
  // memmove allows destination and path to be the same buffer.
  std::memmove(destination, base, std::strlen(base) + 1);
  return destination;
}

}  // namespace talvex
