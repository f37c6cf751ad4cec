// Run-sequence elements that a block gets in the further tasks its block type
// names (the type's task list), beside the element made at its position.
#include "morrin/runtime/runseq.h"
#include "morrin/blocks/typewrite.h"

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/runtime/comm_config.h"
#include "records/block.h"
#include "morrin/runtime/runseq_store.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_MULTIPLE_CREATE = 0xE7360 };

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

}  // extern "C"

}  // namespace talvex::morrin
