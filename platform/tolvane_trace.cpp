/*
 * Writes the trace lines of wrapped calls: begin and end lines on traceDau, parameter lines on
 * traceDauParaTrace. Each WrapTraceValue function renders one kind of value as text into the
 * caller's buffer, cutting it to the given size, and the WrapTraceParam functions generated at the
 * end put that text into a line with name and direction. Nothing here asks whether a channel is
 * enabled; y5off_isSupported, for one, does so before it calls. Pointer kinds are read at the
 * moment of the call, so an output shows its result only when traced after the function has run.
 */
#include "tolvane_trace.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "es_log.h"

namespace talvex {

void WrapTraceBegin(const char* function) { traceDau.LogF("BEGIN %s", function); }

void WrapTraceEnd(const char* function, std::uint32_t word) {
  // Class and facility are dropped, so a success word such as 0x8043C000 ends with the plain line.
  // Code 1024 gets a line of its own without the ##### mark that the other nonzero codes carry.
  std::uint32_t code = word & Y5_RESULT_CODE_MASK;
  if (code == 0) traceDau.LogF("END %s", function);
  else if (code == 1024) traceDau.LogF("END %s #Y5U_ERROR=Y5U_END", function);
  else traceDau.LogF("END %s #####Y5U_ERROR=0x%.4X", function, static_cast<unsigned>(code));
}

void WrapTraceEndPlain(const char* function) { traceDau.LogF("END %s", function); }

namespace {

// Texts of up to this many characters are shown whole; longer ones are cut
// to this many and followed by four dots.
constexpr std::size_t kTextShown = 75;

// Takes the value as the int a C caller passes: a value outside the named
// ones is not a value of the C++ enumeration.
const char* blockTypeName(int type) {
  switch (type) {
    case Y5BT_NOTYPE: return "Y5BT_NOTYPE";
    case Y5BT_OB: return "Y5BT_OB";
    case Y5BT_FC: return "Y5BT_FC";
    case Y5BT_FB: return "Y5BT_FB";
    case Y5BT_DB: return "Y5BT_DB";
    case Y5BT_SFC: return "Y5BT_SFC";
    case Y5BT_SFB: return "Y5BT_SFB";
    case Y5BT_UDT: return "Y5BT_UDT";
    case Y5BT_SDB: return "Y5BT_SDB";
    default: return "???";
  }
}

// Does more than test: for a null pointer it also writes the text "NULL", so a caller that gets
// true has nothing left to write and must not dereference.
bool isNull(const void* p, char* out, std::size_t size) {
  if (p) return false;
  std::snprintf(out, size, "NULL");
  return true;
}

}  // namespace

// The precision is a minimum number of digits, so 0x2A is shown as 0x002A.
void WrapTraceValue_H16(std::uint16_t v, char* out, std::size_t size) { std::snprintf(out, size, "0x%.4X", v); }
void WrapTraceValue_H16P(const std::uint16_t* p, char* out, std::size_t size) {
  if (!isNull(p, out, size)) WrapTraceValue_H16(*p, out, size);
}
// The value is widened to int when passed, so %d shows the full range up to 65535 without a sign.
void WrapTraceValue_U16(std::uint16_t v, char* out, std::size_t size) { std::snprintf(out, size, "%d", v); }
void WrapTraceValue_U16P(const std::uint16_t* p, char* out, std::size_t size) {
  if (!isNull(p, out, size)) WrapTraceValue_U16(*p, out, size);
}
void WrapTraceValue_U16R(const std::uint16_t* p, char* out, std::size_t size) { WrapTraceValue_U16P(p, out, size); }
void WrapTraceValue_I16P(const std::int16_t* p, char* out, std::size_t size) {
  if (!isNull(p, out, size)) std::snprintf(out, size, "%d", *p);
}
void WrapTraceValue_I32(std::int32_t v, char* out, std::size_t size) { std::snprintf(out, size, "%d", v); }
void WrapTraceValue_I32R(const std::int32_t* p, char* out, std::size_t size) {
  if (!isNull(p, out, size)) WrapTraceValue_I32(*p, out, size);
}
void WrapTraceValue_I32LO16(std::int32_t v, char* out, std::size_t size) {
  // Keeps the low 16 bits as an unsigned number: 0x12345 is shown as 9029 and -1 as 65535.
  std::snprintf(out, size, "%d", static_cast<int>(static_cast<std::uint32_t>(v) & 0xFFFFu));
}
void WrapTraceValue_U32(std::uint32_t v, char* out, std::size_t size) { std::snprintf(out, size, "%u", v); }
// Values of this kind carry addresses: shown at pointer width, at least eight
// digits.
void WrapTraceValue_X32(std::intptr_t v, char* out, std::size_t size) {
  // The unsigned cast shows a negative value as its bit pattern; with 64-bit pointers, -1 gives
  // sixteen F digits.
  std::snprintf(out, size, "0x%08" PRIXPTR, static_cast<std::uintptr_t>(v));
}
void WrapTraceValue_X32P(const std::intptr_t* p, char* out, std::size_t size) {
  if (!isNull(p, out, size)) WrapTraceValue_X32(*p, out, size);
}
void WrapTraceValue_ENUM(std::int32_t v, char* out, std::size_t size) {
  // Only the low half is shown, so values that differ just in their upper 16 bits look alike:
  // 0x12345 appears as 0x2345.
  std::snprintf(out, size, "0x%.4X", static_cast<unsigned>(static_cast<std::uint32_t>(v) & 0xFFFFu));
}
void WrapTraceValue_ENUMP(const std::int32_t* p, char* out, std::size_t size) {
  if (!isNull(p, out, size)) WrapTraceValue_ENUM(*p, out, size);
}
void WrapTraceValue_BYTEP(const std::uint8_t* p, char* out, std::size_t size) {
  if (!isNull(p, out, size)) std::snprintf(out, size, "0x%.2X", *p);
}
void WrapTraceValue_BOOL8(std::uint8_t v, char* out, std::size_t size) {
  // Any nonzero byte counts as TRUE, not just 1.
  std::snprintf(out, size, "%s", v ? "TRUE" : "FALSE");
}
void WrapTraceValue_BOOL8P(const std::uint8_t* p, char* out, std::size_t size) {
  if (!isNull(p, out, size)) WrapTraceValue_BOOL8(*p, out, size);
}
void WrapTraceValue_BOOL32(std::int32_t v, char* out, std::size_t size) {
  std::snprintf(out, size, "%s", v ? "TRUE" : "FALSE");
}
void WrapTraceValue_BOOL32R(const std::int32_t* p, char* out, std::size_t size) {
  if (!isNull(p, out, size)) WrapTraceValue_BOOL32(*p, out, size);
}
// Reads at most 75 characters of the text, so that an output buffer not yet
// filled is never read past them.
void WrapTraceValue_STR(const char* text, char* out, std::size_t size) {
  if (isNull(text, out, size)) return;
  std::size_t n = strnlen(text, kTextShown);
  // A text of 74 characters is shown whole. From 75 on, strnlen stops at 75 and the four dots are
  // added. The precision in the format bounds the read as well, so no terminator is needed within
  // those characters.
  if (n < kTextShown) std::snprintf(out, size, "\"%.*s\"", static_cast<int>(n), text);
  else std::snprintf(out, size, "\"%.*s....\"", static_cast<int>(kTextShown), text);
}
void WrapTraceValue_TOD(const tagTOD* tod, char* out, std::size_t size) {
  if (isNull(tod, out, size)) return;
  // %x takes an unsigned argument, hence the cast; a field of -1 appears as ffffffff. The
  // precisions are minimum widths, so a type of 0x12 with id 3 begins "OD#000012:3:" and larger
  // values widen the text.
  auto u = [](std::int32_t v) { return static_cast<unsigned>(v); };
  std::snprintf(out, size, "OD#%.6x:%.1x:%.6x:%.1x:%.6x:%.1x", u(tod->environmentType), u(tod->environmentId),
                u(tod->unitType), u(tod->unitId), u(tod->objectType), u(tod->objectId));
}
void WrapTraceValue_ELADDR(ElAddress a, char* out, std::size_t size) {
  std::snprintf(out, size, "{wByteNo = %d, yBitNo = %d}", a.wByteNo, a.yBitNo);
}
void WrapTraceValue_ELADDRP(const ElAddress* p, char* out, std::size_t size) {
  if (!isNull(p, out, size)) WrapTraceValue_ELADDR(*p, out, size);
}
void WrapTraceValue_BT(Y5BlockType v, char* out, std::size_t size) { std::snprintf(out, size, "%s", blockTypeName(v)); }
void WrapTraceValue_BTP(const Y5BlockType* p, char* out, std::size_t size) {
  if (isNull(p, out, size)) return;
  int v = 0;
  std::memcpy(&v, p, sizeof v);  // read as the caller's int, whatever its value
  std::snprintf(out, size, "%s", blockTypeName(v));
}
void WrapTraceValue_BTR(const Y5BlockType* p, char* out, std::size_t size) { WrapTraceValue_BTP(p, out, size); }
void WrapTraceValue_DEPITR(const DependencyIterator* p, char* out, std::size_t size) {
  if (!isNull(p, out, size)) std::snprintf(out, size, "{ _node=0x%.8X, _index=%d }", p->_node, p->_index);
}

// The kind is pasted into the formatter's name, so every kind in the list needs a WrapTraceValue
// function that accepts its type. Any nonzero direction means output. A value of 5 named n with
// direction 0 gives "  IN: n = 5".
#define TV_DEFINE_TRACE_PARAM(kind, type)                                                 \
  void WrapTraceParam_##kind(const char* name, type value, int direction) {               \
    char text[kTraceValueSize];                                                           \
    WrapTraceValue_##kind(value, text, sizeof text);                                      \
    traceDauParaTrace.LogF("  %s %s = %s", direction ? "OUT:" : "IN:", name, text);       \
  }
TV_TRACE_KINDS(TV_DEFINE_TRACE_PARAM)
#undef TV_DEFINE_TRACE_PARAM

}  // namespace talvex
