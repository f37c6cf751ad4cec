// The record read the readers share: an object's record of an expected kind
// and length, or the word the readers answer when there is none.
#pragma once

#include <cstddef>
#include <cstdint>

#include <quassel.h>
#include <quassel/checked_read.h>
#include <talvex/results.h>

#include "gl_error.h"

namespace talvex {

// Reads the record of an object of an expected kind (0: any) that is at least
// size bytes long. A record of another kind or a shorter one is no record the
// reader can use: RES_DB_INCONSISTENT (at location 1, no function id); a
// missing object and a failed read give the store's word.
inline std::uint64_t recordRead(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size,
                                const void** record) {
  // The usual case in one store call: a live object of the kind with a record
  // long enough. A failed read itself is passed on as it is; where one of the
  // checks refuses, the reads below give the answer the readers have always
  // given.
  const std::uint64_t checked = tms_ObjectReadChecked(t, id, kind, static_cast<std::uint32_t>(size), record);
  const std::uint32_t e = rms_ErrorIdGet(checked);
  if (e == 0) return 0;
  *record = nullptr;
  if (e != RES_NOT_FOUND && e != RES_WRONG_KIND && e != RES_DB_INCONSISTENT) return checked;
  std::uint64_t r = tms_ObjectRead(t, id, record);
  if (rms_ErrorIdGet(r)) return r;
  std::uint32_t have = 0;
  if ((kind && kindOf(id) != kind) || rms_ErrorIdGet(tms_ObjectSizeGet(id, &have)) || have < size) {
    *record = nullptr;
    std::uint64_t w = 0;
    rms_ResultSet(RES_DB_INCONSISTENT, 1, 0, &w);
    return w;
  }
  // Every check passes now: what refused above was the read itself (a failure
  // that carries one of those codes), and it stays a failure.
  *record = nullptr;
  return checked;
}

}  // namespace talvex
