// Task creation for both controller families, and the reader and writer of a
// Q2 task's attributes.
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>
#include <talvex/tsk.h>

#include <cstring>

#include <morrin.h>
#include <morrin/runtime/task_create.h>
#include <quassel.h>
#include <records/as_task.h>
#include <records/cpu.h>
#include <records/q2_task_map.h>

#include "gl_error.h"

namespace talvex::tsk::tasks {
namespace {

// Creates tasks under a CPU's program and reads or rewrites the attributes of Q2 tasks. Both
// create functions prepare the name and hand over to taskCreate, which checks the CPU and the name
// before it asks the server for the object. A Q2 task's data is spread over two records: name,
// comment, priority and sample time sit in the task, type and mappings in a separate object that
// mappingOf finds. The small number given with a failure marks the step that failed.
constexpr std::int32_t kQ2TaskCreate = 0x80000;
constexpr std::int32_t kY5TaskCreate = 0x80064;
constexpr std::int32_t kQ2AttributesSet = 0x8000A;
constexpr std::int32_t kQ2AttributesGet = 0x8000B;

// The store's answers when a task cannot be opened for change.
constexpr std::uint32_t kNotWritable1 = 0x20190;
constexpr std::uint32_t kNotWritable2 = 0x201A2;
// A name lookup: the name is free, or cannot be checked.
constexpr std::uint32_t kNameFree = 24;
constexpr std::uint32_t kNameMalformed = 121;

namespace ta = rec::as_task;
namespace qm = rec::q2_task_map;

// The task's mapping object, 0 when it has none.
std::uint64_t mappingOf(Call& c, std::uint64_t task, std::uint64_t* mapping, std::uint16_t at) {
  *mapping = 0;
  // Zeroed so that mapped reads as no unless the server sets it. The caller then gets id 0 with a
  // successful result and has to test for it.
  SrvMappingResults results;
  std::memset(&results, 0, sizeof results);
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), task, &results, 0); failed(r)) return c.callee(r, at);
  if (results.mapped) *mapping = results.mappedObjectId;
  return 0;
}

enum class Family { Y5, Q2 };

// Checks kind and family of the CPU, then form and uniqueness of the name, before the task is
// created. c.fail reports a code chosen here, c.callee passes on the result of the call that
// failed. The new id is handed out at the very end, so a failed creation leaves the caller's
// variable as it was.
std::uint64_t taskCreate(Family family, std::uint64_t cpu, char* name, const char* comment, std::uint16_t first,
                         std::uint16_t at104, std::uint16_t at102, std::int32_t type, std::uint64_t* task,
                         std::uint16_t t) {
  Call c(family == Family::Q2 ? kQ2TaskCreate : kY5TaskCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 1);
  const void* cr = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), cpu, &cr); failed(r)) return c.callee(r, 2);
  // The record has to be long enough before a field is read from it at its offset.
  if (!recordHolds(cpu, rec::cpu::kSize)) return c.fail(RES_DB_INCONSISTENT, 2);
  const std::uint8_t cf = rec::cpu::family.get(cr);
  // Q2 accepts one family value, Y5 two. A CPU of the wrong family gets the same RES_NOT_CPU as an
  // object that is no CPU, told apart by position 3 instead of 1.
  const bool fits = family == Family::Q2 ? cf == CF_Q2 : (cf == CF_Y5 || cf == CF_Y5_B);
  if (!fits) return c.fail(RES_NOT_CPU, 3);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), cpu, 1, 0); failed(r)) return c.callee(r, 4);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 5);
  std::uint64_t r = srv_NameCheck(c.t(), name, OK_AS_TASK, 0, 0, 0, 0);
  if (isAnyOf(errorId(r), {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG})) return c.fail(errorId(r), 6);
  if (failed(r)) return c.callee(r, 7);
  char lookup[68] = {};
  // At most 22 characters are taken here and again for the task record below, so the name looked
  // up is the name stored. The zeroed buffer supplies the terminator.
  std::memcpy(lookup, name, strnlen(name, 22));
  std::uint64_t holder = 0;
  // Success is the bad case here: the name is already held in this program. Of the failures,
  // kNameFree and kNameMalformed let the creation go on, and another one ends it. The holder's id
  // is not used.
  r = srv_ObjectNameExist(c.t(), lookup, OK_AS_TASK, program, &holder);
  if (errorId(r) == 0) return c.fail(RES_NAME_IN_USE, 8);
  if (!isAnyOf(errorId(r), {kNameFree, kNameMalformed})) return c.callee(r, 9);
  std::uint8_t taskRecord[SRV_TASK_RECORD_SIZE] = {};
  std::uint8_t attributes[SRV_TASK_ATTRIBUTES_SIZE] = {};
  std::memcpy(taskRecord + SRV_TASK_RECORD_NAME, name, strnlen(name, 22));
  // Y5 puts comment, sample time and priority in the task record and the two bytes of first in the
  // attributes. Q2 supplies the four bytes of type alone; its comment, priority and sample time
  // are written by tsk_Q2TaskAttributesSet.
  if (family == Family::Y5) {
    std::memcpy(taskRecord + SRV_TASK_RECORD_COMMENT, comment, strnlen(comment, 80));
    std::memcpy(taskRecord + SRV_TASK_RECORD_SAMPLE, &at102, 2);
    std::memcpy(taskRecord + SRV_TASK_RECORD_PRIORITY, &at104, 2);
    std::memcpy(attributes, &first, 2);
  } else {
    std::memcpy(attributes, &type, 4);
  }
  std::uint64_t made = 0;
  r = srv_AsTaskCreate(c.t(), program, taskRecord, attributes, &made);
  if (family == Family::Y5 && errorId(r) == RES_EXISTS) return c.fail(RES_EXISTS, 10);
  if (failed(r)) return c.callee(r, 11);
  *task = made;
  return c.ok();
}

}  // namespace

extern "C" {

// A null pointer is reported through a Call of its own, because the record has to be read before
// taskCreate opens one.
TALVEX_API TvResult tsk_Y5TaskCreate(TvObjectId cpu, Y5TaskCreateRecord* record, TvObjectId* task,
                                     TvTransaction t) {
  if (!record || !task) {
    Call c(kY5TaskCreate, t, TM_WRITE, Via::Server);
    if (!c.begun()) return c.result();
    return c.fail(RES_INVALID_VALUE, 90);
  }
  // The name is normalised in the caller's field; the comment is read up to
  // its end within its field.
  srv_Expand(record->name, 0, sizeof record->name);
  char comment[81] = {};
  std::memcpy(comment, record->comment, strnlen(record->comment, 80));
  // Priority goes in before sample time, matching at104 and at102. Both parameters are 16 bits
  // wide, so swapping them would still compile.
  return taskCreate(Family::Y5, cpu, record->name, comment, record->obNumber, record->priority, record->sampleTime,
                    0, task, t);
}

TALVEX_API TvResult tsk_Q2TaskCreate(TvObjectId cpu, Q2TaskHead* head, TvObjectId* task, TvTransaction t) {
  if (!head || !task) {
    Call c(kQ2TaskCreate, t, TM_WRITE, Via::Server);
    if (!c.begun()) return c.result();
    return c.fail(RES_INVALID_VALUE, 90);
  }
  srv_Expand(head->name, 0, 23);
  return taskCreate(Family::Q2, cpu, head->name, "", 0, 0, 0, head->type, task, t);
}

TALVEX_API TvResult tsk_Q2TaskAttributesGet(TvObjectId task, Q2TaskHead* head, Q2TaskAttributes* attributes,
                                            TvTransaction t) {
  // Clearing comes before the Call, so the outputs are zero even if it does not begin.
  if (head) std::memset(head, 0, sizeof *head);
  if (attributes) std::memset(attributes, 0, sizeof *attributes);
  Call c(kQ2AttributesGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!head || !attributes) return c.fail(RES_INVALID_VALUE, 90);
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_TASK_ANCHOR, 1);
  const void* rec = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), task, &rec); failed(r) || !recordHolds(task, ta::kSize))
    return failed(r) ? c.callee(r, 2) : c.fail(RES_DB_INCONSISTENT, 2);
  ta::name.get(rec, head->name, 23);
  ta::comment.get(rec, attributes->comment, sizeof attributes->comment);
  attributes->priority = ta::priority.get(rec);
  attributes->sampleTime = ta::sampleTime.get(rec);
  std::uint64_t mapping = 0;
  if (std::uint64_t f = mappingOf(c, task, &mapping, 3); failed(f)) return f;
  // Name, comment, priority and sample time are filled by now, so they are wiped again: a task
  // without a Q2 mapping must not look half read.
  if (!mapping || kindOf(mapping) != OK_Q2_TASK_MAP) {
    std::memset(head, 0, sizeof *head);
    std::memset(attributes, 0, sizeof *attributes);
    return c.fail(RES_INVALID_VALUE, 4);
  }
  const void* m = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), mapping, &m); failed(r) || !recordHolds(mapping, qm::kSize))
    return failed(r) ? c.callee(r, 5) : c.fail(RES_DB_INCONSISTENT, 5);
  head->type = qm::taskType.get(m);
  attributes->mapping1 = qm::map1.get(m);
  attributes->mapping2 = qm::map2.get(m);
  attributes->mapping3 = qm::map3.get(m);
  attributes->mapping4 = qm::map4.get(m);
  // For another type, the type 2 fields and od keep the zeros from the start.
  if (head->type == 2) {
    attributes->type2Value = qm::type2Value.get(m);
    std::memcpy(attributes->type2Data, static_cast<const std::uint8_t*>(m) + qm::type2Data.off,
                sizeof attributes->type2Data);
    if (std::uint64_t r = srv_ODGet(c.t(), mapping, &attributes->od); failed(r)) return c.callee(r, 6);
  }
  return c.ok();
}

TALVEX_API TvResult tsk_Q2TaskAttributesSet(TvObjectId task, Q2TaskAttributes* attributes, TvTransaction t) {
  Call c(kQ2AttributesSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!attributes) return c.fail(RES_INVALID_VALUE, 90);
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_TASK_ANCHOR, 1);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), task, 1, 0); failed(r)) return c.callee(r, 2);
  srv_Expand(attributes->comment, 0, 81);
  void* rec = nullptr;
  std::uint64_t r = tms_ObjectWrite(c.t(), task, &rec);
  // These two answers become RES_TASK_GONE; other failures keep the store's own result.
  if (isAnyOf(errorId(r), {kNotWritable1, kNotWritable2})) return c.fail(RES_TASK_GONE, 3);
  if (failed(r)) return c.callee(r, 4);
  if (!recordHolds(task, ta::kSize)) return c.fail(RES_DB_INCONSISTENT, 4);
  ta::comment.set(rec, attributes->comment);
  ta::priority.set(rec, attributes->priority);
  ta::sampleTime.set(rec, attributes->sampleTime);
  std::uint64_t mapping = 0;
  if (std::uint64_t f = mappingOf(c, task, &mapping, 5); failed(f)) return f;
  if (!mapping || kindOf(mapping) != OK_Q2_TASK_MAP) return c.fail(RES_INVALID_VALUE, 6);
  void* m = nullptr;
  if (r = tms_ObjectWrite(c.t(), mapping, &m); failed(r)) return c.callee(r, 7);
  if (!recordHolds(mapping, qm::kSize)) return c.fail(RES_DB_INCONSISTENT, 7);
  qm::map1.set(m, static_cast<std::uint8_t>(attributes->mapping1));
  qm::map2.set(m, attributes->mapping2);
  qm::map3.set(m, attributes->mapping3);
  qm::map4.set(m, attributes->mapping4);
  // The type is taken from the stored mapping, not from the caller. For a task of another type,
  // the type 2 values passed in are ignored.
  if (qm::taskType.get(m) == 2) {
    qm::type2Value.set(m, attributes->type2Value);
    std::memcpy(static_cast<std::uint8_t*>(m) + qm::type2Data.off, attributes->type2Data,
                sizeof attributes->type2Data);
    if (r = srv_ODSet(c.t(), mapping, &attributes->od); failed(r)) return c.callee(r, 8);
  }
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::tsk::tasks
