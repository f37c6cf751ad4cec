// Whole SFC charts written in one call from the caller's record tree, the
// withdrawn older interface, and the deletion of an SFC chart.
#include <morrin/charts/charts.h>
#include <morrin/core/names.h>
#include <morrin/runtime/runseq.h>
#include <morrin/runtime/runseq_edit.h>
#include <morrin/core/stamps.h>
#include <records/chart.h>

#include "dots_representative.h"
#include "iec_program.h"
#include "iec_sfc_build.h"

namespace talvex::iec::sfc {
namespace write {
namespace {

constexpr std::int32_t kWriteAllV60 = 0x507DA;
constexpr std::int32_t kWriteAll = 0x507D1;
constexpr std::int32_t kDelete = 0x507D2;

constexpr std::uint32_t kNoRepresentative = DOTS_NO_REPRESENTATIVE;

// ChartCreateRecord fields.
constexpr rec::Text kCreateName{0, 22};
constexpr rec::I32 kCreateKind{44};
constexpr rec::U8 kCreateByte48{48}, kCreateByte49{49};
constexpr rec::Text kCreateComment{58, 256};
constexpr std::size_t kCreateSize = 378;
// The comment is the field that starts furthest into the record, so checking its end against the
// size covers the fields before it too.
static_assert(kCreateComment.end() <= kCreateSize);

// One guard per thread, so an import on one thread does not see the records visited by another.
// Null means that no import is running here.
thread_local TreeGuard* t_guard = nullptr;

// Sets the guard for one import and clears it on every way out.
class GuardScope {
 public:
  // Remembers the guard that was set before, and the destructor puts that one back, so a nested
  // scope does not switch off the outer one.
  explicit GuardScope(TreeGuard* g) : before_(t_guard) { t_guard = g; }
  ~GuardScope() { t_guard = before_; }
  GuardScope(const GuardScope&) = delete;
  GuardScope& operator=(const GuardScope&) = delete;

 private:
  TreeGuard* before_;
};

// A null flag is skipped, which suits errors that belong to no record. As it does not return,
// callers can read on without an else branch.
[[noreturn]] void fault(ApiResultContext& ctx, std::int32_t* flag, std::uint32_t code, std::uint16_t at) {
  if (flag) *flag = 1;
  ctx.ThrowCode(kFile, __LINE__, code, at, kActionDecide);
}
void call(ApiResultContext& ctx, std::uint64_t r, std::uint16_t at) {
  if (failed(r)) ctx.ThrowResult(kFile, __LINE__, r, at, kActionDecide);
}
// Failures whose id is in codes are raised again under that same id, so the caller sees the
// precise reason. Others keep the full result of the failed call and report the second position.
void sub(ApiResultContext& ctx, std::uint64_t r, Codes codes, std::uint16_t again, std::uint16_t other) {
  if (!failed(r)) return;
  if (among(errorId(r), codes)) ctx.ThrowCode(kFile, __LINE__, errorId(r), again, kActionDecide);
  ctx.ThrowResult(kFile, __LINE__, r, other, kActionDecide);
}
// Does nothing when no failure was collected. A plain code takes precedence over the result of a
// called function.
void endWith(ApiResultContext& ctx, const Fail& f) {
  if (!f.any()) return;
  if (f.code) ctx.ThrowCode(kFile, __LINE__, f.code, f.at, kActionDecide);
  ctx.ThrowResult(kFile, __LINE__, f.callee, f.at, kActionDecide);
}

// The run-sequence element that stands for object in task's run sequence.
std::uint64_t elementOf(ApiResultContext& ctx, std::uint16_t t, std::uint64_t task, std::uint64_t object,
                        std::uint32_t noneCode, std::uint16_t noneAt, std::uint16_t otherAt) {
  // Goes in as the object and comes back as its element in the task, because the conversion
  // overwrites its argument.
  std::uint64_t id = object;
  std::uint64_t r = srv_ObjectProcSeqElemIdConvert(t, task, &id);
  // The server answers "does not run there" with its own code.
  if (isAnyOf(errorId(r), {TMS_LINK_NONE, SRV_RUN_ELEM_NOT_IN_CONTAINER}))
    ctx.ThrowCode(kFile, __LINE__, noneCode, noneAt, kActionDecide);
  call(ctx, r, otherAt);
  return id;
}

// Places the new chart's body into the run sequence of container after
// position.
void place(ApiResultContext& ctx, std::uint16_t t, std::uint64_t program, std::uint64_t container,
           std::uint64_t position, std::uint64_t body, std::uint64_t cpuProgram) {
  // Reads the program's default insertion point, which is taken as the place where the new chart
  // now stands. The body is moved only if the caller's place differs from it.
  std::uint8_t pointer[SRV_GROUP_POS_DEFAULT_SIZE] = {};
  call(ctx, srv_ResrcGet(t, program, SRV_RESOURCE_GROUP_POS_DEFAULT, pointer), 130);
  std::uint64_t pointerTask = 0, first = 0, second = 0;
  std::int32_t mode = 0;
  std::memcpy(&pointerTask, pointer + 8, 8);
  std::memcpy(&first, pointer + 16, 8);
  std::memcpy(&second, pointer + 24, 8);
  std::memcpy(&mode, pointer + 32, 4);
  std::uint64_t currentContainer = 0, currentPosition = 0;
  // The resource has two forms. With mode 1 the task itself is the container and first is the
  // position; with mode 2 first is the container inside the task and second the position.
  if (mode == 1) {
    currentContainer = pointerTask;
    currentPosition = first;
  } else if (mode == 2) {
    currentContainer = first;
    currentPosition = second;
  } else {
    ctx.ThrowCode(kFile, __LINE__, RES_DB_INCONSISTENT, 140, kActionDecide);
  }
  std::uint64_t task = 0;
  if (container == currentContainer) {
    task = pointerTask;
  } else {
    const std::uint16_t k = kindOfId(container);
    // Finds the task that owns the wanted container: a task stands for itself, a group is asked
    // for its parent in the run sequence.
    if (k == OK_AS_TASK) {
      task = container;
    } else if (k == OK_PROC_GROUP) {
      call(ctx, tms_PcLinkParentGet(t, LK_RUN_SEQ, container, &task), 150);
    } else {
      ctx.ThrowCode(kFile, __LINE__, RES_WRONG_CONTAINER, 160, kActionDecide);
    }
    std::uint64_t taskProgram = 0;
    std::uint64_t r = dots_RepresentativeIdGet(t, task, TMS_REPRESENTATIVE_PROGRAM, &taskProgram);
    if (errorId(r) == kNoRepresentative) ctx.ThrowCode(kFile, __LINE__, RES_DB_INCONSISTENT, 170, kActionDecide);
    call(ctx, r, 180);
    // The target task must belong to the same program as the chart. The default container needs no
    // such test, as it comes from that program's own resource.
    if (taskProgram != cpuProgram) ctx.ThrowCode(kFile, __LINE__, 0x10082, 190, kActionDecide);
  }
  // Naming the container as position means the same as naming none, so both continue with 0.
  if (position == container) position = 0;
  std::uint64_t movePosition = 0;
  if (position) {
    const std::uint16_t k = kindOfId(position);
    std::uint64_t replaced = position;
    if (k == OK_CHART) {
      // A chart does not run itself; its body does. The position is therefore replaced by the
      // chart's body, and a chart whose body is not an SFC is refused.
      call(ctx, srv_ReplicationIdGet(t, position, &replaced), 200);
      if (kindOfId(replaced) != OK_SFC_BODY)
        ctx.ThrowCode(kFile, __LINE__, RES_WRONG_POSITION_KIND, 210, kActionDecide);
    } else if (k != OK_BLOCK && k != OK_PROC_GROUP) {
      ctx.ThrowCode(kFile, __LINE__, RES_WRONG_POSITION_KIND, 220, kActionDecide);
    }
    movePosition = replaced;
    // Blocks and bodies are known in the run sequence through elements, so the position is
    // exchanged for its element, which must lie directly in the container. A group is used under
    // its own id.
    if (k != OK_PROC_GROUP) {
      const std::uint64_t element = elementOf(ctx, t, task, replaced, 0x10013, 230, 240);
      std::uint64_t up = 0;
      call(ctx, tms_PcLinkParentGet(t, LK_RUN_SEQ, element, &up), 250);
      if (up != container) ctx.ThrowCode(kFile, __LINE__, 0x10013, 260, kActionDecide);
      movePosition = element;
    }
  }
  // Looked up in the default task and not in the target task, because the body has not been moved
  // yet.
  const std::uint64_t element = elementOf(ctx, t, pointerTask, body, IEC_SFC_WRONG_KIND, 270, 280);
  if (task != pointerTask) {
    std::int32_t inTask = 0;
    std::uint64_t there = 0;
    // When the chart changes to another task, a body that already runs there is refused before the
    // move.
    call(ctx, srv_AsTaskCheck(t, body, task, &inTask, &there), 290);
    if (inTask == 1) ctx.ThrowCode(kFile, __LINE__, 0x10022, 300, kActionDecide);
  }
  // No move is made when the chart already stands at the wanted place, for example with the
  // default container and position 0 on both sides.
  if (container != currentContainer || movePosition != currentPosition)
    call(ctx, srv_ProcSeqElemMove(t, element, program, container, movePosition), 310);
}

// Checks the arguments and the name first, then creates the chart, places it, fills the body and
// builds the sequences. Jumps come last because they need the ids of the finished steps.
void writeAll(ApiResultContext& ctx, std::uint16_t t, std::uint64_t cpu, std::uint64_t container,
              std::uint64_t position, IecSfcRecord* rec, std::uint64_t* chart, SfcBuildLists* lists) {
  if (!rec || !chart) ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 10, kActionDecide);
  if (kindOfId(cpu) != OK_CPU) ctx.ThrowCode(kFile, __LINE__, RES_WRONG_KIND, 20, kActionDecide);
  std::uint64_t program = 0;
  call(ctx, srv_ReplicationIdGet(t, cpu, &program), 30);
  call(ctx, srv_TimestampUpdate(t, cpu, 1, 0), 40);
  // The caller's texts are read into padded copies, never written.
  char name[23], comment[257];
  if (!textCopy(rec->name, sizeof rec->name, 22, name) || !textCopy(rec->comment, sizeof rec->comment, 256, comment))
    fault(ctx, &rec->errorFlag, RES_INVALID_VALUE, 10);
  // The chart does not exist yet, so 0 is passed for the object. The checks on steps and
  // transitions pass an object already created.
  std::uint64_t r = srv_NameCheck(t, name, OK_CHART, 0, 0, 0, 0);
  if (errorId(r) == SRV_NAME_REFUSED_OTHER) fault(ctx, &rec->errorFlag, SRV_NAME_REFUSED, 5);
  if (isAnyOf(errorId(r), {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG}))
    fault(ctx, &rec->errorFlag, errorId(r), 50);
  if (failed(r)) {
    rec->errorFlag = 1;
    call(ctx, r, 60);
  }
  std::uint64_t project = 0;
  r = dots_RepresentativeIdGet(t, cpu, TMS_REPRESENTATIVE_PROJECT, &project);
  if (errorId(r) == kNoRepresentative) ctx.ThrowCode(kFile, __LINE__, RES_DB_INCONSISTENT, 70, kActionDecide);
  call(ctx, r, 80);
  std::uint64_t holder = 0;
  // Chart names are compared across the whole project, not just within this CPU. As with steps,
  // SRV_NAME_FREE is the answer that lets the build go on.
  r = srv_ObjectNameExist(t, name, OK_CHART, project, &holder);
  if (isAnyOf(errorId(r), {SRV_NAME_EXISTS, SRV_NAME_THIRD})) fault(ctx, &rec->errorFlag, IEC_SFC_CHART_NAME_USED, 90);
  if (errorId(r) != SRV_NAME_FREE) {
    rec->errorFlag = 1;
    call(ctx, r, 100);
  }
  std::uint8_t create[kCreateSize] = {};
  kCreateName.set(create, name);
  kCreateKind.set(create, 2);
  kCreateByte48.set(create, 0);
  kCreateByte49.set(create, 0);
  kCreateComment.set(create, comment);
  std::uint64_t body = 0, third = 0;
  r = srv_ChartWithReplicationCreate(t, project, cpu, create, chart, &body, &third, 1, 0, 1, 0, 3);
  if (isAnyOf(errorId(r), {14, 0x201DA, SRV_NAME_IN_USE})) fault(ctx, &rec->errorFlag, errorId(r), 110);
  if (failed(r)) {
    rec->errorFlag = 1;
    call(ctx, r, 120);
  }
  // Without a container the chart stays where the server put it, and position is then ignored.
  if (container) place(ctx, t, program, container, position, body, program);
  void* w = nullptr;
  call(ctx, tms_ObjectWrite(t, body, &w), 340);
  r = iec_PrivSfcOperationParasSet(t, body, rec);
  if (failed(r)) {
    rec->errorFlag = 1;
    call(ctx, r, 350);
  }
  // The chart's own actions: kinds 5 then 6.
  bool five = false, six = false;
  // Holds the previous action here and is set back to 0 before the sequences, which form a
  // separate chain under the body.
  std::uint64_t before = 0;
  for (IecSfcAction* a = rec->actions; a; a = a->next) {
    if (a->kind == 5) {
      if (six) fault(ctx, &a->errorFlag, IEC_SFC_ACTION_ORDER, 400);
      if (five) fault(ctx, &a->errorFlag, IEC_SFC_ACTION_TWICE, 410);
      five = true;
    } else if (a->kind == 6) {
      if (six) fault(ctx, &a->errorFlag, IEC_SFC_ACTION_TWICE, 420);
      six = true;
    } else {
      fault(ctx, &a->errorFlag, IEC_SFC_KIND_REFUSED, 430);
    }
    std::uint64_t made = 0;
    sub(ctx, iec_PrivSfcActionCreate(t, a, body, before, &made), kActionCodes, 440, 450);
    before = made;
  }
  if (!rec->sequences) fault(ctx, &rec->errorFlag, IEC_SFC_MISSING, 500);
  before = 0;
  for (IecSfcSeqRecord* s = rec->sequences; s; s = s->next) {
    std::uint64_t made = 0;
    sub(ctx, iec_PrivSfcSeqCreate(t, s, body, before, &made, lists, false), kAllCodes, 510, 520);
    before = made;
  }
  // Each jump leads to the first step of its target name. A jump without a
  // target name stays without a target; the later jumps are still resolved.
  for (IecSfcSElement* jumpElement : lists->jumps) {
    IecSfcJump& jump = jumpElement->element.jump;
    if (jump.targetKind != STEP) fault(ctx, &jump.errorFlag, RES_INVALID_VALUE, 530);
    // The extra byte ends the text even when the name fills its field completely. The step names
    // below are copied for the same reason.
    char target[sizeof jump.target + 1] = {};
    std::memcpy(target, jump.target, strnlen(jump.target, sizeof jump.target));
    if (!target[0]) continue;
    IecSfcStep* found = nullptr;
    for (IecSfcSElement* stepElement : lists->steps) {
      if (stepElement->kind != STEP) ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 540, kActionDecide);
      IecSfcStep& step = stepElement->element.step;
      char stepName[sizeof step.name + 1] = {};
      std::memcpy(stepName, step.name, strnlen(step.name, sizeof step.name));
      // The search stops at the first match in the order of creation, and the comparison is exact,
      // including upper and lower case.
      if (std::strcmp(stepName, target) == 0) {
        found = &step;
        break;
      }
    }
    if (!found) fault(ctx, &jump.errorFlag, IEC_SFC_JUMP_UNRESOLVED, 560);
    call(ctx, tms_PcLinkInsert(t, LK_JUMP_TARGET, jump.id, found->id, found->id, 0), 550);
    jump.targetId = found->id;
  }
  // A listener may veto the new chart; its refusal ends the call.
  endWith(ctx, vetoCreate(t, cpu, project, *chart, {570, 571, 572}));
  // The record receives the id of the SFC body, while the chart's own id goes back through chart.
  rec->id = body;
  std::uint64_t done = 0;
  ctx.Set(RES_OK, 600, &done);
}

}  // namespace
}  // namespace write

TreeGuard* treeGuard() { return write::t_guard; }
void treeGuardSet(TreeGuard* guard) { write::t_guard = guard; }
// Erasing an address that was not recorded changes nothing, so callers need not know whether the
// record was ever entered.
void treeGuardForget(const void* record) {
  if (write::t_guard) write::t_guard->seen.erase(record);
}

namespace write {
extern "C" {

// The guard scope is set up outside the frame, so it covers the whole import and is undone after
// the frame has dealt with any failure. Work inside uses the handle h from the frame, not the
// caller's t.
TALVEX_API TvResult iec_SfcWriteAllV6_0(TvObjectId cpu, TvObjectId container, TvObjectId position, IecSfcRecord* rec,
                                        TvObjectId* chart, TvTransaction t) {
  const Serial serial;
  SfcBuildLists lists;
  TreeGuard guard;
  GuardScope scope(&guard);
  return ExceptionFrame(kWriteAllV60, t, TM_WRITE, kGuardViaServer, [&](ApiResultContext& ctx, std::uint16_t h) {
    writeAll(ctx, h, cpu, container, position, rec, chart, &lists);
  });
}

// Keeps the exported function in place but ends with IEC_SFC_WITHDRAWN. The record and ids are not
// read, so their parameters have no names.
TALVEX_API TvResult iec_SfcWriteAll(TvObjectId, TvObjectId, TvObjectId, void*, TvObjectId*, TvTransaction t) {
  const Serial serial;
  return ExceptionFrame(kWriteAll, t, TM_WRITE, kGuardViaServer, [&](ApiResultContext& ctx, std::uint16_t) {
    ctx.ThrowCode(kFile, __LINE__, IEC_SFC_WITHDRAWN, 10, kActionDecide);
  });
}

TALVEX_API TvResult iec_SfcDelete(TvObjectId chart, TvTransaction t) {
  const Serial serial;
  return ExceptionFrame(kDelete, t, TM_WRITE, kGuardViaServer, [&](ApiResultContext& ctx, std::uint16_t h) {
    std::uint64_t body = 0;
    // For an id of another kind body keeps 0, so the next test answers both a non-chart and a
    // chart without an SFC body with the same code.
    if (kindOfId(chart) == OK_CHART) call(ctx, srv_ReplicationIdGet(h, chart, &body), 20);
    if (kindOfId(body) != OK_SFC_BODY) ctx.ThrowCode(kFile, __LINE__, IEC_SFC_WRONG_KIND, 30, kActionDecide);
    // The time stamp and the removal of relations use the chart's id and therefore come before the
    // deletion.
    call(ctx, srv_TimestampUpdate(h, chart, 1, 0), 33);
    call(ctx, srv_ChartThcRelationRemove(h, chart), 36);
    call(ctx, srv_ChartWithReplicationDelete(h, chart, 0), 40);
    std::uint64_t done = 0;
    ctx.Set(RES_OK, 50, &done);
  });
}

}  // extern "C"
}  // namespace write

}  // namespace talvex::iec::sfc
