// Editing a run sequence by a list of objects: detaching objects and groups
// from a task or group, attaching objects and copies of groups after a
// position, and moving them between tasks and groups of one CPU. Each list is
// worked from its last entry, so that entries inserted one by one after one
// position end up in the list's order.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/iec/iec.h>
#include <morrin/runtime/runseq_edit.h>
#include <morrin/client/selection.h>
#include <morrin/runtime/watch.h>
#include <quassel.h>
#include <records/proc_group.h>

#include "DlVector.h"
#include "dots_representative.h"
#include "lookup_workers.h"
#include "gl_run_sequence.h"
#include "gl_alloc.h"
#include "gl_error.h"
#include "stale_id.h"

namespace talvex::gl::run_sequence_lists {
namespace {

using IdList = DlVector<std::uint64_t, 10, gl_alloc>;

namespace pg = rec::proc_group;

constexpr std::int32_t kDetach = 0x30906;
constexpr std::int32_t kAttach = 0x30907;
constexpr std::int32_t kMove = 0x30908;

constexpr std::uint32_t kNoRepresentative = 0x10001;
constexpr std::uint32_t kGroupCreated = 100;

// Groups nest at most this deep; a deeper chain of run-sequence parents is
// no sound run sequence (it would be a cycle).
constexpr int kMaxGroupDepth = 256;

// The task of a container: a task, or a group in a task's run sequence,
// standing directly in the task or nested in groups (the task of its
// outermost group).
std::uint64_t containerTask(Call& c, std::uint64_t container, std::uint64_t* task, std::uint16_t at) {
  // A deleted task or group keeps its kind: the store's answer for it.
  if (std::uint64_t w = refuseDeleted(c, container, at)) return w;
  std::uint16_t k = kindOf(container);
  if (k == OK_AS_TASK) {
    *task = container;
    return 0;
  }
  if (k != OK_PROC_GROUP) return c.fail(RES_WRONG_CONTAINER, at);
  std::uint64_t up = container;
  for (int depth = 0; depth < kMaxGroupDepth; ++depth) {
    if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, up, task); failed(r)) return c.callee(r, at);
    k = kindOf(*task);
    if (k == OK_AS_TASK) return 0;
    if (k != OK_PROC_GROUP) return c.fail(RES_WRONG_CONTAINER, at);
    up = *task;
  }
  return c.fail(RES_DB_INCONSISTENT, at);
}

// The CPU of an object: its program (the representative of kind 2) turned
// into the CPU; an object without one is an inconsistency.
std::uint64_t cpuOf(Call& c, std::uint64_t object, std::uint64_t* cpu, std::uint16_t at) {
  std::uint64_t program = 0;
  std::uint64_t r = dots_RepresentativeIdGet(c.t(), object, TMS_REPRESENTATIVE_PROGRAM, &program);
  if (errorId(r) == kNoRepresentative) return c.fail(RES_DB_INCONSISTENT, at);
  if (failed(r)) return c.callee(r, at);
  if (r = srv_RelatedCpuIdGet(c.t(), program, cpu); failed(r)) return c.callee(r, at);
  return 0;
}

// The caller's list, checked: a pointer and a count that is not negative.
bool listUsable(const RunSeqObjectList* list) {
  return list && list->count >= 0 && (list->count == 0 || list->ids);
}

// The kind test of a list entry: an id of 0 is refused, a chart stands for
// its SFC body, blocks, SFC bodies and groups pass.
std::uint64_t entryOf(Call& c, std::uint64_t id, std::uint64_t* entry, std::uint16_t at) {
  if (!id) return c.fail(RES_WRONG_KIND, at);
  // A deleted object keeps its kind: the store's answer for it, before the
  // kind test would let a deleted block pass.
  if (std::uint64_t w = refuseDeleted(c, id, at)) return w;
  *entry = id;
  std::uint16_t k = kindOf(id);
  if (k == OK_CHART) {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), id, entry); failed(r)) return c.callee(r, at + 1);
    k = kindOf(*entry);
  }
  if (k != OK_BLOCK && k != OK_SFC_BODY && k != OK_PROC_GROUP) return c.fail(RES_KIND_NOT_HANDLED, at + 2);
  return 0;
}

// An entry as it stands in container: a group itself, an object's element in
// task, which must stand directly in container; otherwise code.
std::uint64_t standing(Call& c, std::uint64_t entry, std::uint64_t task, std::uint64_t container,
                       std::uint64_t* element, std::uint32_t code, std::uint16_t at) {
  *element = entry;
  if (kindOf(entry) != OK_PROC_GROUP) {
    std::uint64_t r = srv_ObjectProcSeqElemIdConvert(c.t(), task, element);
    if (errorId(r) == SRV_RUN_ELEM_NOT_IN_CONTAINER) return c.fail(code, at);
    if (failed(r)) return c.callee(r, at);
  }
  std::uint64_t parent = 0;
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, *element, &parent); failed(r))
    return c.callee(r, at + 1);
  if (parent != container) return c.fail(code, at + 1);
  return 0;
}

// A position in a container (0, or the container itself: none): a chart with
// an SFC body (its body), a block or a group standing in the container.
std::uint64_t positionOf(Call& c, std::uint64_t* position, std::uint64_t task, std::uint64_t container,
                         std::uint16_t at) {
  if (*position == container) *position = 0;
  if (!*position) return 0;
  std::uint16_t k = kindOf(*position);
  if (k == OK_CHART) {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), *position, position); failed(r)) return c.callee(r, at);
    k = kindOf(*position);
    if (k != OK_SFC_BODY) return c.fail(RES_WRONG_POSITION_KIND, at);
  } else if (k != OK_BLOCK && k != OK_PROC_GROUP && k != OK_SFC_BODY) {
    return c.fail(RES_WRONG_POSITION_KIND, at);
  }
  std::uint64_t element = 0;
  return standing(c, *position, task, container, &element, RES_POSITION_NOT_IN_CONTAINER, at + 1);
}

// Whether an object (or every object of a group) already runs in task.
std::uint64_t notInTask(Call& c, std::uint64_t entry, std::uint64_t task, std::uint16_t at) {
  std::int32_t in = 0;
  std::uint64_t unused = 0;
  if (kindOf(entry) != OK_PROC_GROUP) {
    if (std::uint64_t r = srv_AsTaskCheck(c.t(), entry, task, &in, &unused); failed(r)) return c.callee(r, at);
    return in == 1 ? c.fail(RES_ALREADY_IN_TASK, at) : 0;
  }
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t element = 0, object = 0;
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_RUN_SEQ, entry, cursor, &element);
    std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) return 0;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, at);
    if (std::uint64_t q = tms_PcLinkParentGet(c.t(), LK_PROC_SEQ_ELEM, element, &object); failed(q))
      return c.callee(q, at);
    if (std::uint64_t q = srv_AsTaskCheck(c.t(), object, task, &in, &unused); failed(q)) return c.callee(q, at);
    if (in == 1) return c.fail(RES_ALREADY_IN_TASK, at);
    if (e == TMS_LINK_LAST) return 0;
  }
}

// Deletes an element; its object must still run somewhere.
std::uint64_t detachElement(Call& c, std::uint64_t element, std::uint16_t at) {
  std::uint64_t object = 0;
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_PROC_SEQ_ELEM, element, &object); failed(r))
    return c.callee(r, at);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), element, 1, 0); failed(r)) return c.callee(r, at + 1);
  if (std::uint64_t r = srv_ProcSeqElemDeleteV6_0(c.t(), element, 0, 0, 0); failed(r)) return c.callee(r, at + 2);
  std::uint64_t unused = 0;
  std::uint64_t r = srv_RunSeqElemIsAttached(c.t(), object, &unused, 0, 0);
  if (errorId(r) == SRV_RUN_NOT_ATTACHED) return c.fail(RES_LAST_ENTRY, at + 3);
  if (failed(r)) return c.callee(r, at + 3);
  return 0;
}

// ---- gl_RunSeqElemsDetach -------------------------------------------------

std::uint64_t detach(const RunSeqObjectList* list, std::uint64_t container, std::uint16_t t) {
  Call c(kDetach, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!listUsable(list)) return c.fail(RES_INVALID_VALUE, 90);
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 91);
  std::uint64_t task = 0;
  if (std::uint64_t r = containerTask(c, container, &task, 2); failed(r)) return r;
  if (std::uint64_t r = srv_FFlagAsTaskCheckAndInit(c.t(), task); failed(r)) return c.callee(r, 3);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), task, 1, 0); failed(r)) return c.callee(r, 4);
  for (std::int32_t i = list->count - 1; i >= 0; --i) {
    std::uint64_t entry = 0, element = 0;
    if (std::uint64_t r = entryOf(c, list->ids[i], &entry, 5); failed(r)) return r;
    if (std::uint64_t r = standing(c, entry, task, container, &element, RES_KIND_NOT_HANDLED, 8); failed(r)) return r;
    if (kindOf(entry) != OK_PROC_GROUP) {
      if (std::uint64_t r = detachElement(c, element, 10); failed(r)) return r;
      continue;
    }
    // A group: its elements one after the other, then the group with its
    // connections.
    for (;;) {
      std::uint8_t cursor[16] = {};
      std::uint64_t first = 0;
      std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_RUN_SEQ, entry, cursor, &first);
      if (errorId(r) == TMS_LINK_NONE) break;
      if (!isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) return c.callee(r, 20);
      if (r = detachElement(c, first, 21); failed(r)) return r;
    }
    if (std::uint64_t r = srv_ConnectDelete(c.t(), entry, 0, 0, 0, 0, 0); !isAnyOf(errorId(r), {0, SRV_NONE}))
      return c.callee(r, 25);
    std::uint64_t unused = 0;
    if (std::uint64_t r = srv_ProcGroupDelete(c.t(), entry, &unused);
        !isAnyOf(errorId(r), {0, RES_MANAGED_GROUP_DELETED}))
      return c.callee(r, 26);
  }
  return c.end(RES_OK, 30);
}

// ---- gl_RunSeqElemsAttach -------------------------------------------------

std::uint64_t attach(const RunSeqObjectList* list, std::uint64_t container, std::uint64_t position,
                     std::uint16_t t) {
  Call c(kAttach, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!listUsable(list)) return c.fail(RES_INVALID_VALUE, 90);
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 91);
  std::uint64_t task = 0, cpu = 0;
  if (std::uint64_t r = containerTask(c, container, &task, 2); failed(r)) return r;
  if (std::uint64_t r = cpuOf(c, task, &cpu, 3); failed(r)) return r;
  if (std::uint64_t r = srv_FFlagAsTaskCheckAndInit(c.t(), cpu); failed(r)) return c.callee(r, 4);
  if (std::uint64_t r = positionOf(c, &position, task, container, 5); failed(r)) return r;
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), task, 1, 0); failed(r)) return c.callee(r, 8);
  const bool inGroup = kindOf(container) == OK_PROC_GROUP;
  std::int32_t insertMode = inGroup ? TV_INSERT_IN_GROUP : TV_INSERT_IN_TASK;
  std::uint64_t first = inGroup ? container : position;
  std::uint64_t second = inGroup ? position : 0;
  for (std::int32_t i = list->count - 1; i >= 0; --i) {
    std::uint64_t entry = 0, entryCpu = 0;
    if (std::uint64_t r = entryOf(c, list->ids[i], &entry, 10); failed(r)) return r;
    if (std::uint64_t r = cpuOf(c, entry, &entryCpu, 13); failed(r)) return r;
    if (entryCpu != cpu) return c.fail(RES_PINS_IN_OTHER_CPUS, 14);
    if (position && entry == position) return c.fail(RES_POSITION_NOT_ALLOWED, 15);
    const bool isGroup = kindOf(entry) == OK_PROC_GROUP;
    if (inGroup && isGroup) return c.fail(RES_NOT_ALLOWED, 16);
    if (std::uint64_t r = notInTask(c, entry, task, 17); failed(r)) return r;
    SrvRunSeqPosition record{1, insertMode, 0, 0};
    if (!isGroup) {
      std::uint64_t element = 0;
      std::uint64_t r = srv_ProcSeqElemCreate(c.t(), entry, cpu, &record, &task, &first, &second, &element);
      if (errorId(r) == RES_ALREADY_IN_TASK) return c.fail(RES_INVALID_VALUE, 18);
      if (failed(r)) return c.callee(r, 19);
      if (r = srv_TimestampUpdate(c.t(), element, 1, 0); failed(r)) return c.callee(r, 20);
      continue;
    }
    // A group is attached as a copy with a generated name.
    const void* rec = nullptr;
    if (std::uint64_t r = recordRead(c.t(), entry, OK_PROC_GROUP, pg::kSize, &rec); failed(r)) return c.callee(r, 21);
    char name[120] = {};
    std::memcpy(name, pg::name.raw(rec), pg::name.width);
    if (std::uint64_t r = srv_ObjectNameGenerate(c.t(), task, OK_PROC_GROUP, name); failed(r)) {
      if (isAnyOf(errorId(r), {24, 190, RES_NAME_IN_USE})) return c.fail(RES_INVALID_VALUE, 22);
      return c.callee(r, 23);
    }
    std::uint8_t create[SRV_PROC_GROUP_CREATE_SIZE] = {};
    std::memcpy(create + SRV_PGC_NAME, name, 22);
    std::memcpy(create + SRV_PGC_COMMENT, pg::comment.raw(rec), pg::comment.width);
    create[SRV_PGC_MARKER] = pg::marker.get(rec);
    const std::uint16_t phase = pg::phase.get(rec), reduction = pg::reduction.get(rec);
    std::memcpy(create + SRV_PGC_PHASE, &phase, 2);
    std::memcpy(create + SRV_PGC_REDUCTION, &reduction, 2);
    std::uint64_t made = 0;
    if (std::uint64_t r = srv_ProcGroupCreate(c.t(), task, create, &made); failed(r)) {
      if (isAnyOf(errorId(r), {12, kGroupCreated, RES_NAME_IN_USE})) return c.fail(RES_INVALID_VALUE, 24);
      return c.callee(r, 25);
    }
    if (std::uint64_t r = srv_BlobCopy(c.t(), entry, made); failed(r)) return c.callee(r, 26);
    if (std::uint64_t r = srv_ObjectAsTaskLinkInsert(c.t(), &made, &insertMode, &task, &first, &second); failed(r))
      return c.callee(r, 27);
    std::uint64_t previous = 0;
    std::uint8_t cursor[16] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t element = 0, object = 0;
      std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_RUN_SEQ, entry, cursor, &element);
      std::uint32_t e = errorId(r);
      if (e == TMS_LINK_NONE) break;
      if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 28);
      if (r = tms_PcLinkParentGet(c.t(), LK_PROC_SEQ_ELEM, element, &object); failed(r)) return c.callee(r, 29);
      if (r = notInTask(c, object, task, 30); failed(r)) return r;
      SrvRunSeqPosition inner{1, TV_INSERT_IN_GROUP, 0, 0};
      std::uint64_t created = 0;
      r = srv_ProcSeqElemCreate(c.t(), object, cpu, &inner, &task, &made, &previous, &created);
      if (errorId(r) == RES_ALREADY_IN_TASK) return c.fail(RES_INVALID_VALUE, 31);
      if (failed(r)) return c.callee(r, 32);
      if (r = srv_TimestampUpdate(c.t(), created, 1, 0); failed(r)) return c.callee(r, 33);
      previous = object;
      if (e == TMS_LINK_LAST) break;
    }
  }
  return c.end(RES_OK, 40);
}

// ---- gl_RunSeqElemsMove ---------------------------------------------------

std::uint64_t move(const RunSeqObjectList* list, std::uint64_t source, std::uint64_t target, std::uint64_t position,
                   std::uint16_t t) {
  Call c(kMove, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!listUsable(list)) return c.fail(RES_INVALID_VALUE, 90);
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 91);
  std::uint64_t sourceTask = 0, sourceCpu = 0;
  if (std::uint64_t r = containerTask(c, source, &sourceTask, 2); failed(r)) return r;
  if (std::uint64_t r = cpuOf(c, sourceTask, &sourceCpu, 3); failed(r)) return r;
  std::uint64_t targetTask = sourceTask, targetCpu = sourceCpu;
  if (target != source) {
    if (std::uint64_t r = containerTask(c, target, &targetTask, 4); failed(r)) return r;
    if (std::uint64_t r = cpuOf(c, targetTask, &targetCpu, 5); failed(r)) return r;
    if (targetCpu != sourceCpu) return c.fail(RES_PINS_IN_OTHER_CPUS, 6);
  }
  std::int32_t ik = 0;
  if (std::uint64_t r = srv_IkConnectionAstaskMoveCheck(c.t(), sourceTask, targetTask, &ik); failed(r))
    return c.callee(r, 7);
  if (std::uint64_t r = srv_FFlagAsTaskCheckAndInit(c.t(), targetCpu); failed(r)) return c.callee(r, 8);
  if (std::uint64_t r = positionOf(c, &position, targetTask, target, 9); failed(r)) return r;
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), sourceTask, 1, 0); failed(r)) return c.callee(r, 12);

  // The elements of the listed blocks in the source task, for the IK
  // connections that follow them.
  IdList ikList, listA, listB;
  std::int32_t ikCount = 0;
  for (std::int32_t i = list->count - 1; i >= 0; --i) {
    std::uint64_t entry = 0;
    if (std::uint64_t r = entryOf(c, list->ids[i], &entry, 13); failed(r)) return r;
    if (kindOf(entry) != OK_BLOCK) continue;
    std::uint64_t element = entry;
    std::uint64_t r = srv_ObjectProcSeqElemIdConvert(c.t(), sourceTask, &element);
    if (errorId(r) == SRV_RUN_ELEM_NOT_IN_CONTAINER) continue;  // refused in the second pass
    if (failed(r)) return c.callee(r, 16);
    ikList.Add(element);
  }
  if (ik == 1)
    if (std::uint64_t r = srv_CpuConnectionsGet(c.t(), sourceTask, static_cast<std::uint16_t>(ikList.Size()),
                                                &ikList, &ikCount, &listA, &listB);
        failed(r))
      return c.callee(r, 17);

  const bool intoGroup = kindOf(target) == OK_PROC_GROUP;
  for (std::int32_t i = list->count - 1; i >= 0; --i) {
    std::uint64_t entry = 0, element = 0;
    if (std::uint64_t r = entryOf(c, list->ids[i], &entry, 20); failed(r)) return r;
    if (std::uint64_t r = standing(c, entry, sourceTask, source, &element, RES_KIND_NOT_HANDLED, 23); failed(r))
      return r;
    if (kindOf(entry) == OK_BLOCK) ikList.Add(element);
    if (position && entry == position) return c.fail(RES_MOVE_REFUSED, 25);
    if (intoGroup && kindOf(entry) == OK_PROC_GROUP) return c.fail(RES_MOVE_REFUSED, 26);
    if (sourceTask != targetTask)
      if (std::uint64_t r = notInTask(c, entry, targetTask, 27); failed(r)) return r;
    if (ik == 1)
      if (std::uint64_t r = srv_CpuConnectionsGet(c.t(), sourceTask, static_cast<std::uint16_t>(ikList.Size()),
                                                  &ikList, &ikCount, &listA, &listB);
          failed(r))
        return c.callee(r, 28);
    if (std::uint64_t r = srv_ProcSeqElemMove(c.t(), element, sourceCpu, target, position); failed(r))
      return c.callee(r, 29);
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), element, 1, 0); failed(r)) return c.callee(r, 30);
  }
  if (ik == 1)
    if (std::uint64_t r = srv_IkConnectionAstaskMove(c.t(), ikCount, &listA, &listB); failed(r))
      return c.callee(r, 31);
  return c.end(RES_OK, 32);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_RunSeqElemsDetach(const RunSeqObjectList* list, TvObjectId container, TvTransaction t) {
  return detach(list, container, t);
}
TALVEX_API TvResult gl_RunSeqElemsAttach(const RunSeqObjectList* list, TvObjectId container, TvObjectId position,
                                         TvTransaction t) {
  return attach(list, container, position, t);
}
TALVEX_API TvResult gl_RunSeqElemsMove(const RunSeqObjectList* list, TvObjectId source, TvObjectId target,
                                       TvObjectId position, TvTransaction t) {
  return move(list, source, target, position, t);
}

}  // extern "C"

}  // namespace talvex::gl::run_sequence_lists
