// The online test's view of a Q2 program: variable ids out of the mapping
// objects, and the task of a run-sequence element.
#include "morrin/q2/q2_test.h"

#include <cstring>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/q2/q2_store.h"
#include "records/q2_task_map.h"
#include "records/q2_var_map.h"

namespace talvex::morrin {
namespace {

// Two lookups with C linkage, each checking an object's kind before following its stored links.
// One goes from a task, parameter, runtime group or global variable to its map object and copies
// three fields into the caller's buffer; the other climbs from a run-sequence element to the task
// above it. They share no state, and the failures they detect leave through answer() with the
// function's own F_ code.
enum : std::int32_t { F_Q2_RESOURCE = 0xED430, F_AS_TASK };

}  // namespace

extern "C" {

// The caller's record needs room for 12 bytes with selector 0 and 16 with selector 1. It is
// written only after the lookups have succeeded, so an error return leaves its contents as they
// were.
uint64_t srv_Q2ResourceGet(uint16_t t, uint64_t object, void* record, int32_t selector) {
  MORRIN_INJECT("srv_Q2ResourceGet", F_Q2_RESOURCE);
  if (!record) return answer(TMS_BAD_ARGUMENT, F_Q2_RESOURCE);
  if (selector != 0 && selector != 1) return answer(RES_INVALID_VALUE, F_Q2_RESOURCE);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(object, &kind)) return answer(e, F_Q2_RESOURCE);
  if (kind == OK_NONE) return answer(RES_NOT_FOUND, F_Q2_RESOURCE);
  const bool task = kind == OK_AS_TASK;
  if (!task && kind != OK_PARA && kind != OK_PROC_GROUP && kind != OK_GLOBAL_VAR)
    return answer(RES_WRONG_KIND, F_Q2_RESOURCE);
  std::uint64_t map = 0;
  if (std::uint32_t e = mapOfKind(t, object, task ? OK_Q2_TASK_MAP : OK_KIND_56, &map)) return answer(e, F_Q2_RESOURCE);
  // A lookup that succeeds with map 0 gets its own code, so callers can tell it from a failed
  // lookup.
  if (!map) return answer(SRV_Q2_NO_RESOURCE, F_Q2_RESOURCE);
  const void* r = nullptr;
  std::uint16_t part16 = 0;
  std::int32_t part32 = 0, tail32 = 0;
  if (task) {
    namespace tm = rec::q2_task_map;
    if (std::uint32_t e = readRec(t, map, OK_Q2_TASK_MAP, tm::kSize, &r)) return answer(e, F_Q2_RESOURCE);
    part16 = tm::varPart16.get(r);
    part32 = tm::varPart32.get(r);
    tail32 = tm::varTail32.get(r);
  } else {
    namespace vm = rec::q2_var_map;
    if (std::uint32_t e = readRec(t, map, OK_KIND_56, vm::kSize, &r)) return answer(e, F_Q2_RESOURCE);
    part16 = vm::varPart16.get(r);
    part32 = vm::varPart32.get(r);
    tail32 = vm::varTail32.get(r);
  }
  auto* out = static_cast<std::uint8_t*>(record);
  // part16 fills only bytes 0 and 1; clearing first keeps bytes 2 and 3 from holding the caller's
  // old data.
  std::memset(out, 0, 12);
  std::memcpy(out, &part16, 2);
  std::memcpy(out + 4, &part32, 4);
  std::memcpy(out + 8, &tail32, 4);
  if (selector == 1) {
    // One non-zero part is enough: 0, 0, 5 stores 1, while 0, 0, 0 stores 0.
    const std::int32_t set = part16 != 0 || part32 != 0 || tail32 != 0;
    std::memcpy(out + 12, &set, 4);
  }
  return 0;
}

uint64_t srv_AsTaskGet(uint16_t t, uint64_t element, uint64_t* task) {
  MORRIN_INJECT("srv_AsTaskGet", F_AS_TASK);
  if (!task) return answer(TMS_BAD_ARGUMENT, F_AS_TASK);
  *task = 0;
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(element, &kind)) return answer(e, F_AS_TASK);
  if (kind != OK_PROC_SEQ_ELEM) return answer(kind == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_AS_TASK);
  // Runtime groups nest; the walk is bounded by the store's objects.
  std::uint64_t at = element;
  // An element in a group within a group reaches its task on the third pass. A parent of another
  // kind, or 1024 passes without a task, ends in RES_DB_INCONSISTENT with *task still 0.
  for (int depth = 0; depth < 1024; ++depth) {
    std::uint64_t parent = 0;
    if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, at, &parent)) return answer(e, F_AS_TASK);
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(parent, &k)) return answer(e, F_AS_TASK);
    if (k == OK_AS_TASK) {
      *task = parent;
      return 0;
    }
    if (k != OK_PROC_GROUP) break;
    at = parent;
  }
  return answer(RES_DB_INCONSISTENT, F_AS_TASK);
}

}  // extern "C"

}  // namespace talvex::morrin
