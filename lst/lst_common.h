// What the cross-reference walks share: the result word of an internal worker
// under its own function id, parent look-ups, bounded text composition, the
// callback answers and the direct call of a selection filter (record reads and
// bounded copies are the kernel's: record_read.h, text_copy.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <quassel.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include "byte_copy.h"
#include "gl_error.h"
#include "record_read.h"
#include <records/record_access.h>
#include "text_copy.h"
#include "worker_result.h"

namespace talvex::lst {

using talvex::Result;

// Answers of the store's link walks and parent look-ups.
constexpr std::uint32_t kLinkChild = 0;
constexpr std::uint32_t kLinkLast = 165;
constexpr std::uint32_t kLinkNone = 35;
constexpr std::uint32_t kNoParent = 27;
constexpr std::uint32_t kKeyNotThere = 21;
constexpr std::uint32_t kKeyEnd = 29;

// The parent of a child over a link; the store's word (kNoParent: none).
inline std::uint64_t parentOver(std::uint16_t t, std::uint16_t link, std::uint64_t child, std::uint64_t* parent) {
  *parent = 0;
  return tms_PcLinkParentGet(t, link, child, parent);
}

// Appends a text to a terminated field of size bytes; what does not fit is
// cut, and the field stays terminated.
inline void appendText(char* field, std::size_t size, const char* text) {
  if (!text || size == 0) return;
  std::size_t have = strnlen(field, size - 1);
  std::size_t room = size - 1 - have;
  std::size_t n = strnlen(text, room);
  std::memcpy(field + have, text, n);
  field[have + n] = '\0';
}

// A path field: the first 256 bytes of a path text followed by further texts,
// all within the field.
template <std::size_t N>
void composePath(char (&field)[N], const char* path, std::initializer_list<const char*> tail) {
  copyText(field, N, path, 256);
  for (const char* t : tail) appendText(field, N, t);
}

// A callback's answer as the walks record it: 0 go on (false), 1 RES_STOPPED,
// 2 RES_ABORTED, anything else RES_INVALID_VALUE at the three locations.
struct AnswerLocs {
  std::uint16_t stopped, aborted, other;
};
inline bool answerEnds(Result& res, int answer, const AnswerLocs& at) {
  switch (answer) {
    case 0: return false;
    case 1: res.at(RES_STOPPED, at.stopped); return true;
    case 2: res.at(RES_ABORTED, at.aborted); return true;
    default: res.at(RES_INVALID_VALUE, at.other); return true;
  }
}

// Calls a selection filter directly for one object: *selected 1 when it takes
// it. A filter that could not tell (a failed read) answers that failure as a
// result word.
using Filter = std::int32_t (*)(std::uint16_t, std::uint64_t);
std::uint64_t selectDirect(Filter filter, std::uint16_t t, std::uint64_t id, std::int32_t* selected);

// The name of a step as the reports show it (at most 16 bytes into a field of
// size bytes, terminated inside it): its own name, else the text for an
// unnamed start step (naming byte 0) or end step (1), else its number (2).
// false for any other naming byte. The name of a transition: its own, else
// its number.
bool stepNameText(const void* step, char* out, std::size_t size);
void transitionNameText(const void* transition, char* out, std::size_t size);

// The line numbers of the server (one byte) of a statement or comparison into
// a record's u16 field.
std::uint64_t assignLine(std::uint16_t t, std::uint64_t statement, std::uint16_t* line);
std::uint64_t comparisonLine(std::uint16_t t, std::uint64_t comparison, std::uint16_t* line);

// Whether a chart body lies in another one (has a parent over LK_CONTENT).
inline std::uint64_t isNested(std::uint16_t t, std::uint64_t body, bool* nested) {
  std::uint64_t parent = 0;
  std::uint64_t r = parentOver(t, LK_CONTENT, body, &parent);
  *nested = !failed(r);
  return failed(r) && errorId(r) != kNoParent ? r : 0;
}

using talvex::clearBytes;
using talvex::copyBytes;

// A text field of a record into a field of size bytes that is zero already:
// the text alone is copied (at most size - 1 bytes), the zeros stay.
inline void textInto(const rec::Text& f, const void* record, char* out, std::size_t size) {
  const std::size_t n = f.length(record);
  copyBytes(out, f.raw(record), n < size ? n : size - 1);
}

// Whether a link answer delivered a child.
inline bool delivered(std::uint32_t e) { return e == kLinkChild || e == kLinkLast; }

}  // namespace talvex::lst
