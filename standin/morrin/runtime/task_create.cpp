// Runtime tasks made in a program with their mapping objects (a Q2 task's
// mapping record, a Y5 task's OB) and the descriptor kept with a Q2 task's
// mapping object.
#include "quassel.h"
#include "talvex/platform/server.h"
#include "morrin/core/names.h"
#include "morrin/runtime/task_create.h"

#include <cstring>
#include <string>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "records/as_task.h"
#include "records/cpu.h"
#include "records/q2_task_map.h"
#include "records/y5_ob.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_AS_TASK_CREATE = 0xE7340, F_OD_SET };

// The next OB number above every OB of a program (1 when it has none).
std::uint32_t nextObNumber(std::uint16_t t, std::uint64_t program, std::uint16_t* number) {
  *number = 1;
  std::uint8_t cursor[8] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t ob = 0;
    std::uint32_t e = eid(tms_ObjectsGet(t, mode, program, OK_Y5_OB, cursor, &ob));
    if (e == SRV_WALK_END) return 0;
    if (e) return e;
    const void* r = nullptr;
    if (std::uint32_t f = readRec(t, ob, OK_Y5_OB, rec::y5_ob::kSize, &r)) return f;
    const std::uint16_t n = rec::y5_ob::number.get(r);
    if (n >= *number && n < 0xFFFF) *number = static_cast<std::uint16_t>(n + 1);
  }
}

}  // namespace

extern "C" {

uint64_t srv_AsTaskCreate(uint16_t t, uint64_t program, const void* taskRecord, const void* attributes,
                          uint64_t* task) {
  MORRIN_INJECT("srv_AsTaskCreate", F_AS_TASK_CREATE);
  if (!taskRecord || !task) return fail(TMS_BAD_ARGUMENT, F_AS_TASK_CREATE);
  *task = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(program, &k)) return fail(e, F_AS_TASK_CREATE);
  if (k == OK_CPU) {
    // A CPU stands for its program.
    std::uint64_t own = 0;
    if (std::uint32_t e = eid(srv_ReplicationIdGet(t, program, &own))) return fail(e, F_AS_TASK_CREATE);
    program = own;
    if (std::uint32_t e = kindGet(program, &k)) return fail(e, F_AS_TASK_CREATE);
  }
  if (k != OK_PROGRAM) return fail(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_AS_TASK_CREATE);
  const auto* in = static_cast<const std::uint8_t*>(taskRecord);
  std::uint8_t attrs[SRV_TASK_ATTRIBUTES_SIZE] = {};
  if (attributes) std::memcpy(attrs, attributes, sizeof attrs);
  char name[23] = {};
  std::memcpy(name, in + SRV_TASK_RECORD_NAME, 22);
  if (std::uint32_t e = nameRefusal(name, OK_AS_TASK)) return fail(e, F_AS_TASK_CREATE);
  std::uint64_t cpu = 0;
  if (std::uint32_t e = cpuGet(t, program, &cpu)) return fail(e, F_AS_TASK_CREATE);
  const void* cr = nullptr;
  if (std::uint32_t e = readRec(t, cpu, OK_CPU, rec::cpu::kSize, &cr)) return fail(e, F_AS_TASK_CREATE);
  const std::uint8_t family = rec::cpu::family.get(cr);
  const bool y5 = family == CF_Y5 || family == CF_Y5_B;
  const bool q2 = family == CF_Q2;
  if (!y5 && !q2 && family != CF_IEC) return fail(RES_WRONG_CPU_FAMILY, F_AS_TASK_CREATE);
  for (std::uint16_t kind : {static_cast<std::uint16_t>(OK_AS_TASK), static_cast<std::uint16_t>(OK_PROC_GROUP)}) {
    std::uint64_t holder = 0;
    std::uint32_t e = eid(srv_ObjectNameExist(t, name, kind, program, &holder));
    if (e == 0) return fail(RES_EXISTS, F_AS_TASK_CREATE);
    if (e != 24) return fail(e, F_AS_TASK_CREATE);
  }
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_AS_TASK_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_AS_TASK, rec::as_task::kSize, program, &id)))
    return fail(e, F_AS_TASK_CREATE);
  void* p = nullptr;
  if (std::uint32_t e = eid(tms_ObjectWrite(n.t(), id, &p))) return fail(e, F_AS_TASK_CREATE);
  rec::as_task::name.set(p, name);
  std::uint8_t stamp[6] = {};
  if (std::uint32_t e = eid(tms_TimeStampGet(stamp))) return fail(e, F_AS_TASK_CREATE);
  rec::as_task::stamp.set(p, stamp);
  // The comment and the two values: a Q2 caller leaves them zero.
  char comment[81] = {};
  std::memcpy(comment, in + SRV_TASK_RECORD_COMMENT, 80);
  rec::as_task::comment.set(p, comment);
  std::uint16_t v = 0;
  std::memcpy(&v, in + SRV_TASK_RECORD_SAMPLE, 2);
  rec::as_task::sampleTime.set(p, v);
  const std::uint16_t sampleTime = v;
  std::memcpy(&v, in + SRV_TASK_RECORD_PRIORITY, 2);
  rec::as_task::priority.set(p, v);
  // At the end of the program's tasks (0: append).
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_RUN_SEQ, id, 0, program, 0))) return fail(e, F_AS_TASK_CREATE);
  if (std::uint32_t e = nameIndexAdd(n.t(), OK_AS_TASK, program, name, id)) return fail(e, F_AS_TASK_CREATE);
  // The mapping object, a child of the task over LK_RESOURCE_OWNER: a Y5 OB
  // or a Q2 task map. An IEC task has none.
  std::uint64_t mapping = 0;
  void* m = nullptr;
  if (y5) {
    std::uint16_t obNumber = 0;
    std::memcpy(&obNumber, attrs, 2);
    if (!obNumber)
      if (std::uint32_t e = nextObNumber(n.t(), program, &obNumber)) return fail(e, F_AS_TASK_CREATE);
    if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_Y5_OB, rec::y5_ob::kSize, program, &mapping)))
      return fail(e, F_AS_TASK_CREATE);
    if (std::uint32_t e = eid(tms_ObjectWrite(n.t(), mapping, &m))) return fail(e, F_AS_TASK_CREATE);
    rec::y5_ob::number.set(m, obNumber);
    // A cyclic-interrupt OB (30 to 38) runs timed at the task's sample time,
    // as those of a new program's timed tasks do.
    if (obNumber >= 30 && obNumber <= 38) rec::y5_ob::interval.set(m, sampleTime);
  } else if (q2) {
    std::int32_t type = 0;
    std::memcpy(&type, attrs, 4);
    if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_Q2_TASK_MAP, rec::q2_task_map::kSize, program, &mapping)))
      return fail(e, F_AS_TASK_CREATE);
    if (std::uint32_t e = eid(tms_ObjectWrite(n.t(), mapping, &m))) return fail(e, F_AS_TASK_CREATE);
    rec::q2_task_map::taskType.set(m, static_cast<std::uint8_t>(type));
  }
  if (mapping)
    if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_RESOURCE_OWNER, mapping, 0, id, 0)))
      return fail(e, F_AS_TASK_CREATE);
  if (std::uint32_t e = n.commit()) return fail(e, F_AS_TASK_CREATE);
  *task = id;
  return 0;
}

uint64_t srv_ODSet(uint16_t t, uint64_t object, const OD* od) {
  MORRIN_INJECT("srv_ODSet", F_OD_SET);
  if (!od) return fail(TMS_BAD_ARGUMENT, F_OD_SET);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(object, &k)) return fail(e, F_OD_SET);
  if (k == OK_Y5_DB) {
    // A Y5 DB keeps the descriptor set for it as the data of one key entry.
    Nested n(t);
    if (n.begun()) return fail(n.begun(), F_OD_SET);
    std::uint64_t holder = 0;
    std::uint32_t e = eid(tms_KeyFind(n.t(), object, SRV_KK_Y5_DB_OD, "od", nullptr, &holder));
    if (e == TMS_KEY_NOT_FOUND) e = eid(tms_KeySet(n.t(), object, SRV_KK_Y5_DB_OD, "od", object));
    std::uint8_t data[TMS_KEY_DATA] = {};
    std::memcpy(data, od, sizeof *od);
    if (!e) e = eid(tms_KeyUpdate(n.t(), object, SRV_KK_Y5_DB_OD, "od", object, data));
    if (!e) e = n.commit();
    return fail(e, F_OD_SET);
  }
  if (k != OK_Q2_TASK_MAP) return fail(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_OD_SET);
  void* p = nullptr;
  if (std::uint32_t e = writeRec(t, object, OK_Q2_TASK_MAP, rec::q2_task_map::kSize, &p)) return fail(e, F_OD_SET);
  std::memcpy(static_cast<std::uint8_t*>(p) + rec::q2_task_map::od.off, od, sizeof *od);
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
