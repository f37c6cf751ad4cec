// What the look-up workers of several modules share (the attribute, hierarchy
// and look-up exports, the chart queries and name writers): the result words of
// workers that run inside an export's frame, the checked record write and the
// width check of a caller's text.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include <quassel.h>
#include <talvex/kinds.h>
#include <talvex/results.h>

#include "gl_error.h"
#include "record_read.h"
#include "text_copy.h"

namespace talvex::lookup {

using talvex::isAnyOf;
using talvex::kindOf;

inline std::uint32_t idOf(std::uint64_t result) { return rms_ErrorIdGet(result); }

// A result word of a code at a location, as a worker records it.
inline std::uint64_t mark(std::uint32_t code, std::uint16_t location, std::int32_t fid) {
  std::uint64_t w = 0;
  rms_ResultSet(code, location, fid, &w);
  return w;
}
// A called function's failure seen by a worker: its error id kept.
inline std::uint64_t markCallee(std::uint64_t result, std::uint16_t location, std::int32_t fid) {
  std::uint64_t w = result;
  rms_ResultSet(RES_CALLEE_FAILED, location, fid, &w);
  return w;
}

// A filter's failure answer (TMS_FILTER_FAILED(e), below 0) as the failed
// call's word: the filter's error id kept, seen at the worker's location.
inline std::uint64_t filterFailure(std::int32_t answer, std::uint16_t location, std::int32_t fid) {
  return markCallee(mark(static_cast<std::uint32_t>(-answer), location, fid), location, fid);
}

// The record of an object of an expected kind (0: any) that is at least size
// bytes long, opened for writing; another kind or a shorter record is
// RES_DB_INCONSISTENT (recordRead).
inline std::uint64_t writeRecord(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size,
                                 void** record) {
  const void* check = nullptr;
  if (std::uint64_t r = recordRead(t, id, kind, size, &check); idOf(r)) return r;
  return tms_ObjectWrite(t, id, record);
}

// Whether a caller's text ends within width bytes (width - 1 characters at most).
inline bool endsWithin(const char* text, std::size_t width) { return text && strnlen(text, width) < width; }

}  // namespace talvex::lookup
