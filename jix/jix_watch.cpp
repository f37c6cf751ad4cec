// Error repair of a CPU's program, the watch lists of a controller resource
// and the inter-controller consistency switch.
#include <talvex/jix_tools.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/runtime/watch.h>
#include <quassel.h>
#include <records/resource.h>
#include <records/watch_list.h>
#include <records/watch_list_element.h>

#include "gl_error.h"
#include "stale_id.h"

namespace talvex::jix::watch {
namespace {

// Each entry point gives its id to its Call, which records results under it.
constexpr std::int32_t kErrorRepair = 0x11004;
constexpr std::int32_t kListGet = 0x10C80;
constexpr std::int32_t kListsGet = 0x10C81;
constexpr std::int32_t kAttrGet = 0x10C82;
constexpr std::int32_t kLastGet = 0x10C82;
constexpr std::int32_t kCreate = 0x10C8B;
constexpr std::int32_t kDelete = 0x10C8C;
constexpr std::int32_t kSet = 0x10C8A;
constexpr std::int32_t kIkConsistency = 0x10C02;

// Names are copied as 24 raw characters; buffers are one byte longer so that a terminator remains.
constexpr std::size_t kNameWidth = 24;

// Fills the caller's record from a list's record.
std::uint64_t fillList(std::uint16_t t, std::uint64_t list, OutWatchList* out) {
  const void* r = nullptr;
  // Failures are returned without a location of their own; the two callers add theirs through
  // c.callee.
  if (std::uint64_t rr = tms_ObjectRead(t, list, &r); failed(rr)) return rr;
  if (!recordHolds(list, rec::watch_list::kSize)) return RES_DB_INCONSISTENT;
  char name[sizeof out->name] = {};
  std::memcpy(name, rec::watch_list::name.raw(r), kNameWidth);
  // The name is expanded in a local buffer, so a failure leaves the caller's record as it was. The
  // length passed is 24 + 1 = 25, terminator included.
  if (std::uint64_t rr = srv_Expand(name, 0, kNameWidth + 1); failed(rr)) return rr;
  std::memcpy(out->name, name, kNameWidth);
  out->name[kNameWidth] = '\0';
  out->count = rec::watch_list::elementCount.get(r);
  return 0;
}

// The walk state of jix_WatchListsGet: one iteration at a time, restarted by
// MODE_FIRST.
alignas(8) thread_local std::uint64_t gListsResource = 0;
// Belongs to gListsResource: both are set together by MODE_FIRST and must stay in step. Being
// thread-local, a walk has to be continued on the thread that began it, and walks on different
// threads do not disturb each other.
alignas(8) thread_local std::uint8_t gListsCursor[16] = {};

}  // namespace

extern "C" {

// The three repairs run in a fixed order and the first failure ends the call; locations 11, 12 and
// 13 tell which one it was.
TALVEX_API TvResult jix_ErrorRepair(TvObjectId cpu, TvTransaction t) {
  Call c(kErrorRepair, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  if (std::uint64_t r = srv_OBMappingRepair(c.t(), cpu); failed(r)) return c.callee(r, 11);
  if (std::uint64_t r = srv_FFlagAsTaskCheckAndInit(c.t(), cpu); failed(r)) return c.callee(r, 12);
  if (std::uint64_t r = srv_AlarmCounterInit(c.t(), cpu); failed(r)) return c.callee(r, 13);
  c.record(RES_OK, 41);
  return c.ok();
}

// On entry count holds the array's capacity, on success the number of elements written. A failure
// part-way leaves count unchanged, though some elements may already be filled.
TALVEX_API TvResult jix_WatchListGet(TvObjectId list, WatchListElement* elements, uint16_t* count,
                                     TvTransaction t) {
  Call c(kListGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!elements || !count) return c.fail(RES_INVALID_VALUE, 12);
  std::uint16_t capacity = *count;
  if (kindOf(list) != OK_WATCH_LIST) return c.fail(RES_WRONG_KIND, 10);
  // The array must have room for at least one element.
  if (capacity == 0) return c.fail(RES_INVALID_VALUE, 11);
  std::uint8_t cursor[16] = {};
  std::uint16_t delivered = 0;
  bool skipped = false;
  // The walk also stops once the array is full, so no element is written past the capacity.
  for (std::int32_t mode = MODE_FIRST; delivered < capacity; mode = MODE_NEXT) {
    std::uint64_t element = 0;
    std::uint64_t link = tms_PcLinkNext(c.t(), mode, LK_WATCH_ELEMENT, list, cursor, &element);
    if (errorId(link) == TMS_LINK_NONE) break;
    if (errorId(link) != TMS_LINK_CHILD && errorId(link) != TMS_LINK_LAST) return c.callee(link, 23);
    const void* r = nullptr;
    if (std::uint64_t rr = tms_ObjectRead(c.t(), element, &r); failed(rr)) return c.callee(rr, 21);
    if (!recordHolds(element, rec::watch_list_element::kSize)) return c.fail(RES_DB_INCONSISTENT, 21);
    std::uint64_t watched = rec::watch_list_element::objectId.get(r);
    std::uint8_t flag = rec::watch_list_element::flag.get(r);
    std::uint64_t avail = tms_ObjectAvail(c.t(), watched);
    // A watched object that no longer exists takes no place in the array. With the elements X,
    // gone, Z and a capacity of 3, X and Z land at 0 and 1, count becomes 2 and the call ends with
    // RES_ELEMENT_GONE instead of RES_OK.
    if (isAnyOf(errorId(avail), {RES_OBJECT_GONE, RES_NOT_FOUND})) {
      skipped = true;
    } else if (failed(avail)) {
      return c.callee(avail, 22);
    } else {
      const void* w = nullptr;
      // Nothing is taken from this record; the read makes an unreadable object end the call before
      // its entry is written.
      if (std::uint64_t rr = tms_ObjectRead(c.t(), watched, &w); failed(rr)) return c.callee(rr, 21);
      elements[delivered].objectId = watched;
      elements[delivered].flag = flag;
      ++delivered;
    }
    if (errorId(link) == TMS_LINK_LAST) break;
  }
  *count = delivered;
  return skipped ? c.end(RES_ELEMENT_GONE, 31) : c.end(RES_OK, 32);
}

// Delivers one watch list per call. MODE_FIRST finds the resource of the given object and starts
// the walk; later calls go on from the thread's stored state and do not look at the object again.
TALVEX_API TvResult jix_WatchListsGet(int32_t mode, TvObjectId object, OutWatchList* out, TvObjectId* list,
                                      TvTransaction t) {
  // Cleared before the call begins, so the caller finds zeros and no old data when the begin or an
  // early check fails.
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kListsGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || !list) return c.fail(RES_INVALID_VALUE, 12);
  if (mode == MODE_FIRST) {
    std::uint64_t resource = 0;
    if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(c.t(), object, &resource); failed(r)) return c.callee(r, 11);
    gListsResource = resource;
    // A cursor left over from an earlier walk must not reach the new resource.
    std::memset(gListsCursor, 0, sizeof gListsCursor);
  }
  std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_WATCH_ELEMENT, gListsResource, gListsCursor, list);
  if (errorId(r) == TMS_LINK_CHILD || errorId(r) == TMS_LINK_LAST) {
    if (std::uint64_t rr = fillList(c.t(), *list, out); failed(rr)) return c.callee(rr, 21);
    // Both answers come with a filled record. For a resource with two lists the first call can end
    // with RES_OK and the second with RES_LAST_ITEM, so a caller has to use the record before it
    // stops.
    return errorId(r) == TMS_LINK_CHILD ? c.end(RES_OK, 31) : c.end(RES_LAST_ITEM, 32);
  }
  // No list was delivered, so the record keeps the zeros from the start of the call.
  if (errorId(r) == TMS_LINK_NONE) return c.end(RES_NO_ITEM, 33);
  return c.callee(r, 34);
}

TALVEX_API TvResult jix_WatchListAttrGet(TvObjectId list, OutWatchList* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kAttrGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 12);
  // The kind is checked before fillList, which reads the record with the watch list layout.
  if (kindOf(list) != OK_WATCH_LIST) return c.fail(RES_WRONG_KIND, 10);
  if (std::uint64_t r = fillList(c.t(), list, out); failed(r)) return c.callee(r, 21);
  c.record(RES_OK, 31);
  return c.ok();
}

// Takes the id from the resource's own record, without walking its lists; the object given only
// serves to find the resource.
TALVEX_API TvResult jix_WatchListLastGet(TvObjectId object, TvObjectId* list, TvTransaction t) {
  Call c(kLastGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!list) return c.fail(RES_INVALID_VALUE, 12);
  std::uint64_t resource = 0;
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(c.t(), object, &resource); failed(r)) return c.callee(r, 11);
  const void* rec = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), resource, &rec); failed(r)) return c.callee(r, 21);
  if (!recordHolds(resource, rec::resource::lastWatchList.end())) return c.fail(RES_DB_INCONSISTENT, 21);
  *list = rec::resource::lastWatchList.get(rec);
  c.record(RES_OK, 31);
  return c.ok();
}

TALVEX_API TvResult jix_WatchListCreate(TvObjectId object, const char* name, int32_t option, TvTransaction t) {
  Call c(kCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, 12);
  std::uint64_t resource = 0;
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(c.t(), object, &resource); failed(r)) return c.callee(r, 11);
  char buffer[kNameWidth + 1] = {};
  // At most 24 characters are taken: a name of 30 is cut to 24, and a name of 24 without a
  // terminator is not read further. The zeroed last byte of the buffer ends the string.
  std::memcpy(buffer, name, strnlen(name, kNameWidth));
  if (std::uint64_t r = srv_Expand(buffer, 0, sizeof buffer); failed(r)) return c.callee(r, 11);
  std::uint64_t r = srv_WatchListCreate(c.t(), resource, buffer, option);
  // A list that already exists is an answer for the caller, so its code is passed on as it is;
  // other errors are recorded as a failed callee.
  if (errorId(r) == 0 || errorId(r) == SRV_WATCH_LIST_EXISTS) return c.end(errorId(r), 21);
  return c.callee(r, 22);
}

TALVEX_API TvResult jix_WatchListDelete(TvObjectId list, TvTransaction t) {
  Call c(kDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // Only a watch list is handed to the server's delete.
  if (kindOf(list) != OK_WATCH_LIST) return c.fail(RES_WRONG_KIND, 10);
  if (std::uint64_t r = srv_WatchListDelete(c.t(), list, 1); failed(r)) return c.callee(r, 11);
  c.record(RES_OK, 21);
  return c.ok();
}

// Replaces the contents of the list: the old elements go, the new ones are added in array order,
// and the stored count is brought into line.
TALVEX_API TvResult jix_WatchListSet(TvObjectId list, const WatchListElement* elements, uint16_t* count,
                                     TvTransaction t) {
  Call c(kSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // A null array is accepted when count is 0; the call then just empties the list.
  if (!count || (*count && !elements)) return c.fail(RES_INVALID_VALUE, 8);
  if (kindOf(list) != OK_WATCH_LIST) return c.fail(RES_WRONG_KIND, 9);
  // The last argument is 0 here and 1 in jix_WatchListDelete; the list itself is still needed, as
  // elements are added to it and its record is written below.
  if (std::uint64_t r = srv_WatchListDelete(c.t(), list, 0); failed(r)) return c.callee(r, 10);
  // Shared by the adds and not reset between them, so each add starts from what the one before
  // left here.
  std::uint64_t after = 0;
  for (std::uint16_t i = 0; i < *count; ++i) {
    std::uint64_t unused = 0;
    if (std::uint64_t r = srv_WatchListElementAdd(c.t(), list, elements[i].objectId, elements[i].flag, &after, &unused);
        failed(r))
      return c.callee(r, 11);
  }
  void* w = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), list, &w); failed(r)) return c.callee(r, 21);
  if (!recordHolds(list, rec::watch_list::kSize)) return c.fail(RES_DB_INCONSISTENT, 21);
  // fillList reports this stored count without counting elements, so it has to be written whenever
  // the elements change.
  rec::watch_list::elementCount.set(w, *count);
  c.record(RES_OK, 31);
  return c.ok();
}

TALVEX_API TvResult jix_Y5IkConsistencySet(TvObjectId object, int32_t value, TvTransaction t) {
  Call c(kIkConsistency, t, TM_WRITE, Via::Server);
  if (!c.begun()) {
    // The begin of this call is recorded at location 5.
    std::uint64_t w = c.result();
    return rms_ResultSet(RES_CALLEE_FAILED, 5, kIkConsistency, &w);
  }
  // An object that is not there belongs to no CPU whose switch could be set.
  if (std::uint64_t w = refuseGone(c, object, 10)) return w;
  if (std::uint64_t r = srv_Y5IkConsistencySet(c.t(), object, value); failed(r)) return c.callee(r, 10);
  c.record(RES_OK, 250);
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::jix::watch
