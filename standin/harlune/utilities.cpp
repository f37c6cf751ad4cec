// The common utilities: a message text table and the version check.
#include <harlune.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Looks up message texts by number and brings version texts into the form major.minor. Both
// exports empty the caller's buffer before they start, so a failed call leaves an empty text
// there. They report failure differently: the lookup returns -1, the version check 0. New and old
// versions go through the same reader, so either may come in either form.
struct Message {
  std::uint32_t number;
  const char* text;
};

constexpr Message kMessages[] = {
    {HARLUNE_MSG_START_STEP, "Start step"},
    {HARLUNE_MSG_END_STEP, "End step"},
    {HARLUNE_MSG_ZELK_MODE, "Central editing mode is on: changes go to the controller's engineering station."},
    {HARLUNE_MSG_VERSION_FORM, "A version is written major.minor (0..255 . 0..4095)."},
    {HARLUNE_MSG_VERSION_LOWER, "The new version is lower than the current one."},
    {HARLUNE_MSG_OBJECT_SEARCH, "Searching for objects in the program"},
};

// Length of the longest prefix of text (at most max bytes) that does not end
// inside a UTF-8 sequence.
std::size_t cutAtCharacter(const char* text, std::size_t max) {
  std::size_t n = std::strlen(text);
  if (n <= max) return n;
  // text[n] is the first byte left out. If it is a continuation byte, a cut here would split a
  // character, so n moves back to that character's first byte, which is then dropped too.
  n = max;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

bool parseDecimal(const char* s, const char* end, long* value) {
  // At most five digits keep the value below 100000, so it cannot overflow; parseVersion checks
  // the real range afterwards.
  if (s == end || end - s > 5) return false;
  long v = 0;
  for (const char* p = s; p < end; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    v = v * 10 + (*p - '0');
  }
  *value = v;
  return true;
}

bool parseHex(const char* s, std::size_t n, long* value) {
  long v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    int c = static_cast<unsigned char>(s[i]);
    if (!std::isxdigit(c)) return false;
    v = v * 16 + (std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10);
  }
  *value = v;
  return true;
}

// Reads a version text in either form into its two numbers.
bool parseVersion(const char* text, long* major, long* minor) {
  if (!text) return false;
  while (*text == ' ') ++text;
  const char* end = text + std::strlen(text);
  while (end > text && end[-1] == ' ') --end;
  if (end == text) return false;
  const char* point = static_cast<const char*>(std::memchr(text, '.', static_cast<std::size_t>(end - text)));
  bool ok = false;
  if (point) {
    ok = parseDecimal(text, point, major) && parseDecimal(point + 1, end, minor);
  } else if (end - text == 5) {
    // Without a point the text must be five hex digits, two for major and three for minor: "1A00F"
    // gives 26 and 15, written as 26.15.
    ok = parseHex(text, 2, major) && parseHex(text + 2, 3, minor);
  }
  return ok && *major >= 0 && *major <= 255 && *minor >= 0 && *minor <= 4095;
}

}  // namespace

extern "C" {

int32_t GetMessageTextOP(uint32_t number, char* text, uint32_t size) {
  if (!text || size == 0) return -1;
  text[0] = '\0';
  for (const Message& m : kMessages) {
    if (m.number != number) continue;
    std::size_t n = cutAtCharacter(m.text, size - 1);
    std::memcpy(text, m.text, n);
    text[n] = '\0';
    return static_cast<int32_t>(n);
  }
  return -1;
}

int32_t CheckAndStandardiseVersion(const char* newText, const char* oldVersion, char* out) {
  if (!out) return 0;
  out[0] = '\0';
  long major = 0, minor = 0;
  if (!parseVersion(newText, &major, &minor)) return 0;
  long oldMajor = 0, oldMinor = 0;
  // An old version that is absent or unreadable sets no lower limit.
  if (oldVersion && oldVersion[0] != '\0' && parseVersion(oldVersion, &oldMajor, &oldMinor)) {
    // The parts are compared as numbers, so 1.10 ranks above 1.9, and an equal version is
    // accepted.
    if (major < oldMajor || (major == oldMajor && minor < oldMinor)) return 0;
  }
  std::snprintf(out, HARLUNE_VERSION_OUT, "%ld.%ld", major, minor);
  return 1;
}

}  // extern "C"
