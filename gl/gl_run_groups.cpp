// Runtime groups and run-time properties: groups made, renamed and deleted,
// tasks renamed and deleted, the default insertion position of a CPU, the
// scan properties of groups and SFC charts, the runtime-optimizer switches
// and the enable flag of a group.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>
#include <vector>

#include <morrin.h>
#include <morrin/params/para_info.h>
#include <morrin/runtime/runseq_edit.h>
#include <morrin/client/selection.h>
#include <morrin/core/versions.h>
#include <quassel.h>
#include <records/as_task.h>
#include <records/cpu.h>
#include <records/proc_group.h>
#include <records/proc_seq_elem.h>

#include "dots_representative.h"
#include "lookup_workers.h"
#include "gl_run_sequence.h"
#include "gl_error.h"

namespace talvex {

// Accepts a reduction only if it is a power of two, since clearing its lowest set bit must leave
// zero: 4 & 3 is 0 and passes, 6 & 5 is 4 and is refused. The phase must then lie below the
// reduction, so reduction 4 takes phases 0 to 3 and reduction 1 takes only 0. A zero return means
// the pair is good; anything else is the code a caller hands to c.fail.
std::uint32_t scanCheck(std::uint16_t phase, std::uint16_t reduction) {
  if (reduction == 0 || (reduction & (reduction - 1)) != 0) return RES_REDUCTION_REFUSED;
  if (phase >= reduction) return RES_PHASE_REFUSED;
  return 0;
}

// Goes from the task to its representative program and from there to the CPU. Both steps report
// under the same location at, and a failure comes back already passed through c.callee, so a
// caller returns it unchanged.
std::uint64_t cpuOfTask(Call& c, std::uint64_t task, std::uint64_t* cpu, std::uint16_t at) {
  std::uint64_t program = 0;
  if (std::uint64_t r = dots_RepresentativeIdGet(c.t(), task, TMS_REPRESENTATIVE_PROGRAM, &program); failed(r))
    return c.callee(r, at);
  if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), program, cpu); failed(r)) return c.callee(r, at);
  return 0;
}

// Updates the timestamp of the direct LK_RUN_SEQ children of container and goes no deeper. A
// failed walk is reported at location at and a failed stamp at at + 1, so a caller has to keep two
// consecutive location numbers free: propertiesSet passes 5 and goes on with 7.
std::uint64_t stampChildren(Call& c, std::uint64_t container, std::uint16_t at) {
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_RUN_SEQ, container, cursor, &child);
    std::uint32_t e = errorId(r);
    // An empty container ends here on the first step, which counts as success.
    if (e == TMS_LINK_NONE) return 0;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, at);
    if (std::uint64_t s = srv_TimestampUpdate(c.t(), child, 1, 0); failed(s)) return c.callee(s, at + 1);
    // TMS_LINK_LAST still delivers a child, so the loop may end only after that child has been
    // stamped. Testing it before the stamp would skip the last child.
    if (e == TMS_LINK_LAST) return 0;
  }
}

}  // namespace talvex

namespace talvex::gl::run_groups {
namespace {

using lookup::writeRecord;

namespace pg = rec::proc_group;
namespace pse = rec::proc_seq_elem;
namespace as_task = rec::as_task;

// These ids are given to Call, and to lookup::mark and lookup::markCallee, to say which function a
// result belongs to. The numbers passed to c.fail, c.callee and c.end are locations within that
// function, so they should stay distinct enough to tell the exits apart.
constexpr std::int32_t kGroupCreate = 0x30834;
constexpr std::int32_t kGroupDelete = 0x30835;
constexpr std::int32_t kGroupsUnusedDelete = 0x3085C;
constexpr std::int32_t kGroupRename = 0x30836;
constexpr std::int32_t kTaskRename = 0x307D0;
constexpr std::int32_t kTaskDelete = 0x307D1;
constexpr std::int32_t kGroupPosDefaultSet = 0x30852;
constexpr std::int32_t kPropertiesSet = 0x30898;
constexpr std::int32_t kPropertiesGet = 0x30899;  // also the optimizer-switch readers
constexpr std::int32_t kSwitchesSet = 0x308AC;
constexpr std::int32_t kEnableSet = 0x30866;
constexpr std::int32_t kEnableGet = 0x30867;

constexpr std::uint32_t kNameHeldVirtual = 122;  // a virtual object holds the name
// Answer of srv_ObjectWithVirtualObjectMerge that rename turns into RES_INVALID_VALUE instead of
// reporting a failed call.
constexpr std::uint32_t kMergeRefused = 210;
// Answer of srv_ObjectNameIdentityCheck when the object already bears the name; rename ends with
// success on it.
constexpr std::uint32_t kNameIdentical = 141;

// The name check's refusals passed on as the result code.
bool nameRefusal(std::uint32_t e) { return isAnyOf(e, {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG}); }

// ---- gl_GroupCreate -------------------------------------------------------

std::uint64_t groupCreate(std::uint64_t task, std::uint64_t position, GroupAttributes* attrs, std::uint64_t* group,
                          std::uint16_t* attribute, std::uint16_t t) {
  // The steps run from checks to changes: position, name, comment and scan values are settled
  // first, then the group is created and only afterwards assigned to its place in the task. The
  // caller's group id is written at the very end, so it stays untouched on every earlier exit.
  Call c(kGroupCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!attrs || !group || !attribute) return c.fail(RES_INVALID_VALUE, 90);
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_AS_TASK, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), task, 1, 0); failed(r)) return c.callee(r, 3);
  // A given position must sit directly in the task, not deeper inside one of its groups. Zero
  // skips these checks and is replaced by the task itself further down.
  if (position) {
    std::uint64_t parent = 0;
    switch (kindOf(position)) {
      case OK_AS_TASK:
        if (position != task) return c.fail(RES_NOT_DIRECTLY_IN_TASK, 4);
        break;
      case OK_PROC_GROUP:
        // A group is itself an entry of the run sequence, so its LK_RUN_SEQ parent can be compared
        // with the task at once. A group nested in another group has that group as parent and is
        // refused.
        if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, position, &parent); failed(r))
          return c.callee(r, 5);
        if (parent != task) return c.fail(RES_NOT_DIRECTLY_IN_TASK, 5);
        break;
      case OK_CHART:
      case OK_BLOCK: {
        // A chart or block is not an entry itself; the conversion overwrites the local position
        // with the id of its run-sequence element in this task. The parent test below and the
        // later assignment both work on that element.
        std::uint64_t r = srv_ObjectProcSeqElemIdConvert(c.t(), task, &position);
        if (errorId(r) == SRV_RUN_ELEM_NOT_IN_CONTAINER) return c.fail(RES_NOT_DIRECTLY_IN_TASK, 6);
        if (failed(r)) return c.callee(r, 6);
        if (r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, position, &parent); failed(r)) return c.callee(r, 7);
        if (parent != task) return c.fail(RES_NOT_DIRECTLY_IN_TASK, 7);
        break;
      }
      default:
        return c.fail(RES_WRONG_POSITION_KIND, 8);
    }
  }
  // Expands the caller's own buffer in place, so the caller sees the change. It has to come before
  // the copies taken from attrs->name, here and into the create record.
  if (std::uint64_t r = srv_Expand(attrs->name, 0, sizeof attrs->name); failed(r)) return c.callee(r, 9);
  char name[28] = {};
  // At most 22 characters are taken; the rest of the zeroed 28-byte buffer guarantees the
  // terminator.
  std::memcpy(name, attrs->name, 22);
  if (std::uint64_t r = srv_NameCheck(c.t(), name, OK_PROC_GROUP, 0, 0, 0, 0); failed(r)) {
    // A refused name is the caller's mistake and its code is passed on as the result, while other
    // errors are reported as a failed call.
    if (nameRefusal(errorId(r))) return c.fail(errorId(r), 10);
    return c.callee(r, 11);
  }
  if (std::uint64_t r = srv_Expand(attrs->comment, 0, sizeof attrs->comment); failed(r)) return c.callee(r, 12);
  // Zero stands for no reduction and becomes 1, also in the caller's structure. This must precede
  // scanCheck, which refuses 0. With reduction 1 only phase 0 is left, so phase 2 with reduction 0
  // ends in RES_PHASE_REFUSED.
  if (attrs->reduction == 0) attrs->reduction = 1;
  if (std::uint32_t e = scanCheck(attrs->phase, attrs->reduction)) return c.fail(e, 13);
  *attribute = 0;
  if (!position) position = task;
  std::uint64_t holder = 0;
  // A name taken by a task or another group ends the call. One held by a virtual object does not:
  // creation goes on, without the merge that rename performs in that case.
  if (std::uint64_t r = srv_ProcGroupNameCheck(c.t(), task, name, &holder); failed(r)) {
    std::uint32_t e = errorId(r);
    if (e == SRV_GROUP_NAME_TASK || e == SRV_GROUP_NAME_TAKEN) return c.fail(e, 14);
    if (e != kNameHeldVirtual) return c.callee(r, 15);
  }
  std::uint8_t record[SRV_PROC_GROUP_CREATE_SIZE] = {};
  std::memcpy(record + SRV_PGC_NAME, attrs->name, 22);
  std::memcpy(record + SRV_PGC_COMMENT, attrs->comment, 80);
  std::memcpy(record + SRV_PGC_PHASE, &attrs->phase, 2);
  std::memcpy(record + SRV_PGC_REDUCTION, &attrs->reduction, 2);
  std::uint64_t made = 0;
  // The answer 100 is accepted like 0, so testing with failed() alone would not express the same
  // condition.
  if (std::uint64_t r = srv_ProcGroupCreate(c.t(), task, record, &made); !isAnyOf(errorId(r), {0, 100}))
    return c.callee(r, 16);
  // The new group exists by now but still has to be put at the requested position.
  // SRV_ASSIGN_IN_PLACE also counts as success.
  if (std::uint64_t r = srv_ObjectAsTaskAssign(c.t(), made, task, position, 0);
      !isAnyOf(errorId(r), {0, SRV_ASSIGN_IN_PLACE}))
    return c.callee(r, 17);
  // The attribute is read back from the stored record of the new group, because nothing in the
  // create call returns it.
  const void* rec = nullptr;
  if (std::uint64_t r = recordRead(c.t(), made, OK_PROC_GROUP, pg::kSize, &rec); failed(r)) return c.callee(r, 18);
  *attribute = pg::attribute.get(rec);
  *group = made;
  return c.end(RES_OK, 19);
}

// ---- gl_GroupDelete, gl_GroupsUnusedDelete, gl_AsTaskDelete --------------

// Whether a container holds anything by LK_RUN_SEQ: 1 yes, 0 no, or the walk's failure.
std::uint64_t holdsAnything(std::uint16_t t, std::uint64_t container, bool* holds) {
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  // One step of the walk is enough: either a child or a last child proves that the container is
  // not empty. TMS_LINK_NONE is turned into 0 below, so emptiness does not reach the caller as a
  // failure.
  std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_RUN_SEQ, container, cursor, &child);
  std::uint32_t e = errorId(r);
  *holds = e == TMS_LINK_CHILD || e == TMS_LINK_LAST;
  return *holds || e == TMS_LINK_NONE ? 0 : r;
}

// Deletes an empty group only. The order matters: the timestamp is updated while the group still
// exists, contents are ruled out before anything is removed, and connections go before the group
// they belong to.
std::uint64_t groupDelete(std::uint64_t group, std::uint16_t t) {
  Call c(kGroupDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(group) != OK_PROC_GROUP) return c.fail(RES_NOT_PROC_GROUP, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), group, 1, 0); failed(r)) return c.callee(r, 3);
  bool holds = false;
  if (std::uint64_t r = holdsAnything(c.t(), group, &holds); failed(r)) return c.callee(r, 4);
  if (holds) return c.fail(RES_NOT_DELETABLE, 5);
  // SRV_NONE is accepted beside 0, so a group without connections can be deleted too.
  if (std::uint64_t r = srv_ConnectDelete(c.t(), group, 0, 0, 0, 0, 0); !isAnyOf(errorId(r), {0, SRV_NONE}))
    return c.callee(r, 6);
  std::uint64_t unused = 0;
  // RES_MANAGED_GROUP_DELETED counts as a deletion that took place. The id returned through unused
  // is not needed here.
  if (std::uint64_t r = srv_ProcGroupDelete(c.t(), group, &unused);
      !isAnyOf(errorId(r), {0, RES_MANAGED_GROUP_DELETED}))
    return c.callee(r, 7);
  return c.end(RES_OK, 8);
}

// A group is unused when four tests all come out empty: no run-sequence child, no child by
// LK_CONNECTION, no connection sink pointing at it, and no chart of the same name on the CPU. The
// tests run in that order and stop at the first hit, so the later lookups are made only for groups
// still in doubt.
std::uint64_t groupsUnusedDelete(std::uint64_t cpu, std::uint16_t t) {
  Call c(kGroupsUnusedDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t resource = 0;
  // The groups are keyed under a resource object rather than under the CPU, so the walk needs this
  // id. The CPU id itself is still used for the chart lookup.
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(c.t(), cpu, &resource); failed(r)) return c.callee(r, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), resource, 1, 0); failed(r)) return c.callee(r, 3);
  // One pass collects the unused groups, then they are deleted: deleting an
  // unused group changes no other group's tests, so the walk need not start
  // over after each deletion.
  std::vector<std::uint64_t> unused;
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    char key[TMS_KEY_MAX + 1] = {};
    std::uint64_t group = 0;
    std::uint64_t r = tms_KeyNext(c.t(), mode, resource, KK_PROC_GROUP, "", cursor, key, &group);
    std::uint32_t e = errorId(r);
    // TMS_KEY_END brings no group, whereas TMS_KEY_LAST does. That is why the latter is tested
    // only at the bottom of the loop, after its group has been judged.
    if (e == TMS_KEY_END) break;
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 4);
    bool used = false;
    std::uint8_t linkCursor[16] = {};
    std::uint64_t child = 0;
    // The inner calls keep their results in w, because e must still hold the outcome of the key
    // walk when the loop reaches its end test.
    std::uint64_t w = tms_PcLinkNext(c.t(), MODE_FIRST, LK_RUN_SEQ, group, linkCursor, &child);
    if (errorId(w) != TMS_LINK_NONE) {
      if (!isAnyOf(errorId(w), {TMS_LINK_CHILD, TMS_LINK_LAST})) return c.callee(w, 5);
      used = true;
    }
    if (!used) {
      std::uint8_t connCursor[16] = {};
      w = tms_PcLinkNext(c.t(), MODE_FIRST, LK_CONNECTION, group, connCursor, &child);
      if (errorId(w) != TMS_LINK_NONE) {
        if (!isAnyOf(errorId(w), {TMS_LINK_CHILD, TMS_LINK_LAST})) return c.callee(w, 6);
        used = true;
      }
    }
    if (!used) {
      std::uint64_t sink = 0;
      w = tms_InverseLinkGet(c.t(), ILK_CONNECTION_SINK, group, &sink);
      // The inverse link has its own code for nothing found, TMS_INVERSE_NONE, which must be
      // tested before failed() so that a missing sink is not mistaken for an error.
      if (errorId(w) != TMS_INVERSE_NONE) {
        if (failed(w)) return c.callee(w, 7);
        used = true;
      }
    }
    if (!used) {
      const void* rec = nullptr;
      if (std::uint64_t q = recordRead(c.t(), group, OK_PROC_GROUP, pg::kSize, &rec); failed(q)) return c.callee(q, 8);
      char name[257] = {};
      // The raw name field is copied by its width into a zeroed buffer, which supplies the
      // terminator the lookup by name relies on.
      std::memcpy(name, pg::name.raw(rec), pg::name.width);
      std::uint64_t chart = 0;
      // A chart bearing the group's name keeps the group, even though the group is empty and
      // unconnected. SRV_NOT_FOUND is the one error that means no such chart.
      w = srv_ChartIdGet(c.t(), name, cpu, &chart);
      if (errorId(w) == 0) {
        used = true;
      } else if (errorId(w) != SRV_NOT_FOUND) {
        return c.callee(w, 9);
      }
    }
    if (!used) unused.push_back(group);
    if (e == TMS_KEY_LAST) break;
  }
  for (std::uint64_t group : unused) {
    std::uint64_t container = 0;
    // No srv_ConnectDelete is needed as in groupDelete, since groups with a connection never enter
    // the list. A failure stops the loop with the earlier groups of the list already deleted in
    // this transaction.
    if (std::uint64_t r = srv_ProcGroupDelete(c.t(), group, &container);
        !isAnyOf(errorId(r), {0, RES_MANAGED_GROUP_DELETED}))
      return c.callee(r, 10);
  }
  return c.end(RES_OK, 11);
}

std::uint64_t asTaskDelete(std::uint64_t task, std::uint16_t t) {
  Call c(kTaskDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_WRONG_KIND, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), task, 1, 0); failed(r)) return c.callee(r, 3);
  bool holds = false;
  if (std::uint64_t r = holdsAnything(c.t(), task, &holds); failed(r)) return c.callee(r, 4);
  if (holds) return c.fail(RES_NOT_DELETABLE, 5);
  // RES_NOT_DELETABLE can arise twice: from the emptiness test above at location 5 and from the
  // server's own refusal here at location 6. The caller gets the same code both times.
  if (std::uint64_t r = srv_AsTaskDelete(c.t(), task); failed(r)) {
    if (errorId(r) == RES_NOT_DELETABLE) return c.fail(RES_NOT_DELETABLE, 6);
    return c.callee(r, 7);
  }
  return c.end(RES_OK, 8);
}

// ---- gl_GroupRename, gl_AsTaskRename --------------------------------------

std::uint64_t rename(std::int32_t fid, bool task, std::uint64_t object, char* newName, std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!newName) return c.fail(RES_INVALID_VALUE, 90);
  if (task ? kindOf(object) != OK_AS_TASK : kindOf(object) != OK_PROC_GROUP)
    return c.fail(task ? RES_WRONG_KIND : RES_NOT_PROC_GROUP, 2);
  // Works in place and is told a length of 23, so the caller's buffer must be at least that long.
  // Only the first 22 characters go into the zeroed name buffer.
  if (std::uint64_t r = srv_Expand(newName, 0, 23); failed(r)) return c.callee(r, 3);
  char name[68] = {};
  std::memcpy(name, newName, 22);
  // Comes before the timestamp update on purpose of order: renaming to the present name returns
  // success and leaves the object's timestamp alone.
  if (std::uint64_t r = srv_ObjectNameIdentityCheck(c.t(), object, name); failed(r)) {
    if (errorId(r) == kNameIdentical) return c.end(RES_OK, 4);
    return c.callee(r, 5);
  }
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), object, 1, 0); failed(r)) return c.callee(r, 6);
  if (std::uint64_t r = srv_NameCheck(c.t(), name, task ? OK_AS_TASK : OK_PROC_GROUP, 0, 0, 0, 0); failed(r)) {
    if (nameRefusal(errorId(r))) return c.fail(errorId(r), 7);
    return c.callee(r, 8);
  }
  std::uint64_t holder = 0;
  bool merge = false;
  if (!task) {
    // For groups the name check itself distinguishes the holders, so no separate test for virtual
    // objects is needed. A result of 0 passes through all the branches and means the name is free.
    std::uint64_t r = srv_ProcGroupNameCheck(c.t(), object, name, &holder);
    std::uint32_t e = errorId(r);
    if (e == kNameHeldVirtual) {
      merge = true;
    } else if (e == SRV_GROUP_NAME_TASK || e == SRV_GROUP_NAME_TAKEN) {
      // The check may name the object being renamed as the holder; that is no clash, and the
      // rename goes on.
      if (holder != object) return c.fail(RES_NAME_IN_USE, 9);
    } else if (e) {
      return c.callee(r, 10);
    }
  } else {
    std::uint64_t container = 0;
    // Task names are looked up within the container the task hangs in, so its run-sequence parent
    // is needed first.
    if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, object, &container); failed(r))
      return c.callee(r, 11);
    char lookupName[54] = {};
    std::memcpy(lookupName, newName, 22);
    std::uint64_t r = srv_AsTaskIdGet(c.t(), lookupName, container, &holder);
    if (errorId(r) == 0) {
      // Returns a signed number: a negative one is a negated error code, so -5 becomes error 5
      // through lookup::mark. TMS_FILTER_TAKE stands for a real object, any other non-negative
      // answer for a virtual one.
      std::int32_t real = srv_FilterVirtualObjects(c.t(), holder);
      if (real < 0) return c.callee(lookup::mark(static_cast<std::uint32_t>(-real), 12, fid), 12);
      if (real == TMS_FILTER_TAKE) {
        if (holder != object) return c.fail(RES_NAME_IN_USE, 13);
      } else {
        merge = true;
      }
    } else if (errorId(r) != SRV_NOT_FOUND) {
      return c.callee(r, 14);
    }
  }
  if (merge) {
    // Has to come before srv_ObjectRename, because until then the virtual object still holds the
    // wanted name. holder was filled by whichever name lookup ran above.
    std::uint64_t r = srv_ObjectWithVirtualObjectMerge(c.t(), object, holder);
    if (errorId(r) == kMergeRefused) return c.fail(RES_INVALID_VALUE, 15);
    if (failed(r)) return c.callee(r, 16);
  }
  if (std::uint64_t r = srv_ObjectRename(c.t(), name, object, 0, 0, 0); failed(r)) return c.callee(r, 17);
  return c.end(RES_OK, 18);
}

// ---- gl_GroupPosDefaultSet ------------------------------------------------

// The object of the first element among container's entries that runs target
// (a block or SFC body); 0 when none.
std::uint64_t findRunning(Call& c, std::uint64_t container, std::uint64_t target, std::uint64_t* found,
                          std::uint16_t at) {
  *found = 0;
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t entry = 0;
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_RUN_SEQ, container, cursor, &entry);
    std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) return 0;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, at);
    // Entries of other kinds, such as groups, are passed over and not searched, so only elements
    // directly in container can match.
    if (kindOf(entry) == OK_PROC_SEQ_ELEM) {
      std::uint64_t runs = 0;
      // An element hangs in two places: by LK_RUN_SEQ in its container and by LK_PROC_SEQ_ELEM
      // under the object it runs. The second parent is what gets compared with target.
      if (std::uint64_t q = tms_PcLinkParentGet(c.t(), LK_PROC_SEQ_ELEM, entry, &runs); failed(q))
        return c.callee(q, at);
      if (runs == target) {
        *found = runs;
        return 0;
      }
    }
    if (e == TMS_LINK_LAST) return 0;
  }
}

// Three forms of position are accepted: a block or chart in the task, a group alone or no position
// at all, and a group with a block or chart inside it. The arguments are resolved and checked
// first, then the server is told, and at last the CPU record is updated.
std::uint64_t groupPosDefaultSet(std::uint64_t task, std::uint64_t first, std::uint64_t second,
                                 std::int32_t* insertMode, std::uint16_t t) {
  Call c(kGroupPosDefaultSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!insertMode) return c.fail(RES_INVALID_VALUE, 90);
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_AS_TASK, 2);
  // What runs for the first and second positions (an SFC chart: its body).
  std::uint64_t firstRuns = first, secondRuns = second;
  std::uint16_t firstKind = kindOf(first);
  if (first) {
    // A chart is not what the run sequence refers to, so it is replaced by its SFC body for the
    // search. firstKind keeps the kind of the original argument, and the case distinctions below
    // depend on that.
    if (firstKind == OK_CHART) {
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), first, &firstRuns); failed(r)) return c.callee(r, 3);
      if (kindOf(firstRuns) != OK_SFC_BODY) return c.fail(RES_NOT_PROC_GROUP, 4);
    } else if (firstKind != OK_BLOCK && firstKind != OK_PROC_GROUP) {
      return c.fail(RES_NOT_PROC_GROUP, 5);
    }
  }
  if (second) {
    // A second position is a place inside the first one, so it is accepted only if the first is a
    // group.
    if (firstKind != OK_PROC_GROUP) return c.fail(RES_NOT_PROC_GROUP, 6);
    std::uint16_t k = kindOf(second);
    if (k == OK_CHART) {
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), second, &secondRuns); failed(r)) return c.callee(r, 7);
      if (kindOf(secondRuns) != OK_SFC_BODY) return c.fail(RES_NOT_BLOCK, 8);
    } else if (k != OK_BLOCK) {
      return c.fail(RES_NOT_BLOCK, 9);
    }
  }
  std::uint64_t cpu = 0;
  if (std::uint64_t r = cpuOfTask(c, task, &cpu, 10); failed(r)) return r;
  // The record starts zeroed, so slots not written stay 0. The task goes to offset 8, the first
  // position to 16, the second to 24 and the insert mode to 32.
  std::uint8_t record[SRV_GROUP_POS_DEFAULT_SIZE] = {};
  std::memcpy(record + 8, &task, 8);
  std::memcpy(record + 32, insertMode, 4);
  if (first && firstKind != OK_PROC_GROUP) {
    std::uint64_t found = 0;
    // Searched in the task itself: a block that runs only inside one of the task's groups is not
    // found and gives RES_INVALID_VALUE. To name such a place the caller passes the group as first
    // and the block as second.
    if (std::uint64_t r = findRunning(c, task, firstRuns, &found, 11); failed(r)) return r;
    if (!found) return c.fail(RES_INVALID_VALUE, 12);
    std::memcpy(record + 16, &found, 8);
  } else if (first && second) {
    std::uint64_t found = 0;
    // Here the search runs in the group, not in the task, and the result goes to the second slot
    // while the group takes the first.
    if (std::uint64_t r = findRunning(c, first, secondRuns, &found, 13); failed(r)) return r;
    if (!found) return c.fail(RES_INVALID_VALUE, 14);
    std::memcpy(record + 16, &first, 8);
    std::memcpy(record + 24, &found, 8);
  } else {
    // Reached with a group alone or with first equal to 0, in which case the slot gets a zero id.
    std::memcpy(record + 16, &first, 8);
  }
  if (std::uint64_t r = srv_ResrcSet(c.t(), cpu, SRV_RESOURCE_GROUP_POS_DEFAULT, record); failed(r))
    return c.callee(r, 15);
  if (first && firstKind != OK_PROC_GROUP) {
    std::uint64_t element = first;
    if (std::uint64_t r = srv_ObjectProcSeqElemIdConvert(c.t(), task, &element); failed(r)) return c.callee(r, 16);
  }
  void* w = nullptr;
  if (std::uint64_t r = writeRecord(c.t(), cpu, OK_CPU, rec::cpu::kSize, &w); failed(r)) return c.callee(r, 17);
  rec::cpu::defaultTask.set(w, task);
  // Stores the id as the caller gave it, so for a chart this is the chart and not the SFC body
  // resolved above.
  rec::cpu::defaultPosition.set(w, first);
  return c.end(RES_OK, 18);
}

// ---- gl_ProcPropertiesSet and Get -----------------------------------------

// The element of an SFC body whose parent by LK_RUN_SEQ is container; 0 when none.
std::uint64_t sfcElementIn(Call& c, std::uint64_t body, std::uint64_t container, std::uint64_t* element,
                           std::uint16_t at) {
  *element = 0;
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t el = 0;
    // An SFC body can have elements in several containers, so the walk goes over its elements and
    // picks the one whose run-sequence parent matches. Ending without a match returns 0 with
    // *element left at 0, and the caller must test for that.
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_PROC_SEQ_ELEM, body, cursor, &el);
    std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) return 0;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, at);
    std::uint64_t parent = 0;
    if (std::uint64_t q = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, el, &parent); failed(q)) return c.callee(q, at);
    if (parent == container) {
      *element = el;
      return 0;
    }
    if (e == TMS_LINK_LAST) return 0;
  }
}

// The record holding an object's scan properties: the group itself or the
// SFC chart's element in container. target gets its id, phase/reduction the fields.
std::uint64_t scanTarget(Call& c, std::uint64_t object, std::uint64_t container, std::uint64_t* target,
                         const rec::U16** phase, const rec::U16** reduction) {
  std::uint16_t k = kindOf(object);
  if (k == OK_PROC_GROUP) {
    *target = object;
    *phase = &pg::phase;
    *reduction = &pg::reduction;
    return 0;
  }
  if (k == OK_CHART) {
    // Overwrites the local object with the chart's body. A body passed directly skips this step
    // and is treated the same from here on.
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &object); failed(r)) return c.callee(r, 20);
    k = kindOf(object);
  }
  if (k != OK_SFC_BODY) return c.fail(RES_WRONG_KIND, 21);
  if (std::uint64_t r = sfcElementIn(c, object, container, target, 22); failed(r)) return r;
  // The search reports a missing element as success with a zero id, so that case is turned into an
  // error here, before anyone reads a record by it.
  if (!*target) return c.fail(RES_NO_ENTRY_IN_CONTAINER, 23);
  *phase = &pse::phase;
  *reduction = &pse::reduction;
  return 0;
}

std::uint64_t propertiesSet(std::uint64_t object, std::uint64_t container, ProcProperties* props, std::uint16_t t) {
  Call c(kPropertiesSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!props) return c.fail(RES_INVALID_VALUE, 90);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), object, 1, 0); failed(r)) return c.callee(r, 2);
  // Unlike groupCreate, a reduction of 0 is not replaced by 1 here but refused.
  if (std::uint32_t e = scanCheck(props->phase, props->reduction)) return c.fail(e, 3);
  std::uint64_t target = 0;
  const rec::U16 *phase = nullptr, *reduction = nullptr;
  if (std::uint64_t r = scanTarget(c, object, container, &target, &phase, &reduction); failed(r)) return r;
  void* w = nullptr;
  // The target is either the group or an element, and its kind decides the record size. It must be
  // taken from target, since object may be a chart or a body.
  std::uint16_t kind = kindOf(target);
  if (std::uint64_t r = writeRecord(c.t(), target, kind, kind == OK_PROC_GROUP ? pg::kSize : pse::kSize, &w);
      failed(r))
    return c.callee(r, 4);
  phase->set(w, props->phase);
  reduction->set(w, props->reduction);
  // The scan values of a group bear on what it contains, so its children are stamped as well. For
  // an SFC element there is nothing below to stamp. Locations 5 and 6 belong to this call.
  if (kind == OK_PROC_GROUP)
    if (std::uint64_t r = stampChildren(c, target, 5); failed(r)) return r;
  return c.end(RES_OK, 7);
}

std::uint64_t propertiesGet(std::int32_t txMode, std::uint64_t object, std::uint64_t container,
                            ProcProperties* props, std::uint16_t t) {
  // Cleared before the transaction is even begun, so the caller finds zeros after any failure,
  // including a refused start.
  if (props) std::memset(props, 0, sizeof *props);
  Call c(kPropertiesGet, t, txMode, Via::Store);
  if (!c.begun()) return c.result();
  if (!props) return c.fail(RES_INVALID_VALUE, 90);
  std::uint64_t target = 0;
  const rec::U16 *phase = nullptr, *reduction = nullptr;
  if (std::uint64_t r = scanTarget(c, object, container, &target, &phase, &reduction); failed(r)) return r;
  const void* rec = nullptr;
  std::uint16_t kind = kindOf(target);
  if (std::uint64_t r = recordRead(c.t(), target, kind, kind == OK_PROC_GROUP ? pg::kSize : pse::kSize, &rec);
      failed(r))
    return c.callee(r, 4);
  props->phase = phase->get(rec);
  props->reduction = reduction->get(rec);
  return c.end(RES_OK, 5);
}

// ---- Runtime-optimizer switches -------------------------------------------

// The kind and availability checks of the switches: 0, or the code to answer
// (RES_NOT_SUPPORTED, RES_NOT_FOUND for an object that is gone) at *where,
// or a failed call's word in *failure.
std::uint32_t switchesCheck(std::uint16_t t, std::uint64_t object, std::uint64_t* failure, std::uint16_t* where) {
  *failure = 0;
  std::uint16_t k = kindOf(object);
  // Separates a vanished object from a wrong one. An id that is gone gives RES_NOT_FOUND at
  // location 3; one that is available but has no kind falls through to RES_NOT_SUPPORTED at
  // location 2, as does an id of 0.
  if (k == OK_NONE && object) {
    // An id whose object is gone: the availability check tells.
    std::uint64_t r = tms_ObjectAvail(t, object);
    *where = 3;
    if (isAnyOf(errorId(r), {RES_OBJECT_GONE, RES_NOT_FOUND})) return RES_NOT_FOUND;
    if (failed(r)) {
      *failure = r;
      return 0;
    }
  }
  *where = 2;
  if (k != OK_AS_TASK && k != OK_PROC_GROUP) return RES_NOT_SUPPORTED;
  std::uint64_t r = tms_ObjectAvail(t, object);
  *where = 3;
  if (isAnyOf(errorId(r), {RES_OBJECT_GONE, RES_NOT_FOUND})) return RES_NOT_FOUND;
  if (failed(r)) *failure = r;
  return 0;
}

std::uint64_t switchesSet(std::uint64_t object, std::int32_t first, std::int32_t second, std::uint16_t t) {
  Call c(kSwitchesSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t failure = 0;
  std::uint16_t where = 0;
  if (std::uint32_t e = switchesCheck(c.t(), object, &failure, &where)) return c.fail(e, where);
  if (failure) return c.callee(failure, where);
  bool task = kindOf(object) == OK_AS_TASK;
  void* w = nullptr;
  // Task and group records differ in size and layout, so the size here and the fields set below
  // must be chosen by the same flag. Only the low byte of each switch is stored: 256 becomes 0 and
  // -1 becomes 255.
  if (std::uint64_t r =
          writeRecord(c.t(), object, task ? OK_AS_TASK : OK_PROC_GROUP, task ? as_task::kSize : pg::kSize, &w);
      failed(r))
    return c.callee(r, 4);
  (task ? as_task::optimizer1 : pg::optimizer1).set(w, static_cast<std::uint8_t>(first & 0xFF));
  (task ? as_task::optimizer2 : pg::optimizer2).set(w, static_cast<std::uint8_t>(second & 0xFF));
  return c.end(RES_OK, 5);
}

}  // namespace
}  // namespace talvex::gl::run_groups

namespace talvex {

// Works within the caller's transaction and builds its result words with lookup::mark, as it has
// no Call of its own. Both output pointers must be valid, which switchesGet checks beforehand, and
// they are written only on success.
std::uint64_t gl_PrivRtOptimizerSwitchesGet(std::uint16_t t, std::uint64_t object, std::int32_t* first,
                                            std::int32_t* second) {
  using namespace gl::run_groups;
  std::uint64_t failure = 0;
  std::uint16_t where = 0;
  if (std::uint32_t e = switchesCheck(t, object, &failure, &where)) return lookup::mark(e, where, kPropertiesGet);
  if (failure) return lookup::markCallee(failure, where, kPropertiesGet);
  bool task = kindOf(object) == OK_AS_TASK;
  const void* rec = nullptr;
  if (std::uint64_t r =
          recordRead(t, object, task ? OK_AS_TASK : OK_PROC_GROUP, task ? as_task::kSize : pg::kSize, &rec);
      failed(r))
    return lookup::markCallee(r, 4, kPropertiesGet);
  *first = (task ? as_task::optimizer1 : pg::optimizer1).get(rec);
  *second = (task ? as_task::optimizer2 : pg::optimizer2).get(rec);
  return lookup::mark(RES_OK, 5, kPropertiesGet);
}

}  // namespace talvex

namespace talvex::gl::run_groups {
namespace {

std::uint64_t switchesGet(std::int32_t txMode, std::uint64_t object, std::int32_t* first, std::int32_t* second,
                          std::uint16_t t) {
  Call c(kPropertiesGet, t, txMode, Via::Store);
  if (!c.begun()) return c.result();
  if (!first || !second) return c.fail(RES_INVALID_VALUE, 90);
  std::uint64_t w = gl_PrivRtOptimizerSwitchesGet(c.t(), object, first, second);
  std::uint32_t e = errorId(w);
  // A vanished object is passed on as a regular answer with the location set by the inner
  // function, not reported as a failed call. Other codes, RES_NOT_SUPPORTED among them, go through
  // c.callee at location 6.
  if (e == RES_OK || e == RES_NOT_FOUND) return c.end(e, rms_ErrorLocationGet(w));
  return c.callee(w, 6);
}

// ---- Group enable ---------------------------------------------------------

std::uint64_t enableSet(std::uint64_t group, std::int32_t enable, std::int32_t flag, std::uint16_t t) {
  Call c(kEnableSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(group) != OK_PROC_GROUP) return c.fail(RES_NOT_PROC_GROUP, 2);
  std::int32_t family = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), group, &family); failed(r)) return c.callee(r, 3);
  // The timestamp update gets 1 as in the other setters, except for the two families named here
  // with a non-zero flag, where it gets 0. The family has to be known before the stamp for that
  // reason.
  std::int32_t stampKind = 1;
  if ((family == CF_Y5 || family == CF_Y5_B) && flag != 0) stampKind = 0;
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), group, stampKind, 0); failed(r)) return c.callee(r, 4);
  void* w = nullptr;
  if (std::uint64_t r = writeRecord(c.t(), group, OK_PROC_GROUP, pg::kSize, &w); failed(r)) return c.callee(r, 5);
  // Only the low byte is kept, so an enable value of 256 would be stored as 0.
  pg::enable.set(w, static_cast<std::uint8_t>(enable & 0xFF));
  if (flag != 0) {
    // Counts the change in a single byte, which wraps from 255 to 0, so a reader can only compare
    // for difference and not for order. With flag 0 the counter stays as it is and srv_SimMapping
    // is called instead.
    pg::enableChanges.set(w, static_cast<std::uint8_t>(pg::enableChanges.get(w) + 1));
  } else {
    std::uint8_t notice[SRV_SIM_MAPPING_SIZE] = {};
    const std::int32_t one = 1;
    std::memcpy(notice, &one, sizeof one);
    if (std::uint64_t r = srv_SimMapping(c.t(), group, 3, notice, nullptr); failed(r)) return c.callee(r, 6);
  }
  // Runs for either value of flag, and uses locations 7 and 8, which is why the final location is
  // 9.
  if (std::uint64_t r = stampChildren(c, group, 7); failed(r)) return r;
  return c.end(RES_OK, 9);
}

// Reads the stored byte back as it is, so any non-zero value given to enableSet returns as its low
// byte and not as 1.
std::uint64_t enableGet(std::int32_t txMode, std::uint64_t group, std::int32_t* enable, std::uint16_t t) {
  Call c(kEnableGet, t, txMode, Via::Server);
  if (!c.begun()) return c.result();
  if (!enable) return c.fail(RES_INVALID_VALUE, 90);
  if (kindOf(group) != OK_PROC_GROUP) return c.fail(RES_NOT_PROC_GROUP, 2);
  const void* rec = nullptr;
  if (std::uint64_t r = recordRead(c.t(), group, OK_PROC_GROUP, pg::kSize, &rec); failed(r)) return c.callee(r, 3);
  *enable = pg::enable.get(rec);
  return c.end(RES_OK, 4);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_GroupCreate(TvObjectId task, TvObjectId position, GroupAttributes* attributes,
                                   TvObjectId* group, uint16_t* attribute, TvTransaction t) {
  return groupCreate(task, position, attributes, group, attribute, t);
}
TALVEX_API TvResult gl_GroupDelete(TvObjectId group, TvTransaction t) { return groupDelete(group, t); }
TALVEX_API TvResult gl_GroupsUnusedDelete(TvObjectId cpu, TvTransaction t) { return groupsUnusedDelete(cpu, t); }
TALVEX_API TvResult gl_GroupRename(TvObjectId group, char name[GL_RUNSEQ_NAME_SIZE], TvTransaction t) {
  return rename(kGroupRename, false, group, name, t);
}
TALVEX_API TvResult gl_AsTaskRename(TvObjectId task, char name[GL_RUNSEQ_NAME_SIZE], TvTransaction t) {
  return rename(kTaskRename, true, task, name, t);
}
TALVEX_API TvResult gl_AsTaskDelete(TvObjectId task, TvTransaction t) { return asTaskDelete(task, t); }
TALVEX_API TvResult gl_GroupPosDefaultSet(TvObjectId task, TvObjectId first, TvObjectId second, int32_t* insertMode,
                                          TvTransaction t) {
  return groupPosDefaultSet(task, first, second, insertMode, t);
}
TALVEX_API TvResult gl_ProcPropertiesSet(TvObjectId object, TvObjectId container, ProcProperties* properties,
                                         TvTransaction t) {
  return propertiesSet(object, container, properties, t);
}
TALVEX_API TvResult gl_ProcPropertiesGet(TvObjectId object, TvObjectId container, ProcProperties* properties,
                                         TvTransaction t) {
  return propertiesGet(TM_READ, object, container, properties, t);
}
// The gld_ readers share the code of their gl_ counterparts and differ only in opening the
// transaction with TM_READ_LIGHT instead of TM_READ.
TALVEX_API TvResult gld_ProcPropertiesGet(TvObjectId object, TvObjectId container, ProcProperties* properties,
                                          TvTransaction t) {
  return propertiesGet(TM_READ_LIGHT, object, container, properties, t);
}
TALVEX_API TvResult gl_RtOptimizerSwitchesSet(TvObjectId object, int32_t first, int32_t second, TvTransaction t) {
  return switchesSet(object, first, second, t);
}
TALVEX_API TvResult gl_RtOptimizerSwitchesGet(TvObjectId object, int32_t* first, int32_t* second, TvTransaction t) {
  return switchesGet(TM_READ, object, first, second, t);
}
TALVEX_API TvResult gld_RtOptimizerSwitchesGet(TvObjectId object, int32_t* first, int32_t* second, TvTransaction t) {
  return switchesGet(TM_READ_LIGHT, object, first, second, t);
}
TALVEX_API TvResult gl_GroupEnableSet(TvObjectId group, int32_t enable, int32_t flag, TvTransaction t) {
  return enableSet(group, enable, flag, t);
}
TALVEX_API TvResult gl_GroupEnableGet(TvObjectId group, int32_t* enable, TvTransaction t) {
  return enableGet(TM_READ, group, enable, t);
}
TALVEX_API TvResult gld_GroupEnableGet(TvObjectId group, int32_t* enable, TvTransaction t) {
  return enableGet(TM_READ_LIGHT, group, enable, t);
}

}  // extern "C"

}  // namespace talvex::gl::run_groups
