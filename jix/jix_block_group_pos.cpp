// A block's place in the run sequence: inserted, moved or removed at a task's
// or the chart's insertion pointer, with the block's first assignment read
// back for the editor.
#include <talvex/jix.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstddef>
#include <cstring>

#include <morrin.h>
#include <quassel.h>

#include "gl_error.h"
#include "stale_id.h"

namespace talvex::jix::block_group_pos {
namespace {

// The two 23-byte names start at 4 and 27, so the positions begin at 4 + 23 + 23 = 50. A change to
// the struct that moves one of these fields stops the build here.
static_assert(offsetof(BlockGroupPosOut, taskName) == 4);
static_assert(offsetof(BlockGroupPosOut, groupName) == 27);
static_assert(offsetof(BlockGroupPosOut, runPos1) == 50);
static_assert(offsetof(BlockGroupPosOut, runPos2) == 52);
static_assert(sizeof(BlockGroupPosOut) == 56);
static_assert(sizeof(BlockGroupPosControl) == 8);

constexpr std::int32_t kBlockGroupPos = 0x100F0;
constexpr std::uint32_t kElemCreatedNote = 0x10022;  // the server's second success answer of a create

// A group or position object given as a chart stands for its body, which has
// to be an SFC body.
std::uint64_t chartToBody(Call& c, std::uint64_t* object, std::uint16_t failLoc) {
  // The body goes into a local first, so a failed lookup leaves the caller's id as it was; on
  // success the chart's id is replaced in the caller's own variable.
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), *object, &body); failed(r)) return c.callee(r, failLoc);
  *object = body;
  return 0;
}

// task, group and positionObject go both ways: they are read as the caller's choice and
// overwritten at the end with the block's first assignment. They must therefore point somewhere
// even when control gives no position.
std::uint64_t blockGroupPos(std::uint64_t block, BlockGroupPosControl* control, std::uint64_t* task,
                            std::uint64_t* group, std::uint64_t* positionObject, BlockGroupPosOut* out,
                            std::uint16_t t) {
  Call c(kBlockGroupPos, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!control || !task || !group || !positionObject || !out) return c.fail(RES_INVALID_VALUE, 90);
  // The block's stamp comes before the checks of the caller's objects: in a
  // caller's transaction a refusal takes it back with a nested transaction.
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 91);

  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  std::uint64_t program = 0, body = 0;
  // The program goes to the create and move calls, the body to the calls on the chart's insertion
  // pointer.
  if (std::uint64_t r = dots_RepresentativeIdGet2(c.t(), block, TMS_REPRESENTATIVE_PROGRAM, &program); failed(r))
    return c.callee(r, 3);
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, block, &body); failed(r)) return c.callee(r, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), block, 1, 0); failed(r)) return c.callee(r, 4);

  // The position to insert or move to.
  std::uint64_t first = 0, second = 0;
  if (control->positionGiven == 1) {
    // The caller's objects are tested by kind only; one that was deleted
    // still has its kind and is refused after its kind test.
    if (kindOf(*task) != OK_AS_TASK) return c.fail(RES_NOT_AS_TASK, 5);
    if (std::uint64_t w = refuseDeleted(c, *task, 5)) return w;
    // Operation 0 changes no run element, so only its task is tested, and group and position
    // object pass unchecked.
    if (control->operation != 0) {
      // An id of 0 means no group and skips the tests; the same holds for the position object
      // below.
      if (*group) {
        switch (kindOf(*group)) {
          case OK_CHART:
            // chartToBody has already reported its failure through c, so its word is returned as
            // it is. The deletion test after the switch then looks at the body, not the chart.
            if (std::uint64_t r = chartToBody(c, group, 7); failed(r)) return r;
            if (kindOf(*group) != OK_SFC_BODY) return c.fail(RES_NOT_PROC_GROUP, 8);
            break;
          case OK_BLOCK:
            // A block cannot be placed relative to itself.
            if (*group == block) return c.fail(RES_NOT_BLOCK, 6);
            break;
          case OK_PROC_GROUP:
          case OK_SFC_BODY:
            break;
          default:
            return c.fail(RES_NOT_PROC_GROUP, 9);
        }
        if (std::uint64_t w = refuseDeleted(c, *group, 9)) return w;
      }
      if (*positionObject) {
        switch (kindOf(*positionObject)) {
          case OK_CHART:
            if (std::uint64_t r = chartToBody(c, positionObject, 11); failed(r)) return r;
            if (kindOf(*positionObject) != OK_SFC_BODY) return c.fail(RES_NOT_BLOCK, 12);
            break;
          case OK_BLOCK:
            if (*positionObject == block) return c.fail(RES_NOT_BLOCK, 10);
            break;
          case OK_SFC_BODY:
            break;
          // A process group ends up here: it is accepted as group but not as position object.
          default:
            return c.fail(RES_NOT_BLOCK, 13);
        }
        if (std::uint64_t w = refuseDeleted(c, *positionObject, 13)) return w;
      }
    }
  } else {
    if (std::uint64_t r = srv_LocalRunSeqPtrGet(c.t(), body, &first, &second); failed(r)) return c.callee(r, 51);
    // The caller sees this change: a control struct used again without a reset takes the branch
    // above, with its object checks.
    control->positionGiven = 1;
  }

  // The chart's insertion pointer before the change.
  std::uint64_t before1 = 0, before2 = 0;
  // Read before the switch, since the operation may shift the pointer; the pair is compared with
  // the later one for pointerState.
  if (std::uint64_t r = srv_LocalRunSeqPtrGet(c.t(), body, &before1, &before2); failed(r)) return c.callee(r, 51);

  switch (control->operation) {
    case 1: {
      SrvRunSeqPosition ctl{1, 0, 0, 0};
      std::int32_t value = 0;
      std::uint64_t element = 0;
      std::uint64_t r = srv_ProcSeqElemCreateV6_0(c.t(), block, program, &ctl, first, second, &value, &element, 0, 0);
      // The answer is tested by its id, not with failed(), because a create has two good answers.
      if (!isAnyOf(errorId(r), {0, kElemCreatedNote})) return c.callee(r, 21);
      break;
    }
    case 2: {
      std::uint64_t element = 0;
      // The element is looked up by block and task, so *task has to name the task the block runs
      // in now, even when the position came from the chart's pointer.
      std::uint64_t r = srv_ObjectProcSeqElemIdGet(c.t(), block, *task, &element);
      if (errorId(r) == 0) {
        if (r = srv_ProcSeqElemMove(c.t(), element, program, first, second); failed(r)) return c.callee(r, 31);
      } else if (errorId(r) == SRV_RUN_ELEM_NOT_IN_TASK) {
        return c.fail(RES_NO_RUN_ELEMENT, 32);
      } else if (errorId(r) != SRV_RUN_ELEM_NONE) {
        // SRV_RUN_ELEM_NONE is let through: nothing is moved and the call goes on to the
        // read-back.
        return c.callee(r, 33);
      }
      break;
    }
    case 3: {
      std::int32_t count = 0;
      if (std::uint64_t r = srv_ProcSeqElemCheck(c.t(), block, &count); failed(r)) return c.callee(r, 41);
      // The count is tested before the task, so a block with a single element gets this refusal
      // even when that element belongs to another task. With a count of 2, one may go.
      if (count <= 1) return c.fail(RES_LAST_RUN_ELEMENT, 43);
      std::uint64_t element = 0;
      std::uint64_t r = srv_ObjectProcSeqElemIdGet(c.t(), block, *task, &element);
      if (errorId(r) == 0) {
        if (r = srv_ProcSeqElemDeleteV6_0(c.t(), element, 0, 0, 0); failed(r)) return c.callee(r, 44);
      } else if (errorId(r) == SRV_RUN_ELEM_NOT_IN_TASK) {
        return c.fail(RES_NO_RUN_ELEMENT, 45);
      } else if (errorId(r) != SRV_RUN_ELEM_NONE) {
        return c.callee(r, 46);
      }
      break;
    }
    default:
      break;
  }

  // The block's first assignment.
  std::uint8_t cursor[16] = {};
  std::uint64_t element = 0;
  // Both ids deliver an element: LAST when it is the only one, CHILD when more follow. After an
  // insert this may be an older element than the new one.
  if (std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_PROC_SEQ_ELEM, block, cursor, &element);
      !isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST}))
    return c.callee(r, 53);
  std::uint8_t record[SRV_TASK_ASSIGN_SIZE] = {};
  if (std::uint64_t r = srv_ProcSeqElemTaskAssignGet(c.t(), element, positionObject, group, task, record); failed(r))
    return c.callee(r, 51);
  std::memcpy(out->taskName, record, sizeof out->taskName);
  // The record holds the task name in bytes 0 to 22, the group name in 23 to 45, and the two
  // positions at 46 and 48.
  std::memcpy(out->groupName, record + 23, sizeof out->groupName);
  std::memcpy(&out->runPos1, record + 46, 2);
  std::memcpy(&out->runPos2, record + 48, 2);
  // An assignment without a group is reported with the block itself as group and no position
  // object.
  if (*group == 0) {
    *group = block;
    *positionObject = 0;
  }

  std::uint64_t after1 = 0, after2 = 0;
  if (std::uint64_t r = srv_LocalRunSeqPtrCheckAndUpdate(c.t(), body, &after1, &after2, 1); failed(r))
    return c.callee(r, 81);
  // 3 means that both halves of the pointer are unchanged; a difference in either one gives 1.
  out->pointerState = after1 == before1 && after2 == before2 ? 3 : 1;
  return c.end(RES_OK, 61);
}

}  // namespace

extern "C" {

TALVEX_API TvResult jix_BlockGroupPos(TvObjectId block, BlockGroupPosControl* control, TvObjectId* task,
                                      TvObjectId* group, TvObjectId* positionObject, BlockGroupPosOut* out,
                                      TvTransaction t) {
  // The object is named so that it lives until the call returns; an unnamed one would end on this
  // line.
  const talvex::Serial serial;
  return blockGroupPos(block, control, task, group, positionObject, out, t);
}

}  // extern "C"

}  // namespace talvex::jix::block_group_pos
