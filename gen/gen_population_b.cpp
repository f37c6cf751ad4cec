// More of the blocks a Y5 program consists of as the generator finds them:
// the master DB, the DBs and FBs the program declares for itself, and the
// blocks of a type and name that the task of an OB runs.
#include <talvex/gen_population_b.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/charts/projects.h>
#include <morrin/blocks/types.h>
#include <morrin/generation/y5.h>
#include <morrin/generation/y5_population.h>
#include <quassel.h>
#include <records/y5_db.h>
#include <records/y5_fb.h>

#include "gen_program_scope.h"
#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::population_b {
namespace {

constexpr std::int32_t kMasterDbGet = 0x200DD, kSystemDbMaxGet = 0x20140, kSystemDbsGet = 0x20136,
                       kUserFbsGet = 0x201F4, kMappingObjectsGetV6_2 = 0x20C8B;

constexpr std::uint16_t kBadArgumentAt = 90;
constexpr std::uint32_t kNoSuchOb = RES_TASK_GONE;              // 0x1004F: no OB of that number
constexpr std::uint32_t kNoSuchFb = RES_BLOCK_TYPE_NOT_FOUND;   // 0x10046: no FB of that number
constexpr std::uint32_t kNoSuchBlock = RES_BLOCK_NOT_FOUND;  // 0x10047: no (further) block of that name

// ---- Master DB ------------------------------------------------------------------

std::uint64_t masterDb(Call& c, std::uint64_t object, std::uint16_t* number, std::uint64_t* id) {
  std::uint64_t container = 0;
  if (std::uint64_t r = gen::containerOf(c, object, gen::kContainerAt, &container)) return r;
  // The server takes a chart's body in place of the chart.
  std::uint64_t asked = object;
  if (kindOf(object) == OK_CHART)
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &asked); failed(r)) return c.callee(r, 3);
  if (std::uint64_t r = srv_Y5MasterDbGet(c.t(), asked, number, id); failed(r)) return c.callee(r, 10);
  return c.end(RES_OK, 21);
}

// ---- DBs and FBs the program declares --------------------------------------------

// What a block list takes from a delivered block: its kind, where its number
// lives and the code it is given.
struct Listed {
  std::uint16_t kind;
  std::size_t recordSize;
  std::uint16_t (*number)(const void*);
  std::int32_t code;
};
constexpr Listed kDbs{OK_Y5_DB, rec::y5_db::kSize,
                                    [](const void* r) { return rec::y5_db::number.get(r); }, Y5_BLOCK_DB};
constexpr Listed kFbs{OK_Y5_FB, rec::y5_fb::kSize,
                                    [](const void* r) { return rec::y5_fb::number.get(r); }, Y5_BLOCK_FB};

// A block the walk delivered into the reference (kind: RES_INVALID_VALUE at
// 6, read failure at 5).
std::uint64_t take(Call& c, const Listed& listed, std::uint64_t block, Y5BlockRef* ref) {
  if (kindOf(block) != listed.kind) return c.fail(RES_INVALID_VALUE, 6);
  const void* r = nullptr;
  if (std::uint64_t w = recordRead(c.t(), block, listed.kind, listed.recordSize, &r); failed(w))
    return c.callee(w, 5);
  ref->code = listed.code;
  ref->number = listed.number(r);
  ref->id = block;
  return 0;
}

std::uint64_t systemDbMax(Call& c, std::uint64_t cpu, Y5BlockRef* ref) {
  std::uint64_t program = 0;
  if (std::uint64_t r = gen::programOf(c, cpu, &program)) return r;
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t db = 0;
    std::uint64_t r = tms_KeyNextWithFilter(c.t(), mode, program, KK_Y5_DB, "", srv_FilterGlobalDeclaredY5Blocks,
                                            cursor, nullptr, &db);
    const std::uint32_t e = errorId(r);
    if (e == TMS_KEY_END) break;
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 7);
    if (e == TMS_KEY_LAST) {
      if (std::uint64_t w = take(c, kDbs, db, ref)) return w;
      break;
    }
  }
  return c.end(RES_OK, 8);
}

// The position of a one-per-call block list and the filter it keeps.
struct BlockList {
  TmsFilter filter = nullptr;  // null while no iteration runs
  alignas(8) std::uint8_t cursor[TMS_KEY_CURSOR] = {};
};
alignas(8) thread_local BlockList g_systemDbs, g_userFbs;

std::uint64_t blockList(Call& c, std::int32_t mode, std::uint64_t cpu, Y5BlockRef* ref, std::uint16_t keyKind,
                        TmsFilter filter, const Listed& listed, BlockList& list) {
  // A MODE_FIRST ends the running iteration even when it is refused.
  if (mode == MODE_FIRST) list = BlockList{};
  else if (!list.filter) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  std::uint64_t program = 0;
  if (std::uint64_t r = gen::programOf(c, cpu, &program)) return r;
  if (mode == MODE_FIRST) list.filter = filter;
  std::uint64_t block = 0;
  std::uint64_t r = tms_KeyNextWithFilter(c.t(), mode, program, keyKind, "", list.filter, list.cursor, nullptr, &block);
  const std::uint32_t e = errorId(r);
  if (e == TMS_KEY_END) return c.end(RES_NO_DEPENDENCY, 8);
  if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 9);
  if (std::uint64_t w = take(c, listed, block, ref)) return w;
  return c.end(e == TMS_KEY_LAST ? RES_LAST_DEPENDENCY : RES_OK, 7);
}

// ---- Blocks of a type and name in the task of an OB -------------------------------

// The walk of gen_Y5MappingObjectsOfConfigObjectGetV6_2: what MODE_FIRST found
// and the server's position in the task (task 0 while no walk runs).
struct TaskBlocks {
  std::uint64_t program = 0, ob = 0, task = 0, fb = 0, blockType = 0;
  alignas(8) std::uint8_t position[SRV_BLOCK_IN_TASK_POSITION_SIZE] = {};
};
alignas(8) thread_local TaskBlocks g_taskBlocks;

std::uint64_t taskBlocksStart(Call& c, std::uint64_t neighbour, std::uint16_t obNumber, std::uint16_t fbNumber) {
  const std::uint16_t t = c.t();
  TaskBlocks w;
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(t, neighbour, &w.program); failed(r)) return c.callee(r, 11);
  std::uint64_t r = srv_ObIdGet(t, obNumber, w.program, &w.ob);
  if (errorId(r) == SRV_NO_SUCH_OB) return c.fail(kNoSuchOb, 22);
  if (failed(r)) return c.callee(r, 23);
  if (std::uint64_t q = srv_ConfigObjectIdGet(t, w.ob, &w.task); failed(q)) return c.callee(q, 21);
  char key[SRV_Y5_NUMBER_KEY_SIZE];
  srv_Y5NumberKeyText(fbNumber, key);
  r = tms_KeyFind(t, w.program, KK_Y5_FB, key, nullptr, &w.fb);
  if (errorId(r) == TMS_KEY_NOT_FOUND) return c.fail(kNoSuchFb, 32);
  if (failed(r)) return c.callee(r, 33);
  if (std::uint64_t q = srv_ConfigObjectIdGet(t, w.fb, &w.blockType); failed(q)) return c.callee(q, 31);
  g_taskBlocks = w;
  return 0;
}

std::uint64_t taskBlocks(Call& c, std::int32_t mode, std::uint64_t neighbour, std::uint16_t obNumber,
                         std::uint16_t fbNumber, const char* name, OutRunSeqElement* record, std::uint16_t* dbNumber) {
  const std::uint16_t t = c.t();
  if (mode == MODE_FIRST) {
    g_taskBlocks = TaskBlocks{};
    if (std::uint64_t r = taskBlocksStart(c, neighbour, obNumber, fbNumber)) return r;
  } else if (!g_taskBlocks.task) {
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  }
  char text[GEN_Y5_TASK_BLOCK_NAME_MAX + 1] = {};
  std::memcpy(text, name, std::strlen(name));
  std::uint64_t block = 0;
  if (std::uint64_t r =
          srv_BlockWithNameInAsTaskFind(t, mode, g_taskBlocks.task, g_taskBlocks.blockType,
                                        text, g_taskBlocks.position, &block);
      failed(r))
    return c.callee(r, 41);
  if (!block) return c.end(kNoSuchBlock, 72);
  if (std::uint64_t r = gen::gen_RunSeqElementRecordGet(t, g_taskBlocks.task, block, 0, record);
      failed(r))
    return c.callee(r, 51);
  // Only an SFC-type instance's record names its DB at +328; for any other
  // block that field holds its type's flag, not an object.
  if (record->objectClass == GEN_RUNSEQ_SFC_INSTANCE && record->part.sfcInstance.blockMapped) {
    const void* d = nullptr;
    if (std::uint64_t r = recordRead(t, record->part.sfcInstance.blockMapped, OK_Y5_DB, rec::y5_db::kSize, &d);
        failed(r))
      return c.callee(r, 61);
    *dbNumber = rec::y5_db::number.get(d);
  }
  return c.end(RES_OK, 71);
}

}  // namespace

extern "C" {

TALVEX_API uint64_t gen_Y5MasterDbGet(uint64_t object, uint16_t* number, uint64_t* id, uint16_t t) {
  if (number) *number = 0;
  Call c(kMasterDbGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!number || !id) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return masterDb(c, object, number, id);
}

TALVEX_API uint64_t gen_Y5SystemDbMaxGet(uint64_t cpu, Y5BlockRef* db, uint16_t t) {
  if (db) std::memset(db, 0, sizeof *db);
  Call c(kSystemDbMaxGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!db) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return systemDbMax(c, cpu, db);
}

TALVEX_API uint64_t gen_Y5SystemDbsGet(int32_t mode, uint64_t cpu, Y5BlockRef* db, int32_t loaded, uint16_t t) {
  if (db) std::memset(db, 0, sizeof *db);
  Call c(kSystemDbsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!db || (mode != MODE_FIRST && mode != MODE_NEXT)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return blockList(c, mode, cpu, db, KK_Y5_DB,
                   loaded ? srv_SelectLoadedY5SystemDbs : srv_FilterGlobalDeclaredY5Blocks, kDbs, g_systemDbs);
}

TALVEX_API uint64_t gen_Y5UserFbsGet(int32_t mode, uint64_t cpu, Y5BlockRef* fb, uint16_t t) {
  if (fb) std::memset(fb, 0, sizeof *fb);
  Call c(kUserFbsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!fb || (mode != MODE_FIRST && mode != MODE_NEXT)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return blockList(c, mode, cpu, fb, KK_Y5_FB, srv_FilterGlobalDeclaredY5Blocks, kFbs, g_userFbs);
}

TALVEX_API uint64_t gen_Y5MappingObjectsOfConfigObjectGetV6_2(int32_t mode, uint64_t neighbour, uint16_t obNumber,
                                                              uint16_t fbNumber, const char* name,
                                                              OutRunSeqElement* record, uint16_t* dbNumber,
                                                              uint16_t t) {
  if (dbNumber) *dbNumber = 0;
  if (record) std::memset(record, 0, sizeof *record);
  Call c(kMappingObjectsGetV6_2, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!name || !record || !dbNumber || (mode != MODE_FIRST && mode != MODE_NEXT))
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  // The name goes into a buffer of GEN_Y5_TASK_BLOCK_NAME_MAX + 1 bytes.
  if (strnlen(name, GEN_Y5_TASK_BLOCK_NAME_MAX + 1) > GEN_Y5_TASK_BLOCK_NAME_MAX)
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return taskBlocks(c, mode, neighbour, obNumber, fbNumber, name, record, dbNumber);
}

}  // extern "C"

}  // namespace talvex::gen::population_b
