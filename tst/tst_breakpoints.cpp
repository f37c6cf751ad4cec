// Breakpoints of a Y5 CPU for the online test: one per block as it runs in a
// task (its run-sequence entry there), with a callback id, a state byte and a
// trigger on up to two test variables; defined, deleted, found by CPU, by
// callback id and by block and task, counted and walked with a selection.
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>
#include <talvex/tst.h>
#include <talvex/tst_scopes.h>

#include <cstring>

#include <morrin.h>
#include <morrin/runtime/runseq.h>
#include <morrin/runtime/scopes.h>
#include <morrin/client/selection.h>
#include <quassel.h>
#include <records/as_task.h>
#include <records/block.h>
#include <records/breakpoint.h>

#include "gl_error.h"
#include "tst_test_objects.h"

namespace talvex::tst::breakpoints {
namespace {

// The steps shared with the scopes (tst_test_objects.h).
using namespace tstobj;

// Attaches each breakpoint at two ends: to the CPU's program, whose LK_CPU_BREAKPOINT children are
// walked to count, list or search them, and to a run-sequence entry, from which
// ILK_BREAKPOINT_BLOCK leads to it directly. Functions given a block and a task therefore first
// turn the pair into its entry. Functions given a breakpoint check its kind before they touch its
// record or links. The writers call guarded and then stamp ahead of their own change.
// tst_BreakPointsGet alone relies on state kept between calls, in thread-local variables.
constexpr std::int32_t kDefine = 0x901f4, kDelete = 0x901f5, kGet = 0x901f6, kBlockGet = 0x901fe,
                       kCount = 0x90208, kCallbackGet = 0x90212, kCallbackSet = 0x90213, kStateGet = 0x9021c,
                       kStateSet = 0x9021d, kTriggerGet = 0x90226, kTriggerSet = 0x90227, kPointsGet = 0x90258,
                       kBlockPointGet = 0x902bc;

// Goes with RES_INVALID_VALUE when a pointer the function needs is null.
constexpr std::uint16_t kNullAt = 90;
// kNotFound has several meanings: the block does not run in the task, its entry has no breakpoint,
// or no breakpoint has the callback id. The position tells them apart.
constexpr std::uint32_t kNotFound = 0x10001, kHasBreakPoint = 0x10002, kBlockGone = 0x10047, kTaskGone = 0x1004F,
                        kTrigger1 = 0x1004B, kTrigger2 = 0x1004C;
// The store's answers for a read of a deleted object, block and task.
constexpr std::uint32_t kObjectRemoved = 0x20190, kBlockRemoved = 0x201A7, kTaskRemoved = 0x201A2;

namespace bp = rec::breakpoint;

// The walk positions of tst_BreakPointsGet (between calls) and of
// tst_BreakPointGet and tst_BreakPointCountGet (one walk per call).
alignas(8) thread_local std::uint8_t pointsCursor[16];
// Lets MODE_NEXT be refused when the cursor belongs to another program. A thread has one walk at a
// time: after MODE_FIRST for one CPU and then for a second, MODE_NEXT for the first fails. A walk
// cannot be continued on another thread either.
alignas(8) thread_local std::uint64_t pointsProgram = 0;  // the program tst_BreakPointsGet walks (0: none)
// Separate cursors let a caller look up or count breakpoints in the middle of a tst_BreakPointsGet
// walk without moving its position.
alignas(8) thread_local std::uint8_t findCursor[16];
alignas(8) thread_local std::uint8_t countCursor[16];

const std::uint8_t* bytes(const void* p) { return static_cast<const std::uint8_t*>(p); }
std::uint8_t* bytes(void* p) { return static_cast<std::uint8_t*>(p); }

// Looks at the id alone, so it settles the kind but not whether the object still exists; the store
// calls after it find that out. Like guarded and entryOf, it returns 0 to go on and otherwise a
// finished result for the caller to return.
std::uint64_t pointCheck(Call& c, std::uint64_t breakpoint, std::uint16_t at) {
  return kindOf(breakpoint) == OK_BREAKPOINT ? 0 : c.fail(RES_NOT_BREAKPOINT, at);
}
// Position 1 is taken here, which is why the callers number their own checks from 2.
std::uint64_t guarded(Call& c) {
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 1);
  return 0;
}

// The run-sequence entry of a block in a task: the server's "does not run
// there" is 0x10001 at notRunAt.
std::uint64_t entryOf(Call& c, std::uint64_t block, std::uint64_t task, std::uint16_t notRunAt,
                      std::uint16_t otherAt, std::uint64_t* entry) {
  *entry = block;
  // The id is passed in and out: it goes in as the block and comes back as the block's entry in
  // this task. The positions are the caller's, so that each function keeps its own step numbers.
  std::uint64_t r = srv_ObjectProcSeqElemIdConvert(c.t(), task, entry);
  if (isAnyOf(errorId(r), {SRV_RUN_ELEM_NOT_IN_CONTAINER, TMS_LINK_NONE})) return c.fail(kNotFound, notRunAt);
  if (failed(r)) return c.callee(r, otherAt);
  return 0;
}

// The selection of a filter; false for a filter out of range.
bool selectionOf(std::int32_t filter, TmsFilter* selection) {
  // Filter 0 gives a null selection and still returns true: null means an unfiltered walk, not an
  // error. With 5 or -1 the selection is left untouched and the result is false.
  switch (filter) {
    case 0: *selection = nullptr; return true;
    case 1: *selection = srv_SelectActiveBreakPoints; return true;
    case 2: *selection = srv_SelectEnabledBreakPoints; return true;
    case 3: *selection = srv_SelectDisabledBreakPoints; return true;
    case 4: *selection = srv_SelectStoppedBreakPoints; return true;
    default: return false;
  }
}

}  // namespace

extern "C" {

// Allows one breakpoint per block and task: the pair is resolved to its entry, and the entry must
// not have a breakpoint yet.
TALVEX_API TvResult tst_BreakPointDefine(TvObjectId block, TvObjectId task, TvObjectId* breakpoint, TvTransaction t) {
  Call c(kDefine, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!breakpoint) return c.fail(RES_INVALID_VALUE, kNullAt);
  *breakpoint = 0;
  if (std::uint64_t w = guarded(c)) return w;
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_TASK_ANCHOR, 3);
  if (std::uint64_t w = stamp(c, block, 5)) return w;
  std::uint64_t entry = 0;
  if (std::uint64_t w = entryOf(c, block, task, 10, 11, &entry)) return w;
  std::uint64_t existing = 0;
  std::uint64_t r = tms_InverseLinkGet(c.t(), ILK_BREAKPOINT_BLOCK, entry, &existing);
  // A link that is found is the failure case. The existing id is handed out along with
  // kHasBreakPoint, so the caller can go on with it instead of searching.
  if (!failed(r)) {
    *breakpoint = existing;
    return c.fail(kHasBreakPoint, 20);
  }
  // No link is the one answer that lets the creation go on; after another error it is unknown
  // whether a breakpoint exists.
  if (errorId(r) != TMS_LINK_NONE) return c.callee(r, 21);
  std::uint64_t program = 0;
  // The task hangs under its program by LK_RUN_SEQ, so the program is found without a CPU
  // argument.
  if (std::uint64_t g = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, task, &program); failed(g)) return c.callee(g, 25);
  const std::uint8_t record = 3;
  if (std::uint64_t g = srv_BreakPointCreate(c.t(), program, entry, &record, breakpoint); failed(g))
    return c.callee(g, 30);
  return c.end(RES_OK, 40);
}

TALVEX_API TvResult tst_BreakPointDelete(TvObjectId breakpoint, TvTransaction t) {
  Call c(kDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t w = guarded(c)) return w;
  if (std::uint64_t w = pointCheck(c, breakpoint, 2)) return w;
  // The stamp goes through the breakpoint's id, so it has to come before the deletion.
  if (std::uint64_t w = stamp(c, breakpoint, 3)) return w;
  if (std::uint64_t r = srv_BreakPointDeepDelete(c.t(), breakpoint); failed(r)) return c.callee(r, 10);
  return c.end(RES_OK, 20);
}

TALVEX_API TvResult tst_BreakPointCountGet(TvObjectId cpu, uint16_t* count, TvTransaction t) {
  Call c(kCount, t, TM_READ, Via::Store);
  if (count) *count = 0;
  if (!c.begun()) return c.result();
  if (!count) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, cpu, 3, &program)) return w;
  std::memset(countCursor, 0, sizeof countCursor);
  // An empty program answers TMS_LINK_NONE at once and the count stays 0. With three breakpoints
  // the answers are CHILD, CHILD, LAST: the last one brings an object too and is counted before
  // the loop ends.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_CPU_BREAKPOINT, program, countCursor, &child);
    const std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) break;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 4);
    ++*count;
    if (e == TMS_LINK_LAST) break;
  }
  return c.end(RES_OK, 5);
}

// The caller starts with MODE_FIRST and repeats MODE_NEXT with the same CPU. The filter is not
// remembered between calls, so it has to be given again each time to keep the selection.
TALVEX_API TvResult tst_BreakPointsGet(int32_t mode, int32_t filter, TvObjectId cpu, TvObjectId* breakpoint,
                                       TvTransaction t) {
  Call c(kPointsGet, t, TM_READ, Via::Store);
  if (breakpoint) *breakpoint = 0;
  if (!c.begun()) return c.result();
  if (!breakpoint) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 2);
  if (mode == MODE_FIRST && kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, cpu, 3, &program)) return w;
  TmsFilter selection = nullptr;
  // Checked before the cursor is reset, so a wrong filter does not disturb a walk under way.
  if (!selectionOf(filter, &selection)) return c.fail(RES_INVALID_VALUE, 4);
  if (mode == MODE_FIRST) {
    std::memset(pointsCursor, 0, sizeof pointsCursor);
    pointsProgram = program;
  } else if (program == 0 || program != pointsProgram) {
    return c.fail(RES_INVALID_VALUE, 2);  // no walk of this CPU's breakpoints to go on with
  }
  std::uint64_t found = 0;
  std::uint64_t r = selection
                        ? tms_PcLinkNextWithFilter(c.t(), mode, LK_CPU_BREAKPOINT, program, selection, pointsCursor, &found)
                        : tms_PcLinkNext(c.t(), mode, LK_CPU_BREAKPOINT, program, pointsCursor, &found);
  const std::uint32_t e = errorId(r);
  // A walk can end here as well as with RES_LAST_BREAKPOINT below, so a caller's loop has to stop
  // at either.
  if (e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED) return c.end(RES_NO_BREAKPOINT, 8);
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 9);
  if (kindOf(found) != OK_BREAKPOINT) return c.fail(RES_DB_INCONSISTENT, 5);
  *breakpoint = found;
  // RES_LAST_BREAKPOINT still delivers a breakpoint, which the caller has to use before it stops.
  return e == TMS_LINK_LAST ? c.end(RES_LAST_BREAKPOINT, 7) : c.end(RES_OK, 6);
}

TALVEX_API TvResult tst_BreakPointGet(TvObjectId cpu, uint16_t callbackId, TvObjectId* breakpoint, TvTransaction t) {
  Call c(kGet, t, TM_READ, Via::Store);
  if (breakpoint) *breakpoint = 0;
  if (!c.begun()) return c.result();
  if (!breakpoint) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, cpu, 3, &program)) return w;
  std::memset(findCursor, 0, sizeof findCursor);
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_CPU_BREAKPOINT, program, findCursor, &child);
    const std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) break;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 12);
    if (kindOf(child) != OK_BREAKPOINT) return c.fail(RES_DB_INCONSISTENT, 10);
    const void* record = nullptr;
    if (std::uint64_t w = readOf(c, child, bp::kSize, 11, &record)) return w;
    // The first match in link order wins. The comparison comes before the test for TMS_LINK_LAST,
    // so that the last breakpoint is searched too.
    if (bp::callbackId.get(record) == callbackId) {
      *breakpoint = child;
      return c.end(RES_OK, 20);
    }
    if (e == TMS_LINK_LAST) break;
  }
  return c.fail(kNotFound, 21);
}

TALVEX_API TvResult tst_BlockBreakPointGet(TvObjectId block, TvObjectId task, TvObjectId* breakpoint, TvTransaction t) {
  Call c(kBlockPointGet, t, TM_READ, Via::Store);
  if (breakpoint) *breakpoint = 0;
  if (!c.begun()) return c.result();
  if (!breakpoint) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_TASK_ANCHOR, 3);
  const void* record = nullptr;
  // Block and task are read just to tell a deleted object from a block that does not run in the
  // task; the record's content is not used.
  std::uint64_t r = tms_ObjectRead(c.t(), block, &record);
  if (isAnyOf(errorId(r), {kObjectRemoved, kBlockRemoved})) return c.fail(kBlockGone, 4);
  if (failed(r)) return c.callee(r, 5);
  r = tms_ObjectRead(c.t(), task, &record);
  if (isAnyOf(errorId(r), {kObjectRemoved, kTaskRemoved})) return c.fail(kTaskGone, 6);
  if (failed(r)) return c.callee(r, 7);
  std::uint64_t entry = 0;
  if (std::uint64_t w = entryOf(c, block, task, 8, 9, &entry)) return w;
  // Position 8 means that the block does not run in this task, 10 that it does but has no
  // breakpoint there, both with kNotFound.
  r = tms_InverseLinkGet(c.t(), ILK_BREAKPOINT_BLOCK, entry, breakpoint);
  if (errorId(r) == TMS_LINK_NONE) return c.fail(kNotFound, 10);
  if (failed(r)) return c.callee(r, 11);
  return c.end(RES_OK, 12);
}

TALVEX_API TvResult tst_BreakPointBlockGet(TvObjectId breakpoint, TvObjectId* block, TvObjectId* task,
                                           TvTransaction t) {
  Call c(kBlockGet, t, TM_READ, Via::Store);
  if (block) *block = 0;
  if (task) *task = 0;
  if (!c.begun()) return c.result();
  if (!block || !task) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = pointCheck(c, breakpoint, 2)) return w;
  std::uint64_t entry = 0;
  // The same link as in tst_BreakPointDefine, followed from the breakpoint to its entry. A
  // breakpoint is created on an entry, so a missing link is reported as an inconsistent store and
  // not as nothing found.
  std::uint64_t r = tms_InverseLinkGet(c.t(), ILK_BREAKPOINT_BLOCK, breakpoint, &entry);
  if (errorId(r) == TMS_LINK_NONE) return c.fail(RES_DB_INCONSISTENT, 3);
  if (failed(r)) return c.callee(r, 4);
  std::uint64_t group = 0;
  // The server call also fills a group and an assignment, which are dropped here; block and task
  // go straight to the caller.
  std::uint8_t assign[SRV_TASK_ASSIGN_SIZE] = {};
  if (std::uint64_t g = srv_ProcSeqElemTaskAssignGet(c.t(), entry, block, &group, task, assign); failed(g))
    return c.callee(g, 5);
  return c.end(RES_OK, 7);
}

TALVEX_API TvResult tst_BreakPointCallbackIdGet(TvObjectId breakpoint, uint16_t* callbackId, TvTransaction t) {
  Call c(kCallbackGet, t, TM_READ, Via::Store);
  if (callbackId) *callbackId = 0;
  if (!c.begun()) return c.result();
  if (!callbackId) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = pointCheck(c, breakpoint, 2)) return w;
  const void* record = nullptr;
  if (std::uint64_t w = readOf(c, breakpoint, bp::kSize, 3, &record)) return w;
  *callbackId = bp::callbackId.get(record);
  return c.end(RES_OK, 4);
}

TALVEX_API TvResult tst_BreakPointStateGet(TvObjectId breakpoint, int32_t* state, TvTransaction t) {
  Call c(kStateGet, t, TM_READ, Via::Store);
  if (state) *state = 0;
  if (!c.begun()) return c.result();
  if (!state) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = pointCheck(c, breakpoint, 2)) return w;
  const void* record = nullptr;
  if (std::uint64_t w = readOf(c, breakpoint, bp::kSize, 3, &record)) return w;
  *state = bp::state.get(record);
  return c.end(RES_OK, 4);
}

// Does not look for the id among the CPU's other breakpoints. Two may share one, and
// tst_BreakPointGet then returns whichever comes first in the walk.
TALVEX_API TvResult tst_BreakPointCallbackIdSet(TvObjectId breakpoint, uint16_t callbackId, TvTransaction t) {
  Call c(kCallbackSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t w = guarded(c)) return w;
  if (std::uint64_t w = pointCheck(c, breakpoint, 2)) return w;
  if (std::uint64_t w = stamp(c, breakpoint, 3)) return w;
  void* record = nullptr;
  if (std::uint64_t w = writeOf(c, breakpoint, bp::kSize, 10, &record)) return w;
  bp::callbackId.set(record, callbackId);
  return c.end(RES_OK, 20);
}

TALVEX_API TvResult tst_BreakPointStateSet(TvObjectId breakpoint, int32_t state, TvTransaction t) {
  Call c(kStateSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t w = guarded(c)) return w;
  if (std::uint64_t w = pointCheck(c, breakpoint, 2)) return w;
  if (std::uint64_t w = stamp(c, breakpoint, 3)) return w;
  void* record = nullptr;
  if (std::uint64_t w = writeOf(c, breakpoint, bp::kSize, 10, &record)) return w;
  // The record keeps the low eight bits: 255 is stored as it is, 256 as 0.
  bp::state.set(record, static_cast<std::uint8_t>(state));
  return c.end(RES_OK, 20);
}

TALVEX_API TvResult tst_BreakPointTriggerGet(TvObjectId breakpoint, OutBreakPointTrigger* trigger, TvTransaction t) {
  Call c(kTriggerGet, t, TM_READ, Via::Store);
  if (trigger) std::memset(trigger, 0, sizeof *trigger);
  if (!c.begun()) return c.result();
  if (!trigger) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = pointCheck(c, breakpoint, 2)) return w;
  const void* record = nullptr;
  if (std::uint64_t w = readOf(c, breakpoint, bp::kSize, 3, &record)) return w;
  const std::uint8_t kind = bp::triggerKind.get(record);
  trigger->kind = kind;
  trigger->condition = bp::triggerCondition.get(record);
  trigger->hasOperand2 = bp::hasOperand2.get(record);
  // The value is copied as raw bits, without being read as a number.
  copyBits(bytes(trigger) + offsetof(OutBreakPointTrigger, value), bytes(record) + bp::triggerValue.off);
  trigger->word1 = bp::word1.get(record);
  trigger->word2 = bp::word2.get(record);
  // Kind 3 has no operands to fetch, so both stay 0 from the clearing. Kinds other than 3 and 4
  // are refused by tst_BreakPointTriggerSet, so finding one here counts as an inconsistent store.
  if (kind == 3) return c.end(RES_OK, 21);
  if (kind != 4) return c.fail(RES_DB_INCONSISTENT, 20);
  std::uint64_t v = 0;
  if (std::uint64_t w = operandOf(c, breakpoint, ILK_OPERAND_1, OperandAt{0, 12, 10, 11}, &v)) return w;
  trigger->operand1 = v;
  if (std::uint64_t w = operandOf(c, breakpoint, ILK_OPERAND_2, OperandAt{0, 17, 15, 16}, &v)) return w;
  trigger->operand2 = v;
  return c.end(RES_OK, 21);
}

TALVEX_API TvResult tst_BreakPointTriggerSet(TvObjectId breakpoint, const OutBreakPointTrigger* trigger,
                                             TvTransaction t) {
  Call c(kTriggerSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!trigger) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = guarded(c)) return w;
  if (std::uint64_t w = pointCheck(c, breakpoint, 2)) return w;
  if (std::uint64_t w = stamp(c, breakpoint, 3)) return w;
  const OutBreakPointTrigger in = *trigger;
  const std::uint8_t kind = static_cast<std::uint8_t>(in.kind);
  const bool second = static_cast<std::uint8_t>(in.hasOperand2) == 1;
  // Kind 4 with no first operand stores the condition without operands.
  const bool operands = kind == 4 && in.operand1 != 0;
  if (kind != 3 && kind != 4) return c.fail(RES_INVALID_VALUE, 23);
  if (operands) {
    // The operands are checked before the record is opened for writing, so a refused variable
    // leaves the stored trigger fields as they were.
    if (std::uint64_t w = variableCheck(c, in.operand1, kTrigger1, VariableAt{10, 14, 15, 11, 12, 13}, true))
      return w;
    if (second) {
      if (std::uint64_t w = variableCheck(c, in.operand2, kTrigger2, VariableAt{16, 20, 21, 17, 18, 19}, true))
        return w;
      // The two operands have to be different variables; the same id twice is refused at position
      // 22.
      if (in.operand1 == in.operand2) return c.fail(RES_NOT_PARA, 22);
    }
  }
  void* record = nullptr;
  if (std::uint64_t w = writeOf(c, breakpoint, bp::kSize, 25, &record)) return w;
  bp::triggerKind.set(record, kind);
  bp::triggerCondition.set(record, static_cast<std::uint8_t>(in.condition));
  bp::hasOperand2.set(record, static_cast<std::uint8_t>(in.hasOperand2));
  copyBits(bytes(record) + bp::triggerValue.off, bytes(trigger) + offsetof(OutBreakPointTrigger, value));
  bp::word1.set(record, in.word1);
  bp::word2.set(record, in.word2);
  // Called for kind 3 too, with both flags false. For kind 4 with operand1 = 0 and hasOperand2 =
  // 1, operands is false and so is operands && second: a second operand is not passed on as
  // present without a first.
  if (std::uint64_t w = operandsReplace(c, breakpoint, operands, in.operand1, operands && second, in.operand2,
                                        ReplaceAt{30, 31, 35, 36, 40, 45}))
    return w;
  return c.end(RES_OK, 50);
}

}  // extern "C"

}  // namespace talvex::tst::breakpoints
