// The trace of the controller access wrappers: a BEGIN and an END line per
// call on "DAU", one line per traced argument before ("IN:") and after
// ("OUT:") the call on "DAU_PARATRACE". Callers ask the channel's IsEnabled()
// before each group of lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include <tolvane.h>

namespace talvex {

void WrapTraceBegin(const char* function);
// "END name", with the word's code when it is not 0: 1024 as
// "#Y5U_ERROR=Y5U_END", any other as "#####Y5U_ERROR=0x" and four hex digits.
void WrapTraceEnd(const char* function, std::uint32_t word);
void WrapTraceEndPlain(const char* function);

// The value texts of the traced kinds (tolvane_functions.def), written into
// out (size bytes, always terminated). Pointer kinds show NULL for a null
// pointer.
constexpr std::size_t kTraceValueSize = 128;
#define TV_TRACE_KINDS(X)                                                                                    \
  X(H16, std::uint16_t) X(H16P, const std::uint16_t*) X(U16, std::uint16_t) X(U16P, const std::uint16_t*)   \
  X(U16R, const std::uint16_t*) X(I16P, const std::int16_t*) X(I32, std::int32_t) X(I32R, const std::int32_t*) \
  X(I32LO16, std::int32_t) X(U32, std::uint32_t) X(X32, std::intptr_t) X(X32P, const std::intptr_t*)        \
  X(ENUM, std::int32_t) X(ENUMP, const std::int32_t*) X(BYTEP, const std::uint8_t*) X(BOOL8, std::uint8_t)  \
  X(BOOL8P, const std::uint8_t*) X(BOOL32, std::int32_t) X(BOOL32R, const std::int32_t*)                    \
  X(STR, const char*) X(TOD, const tagTOD*) X(ELADDR, ElAddress) X(ELADDRP, const ElAddress*)               \
  X(BT, Y5BlockType) X(BTP, const Y5BlockType*) X(BTR, const Y5BlockType*) X(DEPITR, const DependencyIterator*)

#define TV_DECLARE_TRACE_KIND(kind, type)                                   \
  void WrapTraceValue_##kind(type value, char* out, std::size_t size);      \
  void WrapTraceParam_##kind(const char* name, type value, int direction);
TV_TRACE_KINDS(TV_DECLARE_TRACE_KIND)
#undef TV_DECLARE_TRACE_KIND

}  // namespace talvex
