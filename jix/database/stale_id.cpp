/*
 * Ends the caller's call when an id fails its check; a nonzero answer is that call's result word.
 */
#include "stale_id.h"

#include <quassel.h>

namespace talvex {

std::uint64_t refuseStale(Call& c, std::uint64_t id, std::uint32_t code, std::uint16_t location) {
  if (!id) return c.fail(code, location);
  const std::uint64_t r = tms_ObjectAvail(c.t(), id);
  const std::uint32_t e = errorId(r);
  if (e == 0) return 0;
  // Any other failure says nothing about the id, so it keeps its own error.
  if (e == RES_OBJECT_GONE || e == RES_NOT_FOUND) return c.fail(code, location);
  return c.callee(r, location);
}

std::uint64_t refuseGone(Call& c, std::uint64_t id, std::uint16_t location) {
  const void* record = nullptr;
  if (const std::uint64_t r = tms_ObjectRead(c.t(), id, &record); failed(r)) return c.callee(r, location);
  return 0;
}

std::uint64_t refuseDeleted(Call& c, std::uint64_t id, std::uint16_t location) {
  // Kind 0 can also be a failed read, which kindOf notes for the frame's end.
  if (!id || !kindOf(id)) return 0;
  return refuseGone(c, id, location);
}

}  // namespace talvex
