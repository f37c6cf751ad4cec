// The ids a Q2 generation stored for the online test, read back: a variable id
// through the server, breakpoint ids and the task number out of the mapping
// results, and the chart object a breakpoint id stands for through the
// program's breakpoint keys.
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>
#include <talvex/tst_q2.h>

#include <cstring>

#include <morrin.h>
#include <morrin/q2/q2_test.h>
#include <morrin/client/selection.h>
#include <quassel.h>

#include "gl_error.h"

namespace talvex::tst::q2 {
namespace {

// Reads back what the server and its mapping results hold for an object of a CF_Q2 CPU, and
// resolves a breakpoint id to its object. The readers check the object's kind and family; the
// breakpoint id and the task number are then taken at fixed byte offsets from a raw buffer.
// tst_Q2BpIdGet goes from object to id through the element that joins object and task.
// tst_Q2ObjectIdRelatedToBpIdGet goes back from the id by a key search, so the two must agree on
// the id's parts.
constexpr std::int32_t kVarIdGet = 0x90064, kBpIdGet = 0x90065, kTaskNoGet = 0x90066, kObjectOfBpId = 0x90067;
constexpr std::uint16_t kNullAt = 90;

// The mapping results' fields these readers take (byte offsets).
constexpr std::size_t kElementBp16 = 16, kElementBp32 = 18, kTaskNumber = 16, kTaskBp16 = 17, kTaskBp32 = 19;

// The object's CPU must be of family CF_Q2.
std::uint64_t q2Only(Call& c, std::uint64_t object, std::uint16_t unreadableAt, std::uint16_t otherAt) {
  std::int32_t family = -1;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), object, &family); failed(r)) return c.callee(r, unreadableAt);
  if (family != CF_Q2) return c.fail(RES_WRONG_CPU_FAMILY, otherAt);
  return 0;
}

// The mapping results of an object; none (+0 is 0) is RES_INVALID_VALUE.
std::uint64_t mappingOf(Call& c, std::uint64_t object, std::uint8_t* m, std::uint16_t failAt, std::uint16_t noneAt) {
  // m must have SRV_MAPPING_RESULTS_SIZE bytes. The first four hold the flag tested below, and an
  // object the server answers for without mapping it ends the call at noneAt.
  std::memset(m, 0, SRV_MAPPING_RESULTS_SIZE);
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), object, m, 0); failed(r)) return c.callee(r, failAt);
  std::int32_t mapped = 0;
  std::memcpy(&mapped, m, 4);
  return mapped ? 0 : c.fail(RES_INVALID_VALUE, noneAt);
}

template <typename T>
T field(const std::uint8_t* m, std::size_t at) {
  // Offsets such as 17 and 19 are odd, so the value is copied out bytewise; reading through a cast
  // pointer would break the alignment rules for 16 and 32 bit types.
  T v{};
  std::memcpy(&v, m + at, sizeof v);
  return v;
}

}  // namespace

extern "C" TALVEX_API TvResult tst_Q2VarIdGet(TvObjectId object, void* record, int32_t selector, TvTransaction t) {
  Call c(kVarIdGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!record) return c.fail(RES_INVALID_VALUE, kNullAt);
  // Just bytes 12 to 15 are cleared here, so the record needs at least 16 bytes, and after a
  // refused kind or family the rest is as the caller left it.
  std::memset(static_cast<std::uint8_t*>(record) + 12, 0, 4);
  const std::uint16_t kind = kindOf(object);
  if (kind != OK_PARA && kind != OK_AS_TASK && kind != OK_PROC_GROUP) return c.fail(RES_WRONG_KIND, 2);
  if (std::uint64_t w = q2Only(c, object, 3, 4)) return w;
  std::uint64_t r = srv_Q2ResourceGet(c.t(), object, record, selector);
  // No resource is an answer and not a failure: it ends the call through end, and has to be tested
  // before the general error branch.
  if (errorId(r) == SRV_Q2_NO_RESOURCE) return c.end(RES_NO_RESOURCE, 6);
  if (failed(r)) return c.callee(r, 7);
  return c.end(RES_OK, 5);
}

extern "C" TALVEX_API TvResult tst_Q2BpIdGet(TvObjectId object, TvObjectId taskOrGroup, Q2BpId* id, TvTransaction t) {
  Call c(kBpIdGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!id) return c.fail(RES_INVALID_VALUE, kNullAt);
  // target moves from chart to SFC body and then, for a block or body, to the element that stands
  // for it in the given task. A task stays as it is, and taskOrGroup is then not looked at.
  std::uint64_t target = object;
  if (kindOf(target) == OK_CHART) {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &target); failed(r)) return c.callee(r, 6);
    if (kindOf(target) != OK_SFC_BODY) return c.fail(RES_NOT_CHART, 7);
  }
  const std::uint16_t kind = kindOf(target);
  if (kind == OK_BLOCK || kind == OK_SFC_BODY) {
    // The task the object runs in: a runtime group names its task.
    std::uint64_t task = taskOrGroup;
    if (kindOf(task) == OK_PROC_GROUP) {
      std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, taskOrGroup, &task);
      if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_INVALID_VALUE, 2);
      if (failed(r)) return c.callee(r, 3);
    } else if (kindOf(task) != OK_AS_TASK) {
      return c.fail(RES_NOT_TASK_ANCHOR, 5);
    }
    if (std::uint64_t r = srv_ObjectProcSeqElemIdConvert(c.t(), task, &target); failed(r)) return c.callee(r, 4);
  } else if (kind != OK_AS_TASK) {
    return c.fail(RES_WRONG_KIND, 6);
  }
  if (std::uint64_t w = q2Only(c, target, 7, 8)) return w;
  std::uint8_t m[SRV_MAPPING_RESULTS_SIZE];
  if (std::uint64_t w = mappingOf(c, target, m, 9, 11)) return w;
  // A task has its number at byte 16, and its id begins one byte later: part16 is read from bytes
  // 17 and 18 and part32 from 19 to 22. An element has them at 16 to 17 and 18 to 21.
  const bool task = kindOf(target) == OK_AS_TASK;
  id->part16 = field<std::uint16_t>(m, task ? kTaskBp16 : kElementBp16);
  id->part32 = field<std::int32_t>(m, task ? kTaskBp32 : kElementBp32);
  return c.end(RES_OK, 12);
}

extern "C" TALVEX_API TvResult tst_Q2TaskNoGet(TvObjectId task, uint8_t* number, TvTransaction t) {
  Call c(kTaskNoGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!number) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_WRONG_KIND, 2);
  if (std::uint64_t w = q2Only(c, task, 3, 4)) return w;
  std::uint8_t m[SRV_MAPPING_RESULTS_SIZE];
  if (std::uint64_t w = mappingOf(c, task, m, 5, 7)) return w;
  *number = m[kTaskNumber];
  return c.end(RES_OK, 8);
}

extern "C" TALVEX_API TvResult tst_Q2ObjectIdRelatedToBpIdGet(TvObjectId cpu, const Q2BpId* id, TvObjectId* object,
                                                              TvObjectId* task, TvTransaction t) {
  Call c(kObjectOfBpId, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!id || !object || !task) return c.fail(RES_INVALID_VALUE, kNullAt);
  *object = 0;
  *task = 0;
  std::uint64_t program = cpu;
  if (kindOf(cpu) == OK_CPU)
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 2);
  if (std::uint64_t w = q2Only(c, program, 4, 5)) return w;
  // The key of a breakpoint id: uint16 0, uint16 part16, int32 part32. A key
  // that is not there means no object carries the id.
  char key[8] = {};
  // Bytes 0 and 1 stay zero. On a little-endian machine part16 = 5 and part32 = 258 give the bytes
  // 0 0 5 0 2 1 0 0.
  std::memcpy(key + 2, &id->part16, 2);
  std::memcpy(key + 4, &id->part32, 4);
  std::uint64_t map = 0;
  std::uint64_t r = tms_KeyFind(c.t(), program, KK_Q2_BP_ID, key, nullptr, &map);
  if (errorId(r) == TMS_KEY_NOT_FOUND) return c.end(TMS_KEY_NOT_FOUND, 8);
  if (failed(r)) return c.callee(r, 15);
  std::uint64_t mapped = 0;
  if (std::uint64_t cr = srv_ConfigObjectIdGet(c.t(), map, &mapped); failed(cr)) return c.callee(cr, 9);
  switch (kindOf(mapped)) {
    // An element joins an object with a task, so both are looked up. The outputs are set after the
    // two lookups have succeeded, and a failing call leaves them 0.
    case OK_PROC_SEQ_ELEM: {
      std::uint64_t runIn = 0;
      if (std::uint64_t tr = srv_AsTaskGet(c.t(), mapped, &runIn); failed(tr)) return c.callee(tr, 10);
      std::uint64_t runs = 0;
      std::uint64_t pr = tms_PcLinkParentGet(c.t(), LK_PROC_SEQ_ELEM, mapped, &runs);
      if (errorId(pr) == TMS_NO_PARENT) return c.fail(RES_INVALID_VALUE, 11);
      if (failed(pr)) return c.callee(pr, 12);
      *object = runs;
      *task = runIn;
      break;
    }
    case OK_AS_TASK:
      *object = mapped;
      *task = 0;
      break;
    default: return c.fail(RES_INVALID_VALUE, 13);
  }
  return c.end(RES_OK, 14);
}

}  // namespace talvex::tst::q2
