// Run sequences: elements made, found, moved, counted and deleted in the
// LK_RUN_SEQ lists of a program's tasks and runtime groups.
#include "quassel.h"
#include "talvex/platform/server.h"
#include "morrin/runtime/runseq.h"
#include "morrin/runtime/runseq_edit.h"

#include <cstring>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/runtime/comm_config.h"
#include "records/jix_body.h"
#include "records/proc_seq_elem.h"
#include "morrin/runtime/runseq_store.h"

namespace talvex::morrin {
namespace {

// The enumerators count up from 0xE1220, so F_RUNSEQ_DELETE is 0xE1224. A new one put in the
// middle would renumber all those after it.
enum : std::int32_t {
  F_RUNSEQ_CREATE = 0xE1220,
  F_ELEM_IN_TASK,
  F_RUNSEQ_MOVE,
  F_COUNT,
  F_RUNSEQ_DELETE,
  F_MULTIPLE,
};

namespace pse = rec::proc_seq_elem;
namespace jb = rec::jix_body;

// A failed look-up is folded into 0, so 0 means "no program known". Creating an element compares
// the result with a program that is not 0, and a failure therefore ends there as
// RES_WRONG_CONTAINER.
std::uint64_t runseqProgramOf(std::uint16_t t, std::uint64_t id) {
  std::uint64_t program = 0;
  if (eid(dots_RepresentativeIdGet2(t, id, TMS_REPRESENTATIVE_PROGRAM, &program))) return 0;
  return program;
}

// Whether a container (a task, or a runtime group below one) lies in the run
// sequence of program.
bool inProgram(std::uint16_t t, std::uint64_t container, std::uint64_t program) {
  std::uint16_t k = kindOf(container);
  // Climbs out of nested groups until something else turns up. That must be a task hanging
  // directly under the program, which keeps a task of another program out.
  while (k == OK_PROC_GROUP) {
    container = parentOf(t, LK_RUN_SEQ, container);
    k = kindOf(container);
  }
  return k == OK_AS_TASK && parentOf(t, LK_RUN_SEQ, container) == program;
}

// The first task of a program's run sequence, or 0.
std::uint64_t firstTask(std::uint16_t t, std::uint64_t program) {
  for (std::uint64_t c : childrenOf(t, LK_RUN_SEQ, program))
    if (kindOf(c) == OK_AS_TASK) return c;
  return 0;
}

// Checks a position of the program and turns it into the arguments of
// tms_PcLinkInsert: the parent and the child to insert after (0: at the end,
// the parent itself: at the start).
std::uint32_t placeOf(std::uint16_t t, std::uint64_t program, std::uint64_t container, std::uint64_t predecessor,
                      std::uint64_t* parent, std::uint64_t* after) {
  // Without a container there is no list to check a predecessor against, so only the pair 0 and 0
  // is accepted and means the end of the first task. With container T and predecessor 0 the result
  // is parent T, after T: the start of T.
  if (!container) {
    if (predecessor) return RES_WRONG_CONTAINER;
    *parent = firstTask(t, program);
    *after = 0;
    return *parent ? 0 : RES_WRONG_CONTAINER;
  }
  if (!inProgram(t, container, program)) return RES_WRONG_CONTAINER;
  // The predecessor must be a direct child. With a task as container, an element inside one of
  // that task's groups is refused.
  if (predecessor && parentOf(t, LK_RUN_SEQ, predecessor) != container) return RES_WRONG_CONTAINER;
  *parent = container;
  *after = predecessor ? predecessor : container;
  return 0;
}

// The place (1 the first) of an element among its container's children: an
// element appended at the end costs a few steps whatever the task's length.
std::int32_t placeIn(std::uint16_t t, std::uint64_t element) {
  std::uint32_t place = 0, count = 0;
  // A failure is noted and shows up as place 0, which no element has because places start at 1.
  if (std::uint32_t e = childPlaceGet(t, LK_RUN_SEQ, parentOf(t, LK_RUN_SEQ, element), element, &place, &count)) {
    noteFailure(e);
    return 0;
  }
  return static_cast<std::int32_t>(place);
}

// Moves the insertion pointer of the object's chart on to a new element when
// the element was placed at the pointer.
std::uint32_t advancePointer(std::uint16_t t, std::uint64_t object, std::uint64_t container,
                             std::uint64_t predecessor, std::uint64_t element) {
  std::uint64_t body = parentOf(t, LK_CONTENT, object);
  // Without a container the caller named no place to compare with the pointer, and an object
  // outside a chart body has no pointer to move. Both count as success.
  if (!container || kindOf(body) != OK_JIX_BODY) return 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, body, OK_JIX_BODY, jb::kSize, &r)) return e;
  // Container and predecessor must both match, otherwise the record is not opened for writing.
  // With the pointer at (T, A), creating B after A in T moves it to (T, B), so a further element
  // placed at the pointer follows B.
  if (jb::runSeqContainer.get(r) != container || jb::runSeqPredecessor.get(r) != predecessor) return 0;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, body, OK_JIX_BODY, jb::kSize, &w)) return e;
  jb::runSeqPredecessor.set(w, element);
  return 0;
}

}  // namespace

// A program stands for itself, a CPU is resolved through its replication id and other objects
// through their representative. Having no representative counts as success with *program 0, so a
// caller that needs a program has to test the value as well as the returned code.
std::uint32_t programOfGet(std::uint16_t t, std::uint64_t id, std::uint64_t* program) {
  *program = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return e;
  if (k == OK_PROGRAM) {
    *program = id;
    return 0;
  }
  if (k == OK_NONE) return RES_NOT_FOUND;
  if (k == OK_CPU) return eid(srv_ReplicationIdGet(t, id, program));
  std::uint32_t e = eid(dots_RepresentativeIdGet2(t, id, TMS_REPRESENTATIVE_PROGRAM, program));
  if (e == DOTS_NO_REPRESENTATIVE) {
    *program = 0;
    return 0;
  }
  return e;
}

// A chart does not run itself: its body takes its place, and the kind is read again because the
// check below applies to the body. *runs stays 0 on every failure.
std::uint32_t runObjectGet(std::uint16_t t, std::uint64_t object, std::uint64_t* runs) {
  *runs = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(object, &k)) return e;
  if (k == OK_CHART) {
    std::uint64_t body = 0;
    if (std::uint32_t e = bodyGet(t, object, &body)) return e;
    object = body;
    if (std::uint32_t e = kindGet(object, &k)) return e;
  }
  if (k != OK_BLOCK && k != OK_SFC_BODY) return RES_WRONG_KIND;
  *runs = object;
  return 0;
}

// Finding nothing is a success with *element 0, so callers test both. Only the direct parent is
// compared: an element in a group below task T is not found when T is the container, unlike in
// srv_ObjectProcSeqElemIdGet, which climbs through groups.
std::uint32_t elementInGet(std::uint16_t t, std::uint64_t object, std::uint64_t container, std::uint64_t* element) {
  *element = 0;
  std::uint64_t runs = 0;
  if (std::uint32_t e = runObjectGet(t, object, &runs)) return e;
  std::vector<std::uint64_t> elements;
  if (std::uint32_t e = childrenGet(t, LK_PROC_SEQ_ELEM, runs, &elements)) return e;
  for (std::uint64_t el : elements) {
    std::uint64_t up = 0;
    if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, el, &up)) return e;
    if (up == container) {
      *element = el;
      return 0;
    }
  }
  return 0;
}

// The new element ends up in two lists: the run sequence at the given place and the element list
// of the object it runs. A failure on the way leaves the object already created in transaction t,
// so the caller must not commit after one.
std::uint32_t elementMake(std::uint16_t t, std::uint64_t runs, std::uint64_t program, std::uint64_t parent,
                          std::uint64_t after, std::uint64_t* element) {
  *element = 0;
  std::uint64_t made = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_PROC_SEQ_ELEM, pse::kSize, program, &made))) return e;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, made, OK_PROC_SEQ_ELEM, pse::kSize, &w)) return e;
  pse::runKind.set(w, static_cast<std::uint8_t>(kindOf(runs) == OK_BLOCK ? 1 : 2));
  pse::phase.set(w, 0);
  pse::reduction.set(w, 1);
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_RUN_SEQ, made, after, parent, 0))) return e;
  // Here 0 as the child to insert after appends to the object's own list, whatever place the
  // element took in the run sequence.
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_PROC_SEQ_ELEM, made, 0, runs, 0))) return e;
  *element = made;
  return 0;
}

extern "C" {

// The checks run on t before the nested transaction opens, and the edits then go through n.t().
// *value and *element receive their results only after the commit; on a failure past the null
// check *element is 0 and *value is untouched.
uint64_t srv_ProcSeqElemCreateV6_0(uint16_t t, uint64_t object, uint64_t program, const void* position,
                                   uint64_t container, uint64_t predecessor, int32_t* value, uint64_t* element,
                                   int32_t a, int32_t b) {
  MORRIN_INJECT("srv_ProcSeqElemCreateV6_0", F_RUNSEQ_CREATE);
  (void)a;
  (void)b;
  if (!position || !value || !element) return answer(TMS_BAD_ARGUMENT, F_RUNSEQ_CREATE);
  *element = 0;
  // The copy spares the caller any alignment of the buffer. Only insertMode is looked at; the
  // place itself comes from container and predecessor.
  SrvRunSeqPosition pos;
  std::memcpy(&pos, position, sizeof pos);
  if (pos.insertMode < 0 || pos.insertMode > 2) return answer(RES_INVALID_VALUE, F_RUNSEQ_CREATE);
  std::uint64_t runs = 0;
  if (std::uint32_t e = runObjectGet(t, object, &runs)) return answer(e, F_RUNSEQ_CREATE);
  std::uint64_t own = 0;
  if (std::uint32_t e = programOfGet(t, program, &own)) return answer(e, F_RUNSEQ_CREATE);
  if (!own || runseqProgramOf(t, runs) != own) return answer(RES_WRONG_CONTAINER, F_RUNSEQ_CREATE);
  std::uint64_t parent = 0, after = 0;
  // This has to come before placeOf, which looks for the predecessor's parent in the run sequence
  // and therefore needs an element or a group.
  if (predecessor && kindOf(predecessor) != OK_PROC_SEQ_ELEM && kindOf(predecessor) != OK_PROC_GROUP) {
    // An object named as predecessor stands for its element in the container.
    std::uint64_t found = 0;
    if (std::uint32_t e = elementInGet(t, predecessor, container, &found)) return answer(e, F_RUNSEQ_CREATE);
    if (!found) return answer(RES_WRONG_CONTAINER, F_RUNSEQ_CREATE);
    predecessor = found;
  }
  if (std::uint32_t e = placeOf(t, own, container, predecessor, &parent, &after)) return answer(e, F_RUNSEQ_CREATE);

  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_RUNSEQ_CREATE);
  std::uint64_t made = 0;
  if (std::uint32_t e = elementMake(n.t(), runs, own, parent, after, &made)) return answer(e, F_RUNSEQ_CREATE);
  // Gets the caller's container and predecessor, not parent and after. At the start of a container
  // after holds the container itself and would not match a predecessor of 0.
  if (std::uint32_t e = advancePointer(n.t(), runs, container, predecessor, made)) return answer(e, F_RUNSEQ_CREATE);
  // The place is read through n.t(), where the new element is already linked.
  std::int32_t place = placeIn(n.t(), made);
  if (std::uint32_t e = commConfigFollow(n.t(), own)) return answer(e, F_RUNSEQ_CREATE);
  if (std::uint32_t e = n.commit()) return answer(e, F_RUNSEQ_CREATE);
  *value = place;
  *element = made;
  return 0;
}

// Two refusals are kept apart: the object has no element at all, or it has some but none below
// this task. The first match in the object's list wins.
uint64_t srv_ObjectProcSeqElemIdGet(uint16_t t, uint64_t object, uint64_t task, uint64_t* element) {
  MORRIN_INJECT("srv_ObjectProcSeqElemIdGet", F_ELEM_IN_TASK);
  if (!element) return answer(TMS_BAD_ARGUMENT, F_ELEM_IN_TASK);
  *element = 0;
  if (kindOf(task) != OK_AS_TASK) return answer(RES_NOT_AS_TASK, F_ELEM_IN_TASK);
  std::vector<std::uint64_t> elements = childrenOf(t, LK_PROC_SEQ_ELEM, object);
  if (elements.empty()) return answer(SRV_RUN_ELEM_NONE, F_ELEM_IN_TASK);
  for (std::uint64_t e : elements)
    for (std::uint64_t up = parentOf(t, LK_RUN_SEQ, e); up; up = parentOf(t, LK_RUN_SEQ, up)) {
      if (up == task) {
        *element = e;
        return 0;
      }
      // Only groups are climbed through. Any other parent that is not the wanted task ends the
      // search for this element.
      if (kindOf(up) != OK_PROC_GROUP) break;
    }
  return answer(SRV_RUN_ELEM_NOT_IN_TASK, F_ELEM_IN_TASK);
}

uint64_t srv_ProcSeqElemMove(uint16_t t, uint64_t element, uint64_t program, uint64_t container,
                             uint64_t predecessor) {
  MORRIN_INJECT("srv_ProcSeqElemMove", F_RUNSEQ_MOVE);
  std::uint16_t kind = kindOf(element);
  if (kind != OK_PROC_SEQ_ELEM && kind != OK_PROC_GROUP) return answer(RES_WRONG_KIND, F_RUNSEQ_MOVE);
  std::uint64_t own = 0;
  if (std::uint32_t e = programOfGet(t, program, &own)) return answer(e, F_RUNSEQ_MOVE);
  // The present container is read while the element is still linked. It proves that the element
  // belongs to the program and serves as target when the caller names no place.
  std::uint64_t home = parentOf(t, LK_RUN_SEQ, element);
  if (!own || !inProgram(t, home, own)) return answer(RES_WRONG_CONTAINER, F_RUNSEQ_MOVE);
  if (predecessor && kindOf(predecessor) != OK_PROC_SEQ_ELEM && kindOf(predecessor) != OK_PROC_GROUP) {
    // An object named as predecessor stands for its element in the container.
    std::uint64_t found = 0;
    if (std::uint32_t e = elementInGet(t, predecessor, container, &found)) return answer(e, F_RUNSEQ_MOVE);
    if (!found) return answer(RES_WRONG_CONTAINER, F_RUNSEQ_MOVE);
    predecessor = found;
  }
  std::uint64_t parent = 0, after = 0;
  // With neither container nor predecessor the element goes to the end of the container it is in,
  // whereas creation would pick the first task. after stays 0 for that.
  if (!container && !predecessor) {
    parent = home;
  } else if (std::uint32_t e = placeOf(t, own, container, predecessor, &parent, &after)) {
    return answer(e, F_RUNSEQ_MOVE);
  }
  // A group goes directly into a task, never into itself or another group.
  if (kind == OK_PROC_GROUP && kindOf(parent) != OK_AS_TASK) return answer(RES_WRONG_CONTAINER, F_RUNSEQ_MOVE);
  // Must be caught before the unlinking below, which would take the element to insert after out of
  // the list. In A, B, C, moving B after B changes nothing and opens no nested transaction.
  if (after == element) return 0;  // it already follows the place it is to follow
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_RUNSEQ_MOVE);
  // The same object is unlinked and linked again, so its id stays valid. Both steps share one
  // nested transaction, and a failed insert returns without committing the removal.
  if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_RUN_SEQ, element, nullptr))) return answer(e, F_RUNSEQ_MOVE);
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_RUN_SEQ, element, after, parent, 0)))
    return answer(e, F_RUNSEQ_MOVE);
  if (std::uint32_t e = commConfigFollow(n.t(), own)) return answer(e, F_RUNSEQ_MOVE);
  return answer(n.commit(), F_RUNSEQ_MOVE);
}

uint64_t srv_ProcSeqElemCheck(uint16_t t, uint64_t object, int32_t* count) {
  MORRIN_INJECT("srv_ProcSeqElemCheck", F_COUNT);
  if (!count) return answer(TMS_BAD_ARGUMENT, F_COUNT);
  *count = 0;
  // Separates a missing object from an existing one without elements, which answers 0 with *count
  // 0.
  if (kindOf(object) == OK_NONE) return answer(RES_NOT_FOUND, F_COUNT);
  std::uint32_t n = 0;
  std::uint64_t r = tms_PcLinkCount(t, LK_PROC_SEQ_ELEM, object, &n);
  // The store's result is returned as it came, not wrapped with F_COUNT.
  if (eid(r)) return r;
  *count = static_cast<std::int32_t>(n);
  return 0;
}

uint64_t srv_ProcSeqElemDeleteV6_0(uint16_t t, uint64_t element, int32_t a, int32_t b, int32_t c) {
  MORRIN_INJECT("srv_ProcSeqElemDeleteV6_0", F_RUNSEQ_DELETE);
  (void)a;
  (void)b;
  (void)c;
  if (kindOf(element) != OK_PROC_SEQ_ELEM) return answer(RES_WRONG_KIND, F_RUNSEQ_DELETE);
  std::uint64_t program = 0;
  // The program is looked up while the element still exists, because commConfigFollow needs it
  // after the deletion.
  if (std::uint32_t e = programOfGet(t, element, &program)) return answer(e, F_RUNSEQ_DELETE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_RUNSEQ_DELETE);
  // What the element owns goes first, while the links leading to it can still be read. The list of
  // children is fetched once, before the first deletion.
  for (std::uint64_t mapping : childrenOf(n.t(), LK_RESOURCE_OWNER, element))
    if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), mapping))) return answer(e, F_RUNSEQ_DELETE);
  if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), element))) return answer(e, F_RUNSEQ_DELETE);
  if (std::uint32_t e = commConfigFollow(n.t(), program)) return answer(e, F_RUNSEQ_DELETE);
  return answer(n.commit(), F_RUNSEQ_DELETE);
}

}  // extern "C"

}  // namespace talvex::morrin
