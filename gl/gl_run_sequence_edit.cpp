// Stepping through a run sequence and editing the selected entries: the
// neighbours of an entry, and removing, moving and copying what the
// run-sequence editor selected (gl_AsTaskObjectSelect) in one transaction.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/runtime/runseq_edit.h>
#include <morrin/client/selection.h>
#include <morrin/blocks/types.h>
#include <morrin/runtime/watch.h>
#include <quassel.h>
#include <records/jix_body.h>
#include <records/proc_group.h>

#include "DlVector.h"
#include "lookup_workers.h"
#include "gl_run_sequence.h"
#include "gl_alloc.h"
#include "gl_error.h"
#include "stale_id.h"

namespace talvex::gl::run_sequence_edit {
namespace {

using IdList = DlVector<std::uint64_t, 10, gl_alloc>;

namespace pg = rec::proc_group;
namespace jb = rec::jix_body;

// These ids are what each call hands to its Call frame. The V5_3 removal uses its id twice, for
// the call itself and for the inner frame that does the work.
constexpr std::int32_t kPredGet = 0x308FF;
constexpr std::int32_t kSuccGet = 0x30900;
constexpr std::int32_t kRemove = 0x308FE;
constexpr std::int32_t kRemoveV5_3 = 0x30901;
constexpr std::int32_t kMove = 0x308FC;
constexpr std::int32_t kCopy = 0x308FD;

// It bounds how many selected ids the two removals and the copy read. The move passes 0 as its
// limit and reads on to the end of the selection.
constexpr std::uint32_t kSelectionRows = 1000;  // the selection table's rows
constexpr std::uint32_t kSelectedLast = 166;      // srv_SelectedObjectsGet: the last one
// An answer of srv_JixProcGroupIdGet that the move accepts alongside 0. Whether there is a group
// to use is then decided by the returned id, not by this code.
constexpr std::uint32_t kNoChartGroup = 56;
// The copy accepts this answer of srv_ProcGroupCreate as well as 0 and goes on with the id in
// made.
constexpr std::uint32_t kGroupCreated = 100;

// ---- Neighbours -----------------------------------------------------------

std::uint64_t neighbourGet(bool forward, std::uint64_t task, std::uint64_t object, std::uint64_t* neighbour,
                           std::int32_t* kind, std::uint16_t t) {
  Call c(forward ? kSuccGet : kPredGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  // Both outputs are written further down, the neighbour at once, so a null pointer has to be
  // refused before anything else happens.
  if (!neighbour || !kind) return c.fail(RES_INVALID_VALUE, 90);
  *neighbour = 0;
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_AS_TASK, 2);
  // These defaults are final for a group, which is itself an entry of the task's sequence. For a
  // block or SFC body both are replaced below: entry becomes its element, and list the sequence in
  // which that element stands.
  std::uint64_t list = task, entry = object;
  std::uint16_t k = kindOf(object);
  // A chart has no entry of its own; its body has. The kind is read again after the exchange so
  // that the body falls into the next branch like one passed in directly.
  if (k == OK_CHART) {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &entry); failed(r)) return c.callee(r, 3);
    k = kindOf(entry);
  }
  if (k == OK_BLOCK || k == OK_SFC_BODY) {
    if (std::uint64_t r = srv_ObjectProcSeqElemIdConvert(c.t(), task, &entry); failed(r)) return c.callee(r, 4);
    // The element's parent can be the task or a group in it. Taking it as the list keeps the
    // forward walk inside the group for an object that runs in one.
    if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, entry, &list); failed(r)) return c.callee(r, 5);
  } else if (k != OK_PROC_GROUP) {
    return c.fail(RES_WRONG_KIND, 6);
  }
  std::uint64_t next = 0;
  // Going forward, the iterator is first placed on the entry and then advanced one step, which
  // needs the list. Going back takes one call on the entry alone. In both directions TMS_LINK_NONE
  // means there is no neighbour, so next is set to 0 and the common test below handles it.
  if (forward) {
    std::uint8_t cursor[16] = {};
    if (std::uint64_t r = tms_PcLinkIteratorSet(c.t(), LK_RUN_SEQ, entry, list, cursor); failed(r))
      return c.callee(r, 7);
    std::uint64_t r = tms_PcLinkNext(c.t(), MODE_NEXT, LK_RUN_SEQ, list, cursor, &next);
    if (errorId(r) == TMS_LINK_NONE) next = 0;
    else if (!isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) return c.callee(r, 8);
  } else {
    std::uint64_t r = tmsPrevSibling(c.t(), LK_RUN_SEQ, entry, &next);
    if (errorId(r) == TMS_LINK_NONE) next = 0;
    else if (failed(r)) return c.callee(r, 8);
  }
  // At the end of the sequence the caller gets 0 in both outputs, since the neighbour was cleared
  // at the start, together with a result of its own for each direction.
  if (!next) {
    *kind = 0;
    return c.fail(forward ? RES_NO_SUCCESSOR : RES_NO_PREDECESSOR, 9);
  }
  switch (kindOf(next)) {
    // Callers deal in objects, not elements, so the element is turned back into what it runs in
    // this task. An SFC body goes through one more exchange, with the same call that turned a
    // chart into its body above, before it is handed out.
    case OK_PROC_SEQ_ELEM: {
      std::uint64_t runs = next;
      if (std::uint64_t r = srv_ObjectProcSeqElemIdConvert(c.t(), task, &runs); failed(r)) return c.callee(r, 10);
      std::uint16_t rk = kindOf(runs);
      if (rk == OK_BLOCK) {
        *kind = TV_RUN_ENTRY_BLOCK;
      } else if (rk == OK_SFC_BODY) {
        if (std::uint64_t r = srv_ReplicationIdGet(c.t(), runs, &runs); failed(r)) return c.callee(r, 11);
        *kind = TV_RUN_ENTRY_SFC;
      }
      *neighbour = runs;
      break;
    }
    case OK_PROC_GROUP:
      *neighbour = next;
      *kind = TV_RUN_ENTRY_GROUP;
      break;
    default:
      return c.fail(RES_INVALID_VALUE, 12);
  }
  return c.end(RES_OK, 13);
}

// ---- The selection --------------------------------------------------------

// The task of a selection's container: the task itself or a group's parent.
std::uint64_t containerTask(Call& c, std::uint64_t container, std::uint64_t* task, std::uint16_t at) {
  // One level is looked up: a group must stand directly in a task. A group whose parent is another
  // group ends the call with RES_WRONG_CONTAINER. The helper has already ended the call through c
  // when it fails, so callers return its result unchanged.
  std::uint16_t k = kindOf(container);
  if (k == OK_AS_TASK) {
    *task = container;
    return 0;
  }
  if (k != OK_PROC_GROUP) return c.fail(RES_WRONG_CONTAINER, at);
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, container, task); failed(r)) return c.callee(r, at);
  if (kindOf(*task) != OK_AS_TASK) return c.fail(RES_WRONG_CONTAINER, at);
  return 0;
}

// Reads the selection of a container: raw gets the ids as selected, objects
// the same with every element replaced by the object it runs in task. At most
// limit ids are read (0: no limit); more gives *more. An empty selection ends
// the call with 36.
std::uint64_t selectionRead(Call& c, std::uint64_t container, std::uint64_t task, std::uint32_t limit, IdList* raw,
                            IdList* objects, bool* more, std::uint16_t at) {
  if (more) *more = false;
  // The cursor carries the position of the walk from one call to the next, so it lives outside the
  // loop.
  std::uint8_t cursor[8] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t id = 0;
    std::uint64_t r = srv_SelectedObjectsGet(c.t(), mode, container, &id, cursor);
    std::uint32_t e = errorId(r);
    // The same answer has two meanings. On the first step nothing was selected, which is a
    // refusal; on a later step it is the normal end after at least one id has been read.
    if (e == SRV_WALK_END) {
      if (mode == MODE_FIRST) return c.fail(RES_NO_ITEM, at);
      return 0;
    }
    // kSelectedLast comes with a valid id, so it must not be taken for a failure here. The id is
    // stored first and the walk stops at the bottom of the loop. The errors use locations at to at
    // + 2: with at = 4 they are 4, 5 and 6, and the caller goes on with 7.
    if (e != 0 && e != kSelectedLast) return c.callee(r, at + 1);
    // The test runs after an id was fetched but before it is stored. With a limit of 1000, exactly
    // 1000 selected ids leave more false, while a 1001st sets it and is dropped. more is the one
    // sign of the cut, so a caller that must not work on part of a selection has to pass it.
    if (limit && static_cast<std::uint32_t>(objects->Size()) >= limit) {
      if (more) *more = true;
      return 0;
    }
    if (raw) raw->Add(id);
    std::uint64_t object = id;
    // Elements alone need the exchange. Groups, charts and blocks go into objects as they were
    // selected, so raw and objects stay in step, index by index.
    if (kindOf(id) == OK_PROC_SEQ_ELEM)
      if (std::uint64_t q = srv_ObjectProcSeqElemIdConvert(c.t(), task, &object); failed(q)) return c.callee(q, at + 2);
    objects->Add(object);
    if (e == kSelectedLast) return 0;
  }
}

// A chart named in the selection stands for its body.
std::uint64_t chartToBody(Call& c, std::uint64_t* object, std::uint16_t at) {
  // The id is replaced in place and other kinds are left alone, so it can be called on each table
  // entry without a test of the kind first.
  if (kindOf(*object) != OK_CHART) return 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), *object, object); failed(r)) return c.callee(r, at);
  return 0;
}

// ---- gl_ProcSeqElemRemove -------------------------------------------------

std::uint64_t remove(std::uint64_t container, std::uint16_t t) {
  Call c(kRemove, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t task = 0;
  if (std::uint64_t r = containerTask(c, container, &task, 2); failed(r)) return r;
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), task, 1, 0); failed(r)) return c.callee(r, 3);
  IdList table;
  if (std::uint64_t r = selectionRead(c, container, task, kSelectionRows, nullptr, &table, nullptr, 4); failed(r))
    return r;
  // The first pass only checks, the second deletes, so a refusal for one entry comes before the
  // first deletion. The task's stamp has been set by then.
  for (std::int32_t i = 0; i < table.Size(); ++i) {
    if (std::uint64_t r = chartToBody(c, &table[i], 7); failed(r)) return r;
    std::uint16_t k = kindOf(table[i]);
    if (k == OK_BLOCK || k == OK_SFC_BODY) {
      std::int32_t count = 0;
      // count must be at least 2 for the removal to go on. An object with a count of 1 would be
      // left without an entry, so the whole call is refused with RES_LAST_ENTRY; with 2 it passes.
      if (std::uint64_t r = srv_ProcSeqElemCheck(c.t(), table[i], &count); failed(r)) return c.callee(r, 8);
      if (count <= 1) return c.fail(RES_LAST_ENTRY, 9);
    } else if (k == OK_PROC_GROUP) {
      // This call does not remove groups: one selected group refuses the whole selection. The V5_3
      // removal below does take them.
      return c.fail(RES_LAST_ENTRY, 10);
    }
  }
  for (std::int32_t i = 0; i < table.Size(); ++i) {
    // selectionRead turned elements into objects for the checks; the same conversion call now
    // leads from the object back to its element in this task. It works on a copy, as the call
    // overwrites its argument.
    std::uint64_t element = table[i];
    if (std::uint64_t r = srv_ObjectProcSeqElemIdConvert(c.t(), task, &element); failed(r)) return c.callee(r, 11);
    // The stamp has to come before the deletion, while the element still exists.
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), element, 1, 0); failed(r)) return c.callee(r, 12);
    if (std::uint64_t r = srv_ProcSeqElemDelete(c.t(), element, 0, 0); failed(r)) return c.callee(r, 13);
  }
  return c.end(RES_OK, 14);
}

// ---- gl_ProcSeqElemRemoveV5_3 ---------------------------------------------

// The work of the removal; the caller empties the selection on every way out.
std::uint64_t removeV5_3Work(Call& c, std::uint64_t container, std::uint32_t* warning) {
  std::uint64_t task = 0;
  if (std::uint64_t r = containerTask(c, container, &task, 2); failed(r)) return r;
  // The value 1 switches on the two later steps for connections: collecting them before the
  // deletions and removing them after.
  std::int32_t ik = 0;
  if (std::uint64_t r = srv_IkConnectionAstaskRemoveCheck(c.t(), task, &ik); failed(r)) return c.callee(r, 3);
  IdList table, ikList, listA, listB;
  if (std::uint64_t r = selectionRead(c, container, task, kSelectionRows, nullptr, &table, nullptr, 4); failed(r))
    return r;
  // These three notes do not stop the work, and the result has room for just one: a group that is
  // not empty goes before a kept entry, and that before a deleted managed group. A selection with
  // both a block on its last entry and a filled group therefore reports RES_GROUP_NOT_EMPTY.
  bool kept = false, notEmpty = false, groupNote = false;
  std::int32_t blocks = 0;
  for (std::int32_t i = 0; i < table.Size(); ++i) {
    if (std::uint64_t r = chartToBody(c, &table[i], 7); failed(r)) return r;
    std::uint16_t k = kindOf(table[i]);
    if (k == OK_BLOCK || k == OK_SFC_BODY) {
      std::int32_t count = 0;
      if (std::uint64_t r = srv_ProcSeqElemCheck(c.t(), table[i], &count); failed(r)) return c.callee(r, 8);
      if (k == OK_BLOCK) {
        // The connection lookup works on elements of blocks, so SFC bodies and groups are left
        // out. blocks counts exactly what goes into ikList and is handed over as its length; the
        // selection limit of 1000 keeps it within 16 bits.
        std::uint64_t element = table[i];
        if (std::uint64_t r = srv_ObjectProcSeqElemIdConvert(c.t(), task, &element); failed(r)) return c.callee(r, 9);
        ikList.Add(element);
        ++blocks;
      }
      // In contrast to the plain removal, a last entry is no refusal. Its slot is set to 0, which
      // the second pass skips: of two blocks with counts 1 and 3, the first stays, the second is
      // removed, and the warning is RES_ENTRY_KEPT.
      if (count <= 1) {
        table[i] = 0;
        kept = true;
      }
    } else if (k != OK_PROC_GROUP) {
      return c.fail(RES_INVALID_VALUE, 10);
    }
  }
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), task, 1, 0); failed(r)) return c.callee(r, 11);
  std::int32_t ikCount = 0;
  // The connections are collected while the elements still exist. listA, listB and ikCount keep
  // them until the elements are gone, when the last step removes them.
  if (ik == 1)
    if (std::uint64_t r = srv_CpuConnectionsGet(c.t(), task, static_cast<std::uint16_t>(blocks), &ikList, &ikCount,
                                                &listA, &listB);
        failed(r))
      return c.callee(r, 12);
  for (std::int32_t i = 0; i < table.Size(); ++i) {
    std::uint64_t entry = table[i];
    if (!entry) continue;
    if (kindOf(entry) == OK_PROC_GROUP) {
      // Asking for the first child is enough to tell whether the group is empty, as both accepted
      // answers mean there is one. The question is asked here and not in the first pass, so it
      // sees the deletions made earlier in this loop. A filled group is skipped, not refused.
      std::uint8_t cursor[16] = {};
      std::uint64_t child = 0;
      std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_RUN_SEQ, entry, cursor, &child);
      if (isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) {
        notEmpty = true;
        continue;
      }
      if (errorId(r) != TMS_LINK_NONE) return c.callee(r, 13);
      // The group's connections go before the group itself. SRV_NONE is accepted like 0, so it
      // does not stop the deletion of the group.
      if (r = srv_ConnectDelete(c.t(), entry, 0, 0, 0, 0, 0); !isAnyOf(errorId(r), {0, SRV_NONE}))
        return c.callee(r, 14);
      std::uint64_t unused = 0;
      r = srv_ProcGroupDelete(c.t(), entry, &unused);
      // This code is tested before failed() because it does not end the work: the loop goes on and
      // the code becomes the warning if nothing of higher rank turned up.
      if (errorId(r) == RES_MANAGED_GROUP_DELETED) groupNote = true;
      else if (failed(r)) return c.callee(r, 15);
      continue;
    }
    std::uint64_t element = entry;
    if (std::uint64_t r = srv_ObjectProcSeqElemIdConvert(c.t(), task, &element); failed(r)) return c.callee(r, 16);
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), element, 1, 0); failed(r)) return c.callee(r, 17);
    // The object has to be read before the deletion, because it is found through the element's own
    // parent link. It is needed afterwards for the attribute change.
    std::uint64_t object = 0;
    if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_PROC_SEQ_ELEM, element, &object); failed(r))
      return c.callee(r, 18);
    if (std::uint64_t r = srv_ProcSeqElemDeleteV6_0(c.t(), element, 0, 0, 0); failed(r)) return c.callee(r, 19);
    if (std::uint64_t r = srv_TaskListElemAttrChange(c.t(), object); failed(r)) return c.callee(r, 20);
  }
  if (ik == 1)
    if (std::uint64_t r = srv_IkConnectionAstaskRemove(c.t(), ikCount, &listA, &listB); failed(r))
      return c.callee(r, 21);
  *warning = notEmpty ? RES_GROUP_NOT_EMPTY : kept ? RES_ENTRY_KEPT : groupNote ? RES_MANAGED_GROUP_DELETED : RES_OK;
  return 0;
}

// Empties the server's selection in a transaction of its own. The call that
// asks for it has failed already and keeps its own result: a failure here
// only leaves the selection as it was.
void selectionResetAlone() {
  std::uint16_t h = 0;
  // If no transaction could be opened, there is nothing to abort. Once it is open, a failed reset
  // skips the commit, and either failure leads to the abort, so the transaction does not stay
  // open.
  if (failed(srv_TransactionBegin(0xFFFF, TM_WRITE, &h))) return;
  if (failed(srv_ObjectSelectionReset(h)) || failed(srv_TransactionCommit(h, 0))) abortSurely(Via::Server, h);
}

// Runs the removal, then the reset of the selection, and only then settles the result. A failure
// of the work takes precedence over one of the reset, and a clean run returns the work's warning.
std::uint64_t removeV5_3(std::uint64_t container, std::uint16_t t) {
  Call c(kRemoveV5_3, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint32_t warning = 0;
  std::uint64_t w = 0;
  {
    // The work runs in a frame of its own inside the call's transaction, so
    // that its refusals leave the transaction open for the reset below.
    Call work(kRemoveV5_3, c.t(), TM_WRITE, Via::Server);
    w = removeV5_3Work(work, container, &warning);
  }
  // The selection is emptied on every way out, before the call ends.
  std::uint64_t reset = srv_ObjectSelectionReset(c.t());
  if (!failed(w) && !failed(reset)) return c.end(warning, 31);
  // own is read before the failure ends the call. The separate reset must follow c.callee, since
  // resetting before the abort would be undone by it. The location noted by the inner frame is
  // passed on, so the caller sees where the work stopped and not a location of this wrapper.
  const bool own = c.own();
  const std::uint64_t out = failed(w) ? c.callee(w, rms_ErrorLocationGet(w)) : c.callee(reset, 30);
  // The abort of the call's own transaction brought the selection back with
  // everything else: it is emptied once more, alone. In a caller's
  // transaction the caller's commit or abort decides.
  if (own) selectionResetAlone();
  return out;
}

// ---- gl_ProcSeqElemMove ---------------------------------------------------

std::uint64_t move(std::uint64_t source, std::uint64_t target, std::uint64_t first, std::uint64_t second,
                   std::int32_t* insertMode, std::uint16_t t) {
  Call c(kMove, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!insertMode) return c.fail(RES_INVALID_VALUE, 90);
  // A deleted source or target is no empty selection.
  if (std::uint64_t w = refuseDeleted(c, source, 2)) return w;
  std::uint64_t task = 0;
  if (std::uint64_t r = containerTask(c, source, &task, 2); failed(r)) return r;
  // The target has to be a task, though the source may be a group. A group as destination is named
  // through first.
  if (kindOf(target) != OK_AS_TASK) return c.fail(RES_NOT_AS_TASK, 3);
  if (std::uint64_t w = refuseDeleted(c, target, 3)) return w;
  IdList list;
  // With no limit the table can outgrow the count that the server calls take, so the size is
  // tested before the cast: 65535 entries pass, 65536 are refused.
  if (std::uint64_t r = selectionRead(c, source, task, 0, nullptr, &list, nullptr, 4); failed(r)) return r;
  // The server takes a 16-bit count.
  if (list.Size() > 0xFFFF) return c.fail(RES_SELECTION_FULL, 7);
  const auto count = static_cast<std::uint16_t>(list.Size());
  std::int32_t groupFlag = 0;
  std::uint8_t stamp[6] = {};
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ProcSeqElemMoveCheck(c.t(), target, first, count, &list, &groupFlag, stamp, &body, task);
      failed(r)) {
    // A refusal by the check is reported as this call's own result; other failures are passed on
    // as a callee's. The same split is made after the move itself.
    if (errorId(r) == RES_MOVE_REFUSED) return c.fail(RES_MOVE_REFUSED, 8);
    return c.callee(r, 9);
  }
  // When the check sets the flag and names a body, the entries go into a group in the target that
  // belongs to that body. The branches below find or make this group, and its id replaces the
  // caller's position.
  if (groupFlag == 1 && body) {
    std::int32_t managed = 0;
    if (std::uint64_t r = srv_IsManagedJix(c.t(), body, &managed); failed(r)) return c.callee(r, 10);
    const void* rec = nullptr;
    if (std::uint64_t r = recordRead(c.t(), body, OK_JIX_BODY, jb::kSize, &rec); failed(r)) return c.callee(r, 11);
    std::uint64_t group = 0;
    if (managed) {
      SrvMappingResults results;
      std::memset(&results, 0, sizeof results);
      if (std::uint64_t r = srv_MappingResultsGet(c.t(), target, &results, 0); failed(r)) return c.callee(r, 12);
      std::uint16_t ob = 0;
      std::memcpy(&ob, reinterpret_cast<const std::uint8_t*>(&results) + 16, sizeof ob);
      // Both bounds belong to the range: 30 and 38 take the first branch, 29 and 39 the second.
      // The first adds the group for the body in the target directly; the second looks for an
      // existing group and adds that one to the target, if there is one.
      if (ob >= 30 && ob <= 38) {
        if (std::uint64_t r = srv_JixProcGroupAdd(c.t(), body, target, 0, stamp, &group); failed(r))
          return c.callee(r, 13);
      } else {
        std::uint64_t r = srv_JixProcGroupIdGet(c.t(), body, stamp, &group);
        if (!isAnyOf(errorId(r), {0, kNoChartGroup})) return c.callee(r, 14);
        if (group)
          if (r = srv_TaskProcGroupAdd(c.t(), group, target, &group); failed(r)) return c.callee(r, 15);
      }
    } else {
      // The buffer is cleared and larger than the 120 characters a name buffer has elsewhere here,
      // so the copied name ends in a zero byte. An unmanaged body gets its group by this name.
      char name[121] = {};
      std::memcpy(name, jb::name.raw(rec), jb::name.width);
      if (std::uint64_t r = srv_ProcGroupCheckAndCreate(c.t(), target, 0, 0, name, &group); failed(r))
        return c.callee(r, 16);
    }
    // From here on the caller's first and insert mode no longer count. The mode is written through
    // the caller's pointer, so the caller sees the change as well.
    first = group;
    *insertMode = TV_INSERT_IN_GROUP;
  }
  std::uint64_t r = srv_ProcSeqElemMoveMany(c.t(), source, target, first, second, insertMode, count, &list);
  std::uint32_t e = errorId(r);
  // SRV_WALK_END is a success here, like 0.
  if (e == 0 || e == SRV_WALK_END) return c.end(RES_OK, 17);
  if (e == RES_ALREADY_IN_TASK || e == RES_MOVE_REFUSED) return c.fail(e, 18);
  return c.callee(r, 19);
}

// ---- gl_ProcSeqElemCopy ---------------------------------------------------

// Whether an object already runs in the target: 0x10022 ends the call.
std::uint64_t notInTarget(Call& c, std::uint64_t entry, std::uint64_t target, std::uint16_t at) {
  std::int32_t in = 0;
  std::uint64_t unused = 0;
  if (std::uint64_t r = srv_AsTaskCheck(c.t(), entry, target, &in, &unused); failed(r)) return c.callee(r, at);
  // Used before anything is copied, so that an object does not get a second entry in the target.
  // The refusal takes the location after at, so a caller must leave two numbers free.
  if (in == 1) return c.fail(RES_ALREADY_IN_TASK, at + 1);
  return 0;
}

// Every object a group runs, checked against the target.
std::uint64_t groupNotInTarget(Call& c, std::uint64_t group, std::uint64_t target, std::uint16_t at) {
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t element = 0;
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_RUN_SEQ, group, cursor, &element);
    std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) return 0;
    // TMS_LINK_LAST still delivers an element, so that one is checked before the walk stops;
    // TMS_LINK_NONE covers an empty group. The parent link leads from the element to its object,
    // which is what the check takes. Locations at to at + 2 are used: 21 to 23 for the copy, which
    // goes on with 24.
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, at);
    std::uint64_t object = 0;
    if (std::uint64_t q = tms_PcLinkParentGet(c.t(), LK_PROC_SEQ_ELEM, element, &object); failed(q))
      return c.callee(q, at);
    if (std::uint64_t q = notInTarget(c, object, target, at + 1); failed(q)) return q;
    if (e == TMS_LINK_LAST) return 0;
  }
}

// Works in two halves: first the positions, the size of the selection and each entry are checked,
// then the entries are created one by one. Refusals can still come in the second half, where
// managed blocks and groups must match in their chart.
std::uint64_t copy(std::uint64_t source, std::uint64_t target, std::uint64_t first, std::uint64_t second,
                   std::int32_t* insertMode, std::uint16_t t) {
  Call c(kCopy, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!insertMode) return c.fail(RES_INVALID_VALUE, 90);
  // The target's stamp comes before the checks of the selection and the
  // entries: in a caller's transaction a refusal takes it back.
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 91);
  std::uint64_t task = 0;
  if (std::uint64_t r = containerTask(c, source, &task, 2); failed(r)) return r;
  if (kindOf(target) != OK_AS_TASK) return c.fail(RES_NOT_AS_TASK, 3);
  const std::uint16_t firstKind = kindOf(first);
  if (first) {
    if (firstKind == OK_CHART) {
      // body is not used further. The call only has to succeed, which shows that the chart can
      // stand as a position; first keeps the chart's id.
      std::uint64_t body = 0;
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), first, &body); failed(r)) return c.callee(r, 4);
    } else if (firstKind != OK_BLOCK && firstKind != OK_PROC_GROUP) {
      return c.fail(RES_NOT_PROC_GROUP, 5);
    }
  }
  if (second) {
    // second is a place inside the group named by first, so it is refused unless first is a group.
    // This also holds when first is 0 and so was not checked above.
    if (firstKind != OK_PROC_GROUP) return c.fail(RES_NOT_PROC_GROUP, 6);
    std::uint16_t k = kindOf(second);
    if (k == OK_CHART) {
      std::uint64_t body = 0;
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), second, &body); failed(r)) return c.callee(r, 7);
    } else if (k != OK_BLOCK) {
      return c.fail(RES_NOT_BLOCK, 8);
    }
  }
  std::uint64_t cpu = 0;
  if (std::uint64_t r = cpuOfTask(c, task, &cpu, 9); failed(r)) return r;
  if (std::uint64_t r = srv_FFlagAsTaskCheckAndInit(c.t(), cpu); failed(r)) return c.callee(r, 10);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), target, 1, 0); failed(r)) return c.callee(r, 11);
  IdList list, table;
  bool more = false;
  // Both forms are needed: the server's check takes the ids as selected, while the loops below
  // work on the objects behind them.
  if (std::uint64_t r = selectionRead(c, source, task, kSelectionRows, &list, &table, &more, 12); failed(r)) return r;
  // The selection table holds 1000 rows: a larger selection is refused
  // before anything is copied.
  if (more) return c.fail(RES_SELECTION_FULL, 15);
  const auto count = static_cast<std::uint16_t>(list.Size());
  if (std::uint64_t r = srv_ProcSeqElemCopyCheck(c.t(), target, first, count, &list, task); failed(r)) {
    if (errorId(r) == RES_COPY_REFUSED) return c.fail(RES_COPY_REFUSED, 16);
    return c.callee(r, 17);
  }
  for (std::int32_t i = 0; i < table.Size(); ++i) {
    std::uint64_t entry = table[i];
    std::uint16_t k = kindOf(entry);
    bool handled = isAnyOf(k, {OK_CHART, OK_BLOCK, OK_PROC_GROUP, OK_SFC_BODY});
    // In modes 1 and 2 an entry outside the four kinds is refused as not copyable. In another mode
    // an element passes this test, and any further kind is an invalid value.
    if ((*insertMode == 1 || *insertMode == 2) && !handled) return c.fail(RES_COPY_REFUSED, 18);
    if (!handled && k != OK_PROC_SEQ_ELEM) return c.fail(RES_INVALID_VALUE, 19);
    if (k == OK_PROC_GROUP) {
      std::int32_t in = 0;
      std::uint64_t unused = 0;
      // For the group itself only a failure of this call matters; in is not looked at. What
      // decides is whether one of the objects in the group already runs in the target.
      if (std::uint64_t r = srv_AsTaskCheck(c.t(), entry, target, &in, &unused); failed(r)) return c.callee(r, 20);
      if (std::uint64_t r = groupNotInTarget(c, entry, target, 21); failed(r)) return r;
    } else if (std::uint64_t r = notInTarget(c, entry, target, 24); failed(r)) {
      return r;
    }
  }

  SrvRunSeqPosition position{1, 0, 0, 0};
  // The insertion point moves along with the copies so that they keep the order of the selection.
  // In mode 1 with entries A and B, A is created at the caller's first, then runFirst becomes A
  // and B is created at A. In mode 2 runSecond moves instead and runFirst stays on the group.
  std::uint64_t runFirst = first, runSecond = second;
  std::uint64_t lastManagedGroup = 0;  // the group position of the last managed block copied
  // Set when a managed block goes into a group, and not cleared again, so later managed blocks in
  // the same call are created with it too.
  std::int32_t groupFlag = 0;
  for (std::int32_t i = 0; i < table.Size(); ++i) {
    std::uint64_t entry = table[i];
    std::uint16_t k = kindOf(entry);
    if (k == OK_CHART || k == OK_SFC_BODY) {
      std::uint64_t body = entry;
      if (std::uint64_t r = chartToBody(c, &body, 30); failed(r)) return r;
      if (*insertMode == 2) {
        position.insertMode = 2;
      } else {
        position.insertMode = 1;
        runSecond = 0;
      }
      position.zero8 = 0;
      std::int32_t managed = 0;
      if (std::uint64_t r = srv_IsManagedJix(c.t(), body, &managed); failed(r)) return c.callee(r, 31);
      // A managed body gets no entry here and leaves the insertion point where it was. The stamp
      // below is set in both cases.
      if (!managed) {
        std::uint64_t element = 0;
        if (std::uint64_t r =
                srv_ProcSeqElemCreate(c.t(), body, cpu, &position, &target, &runFirst, &runSecond, &element);
            failed(r))
          return c.callee(r, 32);
        (position.insertMode == 2 ? runSecond : runFirst) = body;
      }
      if (std::uint64_t r = srv_TimestampUpdate(c.t(), body, 1, 0); failed(r)) return c.callee(r, 33);
    } else if (k == OK_BLOCK) {
      if (*insertMode == 2) {
        position.insertMode = 2;
      } else {
        position.insertMode = 1;
        runSecond = 0;
      }
      position.zero8 = 0;
      std::int32_t managed = 0;
      if (std::uint64_t r = srv_IsManagedJix(c.t(), entry, &managed); failed(r)) return c.callee(r, 34);
      std::uint64_t element = 0;
      if (!managed) {
        if (std::uint64_t r =
                srv_ProcSeqElemCreate(c.t(), entry, cpu, &position, &target, &runFirst, &runSecond, &element);
            failed(r))
          return c.callee(r, 35);
      } else {
        // A managed block goes in with mode 2 whatever the caller asked for. The assignment after
        // the branches follows this mode, so runSecond moves on and runFirst keeps naming the
        // group.
        position.insertMode = 2;
        if (runFirst) {
          std::uint64_t chart = 0, groupChart = 0;
          if (std::uint64_t r = srv_RootJixIdGet(c.t(), entry, &chart); failed(r)) return c.callee(r, 36);
          if (std::uint64_t r = srv_ProcGroupJixIdGet(c.t(), runFirst, &groupChart); failed(r)) return c.callee(r, 37);
          // A managed block may only join a group that belongs to the block's own root chart;
          // another chart's group refuses the copy.
          if (chart != groupChart) return c.fail(RES_COPY_REFUSED, 38);
          const void* rec = nullptr;
          // The contents of the record are not used. Reading it makes sure that runFirst is a
          // group that can be read before the block is placed in it.
          if (std::uint64_t r = recordRead(c.t(), runFirst, OK_PROC_GROUP, pg::kSize, &rec); failed(r))
            return c.callee(r, 39);
          groupFlag = 1;
          lastManagedGroup = runFirst;
        } else {
          position.one = 1;
          lastManagedGroup = 0;
        }
        std::uint64_t unused = 0;
        if (std::uint64_t r = srv_ProcSeqElemCreateV8_2(c.t(), entry, cpu, &position, managed, target, runFirst,
                                                        &runSecond, &element, &unused, 0, 0, groupFlag);
            failed(r))
          return c.callee(r, 40);
      }
      (position.insertMode == 2 ? runSecond : runFirst) = entry;
      if (std::uint64_t r = srv_TaskListElemAttrChange(c.t(), element); failed(r)) return c.callee(r, 41);
      if (std::uint64_t r = srv_TimestampUpdate(c.t(), element, 1, 0); failed(r)) return c.callee(r, 42);
    } else if (k == OK_PROC_GROUP) {
      // A group is placed in the task's own sequence and not inside another group, so mode 1
      // applies and the inner position is cleared. The elements copied further down start from
      // this 0.
      position.insertMode = 1;
      runSecond = 0;
      const void* rec = nullptr;
      if (std::uint64_t r = recordRead(c.t(), entry, OK_PROC_GROUP, pg::kSize, &rec); failed(r))
        return c.callee(r, 43);
      // The description of the new group starts out zeroed and takes comment, phase, reduction and
      // the creation bytes from the source group, each at its own offset.
      std::uint8_t record[SRV_PROC_GROUP_CREATE_SIZE] = {};
      std::memcpy(record + SRV_PGC_COMMENT, pg::comment.raw(rec), pg::comment.width);
      const std::uint16_t phase = pg::phase.get(rec), reduction = pg::reduction.get(rec);
      std::memcpy(record + SRV_PGC_PHASE, &phase, 2);
      std::memcpy(record + SRV_PGC_REDUCTION, &reduction, 2);
      std::memcpy(record + SRV_PGC_BYTES, pg::createBytes.get(rec), pg::createBytes.width);
      char name[120] = {};
      std::memcpy(name, pg::name.raw(rec), pg::name.width);
      // The source's name is the starting point and is replaced in the buffer by the one generated
      // for the target. Of this buffer, 22 bytes go into the record.
      if (std::uint64_t r = srv_ObjectNameGenerate(c.t(), target, OK_PROC_GROUP, name); failed(r))
        return c.callee(r, 44);
      std::memcpy(record + SRV_PGC_NAME, name, 22);
      std::int32_t managed = 0;
      if (std::uint64_t r = srv_IsManagedJix(c.t(), entry, &managed); failed(r)) return c.callee(r, 45);
      std::uint64_t made = 0;
      if (!managed) {
        if (std::uint64_t r = srv_ProcGroupCreate(c.t(), target, record, &made); !isAnyOf(errorId(r), {0, kGroupCreated}))
          return c.callee(r, 46);
        // An unmanaged group is made first and then assigned to its place after runFirst in a
        // second call. The managed branch does both in one call and passes no position.
        if (std::uint64_t r = srv_ObjectAsTaskAssign(c.t(), made, target, runFirst, 0);
            !isAnyOf(errorId(r), {0, SRV_ASSIGN_IN_PLACE}))
          return c.callee(r, 47);
      } else {
        std::int32_t behaviour = 0;
        if (std::uint64_t r = srv_FBehaviourCheck(c.t(), entry, &behaviour); failed(r)) return c.callee(r, 48);
        std::uint64_t chart = 0;
        if (std::uint64_t r = srv_ProcGroupJixIdGet(c.t(), entry, &chart); failed(r)) return c.callee(r, 49);
        // If the last managed block of this call went into a group, that group and this one must
        // belong to the same chart. With no such block the comparison is skipped.
        if (lastManagedGroup) {
          std::uint64_t before = 0;
          if (std::uint64_t r = srv_ProcGroupJixIdGet(c.t(), lastManagedGroup, &before); failed(r))
            return c.callee(r, 50);
          if (before != chart) return c.fail(RES_COPY_REFUSED, 51);
        }
        if (std::uint64_t r = srv_ProcGroupCreateAndAssign1(c.t(), chart, target, record, behaviour, &made);
            failed(r))
          return c.callee(r, 52);
      }
      // Later entries of the selection take their position from the new group, not from the source
      // group.
      runFirst = made;
      // The group's elements go into the copy in their order.
      std::uint8_t cursor[16] = {};
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        std::uint64_t element = 0;
        std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_RUN_SEQ, entry, cursor, &element);
        std::uint32_t e = errorId(r);
        if (e == TMS_LINK_NONE) break;
        if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 53);
        position.insertMode = 2;
        std::uint64_t object = element;
        // The source element is resolved in the source task, the new one below in the target. The
        // object found there becomes runSecond, so for elements E1 and E2 the copy of E1 is
        // created at 0 and that of E2 at the object of E1.
        if (std::uint64_t q = srv_ObjectProcSeqElemIdConvert(c.t(), task, &object); failed(q)) return c.callee(q, 54);
        position.zero8 = 0;
        std::uint64_t newElement = 0;
        if (std::uint64_t q =
                srv_ProcSeqElemCreate(c.t(), object, cpu, &position, &target, &made, &runSecond, &newElement);
            failed(q))
          return c.callee(q, 55);
        if (std::uint64_t q = srv_TaskListElemAttrChange(c.t(), newElement); failed(q)) return c.callee(q, 56);
        std::uint64_t placed = newElement;
        if (std::uint64_t q = srv_ObjectProcSeqElemIdConvert(c.t(), target, &placed); failed(q)) return c.callee(q, 57);
        runSecond = placed;
        // The last element has been copied by now. Leaving here saves a further step that would
        // only report the end.
        if (e == TMS_LINK_LAST) break;
      }
    }
  }
  return c.end(RES_OK, 60);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_ProcSeqElemPredGet(TvObjectId task, TvObjectId object, TvObjectId* neighbour, int32_t* kind,
                                          TvTransaction t) {
  return neighbourGet(false, task, object, neighbour, kind, t);
}
TALVEX_API TvResult gl_ProcSeqElemSuccGet(TvObjectId task, TvObjectId object, TvObjectId* neighbour, int32_t* kind,
                                          TvTransaction t) {
  return neighbourGet(true, task, object, neighbour, kind, t);
}
TALVEX_API TvResult gl_ProcSeqElemRemove(TvObjectId container, TvTransaction t) { return remove(container, t); }
TALVEX_API TvResult gl_ProcSeqElemRemoveV5_3(TvObjectId container, TvTransaction t) {
  return removeV5_3(container, t);
}
// insertMode is read and can be changed: the server call gets the pointer, and a move redirected
// into a group writes the group mode to it.
TALVEX_API TvResult gl_ProcSeqElemMove(TvObjectId source, TvObjectId target, TvObjectId first, TvObjectId second,
                                       int32_t* insertMode, TvTransaction t) {
  return move(source, target, first, second, insertMode, t);
}
// insertMode must not be null although the copy only reads it.
TALVEX_API TvResult gl_ProcSeqElemCopy(TvObjectId source, TvObjectId target, TvObjectId first, TvObjectId second,
                                       int32_t* insertMode, TvTransaction t) {
  return copy(source, target, first, second, insertMode, t);
}

}  // extern "C"

}  // namespace talvex::gl::run_sequence_edit
