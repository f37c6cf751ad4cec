// Where objects run: the tasks of a block type and of an SFC chart, the task
// assignments of a task, SFC chart, block or runtime group (with the groups of
// a managed Jix chart), and the default insertion position of a CPU.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/charts/placement.h>
#include <morrin/core/versions.h>
#include <quassel.h>
#include <records/as_task.h>
#include <records/block.h>
#include <records/chart.h>
#include <records/jix_body.h>
#include <records/proc_group.h>

#include "lookup_workers.h"
#include "gl_error.h"

namespace talvex::gl::task_assignments {
namespace {

// Lists the tasks that objects run in, one entry per call, and reports a CPU's default insertion
// position. A list starts with MODE_FIRST, which looks up the object and stores what it found in a
// thread-local cursor; MODE_NEXT calls on the same thread continue from that cursor and ignore the
// object argument. Each listing export has its own cursor, so different exports can be
// interleaved, but a new MODE_FIRST on one export drops that export's earlier list. Results are
// sorted into a normal entry, the last entry, no entry and failures, each but the first with a
// location number.
constexpr std::int32_t kBlockTypeAsTasksGet = 0x3032A;
constexpr std::int32_t kSfcAsTasksGet = 0x30938;
constexpr std::int32_t kObjectAsTasksGet = 0x30FA0;
constexpr std::int32_t kObjectAsTasksGetV7_0_1 = 0x30FA1;
constexpr std::int32_t kObjectAsTasksGetV8_2 = 0x30FA2;
constexpr std::int32_t kGroupPosDefaultGet = 0x30853;

// The server's answers of the tasks of a block type.
constexpr std::uint32_t kTypeTasksNone = 43;
// Comes together with a valid task: the entry is delivered and reported as the last one.
constexpr std::uint32_t kTypeTasksLast = 168;
// Programs above this data version keep the default position as their
// run-sequence insertion pointer.
constexpr std::uint16_t kVersionRunPointer = 5999;

namespace as_task = rec::as_task;
namespace pg = rec::proc_group;

// Fills the task record of the task lists from a task. entries: whether it
// tells if the task runs anything.
std::uint64_t fillTask(Call& c, std::uint64_t task, std::int32_t family, bool entries, OutAsTask* out,
                       std::uint16_t base) {
  // Failures use the locations base to base + 2, so callers must leave three numbers free: the
  // block type list passes 7 and continues with 10, the SFC list passes 11 and continues with 14.
  // The record has to arrive zeroed, since hasEntries and obNumber are written conditionally.
  const void* rec = nullptr;
  if (std::uint64_t r = recordRead(c.t(), task, OK_AS_TASK, as_task::kSize, &rec); failed(r)) return c.callee(r, base);
  as_task::name.get(rec, out->name, sizeof out->name);
  as_task::comment.get(rec, out->comment, sizeof out->comment);
  out->sampleTime = as_task::sampleTime.get(rec);
  out->priority = as_task::priority.get(rec);
  out->taskFlag = as_task::taskFlag.get(rec);
  if (entries) {
    std::uint64_t r = tms_PcLinkChildCheck(c.t(), LK_RUN_SEQ, task);
    // The link check answers through its error id, and both "child" and "none" are regular
    // answers; anything else is a failure.
    if (errorId(r) != TMS_LINK_CHILD && errorId(r) != TMS_LINK_NONE) return c.callee(r, base + 1);
    out->hasEntries = errorId(r) == TMS_LINK_CHILD ? 1 : 0;
  }
  // The number comes from the mapping results and is fetched for this family group alone; for
  // other families obNumber keeps the caller's 0.
  if (isY5(family)) {
    SrvMappingResults mapping;
    std::memset(&mapping, 0, sizeof mapping);
    if (std::uint64_t r = srv_MappingResultsGet(c.t(), task, &mapping, 0); failed(r)) return c.callee(r, base + 2);
    out->obNumber = mapping.part.task.number;
  }
  return 0;
}

// ---- Tasks of a block type ---------------------------------------------------

struct TypeCursor {
  // Set after the type and its family were found; MODE_NEXT is refused while it is false.
  bool started = false;
  std::uint64_t type = 0;
  std::int32_t family = 0;
  // Position of the server's own iteration, handed back to it unchanged on each call.
  std::uint8_t iterator[8] = {};
};
alignas(8) thread_local TypeCursor g_typeTasks, g_typeTasksLight;

// Shared by both block type exports, which differ in cursor and transaction mode. The outputs are
// cleared before the transaction begins, so a call that cannot begin still leaves zeros behind.
std::uint64_t blockTypeAsTasksGet(TypeCursor& cur, std::int32_t txMode, std::int32_t mode, std::uint64_t object,
                                  std::uint64_t* task, OutAsTask* record, std::uint16_t t) {
  if (record) std::memset(record, 0, sizeof *record);
  if (task) *task = 0;
  Call c(kBlockTypeAsTasksGet, t, txMode, Via::Store);
  if (!c.begun()) return c.result();
  if (!task || !record) return c.fail(RES_INVALID_VALUE, 90);
  if (mode == MODE_FIRST) {
    // The old list is dropped first and the new one is built in a local cursor. If a lookup below
    // fails, the cursor stays unstarted and a following MODE_NEXT is refused instead of continuing
    // the old list.
    cur = TypeCursor{};
    TypeCursor next;
    next.type = object;
    const std::uint16_t kind = kindOf(object);
    // A block stands for its type: the type's handle is read from the block record and the list
    // then covers that type.
    if (kind == OK_BLOCK) {
      const void* rec = nullptr;
      if (std::uint64_t r = recordRead(c.t(), object, OK_BLOCK, rec::block::kSize, &rec); failed(r))
        return c.callee(r, 2);
      next.type = rec::block::blockTypeId.get(rec);
    } else if (kind != OK_BLOCK_TYPE) {
      return c.fail(RES_NOT_BLOCK_TYPE, 1);
    }
    if (std::uint64_t r = srv_CPUFamilyGet(c.t(), next.type, &next.family); failed(r)) return c.callee(r, 3);
    next.started = true;
    cur = next;
  } else if (mode != MODE_NEXT || !cur.started) {
    return c.fail(RES_INVALID_VALUE, 4);
  }
  // The answer is judged by its error id, because "none" and "last" arrive the same way as
  // failures and must be sorted out before the general check.
  std::uint64_t r = srv_BlockTypeAsTasksGet(c.t(), mode, cur.type, srv_NoFilter, cur.iterator, task);
  const std::uint32_t e = errorId(r);
  if (e == kTypeTasksNone) {
    *task = 0;
    return c.end(RES_NO_TASK, 5);
  }
  if (e != 0 && e != kTypeTasksLast) {
    *task = 0;
    return c.callee(r, 6);
  }
  // The cursor has already moved on at this point, so a failure here does not bring the same task
  // back on the next call.
  if (std::uint64_t f = fillTask(c, *task, cur.family, true, record, 7); failed(f)) return f;
  return e == kTypeTasksLast ? c.end(RES_LAST_TASK, 10) : c.ok();
}

// ---- Tasks of an SFC chart ----------------------------------------------------

struct SfcCursor {
  bool started = false;
  std::uint64_t body = 0;
  std::int32_t family = 0;
  // Link cursor of the walk over the body's run-sequence elements.
  std::uint8_t links[16] = {};
};
alignas(8) thread_local SfcCursor g_sfcTasks;

// The task that holds a run-sequence element, directly or through a group.
std::uint64_t taskOfElement(Call& c, std::uint64_t element, std::uint64_t* task, std::uint16_t base) {
  // Climbs one step from the element and, if that leads to a runtime group, exactly one more. A
  // parent that is still no task is reported as an inconsistent database. Locations base to base +
  // 2 are used, and the task is written on success alone.
  std::uint64_t parent = 0;
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, element, &parent); failed(r))
    return c.callee(r, base);
  if (kindOf(parent) == OK_PROC_GROUP) {
    std::uint64_t up = 0;
    if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, parent, &up); failed(r)) return c.callee(r, base + 1);
    parent = up;
  }
  if (kindOf(parent) != OK_AS_TASK) return c.fail(RES_DB_INCONSISTENT, base + 2);
  *task = parent;
  return 0;
}

// ---- Task assignments of an object ---------------------------------------------

// What a reader of task assignments keeps between its calls.
struct AssignCursor {
  std::uint16_t kind = 0;  // of the object given on MODE_FIRST (0: none)
  // Set for blocks and charts; tasks and groups leave it 0, because their single answer is read
  // through the caller's output variables.
  std::uint64_t object = 0;  // the block or SFC body that runs
  char blockName[17] = {};
  char chartName[23] = {};
  char chartPath[257] = {};
  char logicalPath[257] = {};
  std::uint8_t links[16] = {};
  // Set after the answer was delivered successfully, so a failed read does not use it up.
  bool answered = false;  // the single answer of a task or group was given
  // The groups of a managed Jix chart (newest reader only).
  bool managedWalk = false;
  // The root is where the further groups hang and stays fixed; current is the group whose
  // subgroups are being listed and moves from the root to each further group.
  std::uint64_t root = 0, current = 0;
  std::uint8_t managedByte = 0;
  // Two independent link cursors: one over the subgroups of current, one over the further groups
  // of the root. Each has its own mode and end flag, since the first is restarted for every
  // further group while the second runs through once.
  std::uint8_t below[16] = {}, further[16] = {};
  std::int32_t belowMode = MODE_FIRST, furtherMode = MODE_FIRST;
  bool belowDone = false, furtherDone = false;
};
alignas(8) thread_local AssignCursor g_assign, g_assignLight, g_assignV7_0_1, g_assignV8_2;

// What distinguishes the exports that share objectAsTasksGet, apart from their cursor.
struct AssignForm {
  std::int32_t fid;
  std::int32_t txMode;
  bool managed;  // walks the groups of a managed chart, fills the managed flag
};

// Reads a task into the assignment record: its name and sample time.
std::uint64_t putTask(Call& c, std::uint64_t task, OutObjectAsTaskV8_2* out, std::uint16_t at) {
  const void* rec = nullptr;
  if (std::uint64_t r = recordRead(c.t(), task, OK_AS_TASK, as_task::kSize, &rec); failed(r)) return c.callee(r, at);
  as_task::name.get(rec, out->taskName, sizeof out->taskName);
  out->sampleTime = as_task::sampleTime.get(rec);
  return 0;
}

// Delivers one runtime group: its fields, its task (its parent over
// LK_RUN_SEQ) and the task's name and sample time.
std::uint64_t putGroup(Call& c, std::uint64_t group, std::uint64_t* groupOut, std::uint64_t* taskOut,
                       OutObjectAsTaskV8_2* out, std::uint16_t base) {
  // Uses locations base to base + 3, the last one for reading the task. Both handles are written
  // after the parent proved to be a task, so an inconsistent link leaves the caller's variables as
  // they were.
  const void* rec = nullptr;
  if (std::uint64_t r = recordRead(c.t(), group, OK_PROC_GROUP, pg::kSize, &rec); failed(r)) return c.callee(r, base);
  pg::name.get(rec, out->groupName, sizeof out->groupName);
  out->attribute = pg::attribute.get(rec);
  out->phase = pg::phase.get(rec);
  out->reduction = pg::reduction.get(rec);
  std::uint64_t task = 0;
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, group, &task); failed(r)) return c.callee(r, base + 1);
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_DB_INCONSISTENT, base + 2);
  *groupOut = group;
  *taskOut = task;
  return putTask(c, task, out, base + 3);
}

// Steps a link walk that may already have ended: 0 and a child, TMS_LINK_NONE
// at its end, or the failure.
std::uint64_t stepWalk(std::uint16_t t, std::uint16_t link, std::uint64_t parent, std::uint8_t* cursor,
                       std::int32_t* mode, bool* done, std::uint64_t* child, std::uint32_t* answer) {
  *child = 0;
  *answer = TMS_LINK_NONE;
  // Answers "none" without asking the server. With three children, the third arrives as "last": it
  // is reported as a child and done is set, and the fourth step ends here.
  if (*done) return 0;
  std::uint64_t r = tms_PcLinkNext(t, *mode, link, parent, cursor, child);
  const std::uint32_t e = errorId(r);
  if (e == TMS_LINK_NONE) {
    *done = true;
    return 0;
  }
  // The mode switches to MODE_NEXT after a successful step alone, so a failed first step is
  // repeated as a first step.
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return r;
  *mode = MODE_NEXT;
  if (e == TMS_LINK_LAST) *done = true;
  *answer = TMS_LINK_CHILD;
  return 0;
}

// Shared by all assignment exports. MODE_FIRST collects the names and paths that stay the same for
// the whole list; then one of three ways delivers an entry: the walk over managed groups, the
// single answer of a task or group, or the next run-sequence element of a block or SFC body.
std::uint64_t objectAsTasksGet(const AssignForm& form, AssignCursor& cur, std::int32_t mode, std::uint64_t object,
                               bool withPath, std::uint64_t* groupOut, std::uint64_t* taskOut,
                               OutObjectAsTaskV8_2* out, std::uint16_t t) {
  // Cleared before anything is checked, so the callers must rule out a null record themselves.
  std::memset(out, 0, sizeof *out);
  Call c(form.fid, t, form.txMode, Via::Server);
  if (!c.begun()) return c.result();
  if (!groupOut || !taskOut) return c.fail(RES_INVALID_VALUE, 90);
  if (mode == MODE_FIRST) {
    cur = AssignCursor{};
    AssignCursor next;
    next.kind = kindOf(object);
    std::uint64_t hierarchy = 0;
    // Tasks and groups put their handle straight into the output variable, where the delivery step
    // below picks it up. Charts and blocks store the object to walk and set hierarchy, which asks
    // for a logical path.
    switch (next.kind) {
      case OK_AS_TASK:
        *taskOut = object;
        break;
      case OK_PROC_GROUP:
        *groupOut = object;
        break;
      case OK_CHART: {
        // The run-sequence elements hang on the chart's body, so the walk uses the body while the
        // name and the logical path come from the chart. A chart whose body is not an SFC body is
        // refused.
        if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &next.object); failed(r)) return c.callee(r, 2);
        if (kindOf(next.object) != OK_SFC_BODY) return c.fail(RES_WRONG_KIND, 3);
        const void* rec = nullptr;
        if (std::uint64_t r = recordRead(c.t(), object, OK_CHART, rec::chart::kSize, &rec); failed(r))
          return c.callee(r, 4);
        rec::chart::name.get(rec, next.chartName, sizeof next.chartName);
        hierarchy = object;
        break;
      }
      case OK_BLOCK: {
        next.object = object;
        const void* rec = nullptr;
        if (std::uint64_t r = recordRead(c.t(), object, OK_BLOCK, rec::block::kSize, &rec); failed(r))
          return c.callee(r, 5);
        rec::block::name.get(rec, next.blockName, sizeof next.blockName);
        std::uint64_t body = 0;
        // A block's chart is found through its content parent, a Jix body, which supplies the
        // chart name. The block's name was copied before, because rec is pointed at the body's
        // record next.
        if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, object, &body); failed(r)) return c.callee(r, 6);
        if (std::uint64_t r = recordRead(c.t(), body, OK_JIX_BODY, rec::jix_body::kSize, &rec); failed(r))
          return c.callee(r, 7);
        rec::jix_body::name.get(rec, next.chartName, sizeof next.chartName);
        char path[SRV_PATH_SIZE] = {};
        // Also yields the hierarchy object that the logical path below is asked for.
        if (std::uint64_t r = srv_ObjectPathGet(c.t(), body, path, &hierarchy); failed(r)) return c.callee(r, 8);
        copyText(next.chartPath, sizeof next.chartPath, path, 256);
        break;
      }
      default:
        return c.fail(RES_WRONG_KIND, 1);
    }
    // Tasks and groups leave hierarchy at 0 and so get no logical path, whatever the caller asked
    // for.
    if (hierarchy && withPath) {
      std::int32_t pathForm = 2;
      char first[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, path[SRV_LOGICAL_PATH_SIZE] = {},
           name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
      std::int32_t library = 0;
      if (std::uint64_t r = srv_LogicalPathGet(c.t(), hierarchy, &pathForm, first, path, name, &library, 1, 0);
          failed(r))
        return c.callee(r, 9);
      copyText(next.logicalPath, sizeof next.logicalPath, path, 256);
    }
    // Leads from any group of a managed chart to its root: group, chart, the chart's body, then
    // the inverse link to the root group. The list therefore begins at the root even if a subgroup
    // was given.
    if (form.managed && next.kind == OK_PROC_GROUP) {
      std::int32_t managed = 0;
      if (std::uint64_t r = srv_IsManagedJix(c.t(), object, &managed); failed(r)) return c.callee(r, 10);
      if (managed) {
        std::uint64_t chart = 0, body = 0;
        if (std::uint64_t r = srv_ProcGroupJixIdGet(c.t(), object, &chart); failed(r)) return c.callee(r, 11);
        if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 12);
        if (std::uint64_t r = tms_InverseLinkGet(c.t(), ILK_MANAGED_ROOT_GROUP, body, &next.root); failed(r))
          return c.callee(r, 13);
        const void* rec = nullptr;
        if (std::uint64_t r = recordRead(c.t(), body, OK_JIX_BODY, rec::jix_body::kSize, &rec); failed(r))
          return c.callee(r, 14);
        rec::jix_body::name.get(rec, next.chartName, sizeof next.chartName);
        next.managedByte = rec::jix_body::managed.get(rec);
        next.managedWalk = true;
        next.current = next.root;
      }
    }
    // Committed once the lookups have succeeded; a failure further down leaves the cursor started.
    cur = next;
    if (cur.managedWalk) {
      // The first call delivers the root group itself. Its subgroups and the further groups follow
      // on the MODE_NEXT calls.
      if (std::uint64_t f = putGroup(c, cur.root, groupOut, taskOut, out, 20); failed(f)) return f;
      std::memcpy(out->chartName, cur.chartName, sizeof out->chartName);
      out->managed = 1;
      return c.ok();
    }
  } else if (mode != MODE_NEXT || cur.kind == 0) {
    return c.fail(RES_INVALID_VALUE, 15);
  }

  // The groups of a managed chart: those below the current group, then the
  // root's next further group.
  if (cur.managedWalk) {
    // Depth first over two levels. For a root R with subgroups A and B and a further group F with
    // subgroup C, the calls deliver R, A, B, F, C and then RES_NO_TASK_ASSIGNMENT. This walk does
    // not announce its last entry.
    std::uint64_t g = 0;
    std::uint32_t answer = 0;
    if (std::uint64_t r = stepWalk(c.t(), LK_MANAGED_SUBGROUP, cur.current, cur.below, &cur.belowMode,
                                   &cur.belowDone, &g, &answer);
        failed(r))
      return c.callee(r, 30);
    // Subgroups report the managed byte of the chart's body; the root and the further groups
    // report 1.
    std::int32_t flag = cur.managedByte;
    if (answer == TMS_LINK_NONE) {
      // Continues from the root, not from the current group, because the further groups are linked
      // to the root.
      if (std::uint64_t r = stepWalk(c.t(), LK_MANAGED_GROUP, cur.root, cur.further, &cur.furtherMode,
                                     &cur.furtherDone, &g, &answer);
          failed(r))
        return c.callee(r, 31);
      if (answer == TMS_LINK_NONE) return c.end(RES_NO_TASK_ASSIGNMENT, 32);
      // The further group becomes the parent of the next subgroup walk, so the cursor, mode and
      // end flag of that walk must be reset together. With a leftover end flag its subgroups would
      // be skipped.
      cur.current = g;
      cur.below[0] = 0;
      std::memset(cur.below, 0, sizeof cur.below);
      cur.belowMode = MODE_FIRST;
      cur.belowDone = false;
      flag = 1;
    }
    // Both walks have already advanced, so after a failure the next call goes on with the
    // following group.
    if (std::uint64_t f = putGroup(c, g, groupOut, taskOut, out, 20); failed(f)) return f;
    std::memcpy(out->chartName, cur.chartName, sizeof out->chartName);
    out->managed = flag;
    return c.ok();
  }

  switch (cur.kind) {
    case OK_AS_TASK:
    case OK_PROC_GROUP: {
      // One answer; a further call finds no more.
      if (cur.answered) return c.end(RES_NO_TASK_ASSIGNMENT, 40);
      // The handle is read back from the output variable that MODE_FIRST filled, not from the
      // cursor.
      if (cur.kind == OK_PROC_GROUP) {
        if (std::uint64_t f = putGroup(c, *groupOut, groupOut, taskOut, out, 41); failed(f)) return f;
      } else {
        // After a first call that failed to deliver, MODE_NEXT gets here with whatever the
        // caller's variable holds, so the kind is checked again.
        if (kindOf(*taskOut) != OK_AS_TASK) return c.fail(RES_INVALID_VALUE, 45);
        if (std::uint64_t f = putTask(c, *taskOut, out, 46); failed(f)) return f;
      }
      cur.answered = true;
      return c.end(RES_LAST_TASK_ASSIGNMENT, 47);
    }
    default: {
      std::uint64_t element = 0;
      // Each step yields one run-sequence element, and each element is one entry; a task that
      // holds two elements of the object appears twice.
      std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_PROC_SEQ_ELEM, cur.object, cur.links, &element);
      // Kept apart from r, which the calls below overwrite, because the end of this branch still
      // has to know whether the element was the last.
      const std::uint32_t e = errorId(r);
      if (e == TMS_LINK_NONE) return c.end(RES_NO_TASK_ASSIGNMENT, 50);
      if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 51);
      std::uint8_t assign[SRV_TASK_ASSIGN_SIZE] = {};
      std::uint64_t other = 0;
      if (r = srv_ProcSeqElemTaskAssignGet(c.t(), element, &other, groupOut, taskOut, assign); failed(r))
        return c.callee(r, 52);
      // The buffer holds the task name in bytes 0 to 21, the group name in bytes 23 to 44 and
      // 16-bit values from byte 46. The names are copied without a terminator of their own; the
      // record was zeroed at the start.
      std::memcpy(out->taskName, assign, 22);
      std::memcpy(out->groupName, assign + 23, 22);
      // The assignment's values: attribute, phase, reduction and the
      // element's place in its container; the sample time is the task's.
      std::uint16_t values[5] = {};
      std::memcpy(values, assign + 46, sizeof values);
      out->attribute = values[0];
      out->phase = values[1];
      out->reduction = values[2];
      out->value2 = values[3];
      const void* rec = nullptr;
      if (r = recordRead(c.t(), *taskOut, OK_AS_TASK, as_task::kSize, &rec); failed(r)) return c.callee(r, 53);
      out->sampleTime = as_task::sampleTime.get(rec);
      std::memcpy(out->logicalPath, cur.logicalPath, sizeof out->logicalPath);
      std::memcpy(out->chartName, cur.chartName, sizeof out->chartName);
      // The block name and chart path were collected for blocks alone, so entries of an SFC chart
      // leave both empty.
      if (cur.kind == OK_BLOCK) {
        std::memcpy(out->blockName, cur.blockName, sizeof out->blockName);
        std::memcpy(out->chartPath, cur.chartPath, sizeof out->chartPath);
      }
      return e == TMS_LINK_LAST ? c.end(RES_LAST_TASK_ASSIGNMENT, 54) : c.ok();
    }
  }
}

// Serves the exports with the shorter record by running the reader on the wide one and copying its
// beginning back. OutObjectAsTask must therefore keep the same layout as the leading part of
// OutObjectAsTaskV8_2.
std::uint64_t objectAsTasksGet610(const AssignForm& form, AssignCursor& cur, std::int32_t mode,
                                  std::uint64_t object, bool withPath, std::uint64_t* group, std::uint64_t* task,
                                  OutObjectAsTask* record, std::uint16_t t) {
  OutObjectAsTaskV8_2 wide;
  // The call is still begun, so a null record is reported under the export's function id, and a
  // failure to begin takes precedence.
  if (!record) {
    Call c(form.fid, t, form.txMode, Via::Server);
    if (!c.begun()) return c.result();
    return c.fail(RES_INVALID_VALUE, 90);
  }
  std::memset(record, 0, sizeof *record);
  std::uint64_t r = objectAsTasksGet(form, cur, mode, object, withPath, group, task, &wide, t);
  // Copied on failure too; the reader zeroes the wide record first, so whatever it did not reach
  // is 0.
  std::memcpy(record, &wide, sizeof *record);
  return r;
}

// ---- Default insertion position ----------------------------------------------

std::uint64_t groupPosDefaultGet(std::int32_t txMode, std::uint64_t cpu, std::uint64_t* task, std::uint64_t* first,
                                 std::uint64_t* second, std::int32_t* insertMode, std::uint16_t t) {
  // Each output is cleared on its own, so one null pointer does not keep the others from being
  // reset before the call is refused.
  if (task) *task = 0;
  if (first) *first = 0;
  if (second) *second = 0;
  if (insertMode) *insertMode = 0;
  Call c(kGroupPosDefaultGet, t, txMode, Via::Store);
  if (!c.begun()) return c.result();
  if (!task || !first || !second || !insertMode) return c.fail(RES_INVALID_VALUE, 90);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 1);
  std::uint64_t program = 0;
  // The position belongs to the program, which is reached through the CPU's replication id.
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 2);
  std::uint16_t version = 0;
  char versionText[16] = {};
  if (std::uint64_t r = srv_DataVersionGet(c.t(), program, &version, versionText); failed(r)) return c.callee(r, 3);
  if (version > kVersionRunPointer) {
    std::uint64_t a = 0, b = 0, d = 0;
    std::uint64_t r = srv_RunSeqPtrGet(c.t(), program, &a, &b, &d, 0);
    // Passed on as a regular end of the call, ahead of the general check that would treat it as a
    // server failure.
    if (errorId(r) == RES_NO_RUN_POINTER) return c.end(RES_NO_RUN_POINTER, 4);
    if (failed(r)) return c.callee(r, 5);
    *task = a;
    // The pointer gives a task, a container and an element. When container and task are the same,
    // as in T, T, E, the result is first E, second 0, mode 1. With a separate container, as in T,
    // G, E, it is first G, second E, mode 2.
    if (b == a) {
      *first = d;
      *second = 0;
      *insertMode = 1;
    } else {
      *first = b;
      *second = d;
      *insertMode = 2;
    }
    return c.ok();
  }
  std::uint8_t record[SRV_GROUP_POS_DEFAULT_SIZE] = {};
  if (std::uint64_t r = srv_ResrcGet(c.t(), program, SRV_RESOURCE_GROUP_POS_DEFAULT, record); failed(r))
    return c.callee(r, 6);
  // In the stored resource the three handles occupy bytes 8 to 31 and the insert mode starts at
  // byte 32.
  std::uint64_t values[3] = {};
  std::memcpy(values, record + 8, sizeof values);
  std::memcpy(insertMode, record + 32, sizeof *insertMode);
  // A position that is an SFC body is reported as its chart.
  for (std::uint64_t* v : {&values[1], &values[2]}) {
    // Empty positions stay 0. The handles are assigned after both translations, so a failure
    // leaves them at 0, though the insert mode has already been written.
    if (*v && kindOf(*v) == OK_SFC_BODY)
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), *v, v); failed(r)) return c.callee(r, 7);
  }
  *task = values[0];
  *first = values[1];
  *second = values[2];
  // Without a task there is no position; the caller gets the same result as for a missing
  // run-sequence pointer.
  if (!*task) return c.end(RES_NO_RUN_POINTER, 8);
  return c.ok();
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_BlockTypeAsTasksGet(int32_t mode, TvObjectId blockType, TvObjectId* task, OutAsTask* record,
                                           TvTransaction t) {
  return blockTypeAsTasksGet(g_typeTasks, TM_READ, mode, blockType, task, record, t);
}

TALVEX_API TvResult gld_BlockTypeAsTasksGet(int32_t mode, TvObjectId blockType, TvObjectId* task, OutAsTask* record,
                                            TvTransaction t) {
  return blockTypeAsTasksGet(g_typeTasksLight, TM_READ_LIGHT, mode, blockType, task, record, t);
}

// Lists the tasks of an SFC chart by walking the run-sequence elements of its body and climbing
// from each element to its task. A task shows up once per element, so it can repeat.
TALVEX_API TvResult gl_SfcAsTasksGet(int32_t mode, TvObjectId sfcChart, TvObjectId* task, OutAsTask* record,
                                     TvTransaction t) {
  if (record) std::memset(record, 0, sizeof *record);
  if (task) *task = 0;
  Call c(kSfcAsTasksGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!task || !record) return c.fail(RES_INVALID_VALUE, 90);
  SfcCursor& cur = g_sfcTasks;
  if (mode == MODE_FIRST) {
    // As in the block type list, a failed start leaves the cursor unstarted.
    cur = SfcCursor{};
    SfcCursor next;
    if (kindOf(sfcChart) != OK_CHART) return c.fail(RES_NOT_CHART, 1);
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), sfcChart, &next.body); failed(r)) return c.callee(r, 2);
    // Charts of another kind are refused with the same code as objects that are no chart; the
    // location, 1 or 3, tells the two apart.
    if (kindOf(next.body) != OK_SFC_BODY) return c.fail(RES_NOT_CHART, 3);
    if (std::uint64_t r = srv_CPUFamilyGet(c.t(), next.body, &next.family); failed(r)) return c.callee(r, 4);
    next.started = true;
    cur = next;
  } else if (mode != MODE_NEXT || !cur.started) {
    return c.fail(RES_INVALID_VALUE, 5);
  }
  std::uint64_t element = 0;
  std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_PROC_SEQ_ELEM, cur.body, cur.links, &element);
  const std::uint32_t e = errorId(r);
  if (e == TMS_LINK_NONE) return c.end(RES_NO_TASK, 6);
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 7);
  std::uint64_t found = 0;
  if (std::uint64_t f = taskOfElement(c, element, &found, 8); failed(f)) return f;
  *task = found;
  // The list does not ask whether the task runs anything, so hasEntries stays 0. On failure the
  // task handle is withdrawn, because its record is incomplete.
  if (std::uint64_t f = fillTask(c, found, cur.family, false, record, 11); failed(f)) {
    *task = 0;
    return f;
  }
  return e == TMS_LINK_LAST ? c.end(RES_LAST_TASK, 14) : c.ok();
}

TALVEX_API TvResult gl_ObjectAsTasksGet(int32_t mode, TvObjectId object, TvObjectId* group, TvObjectId* task,
                                        OutObjectAsTask* record, TvTransaction t) {
  return objectAsTasksGet610({kObjectAsTasksGet, TM_READ, false}, g_assign, mode, object, true, group, task, record,
                             t);
}

// Reports the same function id as gl_ObjectAsTasksGet but uses the light read mode and a cursor of
// its own, so a list begun with one cannot be continued with the other.
TALVEX_API TvResult gld_ObjectAsTasksGet(int32_t mode, TvObjectId object, TvObjectId* group, TvObjectId* task,
                                         OutObjectAsTask* record, TvTransaction t) {
  return objectAsTasksGet610({kObjectAsTasksGet, TM_READ_LIGHT, false}, g_assignLight, mode, object, true, group,
                             task, record, t);
}

TALVEX_API TvResult gl_ObjectAsTasksGet_V7_0_1(int32_t mode, TvObjectId object, int32_t withLogicalPath,
                                               TvObjectId* group, TvObjectId* task, OutObjectAsTask* record,
                                               TvTransaction t) {
  return objectAsTasksGet610({kObjectAsTasksGetV7_0_1, TM_READ, false}, g_assignV7_0_1, mode, object,
                             withLogicalPath != 0, group, task, record, t);
}

TALVEX_API TvResult gld_ObjectAsTasksGet_V8_2(int32_t mode, TvObjectId object, int32_t withLogicalPath,
                                              TvObjectId* group, TvObjectId* task, OutObjectAsTaskV8_2* record,
                                              TvTransaction t) {
  // Must be caught here, because objectAsTasksGet clears the record before it checks anything.
  if (!record) {
    Call c(kObjectAsTasksGetV8_2, t, TM_READ_LIGHT, Via::Server);
    if (!c.begun()) return c.result();
    return c.fail(RES_INVALID_VALUE, 90);
  }
  return objectAsTasksGet({kObjectAsTasksGetV8_2, TM_READ_LIGHT, true}, g_assignV8_2, mode, object,
                          withLogicalPath != 0, group, task, record, t);
}

TALVEX_API TvResult gl_GroupPosDefaultGet(TvObjectId cpu, TvObjectId* task, TvObjectId* first, TvObjectId* second,
                                          int32_t* insertMode, TvTransaction t) {
  return groupPosDefaultGet(TM_READ, cpu, task, first, second, insertMode, t);
}

TALVEX_API TvResult gld_GroupPosDefaultGet(TvObjectId cpu, TvObjectId* task, TvObjectId* first, TvObjectId* second,
                                           int32_t* insertMode, TvTransaction t) {
  return groupPosDefaultGet(TM_READ_LIGHT, cpu, task, first, second, insertMode, t);
}

}  // extern "C"

}  // namespace talvex::gl::task_assignments
