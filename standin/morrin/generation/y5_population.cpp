// What the generator's block lists and look-ups ask of a Y5 program: the
// blocks it declares for itself, its loaded DBs, an OB by number and the
// blocks of a type and name in a runtime task's run sequence.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/generation/y5.h"
#include "morrin/generation/y5_population.h"
#include "morrin/generation/y5_walks.h"

#include <cstring>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/block.h"
#include "records/y5_db.h"
#include "records/y5_fb.h"
#include "records/y5_fc.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t {
  F_OB_ID = 0xED400,
  F_BLOCK_IN_TASK,
};

// The origin byte of a keyed Y5 block; false for other kinds (or a failed
// read, noted by the filter's scope).
bool keyedOrigin(std::uint16_t t, std::uint64_t id, std::uint8_t* origin) {
  const void* r = nullptr;
  std::uint32_t e = 0;
  switch (kindOf(id)) {
    case OK_Y5_DB:
      if ((e = readRec(t, id, OK_Y5_DB, rec::y5_db::kSize, &r)) == 0) *origin = rec::y5_db::origin.get(r);
      break;
    case OK_Y5_FB:
      if ((e = readRec(t, id, OK_Y5_FB, rec::y5_fb::kSize, &r)) == 0) *origin = rec::y5_fb::origin.get(r);
      break;
    case OK_Y5_FC:
      if ((e = readRec(t, id, OK_Y5_FC, rec::y5_fc::kSize, &r)) == 0) *origin = rec::y5_fc::origin.get(r);
      break;
    default:
      return false;
  }
  if (e) {
    noteFailure(e);
    return false;
  }
  return true;
}

bool globalDeclared(std::uint16_t t, std::uint64_t id) {
  std::uint8_t origin = 0;
  if (!keyedOrigin(t, id, &origin) || origin == SRV_Y5_ORIGIN_DELETED) return false;
  std::uint64_t holder = 0;
  if (std::uint32_t e = parentGet(t, LK_RESOURCE_OWNER, id, &holder)) {
    noteFailure(e);
    return false;
  }
  return holder == 0;
}

// The position block of the task walk.
struct TaskPosition {
  std::uint64_t task = 0;
  std::uint64_t element = 0;  // 0: before the first; the task itself: past the end
};
static_assert(sizeof(TaskPosition) == SRV_BLOCK_IN_TASK_POSITION_SIZE);

// The first child of a container over LK_RUN_SEQ (0: none).
std::uint32_t firstChild(std::uint16_t t, std::uint64_t parent, std::uint64_t* child) {
  *child = 0;
  std::uint8_t cursor[16] = {};
  std::uint32_t e = eid(tms_PcLinkNext(t, MODE_FIRST, LK_RUN_SEQ, parent, cursor, child));
  if (e == TMS_LINK_NONE) {
    *child = 0;
    return 0;
  }
  return e == TMS_LINK_CHILD || e == TMS_LINK_LAST ? 0 : e;
}

// The child after a child of a container over LK_RUN_SEQ (0: none).
std::uint32_t nextSibling(std::uint16_t t, std::uint64_t parent, std::uint64_t child, std::uint64_t* next) {
  *next = 0;
  std::uint8_t cursor[16] = {};
  if (std::uint32_t e = eid(tms_PcLinkIteratorSet(t, LK_RUN_SEQ, child, parent, cursor))) return e;
  std::uint32_t e = eid(tms_PcLinkNext(t, MODE_NEXT, LK_RUN_SEQ, parent, cursor, next));
  if (e == TMS_LINK_NONE) {
    *next = 0;
    return 0;
  }
  return e == TMS_LINK_CHILD || e == TMS_LINK_LAST ? 0 : e;
}

// The object after node in the task's run order, depth first: into a
// runtime group, else on to the next sibling of the node or of the groups
// around it. 0 at the end of the task.
std::uint32_t runOrderNext(std::uint16_t t, std::uint64_t task, std::uint64_t node, std::uint64_t* next) {
  *next = 0;
  if (kindOf(node) == OK_PROC_GROUP) {
    if (std::uint32_t e = firstChild(t, node, next)) return e;
    if (*next) return 0;
  }
  while (node != task) {
    std::uint64_t parent = 0;
    if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, node, &parent)) return e;
    if (!parent) return RES_DB_INCONSISTENT;  // a run-sequence object outside every container
    if (std::uint32_t e = nextSibling(t, parent, node, next)) return e;
    if (*next) return 0;
    node = parent;
  }
  return 0;
}

// Whether an element runs a block of the type and name.
std::uint32_t elementMatches(std::uint16_t t, std::uint64_t element, std::uint64_t blockType, const char* name,
                             std::uint64_t* block) {
  *block = 0;
  std::uint64_t runs = 0;
  if (std::uint32_t e = parentGet(t, LK_PROC_SEQ_ELEM, element, &runs)) return e;
  if (kindOf(runs) != OK_BLOCK) return 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, runs, OK_BLOCK, rec::block::kSize, &r)) return e;
  if (rec::block::blockTypeId.get(r) != blockType) return 0;
  char stored[rec::block::name.width + 1] = {};
  rec::block::name.get(r, stored, sizeof stored);
  if (std::strcmp(stored, name) == 0) *block = runs;
  return 0;
}

}  // namespace

extern "C" {

int32_t srv_FilterGlobalDeclaredY5Blocks(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool { return globalDeclared(t, id); });
}

int32_t srv_SelectLoadedY5SystemDbs(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    if (kindOf(id) != OK_Y5_DB || !globalDeclared(t, id)) return false;
    std::int32_t loaded = 0;
    std::uint32_t e = eid(srv_AttrGet(t, id, "loaded", &loaded));
    if (e == SRV_ATTR_ABSENT) return false;
    if (e) {
      noteFailure(e);
      return false;
    }
    return loaded != 0;
  });
}

uint64_t srv_ObIdGet(uint16_t t, uint16_t number, uint64_t program, uint64_t* ob) {
  MORRIN_INJECT("srv_ObIdGet", F_OB_ID);
  if (!ob) return answer(TMS_BAD_ARGUMENT, F_OB_ID);
  *ob = 0;
  if (std::uint32_t e = eid(srv_Y5BlockIdGet(t, OK_Y5_OB, number, program, ob))) return answer(e, F_OB_ID);
  return *ob ? 0 : answer(SRV_NO_SUCH_OB, F_OB_ID);
}

uint64_t srv_BlockWithNameInAsTaskFind(uint16_t t, int32_t mode, uint64_t task, uint64_t blockType, const char* name,
                                       void* position, uint64_t* block) {
  MORRIN_INJECT("srv_BlockWithNameInAsTaskFind", F_BLOCK_IN_TASK);
  if (!name || !position || !block) return answer(TMS_BAD_ARGUMENT, F_BLOCK_IN_TASK);
  *block = 0;
  if (mode != MODE_FIRST && mode != MODE_NEXT) return answer(RES_INVALID_VALUE, F_BLOCK_IN_TASK);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(task, &k)) return answer(e, F_BLOCK_IN_TASK);
  if (k != OK_AS_TASK) return answer(RES_NOT_AS_TASK, F_BLOCK_IN_TASK);
  if (std::uint32_t e = kindGet(blockType, &k)) return answer(e, F_BLOCK_IN_TASK);
  if (k != OK_BLOCK_TYPE) return answer(RES_WRONG_KIND, F_BLOCK_IN_TASK);
  TaskPosition at;
  if (mode == MODE_FIRST) {
    at.task = task;
  } else {
    std::memcpy(&at, position, sizeof at);
    if (at.task != task) return answer(RES_INVALID_VALUE, F_BLOCK_IN_TASK);
    if (at.element == task) return 0;
  }
  std::uint64_t node = 0;
  std::uint32_t e = at.element ? runOrderNext(t, task, at.element, &node) : firstChild(t, task, &node);
  for (;; e = runOrderNext(t, task, node, &node)) {
    if (e) return answer(e, F_BLOCK_IN_TASK);
    if (!node) break;
    if (kindOf(node) != OK_PROC_SEQ_ELEM) continue;
    std::uint64_t found = 0;
    if (std::uint32_t m = elementMatches(t, node, blockType, name, &found)) return answer(m, F_BLOCK_IN_TASK);
    if (found) {
      at.element = node;
      std::memcpy(position, &at, sizeof at);
      *block = found;
      return 0;
    }
  }
  // The walk is done: a further MODE_NEXT finds nothing either.
  at.element = task;
  std::memcpy(position, &at, sizeof at);
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
