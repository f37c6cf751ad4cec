// Run-sequence elements that a block gets in the further tasks its block type
// names (the type's task list), beside the element made at its position.
#include <morrin.h>
#include <morrin/runseq.h>
#include <morrin/typewrite.h>

#include "inject.h"
#include "model.h"
#include "records/block.h"
#include "runseq_store.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_MULTIPLE_CREATE = 0xE7360 };

// The task a container (a task or a runtime group below one) belongs to.
std::uint64_t taskOf(std::uint16_t t, std::uint64_t container) {
  for (int depth = 0; container && depth < 8; ++depth) {
    if (kindOf(container) == OK_AS_TASK) return container;
    container = parentOf(t, LK_RUN_SEQ, container);
  }
  return 0;
}

}  // namespace
}  // namespace talvex::morrin

using namespace talvex::morrin;
namespace rec = talvex::rec;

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
  const std::uint64_t placed = taskOf(t, container);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_MULTIPLE_CREATE);
  std::uint8_t iterator[8] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t task = 0;
    std::uint32_t e = eid(srv_BlockTypeAsTasksGet(n.t(), mode, type, nullptr, iterator, &task));
    if (e == 43) break;  // the type names no (further) task
    if (e != 0 && e != 168) return answer(e, F_MULTIPLE_CREATE);
    if (task != placed) {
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
  return answer(n.commit(), F_MULTIPLE_CREATE);
}

}  // extern "C"
