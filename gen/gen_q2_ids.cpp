// The ids the Q2 generator assigns, stored in the mapping objects of
// parameters, tasks, runtime groups and run-sequence elements: variable ids,
// breakpoint ids with the key index that leads from a breakpoint id back to
// the mapping object holding it, and task numbers.
#include <talvex/gen_q2.h>
#include <talvex/kinds.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/runtime/runseq.h>
#include <morrin/client/selection.h>
#include <quassel.h>
#include <records/q2_block_map.h>
#include <records/q2_task_map.h>
#include <records/q2_var_map.h>

#include "gen_q2_common.h"
#include "inner_call.h"

namespace talvex::gen::q2_ids {
namespace {

constexpr std::int32_t kVarIdSet = 0x21770;
constexpr std::int32_t kBpIdSet = 0x213EC;
constexpr std::int32_t kTaskBpIdSet = 0x21842;
constexpr std::int32_t kBlockBpIdSet = 0x215E0;
constexpr std::int32_t kTaskNoSet = 0x2184C;

using gen::kQ2NullAt;
namespace taskMap = rec::q2_task_map;
namespace bm = rec::q2_block_map;
namespace vm = rec::q2_var_map;

// The 8-byte key of a breakpoint id: uint16 0, uint16 part16, int32 part32.
struct BpKey {
  char bytes[8] = {};
  explicit BpKey(std::uint16_t part16, std::int32_t part32) {
    std::memcpy(bytes + 2, &part16, 2);
    std::memcpy(bytes + 4, &part32, 4);
  }
};

// Where each step of the key update records its refusal: the delete of the
// new id's key, the delete of the previous id's key, the find of the
// previous id's key, and the set answering "already there", "not found" or
// anything else.
struct KeyLocations {
  std::uint16_t deleteNew, deletePrevious, findPrevious, setExists, setNotFound, setOther;
};
constexpr KeyLocations kBpKeys{15, 16, 17, 18, 19, 20};
constexpr KeyLocations kTaskBpKeys{8, 9, 10, 11, 12, 13};
constexpr KeyLocations kBlockBpKeys{14, 15, 16, 17, 18, 19};

// Makes the key of the new id lead to the mapping object M, and the key of
// the id M held before lead nowhere. A failed key call is a refusal
// (RES_INVALID_VALUE) at the location of its step.
std::uint64_t keyUpdate(InnerCall& c, const Q2BpId& id, std::uint16_t previous16, std::int32_t previous32,
                        std::uint64_t owner, std::uint64_t map, const KeyLocations& at) {
  const BpKey fresh(id.part16, id.part32);
  // 1. No key of the new id is left under the owner (target 0: any).
  std::uint64_t r = tms_KeyDelete(c.t(), owner, KK_Q2_BP_ID, fresh.bytes, 0);
  if (failed(r) && errorId(r) != TMS_KEY_NOT_FOUND) return c.fail(RES_INVALID_VALUE, at.deleteNew);
  // 2. The previous id no longer leads to M.
  const BpKey before(previous16, previous32);
  std::uint64_t found = 0;
  r = tms_KeyFind(c.t(), owner, KK_Q2_BP_ID, before.bytes, nullptr, &found);
  if (!failed(r) && found == map) {
    r = tms_KeyDelete(c.t(), owner, KK_Q2_BP_ID, before.bytes, map);
    if (failed(r) && errorId(r) != TMS_KEY_NOT_FOUND) return c.fail(RES_INVALID_VALUE, at.deletePrevious);
  } else if (failed(r) && errorId(r) != TMS_KEY_NOT_FOUND) {
    return c.fail(RES_INVALID_VALUE, at.findPrevious);
  }
  // 3. The new id leads to M. The store answers "already there" with its
  // own code, which stands for the documented 23.
  r = tms_KeySet(c.t(), owner, KK_Q2_BP_ID, fresh.bytes, map);
  if (!failed(r)) return 0;
  if (errorId(r) == TMS_EXISTS) return c.fail(RES_INVALID_VALUE, at.setExists);
  if (errorId(r) == TMS_KEY_NOT_FOUND) return c.fail(RES_INVALID_VALUE, at.setNotFound);
  return c.fail(RES_INVALID_VALUE, at.setOther);
}

// The mapping object of an object opened for change; a record shorter than
// end is no mapping object of the kind the caller expects.
std::uint64_t mapOpen(InnerCall& c, std::uint64_t map, std::size_t end, void** w, std::uint16_t location) {
  if (std::uint64_t r = tms_ObjectWrite(c.t(), map, w); failed(r)) return c.callee(r, location);
  if (!recordHolds(map, end)) return c.fail(RES_DB_INCONSISTENT, location);
  return 0;
}

struct TargetLocations {
  std::uint16_t anchor, sfcAnchor, noParent, parent, convert, sfcConvert, kind, stamp, mapping;
};
constexpr TargetLocations kTargets{5, 7, 2, 3, 4, 6, 8, 9, 10};

// The object whose mapping object holds the breakpoint ids: a task itself
// (taskAllowed), or the run-sequence element of a block (context a task or a
// runtime group of it) or SFC chart body (context a task). Updates the time
// stamp of the object passed in and reads the target's mapping results.
std::uint64_t targetOf(InnerCall& c, std::uint64_t object, std::uint64_t context, bool taskAllowed,
                               std::uint64_t* target, gen::Q2Mapping* m) {
  const TargetLocations& at = kTargets;
  *target = object;
  const std::uint16_t kind = kindOf(object);
  if (kind == OK_AS_TASK && taskAllowed) {
    // the task holds its own breakpoint id; the context is not used
  } else if (kind == OK_BLOCK || kind == OK_SFC_BODY) {
    const std::uint16_t ck = kindOf(context);
    if (kind == OK_BLOCK && ck != OK_AS_TASK && ck != OK_PROC_GROUP) return c.fail(RES_NOT_TASK_ANCHOR, at.anchor);
    if (kind == OK_SFC_BODY && ck != OK_AS_TASK) return c.fail(RES_NOT_TASK_ANCHOR, at.sfcAnchor);
    if (ck == OK_PROC_GROUP) {
      std::uint64_t task = 0;
      std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, context, &task);
      if (errorId(r) == TMS_NO_PARENT || (!failed(r) && !task)) return c.fail(RES_INVALID_VALUE, at.noParent);
      if (failed(r)) return c.callee(r, at.parent);
      context = task;
    }
    if (std::uint64_t r = srv_ObjectProcSeqElemIdConvert(c.t(), context, target); failed(r))
      return c.callee(r, kind == OK_BLOCK ? at.convert : at.sfcConvert);
  } else {
    return c.fail(RES_WRONG_KIND, at.kind);
  }
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), object, 0, 0); failed(r)) return c.callee(r, at.stamp);
  return gen::q2MappingGet(c, *target, m, at.mapping);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gen_Q2VarIdSet(TvObjectId object, const Q2VarId* id, TvTransaction t) {
  InnerCall c(kVarIdSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!id) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  const std::uint16_t kind = kindOf(object);
  if (kind != OK_PARA && kind != OK_AS_TASK && kind != OK_PROC_GROUP) return c.fail(RES_WRONG_KIND, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), object, 0, 0); failed(r)) return c.callee(r, 3);
  gen::Q2Mapping m;
  if (std::uint64_t r = gen::q2MappingGet(c, object, &m, 4); failed(r)) return r;
  if (!m.present()) return c.fail(RES_INVALID_VALUE, 9);
  void* w = nullptr;
  if (kind == OK_AS_TASK) {
    if (std::uint64_t r = mapOpen(c, m.object(), taskMap::varTail32.end(), &w, 7); failed(r)) return r;
    taskMap::varPart16.set(w, id->part16);
    taskMap::varPart32.set(w, id->part32);
    taskMap::varTail32.set(w, id->tail32);
  } else {
    if (std::uint64_t r = mapOpen(c, m.object(), vm::varTail32.end(), &w, kind == OK_PARA ? 5 : 6); failed(r))
      return r;
    vm::varPart16.set(w, id->part16);
    vm::varPart32.set(w, id->part32);
    vm::varTail32.set(w, id->tail32);
  }
  return c.end(RES_OK, 10);
}

TALVEX_API TvResult gen_Q2BpIdSet(TvObjectId object, TvObjectId context, const Q2BpId* id, TvTransaction t) {
  InnerCall c(kBpIdSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!id) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  std::uint64_t target = 0;
  gen::Q2Mapping m;
  if (std::uint64_t r = targetOf(c, object, context, true, &target, &m); failed(r)) return r;
  if (!m.present()) return c.fail(RES_INVALID_VALUE, 14);
  void* w = nullptr;
  std::uint16_t previous16 = 0;
  std::int32_t previous32 = 0;
  const std::uint16_t kind = kindOf(target);
  if (kind == OK_PROC_SEQ_ELEM) {
    if (std::uint64_t r = mapOpen(c, m.object(), bm::bp2Part32.end(), &w, 11); failed(r)) return r;
    previous16 = bm::bp1Part16.get(w);
    previous32 = bm::bp1Part32.get(w);
    bm::bp1Part16.set(w, id->part16);
    bm::bp1Part32.set(w, id->part32);
  } else if (kind == OK_AS_TASK) {
    if (std::uint64_t r = mapOpen(c, m.object(), taskMap::bpPart32.end(), &w, 12); failed(r)) return r;
    previous16 = taskMap::bpPart16.get(w);
    previous32 = taskMap::bpPart32.get(w);
    taskMap::bpPart16.set(w, id->part16);
    taskMap::bpPart32.set(w, id->part32);
  } else {
    return c.fail(RES_INVALID_VALUE, 13);
  }
  if (std::uint64_t r = keyUpdate(c, *id, previous16, previous32, target, m.object(), kBpKeys); failed(r)) return r;
  return c.end(RES_OK, 21);
}

TALVEX_API TvResult gen_Q2TaskBpIdSet(TvObjectId task, const Q2BpId* id, TvTransaction t) {
  InnerCall c(kTaskBpIdSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!id) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_WRONG_KIND, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), task, 0, 0); failed(r)) return c.callee(r, 3);
  gen::Q2Mapping m;
  if (std::uint64_t r = gen::q2MappingGet(c, task, &m, 4); failed(r)) return r;
  if (!m.present()) return c.fail(RES_INVALID_VALUE, 7);
  void* w = nullptr;
  if (std::uint64_t r = mapOpen(c, m.object(), taskMap::bpPart32.end(), &w, 5); failed(r)) return r;
  const std::uint16_t previous16 = taskMap::bpPart16.get(w);
  const std::int32_t previous32 = taskMap::bpPart32.get(w);
  taskMap::bpPart16.set(w, id->part16);
  taskMap::bpPart32.set(w, id->part32);
  if (std::uint64_t r = keyUpdate(c, *id, previous16, previous32, task, m.object(), kTaskBpKeys); failed(r)) return r;
  return c.end(RES_OK, 14);
}

TALVEX_API TvResult gen_Q2BlockBpIdSet(TvObjectId object, TvObjectId context, const Q2BpId* first,
                                       const Q2BpId* second, TvTransaction t) {
  InnerCall c(kBlockBpIdSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!first || !second) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  std::uint64_t target = 0;
  gen::Q2Mapping m;
  if (std::uint64_t r = targetOf(c, object, context, false, &target, &m); failed(r)) return r;
  if (!m.present()) return c.fail(RES_INVALID_VALUE, 13);
  if (kindOf(target) != OK_PROC_SEQ_ELEM) return c.fail(RES_INVALID_VALUE, 12);
  void* w = nullptr;
  if (std::uint64_t r = mapOpen(c, m.object(), bm::bp2Part32.end(), &w, 11); failed(r)) return r;
  const std::uint16_t previous1 = bm::bp1Part16.get(w), previous2 = bm::bp2Part16.get(w);
  const std::int32_t previous1Wide = bm::bp1Part32.get(w), previous2Wide = bm::bp2Part32.get(w);
  bm::bp1Part16.set(w, first->part16);
  bm::bp1Part32.set(w, first->part32);
  bm::bp2Part16.set(w, second->part16);
  bm::bp2Part32.set(w, second->part32);
  if (std::uint64_t r = keyUpdate(c, *second, previous2, previous2Wide, target, m.object(), kBlockBpKeys); failed(r))
    return r;
  if (std::uint64_t r = keyUpdate(c, *first, previous1, previous1Wide, target, m.object(), kBlockBpKeys); failed(r))
    return r;
  return c.end(RES_OK, 20);
}

TALVEX_API TvResult gen_Q2TaskNoSet(TvObjectId task, int32_t number, TvTransaction t) {
  InnerCall c(kTaskNoSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_WRONG_KIND, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), task, 0, 0); failed(r)) return c.callee(r, 3);
  gen::Q2Mapping m;
  if (std::uint64_t r = gen::q2MappingGet(c, task, &m, 4); failed(r)) return r;
  if (!m.present()) return c.fail(RES_INVALID_VALUE, 7);
  void* w = nullptr;
  if (std::uint64_t r = mapOpen(c, m.object(), taskMap::taskNumber.end(), &w, 5); failed(r)) return r;
  taskMap::taskNumber.set(w, static_cast<std::uint8_t>(number & 0xFF));
  return c.end(RES_OK, 8);
}

}  // extern "C"

}  // namespace talvex::gen::q2_ids
