// Watch lists of a controller resource, the repairs of a CPU's program and the
// inter-controller consistency switch.
#include "quassel.h"
#include "morrin/runtime/watch.h"
#include "morrin/core/projects.h"

#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "records/as_task.h"
#include "records/resource.h"
#include "records/watch_list.h"
#include "records/watch_list_element.h"
#include "records/y5_mapping.h"

namespace talvex::morrin {
namespace {

// The ids run on from 0xE0C60, so F_LIST_CREATE is 0xE0C60 and F_IK_CONSISTENCY 0xE0C66. A value
// inserted in the middle renumbers those after it; each exported function passes its own id to
// MORRIN_INJECT and to fail.
enum : std::int32_t {
  F_LIST_CREATE = 0xE0C60,
  F_WATCH_LIST_DELETE,
  F_ELEMENT_ADD,
  F_OB_REPAIR,
  F_FFLAG,
  F_WATCH_ALARM_COUNTER,
  F_IK_CONSISTENCY,
};

constexpr std::size_t kNameWidth = rec::watch_list::name.width;

// The status of the neighbour lookup is dropped here. srv_WatchListCreate therefore checks the
// kind of the returned id and answers RES_NO_RESOURCE when it is no program.
std::uint64_t watchResourceOf(std::uint16_t t, std::uint64_t object) {
  if (kindOf(object) == OK_PROGRAM) return object;
  std::uint64_t resource = 0;
  srv_ResrcIdFromNeighbourIdGet(t, object, &resource);
  return resource;
}

// The controller resource (the program) an object belongs to, 0 for none: 0
// or the error id of a failed read.
std::uint32_t resourceGet(std::uint16_t t, std::uint64_t object, std::uint64_t* resource) {
  *resource = 0;
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(object, &kind)) return e;
  if (kind == OK_PROGRAM) {
    *resource = object;
    return 0;
  }
  std::uint32_t e = eid(srv_ResrcIdFromNeighbourIdGet(t, object, resource));
  // Having no resource is an answer and not a failure: it comes back as 0 with *resource 0.
  // Callers have to test both the error and the id.
  if (e && (e == RES_NO_RESOURCE || isNone(e))) {
    *resource = 0;
    return 0;
  }
  return e;
}

// The program of a CPU, 0 when the object is no CPU with a program: 0 or the
// error id of a failed read.
std::uint32_t watchProgramGet(std::uint16_t t, std::uint64_t cpu, std::uint64_t* program) {
  *program = 0;
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(cpu, &kind)) return e;
  if (kind != OK_CPU) return 0;
  // The id goes into a local first and reaches *program only once its kind is known to be
  // OK_PROGRAM, so a partner of another kind counts as no program.
  std::uint64_t p = 0;
  std::uint32_t e = eid(srv_ReplicationIdGet(t, cpu, &p));
  if (e) return isNone(e) ? 0 : e;
  if (std::uint32_t k = kindGet(p, &kind)) return k;
  if (kind == OK_PROGRAM) *program = p;
  return 0;
}

// Whether an object belongs to a Y5 CPU: 0 or the error id of a failed read.
std::uint32_t y5Get(std::uint16_t t, std::uint64_t object, bool* y5) {
  *y5 = false;
  std::int32_t family = -1;
  std::uint32_t e = eid(srv_CPUFamilyGet(t, object, &family));
  // An object without a CPU family is simply not Y5, so *y5 stays false and the read counts as
  // good.
  if (e) return isNone(e) ? 0 : e;
  *y5 = family == CF_Y5 || family == CF_Y5_B;
  return 0;
}

// Stores the id in the resource's own record. removeList passes 0 to clear it.
std::uint32_t setLast(std::uint16_t t, std::uint64_t resource, std::uint64_t list) {
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, resource, OK_PROGRAM, rec::resource::kSize, &r)) return e;
  rec::resource::lastWatchList.set(r, list);
  return 0;
}

// Cuts and trims the name, checks it, then looks for a list of that name under the resource. With
// option 1 a match is made the resource's last watch list and reported in *existed; with another
// option it is refused. Without a match a new list is appended and becomes the last one.
std::uint32_t create(std::uint16_t t, std::uint64_t resource, const char* text, std::int32_t option,
                     bool* existed) {
  // The buffer is zeroed and one byte longer than the field, so a text cut at kNameWidth
  // characters still ends in a zero.
  char name[kNameWidth + 1] = {};
  std::memcpy(name, text, strnlen(text, kNameWidth));
  // Trailing blanks go before the check and the comparison, so "Pump  " and "Pump" are the same
  // name. A name of blanks alone becomes empty and goes to nameRefusal like that.
  std::string trimmed(name);
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  if (std::uint32_t e = nameRefusal(trimmed.c_str(), OK_WATCH_LIST)) return e;
  for (std::uint64_t list : childrenOf(t, LK_WATCH_ELEMENT, resource)) {
    const void* r = nullptr;
    // A child that cannot be read as a watch list counts as no match, and the search goes on with
    // the next one.
    if (readRec(t, list, OK_WATCH_LIST, rec::watch_list::kSize, &r) || !rec::watch_list::name.equals(r, trimmed.c_str()))
      continue;
    if (option != 1) return SRV_NAME_IN_USE;
    *existed = true;
    return setLast(t, resource, list);
  }
  std::uint64_t list = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_WATCH_LIST, rec::watch_list::kSize, resource, &list))) return e;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, list, OK_WATCH_LIST, rec::watch_list::kSize, &w)) return e;
  rec::watch_list::name.set(w, trimmed.c_str());
  std::uint64_t last = 0;
  // The children are read before the new list is linked, so the last entry is its predecessor.
  // Under a resource without lists the position stays 0.
  auto lists = childrenOf(t, LK_WATCH_ELEMENT, resource);
  if (!lists.empty()) last = lists.back();
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_WATCH_ELEMENT, list, last, resource, 0))) return e;
  return setLast(t, resource, list);
}

// Deletes the elements first. With whole false it stops there and the empty list stays in place
// under its resource.
std::uint32_t removeList(std::uint16_t t, std::uint64_t list, bool whole) {
  for (std::uint64_t element : childrenOf(t, LK_WATCH_ELEMENT, list))
    if (std::uint32_t e = eid(tms_ObjectDelete(t, element))) return e;
  if (!whole) return 0;
  // The parent has to be found while the list still exists. If the resource names this list as its
  // last one, that id is cleared first, or the record would go on pointing at a deleted object.
  std::uint64_t resource = parentOf(t, LK_WATCH_ELEMENT, list);
  if (resource) {
    const void* r = nullptr;
    if (readRec(t, resource, OK_PROGRAM, rec::resource::kSize, &r) == 0 &&
        rec::resource::lastWatchList.get(r) == list)
      if (std::uint32_t e = setLast(t, resource, 0)) return e;
  }
  return eid(tms_ObjectDelete(t, list));
}

}  // namespace

extern "C" {

uint64_t srv_WatchListCreate(uint16_t t, uint64_t resource, const char* name, int32_t option) {
  MORRIN_INJECT("srv_WatchListCreate", F_LIST_CREATE);
  if (!name) return fail(TMS_BAD_ARGUMENT, F_LIST_CREATE);
  resource = watchResourceOf(t, resource);
  if (kindOf(resource) != OK_PROGRAM) return fail(RES_NO_RESOURCE, F_LIST_CREATE);
  // The changes run under n.t(), and n.commit() is reached only when every step before it
  // succeeded.
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_LIST_CREATE);
  bool existed = false;
  if (std::uint32_t e = create(n.t(), resource, name, option, &existed)) return fail(e, F_LIST_CREATE);
  if (std::uint32_t e = n.commit()) return fail(e, F_LIST_CREATE);
  // A reused list is reported by SRV_WATCH_LIST_EXISTS although the commit has gone through: the
  // resource's last watch list is already set. A caller passing option 1 should read this code as
  // a notice.
  return existed ? fail(SRV_WATCH_LIST_EXISTS, F_LIST_CREATE) : 0;
}

// With whole 0 the list is emptied but kept; with another value the list itself goes too.
uint64_t srv_WatchListDelete(uint16_t t, uint64_t list, int32_t whole) {
  MORRIN_INJECT("srv_WatchListDelete", F_WATCH_LIST_DELETE);
  if (kindOf(list) != OK_WATCH_LIST) return fail(RES_WRONG_KIND, F_WATCH_LIST_DELETE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_WATCH_LIST_DELETE);
  if (std::uint32_t e = removeList(n.t(), list, whole != 0)) return fail(e, F_WATCH_LIST_DELETE);
  return fail(n.commit(), F_WATCH_LIST_DELETE);
}

// *after is both input and output: 0 asks for the end of the list, and on success it holds the new
// element. Passing the same variable again thus adds in order: in a list A, B with *after 0, the
// first call puts C after B, and the next puts D after C.
uint64_t srv_WatchListElementAdd(uint16_t t, uint64_t list, uint64_t object, int32_t flag, uint64_t* after,
                                 uint64_t* element) {
  MORRIN_INJECT("srv_WatchListElementAdd", F_ELEMENT_ADD);
  if (!after) return fail(TMS_BAD_ARGUMENT, F_ELEMENT_ADD);
  if (kindOf(list) != OK_WATCH_LIST) return fail(RES_WRONG_KIND, F_ELEMENT_ADD);
  if (kindOf(object) == OK_NONE) return fail(RES_NOT_FOUND, F_ELEMENT_ADD);
  // The flag is stored in one byte, so 256 would be cut to 0 if it were let through.
  if (flag < 0 || flag > 255) return fail(RES_INVALID_VALUE, F_ELEMENT_ADD);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_ELEMENT_ADD);
  std::uint64_t position = *after;
  if (!position) {
    auto elements = childrenOf(n.t(), LK_WATCH_ELEMENT, list);
    if (!elements.empty()) position = elements.back();
  }
  std::uint64_t id = 0;
  // Each step runs only while e is 0, so the first error is the one reported and a record that
  // could not be opened is not touched.
  std::uint32_t e = eid(tms_ObjectCreate(n.t(), rec::watch_list_element::kKind, rec::watch_list_element::kSize, list, &id));
  void* w = nullptr;
  if (!e) e = eid(tms_ObjectWrite(n.t(), id, &w));
  if (!e) {
    rec::watch_list_element::flag.set(w, static_cast<std::uint8_t>(flag));
    rec::watch_list_element::objectId.set(w, object);
    e = eid(tms_PcLinkInsert(n.t(), LK_WATCH_ELEMENT, id, position, list, 0));
  }
  if (e) return fail(e, F_ELEMENT_ADD);
  // *after and *element are set behind the commit, so a failed call leaves the caller's position
  // as it was.
  if (std::uint32_t c = n.commit()) return fail(c, F_ELEMENT_ADD);
  *after = id;
  if (element) *element = id;
  return 0;
}

uint64_t srv_OBMappingRepair(uint16_t t, uint64_t cpu) {
  MORRIN_INJECT("srv_OBMappingRepair", F_OB_REPAIR);
  std::uint64_t program = 0;
  if (std::uint32_t e = watchProgramGet(t, cpu, &program)) return fail(e, F_OB_REPAIR);
  if (!program) return fail(RES_NOT_CPU, F_OB_REPAIR);
  std::int32_t family = -1;
  if (std::uint32_t e = eid(srv_CPUFamilyGet(t, cpu, &family))) return fail(e, F_OB_REPAIR);
  // The family is handed on as one byte. A value outside 0 to 255 has no such form, and the repair
  // then ends with success and no change.
  if (family < 0 || family > 255) return 0;
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_OB_REPAIR);
  if (std::uint32_t e = programMapsEnsure(n.t(), program, static_cast<std::uint8_t>(family)))
    return fail(e, F_OB_REPAIR);
  return fail(n.commit(), F_OB_REPAIR);
}

// Takes a CPU or a task and goes over the whole program's run sequence in both cases, so passing
// one task also resets its siblings.
uint64_t srv_FFlagAsTaskCheckAndInit(uint16_t t, uint64_t cpu) {
  MORRIN_INJECT("srv_FFlagAsTaskCheckAndInit", F_FFLAG);
  std::uint64_t program = 0;
  if (kindOf(cpu) == OK_AS_TASK) {
    // A task stands for the program it runs in.
    if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, cpu, TMS_REPRESENTATIVE_PROGRAM, &program)))
      return fail(e, F_FFLAG);
  } else if (std::uint32_t e = watchProgramGet(t, cpu, &program)) {
    return fail(e, F_FFLAG);
  }
  if (!program) return fail(RES_NOT_CPU, F_FFLAG);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_FFLAG);
  std::vector<std::uint64_t> tasks;
  if (std::uint32_t e = childrenGet(n.t(), LK_RUN_SEQ, program, &tasks)) return fail(e, F_FFLAG);
  for (std::uint64_t task : tasks) {
    std::uint16_t kind = 0;
    if (std::uint32_t e = kindGet(task, &kind)) return fail(e, F_FFLAG);
    if (kind != OK_AS_TASK) continue;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(n.t(), task, OK_AS_TASK, rec::as_task::kSize, &r)) return fail(e, F_FFLAG);
    // Values 0 and 1 are kept and larger ones go back to 0, so a flag of 2 becomes 0. The record
    // is opened for writing only after this test, which leaves tasks in order unwritten.
    if (rec::as_task::taskFlag.get(r) <= 1) continue;
    void* w = nullptr;
    if (std::uint32_t e = writeRec(n.t(), task, OK_AS_TASK, rec::as_task::kSize, &w)) return fail(e, F_FFLAG);
    rec::as_task::taskFlag.set(w, 0);
  }
  return fail(n.commit(), F_FFLAG);
}

// Counts the alarm messages of the CPU's program afresh and stores the total in the resource
// record. The old counter is not read, so repeated calls give the same result while the messages
// stay the same.
uint64_t srv_AlarmCounterInit(uint16_t t, uint64_t cpu) {
  MORRIN_INJECT("srv_AlarmCounterInit", F_WATCH_ALARM_COUNTER);
  std::uint64_t program = 0;
  if (std::uint32_t e = watchProgramGet(t, cpu, &program)) return fail(e, F_WATCH_ALARM_COUNTER);
  if (!program) return fail(RES_NOT_CPU, F_WATCH_ALARM_COUNTER);
  std::uint64_t resource = 0;
  if (std::uint32_t e = resourceGet(t, cpu, &resource)) return fail(e, F_WATCH_ALARM_COUNTER);
  if (!resource) return fail(RES_NO_RESOURCE, F_WATCH_ALARM_COUNTER);
  std::uint32_t count = 0;
  std::uint8_t cursor[8] = {};
  std::uint64_t id = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t r = tms_ObjectsGet(t, mode, program, OK_ALARM_MESSAGE, cursor, &id);
    // The end of the walk is the normal way out. A program without alarm messages ends here at
    // once and gets the counter 0.
    if (eid(r) == TMS_WALK_END) break;
    if (eid(r)) return r;
    ++count;
  }
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, resource, OK_PROGRAM, rec::resource::kSize, &w))
    return fail(e, F_WATCH_ALARM_COUNTER);
  rec::resource::alarmCounter.set(w, count);
  return 0;
}

uint64_t srv_Y5IkConsistencySet(uint16_t t, uint64_t object, int32_t value) {
  MORRIN_INJECT("srv_Y5IkConsistencySet", F_IK_CONSISTENCY);
  std::uint64_t resource = 0;
  if (std::uint32_t e = resourceGet(t, object, &resource)) return fail(e, F_IK_CONSISTENCY);
  if (!resource) return fail(RES_NO_RESOURCE, F_IK_CONSISTENCY);
  // The CPU family is checked before the value, so a bad value on another CPU is answered with
  // RES_NOT_Y5_CPU and not with RES_INVALID_VALUE.
  bool isY5 = false;
  if (std::uint32_t e = y5Get(t, resource, &isY5)) return fail(e, F_IK_CONSISTENCY);
  if (!isY5) return fail(RES_NOT_Y5_CPU, F_IK_CONSISTENCY);
  if (value != 0 && value != 1) return fail(RES_INVALID_VALUE, F_IK_CONSISTENCY);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, resource, OK_PROGRAM, rec::resource::kSize, &w)) return fail(e, F_IK_CONSISTENCY);
  rec::resource::ikConsistency.set(w, static_cast<std::uint8_t>(value));
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
