// Runtime tasks and runtime groups: the filter of used tasks, sampling
// intervals from the tasks' OBs, the last element of a task, groups made and
// placed in run sequences, and the groups kept for managed Jix charts.
#include "quassel.h"
#include "morrin/core/names.h"
#include "morrin/runtime/tasks.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/runtime/comm_config.h"
#include "morrin/core/name_index.h"
#include "records/as_task.h"
#include "records/jix_body.h"
#include "records/proc_group.h"
#include "records/y5_ob.h"

namespace talvex::morrin {
namespace {

// The values count up by one from the first, so F_JIX_GROUP is 0xE1325. Inserting an entry in the
// middle changes the code that the later functions report.
enum : std::int32_t {
  F_EMPTY_TASKS = 0xE1320,
  F_INTERVAL,
  F_LAST_ELEMENT,
  F_GROUP_CREATE,
  F_TASKS_ASSIGN,
  F_JIX_GROUP,
};

namespace tasksPg = rec::proc_group;
namespace jb = rec::jix_body;

// Returns the bare error code that eid takes out of the 64-bit result, so the srv_ functions can
// wrap it with their own F_ value.
std::uint32_t tasksProgramGet(std::uint16_t t, std::uint64_t id, std::uint64_t* program) {
  std::uint64_t r = dots_RepresentativeIdGet2(t, id, TMS_REPRESENTATIVE_PROGRAM, program);
  return eid(r);
}

// The task that runs a container (a task itself, or the task a group stands
// in); 0 when the container stands in none.
std::uint32_t taskOf(std::uint16_t t, std::uint64_t container, std::uint64_t* task) {
  *task = 0;
  // Climbs LK_RUN_SEQ one container at a time. For a group G2 in a group G1 in a task T, up is G2,
  // then G1, then T. An unplaced group gives parent 0, which ends the loop.
  for (std::uint64_t up = container; up;) {
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(up, &k)) return e;
    if (k == OK_AS_TASK) {
      *task = up;
      return 0;
    }
    // A container of another kind ends the climb with success and task 0, so callers must test the
    // task as well as the returned code.
    if (k != OK_PROC_GROUP && k != OK_PROC_SEQ_ELEM) return 0;
    if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, up, &up)) return e;
  }
  return 0;
}

// Whether a name is held by a task or group of the program.
std::uint32_t nameHeld(std::uint16_t t, const std::string& name, std::uint64_t program, bool* held) {
  *held = false;
  // Groups and tasks share one set of names within a program, so a name counts as free only when
  // both lookups say so.
  for (std::uint16_t kind : {std::uint16_t{OK_PROC_GROUP}, std::uint16_t{OK_AS_TASK}}) {
    std::uint64_t holder = 0;
    std::uint64_t r = srv_ObjectNameExist(t, name.c_str(), kind, program, &holder);
    if (eid(r) == SRV_NAME_EXISTS) {
      *held = true;
      return 0;
    }
    // A code other than the exists and free answers is a real failure and must not be read as a
    // free name.
    if (eid(r) != SRV_NAME_FREE) return eid(r);
  }
  return 0;
}

// Makes a group of the program with a name, not yet placed.
std::uint32_t makeGroup(std::uint16_t t, std::uint64_t program, const std::string& name, const char* comment,
                        std::uint8_t marker, std::uint16_t phase, std::uint16_t reduction, const std::uint8_t* bytes,
                        const void* stamp, std::uint64_t* group) {
  // Callers run this inside a Nested and commit only when it succeeds, because a failure after the
  // create returns without removing the new object. The group gets no LK_RUN_SEQ link here.
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_PROC_GROUP, tasksPg::kSize, program, &id))) return e;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, id, OK_PROC_GROUP, tasksPg::kSize, &w)) return e;
  tasksPg::name.set(w, name.c_str());
  // The comment may fill its whole field without a terminator, so strnlen bounds the copy at the
  // field width.
  if (comment) tasksPg::comment.set(w, std::string(comment, strnlen(comment, tasksPg::comment.width)).c_str());
  tasksPg::marker.set(w, marker);
  tasksPg::phase.set(w, phase);
  tasksPg::reduction.set(w, reduction);
  // The two callers differ here: srv_ProcGroupCreate passes the bytes and no stamp,
  // srv_JixProcGroupAdd a stamp and no bytes.
  if (bytes) std::memcpy(tasksPg::createBytes.at(w), bytes, tasksPg::createBytes.width);
  if (stamp) tasksPg::stamp.set(w, stamp);
  if (std::uint32_t e = nameIndexAdd(t, OK_PROC_GROUP, program, name, id)) return e;
  *group = id;
  return 0;
}

// Puts an entry at the end of a task's run sequence.
std::uint32_t appendTo(std::uint16_t t, std::uint64_t task, std::uint64_t entry) {
  // The 0 in the place of the entry to follow means append. srv_ObjectAsTaskAssign passes the
  // parent itself there to get the first place instead.
  return eid(tms_PcLinkInsert(t, LK_RUN_SEQ, entry, 0, task, 0));
}

// The name of a managed chart's new group: the chart's name, or with a
// suffix "_2", "_3", ... when a task or group of the program holds it.
std::uint32_t freeGroupName(std::uint16_t t, std::uint64_t program, const std::string& base, std::string* name) {
  // The first round tries the bare name, and later rounds go up to "_9999". When all are held the
  // result is RES_NAME_IN_USE and name stays unset.
  for (unsigned n = 1; n < 10000; ++n) {
    std::string candidate = base;
    if (n > 1) {
      std::string suffix = "_" + std::to_string(n);
      // The base is shortened so that base and suffix fit the field together: "_2" leaves it width
      // - 2 characters, "_10" width - 3. A shorter base is kept whole.
      candidate = base.substr(0, tasksPg::name.width - suffix.size()) + suffix;
    }
    bool held = false;
    if (std::uint32_t e = nameHeld(t, candidate, program, &held)) return e;
    if (!held) {
      *name = candidate;
      return 0;
    }
  }
  return RES_NAME_IN_USE;
}

// The root group of a chart's group structure that holds group: climbs over
// LK_MANAGED_SUBGROUP, then LK_MANAGED_GROUP.
std::uint32_t managedRootOf(std::uint16_t t, std::uint64_t group, std::uint64_t* root) {
  std::uint64_t p = group;
  // p keeps the last group that was found, while up turns 0 at the top. For a subgroup S below a
  // group G, p goes from S to G and the loop then stops.
  for (std::uint64_t up = 0;; p = up) {
    if (std::uint32_t e = parentGet(t, LK_MANAGED_SUBGROUP, p, &up)) return e;
    if (!up) break;
  }
  // One step is enough, since srv_JixProcGroupAdd links further groups directly below the root. A
  // group without such a parent is itself the root.
  std::uint64_t up = 0;
  if (std::uint32_t e = parentGet(t, LK_MANAGED_GROUP, p, &up)) return e;
  *root = up ? up : p;
  return 0;
}

}  // namespace

extern "C" {

int32_t srv_FilterEmptyAsTasks(uint16_t t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return filterAnswer(e, false);
  if (k != OK_AS_TASK) return TMS_FILTER_SKIP;
  // Only the presence of an entry in the run sequence matters. TMS_LINK_NONE marks a task without
  // entries, which is skipped, while other errors go through filterAnswer.
  std::uint32_t e = eid(tms_PcLinkChildCheck(t, LK_RUN_SEQ, id));
  if (e == TMS_LINK_NONE) return TMS_FILTER_SKIP;
  return filterAnswer(e, true);
}

// The interval can be filled although the result is not 0. A timed OB gives its interval and 0, an
// OB with interval 0 gives SRV_INTERVAL_NOT_TIMED, and a task without an OB gives its own sample
// time with SRV_INTERVAL_NO_OB.
uint64_t srv_TaskSamplingIntervalGet(uint16_t t, uint64_t task, int32_t* interval) {
  MORRIN_INJECT("srv_TaskSamplingIntervalGet", F_INTERVAL);
  if (!interval) return answer(TMS_BAD_ARGUMENT, F_INTERVAL);
  *interval = 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, task, OK_AS_TASK, rec::as_task::kSize, &r))
    return answer(e == RES_WRONG_KIND ? RES_NOT_AS_TASK : e, F_INTERVAL);
  std::int32_t own = rec::as_task::sampleTime.get(r);
  std::vector<std::uint64_t> mappings;
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, task, &mappings)) return answer(e, F_INTERVAL);
  for (std::uint64_t ob : mappings) {
    // Other mapping objects hang on the same link, such as a Q2 task map, so they are passed over
    // and such a task falls through to its own sample time.
    if (kindOf(ob) != OK_Y5_OB) continue;
    const void* o = nullptr;
    if (std::uint32_t e = readRec(t, ob, OK_Y5_OB, rec::y5_ob::kSize, &o)) return answer(e, F_INTERVAL);
    *interval = rec::y5_ob::interval.get(o);
    // The first OB found decides the answer, and later ones are not looked at.
    return *interval ? 0 : answer(SRV_INTERVAL_NOT_TIMED, F_INTERVAL);
  }
  *interval = own;
  return answer(SRV_INTERVAL_NO_OB, F_INTERVAL);
}

uint64_t srv_LastTaskElementUpdate(uint16_t t, uint64_t task) {
  MORRIN_INJECT("srv_LastTaskElementUpdate", F_LAST_ELEMENT);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(task, &k)) return answer(e, F_LAST_ELEMENT);
  if (k != OK_AS_TASK) return answer(RES_NOT_AS_TASK, F_LAST_ELEMENT);
  // The sequence is read before the task record is opened for writing, so a failed read leaves the
  // stored element as it was.
  std::vector<std::uint64_t> entries;
  if (std::uint32_t e = childrenGet(t, LK_RUN_SEQ, task, &entries)) return answer(e, F_LAST_ELEMENT);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, task, OK_AS_TASK, rec::as_task::kSize, &w)) return answer(e, F_LAST_ELEMENT);
  // An empty sequence stores 0. The value is a snapshot of the sequence at the time of this call.
  rec::as_task::lastElement.set(w, entries.empty() ? 0 : entries.back());
  return 0;
}

uint64_t srv_ProcGroupCreate(uint16_t t, uint64_t container, const void* record, uint64_t* group) {
  MORRIN_INJECT("srv_ProcGroupCreate", F_GROUP_CREATE);
  if (!record || !group) return answer(TMS_BAD_ARGUMENT, F_GROUP_CREATE);
  *group = 0;
  std::uint64_t task = 0;
  // The container serves only to find the task and through it the program. The new group is not
  // linked into it; srv_ObjectAsTaskAssign does the placing.
  if (std::uint32_t e = taskOf(t, container, &task)) return answer(e, F_GROUP_CREATE);
  std::uint16_t k = kindOf(container);
  // taskOf also accepts a sequence element as a starting point, so the kind is tested again here.
  // A group that stands in no task yet is refused too.
  if (!task || (k != OK_AS_TASK && k != OK_PROC_GROUP)) return answer(RES_NOT_AS_TASK, F_GROUP_CREATE);
  std::uint64_t program = 0;
  if (std::uint32_t e = tasksProgramGet(t, task, &program)) return answer(e, F_GROUP_CREATE);
  const auto* in = static_cast<const std::uint8_t*>(record);
  const char* rawName = reinterpret_cast<const char*>(in + SRV_PGC_NAME);
  // The name field may lack a terminator when it is full, so its length is bounded by the width
  // before the string is built.
  std::string name(rawName, strnlen(rawName, tasksPg::name.width));
  if (std::uint32_t e = nameRefusal(name.c_str(), OK_PROC_GROUP)) return answer(e, F_GROUP_CREATE);
  bool held = false;
  if (std::uint32_t e = nameHeld(t, name, program, &held)) return answer(e, F_GROUP_CREATE);
  if (held) return answer(RES_NAME_IN_USE, F_GROUP_CREATE);
  std::uint16_t phase = 0, reduction = 0;
  // The record is a plain byte buffer, so the 16-bit values are copied out rather than read
  // through a cast pointer that might be misaligned.
  std::memcpy(&phase, in + SRV_PGC_PHASE, 2);
  std::memcpy(&reduction, in + SRV_PGC_REDUCTION, 2);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_GROUP_CREATE);
  std::uint64_t made = 0;
  if (std::uint32_t e = makeGroup(n.t(), program, name, reinterpret_cast<const char*>(in + SRV_PGC_COMMENT),
                                  in[SRV_PGC_MARKER], phase, reduction, in + SRV_PGC_BYTES, nullptr, &made))
    return answer(e, F_GROUP_CREATE);
  // The caller's group is set only after the commit, so on a failure past the argument check it
  // reads 0.
  if (std::uint32_t e = n.commit()) return answer(e, F_GROUP_CREATE);
  *group = made;
  return 0;
}

// Without the flag, position 0 or the task itself means first in the task, and another entry means
// directly behind it, in whatever sequence that entry stands. With SRV_ASSIGN_INTO_GROUP the
// object goes first into the group given as position.
uint64_t srv_ObjectAsTaskAssign(uint16_t t, uint64_t object, uint64_t task, uint64_t position, int32_t flag) {
  MORRIN_INJECT("srv_ObjectAsTaskAssign", F_TASKS_ASSIGN);
  if (flag != 0 && flag != SRV_ASSIGN_INTO_GROUP) return answer(RES_INVALID_VALUE, F_TASKS_ASSIGN);
  std::uint16_t k = kindOf(object);
  if (k != OK_PROC_GROUP && k != OK_PROC_SEQ_ELEM) return answer(RES_WRONG_KIND, F_TASKS_ASSIGN);
  if (kindOf(task) != OK_AS_TASK) return answer(RES_NOT_AS_TASK, F_TASKS_ASSIGN);
  std::uint64_t program = 0, taskProgram = 0;
  if (std::uint32_t e = tasksProgramGet(t, object, &program)) return answer(e, F_TASKS_ASSIGN);
  if (std::uint32_t e = tasksProgramGet(t, task, &taskProgram)) return answer(e, F_TASKS_ASSIGN);
  if (program != taskProgram) return answer(RES_WRONG_CONTAINER, F_TASKS_ASSIGN);
  // The container and the entry to follow (the container itself: first).
  std::uint64_t parent = task, after = task;
  // This is tested ahead of the position block, because that block is skipped when position is the
  // task, which is not a group.
  if (flag == SRV_ASSIGN_INTO_GROUP && kindOf(position) != OK_PROC_GROUP) return answer(RES_WRONG_KIND, F_TASKS_ASSIGN);
  if (position && position != task) {
    std::uint64_t home = 0;
    if (std::uint32_t e = taskOf(t, position, &home)) return answer(e, F_TASKS_ASSIGN);
    // The position must stand in the given task, directly or through groups, and an object cannot
    // follow itself.
    if (home != task || position == object) return answer(RES_WRONG_CONTAINER, F_TASKS_ASSIGN);
    if (flag == SRV_ASSIGN_INTO_GROUP) {
      // First in the group's own run sequence.
      parent = position;
    } else if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, position, &parent)) {
      return answer(e, F_TASKS_ASSIGN);
    }
    // A group may not go into its own run sequence.
    for (std::uint64_t up = parent; up && up != task;) {
      // Say G1 is to go behind an entry of G2, and G2 stands in G1. The climb starts at G2,
      // reaches G1 and refuses. Otherwise the links would form a ring, and climbs such as the one
      // in taskOf would not end.
      if (up == object) return answer(RES_WRONG_CONTAINER, F_TASKS_ASSIGN);
      if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, up, &up)) return answer(e, F_TASKS_ASSIGN);
    }
    // When after equals parent, the object goes first, which the insert and the in-place test
    // below both rely on.
    after = flag == SRV_ASSIGN_INTO_GROUP ? parent : position;
  }
  std::uint64_t current = 0;
  if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, object, &current)) return answer(e, F_TASKS_ASSIGN);
  if (current == parent) {
    std::uint64_t previous = 0;
    std::uint32_t e = eid(tmsPrevSibling(t, LK_RUN_SEQ, object, &previous));
    // Having no previous sibling is a normal answer: the object is the first entry and previous
    // stays 0.
    if (e && !isNone(e)) return answer(e, F_TASKS_ASSIGN);
    // In a sequence A, B, C, moving B behind A finds previous A equal to after and writes nothing.
    // For A moved to the front, previous is 0, so parent is compared instead.
    if ((previous ? previous : parent) == after) return answer(SRV_ASSIGN_IN_PLACE, F_TASKS_ASSIGN);
  }
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_TASKS_ASSIGN);
  // A group fresh from srv_ProcGroupCreate has no place yet, so there is no link to delete. For a
  // placed object the old link goes first, inside the same Nested as the new one.
  if (current)
    if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_RUN_SEQ, object, nullptr))) return answer(e, F_TASKS_ASSIGN);
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_RUN_SEQ, object, after, parent, 0)))
    return answer(e, F_TASKS_ASSIGN);
  // This runs before the commit, so if it fails the move is not committed either.
  if (std::uint32_t e = commConfigFollow(n.t(), program)) return answer(e, F_TASKS_ASSIGN);
  return answer(n.commit(), F_TASKS_ASSIGN);
}

uint64_t srv_JixProcGroupAdd(uint16_t t, uint64_t body, uint64_t task, uint64_t parent, const void* stamp,
                             uint64_t* group) {
  MORRIN_INJECT("srv_JixProcGroupAdd", F_JIX_GROUP);
  if (!stamp || !group) return answer(TMS_BAD_ARGUMENT, F_JIX_GROUP);
  *group = 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, body, OK_JIX_BODY, jb::kSize, &r)) return answer(e, F_JIX_GROUP);
  if (jb::managed.get(r) != 1) return answer(RES_NOT_SUPPORTED, F_JIX_GROUP);
  // The string is built from the field's own length and does not depend on a terminator.
  std::string chartName(jb::name.raw(r), jb::name.length(r));
  if (kindOf(task) != OK_AS_TASK) return answer(RES_NOT_AS_TASK, F_JIX_GROUP);
  std::uint64_t program = 0, taskProgram = 0;
  if (std::uint32_t e = tasksProgramGet(t, body, &program)) return answer(e, F_JIX_GROUP);
  if (std::uint32_t e = tasksProgramGet(t, task, &taskProgram)) return answer(e, F_JIX_GROUP);
  if (program != taskProgram) return answer(RES_WRONG_CONTAINER, F_JIX_GROUP);

  std::uint64_t root = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_MANAGED_ROOT_GROUP, body, &root));
  // No root group is the normal state of a chart before its first group is made, so it is not
  // reported as an error.
  if (e == TMS_INVERSE_NONE) {
    root = 0;
  } else if (e) {
    return answer(e, F_JIX_GROUP);
  }
  if (parent) {
    // A subgroup below a group of this chart.
    std::uint64_t parentRoot = 0;
    // A chart without a root group has no groups at all, so no parent can belong to it.
    if (kindOf(parent) != OK_PROC_GROUP || !root) return answer(RES_WRONG_CONTAINER, F_JIX_GROUP);
    if (std::uint32_t f = managedRootOf(t, parent, &parentRoot)) return answer(f, F_JIX_GROUP);
    if (parentRoot != root) return answer(RES_WRONG_CONTAINER, F_JIX_GROUP);
    // One level below the chart's groups: a group below a group below them is
    // not made (the readers find a group's chart one level up).
    std::uint64_t above = 0;
    if (std::uint32_t f = parentGet(t, LK_MANAGED_SUBGROUP, parent, &above)) return answer(f, F_JIX_GROUP);
    if (above) return answer(RES_WRONG_CONTAINER, F_JIX_GROUP);
  } else if (root) {
    // The chart's group already in the task, when there is one.
    std::vector<std::uint64_t> groups{root};
    std::vector<std::uint64_t> further;
    if (std::uint32_t f = childrenGet(t, LK_MANAGED_GROUP, root, &further)) return answer(f, F_JIX_GROUP);
    groups.insert(groups.end(), further.begin(), further.end());
    for (std::uint64_t g : groups) {
      std::uint64_t home = 0;
      if (std::uint32_t f = taskOf(t, g, &home)) return answer(f, F_JIX_GROUP);
      // Asking again for the same chart and task returns the existing group with success, writes
      // nothing and leaves its stamp alone. With a parent given this search is not made, so each
      // successful call adds a subgroup.
      if (home == task) {
        *group = g;
        return 0;
      }
    }
  }
  std::string name;
  if (std::uint32_t f = freeGroupName(t, program, chartName, &name)) return answer(f, F_JIX_GROUP);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_JIX_GROUP);
  std::uint64_t made = 0;
  if (std::uint32_t f = makeGroup(n.t(), program, name, nullptr, 0, 0, 1, nullptr, stamp, &made))
    return answer(f, F_JIX_GROUP);
  // A subgroup is also appended to the task's own run sequence, not to its parent's. The tie to
  // the parent is only the LK_MANAGED_SUBGROUP link made below.
  if (std::uint32_t f = appendTo(n.t(), task, made)) return answer(f, F_JIX_GROUP);
  std::uint32_t f = 0;
  // For a chart X with free names, the first call for task A makes X as the root, tied to the
  // body. A call for task B then makes X_2 below that root over LK_MANAGED_GROUP.
  if (parent) {
    f = eid(tms_PcLinkInsert(n.t(), LK_MANAGED_SUBGROUP, made, 0, parent, 0));
  } else if (root) {
    f = eid(tms_PcLinkInsert(n.t(), LK_MANAGED_GROUP, made, 0, root, 0));
  } else {
    // This link is what the lookup of ILK_MANAGED_ROOT_GROUP above finds on the next call; without
    // it the chart would get a second root.
    f = eid(tms_InverseLinkSet(n.t(), ILK_MANAGED_ROOT_GROUP, body, made));
  }
  if (f) return answer(f, F_JIX_GROUP);
  if (std::uint32_t g = n.commit()) return answer(g, F_JIX_GROUP);
  *group = made;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
