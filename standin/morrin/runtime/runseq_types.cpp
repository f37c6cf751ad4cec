// The further tasks a block type names (the type's task list) read one by one,
// and the run-sequence elements that a block gets in them, beside the element
// made at its position.
#include "morrin/runtime/runseq.h"
#include "morrin/runtime/tasks.h"

#include <cstdio>
#include <cstring>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/runtime/comm_config.h"
#include "records/block.h"
#include "morrin/runtime/runseq_store.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_MULTIPLE_CREATE = 0xE7360, F_TASKS_GET = 0xE3C0F };

// The task a container (a task or a runtime group below one) belongs to; 0
// for anything else.
std::uint32_t runseqTypesTaskOfGet(std::uint16_t t, std::uint64_t container, std::uint64_t* task) {
  *task = 0;
  for (int depth = 0; container && depth < 8; ++depth) {
    const std::uint16_t k = kindOf(container);
    if (k == OK_AS_TASK) {
      *task = container;
      return 0;
    }
    if (k != OK_PROC_GROUP) return 0;
    if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, container, &container)) return e;
  }
  return 0;
}

}  // namespace

std::uint32_t typeTaskKey(std::uint64_t task, char* key) {
  std::snprintf(key, 24, "%020llu", static_cast<unsigned long long>(task));
  return 0;
}

extern "C" {

uint64_t srv_ProcSeqElemMultipleCreate(uint16_t t, uint64_t block, uint64_t program, uint64_t container) {
  MORRIN_INJECT("srv_ProcSeqElemMultipleCreate", F_MULTIPLE_CREATE);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, block, OK_BLOCK, rec::block::kSize, &r))
    return answer(e == RES_WRONG_KIND ? RES_NOT_BLOCK : e, F_MULTIPLE_CREATE);
  const std::uint64_t type = rec::block::blockTypeId.get(r);
  std::uint64_t own = 0;
  if (std::uint32_t e = programOfGet(t, program, &own)) return answer(e, F_MULTIPLE_CREATE);
  std::uint64_t blockProgram = 0;
  if (std::uint32_t e = programOfGet(t, block, &blockProgram)) return answer(e, F_MULTIPLE_CREATE);
  if (!own || own != blockProgram) return answer(RES_WRONG_CONTAINER, F_MULTIPLE_CREATE);
  // The task of the container the caller placed the block in (none given: 0).
  std::uint64_t placed = 0;
  if (container) {
    std::uint64_t home = 0;
    if (std::uint32_t e = runseqTypesTaskOfGet(t, container, &placed)) return answer(e, F_MULTIPLE_CREATE);
    if (placed)
      if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, placed, &home)) return answer(e, F_MULTIPLE_CREATE);
    if (!placed || home != own) return answer(RES_WRONG_CONTAINER, F_MULTIPLE_CREATE);
  }
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_MULTIPLE_CREATE);
  std::uint8_t iterator[8] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t task = 0;
    std::uint32_t e = eid(srv_BlockTypeAsTasksGet(n.t(), mode, type, nullptr, iterator, &task));
    if (e == 43) break;  // the type names no (further) task
    if (e != 0 && e != 168) return answer(e, F_MULTIPLE_CREATE);
    // A task of another program takes no element of this block.
    std::uint64_t home = 0;
    if (task != placed && kindOf(task) == OK_AS_TASK)
      if (std::uint32_t ph = parentGet(n.t(), LK_RUN_SEQ, task, &home)) return answer(ph, F_MULTIPLE_CREATE);
    if (task != placed && home == own) {
      std::uint64_t element = 0;
      std::uint32_t has = eid(srv_ObjectProcSeqElemIdGet(n.t(), block, task, &element));
      if (has == SRV_RUN_ELEM_NOT_IN_TASK || has == SRV_RUN_ELEM_NONE) {
        if (std::uint32_t m = elementMake(n.t(), block, own, task, 0, &element)) return answer(m, F_MULTIPLE_CREATE);
      } else if (has) {
        return answer(has, F_MULTIPLE_CREATE);
      }
    }
    if (e == 168) break;
  }
  if (std::uint32_t e = commConfigFollow(n.t(), own)) return answer(e, F_MULTIPLE_CREATE);
  return answer(n.commit(), F_MULTIPLE_CREATE);
}

uint64_t srv_BlockTypeAsTasksGet(uint16_t t, int32_t mode, uint64_t blockType, SrvTaskFilter filter, void* iterator,
                                 uint64_t* task) {
  MORRIN_INJECT("srv_BlockTypeAsTasksGet", F_TASKS_GET);
  if (!iterator || !task) return answer(TMS_BAD_ARGUMENT, F_TASKS_GET);
  *task = 0;
  if (kindOf(blockType) != OK_BLOCK_TYPE) return answer(RES_NOT_BLOCK_TYPE, F_TASKS_GET);
  // The iterator holds the id of the task delivered last; the walk goes on
  // after its key.
  std::uint64_t last = 0;
  if (mode != MODE_FIRST) std::memcpy(&last, iterator, 8);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  char start[24] = "";
  if (last) typeTaskKey(last, start);
  std::uint64_t found = 0;
  for (std::int32_t walk = MODE_FIRST;; walk = MODE_NEXT) {
    std::uint64_t id = 0;
    std::uint32_t e = eid(tms_KeyNext(t, walk, blockType, KK_TYPE_TASK, walk == MODE_FIRST ? start : "", cursor,
                                      nullptr, &id));
    bool item = e == TMS_KEY_ITEM || e == TMS_KEY_LAST;
    if (!item && !isNone(e)) return answer(e, F_TASKS_GET);
    if (item && id != last) {
      std::int32_t take = filter ? filter(t, id) : 1;
      if (take < 0) return answer(static_cast<std::uint32_t>(-take), F_TASKS_GET);
      if (take) {
        if (found) {  // one more follows: the one found is not the last
          *task = found;
          std::memcpy(iterator, &found, 8);
          return 0;
        }
        found = id;
      }
    }
    if (e != TMS_KEY_ITEM) break;
  }
  if (!found) return answer(43, F_TASKS_GET);
  *task = found;
  std::memcpy(iterator, &found, 8);
  return answer(168, F_TASKS_GET);
}

}  // extern "C"

}  // namespace talvex::morrin
