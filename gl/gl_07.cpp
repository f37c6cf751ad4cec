// Selections and paths: the server's object selection, the CPU family and
// the store path of an object.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/selection.h>
#include <quassel.h>

#include "gl_error.h"

namespace talvex {
namespace {

// Selects objects on the server and reads an object's CPU family or store path, running each
// operation inside a Call on the caller's transaction. Server and store calls that take a
// transaction use the handle c.t(), and every exit after a successful begin goes through c.fail,
// c.callee or c.end with a location number. The gl_ and gld_ readers share one body and differ
// only in transaction mode. Selecting keeps no state here: it compares the new object's parent
// with that of the first object the server holds selected.
constexpr std::int32_t kObjectSelect = 0x30FE6;
constexpr std::int32_t kFamily = 0x30136;
constexpr std::int32_t kPath = 0x31004;
constexpr std::uint32_t kPathWork = 208;

// The lookup's status is dropped, so id 0 and an unanswered lookup both come out as kind 0, which
// the callers' kind tests must then turn away.
std::uint16_t kindOf(std::uint64_t id) {
  std::uint16_t kind = 0;
  if (id) tms_ObjectTypeGet(id, &kind);
  return kind;
}

std::uint64_t familyGet(std::uint64_t object, std::int32_t* family, std::uint16_t t, std::int32_t mode) {
  Call c(kFamily, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  if (!family) return c.fail(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), object, family); failed(r)) return c.callee(r, 4);
  return c.end(0, 5);
}

std::uint64_t pathGet(std::uint64_t object, char* path, std::uint32_t size, std::uint16_t t, std::int32_t mode) {
  Call c(kPath, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  if (!path || size == 0) return c.fail(RES_INVALID_VALUE, 12);
  // Emptied before the first lookup, so a later refusal leaves an empty string rather than old
  // bytes.
  path[0] = '\0';
  std::uint16_t k = kindOf(object);
  if (k == OK_CPU) {
    // A CPU's path is asked for under the id this call returns, which replaces the one passed in.
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &object); failed(r)) return c.callee(r, 11);
  } else if (k != OK_PROJECT && k != 91 && !(k >= 93 && k <= 97)) {
    return c.fail(RES_WRONG_KIND, 12);
  }
  char work[kPathWork] = {};
  if (std::uint64_t r = tms_ObjectPathGet(c.t(), object, work, sizeof work); failed(r)) return c.callee(r, 21);
  // The caller's buffer is bounded by its size: a path that does not fit is refused.
  std::size_t n = strnlen(work, sizeof work - 1);
  // The terminator needs a byte of its own: with size 10, a path of 9 characters is copied and one
  // of 10 is refused.
  if (n >= size) return c.fail(RES_INVALID_VALUE, 22);
  std::memcpy(path, work, n);
  path[n] = '\0';
  return c.end(0, 31);
}

}  // namespace
}  // namespace talvex

using namespace talvex;

extern "C" {

TALVEX_API TvResult gl_ObjectSelect(int32_t mode, TvObjectId object, TvTransaction t) {
  Call c(kObjectSelect, t, TM_WRITE, Via::Store);
  if (!c.begun()) return c.result();
  std::uint16_t link = 0;
  std::uint16_t k = kindOf(object);
  // The kind decides which link leads up to the parent; other kinds are refused before the
  // selection is touched.
  switch (k) {
    case OK_HIER_NODE:
    case OK_CHART:
    case OK_PROJECT:
      link = LK_HIERARCHY;
      break;
    case OK_BLOCK:
      link = LK_CONTENT;
      break;
    case OK_TEXT_BLOCK:
      link = LK_TEXT_BLOCK;
      break;
    default:
      return c.fail(RES_NOT_SUPPORTED, 2);
  }
  std::uint64_t parent = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), link, object, &parent);
  // Only a chart may stand without a parent; it goes on with parent 0.
  if (errorId(r) == TMS_NO_PARENT) {
    if (k != OK_CHART) return c.fail(RES_INVALID_VALUE, 3);
    parent = 0;
  } else if (failed(r)) {
    return c.callee(r, 4);
  }
  // A chart parent is mapped to its replication id here and again for stored below; both sides
  // need it for the comparison to hold.
  if (kindOf(parent) == OK_CHART)
    if (std::uint64_t rr = srv_ReplicationIdGet(c.t(), parent, &parent); failed(rr)) return c.callee(rr, 5);
  // The selection's parent is the parent of its first object; the selection
  // itself is kept by the server, so the parent is read from it.
  std::uint64_t first = 0, stored = 0;
  if (mode == 1) {
    // The reset follows the kind and parent checks, so an object they refuse leaves the old
    // selection standing.
    if (std::uint64_t rr = srv_ObjectSelectionReset(c.t()); failed(rr)) return c.callee(rr, 5);
    stored = parent;
  } else {
    std::uint8_t cursor[8] = {};
    std::uint32_t e = errorId(srv_SelectedObjectsGet(c.t(), MODE_FIRST, 0, &first, cursor));
    if (e == 0 || e == RES_LAST_ITEM) {
      std::uint16_t fk = kindOf(first);
      std::uint16_t flink = fk == OK_BLOCK ? LK_CONTENT : fk == OK_TEXT_BLOCK ? LK_TEXT_BLOCK : LK_HIERARCHY;
      // A failed lookup sets stored to 0, which refuses any object that has a nonzero parent.
      if (failed(tms_PcLinkParentGet(c.t(), flink, first, &stored))) stored = 0;
      if (kindOf(stored) == OK_CHART && failed(srv_ReplicationIdGet(c.t(), stored, &stored))) stored = 0;
    } else {
      stored = parent;  // an empty selection takes any parent
    }
  }
  // With a block of one chart selected, a block of another chart has a different parent and is
  // refused.
  if (parent != stored) return c.fail(RES_NOT_ALLOWED, 11);
  if (std::uint64_t rr = srv_ObjectSelect(c.t(), object, 0, 0); failed(rr)) return c.callee(rr, 21);
  return c.end(0, 31);
}

TALVEX_API TvResult gl_CPUFamilyGet(TvObjectId object, int32_t* family, TvTransaction t) {
  return familyGet(object, family, t, TM_READ);
}
TALVEX_API TvResult gld_CPUFamilyGet(TvObjectId object, int32_t* family, TvTransaction t) {
  return familyGet(object, family, t, TM_READ_LIGHT);
}
TALVEX_API TvResult gl_PathGet(TvObjectId object, char* path, uint32_t size, TvTransaction t) {
  return pathGet(object, path, size, t, TM_READ);
}
TALVEX_API TvResult gld_PathGet(TvObjectId object, char* path, uint32_t size, TvTransaction t) {
  return pathGet(object, path, size, t, TM_READ_LIGHT);
}

}  // extern "C"
