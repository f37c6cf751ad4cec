// Runtime tasks: the task lists of a CPU, one task's attributes, its sample
// time and priority, the last-element update, the managed state of a Jix
// chart and two retired calls.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <quassel.h>
#include <records/as_task.h>
#include <records/jix_body.h>

#include "dots_representative.h"
#include "lookup_workers.h"
#include "gl_error.h"

namespace talvex::gl::tasks {
namespace {


// Lists the tasks of a CPU one per call, reads or changes single tasks, updates the last element
// of each task and reads or sets the managed flag of a chart. Lists and attribute readers share
// fillTask, which fills the widest record; a put overload then narrows it to the caller's form. A
// list resolves the CPU's program in its MODE_FIRST call and keeps it, with the position of the
// walk, in a cursor per function and thread, so later calls must use the same function on the same
// thread. The setters each run in a write transaction.
constexpr std::int32_t kAsTasksGet = 0x30802;
constexpr std::int32_t kAsTasksGetV6_1 = 0x30803;
constexpr std::int32_t kAsTasksGetV7_1 = 0x30804;
constexpr std::int32_t kUsedAsTasksGet = 0x30805;
constexpr std::int32_t kAsTaskAttrGet = 0x307DB;
constexpr std::int32_t kAsTaskAttrGetV7_1 = 0x307DC;
constexpr std::int32_t kSampleTimeSet = 0x30817;
constexpr std::int32_t kPrioritySet = 0x30818;
constexpr std::int32_t kLastElemUpdate = 0x30816;
constexpr std::int32_t kManagedGet = 0x30655;
constexpr std::int32_t kManagedSet = 0x30654;
constexpr std::int32_t kSfcAsTaskAssign = 0x3092E;
constexpr std::int32_t kSfcAsTaskDelete = 0x3092F;

// Below this data version a Y5 program's task lists take the sampling
// interval of the task's OB as its sample time.
constexpr std::uint16_t kVersionOwnSampleTime = 7000;

namespace as_task = rec::as_task;
using Filter = std::int32_t (*)(std::uint16_t, std::uint64_t);

// The iteration state of one task list, kept between its calls.
struct TaskCursor {
  bool started = false;  // a MODE_FIRST call accepted a CPU
  // The replication of the CPU, whose LK_RUN_SEQ links lead to the tasks. Later calls walk from
  // here and do not look at their cpu argument again.
  std::uint64_t program = 0;
  std::int32_t family = 0;
  Filter filter = nullptr;
  std::uint16_t version = 0;
  // The position of the walk, kept up to date by the link call. It lives here because these lists
  // have no iterator parameter.
  std::uint8_t links[16] = {};
};
// Because the position is kept here, a second MODE_FIRST through the same function on one thread
// ends the walk in progress. The light twin has its own cursor even where it shares the ListForm.
alignas(8) thread_local TaskCursor g_asTasks, g_asTasksLight, g_asTasksV6_1, g_asTasksV7_1, g_asTasksV7_1Light, g_usedAsTasks;

// What a task list or task reader adds to the plain task fields.
struct TaskForm {
  bool switches = false;   // the runtime-optimizer switches
  bool behaviour = false;  // the fail-safe flag
};

// Locations of the steps of filling one task.
struct FillAt {
  std::uint16_t read, behaviour, entries, mapping, interval;
};

// Fills the widest task record from the task; the callers copy what their
// form holds. interval: ask the OB's sampling interval for the sample time.
std::uint64_t fillTask(Call& c, std::uint64_t task, std::int32_t family, TaskForm form, bool interval,
                       const FillAt& at, OutAsTaskV7_1* out) {
  // The caller must pass a zeroed record: fields that the form or the CPU family does not ask for
  // are left untouched and have to read as 0.
  const void* rec = nullptr;
  if (std::uint64_t r = recordRead(c.t(), task, OK_AS_TASK, as_task::kSize, &rec); failed(r))
    return c.callee(r, at.read);
  as_task::name.get(rec, out->name, sizeof out->name);
  as_task::comment.get(rec, out->comment, sizeof out->comment);
  out->sampleTime = as_task::sampleTime.get(rec);
  out->priority = as_task::priority.get(rec);
  if (form.switches) {
    out->optimizer1 = as_task::optimizer1.get(rec);
    out->optimizer2 = as_task::optimizer2.get(rec);
  }
  if (form.behaviour)
    if (std::uint64_t r = srv_FBehaviourCheck(c.t(), task, &out->fBehaviour); failed(r)) return c.callee(r, at.behaviour);
  // TMS_LINK_NONE is a task without entries, not a failure.
  std::uint64_t r = tms_PcLinkChildCheck(c.t(), LK_RUN_SEQ, task);
  if (errorId(r) != TMS_LINK_CHILD && errorId(r) != TMS_LINK_NONE) return c.callee(r, at.entries);
  out->hasEntries = errorId(r) == TMS_LINK_CHILD ? 1 : 0;
  // Mapping results are only asked for in the Y5 family. For other families obNumber stays 0 and
  // the interval request has no effect, so the sample time is the one in the task's record.
  if (!isY5(family)) return 0;
  SrvMappingResults mapping;
  std::memset(&mapping, 0, sizeof mapping);
  if (r = srv_MappingResultsGet(c.t(), task, &mapping, 0); failed(r)) return c.callee(r, at.mapping);
  out->obNumber = mapping.part.task.number;
  if (interval) {
    std::int32_t value = 0;
    r = srv_TaskSamplingIntervalGet(c.t(), task, &value);
    // A task without an OB, or with one that is not timed, is still listed. The result replaces
    // the sample time taken from the record above, and value starts at 0 in case the call sets
    // nothing.
    if (!isAnyOf(errorId(r), {0, SRV_INTERVAL_NO_OB, SRV_INTERVAL_NOT_TIMED})) return c.callee(r, at.interval);
    out->sampleTime = static_cast<std::uint16_t>(value);
  }
  return 0;
}

// The lengths are those of the target, so its text fields must not be larger than the ones in the
// wide record.
void put(const OutAsTaskV7_1& w, OutAsTask* out) {
  std::memcpy(out->name, w.name, sizeof out->name);
  std::memcpy(out->comment, w.comment, sizeof out->comment);
  out->sampleTime = w.sampleTime;
  out->priority = w.priority;
  out->hasEntries = w.hasEntries;
  // The wide record has no source for this field, so this form reports 0.
  out->taskFlag = 0;
  out->obNumber = w.obNumber;
}
void put(const OutAsTaskV7_1& w, OutAsTaskV6_1* out) {
  std::memcpy(out->name, w.name, sizeof out->name);
  std::memcpy(out->comment, w.comment, sizeof out->comment);
  out->sampleTime = w.sampleTime;
  out->priority = w.priority;
  out->hasEntries = w.hasEntries;
  out->optimizer1 = w.optimizer1;
  out->optimizer2 = w.optimizer2;
  out->obNumber = w.obNumber;
}
void put(const OutAsTaskV7_1& w, OutAsTaskV7_1* out) { *out = w; }

// A task list: gl_AsTasksGet, its versions and gl_UsedAsTasksGet.
struct ListForm {
  std::int32_t fid;
  std::int32_t mode;  // of the own transaction
  Via via;
  Filter filter;
  TaskForm form;
  bool versioned;  // reads the data version; old Y5 programs report the interval
};

template <typename Record>
std::uint64_t tasksGet(const ListForm& list, TaskCursor& cur, std::int32_t mode, std::uint64_t cpu,
                       std::uint64_t* task, Record* record, std::uint16_t t) {
  if (record) std::memset(record, 0, sizeof *record);
  Call c(list.fid, t, list.mode, list.via);
  if (!c.begun()) return c.result();
  if (!task || !record) return c.fail(RES_INVALID_VALUE, 90);
  if (mode == MODE_FIRST) {
    // The old walk is dropped before anything is checked, and the new one is built in next and
    // stored only when each look-up has succeeded. After a failed start the cursor is therefore
    // not started, and a continuing call gets RES_INVALID_VALUE.
    cur = TaskCursor{};
    if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
    TaskCursor next;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &next.program); failed(r)) return c.callee(r, 3);
    if (std::uint64_t r = srv_CPUFamilyGet(c.t(), next.program, &next.family); failed(r)) return c.callee(r, 4);
    // Without this the version stays 0, which would count as old; the test for the interval below
    // therefore also asks for list.versioned.
    if (list.versioned) {
      char versionText[16] = {};
      if (std::uint64_t r = srv_DataVersionGet(c.t(), next.program, &next.version, versionText); failed(r))
        return c.callee(r, 5);
    }
    next.filter = list.filter;
    next.started = true;
    cur = next;
  } else if (!cur.started) {
    return c.fail(RES_INVALID_VALUE, 6);
  }
  std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), mode, LK_RUN_SEQ, cur.program, cur.filter, cur.links, task);
  // The walk can end because there are no more links or because the filter refused the rest. Both
  // mean RES_NO_TASK to the caller, with the task output cleared.
  if (isAnyOf(errorId(r), {TMS_LINK_NONE, TMS_LINK_END_FILTERED})) {
    *task = 0;
    return c.end(RES_NO_TASK, 7);
  }
  if (!isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) {
    *task = 0;
    return c.callee(r, 8);
  }
  bool last = errorId(r) == TMS_LINK_LAST;
  // Version 6100 is below 7000 and takes the OB's interval; version 7000 itself keeps the value of
  // the record. fillTask still limits this to the Y5 family.
  bool interval = list.versioned && cur.version < kVersionOwnSampleTime;
  OutAsTaskV7_1 wide;
  std::memset(&wide, 0, sizeof wide);
  if (std::uint64_t f = fillTask(c, *task, cur.family, list.form, interval, {9, 10, 11, 12, 13}, &wide); failed(f))
    return f;
  // Reached only when the task was filled completely; after a failure the caller's record is still
  // zero.
  put(wide, record);
  return c.end(last ? RES_LAST_TASK : RES_OK, 14);
}

constexpr ListForm kList{kAsTasksGet, TM_READ, Via::Store, srv_FilterVirtualObjects, {}, false};
// The same fields as the plain list; only the filter and the function id differ.
constexpr ListForm kUsedList{kUsedAsTasksGet, TM_READ, Via::Store, srv_FilterEmptyAsTasks, {}, false};
// The braces are switches and behaviour: this form reads the optimizer fields but not the
// fail-safe flag.
constexpr ListForm kListV6_1{kAsTasksGetV6_1, TM_READ, Via::Server, srv_FilterVirtualObjects, {true, false}, true};
constexpr ListForm kListV7_1{kAsTasksGetV7_1, TM_READ, Via::Server, srv_FilterVirtualObjects, {true, true}, true};
constexpr ListForm kListV7_1Light{kAsTasksGetV7_1, TM_READ_LIGHT, Via::Server, srv_FilterVirtualObjects,
                                  {true, true}, true};

// One task: gl_AsTaskAttrGet, its twin and V7_1.
template <typename Record>
std::uint64_t taskAttrGet(std::int32_t fid, std::int32_t txMode, TaskForm form, std::uint64_t task, Record* record,
                          std::uint16_t t) {
  if (record) std::memset(record, 0, sizeof *record);
  Call c(fid, t, txMode, Via::Store);
  if (!c.begun()) return c.result();
  if (!record) return c.fail(RES_INVALID_VALUE, 90);
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_AS_TASK, 2);
  // The task's program is its representative; the family is its CPU's.
  std::uint64_t program = 0, cpu = 0;
  // Other than in the lists there is no CPU argument to start from, so the way to the family goes
  // up from the task.
  if (std::uint64_t r = dots_RepresentativeIdGet(c.t(), task, TMS_REPRESENTATIVE_PROGRAM, &program); failed(r))
    return c.callee(r, 3);
  if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), program, &cpu); failed(r)) return c.callee(r, 4);
  std::int32_t family = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), cpu, &family); failed(r)) return c.callee(r, 5);
  OutAsTaskV7_1 wide;
  std::memset(&wide, 0, sizeof wide);
  // interval is false, so the sample time is the task's own record value. For an old Y5 program it
  // can differ from what the versioned lists report for the same task.
  if (std::uint64_t f = fillTask(c, task, family, form, false, {6, 7, 8, 9, 10}, &wide); failed(f)) return f;
  put(wide, record);
  return c.end(RES_OK, 11);
}

// Stores a 16-bit value of a task's record.
std::uint64_t taskValueSet(std::int32_t fid, std::uint64_t task, std::uint16_t value, const rec::U16& field,
                           std::uint16_t t) {
  // Both setters come through here and differ only in the function id and the field. The value is
  // stored as given, without a range check, and the kind is tested before the record is opened for
  // writing.
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_AS_TASK, 2);
  void* rec = nullptr;
  if (std::uint64_t r = lookup::writeRecord(c.t(), task, OK_AS_TASK, as_task::kSize, &rec); failed(r))
    return c.callee(r, 3);
  field.set(rec, value);
  return c.end(RES_OK, 4);
}

// A chart stands for its body (whatever the server gives); a Jix body for
// itself; other kinds are refused.
std::uint64_t managedBody(Call& c, std::uint64_t object, std::uint64_t* body, std::uint16_t refusedAt,
                          std::uint16_t replicationAt) {
  switch (kindOf(object)) {
    case OK_CHART:
      // The result may be the body of an SFC chart as well; a caller that needs a Jix body has to
      // check the kind itself.
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, body); failed(r)) return c.callee(r, replicationAt);
      return 0;
    case OK_JIX_BODY:
      *body = object;
      return 0;
    default:
      return c.fail(RES_NOT_SUPPORTED, refusedAt);
  }
}

}  // namespace

extern "C" TALVEX_API TvResult gl_AsTasksGet(int32_t mode, TvObjectId cpu, TvObjectId* task, OutAsTask* record,
                                             TvTransaction t) {
  return tasksGet(kList, g_asTasks, mode, cpu, task, record, t);
}

extern "C" TALVEX_API TvResult gld_AsTasksGet(int32_t mode, TvObjectId cpu, TvObjectId* task, OutAsTask* record,
                                              TvTransaction t) {
  // The light twin of this list opens a full read transaction of its own.
  return tasksGet(kList, g_asTasksLight, mode, cpu, task, record, t);
}

extern "C" TALVEX_API TvResult gl_AsTasksGetV6_1(int32_t mode, TvObjectId cpu, TvObjectId* task, OutAsTaskV6_1* record,
                                                 TvTransaction t) {
  return tasksGet(kListV6_1, g_asTasksV6_1, mode, cpu, task, record, t);
}

extern "C" TALVEX_API TvResult gl_AsTasksGetV7_1(int32_t mode, TvObjectId cpu, TvObjectId* task, OutAsTaskV7_1* record,
                                                 TvTransaction t) {
  return tasksGet(kListV7_1, g_asTasksV7_1, mode, cpu, task, record, t);
}

extern "C" TALVEX_API TvResult gld_AsTasksGetV7_1(int32_t mode, TvObjectId cpu, TvObjectId* task, OutAsTaskV7_1* record,
                                                  TvTransaction t) {
  return tasksGet(kListV7_1Light, g_asTasksV7_1Light, mode, cpu, task, record, t);
}

// Skips tasks through srv_FilterEmptyAsTasks, so the walk can end before the last link of the
// program.
extern "C" TALVEX_API TvResult gl_UsedAsTasksGet(int32_t mode, TvObjectId cpu, TvObjectId* task, OutAsTask* record,
                                                 TvTransaction t) {
  return tasksGet(kUsedList, g_usedAsTasks, mode, cpu, task, record, t);
}

// Returns the V6_1 record: optimizer fields, but no fail-safe flag.
extern "C" TALVEX_API TvResult gl_AsTaskAttrGet(TvObjectId task, OutAsTaskV6_1* record, TvTransaction t) {
  return taskAttrGet(kAsTaskAttrGet, TM_READ, {true, false}, task, record, t);
}

extern "C" TALVEX_API TvResult gld_AsTaskAttrGet(TvObjectId task, OutAsTaskV6_1* record, TvTransaction t) {
  return taskAttrGet(kAsTaskAttrGet, TM_READ_LIGHT, {true, false}, task, record, t);
}

extern "C" TALVEX_API TvResult gl_AsTaskAttrGetV7_1(TvObjectId task, OutAsTaskV7_1* record, TvTransaction t) {
  return taskAttrGet(kAsTaskAttrGetV7_1, TM_READ, {true, true}, task, record, t);
}

extern "C" TALVEX_API TvResult gl_AsTaskSampleTimeSet(TvObjectId task, uint16_t sampleTime, TvTransaction t) {
  return taskValueSet(kSampleTimeSet, task, sampleTime, as_task::sampleTime, t);
}

extern "C" TALVEX_API TvResult gl_AsTaskPrioritySet(TvObjectId task, uint16_t priority, TvTransaction t) {
  return taskValueSet(kPrioritySet, task, priority, as_task::priority, t);
}

// Walks all tasks of the CPU's program inside one call and one write transaction. No filter is
// used, so tasks that the lists leave out are updated too. The first failing update ends the walk
// with an error.
extern "C" TALVEX_API TvResult gl_AsTasksLastElemUpdate(TvObjectId cpu, TvTransaction t) {
  Call c(kLastElemUpdate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 3);
  // Local, so this walk does not disturb a task list in progress on the same thread.
  std::uint8_t links[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t task = 0;
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_RUN_SEQ, program, links, &task);
    // No link on the first step means a program without tasks, which is RES_NO_TASK; on a later
    // step it is just the end of the walk.
    if (errorId(r) == TMS_LINK_NONE) return mode == MODE_FIRST ? c.end(RES_NO_TASK, 4) : c.end(RES_OK, 5);
    if (!isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) return c.callee(r, 6);
    if (std::uint64_t u = srv_LastTaskElementUpdate(c.t(), task); failed(u)) return c.callee(u, 7);
    // Tested after the update, since TMS_LINK_LAST still delivers a task; leaving earlier would
    // skip the last one.
    if (errorId(r) == TMS_LINK_LAST) return c.end(RES_OK, 8);
  }
}

extern "C" TALVEX_API TvResult gl_ManagedJixAttrGet(TvObjectId chart, int32_t* first, int32_t* managed,
                                                    TvTransaction t) {
  // Both outputs are cleared before the Call is opened, so they are 0 on any failure. first is
  // never given another value.
  if (first) *first = 0;
  if (managed) *managed = 0;
  Call c(kManagedGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!first || !managed) return c.fail(RES_INVALID_VALUE, 90);
  std::uint64_t body = 0;
  if (std::uint64_t f = managedBody(c, chart, &body, 2, 3); failed(f)) return f;
  // The server's answer goes into a local first, so managed is written only on success.
  std::int32_t value = 0;
  if (std::uint64_t r = srv_IsManagedJix(c.t(), body, &value); failed(r)) return c.callee(r, 4);
  *managed = value;
  return c.end(RES_OK, 5);
}

// Takes a chart or a Jix body, as the reader does, but changes the record of the body directly
// instead of asking the server.
extern "C" TALVEX_API TvResult gl_ManagedJixAttrSet(TvObjectId chart, uint8_t managed, TvTransaction t) {
  Call c(kManagedSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t body = 0;
  if (std::uint64_t f = managedBody(c, chart, &body, 2, 3); failed(f)) return f;
  // Only a Jix body keeps the managed flag: the replication of an SFC chart
  // is refused rather than written into at the flag's offset.
  if (kindOf(body) != OK_JIX_BODY) return c.fail(RES_NOT_SUPPORTED, 6);
  void* rec = nullptr;
  if (std::uint64_t r = lookup::writeRecord(c.t(), body, OK_JIX_BODY, rec::jix_body::kSize, &rec); failed(r))
    return c.callee(r, 4);
  // The given byte is stored unchanged; it is not reduced to 0 or 1.
  rec::jix_body::managed.set(rec, managed);
  return c.end(RES_OK, 5);
}

// Retired calls: the empty result of their function id, nothing read or opened.
extern "C" TALVEX_API TvResult gl_SfcAsTaskAssign(TvObjectId, TvObjectId, TvTransaction) {
  // Held until the function returns, so it covers the recording of the result. The arguments are
  // unnamed because none of them is looked at.
  const Serial serial;
  std::uint64_t w = 0;
  rms_ResultSet(RES_OK, 0, kSfcAsTaskAssign, &w);
  return w;
}

// Like the assign call, answers RES_OK for any arguments, so success here does not mean that
// something was deleted.
extern "C" TALVEX_API TvResult gl_SfcAsTaskDelete(TvObjectId, TvObjectId, TvTransaction) {
  const Serial serial;
  std::uint64_t w = 0;
  rms_ResultSet(RES_OK, 0, kSfcAsTaskDelete, &w);
  return w;
}

}  // namespace talvex::gl::tasks
