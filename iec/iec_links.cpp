// The IEC view's single-object questions: the IEC kind of an object, the path
// of its resource, the blocks of a block type and the type of a block, the
// type of a variable, and the task, chart, block or variable that holds an
// object.
#include <talvex/iec.h>

#include <cstring>

#include <morrin.h>
#include <morrin/core/filters.h>
#include <morrin/iec/iec.h>
#include <quassel.h>
#include <quassel/change_stamp.h>
#include <quassel/key_batch.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/para.h>

#include "gl_error.h"
#include "iec_steps.h"
#include "thread_address.h"

namespace talvex::iec::links {
namespace {

constexpr std::int32_t kObjectTypeGet = 0x50FA0;
constexpr std::int32_t kPathGet = 0x51004;
constexpr std::int32_t kBlocksGet = 0x500D2;
constexpr std::int32_t kBlockTypeGet = 0x5012C;
constexpr std::int32_t kVarTypeGet = 0x50AF0;
constexpr std::int32_t kGroupTaskGet = 0x5067C;
constexpr std::int32_t kBlockJixGet = 0x500FA;
constexpr std::int32_t kVarBlockGet = 0x50A46;
constexpr std::int32_t kVarElementVarGet = 0x50A96;

// The store writes a path of any length into a buffer this large; what the
// caller gets is checked against IEC_PATH_SIZE.
constexpr std::uint32_t kPathScratch = 512;

std::uint64_t objectTypeGet(std::int32_t tm, std::uint64_t id, std::int32_t* iecKind, std::uint16_t t) {
  Call c(kObjectTypeGet, t, tm, Via::Store);
  if (!c.begun()) return c.result();
  if (!iecKind) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t r = srv_IecObjectTypeGet(c.t(), id, iecKind); failed(r)) return c.callee(r, 10);
  return c.end(RES_OK, 20);
}

std::uint64_t pathGet(std::uint64_t id, char* path, std::uint16_t t) {
  Call c(kPathGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!path) return c.fail(RES_INVALID_VALUE, kNullAt);
  std::int32_t kind = 0;
  if (std::uint64_t r = srv_IecObjectTypeGet(c.t(), id, &kind); failed(r)) return c.callee(r, 5);
  std::uint64_t object = id;
  if (isAnyOf(static_cast<std::uint32_t>(kind), {IOT_RESOURCE, IOT_JIX_CHART, IOT_SFC}))
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), id, &object); failed(r)) return c.callee(r, 15);
  // The store's representative of kind 2 is the program; its CPU is the resource.
  std::uint64_t program = 0, cpu = 0;
  if (std::uint64_t r = dots_RepresentativeIdGet2(c.t(), object, TMS_REPRESENTATIVE_PROGRAM, &program); failed(r))
    return errorId(r) == DOTS_NO_REPRESENTATIVE ? c.fail(RES_WRONG_KIND, 20) : c.callee(r, 21);
  if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), program, &cpu); failed(r)) return c.callee(r, 21);
  char scratch[kPathScratch] = {};
  if (std::uint64_t r = tms_ObjectPathGet(c.t(), cpu, scratch, sizeof scratch); failed(r)) return c.callee(r, 30);
  std::size_t n = strnlen(scratch, sizeof scratch);
  if (n >= IEC_PATH_SIZE) return c.fail(RES_INVALID_VALUE, 31);
  std::memcpy(path, scratch, n + 1);
  return c.end(RES_OK, 40);
}

// The key walk of iec_BlocksGet, kept between its calls: the name of the
// block type it read last and the store's change stamp of that read (while
// the stamp stays, the record answers as it did, so a next step takes the
// name without reading the record again), and the blocks the store gave in
// one call ahead of their steps, each with a key cursor standing on it. A
// next step delivers the one after the block delivered last from there while
// the walk is of the same block type, in the same transaction and the store's
// change stamp is the one of the batch (the store changed nothing, so the
// store would give that block, and the filter reads only what the store
// holds); any other step asks the store, going on from the cursor of the
// block delivered last.
constexpr std::uint32_t kBatch = TMS_KEY_BATCH_MAX;
struct KeyState {
  std::uint64_t type = 0;  // 0: no name kept
  std::uint64_t stamp = 0;
  char name[25] = {};
  std::uint64_t batchType = 0;   // 0: no batch
  std::uint64_t batchStamp = 0;
  std::uint16_t batchT = 0;
  bool more = false;        // the walk has blocks after the batch
  std::uint32_t count = 0;  // blocks in the batch
  std::uint32_t at = 0;     // the one delivered last
  std::uint64_t ids[kBatch] = {};
  std::uint16_t kinds[kBatch] = {};
  alignas(8) std::uint8_t cursors[kBatch][TMS_KEY_CURSOR] = {};  // [at]: the walk's position
};
alignas(8) thread_local KeyState g_blocksOfType;

// The name of a block type as its record holds it, read once per change of
// the store (*stamp: the store's change stamp at the call's entry); 0 or the
// call's ended word.
std::uint64_t blockTypeName(Call& c, std::uint64_t blockType, KeyState& k, std::uint64_t* stamp) {
  if (std::uint64_t e = c.entryStamp(stamp); failed(e)) return c.callee(e, 10);
  if (k.type == blockType && k.stamp == *stamp) return 0;
  k.type = 0;
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(c.t(), blockType, &r); failed(e)) return c.callee(e, 10);
  if (!recordHolds(blockType, rec::block_type::name.off + rec::block_type::name.width))
    return c.fail(RES_DB_INCONSISTENT, 10);
  rec::block_type::name.get(r, k.name, sizeof k.name);
  k.type = blockType;
  k.stamp = *stamp;
  return 0;
}

std::uint64_t blocksGet(std::int32_t mode, std::uint64_t blockType, std::uint64_t* block, std::uint16_t t) {
  Call c(kBlocksGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!block) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (mode == MODE_FIRST && kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 3);
  KeyState& k = *threadAddress(g_blocksOfType);
  std::uint64_t stamp = 0;
  if (std::uint64_t x = blockTypeName(c, blockType, k, &stamp)) return x;
  Got got;
  if (mode == MODE_NEXT && k.batchType == blockType && k.batchStamp == stamp && k.batchT == c.t() &&
      k.at + 1 < k.count) {
    ++k.at;
    *block = k.ids[k.at];
    got = k.at + 1 == k.count && !k.more ? Got::Last : Got::Item;
  } else {
    std::uint32_t n = 0;
    std::uint64_t w = tms_KeyBatchWithFilter(c.t(), mode, blockType, KK_BLOCK_OF_TYPE, k.name,
                                             srv_FilterVirtualObjects, k.cursors[k.at], k.cursors, k.ids, k.kinds,
                                             kBatch, &n);
    got = keyGot(w);
    if (got == Got::Failed) return c.callee(w, 19);
    k.batchType = 0;
    k.at = 0;
    k.count = n;
    if (got == Got::None) {
      *block = 0;
      return c.end(RES_NO_ITEM, 18);
    }
    k.more = got == Got::Item;
    // Kept for the next steps only when the filter changed nothing.
    std::uint64_t after = 0;
    if (std::uint64_t e = tms_ChangeStampGet(c.t(), &after); failed(e)) return c.callee(e, 19);
    if (after == stamp) {
      k.batchType = blockType;
      k.batchStamp = stamp;
      k.batchT = c.t();
    }
    *block = k.ids[0];
    got = n == 1 && !k.more ? Got::Last : Got::Item;
  }
  if (k.kinds[k.at] != OK_BLOCK) return c.fail(RES_DB_INCONSISTENT, 15);
  return got == Got::Last ? c.end(RES_LAST_ITEM, 17) : c.end(RES_OK, 16);
}

std::uint64_t blockTypeGet(std::uint64_t block, std::uint64_t* blockType, std::uint16_t t) {
  Call c(kBlockTypeGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!blockType) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 3);
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(c.t(), block, &r); failed(e)) return c.callee(e, 10);
  if (!recordHolds(block, rec::block::blockTypeId.end())) return c.fail(RES_DB_INCONSISTENT, 10);
  *blockType = rec::block::blockTypeId.get(r);
  return c.end(RES_OK, 20);
}

std::uint64_t varTypeGet(std::uint64_t var, std::uint64_t* varType, std::uint16_t t) {
  Call c(kVarTypeGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!varType) return c.fail(RES_INVALID_VALUE, kNullAt);
  std::int32_t kind = 0;
  if (std::uint64_t r = srv_IecObjectTypeGet(c.t(), var, &kind); failed(r)) return c.callee(r, 3);
  if (!isAnyOf(static_cast<std::uint32_t>(kind), {13, 14, 15, 27, 28, 29, 30, 38, 39, 40, 43, 44, 45}))
    return c.fail(RES_NOT_PARA, 4);
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(c.t(), var, &r); failed(e)) return c.callee(e, 10);
  if (!recordHolds(var, rec::para::paraTypeId.end())) return c.fail(RES_DB_INCONSISTENT, 10);
  *varType = rec::para::paraTypeId.get(r);
  return c.end(RES_OK, 20);
}

// ---- The workers of the four pairs ---------------------------------------------------
// Each records its own result under the pair's function id and works in the
// transaction it is given; its export commits or aborts.

// A group stands in the run sequence of its task: a group nested in another
// group has no task of its own in this view and is refused as inconsistent.
std::uint64_t groupTaskWorker(std::uint16_t t, std::uint64_t group, std::uint64_t* task) {
  word(RES_OK, 0, kGroupTaskGet);
  if (kindOf(group) != OK_PROC_GROUP) return word(RES_NOT_PROC_GROUP, 2, kGroupTaskGet);
  std::uint64_t r = tms_PcLinkParentGet(t, LK_RUN_SEQ, group, task);
  if (errorId(r) == TMS_NO_PARENT) return word(TMS_NO_PARENT, 4, kGroupTaskGet);
  if (failed(r)) return calleeWord(r, 5, kGroupTaskGet);
  if (kindOf(*task) != OK_AS_TASK) {
    *task = 0;
    return word(RES_DB_INCONSISTENT, 3, kGroupTaskGet);
  }
  return word(RES_OK, 6, kGroupTaskGet);
}

std::uint64_t blockJixWorker(std::uint16_t t, std::uint64_t object, std::uint64_t* chart) {
  word(RES_OK, 0, kBlockJixGet);
  std::uint64_t child = object;
  switch (kindOf(object)) {
    case OK_CHART:
      if (std::uint64_t r = srv_ReplicationIdGet(t, object, &child); failed(r)) return calleeWord(r, 3, kBlockJixGet);
      if (kindOf(child) != OK_JIX_BODY) return word(RES_WRONG_KIND, 4, kBlockJixGet);
      break;
    case OK_BLOCK: break;
    default: return word(RES_WRONG_KIND, 5, kBlockJixGet);
  }
  std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, child, chart);
  if (errorId(r) == TMS_NO_PARENT) return word(TMS_NO_PARENT, 18, kBlockJixGet);
  if (failed(r)) return calleeWord(r, 19, kBlockJixGet);
  if (kindOf(*chart) != OK_JIX_BODY) return word(RES_DB_INCONSISTENT, 10, kBlockJixGet);
  if (std::uint64_t e = srv_ReplicationIdGet(t, *chart, chart); failed(e)) return calleeWord(e, 15, kBlockJixGet);
  return word(RES_OK, 17, kBlockJixGet);
}

std::uint64_t varBlockWorker(std::uint16_t t, std::uint64_t var, std::uint64_t* owner) {
  word(RES_OK, 0, kVarBlockGet);
  std::int32_t kind = 0;
  if (std::uint64_t r = srv_IecObjectTypeGet(t, var, &kind); failed(r)) return calleeWord(r, 3, kVarBlockGet);
  if (!isAnyOf(static_cast<std::uint32_t>(kind), {13, 14, 15, 27, 28, 29, 38, 39, 40, 43, 44}))
    return word(RES_NOT_PARA, 4, kVarBlockGet);
  if (std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, var, owner); failed(r))
    return calleeWord(r, 5, kVarBlockGet);
  switch (kindOf(*owner)) {
    case OK_BLOCK: break;
    case OK_JIX_BODY:
    case OK_SFC_BODY:
      if (std::uint64_t e = srv_ReplicationIdGet(t, *owner, owner); failed(e)) return calleeWord(e, 6, kVarBlockGet);
      break;
    default: return word(RES_DB_INCONSISTENT, 7, kVarBlockGet);
  }
  return word(RES_OK, 20, kVarBlockGet);
}

std::uint64_t varElementWorker(std::uint16_t t, std::uint64_t element, std::uint64_t* var, std::int32_t* iecKind) {
  word(RES_OK, 0, kVarElementVarGet);
  std::int32_t kind = 0;
  if (std::uint64_t r = srv_IecObjectTypeGet(t, element, &kind); failed(r))
    return calleeWord(r, 3, kVarElementVarGet);
  if (kind != IOT_VAR_ELEMENT) return word(RES_WRONG_KIND, 4, kVarElementVarGet);
  std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, element, var);
  if (errorId(r) == TMS_NO_PARENT) return word(RES_INVALID_VALUE, 18, kVarElementVarGet);
  if (failed(r)) return calleeWord(r, 19, kVarElementVarGet);
  switch (kindOf(*var)) {
    case OK_PARA:
      if (std::uint64_t e = srv_IecObjectTypeGet(t, *var, iecKind); failed(e))
        return calleeWord(e, 12, kVarElementVarGet);
      return word(RES_OK, 30, kVarElementVarGet);
    case OK_BLOCK:
    case OK_JIX_BODY: return word(RES_INVALID_VALUE, 15, kVarElementVarGet);
    default: return word(RES_DB_INCONSISTENT, 16, kVarElementVarGet);
  }
}

// The export around a worker: RES_OK (and the codes in passed) commit and are
// returned as the worker left them; any other result is the worker's failure
// at location 3.
template <typename Worker>
std::uint64_t pair(std::int32_t fid, std::int32_t tm, std::uint16_t t, bool outputsGiven,
                   std::initializer_list<std::uint32_t> passed, Worker worker) {
  Call c(fid, t, tm, Via::Store);
  if (!c.begun()) return c.result();
  if (!outputsGiven) return c.fail(RES_INVALID_VALUE, kNullAt);
  std::uint64_t w = worker(c.t());
  std::uint32_t e = errorId(w);
  if (e == RES_OK || isAnyOf(e, passed)) return c.end(e, rms_ErrorLocationGet(w));
  return c.callee(w, 3);
}

}  // namespace

extern "C" {

TALVEX_API TvResult iec_ObjectTypeGet(TvObjectId id, int32_t* iecKind, TvTransaction t) {
  return objectTypeGet(TM_READ, id, iecKind, t);
}
TALVEX_API TvResult gld_ObjectTypeGet(TvObjectId id, int32_t* iecKind, TvTransaction t) {
  return objectTypeGet(TM_READ_LIGHT, id, iecKind, t);
}
TALVEX_API TvResult iec_PathGet(TvObjectId id, char path[IEC_PATH_SIZE], TvTransaction t) {
  return pathGet(id, path, t);
}
TALVEX_API TvResult iec_BlocksGet(int32_t mode, TvObjectId blockType, TvObjectId* block, TvTransaction t) {
  return blocksGet(mode, blockType, block, t);
}
TALVEX_API TvResult iec_BlockTypeGet(TvObjectId block, TvObjectId* blockType, TvTransaction t) {
  return blockTypeGet(block, blockType, t);
}
TALVEX_API TvResult iec_VarTypeGet(TvObjectId var, TvObjectId* varType, TvTransaction t) {
  return varTypeGet(var, varType, t);
}

TALVEX_API TvResult iec_ProcessingGroupTaskGet(TvObjectId group, TvObjectId* task, TvTransaction t) {
  return pair(kGroupTaskGet, TM_READ, t, task, {}, [&](std::uint16_t h) { return groupTaskWorker(h, group, task); });
}
TALVEX_API TvResult gld_ProcessingGroupTaskGet(TvObjectId group, TvObjectId* task, TvTransaction t) {
  return pair(kGroupTaskGet, TM_READ_LIGHT, t, task, {},
              [&](std::uint16_t h) { return groupTaskWorker(h, group, task); });
}
TALVEX_API TvResult iec_BlockJixGet(TvObjectId blockOrChart, TvObjectId* chart, TvTransaction t) {
  return pair(kBlockJixGet, TM_READ, t, chart, {TMS_NO_PARENT},
              [&](std::uint16_t h) { return blockJixWorker(h, blockOrChart, chart); });
}
TALVEX_API TvResult gld_BlockJixGet(TvObjectId blockOrChart, TvObjectId* chart, TvTransaction t) {
  return pair(kBlockJixGet, TM_READ_LIGHT, t, chart, {TMS_NO_PARENT},
              [&](std::uint16_t h) { return blockJixWorker(h, blockOrChart, chart); });
}
TALVEX_API TvResult iec_VarBlockGet(TvObjectId var, TvObjectId* blockOrChart, TvTransaction t) {
  return pair(kVarBlockGet, TM_READ, t, blockOrChart, {},
              [&](std::uint16_t h) { return varBlockWorker(h, var, blockOrChart); });
}
TALVEX_API TvResult gld_VarBlockGet(TvObjectId var, TvObjectId* blockOrChart, TvTransaction t) {
  return pair(kVarBlockGet, TM_READ_LIGHT, t, blockOrChart, {},
              [&](std::uint16_t h) { return varBlockWorker(h, var, blockOrChart); });
}
TALVEX_API TvResult iec_VarElementVarGet(TvObjectId element, TvObjectId* var, int32_t* iecKind, TvTransaction t) {
  return pair(kVarElementVarGet, TM_READ, t, var && iecKind, {},
              [&](std::uint16_t h) { return varElementWorker(h, element, var, iecKind); });
}
TALVEX_API TvResult gld_VarElementVarGet(TvObjectId element, TvObjectId* var, int32_t* iecKind, TvTransaction t) {
  return pair(kVarElementVarGet, TM_READ_LIGHT, t, var && iecKind, {},
              [&](std::uint16_t h) { return varElementWorker(h, element, var, iecKind); });
}

}  // extern "C"

}  // namespace talvex::iec::links
