// Values: the notations of the data types, and the value reads, writes and
// checks of parameters, parameter types and constant operands, from the store
// alone.
#include "quassel.h"
#include "morrin/core/value_types.h"
#include "morrin/core/values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <climits>
#include <initializer_list>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/para_records.h"
#include "morrin/core/sfc_texts.h"
#include "records/prim_expr.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t {
  F_VALUES_VALUE_GET = 0xE0340,
  F_VALUES_VALUE_SET,
  F_FROM_IEC,
  F_TO_IEC,
  F_VALUES_CHECK,
  F_DEFAULT,
  F_TYPE_TEXT,
  F_Q2_TO_IEC = 0xE034A,
  F_PARA_INFO_VALUE_GET = 0xE1714,
};

constexpr std::size_t kValueMax = 256;
// LREAL, the 8-byte real (data type code 22): a value type like REAL, kept
// as "LREAL#" and the number; passed by reference as an in/out parameter and a
// function's result, as a STRING is.
constexpr std::uint16_t kLreal = 22;

bool startsWithNoCase(const std::string& s, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

bool equalsNoCase(const std::string& s, const char* word) {
  return s.size() == std::strlen(word) && startsWithNoCase(s, word);
}

std::string trimmed(const char* text) {
  std::string s = text ? std::string(text, strnlen(text, kValueMax + 1)) : std::string();
  std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  std::size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// Strips one of the prefixes (compared without case) from s.
void strip(std::string& s, std::initializer_list<const char*> prefixes) {
  for (const char* p : prefixes)
    if (startsWithNoCase(s, p)) {
      s.erase(0, std::strlen(p));
      return;
    }
}

// A whole decimal integer, or false.
bool parseInteger(const std::string& s, long long* v) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long x = std::strtoll(s.c_str(), &end, 10);
  if (*end != '\0') return false;
  if (errno == ERANGE) x = s[0] == '-' ? LLONG_MIN : LLONG_MAX;
  *v = x;
  return true;
}

bool parseReal(const std::string& s, double* v) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double x = std::strtod(s.c_str(), &end);
  if (*end != '\0' || std::isnan(x)) return false;
  *v = x;
  return true;
}

std::string realText(double v, const char* format) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// The text "%.<digits>g" gives, made without the cost of a format parse.
std::string realText(double v, int digits) {
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
  return std::string(buf, r.ptr);
}

// The text inside a STRING value: quoted forms lose their quotes.
std::string stringBody(std::string s) {
  strip(s, {"STRING#"});
  if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') return s.substr(1, s.size() - 2);
  return s;
}

// The whole-number data types besides INT and DINT: the signed ones are kept
// with their type's prefix as INT and DINT are ("SINT#-5"); the unsigned ones
// as the bare decimal number, which the generator reads as the parameter's
// number; the bit strings with their type's prefix in hexadecimal
// ("WORD#16#FF"). A value is given in decimal or after "16#" (or "0x") in
// hexadecimal, with or without its type's prefix.
struct WholeType {
  std::uint16_t code;
  const char* prefix;  // with '#'
  bool isSigned;
  bool bits;
  std::uint8_t bytes;
};
constexpr WholeType kWholeTypes[] = {
    {5, "BYTE#", false, true, 1},   {6, "WORD#", false, true, 2},   {7, "DWORD#", false, true, 4},
    {20, "SINT#", true, false, 1},  {21, "LINT#", true, false, 8},  {49, "USINT#", false, false, 1},
    {50, "UINT#", false, false, 2}, {51, "UDINT#", false, false, 4}, {52, "ULINT#", false, false, 8},
};

const WholeType* wholeType(std::uint16_t code) {
  for (const WholeType& w : kWholeTypes)
    if (w.code == code) return &w;
  return nullptr;
}

// The value of a whole-number text (its prefix already taken off): a sign
// only for a signed type, the digits decimal or, after "16#" or "0x",
// hexadecimal; nothing else may follow. 0, SRV_VALUE_SYNTAX or
// SRV_VALUE_RANGE.
std::uint32_t parseWhole(const WholeType& w, std::string s, bool* negative, unsigned long long* magnitude) {
  *negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    *negative = s[0] == '-';
    s.erase(0, 1);
  }
  int base = 10;
  if (startsWithNoCase(s, "16#") || startsWithNoCase(s, "0X")) {
    base = 16;
    s.erase(0, s[0] == '1' ? 3 : 2);
  }
  if (s.empty()) return SRV_VALUE_SYNTAX;
  for (char ch : s)
    if (base == 10 ? !std::isdigit(static_cast<unsigned char>(ch)) : !std::isxdigit(static_cast<unsigned char>(ch)))
      return SRV_VALUE_SYNTAX;
  errno = 0;
  unsigned long long v = std::strtoull(s.c_str(), nullptr, base);
  if (errno == ERANGE) return SRV_VALUE_RANGE;
  const unsigned bits = w.bytes * 8u;
  const unsigned long long all = bits == 64 ? ULLONG_MAX : (1ULL << bits) - 1;
  if (!w.isSigned) {
    if (*negative && v != 0) return SRV_VALUE_RANGE;
    if (v > all) return SRV_VALUE_RANGE;
    *negative = false;
  } else {
    const unsigned long long limit = (all >> 1) + (*negative ? 1 : 0);  // 2^(bits-1) below zero
    if (v > limit) return SRV_VALUE_RANGE;
    if (v == 0) *negative = false;
  }
  *magnitude = v;
  return 0;
}

std::string decimalText(bool negative, unsigned long long magnitude) {
  std::string text = std::to_string(magnitude);
  if (negative) text.insert(text.begin(), '-');
  return text;
}

std::string hexText(unsigned long long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX", v);
  return buf;
}

// The stored form of a whole-number value.
std::uint32_t wholeToIec(const WholeType& w, const std::string& given, std::string* out) {
  std::string s = given;
  strip(s, {w.prefix});
  bool negative = false;
  unsigned long long v = 0;
  if (std::uint32_t e = parseWhole(w, s, &negative, &v)) return e;
  if (w.bits) *out = std::string(w.prefix) + "16#" + hexText(v);
  else if (w.isSigned) *out = w.prefix + decimalText(negative, v);
  else *out = decimalText(false, v);
  return 0;
}

// A stored whole-number value in a notation: the chart's, the tools' and the
// generator's show the number (a bit string as "16#FF"); Q2 takes C literals
// (a bit string as "0xFF").
std::uint32_t wholeFromIec(const WholeType& w, const std::string& stored, std::int32_t notation, std::string* out) {
  std::string typed;
  if (std::uint32_t e = wholeToIec(w, stored, &typed)) return e;
  if (notation == SRV_NOTATION_IEC) {
    *out = typed;
    return 0;
  }
  std::string s = typed;
  strip(s, {w.prefix});
  bool negative = false;
  unsigned long long v = 0;
  if (std::uint32_t e = parseWhole(w, s, &negative, &v)) return e;
  if (!w.bits) *out = decimalText(negative, v);
  else *out = (notation == SRV_NOTATION_Q2 ? "0x" : "16#") + hexText(v);
  return 0;
}

// The time types, each kept with its short IEC prefix: TIME (16) a signed
// duration of milliseconds ("T#1h30m", "T#-250ms", "T#0ms"), DATE (17) a day
// ("D#2024-02-29"), TIME_OF_DAY (18) the milliseconds since midnight
// ("TOD#08:30:00", "TOD#23:59:59.999") and DATE_AND_TIME (19) both
// ("DT#2024-02-29-08:30:00"). A value is given with the long prefix, the short
// one or none; a TIME or TIME_OF_DAY also as the bare number of milliseconds,
// the form Q2 takes. Days run from 1990-01-01 to 2168-12-31, a DATE_AND_TIME's
// to 2089-12-31.
constexpr std::uint16_t kTime = 16, kDate = 17, kTimeOfDay = 18, kDateAndTime = 19;
constexpr long long kDayMs = 86400000LL;

bool timeType(std::uint16_t code) { return code >= kTime && code <= kDateAndTime; }

// Digits only, at most 12 of them, into v.
bool digits(const std::string& s, long long* v) {
  if (s.empty() || s.size() > 12) return false;
  for (char ch : s)
    if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
  *v = std::strtoll(s.c_str(), nullptr, 10);
  return true;
}

// "1h30m", "-250ms", "1.5s" (a fraction only on the last part) or a bare
// number of milliseconds, into milliseconds.
std::uint32_t parseDuration(std::string s, long long* ms) {
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.erase(0, 1);
  }
  s.erase(std::remove(s.begin(), s.end(), '_'), s.end());
  if (s.empty()) return SRV_VALUE_SYNTAX;
  long long whole = 0;
  if (digits(s, &whole)) {
    *ms = negative ? -whole : whole;
    return *ms < INT32_MIN || *ms > INT32_MAX ? SRV_VALUE_RANGE : 0;
  }
  static const struct {
    const char* unit;
    long long ms;
  } kUnits[] = {{"MS", 1}, {"D", kDayMs}, {"H", 3600000}, {"M", 60000}, {"S", 1000}};
  double total = 0;
  std::size_t at = 0;
  int lastUnit = -1;
  bool fraction = false;
  while (at < s.size()) {
    if (fraction) return SRV_VALUE_SYNTAX;  // a fraction ends the value
    std::size_t end = at;
    while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == '.')) ++end;
    std::string number = s.substr(at, end - at);
    if (number.empty() || number.size() > 12 || number.front() == '.' || number.back() == '.' ||
        std::count(number.begin(), number.end(), '.') > 1)
      return SRV_VALUE_SYNTAX;
    fraction = number.find('.') != std::string::npos;
    int unit = -1;
    for (int u = 0; u < 5 && unit < 0; ++u)
      if (startsWithNoCase(s.substr(end), kUnits[u].unit)) unit = u;
    if (unit < 0) return SRV_VALUE_SYNTAX;
    // The parts in their order: days, hours, minutes, seconds, milliseconds.
    int rank = unit == 0 ? 5 : unit;
    if (rank <= lastUnit) return SRV_VALUE_SYNTAX;
    lastUnit = rank;
    total += std::strtod(number.c_str(), nullptr) * static_cast<double>(kUnits[unit].ms);
    at = end + std::strlen(kUnits[unit].unit);
  }
  if (total > 4.0e9) return SRV_VALUE_RANGE;
  long long v = std::llround(total);
  if (v > static_cast<long long>(INT32_MAX) + (negative ? 1 : 0)) return SRV_VALUE_RANGE;
  *ms = negative ? -v : v;
  return 0;
}

std::string durationText(long long ms) {
  if (ms == 0) return "0ms";
  std::string out = ms < 0 ? "-" : "";
  unsigned long long v = static_cast<unsigned long long>(ms < 0 ? -ms : ms);
  static const struct {
    const char* unit;
    unsigned long long ms;
  } kParts[] = {{"d", 86400000ULL}, {"h", 3600000ULL}, {"m", 60000ULL}, {"s", 1000ULL}, {"ms", 1ULL}};
  for (const auto& p : kParts)
    if (v >= p.ms) {
      out += std::to_string(v / p.ms) + p.unit;
      v %= p.ms;
    }
  return out;
}

bool leapYear(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "YYYY-MM-DD" with the year from 1990 to lastYear.
std::uint32_t parseDay(const std::string& s, long long lastYear, std::string* out) {
  long long y = 0, m = 0, d = 0;
  if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !digits(s.substr(0, 4), &y) || !digits(s.substr(5, 2), &m) ||
      !digits(s.substr(8, 2), &d))
    return SRV_VALUE_SYNTAX;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leapYear(y) ? 1 : 0)) return SRV_VALUE_SYNTAX;
  if (y < 1990 || y > lastYear) return SRV_VALUE_RANGE;
  *out = s;
  return 0;
}

// "hh:mm:ss" or "hh:mm:ss.f" (up to milliseconds) or "hh:mm", into
// milliseconds since midnight.
std::uint32_t parseClock(const std::string& s, long long* ms) {
  long long h = 0, m = 0, sec = 0, frac = 0;
  if (s.size() < 5 || s[2] != ':' || !digits(s.substr(0, 2), &h) || !digits(s.substr(3, 2), &m))
    return SRV_VALUE_SYNTAX;
  if (s.size() > 5) {
    if (s.size() < 8 || s[5] != ':' || !digits(s.substr(6, 2), &sec)) return SRV_VALUE_SYNTAX;
    if (s.size() > 8) {
      std::string f = s.substr(9);
      if (s[8] != '.' || f.empty() || f.size() > 3 || !digits(f, &frac)) return SRV_VALUE_SYNTAX;
      while (f.size() < 3) {
        f += '0';
        frac *= 10;
      }
    }
  }
  if (h > 23 || m > 59 || sec > 59) return SRV_VALUE_RANGE;
  *ms = ((h * 60 + m) * 60 + sec) * 1000 + frac;
  return 0;
}

std::string clockText(long long ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60);
  std::string out = buf;
  if (ms % 1000) {
    std::snprintf(buf, sizeof buf, ".%03lld", ms % 1000);
    out += buf;
  }
  return out;
}

// The stored form of a time-type value.
std::uint32_t timeToIec(std::uint16_t code, std::string s, std::string* out) {
  switch (code) {
    case kTime: {
      strip(s, {"TIME#", "T#"});
      long long ms = 0;
      if (std::uint32_t e = parseDuration(s, &ms)) return e;
      *out = "T#" + durationText(ms);
      return 0;
    }
    case kDate: {
      strip(s, {"DATE#", "D#"});
      std::string day;
      if (std::uint32_t e = parseDay(s, 2168, &day)) return e;
      *out = "D#" + day;
      return 0;
    }
    case kTimeOfDay: {
      strip(s, {"TIME_OF_DAY#", "TOD#"});
      long long ms = 0;
      if (!s.empty() && s.find(':') == std::string::npos) {
        if (!digits(s, &ms)) return SRV_VALUE_SYNTAX;
        if (ms >= kDayMs) return SRV_VALUE_RANGE;
      } else if (std::uint32_t e = parseClock(s, &ms)) {
        return e;
      }
      *out = "TOD#" + clockText(ms);
      return 0;
    }
    default: {
      strip(s, {"DATE_AND_TIME#", "DT#"});
      std::string day;
      long long ms = 0;
      if (s.size() < 11 || s[10] != '-') return SRV_VALUE_SYNTAX;
      if (std::uint32_t e = parseDay(s.substr(0, 10), 2089, &day)) return e;
      if (std::uint32_t e = parseClock(s.substr(11), &ms)) return e;
      *out = "DT#" + day + "-" + clockText(ms);
      return 0;
    }
  }
}

std::string timeDefault(std::uint16_t code) {
  switch (code) {
    case kTime: return "T#0ms";
    case kDate: return "D#1990-01-01";
    case kTimeOfDay: return "TOD#00:00:00";
    default: return "DT#1990-01-01-00:00:00";
  }
}

// A stored time-type value in a notation: every notation but Q2 shows the
// typed literal; Q2 takes a TIME and a TIME_OF_DAY as the number of
// milliseconds and a DATE and a DATE_AND_TIME as a quoted text.
std::uint32_t timeFromIec(std::uint16_t code, const std::string& stored, std::int32_t notation, std::string* out) {
  std::string typed;
  if (std::uint32_t e = timeToIec(code, stored, &typed)) return e;
  if (notation != SRV_NOTATION_Q2) {
    *out = typed;
    return 0;
  }
  std::string s = typed;
  if (code == kTime) {
    strip(s, {"T#"});
    long long ms = 0;
    if (std::uint32_t e = parseDuration(s, &ms)) return e;
    *out = std::to_string(ms);
  } else if (code == kTimeOfDay) {
    strip(s, {"TOD#"});
    long long ms = 0;
    if (std::uint32_t e = parseClock(s, &ms)) return e;
    *out = std::to_string(ms);
  } else {
    strip(s, {"D#", "DT#"});
    *out = "\"" + s + "\"";
  }
  return 0;
}

}  // namespace

std::uint32_t untypedConstant(const char* text) {
  if (!text || strnlen(text, kValueMax + 1) > kValueMax) return SRV_VALUE_TOO_LONG;
  std::string s = trimmed(text);
  if (s.empty()) return SRV_VALUE_TOO_LONG;
  long long i = 0;
  double d = 0;
  if (parseInteger(s, &i) || parseReal(s, &d)) return 0;
  if (equalsNoCase(s, "TRUE") || equalsNoCase(s, "FALSE")) return 0;
  if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') return 0;
  return SRV_VALUE_SYNTAX;
}

bool knownDataType(std::uint16_t dataType) {
  if (wholeType(dataType) || timeType(dataType)) return true;
  switch (dataType == SRV_DT_STRING_254 ? SRV_DT_STRING : dataType) {
    case SRV_DT_BOOL:
    case SRV_DT_INT:
    case SRV_DT_DINT:
    case SRV_DT_REAL:
    case kLreal:
    case SRV_DT_STRING:
      return true;
    default:
      return false;
  }
}

std::string iecDefault(std::uint16_t dataType) {
  if (const WholeType* w = wholeType(dataType)) {
    std::string zero;
    wholeToIec(*w, "0", &zero);
    return zero;
  }
  if (timeType(dataType)) return timeDefault(dataType);
  switch (dataType == SRV_DT_STRING_254 ? SRV_DT_STRING : dataType) {
    case SRV_DT_BOOL:
      return "BOOL#FALSE";
    case SRV_DT_INT:
      return "INT#0";
    case SRV_DT_DINT:
      return "DINT#0";
    case SRV_DT_REAL:
      return "REAL#0.0";
    case kLreal:
      return "LREAL#0.0";
    case SRV_DT_STRING:
      return "STRING#''";
    default:
      return {};
  }
}

std::uint32_t toIec(std::uint16_t dataType, std::uint16_t length, const char* text, std::string* out) {
  if (dataType == SRV_DT_STRING_254) dataType = SRV_DT_STRING;
  if (text && strnlen(text, kValueMax + 1) > kValueMax) return SRV_VALUE_TOO_LONG;
  if (const WholeType* w = wholeType(dataType)) return wholeToIec(*w, trimmed(text), out);
  if (timeType(dataType)) return timeToIec(dataType, trimmed(text), out);
  std::string s = dataType == SRV_DT_STRING ? std::string(text ? text : "") : trimmed(text);
  switch (dataType) {
    case SRV_DT_BOOL: {
      strip(s, {"BOOL#"});
      if (equalsNoCase(s, "TRUE") || s == "1") *out = "BOOL#TRUE";
      else if (equalsNoCase(s, "FALSE") || s == "0") *out = "BOOL#FALSE";
      else return SRV_VALUE_SYNTAX;
      return 0;
    }
    case SRV_DT_INT:
    case SRV_DT_DINT: {
      bool isInt = dataType == SRV_DT_INT;
      if (isInt) strip(s, {"INT#"});
      else strip(s, {"DINT#", "L#"});
      long long v = 0;
      if (!parseInteger(s, &v)) return SRV_VALUE_SYNTAX;
      long long lo = isInt ? -32768 : INT32_MIN, hi = isInt ? 32767 : INT32_MAX;
      if (v < lo || v > hi) return SRV_VALUE_RANGE;
      *out = (isInt ? "INT#" : "DINT#") + std::to_string(v);
      return 0;
    }
    case SRV_DT_REAL: {
      strip(s, {"REAL#"});
      double v = 0;
      if (!parseReal(s, &v)) return SRV_VALUE_SYNTAX;
      if (std::isinf(v) || std::fabs(v) > FLT_MAX) return SRV_VALUE_RANGE;
      std::string shown = realText(v, 9);
      if (shown.find_first_of(".eEn") == std::string::npos) shown += ".0";
      *out = "REAL#" + shown;
      return 0;
    }
    case kLreal: {
      strip(s, {"LREAL#"});
      double v = 0;
      if (!parseReal(s, &v)) return SRV_VALUE_SYNTAX;
      if (std::isinf(v) || std::isnan(v)) return SRV_VALUE_RANGE;
      std::string shown = realText(v, 17);
      if (shown.find_first_of(".eEn") == std::string::npos) shown += ".0";
      *out = "LREAL#" + shown;
      return 0;
    }
    case SRV_DT_STRING: {
      std::string body = stringBody(s);
      std::size_t max = length ? length : SRV_STRING_MAX;
      if (max > SRV_STRING_MAX) max = SRV_STRING_MAX;
      if (body.size() > max) return SRV_VALUE_TOO_LONG;
      *out = "STRING#'" + body + "'";
      return 0;
    }
    default:
      return RES_INVALID_VALUE;
  }
}

std::uint32_t fromIec(std::uint16_t dataType, const std::string& stored, std::int32_t notation, std::string* out) {
  if (dataType == SRV_DT_STRING_254) dataType = SRV_DT_STRING;
  if (!knownDataType(dataType)) return notation == SRV_NOTATION_GEN ? SRV_VALUE_SYNTAX : RES_INVALID_VALUE;
  if (const WholeType* w = wholeType(dataType))
    return wholeFromIec(*w, stored.empty() ? iecDefault(dataType) : stored, notation, out);
  if (timeType(dataType)) return timeFromIec(dataType, stored.empty() ? iecDefault(dataType) : stored, notation, out);
  // A constant operand keeps BOOL and the numbers in the chart's form
  // ("FALSE", "7"): brought to the typed form first, as the other values are.
  std::string typed = stored;
  if (!stored.empty() &&
      (dataType == SRV_DT_BOOL || dataType == SRV_DT_INT || dataType == SRV_DT_DINT || dataType == SRV_DT_REAL ||
       dataType == kLreal) &&
      toIec(dataType, 0, stored.c_str(), &typed) != 0)
    typed = stored;
  if (notation == SRV_NOTATION_IEC) {
    *out = typed;
    return 0;
  }
  std::string s = typed.empty() ? iecDefault(dataType) : typed;
  bool tools = notation == SRV_NOTATION_TOOLS;
  if (notation == SRV_NOTATION_Q2) {
    // C literals: true/false, numbers, a STRING in double quotes with '"'
    // and '\\' escaped.
    switch (dataType) {
      case SRV_DT_BOOL: *out = equalsNoCase(s, "BOOL#TRUE") ? "true" : "false"; return 0;
      case SRV_DT_INT: strip(s, {"INT#"}); *out = s; return 0;
      case SRV_DT_DINT: strip(s, {"DINT#"}); *out = s; return 0;
      case SRV_DT_REAL:
      case kLreal: {
        strip(s, {"REAL#", "LREAL#"});
        double v = 0;
        if (!parseReal(s, &v)) return SRV_VALUE_SYNTAX;
        *out = s;
        return 0;
      }
      case SRV_DT_STRING: {
        std::string quoted = "\"";
        for (char ch : stringBody(s)) {
          if (ch == '"' || ch == '\\') quoted += '\\';
          quoted += ch;
        }
        *out = quoted + "\"";
        return 0;
      }
      default: return RES_INVALID_VALUE;
    }
  }
  if (notation == SRV_NOTATION_GEN) {
    switch (dataType) {
      case SRV_DT_BOOL: *out = equalsNoCase(s, "BOOL#TRUE") ? "TRUE" : "FALSE"; return 0;
      case SRV_DT_INT: strip(s, {"INT#"}); *out = s; return 0;
      case SRV_DT_DINT: strip(s, {"DINT#"}); *out = "L#" + s; return 0;
      case SRV_DT_REAL:
      case kLreal: {
        strip(s, {"REAL#", "LREAL#"});
        double v = 0;
        if (!parseReal(s, &v)) return SRV_VALUE_SYNTAX;
        *out = s;
        return 0;
      }
      default: *out = "'" + stringBody(s) + "'"; return 0;
    }
  }
  switch (dataType) {
    case SRV_DT_BOOL: {
      bool v = equalsNoCase(s, "BOOL#TRUE");
      *out = tools ? (v ? "1" : "0") : (v ? "TRUE" : "FALSE");
      return 0;
    }
    case SRV_DT_INT:
      strip(s, {"INT#"});
      *out = s;
      return 0;
    case SRV_DT_DINT:
      strip(s, {"DINT#"});
      *out = tools ? "L#" + s : s;
      return 0;
    case SRV_DT_REAL:
    case kLreal: {
      strip(s, {"REAL#", "LREAL#"});
      double v = 0;
      if (!parseReal(s, &v)) return SRV_VALUE_SYNTAX;
      *out = tools ? realText(v, "%e") : s;
      return 0;
    }
    case SRV_DT_STRING: {
      std::string body = stringBody(s);
      *out = tools ? "'" + body + "'" : body;
      return 0;
    }
    default:
      return RES_INVALID_VALUE;
  }
}

namespace {

// The names of the data type codes that parameter types carry. 8 is an item
// of a declared type (its type text names a STRUCT data type of the CPU); 33
// is the STRING of the longest length, whose values are STRING values.
struct TypeName {
  std::uint16_t code;
  const char* name;
};
constexpr TypeName kTypeNames[] = {
    {1, "BOOL"}, {2, "INT"}, {3, "DINT"}, {4, "REAL"}, {5, "BYTE"}, {6, "WORD"}, {7, "DWORD"}, {8, "DECLARED_STRUCT"},
    {16, "TIME"}, {17, "DATE"}, {18, "TIME_OF_DAY"}, {19, "DATE_AND_TIME"}, {20, "SINT"}, {21, "LINT"},
    {22, "LREAL"}, {33, "STRING[254]"}, {34, "POINTER"}, {35, "BLOCK_REF"}, {43, "STRUCT"}, {44, "END_STRUCT"},
    {49, "USINT"}, {50, "UINT"}, {51, "UDINT"}, {52, "ULINT"}, {64, "STRING"}, {65, "WSTRING"}, {66, "ARRAY"},
    {67, "ENUM"}, {68, "TIMER"}, {69, "COUNTER"}, {70, "EVENT"}, {71, "ALARM"}, {72, "SIGNAL"}, {80, "ANY_INT"},
    {81, "ANY_REAL"}, {82, "ANY_BIT"}, {83, "ANY_DATE"}, {84, "ANY_STRING"}, {85, "ANY_ELEMENTARY"},
};

const char* dataTypeName(std::uint16_t code) {
  for (const TypeName& n : kTypeNames)
    if (n.code == code) return n.name;
  return nullptr;
}

// Where an object's value lives: its stored text field and data type.
struct ValueSite {
  std::uint16_t kind = OK_NONE;
  std::uint16_t dataType = 0;
  std::uint16_t length = 0;
  std::uint8_t paraFlags = 0;
  std::string stored;
};

std::uint32_t valueSite(std::uint16_t t, std::uint64_t object, ValueSite* site) {
  namespace pt = rec::para_type;
  const void* typeRec = nullptr;
  char text[257];
  site->kind = kindOf(object);
  if (site->kind == OK_PARA) {
    const void* p = nullptr;
    if (std::uint32_t e = readRec(t, object, OK_PARA, rec::para::kSize, &p)) return e;
    if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, pt::kSize, &typeRec)) return e;
    rec::para::value.get(p, text, sizeof text);
    site->paraFlags = rec::para::flags.get(p);
  } else if (site->kind == OK_PARA_TYPE) {
    if (std::uint32_t e = readRec(t, object, OK_PARA_TYPE, pt::kSize, &typeRec)) return e;
    pt::iecValue.get(typeRec, text, sizeof text);
  } else if (site->kind == OK_PRIM_EXPR) {
    // A constant operand of SFC logic: its data type in its record, its value
    // kept beside it.
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, object, OK_PRIM_EXPR, rec::prim_expr::kSize, &r)) return e;
    site->dataType = rec::prim_expr::dataType.get(r);
    site->length = static_cast<std::uint16_t>(rec::prim_expr::typeDetail.get(r));
    return operandValueGet(t, object, &site->stored);
  } else {
    return site->kind == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA;
  }
  site->dataType = pt::dataType.get(typeRec);
  site->length = static_cast<std::uint16_t>(pt::length.get(typeRec));
  site->stored = text;
  return 0;
}

// The data type of a value site alone: valueSite's answer and data type
// without copying the stored text, for a parameter or parameter type (other
// objects through valueSite itself).
std::uint32_t valueSiteType(std::uint16_t t, std::uint64_t object, std::uint16_t* dataType) {
  namespace pt = rec::para_type;
  const void* typeRec = nullptr;
  const std::uint16_t kind = kindOf(object);
  if (kind == OK_PARA) {
    const void* p = nullptr;
    if (std::uint32_t e = readRec(t, object, OK_PARA, rec::para::kSize, &p)) return e;
    if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, pt::kSize, &typeRec)) return e;
  } else if (kind == OK_PARA_TYPE) {
    if (std::uint32_t e = readRec(t, object, OK_PARA_TYPE, pt::kSize, &typeRec)) return e;
  } else {
    ValueSite site;
    if (std::uint32_t e = valueSite(t, object, &site)) return e;
    *dataType = site.dataType;
    return 0;
  }
  *dataType = pt::dataType.get(typeRec);
  return 0;
}

std::uint32_t copyOut(const std::string& s, char* buffer, std::size_t size) {
  if (s.size() >= size) return SRV_VALUE_TOO_LONG;
  std::memset(buffer, 0, size);
  std::memcpy(buffer, s.data(), s.size());
  return 0;
}

// The Q2 notation: C literals. A text in double quotes is a STRING value (\"
// inside stands for one quote); other texts read as in the chart notation.
std::string q2Text(const std::string& given) {
  if (given.size() < 2 || given.front() != '"' || given.back() != '"') return given;
  std::string out;
  for (std::size_t i = 1; i + 1 < given.size(); ++i) {
    if (given[i] == '\\' && i + 2 < given.size()) ++i;
    out += given[i];
  }
  return out;
}

}  // namespace

namespace {
// Whether a REAL's digits are already the text that parsing and printing them
// to nine significant digits gives: an optional '-', a whole part without
// leading zeros, '.', and a fraction that is "0" or ends in a digit other than
// 0; at most nine digits from the first one not 0, and at least 0.0001 unless
// it is zero (smaller values print with an exponent). Such a decimal reads as
// the double nearest to it, which prints back to the same digits.
bool shownAsStored(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  const std::size_t whole = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  const std::size_t wholeDigits = i - whole;
  if (wholeDigits == 0 || (wholeDigits > 1 && s[whole] == '0')) return false;
  if (i >= s.size() || s[i] != '.') return false;
  const std::size_t fraction = ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  const std::size_t fractionDigits = i - fraction;
  if (i != s.size() || fractionDigits == 0) return false;
  if (fractionDigits > 1 && s[i - 1] == '0') return false;
  std::size_t significant = 0;
  if (s[whole] != '0') {
    significant = wholeDigits + fractionDigits;
  } else {
    std::size_t zeros = 0;
    while (zeros < fractionDigits && s[fraction + zeros] == '0') ++zeros;
    if (zeros == fractionDigits) return fractionDigits == 1;  // "0.0" (or "-0.0")
    if (zeros > 3) return false;
    significant = fractionDigits - zeros;
  }
  return significant <= 9;
}
}  // namespace

// The chart notation of a stored value in its own typed form ("BOOL#TRUE",
// "INT#-12", "DINT#70000", "REAL#1.5", "STRING#'text'"), which is how values
// are stored, without the string copies of fromIec: the same parse and print,
// so the same text. *shown is a part of stored where the shown text is one
// (the text between a STRING's quotes, a BOOL's word, a REAL already in its
// printed form), else the text printed into scratch (64 bytes). False for
// any other stored form, which fromIec converts.
bool chartViewOfTyped(std::uint16_t dataType, std::string_view stored, char* scratch, std::string_view* shown) {
  std::string_view rest;
  auto after = [&](std::string_view prefix) {
    if (stored.substr(0, prefix.size()) != prefix) return false;
    rest = stored.substr(prefix.size());
    return true;
  };
  if (dataType == SRV_DT_STRING || dataType == SRV_DT_STRING_254) {
    if (!after("STRING#") || rest.size() < 2 || rest.front() != '\'' || rest.back() != '\'') return false;
    *shown = rest.substr(1, rest.size() - 2);
    return true;
  }
  if (dataType == SRV_DT_BOOL) {
    if (stored != "BOOL#TRUE" && stored != "BOOL#FALSE") return false;
    *shown = stored.substr(5);
    return true;
  }
  std::size_t size = 0;
  if (dataType == SRV_DT_INT || dataType == SRV_DT_DINT) {
    const bool isInt = dataType == SRV_DT_INT;
    if (!after(isInt ? "INT#" : "DINT#") || rest.empty() || rest.size() > 20) return false;
    // The plain digits (most values) read without the C library's parse;
    // any other form through it, as before.
    long long v = 0;
    const char* restEnd = rest.data() + rest.size();
    if (auto [end, ec] = std::from_chars(rest.data(), restEnd, v); ec != std::errc{} || end != restEnd) {
      char digits[24];
      std::memcpy(digits, rest.data(), rest.size());
      digits[rest.size()] = '\0';
      errno = 0;
      char* parsedEnd = nullptr;
      v = std::strtoll(digits, &parsedEnd, 10);
      if (*parsedEnd != '\0' || errno == ERANGE) return false;
    }
    if (v < (isInt ? -32768 : INT32_MIN) || v > (isInt ? 32767 : INT32_MAX)) return false;
    size = static_cast<std::size_t>(std::to_chars(scratch, scratch + 64, v).ptr - scratch);
  } else if (dataType == SRV_DT_REAL) {
    if (!after("REAL#") || rest.empty() || rest.size() > 60) return false;
    if (shownAsStored(rest)) {
      *shown = rest;
      return true;
    }
    // Read as strtod reads it (both round correctly): the usual decimal form
    // without the C library's parse, any other through it.
    double v = 0;
    const char* restEnd = rest.data() + rest.size();
    if (auto [end, ec] = std::from_chars(rest.data(), restEnd, v); ec != std::errc{} || end != restEnd) {
      char digits[64];
      std::memcpy(digits, rest.data(), rest.size());
      digits[rest.size()] = '\0';
      char* parsedEnd = nullptr;
      v = std::strtod(digits, &parsedEnd);
      if (*parsedEnd != '\0') return false;
    }
    if (std::isnan(v) || std::isinf(v) || std::fabs(v) > FLT_MAX) return false;
    size = static_cast<std::size_t>(std::to_chars(scratch, scratch + 62, v, std::chars_format::general, 9).ptr - scratch);
    if (std::string_view(scratch, size).find_first_of(".eEn") == std::string_view::npos) {
      scratch[size++] = '.';
      scratch[size++] = '0';
    }
  } else {
    return false;
  }
  *shown = std::string_view(scratch, size);
  return true;
}

// The same made in place in a buffer of 257 bytes.
bool chartFromTyped(std::uint16_t dataType, char* buffer) {
  char scratch[64];
  std::string_view shown;
  if (!chartViewOfTyped(dataType, std::string_view(buffer, strnlen(buffer, 257)), scratch, &shown)) return false;
  std::memmove(buffer, shown.data(), shown.size());
  std::memset(buffer + shown.size(), 0, 257 - shown.size());
  return true;
}

namespace {
// Whether a TIME value is in its stored form already: "T#" and the parts
// durationText writes (lower-case units in falling order, no part 0, none
// at or above the next unit, "0ms" alone for nothing), within the range of a
// TIME. timeToIec gives such a text back unchanged.
bool storedTimeForm(std::string_view s) {
  if (s.substr(0, 2) != "T#") return false;
  s.remove_prefix(2);
  if (s == "0ms") return true;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  static constexpr unsigned long long kMs[] = {86400000ULL, 3600000ULL, 60000ULL, 1000ULL, 1ULL};
  static constexpr unsigned long long kBelow[] = {100000ULL, 24, 60, 60, 1000};
  unsigned long long total = 0;
  int next = 0;
  if (s.empty()) return false;
  while (!s.empty()) {
    if (s[0] < '1' || s[0] > '9') return false;
    unsigned long long v = 0;
    std::size_t n = 0;
    while (n < s.size() && n < 7 && s[n] >= '0' && s[n] <= '9') v = v * 10 + static_cast<unsigned>(s[n++] - '0');
    s.remove_prefix(n);
    int unit = -1;
    std::size_t width = 1;
    if (s.substr(0, 2) == "ms") unit = 4, width = 2;
    else if (!s.empty() && s[0] == 'd') unit = 0;
    else if (!s.empty() && s[0] == 'h') unit = 1;
    else if (!s.empty() && s[0] == 'm') unit = 2;
    else if (!s.empty() && s[0] == 's') unit = 3;
    if (unit < next || v >= kBelow[unit]) return false;
    s.remove_prefix(width);
    total += v * kMs[unit];
    next = unit + 1;
  }
  return total <= static_cast<unsigned long long>(INT32_MAX) + (negative ? 1 : 0);
}

}  // namespace

// A stored value shown in a notation, in place: what srv_ValueFromIecConvert
// makes of it once the data type is known.
std::uint32_t storedValueShow(std::uint16_t dataType, std::int32_t notation, char* buffer) {
  if ((notation == SRV_NOTATION_CHART || notation == SRV_NOTATION_Y5) && chartFromTyped(dataType, buffer)) return 0;
  // Every notation but Q2 shows a TIME as its typed literal: the stored form
  // itself.
  if (dataType == kTime && notation != SRV_NOTATION_Q2 && storedTimeForm(std::string_view(buffer, strnlen(buffer, 257))))
    return 0;
  // The last conversion made, kept per thread: the parameters of a program
  // mostly hold a few values (their types' defaults), and a generator's walk
  // converts the same text of the same data type again and again. The
  // conversion depends on nothing but the data type, the notation and the text.
  thread_local struct {
    bool known = false;
    std::uint16_t dataType = 0;
    std::int32_t notation = 0;
    std::string given, shown;
  } last;
  const std::string_view given(buffer, strnlen(buffer, 257));
  if (!(last.known && last.dataType == dataType && last.notation == notation && last.given == given)) {
    last.known = false;
    if (std::uint32_t e = fromIec(dataType, std::string(given), notation, &last.shown)) return e;
    last.given.assign(given);
    last.dataType = dataType;
    last.notation = notation;
    last.known = true;
  }
  return copyOut(last.shown, buffer, 257);
}


extern "C" {

uint64_t srv_ValueGet(uint16_t t, uint64_t object, char* buffer, int32_t a, int32_t b) {
  MORRIN_INJECT("srv_ValueGet", F_VALUES_VALUE_GET);
  (void)a, (void)b;
  if (!buffer) return fail(TMS_BAD_ARGUMENT, F_VALUES_VALUE_GET);
  ValueSite site;
  if (std::uint32_t e = valueSite(t, object, &site)) return fail(e, F_VALUES_VALUE_GET);
  return fail(copyOut(site.stored.empty() ? iecDefault(site.dataType) : site.stored, buffer, 257), F_VALUES_VALUE_GET);
}

uint64_t srv_ValueSet(uint16_t t, uint64_t context, uint64_t object, const char* text, char* previous,
                      uint32_t previousSize, int32_t flag, int32_t* changed) {
  MORRIN_INJECT("srv_ValueSet", F_VALUES_VALUE_SET);
  if (!text) return fail(TMS_BAD_ARGUMENT, F_VALUES_VALUE_SET);
  if (changed) *changed = 0;
  ValueSite site;
  if (std::uint32_t e = valueSite(t, object, &site)) return fail(e, F_VALUES_VALUE_SET);
  if (context) {
    // The object must belong to the context: its owner over LK_CONTENT (a
    // parameter, above its structure elements) or LK_TYPE_MEMBER (a type).
    std::uint64_t owner = parentOf(t, site.kind == OK_PARA ? LK_CONTENT : LK_TYPE_MEMBER, object);
    while (kindOf(owner) == OK_PARA) owner = parentOf(t, LK_CONTENT, owner);
    if (owner != context) return fail(RES_INVALID_VALUE, F_VALUES_VALUE_SET);
  }
  if (site.kind == OK_PARA && !flag) {
    std::uint64_t feeding = 0;
    if (eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, object, &feeding)) == 0)
      return fail(SRV_VALUE_NOT_SETTABLE, F_VALUES_VALUE_SET);
  }
  std::string stored;
  if (site.kind == OK_PRIM_EXPR && site.dataType == 0) {
    // A constant operand whose data type is not known: any plain value.
    if (std::uint32_t e = untypedConstant(text)) return fail(e, F_VALUES_VALUE_SET);
    stored = trimmed(text);
  } else if (std::uint32_t e = toIec(site.dataType, site.length, text, &stored)) {
    return fail(e, F_VALUES_VALUE_SET);
  }
  if (previous && previousSize) {
    std::memset(previous, 0, previousSize);
    std::memcpy(previous, site.stored.data(), std::min<std::size_t>(site.stored.size(), previousSize - 1));
  }
  if (changed) *changed = stored != site.stored;
  void* r = nullptr;
  if (site.kind == OK_PRIM_EXPR) {
    // An operand keeps its value as written once it reads as a value of its
    // data type.
    std::string given = site.dataType == SRV_DT_STRING || site.dataType == SRV_DT_STRING_254 ? std::string(text)
                                                                                           : trimmed(text);
    // BOOL and the numbers keep one form, the chart's ("FALSE", "7", "1.5"),
    // whether the writer gave that or the typed notation ("BOOL#FALSE",
    // "INT#7"): the readers take a constant's value as that form.
    if (site.dataType == SRV_DT_BOOL || site.dataType == SRV_DT_INT || site.dataType == SRV_DT_DINT ||
        site.dataType == SRV_DT_REAL) {
      std::string shown;
      if (std::uint32_t e = fromIec(site.dataType, stored, SRV_NOTATION_CHART, &shown))
        return fail(e, F_VALUES_VALUE_SET);
      given = shown;
    }
    if (changed) *changed = given != site.stored;
    if (std::uint32_t e = operandValueSet(t, object, given)) return fail(e, F_VALUES_VALUE_SET);
  } else if (site.kind == OK_PARA) {
    if (std::uint32_t e = writeRec(t, object, OK_PARA, rec::para::kSize, &r)) return fail(e, F_VALUES_VALUE_SET);
    rec::para::value.set(r, stored.c_str());
    markFromType(r, false);  // the parameter now holds a value of its own
  } else {
    if (std::uint32_t e = writeRec(t, object, OK_PARA_TYPE, rec::para_type::kSize, &r))
      return fail(e, F_VALUES_VALUE_SET);
    rec::para_type::iecValue.set(r, stored.c_str());
  }
  return 0;
}

uint64_t srv_ValueFromIecConvert(uint16_t t, uint64_t object, int32_t notation, char* buffer) {
  MORRIN_INJECT("srv_ValueFromIecConvert", F_FROM_IEC);
  if (!buffer) return fail(TMS_BAD_ARGUMENT, F_FROM_IEC);
  std::uint16_t dataType = 0;
  if (std::uint32_t e = valueSiteType(t, object, &dataType)) return fail(e, F_FROM_IEC);
  return fail(storedValueShow(dataType, notation, buffer), F_FROM_IEC);
}

uint64_t srv_ValueToIecConvert(uint16_t t, uint64_t object, int32_t notation, char* buffer, int32_t* result) {
  MORRIN_INJECT("srv_ValueToIecConvert", F_TO_IEC);
  (void)notation;
  if (!buffer) return fail(TMS_BAD_ARGUMENT, F_TO_IEC);
  ValueSite site;
  if (std::uint32_t e = valueSite(t, object, &site)) return fail(e, F_TO_IEC);
  std::string given(buffer, strnlen(buffer, 257));
  std::string stored;
  std::string text = notation == SRV_NOTATION_Q2 ? q2Text(given) : given;
  if (std::uint32_t e = toIec(site.dataType, site.length, text.c_str(), &stored)) return fail(e, F_TO_IEC);
  if (result) *result = stored != given;
  return fail(copyOut(stored, buffer, 257), F_TO_IEC);
}

uint64_t srv_Q2CToIecConvert(uint16_t t, uint16_t dataType, char* buffer) {
  MORRIN_INJECT("srv_Q2CToIecConvert", F_Q2_TO_IEC);
  (void)t;
  if (!buffer) return fail(TMS_BAD_ARGUMENT, F_Q2_TO_IEC);
  if (!knownDataType(dataType)) return fail(RES_INVALID_VALUE, F_Q2_TO_IEC);
  std::string given(buffer, strnlen(buffer, 257));
  if (given.size() > 256) return fail(SRV_VALUE_TOO_LONG, F_Q2_TO_IEC);
  std::string stored;
  std::uint16_t length = dataType == SRV_DT_STRING ? SRV_STRING_MAX : 0;
  if (std::uint32_t e = toIec(dataType, length, q2Text(given).c_str(), &stored)) return fail(e, F_Q2_TO_IEC);
  return fail(copyOut(stored, buffer, 257), F_Q2_TO_IEC);
}

uint64_t srv_ValueCheck(uint16_t t, uint64_t para, char* text, int32_t checkMode) {
  MORRIN_INJECT("srv_ValueCheck", F_VALUES_CHECK);
  if (!text) return fail(TMS_BAD_ARGUMENT, F_VALUES_CHECK);
  ValueSite site;
  if (std::uint32_t e = valueSite(t, para, &site)) return fail(e, F_VALUES_CHECK);
  if (site.kind == OK_PARA) {
    std::uint64_t feeding = 0;
    if (eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &feeding)) == 0)
      return fail(SRV_VALUE_NOT_SETTABLE, F_VALUES_CHECK);
  }
  std::string stored, shown;
  if (std::uint32_t e = toIec(site.dataType, site.length, text, &stored)) return fail(e, F_VALUES_CHECK);
  if (checkMode == 1 && stored == (site.stored.empty() ? iecDefault(site.dataType) : site.stored))
    return fail(SRV_VALUE_UNCHANGED, F_VALUES_CHECK);
  if (std::uint32_t e = fromIec(site.dataType, stored, SRV_NOTATION_CHART, &shown)) return fail(e, F_VALUES_CHECK);
  return fail(copyOut(shown, text, 257), F_VALUES_CHECK);
}

uint64_t srv_DatatypeDefaultValueGet(uint16_t t, uint64_t object, uint16_t dataType, size_t size, char* value) {
  MORRIN_INJECT("srv_DatatypeDefaultValueGet", F_DEFAULT);
  (void)t, (void)object;
  if (!value || size == 0) return fail(TMS_BAD_ARGUMENT, F_DEFAULT);
  // A STRUCT, or a declared type, has no value of its own: its default is
  // the empty text.
  if (dataType == SRV_DT_STRUCT || dataType == SRV_DT_NAMED) {
    value[0] = '\0';
    return 0;
  }
  std::string shown;
  if (std::uint32_t e = fromIec(dataType, iecDefault(dataType), SRV_NOTATION_CHART, &shown)) return fail(e, F_DEFAULT);
  return fail(copyOut(shown, value, size), F_DEFAULT);
}

uint64_t srv_DataTypeConvertToString(uint16_t t, uint16_t dataType, char* text) {
  MORRIN_INJECT("srv_DataTypeConvertToString", F_TYPE_TEXT);
  (void)t;
  if (!text) return fail(TMS_BAD_ARGUMENT, F_TYPE_TEXT);
  const char* name = dataTypeName(dataType);
  if (!name) return fail(RES_INVALID_VALUE, F_TYPE_TEXT);
  return fail(copyOut(std::string("DT_") + name, text, 32), F_TYPE_TEXT);
}

uint64_t srv_ParaValueGet(uint16_t t, uint64_t object, char* buffer) {
  MORRIN_INJECT("srv_ParaValueGet", F_PARA_INFO_VALUE_GET);
  if (!buffer) return fail(TMS_BAD_ARGUMENT, F_PARA_INFO_VALUE_GET);
  const void* type = nullptr;
  const void* p = nullptr;
  if (std::uint32_t e = typeRecordOf(t, object, &type, &p)) return fail(e, F_PARA_INFO_VALUE_GET);
  std::uint64_t from = object;
  if (p && valueFromType(p)) from = rec::para::paraTypeId.get(p);
  std::uint64_t r = srv_ValueGet(t, from, buffer, 0, 0);
  return eid(r) ? fail(eid(r), F_PARA_INFO_VALUE_GET) : 0;
}

}  // extern "C"

}  // namespace talvex::morrin
