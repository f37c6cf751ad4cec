// Editing run sequences: groups and tasks deleted, the stored default
// position and insertion pointer, elements made, moved and copied at a
// position, the checks before, managed charts' groups for a target task and
// the bookkeeping of inter-controller connections.
#include "quassel.h"
#include "morrin/core/id_vectors.h"
#include "morrin/core/stamps.h"
#include "morrin/runtime/runseq_edit.h"
#include "morrin/runtime/tasks.h"
#include "morrin/core/paths.h"
#include "morrin/core/blobs.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/runtime/comm_config.h"
#include "morrin/core/name_index.h"
#include "records/as_task.h"
#include "records/block.h"
#include "records/connection.h"
#include "records/cpu.h"
#include "records/jix_body.h"
#include "records/proc_group.h"
#include "records/program.h"
#include "morrin/runtime/runseq_store.h"

namespace talvex::morrin {
namespace {

// These routines edit the run sequence of a controller program, a tree linked by LK_RUN_SEQ in
// which tasks stand under the program and groups or elements stand under tasks. The exported
// functions check their arguments, resolve ids through the helpers above them, and then mostly
// change links and objects inside a Nested transaction that takes effect at commit(). Positions
// are given as an insert mode with two ids, which placeGet turns into a parent and a predecessor.
// The program record holds a default position and an insertion pointer, and both have to be
// cleared when the task or group they name is deleted. Groups can also belong to a managed chart
// through separate links, and these are repaired when such a group goes. The last functions find
// connections between CPUs and mark the blocks at their far ends as changed.
enum : std::int32_t {
  // The names after this one count up by one, so F_TASK_DELETE is 0xE6901 and F_IK_MOVE, the last,
  // is 0xE691B. A name inserted in the middle or moved would change the id of the names behind it.
  F_GROUP_DELETE = 0xE6900,
  F_TASK_DELETE,
  F_RESRC_SET,
  F_RESRC_GET,
  F_PTR_SET,
  F_RUNSEQ_EDIT_PTR_GET,
  F_RUNSEQ_EDIT_CREATE,
  F_CREATE_V8_2,
  F_RUNSEQ_EDIT_DELETE,
  F_ATTACHED,
  F_TASK_CHECK,
  F_LIST_CHANGE,
  F_LINK_INSERT,
  F_BLOB_COPY,
  F_RUNSEQ_EDIT_MOVE_CHECK,
  F_MOVE_MANY,
  F_COPY_CHECK,
  F_JIX_GROUP_ID,
  F_TASK_GROUP_ADD,
  F_GROUP_CHECK_CREATE,
  F_ROOT_JIX,
  F_GROUP_JIX,
  F_GROUP_CREATE_ASSIGN,
  F_IK_REMOVE_CHECK,
  F_IK_MOVE_CHECK,
  F_CPU_CONNECTIONS,
  F_IK_REMOVE,
  F_IK_MOVE,
};

namespace runseqEditPg = rec::proc_group;
namespace prog = rec::program;

// The task a container (a task, or a group or element below one) runs in; 0
// when none.
std::uint32_t taskOfGet(std::uint16_t t, std::uint64_t container, std::uint64_t* task) {
  *task = 0;
  // Climbs the LK_RUN_SEQ parents from the container itself, so a task passed in is its own
  // answer. An entry without a parent ends the loop with up at 0 and *task still 0.
  for (std::uint64_t up = container; up;) {
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(up, &k)) return e;
    if (k == OK_AS_TASK) {
      *task = up;
      return 0;
    }
    // Other kinds end the climb without an error. Callers thus get 0 for "runs in no task" and a
    // nonzero return only when a read failed, and they have to test *task themselves.
    if (k != OK_PROC_GROUP && k != OK_PROC_SEQ_ELEM) return 0;
    // up is both the entry asked about and the place the answer goes, so one call moves the climb
    // up a level.
    if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, up, &up)) return e;
  }
  return 0;
}

// The first task of a program's run sequence: where a new element goes when
// its caller names no task. RES_WRONG_CONTAINER when the program has none.
std::uint32_t defaultTaskGet(std::uint16_t t, std::uint64_t program, std::uint64_t* task) {
  *task = 0;
  // The order of the program's list decides which task is first. Entries of other kinds are passed
  // over, so the task need not be the very first entry.
  std::vector<std::uint64_t> entries;
  if (std::uint32_t e = childrenGet(t, LK_RUN_SEQ, program, &entries)) return e;
  for (std::uint64_t c : entries)
    if (kindOf(c) == OK_AS_TASK) {
      *task = c;
      return 0;
    }
  return RES_WRONG_CONTAINER;
}

// The element of an object somewhere in task (directly or in a group of it);
// 0 when none.
std::uint32_t elementInTaskGet(std::uint16_t t, std::uint64_t runs, std::uint64_t task, std::uint64_t* element) {
  *element = 0;
  // One object can have elements in several tasks. Each is traced to its task with taskOfGet, so
  // an element in a nested group counts just as one directly in the task does.
  std::vector<std::uint64_t> elements;
  if (std::uint32_t e = childrenGet(t, LK_PROC_SEQ_ELEM, runs, &elements)) return e;
  for (std::uint64_t el : elements) {
    std::uint64_t home = 0;
    if (std::uint32_t e = taskOfGet(t, el, &home)) return e;
    if (home == task) {
      *element = el;
      return 0;
    }
  }
  return 0;
}

// An entry of a run sequence named as the engineer sees it, turned into what
// stands in the list: a group or element itself, an object's element directly
// in container. 0 when it does not stand there.
std::uint32_t entryInGet(std::uint16_t t, std::uint64_t id, std::uint64_t container, std::uint64_t* entry) {
  *entry = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return e;
  if (k == OK_PROC_GROUP || k == OK_PROC_SEQ_ELEM) {
    // Only the direct parent counts here, unlike in elementInTaskGet. An element inside a subgroup
    // of container leaves *entry at 0, because it could not serve as a predecessor in the
    // container's own list.
    std::uint64_t up = 0;
    if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, id, &up)) return e;
    if (up == container) *entry = id;
    return 0;
  }
  // An id of a kind that cannot have an element is reported as "does not stand there" rather than
  // as an error. placeGet then answers RES_WRONG_CONTAINER for it.
  std::uint32_t e = elementInGet(t, id, container, entry);
  return e == RES_WRONG_KIND ? 0 : e;
}

// Turns a position (insert mode, first, second) of task into the parent and
// the entry to follow (the parent itself: at the start).
std::uint32_t placeGet(std::uint16_t t, std::uint64_t task, std::int32_t mode, std::uint64_t first,
                       std::uint64_t second, std::uint64_t* parent, std::uint64_t* after) {
  // Mode 1 places directly in the task, with first as the predecessor and second ignored. With
  // first 0 or the task itself, parent and after are both the task, which means the start of its
  // list.
  if (mode == 1) {
    *parent = task;
    *after = task;
    if (!first || first == task) return 0;
    if (std::uint32_t e = entryInGet(t, first, task, after)) return e;
    // entryInGet reports a missing predecessor as 0 without an error. It has to become an error
    // here, since an after of 0 would be taken as the end of the list by tms_PcLinkInsert.
    return *after ? 0 : RES_WRONG_CONTAINER;
  }
  // Mode 2 places inside a group: first is the group and second the predecessor in it. Other modes
  // are refused.
  if (mode != 2) return RES_INVALID_VALUE;
  std::uint64_t up = 0;
  if (kindOf(first) != OK_PROC_GROUP) return RES_WRONG_CONTAINER;
  // The group stands in the task, directly or nested in its groups.
  if (std::uint32_t e = taskOfGet(t, first, &up)) return e;
  // Covers a group of another task as well as one that stands in no task, for which taskOfGet
  // gives 0.
  if (up != task) return RES_WRONG_CONTAINER;
  *parent = first;
  *after = first;
  // Second follows the same rule as first in mode 1: 0 or the group itself means the start of the
  // group. The predecessor must stand directly in this group, not in a subgroup.
  if (!second || second == first) return 0;
  if (std::uint32_t e = entryInGet(t, second, first, after)) return e;
  return *after ? 0 : RES_WRONG_CONTAINER;
}

// The program of a task and the check that a CPU (or program) is the same.
std::uint32_t sameProgram(std::uint16_t t, std::uint64_t a, std::uint64_t b, std::uint64_t* program) {
  std::uint64_t pa = 0, pb = 0;
  if (std::uint32_t e = programOfGet(t, a, &pa)) return e;
  if (std::uint32_t e = programOfGet(t, b, &pb)) return e;
  // Testing pa for 0 keeps two objects that both lie outside a program from passing as belonging
  // to the same one.
  if (!pa || pa != pb) return RES_WRONG_CONTAINER;
  *program = pa;
  return 0;
}

// The ids of an SrvIdVector (the first count).
std::uint32_t idsOf(const void* list, std::uint32_t count, std::vector<std::uint64_t>* ids) {
  // Cleared before the checks, so that a refused list leaves the caller with an empty vector
  // instead of earlier contents.
  ids->clear();
  // A count of 0 succeeds before list is looked at, so callers may pass a null list together with
  // a count of 0.
  if (!count) return 0;
  if (!list) return TMS_BAD_ARGUMENT;
  const auto* v = static_cast<const SrvIdVector*>(list);
  // The vector may hold more ids than asked for: with 5 in it, a count of 3 takes the first three
  // and a count of 6 is refused. The negative test has to come before the cast, which would turn
  // -1 into 4294967295.
  if (v->count < 0 || count > static_cast<std::uint32_t>(v->count) || !v->data) return RES_INVALID_VALUE;
  ids->assign(v->data, v->data + count);
  return 0;
}

// The root group of a managed chart's group structure that holds group, and
// the chart body tied to it (0, 0 for a group of no managed chart).
std::uint32_t managedOf(std::uint16_t t, std::uint64_t group, std::uint64_t* root, std::uint64_t* body) {
  *root = 0;
  *body = 0;
  // Climbs LK_MANAGED_SUBGROUP to the top of the substructure. The step p = up is skipped on the
  // break, so p ends as the last group that exists and not as 0.
  std::uint64_t p = group;
  for (std::uint64_t up = 0;; p = up) {
    if (std::uint32_t e = parentGet(t, LK_MANAGED_SUBGROUP, p, &up)) return e;
    if (!up) break;
  }
  // The top reached may be a further group, which hangs directly under the root by
  // LK_MANAGED_GROUP. For a subgroup S of further group F under root R, the loop goes from S to F
  // and this step goes from F to R.
  std::uint64_t up = 0;
  if (std::uint32_t e = parentGet(t, LK_MANAGED_GROUP, p, &up)) return e;
  if (up) p = up;
  std::uint64_t b = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_MANAGED_ROOT_GROUP, p, &b));
  // Without a chart body tied to p, both outputs stay 0 and the call succeeds. A nonzero *root
  // therefore tells callers that the group belongs to a managed chart.
  if (e == TMS_INVERSE_NONE) return 0;
  if (e) return e;
  *root = p;
  *body = b;
  return 0;
}

// The inter-controller connections of a block's parameters: the end each
// parameter holds (the sending end under an output, the receiving end feeding
// an input) and the parameter at the partner end in the other CPU. Ends whose
// partner is gone lead nowhere and are passed over.
std::uint32_t ikOfBlock(std::uint16_t t, std::uint64_t block, std::vector<std::uint64_t>* connections,
                        std::vector<std::uint64_t>* far) {
  // The CPU of the block is the yardstick for the comparison further down: a connection counts
  // only if its other parameter lies in a different CPU.
  std::uint64_t cpu = 0;
  if (std::uint32_t e = cpuGet(t, block, &cpu)) return e;
  std::vector<std::uint64_t> paras;
  if (std::uint32_t e = childrenGet(t, LK_CONTENT, block, &paras)) return e;
  // The vector grows while it is walked, since elements of structured parameters are appended
  // behind. That is why the loop uses an index and copies the id: an insert can move the storage
  // and would leave an iterator or reference dangling.
  for (std::size_t i = 0; i < paras.size(); ++i) {
    const std::uint64_t para = paras[i];
    if (kindOf(para) != OK_PARA) continue;
    // The elements of a structured parameter hold ends of their own.
    std::vector<std::uint64_t> elements;
    if (std::uint32_t e = childrenGet(t, LK_CONTENT, para, &elements)) return e;
    // Appended elements are visited later by the same loop, so structures nested in structures are
    // covered without recursion.
    paras.insert(paras.end(), elements.begin(), elements.end());
    std::vector<std::uint64_t> out;
    if (std::uint32_t e = childrenGet(t, LK_CONNECTION, para, &out)) return e;
    std::uint64_t in = 0;
    // A parameter without an incoming connection answers TMS_INVERSE_NONE, which is the ordinary
    // case and not a failure.
    if (std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &in)); e == TMS_INVERSE_NONE)
      in = 0;
    else if (e)
      return e;
    // Remembers where the outgoing ends stop. With two outgoing ends and one incoming, sent is 2
    // and out has three entries: k 0 and 1 are asked for their sink, k 2 for its source.
    const std::size_t sent = out.size();
    if (in) out.push_back(in);
    for (std::size_t k = 0; k < out.size(); ++k) {
      const std::uint64_t end = out[k];
      std::uint8_t type = 0;
      std::uint64_t other = 0;
      // Connections of other kinds share the same links and are passed over here, before they are
      // asked for their other side.
      if (kindOf(end) != OK_IK_CONNECTION) continue;
      std::uint32_t e = k < sent ? connectionSinkGet(t, end, &other, &type) : connectionSourceGet(t, end, &other, &type);
      if (e) return e;
      std::uint64_t partner = 0;
      if (std::uint32_t f = ikPartnerGet(t, end, &partner)) return f;
      // The partner end is only tested for existence. What gets recorded is the parameter in
      // other, not the partner's id.
      if (!partner || kindOf(other) != OK_PARA) continue;
      std::uint64_t otherCpu = 0;
      if (std::uint32_t f = cpuGet(t, other, &otherCpu)) return f;
      if (otherCpu == cpu) continue;
      // The caller may pass the same vectors for several blocks, so an end already recorded by an
      // earlier one is not added again.
      if (std::find(connections->begin(), connections->end(), end) != connections->end()) continue;
      // Both vectors grow together, so that far[i] belongs to connections[i]. ikTouch depends on
      // this pairing.
      connections->push_back(end);
      far->push_back(other);
    }
  }
  return 0;
}

// Whether any block that runs in task has an IK connection.
std::uint32_t taskHasIk(std::uint16_t t, std::uint64_t task, bool* has) {
  *has = false;
  // Walks the groups with a stack instead of recursion, so blocks in nested groups are found at
  // whatever depth they stand.
  std::vector<std::uint64_t> todo{task};
  while (!todo.empty() && !*has) {
    std::uint64_t c = todo.back();
    todo.pop_back();
    std::vector<std::uint64_t> entries;
    if (std::uint32_t e = childrenGet(t, LK_RUN_SEQ, c, &entries)) return e;
    for (std::uint64_t entry : entries) {
      if (kindOf(entry) == OK_PROC_GROUP) {
        todo.push_back(entry);
        continue;
      }
      std::uint64_t runs = 0;
      // An element stands for the object it runs, which is its parent by LK_PROC_SEQ_ELEM. Objects
      // that are not blocks have no parameters to examine here.
      if (std::uint32_t e = parentGet(t, LK_PROC_SEQ_ELEM, entry, &runs)) return e;
      if (kindOf(runs) != OK_BLOCK) continue;
      // Fresh vectors for each block are enough, because only whether something was found matters.
      // The first hit sets *has, which leaves this loop and then ends the outer one through its
      // condition.
      std::vector<std::uint64_t> conns, far;
      if (std::uint32_t e = ikOfBlock(t, runs, &conns, &far)) return e;
      if (!conns.empty()) {
        *has = true;
        break;
      }
    }
  }
  return 0;
}

// Marks the far blocks of the connections still there as changed.
std::uint32_t ikTouch(std::uint16_t t, std::int32_t count, const void* listA, const void* listB) {
  // Refused before the casts below, where a negative count would become a very large unsigned one.
  if (count < 0) return RES_INVALID_VALUE;
  std::vector<std::uint64_t> connections, far;
  // Both lists must hold at least count ids. Checking this up front lets the loop index far with
  // the positions of connections.
  if (std::uint32_t e = idsOf(listA, static_cast<std::uint32_t>(count), &connections)) return e;
  if (std::uint32_t e = idsOf(listB, static_cast<std::uint32_t>(count), &far)) return e;
  for (std::size_t i = 0; i < connections.size(); ++i) {
    // An end or far parameter that went with a deleted block marks nothing.
    if (kindOf(connections[i]) != OK_IK_CONNECTION || kindOf(far[i]) != OK_PARA) continue;
    std::uint64_t block = far[i];
    // The far parameter may be an element of a structured parameter, so the climb goes on until it
    // leaves the parameters: element, parameter, block takes two steps. The limit of 64 ends it
    // even if the content links should form a ring, and the entry is then passed over.
    for (int depth = 0; depth < 64 && kindOf(block) == OK_PARA; ++depth)
      if (std::uint32_t e = parentGet(t, LK_CONTENT, block, &block)) return e;
    if (kindOf(block) != OK_BLOCK) continue;
    // The stamping is done per connection, so a block at the far end of two connections is updated
    // twice.
    if (std::uint32_t e = eid(srv_TimestampUpdate(t, block, 1, 0))) return e;
  }
  return 0;
}

// The position record's insert mode.
std::uint32_t insertModeOf(const void* position, std::int32_t* mode) {
  if (!position) return TMS_BAD_ARGUMENT;
  SrvRunSeqPosition p;
  // Copied out instead of read through a cast pointer, so the caller's buffer needs no particular
  // alignment.
  std::memcpy(&p, position, sizeof p);
  // The same two modes that placeGet knows, refused here before a transaction is opened.
  if (p.insertMode != 1 && p.insertMode != 2) return RES_INVALID_VALUE;
  *mode = p.insertMode;
  return 0;
}

// Makes the element of object in task at a position, after the checks.
std::uint32_t createAt(std::uint16_t t, std::uint64_t object, std::uint64_t cpu, std::int32_t mode, std::uint64_t task,
                       std::uint64_t first, std::uint64_t second, std::uint64_t* element) {
  *element = 0;
  // The checks from here to placeGet only read. elementMake at the end is the first write, so a
  // refused position leaves nothing behind.
  if (kindOf(task) != OK_AS_TASK) return RES_NOT_AS_TASK;
  std::uint64_t runs = 0;
  // Elements hang under the object found here, which need not be the id the caller passed. The
  // program and duplicate checks below therefore use runs.
  if (std::uint32_t e = runObjectGet(t, object, &runs)) return e;
  std::uint64_t program = 0, own = 0;
  if (std::uint32_t e = sameProgram(t, task, cpu, &program)) return e;
  if (std::uint32_t e = programOfGet(t, runs, &own)) return e;
  // program is never 0 at this point because sameProgram refuses that, so an object outside a
  // program is refused here too.
  if (own != program) return RES_WRONG_CONTAINER;
  std::uint64_t there = 0;
  // An object may stand in a task once, wherever in it. An element in a nested group blocks a new
  // one directly in the task.
  if (std::uint32_t e = elementInTaskGet(t, runs, task, &there)) return e;
  if (there) return SRV_RUN_ALREADY_IN_TASK;
  std::uint64_t parent = 0, after = 0;
  if (std::uint32_t e = placeGet(t, task, mode, first, second, &parent, &after)) return e;
  return elementMake(t, runs, program, parent, after, element);
}

// Deletes an element with its mapping objects.
std::uint32_t elementDelete(std::uint16_t t, std::uint64_t element) {
  if (kindOf(element) != OK_PROC_SEQ_ELEM) return RES_WRONG_KIND;
  // The mapping objects are found through the element, so they are listed and deleted while it
  // still exists.
  std::vector<std::uint64_t> mappings;
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, element, &mappings)) return e;
  for (std::uint64_t m : mappings)
    if (std::uint32_t e = eid(tms_ObjectDelete(t, m))) return e;
  return eid(tms_ObjectDelete(t, element));
}

// Makes a group of the program from a create record and places it at the end
// of task.
std::uint32_t groupFromRecord(std::uint16_t t, std::uint64_t task, const void* record, std::uint64_t* group) {
  std::uint64_t made = 0;
  // Creation and linking are two steps, so the caller needs an open transaction: if the link
  // fails, returning without commit() keeps the unplaced group from being committed.
  std::uint32_t e = eid(srv_ProcGroupCreate(t, task, record, &made));
  if (e) return e;
  // A predecessor of 0 appends at the end of the list. The start is expressed differently, by
  // naming the parent itself, as placeGet does.
  if (std::uint32_t f = eid(tms_PcLinkInsert(t, LK_RUN_SEQ, made, 0, task, 0))) return f;
  *group = made;
  return 0;
}

// A task or group that goes away takes with it the insertion positions that
// name it: the CPU's default position and the run-sequence pointer are
// cleared, so that a later insertion does not aim at a deleted container.
std::uint32_t positionsForget(std::uint16_t t, std::uint64_t program, std::uint64_t gone) {
  if (!program) return 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, program, OK_PROGRAM, prog::kSize, &r)) return e;
  std::uint64_t names[3] = {};
  // The three 64-bit ids lie at bytes 8 to 31 of the stored default position. Copying them avoids
  // an assumption about the alignment of the record.
  std::memcpy(names, prog::groupPosDefault.get(r) + 8, sizeof names);
  const bool inDefault = names[0] == gone || names[1] == gone || names[2] == gone;
  // The pointer fields count only while the set flag is on. The object field is not compared,
  // since gone is a task or a group acting as container.
  const bool inPointer = prog::runSeqPtrSet.get(r) &&
                         (prog::runSeqPtrTask.get(r) == gone || prog::runSeqPtrContainer.get(r) == gone);
  // The record is opened for writing only if a position really names the deleted object, so other
  // deletions leave the program record untouched.
  if (!inDefault && !inPointer) return 0;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, program, OK_PROGRAM, prog::kSize, &w)) return e;
  // The whole default position is zeroed even if just one of its ids matched, because the
  // remaining ids describe a place that depends on it.
  if (inDefault) std::memset(prog::groupPosDefault.at(w), 0, SRV_GROUP_POS_DEFAULT_SIZE);
  // The two positions are handled independently, as one deletion can hit both. With the flag at 0,
  // srv_RunSeqPtrGet answers SRV_RUN_NO_POINTER again.
  if (inPointer) {
    prog::runSeqPtrTask.set(w, 0);
    prog::runSeqPtrContainer.set(w, 0);
    prog::runSeqPtrObject.set(w, 0);
    prog::runSeqPtrSet.set(w, 0);
  }
  return 0;
}

// srv_IsManagedJix's function id, numbered among the element sets' (charts/eleset.cpp).
constexpr std::int32_t F_MANAGED_JIX = 0xE0845;
namespace jb = rec::jix_body;

}  // namespace

extern "C" {

// ---- Groups and tasks -----------------------------------------------------

uint64_t srv_ProcGroupDelete(uint16_t t, uint64_t group, uint64_t* container) {
  // Deletes an empty group and reports in *container where it stood. Everything needed later,
  // namely the name, program, place and managed links, is read first, because it cannot be looked
  // up once the group is gone.
  MORRIN_INJECT("srv_ProcGroupDelete", F_GROUP_DELETE);
  if (container) *container = 0;
  if (kindOf(group) != OK_PROC_GROUP) return answer(RES_NOT_PROC_GROUP, F_GROUP_DELETE);
  std::vector<std::uint64_t> entries;
  if (std::uint32_t e = childrenGet(t, LK_RUN_SEQ, group, &entries)) return answer(e, F_GROUP_DELETE);
  // Entries are never deleted along with their group. The caller has to move or delete them first.
  if (!entries.empty()) return answer(SRV_RUN_NOT_EMPTY, F_GROUP_DELETE);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, group, OK_PROC_GROUP, runseqEditPg::kSize, &r)) return answer(e, F_GROUP_DELETE);
  // Copied into a string, because the name index is updated after other writes and r points into
  // record storage.
  std::string name(runseqEditPg::name.raw(r), runseqEditPg::name.length(r));
  std::uint64_t program = 0, home = 0, root = 0, body = 0;
  if (std::uint32_t e = programOfGet(t, group, &program)) return answer(e, F_GROUP_DELETE);
  if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, group, &home)) return answer(e, F_GROUP_DELETE);
  // For a group outside managed charts root and body stay 0, and the repair of the chart's root
  // below is skipped.
  if (std::uint32_t e = managedOf(t, group, &root, &body)) return answer(e, F_GROUP_DELETE);
  std::vector<std::uint64_t> below, further;
  if (std::uint32_t e = childrenGet(t, LK_MANAGED_SUBGROUP, group, &below)) return answer(e, F_GROUP_DELETE);
  if (std::uint32_t e = childrenGet(t, LK_MANAGED_GROUP, group, &further)) return answer(e, F_GROUP_DELETE);

  // Up to here nothing was written. From here on, an error return leaves without commit().
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_GROUP_DELETE);
  // The groups below it go with their structure to the place it leaves.
  for (std::uint64_t g : below)
    if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_MANAGED_SUBGROUP, g, nullptr))) return answer(e, F_GROUP_DELETE);
  // The deleted group was the chart's root, so the chart needs another one. With further groups
  // F1, F2 and F3, F1 becomes the root and F2 and F3 are hung under it in their old order. Without
  // further groups the body keeps no root, and srv_JixProcGroupIdGet answers
  // SRV_RUN_NO_CHART_GROUP.
  if (group == root && root) {
    // The first further group becomes the chart's root, the others its further groups.
    if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_MANAGED_ROOT_GROUP, body, 0))) return answer(e, F_GROUP_DELETE);
    // All further groups are unhooked from the old root first, including the one about to be
    // promoted, since a root must not itself hang under another group.
    for (std::uint64_t g : further)
      if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_MANAGED_GROUP, g, nullptr))) return answer(e, F_GROUP_DELETE);
    if (!further.empty()) {
      if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_MANAGED_ROOT_GROUP, body, further.front())))
        return answer(e, F_GROUP_DELETE);
      // Starts at 1 because entry 0 is the new root. Inserting with predecessor 0 appends, which
      // keeps the order.
      for (std::size_t i = 1; i < further.size(); ++i)
        if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_MANAGED_GROUP, further[i], 0, further.front(), 0)))
          return answer(e, F_GROUP_DELETE);
    }
  }
  // A group without a blob is ordinary, so RES_NO_BLOB is let through while other errors stop the
  // deletion.
  std::uint32_t b = eid(srv_BlobDelete(n.t(), group));
  if (b && b != RES_NO_BLOB) return answer(b, F_GROUP_DELETE);
  if (std::uint32_t e = positionsForget(n.t(), program, group)) return answer(e, F_GROUP_DELETE);
  // The index entry goes in the same transaction as the object. Otherwise the name would still
  // lead to a group that no longer exists.
  if (std::uint32_t e = nameIndexRemove(n.t(), OK_PROC_GROUP, program, name, group)) return answer(e, F_GROUP_DELETE);
  if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), group))) return answer(e, F_GROUP_DELETE);
  if (std::uint32_t e = n.commit()) return answer(e, F_GROUP_DELETE);
  // Set after the commit, so a caller sees a container only if the group is really gone.
  if (container) *container = home;
  // For a group of a managed chart the answer is nonzero although the deletion has been committed.
  // Callers must treat SRV_RUN_MANAGED_GROUP as a notice here, not as a failure.
  return root ? answer(SRV_RUN_MANAGED_GROUP, F_GROUP_DELETE) : 0;
}

// Deletes an empty task together with what refers to it: its mapping objects, the CPU's default
// task, the stored insertion positions and the name index entry. The object itself goes last, and
// all of it shares one transaction.
uint64_t srv_AsTaskDelete(uint16_t t, uint64_t task) {
  MORRIN_INJECT("srv_AsTaskDelete", F_TASK_DELETE);
  const void* r = nullptr;
  if (kindOf(task) != OK_AS_TASK) return answer(RES_NOT_AS_TASK, F_TASK_DELETE);
  if (std::uint32_t e = readRec(t, task, OK_AS_TASK, rec::as_task::kSize, &r)) return answer(e, F_TASK_DELETE);
  // Taken as a copy for the same reason as in srv_ProcGroupDelete: the name is needed after
  // records have been written.
  std::string name(rec::as_task::name.raw(r), rec::as_task::name.length(r));
  std::vector<std::uint64_t> entries, mappings;
  if (std::uint32_t e = childrenGet(t, LK_RUN_SEQ, task, &entries)) return answer(e, F_TASK_DELETE);
  // As with groups, a task that still has entries is refused and its contents are left alone.
  if (!entries.empty()) return answer(SRV_RUN_NOT_EMPTY, F_TASK_DELETE);
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, task, &mappings)) return answer(e, F_TASK_DELETE);
  std::uint64_t program = 0, cpu = 0;
  if (std::uint32_t e = programOfGet(t, task, &program)) return answer(e, F_TASK_DELETE);
  if (std::uint32_t e = cpuGet(t, task, &cpu)) return answer(e, F_TASK_DELETE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_TASK_DELETE);
  for (std::uint64_t m : mappings)
    if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), m))) return answer(e, F_TASK_DELETE);
  // A task whose owner is not a CPU has no default task to correct, so this step is passed over.
  if (kindOf(cpu) == OK_CPU) {
    const void* c = nullptr;
    if (std::uint32_t e = readRec(n.t(), cpu, OK_CPU, rec::cpu::kSize, &c)) return answer(e, F_TASK_DELETE);
    // The CPU's default is cleared only if it names this task. The position belongs to that
    // default and is cleared with it.
    if (rec::cpu::defaultTask.get(c) == task) {
      void* w = nullptr;
      if (std::uint32_t e = writeRec(n.t(), cpu, OK_CPU, rec::cpu::kSize, &w)) return answer(e, F_TASK_DELETE);
      rec::cpu::defaultTask.set(w, 0);
      rec::cpu::defaultPosition.set(w, 0);
    }
  }
  if (std::uint32_t e = positionsForget(n.t(), program, task)) return answer(e, F_TASK_DELETE);
  if (std::uint32_t e = nameIndexRemove(n.t(), OK_AS_TASK, program, name, task)) return answer(e, F_TASK_DELETE);
  if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), task))) return answer(e, F_TASK_DELETE);
  return answer(n.commit(), F_TASK_DELETE);
}

// ---- Resources of a CPU ---------------------------------------------------

uint64_t srv_ResrcSet(uint16_t t, uint64_t object, int32_t kind, const void* record) {
  // Stores the caller's default position in the program record. SRV_GROUP_POS_DEFAULT_SIZE bytes
  // are copied as they come, so record must be at least that long, and the ids in it are not
  // checked against the run sequence.
  MORRIN_INJECT("srv_ResrcSet", F_RESRC_SET);
  if (!record) return answer(TMS_BAD_ARGUMENT, F_RESRC_SET);
  if (kind != SRV_RESOURCE_GROUP_POS_DEFAULT) return answer(RES_INVALID_VALUE, F_RESRC_SET);
  std::uint64_t program = 0;
  // object may be anything that leads to a program, not just the CPU. If there is none, the answer
  // is RES_NOT_CPU.
  if (std::uint32_t e = programOfGet(t, object, &program)) return answer(e, F_RESRC_SET);
  if (!program) return answer(RES_NOT_CPU, F_RESRC_SET);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, program, OK_PROGRAM, prog::kSize, &w)) return answer(e, F_RESRC_SET);
  std::memcpy(prog::groupPosDefault.at(w), record, SRV_GROUP_POS_DEFAULT_SIZE);
  return 0;
}

// Reads back what srv_ResrcSet stored. A position never set, or cleared by positionsForget, comes
// back as stored, without a separate error.
uint64_t srv_ResrcGet(uint16_t t, uint64_t object, int32_t kind, void* record) {
  MORRIN_INJECT("srv_ResrcGet", F_RESRC_GET);
  if (!record) return answer(TMS_BAD_ARGUMENT, F_RESRC_GET);
  if (kind != SRV_RESOURCE_GROUP_POS_DEFAULT) return answer(RES_INVALID_VALUE, F_RESRC_GET);
  // Zeroed before the lookups, so a failure after this point leaves the caller with an empty
  // position. The two argument checks above leave the buffer as it was.
  std::memset(record, 0, SRV_GROUP_POS_DEFAULT_SIZE);
  std::uint64_t program = 0;
  if (std::uint32_t e = programOfGet(t, object, &program)) return answer(e, F_RESRC_GET);
  if (!program) return answer(RES_NOT_CPU, F_RESRC_GET);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, program, OK_PROGRAM, prog::kSize, &r)) return answer(e, F_RESRC_GET);
  std::memcpy(record, prog::groupPosDefault.get(r), SRV_GROUP_POS_DEFAULT_SIZE);
  return 0;
}

// Sets the insertion pointer of the program that holds task first. second is the container, either
// the task itself or a group directly in it, and third is an object or 0.
uint64_t srv_RunSeqPtrSet(uint16_t t, uint64_t first, uint64_t second, uint64_t third) {
  MORRIN_INJECT("srv_RunSeqPtrSet", F_PTR_SET);
  if (kindOf(first) != OK_AS_TASK) return answer(RES_NOT_AS_TASK, F_PTR_SET);
  if (second != first) {
    std::uint64_t up = 0;
    if (kindOf(second) != OK_PROC_GROUP) return answer(RES_WRONG_CONTAINER, F_PTR_SET);
    if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, second, &up)) return answer(e, F_PTR_SET);
    // Only the direct parent is compared, so a group nested in another group is refused here
    // although placeGet would accept it as a position.
    if (up != first) return answer(RES_WRONG_CONTAINER, F_PTR_SET);
  }
  // third needs to exist but may be of a kind of its own; whether it stands in the container is
  // not examined.
  if (third && kindOf(third) == OK_NONE) return answer(RES_NOT_FOUND, F_PTR_SET);
  std::uint64_t program = 0;
  if (std::uint32_t e = programOfGet(t, first, &program)) return answer(e, F_PTR_SET);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, program, OK_PROGRAM, prog::kSize, &w)) return answer(e, F_PTR_SET);
  prog::runSeqPtrTask.set(w, first);
  prog::runSeqPtrContainer.set(w, second);
  prog::runSeqPtrObject.set(w, third);
  // The flag makes the three ids valid. positionsForget and srv_RunSeqPtrGet ignore them while it
  // is 0.
  prog::runSeqPtrSet.set(w, 1);
  return 0;
}

// Returns the pointer set by srv_RunSeqPtrSet. The three outputs are written together on success
// and left untouched on errors, and owner may be any object that leads to the program.
uint64_t srv_RunSeqPtrGet(uint16_t t, uint64_t owner, uint64_t* first, uint64_t* second, uint64_t* third,
                          int32_t flag) {
  MORRIN_INJECT("srv_RunSeqPtrGet", F_RUNSEQ_EDIT_PTR_GET);
  if (!first || !second || !third) return answer(TMS_BAD_ARGUMENT, F_RUNSEQ_EDIT_PTR_GET);
  if (flag != 0) return answer(RES_INVALID_VALUE, F_RUNSEQ_EDIT_PTR_GET);
  std::uint64_t program = 0;
  if (std::uint32_t e = programOfGet(t, owner, &program)) return answer(e, F_RUNSEQ_EDIT_PTR_GET);
  // A missing program and a pointer that was not set give the same answer, so callers have one
  // case to handle.
  if (!program) return answer(SRV_RUN_NO_POINTER, F_RUNSEQ_EDIT_PTR_GET);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, program, OK_PROGRAM, prog::kSize, &r)) return answer(e, F_RUNSEQ_EDIT_PTR_GET);
  if (!prog::runSeqPtrSet.get(r)) return answer(SRV_RUN_NO_POINTER, F_RUNSEQ_EDIT_PTR_GET);
  *first = prog::runSeqPtrTask.get(r);
  *second = prog::runSeqPtrContainer.get(r);
  *third = prog::runSeqPtrObject.get(r);
  return 0;
}

// ---- Elements -------------------------------------------------------------

uint64_t srv_ProcSeqElemCreate(uint16_t t, uint64_t object, uint64_t cpu, const void* position, uint64_t* task,
                               uint64_t* first, uint64_t* second, uint64_t* element) {
  // Makes an element at the position given by the record's insert mode and the ids in *task,
  // *first and *second. Those three are pointers but are only read here. *element becomes nonzero
  // only after the commit.
  MORRIN_INJECT("srv_ProcSeqElemCreate", F_RUNSEQ_EDIT_CREATE);
  if (!task || !first || !second || !element) return answer(TMS_BAD_ARGUMENT, F_RUNSEQ_EDIT_CREATE);
  *element = 0;
  std::int32_t mode = 0;
  if (std::uint32_t e = insertModeOf(position, &mode)) return answer(e, F_RUNSEQ_EDIT_CREATE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_RUNSEQ_EDIT_CREATE);
  std::uint64_t made = 0;
  if (std::uint32_t e = createAt(n.t(), object, cpu, mode, *task, *first, *second, &made))
    return answer(e, F_RUNSEQ_EDIT_CREATE);
  // Called once the element stands in the list and before the commit, so that both changes take
  // effect together or not at all.
  if (std::uint32_t e = commConfigFollow(n.t(), *task)) return answer(e, F_RUNSEQ_EDIT_CREATE);
  if (std::uint32_t e = n.commit()) return answer(e, F_RUNSEQ_EDIT_CREATE);
  *element = made;
  return 0;
}

// Like srv_ProcSeqElemCreate, with two additions: a task of 0 selects the program's first task,
// and a block of a managed chart can be put into its chart's group, which is added to the task
// when needed. a, b and groupFlag have no influence.
uint64_t srv_ProcSeqElemCreateV8_2(uint16_t t, uint64_t object, uint64_t cpu, const void* position,
                                   int32_t managed, uint64_t task, uint64_t first, uint64_t* second,
                                   uint64_t* element, uint64_t* unused, int32_t a, int32_t b, int32_t groupFlag) {
  MORRIN_INJECT("srv_ProcSeqElemCreateV8_2", F_CREATE_V8_2);
  (void)a, (void)b, (void)groupFlag;
  if (!second || !element) return answer(TMS_BAD_ARGUMENT, F_CREATE_V8_2);
  *element = 0;
  if (unused) *unused = 0;
  std::int32_t mode = 0;
  if (std::uint32_t e = insertModeOf(position, &mode)) return answer(e, F_CREATE_V8_2);
  if (!task) {
    // No task named: the program's first one, as srv_ProcSeqElemCreateV6_0
    // places an element without container.
    std::uint64_t program = 0;
    // The program comes from cpu, as there is no task to derive it from. createAt still checks
    // that cpu and the chosen task belong together.
    if (std::uint32_t e = programOfGet(t, cpu, &program)) return answer(e, F_CREATE_V8_2);
    if (!program) return answer(RES_WRONG_CONTAINER, F_CREATE_V8_2);
    if (std::uint32_t e = defaultTaskGet(t, program, &task)) return answer(e, F_CREATE_V8_2);
  }
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_CREATE_V8_2);
  std::uint64_t group = first;
  // Applies only in mode 2 without a named group, since mode 2 needs a group and the chart can
  // supply it. A group named by the caller in first is used as it is.
  if (managed == 1 && mode == 2 && !first && kindOf(object) == OK_BLOCK) {
    // The block goes into its managed chart's group in the task.
    std::uint64_t body = 0;
    if (std::uint32_t e = parentGet(n.t(), LK_CONTENT, object, &body)) return answer(e, F_CREATE_V8_2);
    std::uint8_t stamp[6] = {};
    if (std::uint32_t e = eid(tms_TimeStampGet(stamp))) return answer(e, F_CREATE_V8_2);
    // Replaces the empty group id with the chart's group, which createAt then receives as first.
    // The call runs in the same transaction as the element, so a failure there does not commit a
    // group without its block.
    if (std::uint32_t e = eid(srv_JixProcGroupAdd(n.t(), body, task, 0, stamp, &group))) return answer(e, F_CREATE_V8_2);
  }
  std::uint64_t made = 0;
  if (std::uint32_t e = createAt(n.t(), object, cpu, mode, task, group, *second, &made)) return answer(e, F_CREATE_V8_2);
  if (std::uint32_t e = commConfigFollow(n.t(), task)) return answer(e, F_CREATE_V8_2);
  if (std::uint32_t e = n.commit()) return answer(e, F_CREATE_V8_2);
  *element = made;
  // Despite its name this output carries a result: the group the element went into in mode 2,
  // whether named or taken from the chart. In mode 1 it stays 0.
  if (unused && mode == 2) *unused = group;
  return 0;
}

// Deletes one element and its mapping objects. a and b have no influence.
uint64_t srv_ProcSeqElemDelete(uint16_t t, uint64_t element, int32_t a, int32_t b) {
  MORRIN_INJECT("srv_ProcSeqElemDelete", F_RUNSEQ_EDIT_DELETE);
  (void)a, (void)b;
  std::uint64_t program = 0;
  // The program has to be found before the deletion, because the element is the only way to it.
  // For an id of another kind it stays 0, but elementDelete then refuses with RES_WRONG_KIND
  // before it is used.
  if (kindOf(element) == OK_PROC_SEQ_ELEM)
    if (std::uint32_t e = programOfGet(t, element, &program)) return answer(e, F_RUNSEQ_EDIT_DELETE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_RUNSEQ_EDIT_DELETE);
  if (std::uint32_t e = elementDelete(n.t(), element)) return answer(e, F_RUNSEQ_EDIT_DELETE);
  if (std::uint32_t e = commConfigFollow(n.t(), program)) return answer(e, F_RUNSEQ_EDIT_DELETE);
  return answer(n.commit(), F_RUNSEQ_EDIT_DELETE);
}

// Tells whether an object stands in a run sequence at all, in whichever task. If it has several
// elements, the first in the object's list is returned, so callers interested in one task need
// srv_AsTaskCheck.
uint64_t srv_RunSeqElemIsAttached(uint16_t t, uint64_t object, uint64_t* element, int32_t a, int32_t b) {
  MORRIN_INJECT("srv_RunSeqElemIsAttached", F_ATTACHED);
  (void)a, (void)b;
  if (element) *element = 0;
  std::uint64_t runs = 0;
  if (std::uint32_t e = runObjectGet(t, object, &runs)) return answer(e, F_ATTACHED);
  std::vector<std::uint64_t> elements;
  if (std::uint32_t e = childrenGet(t, LK_PROC_SEQ_ELEM, runs, &elements)) return answer(e, F_ATTACHED);
  if (elements.empty()) return answer(SRV_RUN_NOT_ATTACHED, F_ATTACHED);
  if (element) *element = elements.front();
  return 0;
}

// Tells whether entry stands in task, directly or in nested groups. "Not in the task" is a
// successful answer with *inTask at 0; errors are kept for bad arguments and failed reads.
uint64_t srv_AsTaskCheck(uint16_t t, uint64_t entry, uint64_t task, int32_t* inTask, uint64_t* element) {
  MORRIN_INJECT("srv_AsTaskCheck", F_TASK_CHECK);
  if (!inTask) return answer(TMS_BAD_ARGUMENT, F_TASK_CHECK);
  *inTask = 0;
  if (element) *element = 0;
  if (kindOf(task) != OK_AS_TASK) return answer(RES_NOT_AS_TASK, F_TASK_CHECK);
  std::uint64_t found = 0;
  switch (kindOf(entry)) {
    case OK_PROC_GROUP:
    // Groups and elements have a place of their own in the tree, so it is enough to climb from
    // them, and *element returns the entry itself.
    case OK_PROC_SEQ_ELEM: {
      std::uint64_t home = 0;
      if (std::uint32_t e = taskOfGet(t, entry, &home)) return answer(e, F_TASK_CHECK);
      if (home == task) found = entry;
      break;
    }
    // Other ids name an object that may run in several tasks. Its elements are searched, and
    // *element returns the one in this task.
    default: {
      std::uint64_t runs = 0;
      if (std::uint32_t e = runObjectGet(t, entry, &runs)) return answer(e, F_TASK_CHECK);
      if (std::uint32_t e = elementInTaskGet(t, runs, task, &found)) return answer(e, F_TASK_CHECK);
    }
  }
  *inTask = found ? 1 : 0;
  if (element) *element = found;
  return 0;
}

// Marks the tasks affected by a change of an object's list attributes. An element stands for
// itself, while an object standing in tasks A and B has both marked.
uint64_t srv_TaskListElemAttrChange(uint16_t t, uint64_t object) {
  MORRIN_INJECT("srv_TaskListElemAttrChange", F_LIST_CHANGE);
  std::vector<std::uint64_t> elements;
  if (kindOf(object) == OK_PROC_SEQ_ELEM) {
    elements.push_back(object);
  } else {
    std::uint64_t runs = 0;
    if (std::uint32_t e = runObjectGet(t, object, &runs)) return answer(e, F_LIST_CHANGE);
    if (std::uint32_t e = childrenGet(t, LK_PROC_SEQ_ELEM, runs, &elements)) return answer(e, F_LIST_CHANGE);
  }
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_LIST_CHANGE);
  for (std::uint64_t el : elements) {
    std::uint64_t task = 0;
    if (std::uint32_t e = taskOfGet(n.t(), el, &task)) return answer(e, F_LIST_CHANGE);
    // An element that is in no task has nothing to mark and is passed over without an error.
    if (task)
      if (std::uint32_t e = eid(srv_LastTaskElementUpdate(n.t(), task))) return answer(e, F_LIST_CHANGE);
  }
  return answer(n.commit(), F_LIST_CHANGE);
}

// Places a group directly in a task, or moves it there if it already stands somewhere. The pointer
// arguments are read but not changed.
uint64_t srv_ObjectAsTaskLinkInsert(uint16_t t, uint64_t* group, int32_t* insertMode, uint64_t* task,
                                    uint64_t* first, uint64_t* second) {
  MORRIN_INJECT("srv_ObjectAsTaskLinkInsert", F_LINK_INSERT);
  if (!group || !insertMode || !task || !first || !second) return answer(TMS_BAD_ARGUMENT, F_LINK_INSERT);
  if (kindOf(*group) != OK_PROC_GROUP) return answer(RES_NOT_PROC_GROUP, F_LINK_INSERT);
  if (kindOf(*task) != OK_AS_TASK) return answer(RES_NOT_AS_TASK, F_LINK_INSERT);
  std::uint64_t program = 0;
  if (std::uint32_t e = sameProgram(t, *group, *task, &program)) return answer(e, F_LINK_INSERT);
  std::uint64_t parent = 0, after = 0;
  if (std::uint32_t e = placeGet(t, *task, *insertMode, *first, *second, &parent, &after)) return answer(e, F_LINK_INSERT);
  // A parent other than the task comes from mode 2, which would nest the group and is refused. A
  // group following itself is refused too, because it is unlinked first and would no longer be
  // there as a predecessor.
  if (parent != *task || after == *group) return answer(RES_WRONG_CONTAINER, F_LINK_INSERT);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_LINK_INSERT);
  std::uint64_t home = 0;
  // A group may not stand in a run sequence yet, in which case there is no link to remove before
  // the insertion.
  if (std::uint32_t e = parentGet(n.t(), LK_RUN_SEQ, *group, &home)) return answer(e, F_LINK_INSERT);
  if (home)
    if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_RUN_SEQ, *group, nullptr))) return answer(e, F_LINK_INSERT);
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_RUN_SEQ, *group, after, parent, 0))) return answer(e, F_LINK_INSERT);
  if (std::uint32_t e = commConfigFollow(n.t(), program)) return answer(e, F_LINK_INSERT);
  return answer(n.commit(), F_LINK_INSERT);
}

// Copies the blob of one object to another. A source without a blob counts as success and leaves
// the target as it is.
uint64_t srv_BlobCopy(uint16_t t, uint64_t from, uint64_t to) {
  MORRIN_INJECT("srv_BlobCopy", F_BLOB_COPY);
  std::size_t length = 0;
  // The length is asked for first to size the buffer, and srv_BlobGet then receives it again, so
  // the copy is made with the length of what was read.
  std::uint32_t e = eid(srv_BlobLengthGet(t, from, &length));
  if (e == RES_NO_BLOB) return 0;
  if (e) return answer(e, F_BLOB_COPY);
  std::vector<std::uint8_t> data(length);
  if (std::uint32_t f = eid(srv_BlobGet(t, from, data.data(), data.size(), &length))) return answer(f, F_BLOB_COPY);
  return answer(eid(srv_BlobCreate(t, to, data.data(), length)), F_BLOB_COPY);
}

// ---- Moving and copying lists of entries ----------------------------------

uint64_t srv_ProcSeqElemMoveCheck(uint16_t t, uint64_t target, uint64_t first, uint16_t count, const void* list,
                                  int32_t* groupFlag, void* stamp, uint64_t* body, uint64_t sourceTask) {
  // Checks whether the listed entries can leave sourceTask, changing nothing. It also proposes,
  // through *groupFlag, *body and the 6-byte stamp, that they move as the group of one chart,
  // which holds when they are all blocks of a single chart body, no first is given and the tasks
  // differ.
  MORRIN_INJECT("srv_ProcSeqElemMoveCheck", F_RUNSEQ_EDIT_MOVE_CHECK);
  if (!groupFlag || !stamp || !body) return answer(TMS_BAD_ARGUMENT, F_RUNSEQ_EDIT_MOVE_CHECK);
  *groupFlag = 0;
  *body = 0;
  std::memset(stamp, 0, 6);
  if (kindOf(target) != OK_AS_TASK || kindOf(sourceTask) != OK_AS_TASK)
    return answer(RES_NOT_AS_TASK, F_RUNSEQ_EDIT_MOVE_CHECK);
  std::vector<std::uint64_t> ids;
  if (std::uint32_t e = idsOf(list, count, &ids)) return answer(e, F_RUNSEQ_EDIT_MOVE_CHECK);
  std::uint64_t chartBody = 0;
  // An empty list has no chart, so it must not start as a candidate.
  bool oneChart = !ids.empty();
  for (std::uint64_t id : ids) {
    // An entry cannot be its own predecessor or target group, and an id of 0 names nothing.
    if (!id || id == first) return answer(SRV_RUN_MOVE_REFUSED, F_RUNSEQ_EDIT_MOVE_CHECK);
    std::int32_t in = 0;
    if (std::uint32_t e = eid(srv_AsTaskCheck(t, id, sourceTask, &in, nullptr)))
      return answer(e, F_RUNSEQ_EDIT_MOVE_CHECK);
    if (!in) return answer(SRV_RUN_MOVE_REFUSED, F_RUNSEQ_EDIT_MOVE_CHECK);
    std::uint64_t b = 0;
    if (kindOf(id) == OK_BLOCK)
      if (std::uint32_t e = parentGet(t, LK_CONTENT, id, &b)) return answer(e, F_RUNSEQ_EDIT_MOVE_CHECK);
    // b stays 0 for anything but a block, which rules out the chart proposal. Bodies 10 and 10
    // keep it, while 10 and 20 drop it at the second id. Once dropped it does not return, even if
    // later blocks match again.
    if (kindOf(b) != OK_JIX_BODY || (chartBody && b != chartBody)) oneChart = false;
    chartBody = b;
  }
  if (oneChart && !first && sourceTask != target) {
    *groupFlag = 1;
    *body = chartBody;
    // The stamp is taken only when the proposal is made; otherwise the caller keeps the zeros set
    // above.
    if (std::uint32_t e = eid(tms_TimeStampGet(stamp))) return answer(e, F_RUNSEQ_EDIT_MOVE_CHECK);
  }
  return 0;
}

// Moves the listed entries, in list order, from the task of source to a position in target. source
// may also be a group or element, as taskOfGet finds the task. Both tasks must belong to one
// program.
uint64_t srv_ProcSeqElemMoveMany(uint16_t t, uint64_t source, uint64_t target, uint64_t first, uint64_t second,
                                 int32_t* insertMode, uint16_t count, const void* list) {
  MORRIN_INJECT("srv_ProcSeqElemMoveMany", F_MOVE_MANY);
  if (!insertMode) return answer(TMS_BAD_ARGUMENT, F_MOVE_MANY);
  std::uint64_t sourceTask = 0;
  if (std::uint32_t e = taskOfGet(t, source, &sourceTask)) return answer(e, F_MOVE_MANY);
  if (!sourceTask) return answer(RES_WRONG_CONTAINER, F_MOVE_MANY);
  if (kindOf(target) != OK_AS_TASK) return answer(RES_NOT_AS_TASK, F_MOVE_MANY);
  std::vector<std::uint64_t> ids;
  if (std::uint32_t e = idsOf(list, count, &ids)) return answer(e, F_MOVE_MANY);
  // An empty list is answered with SRV_WALK_END instead of plain success, so callers must expect
  // that code.
  if (ids.empty()) return answer(SRV_WALK_END, F_MOVE_MANY);
  std::uint64_t program = 0;
  if (std::uint32_t e = sameProgram(t, sourceTask, target, &program)) return answer(e, F_MOVE_MANY);
  std::uint64_t parent = 0, after = 0;
  // The position is resolved once, before the moves. after then serves as the running predecessor.
  if (std::uint32_t e = placeGet(t, target, *insertMode, first, second, &parent, &after)) return answer(e, F_MOVE_MANY);
  // The entries as they stand in the source, checked before anything moves.
  std::vector<std::uint64_t> entries;
  for (std::uint64_t id : ids) {
    if (!id || id == first || (*insertMode == 2 && id == second)) return answer(SRV_RUN_MOVE_REFUSED, F_MOVE_MANY);
    std::uint64_t entry = 0;
    // Groups and elements are taken as they are. Other ids name an object, whose element in the
    // source task is looked up.
    if (kindOf(id) == OK_PROC_GROUP || kindOf(id) == OK_PROC_SEQ_ELEM) {
      entry = id;
    } else {
      std::uint64_t runs = 0;
      if (std::uint32_t e = runObjectGet(t, id, &runs)) return answer(e, F_MOVE_MANY);
      if (std::uint32_t e = elementInTaskGet(t, runs, sourceTask, &entry)) return answer(e, F_MOVE_MANY);
    }
    std::uint64_t home = 0;
    if (entry)
      if (std::uint32_t e = taskOfGet(t, entry, &home)) return answer(e, F_MOVE_MANY);
    if (!entry || home != sourceTask) return answer(SRV_RUN_MOVE_REFUSED, F_MOVE_MANY);
    // Groups can be moved directly into a task but not into a group. This also rules out a group
    // being placed inside itself or one of its own subgroups.
    if (kindOf(entry) == OK_PROC_GROUP && parent != target) return answer(SRV_RUN_MOVE_REFUSED, F_MOVE_MANY);
    // Compares resolved entries, which catches what the id check above cannot see: the list may
    // name an element while first names the block it runs.
    if (entry == after) return answer(SRV_RUN_MOVE_REFUSED, F_MOVE_MANY);
    // Within one task the move only reorders, so an object already present there is no conflict.
    if (sourceTask != target) {
      std::int32_t in = 0;
      if (std::uint32_t e = eid(srv_AsTaskCheck(t, entry, target, &in, nullptr))) return answer(e, F_MOVE_MANY);
      // The entry itself stands in the source task, so asking about it says nothing about a second
      // element of the same object. The object behind it is checked against the target instead.
      if (!in && kindOf(entry) == OK_PROC_SEQ_ELEM) {
        std::uint64_t runs = 0;
        if (std::uint32_t e = parentGet(t, LK_PROC_SEQ_ELEM, entry, &runs)) return answer(e, F_MOVE_MANY);
        if (std::uint32_t e = eid(srv_AsTaskCheck(t, runs, target, &in, nullptr))) return answer(e, F_MOVE_MANY);
      }
      if (in) return answer(SRV_RUN_ALREADY_IN_TASK, F_MOVE_MANY);
    }
    entries.push_back(entry);
  }
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_MOVE_MANY);
  // Each entry becomes the predecessor of the next, which preserves the list order: X and Y moved
  // behind A give A, X, Y. Inserting both behind A would give A, Y, X.
  for (std::uint64_t entry : entries) {
    if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_RUN_SEQ, entry, nullptr))) return answer(e, F_MOVE_MANY);
    if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_RUN_SEQ, entry, after, parent, 0))) return answer(e, F_MOVE_MANY);
    after = entry;
  }
  // Run once after all entries have moved, still inside the transaction.
  if (std::uint32_t e = commConfigFollow(n.t(), program)) return answer(e, F_MOVE_MANY);
  return answer(n.commit(), F_MOVE_MANY);
}

// Checks, without changing anything, that the listed entries stand in sourceTask and that first,
// if given, stands in target. An empty list passes the first part.
uint64_t srv_ProcSeqElemCopyCheck(uint16_t t, uint64_t target, uint64_t first, uint16_t count, const void* list,
                                  uint64_t sourceTask) {
  MORRIN_INJECT("srv_ProcSeqElemCopyCheck", F_COPY_CHECK);
  if (kindOf(target) != OK_AS_TASK || kindOf(sourceTask) != OK_AS_TASK) return answer(RES_NOT_AS_TASK, F_COPY_CHECK);
  std::vector<std::uint64_t> ids;
  if (std::uint32_t e = idsOf(list, count, &ids)) return answer(e, F_COPY_CHECK);
  for (std::uint64_t id : ids) {
    std::int32_t in = 0;
    std::uint32_t e = eid(srv_AsTaskCheck(t, id, sourceTask, &in, nullptr));
    // An id that cannot stand in a run sequence is reported as a refused copy, so the caller gets
    // one answer for unsuitable entries. Other errors are passed on.
    if (e == RES_WRONG_KIND) return answer(SRV_RUN_COPY_REFUSED, F_COPY_CHECK);
    if (e) return answer(e, F_COPY_CHECK);
    if (!in) return answer(SRV_RUN_COPY_REFUSED, F_COPY_CHECK);
  }
  // 0 and the target itself both mean the start of the task, so there is no predecessor to look
  // for.
  if (first && first != target) {
    std::int32_t in = 0;
    std::uint32_t e = eid(srv_AsTaskCheck(t, first, target, &in, nullptr));
    if (e == RES_WRONG_KIND) return answer(SRV_RUN_COPY_REFUSED, F_COPY_CHECK);
    if (e) return answer(e, F_COPY_CHECK);
    if (!in) return answer(SRV_RUN_COPY_REFUSED, F_COPY_CHECK);
  }
  return 0;
}

// ---- Groups of managed Jix charts and named groups ------------------------

uint64_t srv_JixProcGroupIdGet(uint16_t t, uint64_t body, void* stamp, uint64_t* group) {
  // Finds the root group of a chart body and that group's 6-byte stamp. It takes the body itself;
  // a chart's id is refused with RES_WRONG_KIND.
  MORRIN_INJECT("srv_JixProcGroupIdGet", F_JIX_GROUP_ID);
  if (!stamp || !group) return answer(TMS_BAD_ARGUMENT, F_JIX_GROUP_ID);
  *group = 0;
  std::memset(stamp, 0, 6);
  if (kindOf(body) != OK_JIX_BODY) return answer(RES_WRONG_KIND, F_JIX_GROUP_ID);
  std::uint64_t root = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_MANAGED_ROOT_GROUP, body, &root));
  // A link that was never made and one that holds 0 mean the same to the caller: the chart has no
  // group.
  if (e == TMS_INVERSE_NONE || (!e && !root)) return answer(SRV_RUN_NO_CHART_GROUP, F_JIX_GROUP_ID);
  if (e) return answer(e, F_JIX_GROUP_ID);
  const void* r = nullptr;
  if (std::uint32_t f = readRec(t, root, OK_PROC_GROUP, runseqEditPg::kSize, &r)) return answer(f, F_JIX_GROUP_ID);
  runseqEditPg::stamp.get(r, stamp);
  *group = root;
  return 0;
}

// Adds the managed chart behind a group to a task. Any group of the chart's structure will do,
// since managedOf climbs to the root, whose stamp is handed to srv_JixProcGroupAdd.
uint64_t srv_TaskProcGroupAdd(uint16_t t, uint64_t group, uint64_t task, uint64_t* added) {
  MORRIN_INJECT("srv_TaskProcGroupAdd", F_TASK_GROUP_ADD);
  if (!added) return answer(TMS_BAD_ARGUMENT, F_TASK_GROUP_ADD);
  *added = 0;
  if (kindOf(group) != OK_PROC_GROUP) return answer(RES_NOT_PROC_GROUP, F_TASK_GROUP_ADD);
  std::uint64_t root = 0, body = 0;
  if (std::uint32_t e = managedOf(t, group, &root, &body)) return answer(e, F_TASK_GROUP_ADD);
  // A group that belongs to no managed chart has no structure to bring into another task.
  if (!root) return answer(RES_NOT_SUPPORTED, F_TASK_GROUP_ADD);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, root, OK_PROC_GROUP, runseqEditPg::kSize, &r)) return answer(e, F_TASK_GROUP_ADD);
  std::uint8_t stamp[6] = {};
  runseqEditPg::stamp.get(r, stamp);
  std::uint64_t r2 = srv_JixProcGroupAdd(t, body, task, 0, stamp, added);
  // The callee's answer is passed on as it came, without being wrapped again under this function's
  // id. An answer without an error id becomes plain 0.
  return eid(r2) ? r2 : 0;
}

// Finds a group by name in a task or makes one there, so a repeated call with the same name
// returns the group made before. a and b have no influence.
uint64_t srv_ProcGroupCheckAndCreate(uint16_t t, uint64_t task, int32_t a, int32_t b, const char* name,
                                     uint64_t* group) {
  MORRIN_INJECT("srv_ProcGroupCheckAndCreate", F_GROUP_CHECK_CREATE);
  (void)a, (void)b;
  if (!name || !group) return answer(TMS_BAD_ARGUMENT, F_GROUP_CHECK_CREATE);
  *group = 0;
  if (kindOf(task) != OK_AS_TASK) return answer(RES_NOT_AS_TASK, F_GROUP_CHECK_CREATE);
  std::uint64_t program = 0;
  if (std::uint32_t e = programOfGet(t, task, &program)) return answer(e, F_GROUP_CHECK_CREATE);
  // Limited to the width of the name field. A longer name is cut, and the cut form is what gets
  // searched for and created.
  const std::string base(name, strnlen(name, runseqEditPg::name.width));
  // The group of the name in the task; when another task's group (or a task)
  // holds the name, the name with "_2", "_3", ... in its place: the first that
  // stands in the task is found, else one is made under the first free one.
  for (unsigned n = 1; n < 10000; ++n) {
    std::string text = base;
    if (n > 1) {
      const std::string suffix = "_" + std::to_string(n);
      // The base is shortened to make room, so the result never exceeds the field: a name that
      // fills it loses its last two characters to "_2" and its last three to "_10".
      text = base.substr(0, runseqEditPg::name.width - suffix.size()) + suffix;
    }
    std::uint64_t found = 0;
    std::uint32_t e = eid(srv_ProcGroupIdGet(t, text.c_str(), program, &found));
    if (e == 0 && found) {
      std::uint64_t home = 0;
      if (std::uint32_t f = parentGet(t, LK_RUN_SEQ, found, &home)) return answer(f, F_GROUP_CHECK_CREATE);
      // The name is unique in the program but taken by a group elsewhere, so the next suffix is
      // tried. If "Mix" stands in another task and "Mix_2" in this one, "Mix_2" is returned.
      if (home != task) continue;
      *group = found;
      return 0;
    }
    // Several codes mean that the name is free, and they lead on to creation. Anything else is a
    // real failure and ends the search.
    if (e && !isNone(e) && e != RES_NOT_FOUND && e != SRV_NOT_FOUND) return answer(e, F_GROUP_CHECK_CREATE);
    // Starts out zeroed, so that fields other than the name and the reduction are passed as 0.
    std::uint8_t record[SRV_PROC_GROUP_CREATE_SIZE] = {};
    std::memcpy(record + SRV_PGC_NAME, text.data(), text.size());
    std::uint16_t one = 1;
    std::memcpy(record + SRV_PGC_REDUCTION, &one, 2);
    // Opened anew for each attempt, so a try that fails on a name in use is left uncommitted
    // before the next suffix is tried.
    Nested nested(t);
    if (nested.begun()) return answer(nested.begun(), F_GROUP_CHECK_CREATE);
    std::uint64_t made = 0;
    if (std::uint32_t f = groupFromRecord(nested.t(), task, record, &made)) {
      if (f == RES_NAME_IN_USE) continue;  // a task of that name
      return answer(f, F_GROUP_CHECK_CREATE);
    }
    if (std::uint32_t f = nested.commit()) return answer(f, F_GROUP_CHECK_CREATE);
    *group = made;
    return 0;
  }
  // Reached when the plain name and the suffixes up to "_9999" are all taken outside this task.
  return answer(RES_NAME_IN_USE, F_GROUP_CHECK_CREATE);
}

// Goes from a block to its body, on to the chart that owns the body, and from there to the root
// chart.
uint64_t srv_RootJixIdGet(uint16_t t, uint64_t block, uint64_t* chart) {
  MORRIN_INJECT("srv_RootJixIdGet", F_ROOT_JIX);
  if (!chart) return answer(TMS_BAD_ARGUMENT, F_ROOT_JIX);
  *chart = 0;
  if (kindOf(block) != OK_BLOCK) return answer(RES_NOT_BLOCK, F_ROOT_JIX);
  std::uint64_t body = 0, own = 0;
  if (std::uint32_t e = parentGet(t, LK_CONTENT, block, &body)) return answer(e, F_ROOT_JIX);
  if (std::uint32_t e = chartGet(t, body, &own)) return answer(e, F_ROOT_JIX);
  // A block whose body leads to no chart points to broken data, so this is reported as an
  // inconsistency and not as "none".
  if (!own) return answer(RES_DB_INCONSISTENT, F_ROOT_JIX);
  std::uint64_t r = srv_RootChartIdGet(t, own, chart);
  return eid(r) ? r : 0;
}

// Returns the chart whose group structure holds the group.
uint64_t srv_ProcGroupJixIdGet(uint16_t t, uint64_t group, uint64_t* chart) {
  MORRIN_INJECT("srv_ProcGroupJixIdGet", F_GROUP_JIX);
  if (!chart) return answer(TMS_BAD_ARGUMENT, F_GROUP_JIX);
  *chart = 0;
  if (kindOf(group) != OK_PROC_GROUP) return answer(RES_NOT_PROC_GROUP, F_GROUP_JIX);
  std::uint64_t root = 0, body = 0;
  if (std::uint32_t e = managedOf(t, group, &root, &body)) return answer(e, F_GROUP_JIX);
  // A group outside managed charts is a valid question with the answer 0, so callers must test
  // *chart as well as the return value.
  if (!body) return 0;
  if (std::uint32_t e = chartGet(t, body, chart)) return answer(e, F_GROUP_JIX);
  return 0;
}

uint64_t srv_ProcGroupCreateAndAssign1(uint16_t t, uint64_t chart, uint64_t task, const void* record,
                                       int32_t behaviour, uint64_t* group) {
  // Makes a group from a create record in a task and ties it to a managed chart. chart is resolved
  // to its body first, and a chart that is not managed is refused before anything is created.
  MORRIN_INJECT("srv_ProcGroupCreateAndAssign1", F_GROUP_CREATE_ASSIGN);
  (void)behaviour;  // a group keeps no fail-safe behaviour of its own: its chart's holds
  if (!record || !group) return answer(TMS_BAD_ARGUMENT, F_GROUP_CREATE_ASSIGN);
  *group = 0;
  std::uint64_t body = 0;
  if (std::uint32_t e = bodyGet(t, chart, &body)) return answer(e, F_GROUP_CREATE_ASSIGN);
  int32_t managed = 0;
  if (std::uint32_t e = eid(srv_IsManagedJix(t, body, &managed))) return answer(e, F_GROUP_CREATE_ASSIGN);
  if (!managed) return answer(RES_NOT_SUPPORTED, F_GROUP_CREATE_ASSIGN);
  std::uint64_t root = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_MANAGED_ROOT_GROUP, body, &root));
  // The chart has no group yet. root at 0 decides below which kind of link the new group gets.
  if (e == TMS_INVERSE_NONE) {
    root = 0;
  } else if (e) {
    return answer(e, F_GROUP_CREATE_ASSIGN);
  }
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_GROUP_CREATE_ASSIGN);
  std::uint64_t made = 0;
  if (std::uint32_t f = groupFromRecord(n.t(), task, record, &made)) return answer(f, F_GROUP_CREATE_ASSIGN);
  // The first group of a chart becomes its root through the inverse link, and later ones are
  // appended under that root as further groups. managedOf and srv_ProcGroupDelete rely on this
  // shape of one root with the others directly below it.
  std::uint32_t f = root ? eid(tms_PcLinkInsert(n.t(), LK_MANAGED_GROUP, made, 0, root, 0))
                         : eid(tms_InverseLinkSet(n.t(), ILK_MANAGED_ROOT_GROUP, body, made));
  if (f) return answer(f, F_GROUP_CREATE_ASSIGN);
  if (std::uint32_t g = n.commit()) return answer(g, F_GROUP_CREATE_ASSIGN);
  *group = made;
  return 0;
}

// ---- Inter-controller connections of moved and removed blocks -------------

uint64_t srv_IkConnectionAstaskRemoveCheck(uint16_t t, uint64_t task, int32_t* flag) {
  // Sets *flag to 1 if a block in the task, nested groups included, has a connection to another
  // CPU. It only reports and changes nothing.
  MORRIN_INJECT("srv_IkConnectionAstaskRemoveCheck", F_IK_REMOVE_CHECK);
  if (!flag) return answer(TMS_BAD_ARGUMENT, F_IK_REMOVE_CHECK);
  *flag = 0;
  if (kindOf(task) != OK_AS_TASK) return answer(RES_NOT_AS_TASK, F_IK_REMOVE_CHECK);
  bool has = false;
  if (std::uint32_t e = taskHasIk(t, task, &has)) return answer(e, F_IK_REMOVE_CHECK);
  *flag = has ? 1 : 0;
  return 0;
}

// Reports whether moving entries from source to target touches connections to other CPUs. The
// whole source task is examined, not a selection of entries.
uint64_t srv_IkConnectionAstaskMoveCheck(uint16_t t, uint64_t source, uint64_t target, int32_t* flag) {
  MORRIN_INJECT("srv_IkConnectionAstaskMoveCheck", F_IK_MOVE_CHECK);
  if (!flag) return answer(TMS_BAD_ARGUMENT, F_IK_MOVE_CHECK);
  *flag = 0;
  if (kindOf(source) != OK_AS_TASK || kindOf(target) != OK_AS_TASK) return answer(RES_NOT_AS_TASK, F_IK_MOVE_CHECK);
  bool has = false;
  // With source and target the same, nothing leaves the task, so the walk is skipped and the flag
  // stays 0.
  if (source != target)
    if (std::uint32_t e = taskHasIk(t, source, &has)) return answer(e, F_IK_MOVE_CHECK);
  *flag = has ? 1 : 0;
  return 0;
}

// Collects the connections to other CPUs of the listed blocks. listA receives the ends and listB,
// index by index, the far parameters; this is the pair of lists that srv_IkConnectionAstaskRemove
// and srv_IkConnectionAstaskMove take.
uint64_t srv_CpuConnectionsGet(uint16_t t, uint64_t task, uint16_t number, const void* list, int32_t* count,
                               void* listA, void* listB) {
  MORRIN_INJECT("srv_CpuConnectionsGet", F_CPU_CONNECTIONS);
  if (!count || !listA || !listB) return answer(TMS_BAD_ARGUMENT, F_CPU_CONNECTIONS);
  if (kindOf(task) != OK_AS_TASK) return answer(RES_NOT_AS_TASK, F_CPU_CONNECTIONS);
  std::vector<std::uint64_t> elements;
  if (std::uint32_t e = idsOf(list, number, &elements)) return answer(e, F_CPU_CONNECTIONS);
  std::set<std::uint64_t> blocks;
  std::vector<std::uint64_t> connections, far;
  for (std::uint64_t el : elements) {
    std::uint64_t block = el;
    // The list may name elements or blocks. An element is replaced by the object it runs.
    if (kindOf(el) == OK_PROC_SEQ_ELEM)
      if (std::uint32_t e = parentGet(t, LK_PROC_SEQ_ELEM, el, &block)) return answer(e, F_CPU_CONNECTIONS);
    // insert().second is false for a block seen before, so one named both by its element and by
    // its own id is read once.
    if (kindOf(block) != OK_BLOCK || !blocks.insert(block).second) continue;
    if (std::uint32_t e = ikOfBlock(t, block, &connections, &far)) return answer(e, F_CPU_CONNECTIONS);
  }
  auto* a = static_cast<SrvIdVector*>(listA);
  auto* b = static_cast<SrvIdVector*>(listB);
  // Both vectors are emptied first, so the results replace earlier contents instead of being added
  // to them.
  a->count = 0;
  b->count = 0;
  if (std::uint32_t e = appendIds(a, connections)) return answer(e, F_CPU_CONNECTIONS);
  if (std::uint32_t e = appendIds(b, far)) return answer(e, F_CPU_CONNECTIONS);
  *count = static_cast<std::int32_t>(connections.size());
  return 0;
}

// Marks the far blocks as changed, which is all this call does: the connections are neither
// deleted nor altered. It can run after blocks were deleted, since ikTouch passes over ends that
// no longer exist.
uint64_t srv_IkConnectionAstaskRemove(uint16_t t, int32_t count, const void* listA, const void* listB) {
  MORRIN_INJECT("srv_IkConnectionAstaskRemove", F_IK_REMOVE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_IK_REMOVE);
  if (std::uint32_t e = ikTouch(n.t(), count, listA, listB)) return answer(e, F_IK_REMOVE);
  return answer(n.commit(), F_IK_REMOVE);
}

// Does the same work as srv_IkConnectionAstaskRemove and differs only in the function id reported
// with errors.
uint64_t srv_IkConnectionAstaskMove(uint16_t t, int32_t count, const void* listA, const void* listB) {
  MORRIN_INJECT("srv_IkConnectionAstaskMove", F_IK_MOVE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_IK_MOVE);
  if (std::uint32_t e = ikTouch(n.t(), count, listA, listB)) return answer(e, F_IK_MOVE);
  return answer(n.commit(), F_IK_MOVE);
}

// Tells whether a chart, chart body, block or group belongs to a managed chart. The first steps
// turn the id into a body, and that body's record decides. Other kinds give 0 without an error.
uint64_t srv_IsManagedJix(uint16_t t, uint64_t container, int32_t* managed) {
  MORRIN_INJECT("srv_IsManagedJix", F_MANAGED_JIX);
  if (!managed) return answer(TMS_BAD_ARGUMENT, F_MANAGED_JIX);
  *managed = 0;
  std::uint64_t body = container;
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(container, &kind)) return answer(e, F_MANAGED_JIX);
  if (kind == OK_CHART) {
    if (std::uint32_t e = bodyGet(t, container, &body)) return answer(e, F_MANAGED_JIX);
    // The kind is read again for the body, because the tests below look at kind and would
    // otherwise still see the chart.
    if (std::uint32_t e = kindGet(body, &kind)) return answer(e, F_MANAGED_JIX);
  }
  if (kind == OK_BLOCK) {
    // A block is managed with its chart.
    if (std::uint32_t e = parentGet(t, LK_CONTENT, container, &body)) return answer(e, F_MANAGED_JIX);
    if (std::uint32_t e = kindGet(body, &kind)) return answer(e, F_MANAGED_JIX);
  } else if (kind == OK_PROC_GROUP) {
    // A group of a managed chart's group structure: the chart body tied to its root.
    std::uint64_t p = container;
    // The same climb as in managedOf: up the subgroups, then one step from a further group to the
    // root. The two have to change together.
    for (std::uint64_t up = 0;; p = up) {
      if (std::uint32_t e = parentGet(t, LK_MANAGED_SUBGROUP, p, &up)) return answer(e, F_MANAGED_JIX);
      if (!up) break;
    }
    std::uint64_t up = 0;
    if (std::uint32_t e = parentGet(t, LK_MANAGED_GROUP, p, &up)) return answer(e, F_MANAGED_JIX);
    if (up) p = up;
    std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_MANAGED_ROOT_GROUP, p, &body));
    // The group is tied to no chart, which is a plain "no", with *managed already at 0.
    if (e == TMS_INVERSE_NONE) return 0;
    if (e) return answer(e, F_MANAGED_JIX);
    if (std::uint32_t f = kindGet(body, &kind)) return answer(f, F_MANAGED_JIX);
  }
  // Only a Jix body can be managed; a read that fails is passed on.
  if (kind != OK_JIX_BODY) return 0;
  const void* r = nullptr;
  // Only the exact value 1 in the record counts as managed; other values are reported as 0.
  if (std::uint32_t e = readRec(t, body, OK_JIX_BODY, jb::kSize, &r)) return answer(e, F_MANAGED_JIX);
  *managed = jb::managed.get(r) == 1 ? 1 : 0;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
