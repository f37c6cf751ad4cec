// The settings reader: values of a text file named by TALVEX_SETTINGS (see
// control.h for its form), read on every query so that a changed file counts
// at once.
#include <os.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "control.h"

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Folds one character for comparison: '/' and '\' become equal and letters lose their case, so
// Abc/Def matches abc\DEF. The cast to unsigned char keeps tolower defined for bytes above 0x7F.
char fold(char c) {
  if (c == '/') return '\\';
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool sameText(std::string_view a, std::string_view b) {
  // Comparing sizes first lets the loop index b with a's range.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// A key path without leading or trailing separators.
std::string_view keyPath(std::string_view k) {
  // Spaces go first so that separators behind them are seen: " \Abc\Def/ " becomes Abc\Def.
  // Separators inside the path stay.
  k = trim(k);
  while (!k.empty() && (k.front() == '\\' || k.front() == '/')) k.remove_prefix(1);
  while (!k.empty() && (k.back() == '\\' || k.back() == '/')) k.remove_suffix(1);
  return k;
}

// Finds the value; false when the file, the section or the name is missing.
bool lookUp(std::int32_t scope, const char* key, const char* name, std::string* value) {
  const char* file = std::getenv(OS_SETTINGS_FILE_VARIABLE);
  if (!file || !*file) return false;
  std::FILE* f = std::fopen(file, "r");
  if (!f) return false;
  // Every scope but the user's reads as machine here, so the callers must refuse unknown scopes
  // with validScope first.
  std::string_view scopeName = scope == OS_SETTINGS_USER ? "user" : "machine";
  std::string_view wantKey = keyPath(key);
  bool inSection = false;
  bool found = false;
  std::string line;
  char chunk[512];
  while (!found && std::fgets(chunk, sizeof chunk, f)) {
    // fgets hands over at most 511 characters, so a line of 1200 arrives in three pieces, joined
    // here before it is parsed.
    line += chunk;
    if (line.back() != '\n' && !std::feof(f)) continue;  // a long line: read on
    std::string_view l = trim(line);
    if (l.empty() || l.front() == ';' || l.front() == '#') {
      // a comment or an empty line
    } else if (l.front() == '[' && l.back() == ']') {
      // A lone '[' does not end in ']', so l has at least two characters here and the subtraction
      // cannot wrap.
      std::string_view section = l.substr(1, l.size() - 2);
      // The first separator splits scope from key: [user\Abc\Def] gives user and Abc\Def. A
      // heading without a separator ends the current section.
      std::size_t sep = section.find_first_of("\\/");
      inSection = sep != std::string_view::npos && sameText(trim(section.substr(0, sep)), scopeName) &&
                  sameText(keyPath(section.substr(sep + 1)), wantKey);
    } else if (inSection) {
      // Only the first '=' splits, so a=b=c gives the name a and the value b=c.
      std::size_t eq = l.find('=');
      if (eq != std::string_view::npos && sameText(trim(l.substr(0, eq)), trim(std::string_view(name)))) {
        *value = std::string(trim(l.substr(eq + 1)));
        // Ends the loop: of duplicate names the first in the file wins.
        found = true;
      }
    }
    line.clear();
  }
  std::fclose(f);
  return found;
}

bool validScope(std::int32_t scope) { return scope == OS_SETTINGS_USER || scope == OS_SETTINGS_MACHINE; }

}  // namespace

extern "C" {

uint32_t os_SettingTextGet(int32_t scope, const char* key, const char* name, char* buffer, uint32_t* size) {
  // A null buffer is accepted only with *size 0, which asks for the size needed.
  if (!validScope(scope) || !key || !name || !size || (*size && !buffer)) return OS_SETTINGS_BAD_ARGUMENT;
  std::string value;
  if (!lookUp(scope, key, name, &value)) return OS_SETTINGS_NOT_FOUND;
  // Counts the terminator: abc needs 4 and an empty value 1, so a size of 0 is answered with
  // MORE_DATA whenever the value exists.
  std::uint32_t needed = static_cast<std::uint32_t>(value.size() + 1);
  if (*size < needed) {
    *size = needed;
    return OS_SETTINGS_MORE_DATA;
  }
  std::memcpy(buffer, value.c_str(), needed);
  *size = needed;
  return OS_SETTINGS_OK;
}

uint32_t os_SettingNumberGet(int32_t scope, const char* key, const char* name, uint32_t* value) {
  if (!validScope(scope) || !key || !name || !value) return OS_SETTINGS_BAD_ARGUMENT;
  std::string text;
  if (!lookUp(scope, key, name, &text)) return OS_SETTINGS_NOT_FOUND;
  // strtoull would read empty text as 0 and accept a minus sign by wrapping the number, so both
  // are refused beforehand. lookUp has trimmed the text, so a sign can only be in front.
  if (text.empty() || text.front() == '-') return OS_SETTINGS_NOT_A_NUMBER;
  // strtoull sets errno on overflow but does not clear it on success; an old error would spoil a
  // good number.
  errno = 0;
  char* end = nullptr;
  // Base 0 takes the base from the prefix: 0x10 is 16, 010 is 8 and 10 is 10.
  unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  // *end is where parsing stopped, so 12ab is refused at the a. The caller's *value stays
  // untouched on every failure.
  if (errno || *end != '\0' || v > 0xFFFFFFFFull) return OS_SETTINGS_NOT_A_NUMBER;
  *value = static_cast<std::uint32_t>(v);
  return OS_SETTINGS_OK;
}

}  // extern "C"
