// The chart editor's bulk operations on the selection: delete, move, copy and
// paste.
#include <talvex/jix.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/charts/eleset.h>
#include <morrin/charts/placement.h>
#include <morrin/client/selection.h>
#include <pendrick.h>
#include <quassel.h>
#include <records/block.h>
#include <records/chart.h>
#include <records/hier_node.h>
#include <records/jix_body.h>
#include <records/text_block.h>

#include "gl_error.h"
#include "stale_id.h"
#include "jix_editing_steps.h"
#include "jix_readers.h"

namespace talvex::jix::selection_ops {
namespace {

// The four entry points each hand their own number to the Call they build first, before an
// argument is checked, so even the earliest refusal is made under the right operation.
constexpr std::int32_t kDelete = 0x10190;
constexpr std::int32_t kMove = 0x1019B;
constexpr std::int32_t kCopy = 0x1019A;
constexpr std::int32_t kPaste = 0x1019C;

// The kinds vetoWalk consults a hook about. Hierarchy nodes and text blocks in the selection go
// through without a question.
bool chartObject(std::uint16_t k) { return k == OK_CHART || k == OK_JIX_BODY || k == OK_BLOCK; }

// The first CPU of a project: 35 (none) is RES_INVALID_VALUE.
Stop firstCpu(Call& c, std::uint64_t project, std::uint64_t* cpu, std::uint16_t noneAt, std::uint16_t failAt) {
  // The cursor holds the walk's state between calls and starts zeroed. One MODE_FIRST call is
  // enough here, as only the first link is wanted.
  std::uint8_t cursor[16] = {};
  std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_PROJECT_CPU, project, cursor, cpu);
  std::uint32_t e = errorId(r);
  // The none case has to be taken out before the general test below, which would otherwise report
  // it as a failed call. TMS_LINK_LAST is success: the project has a CPU and *cpu is used.
  if (e == TMS_LINK_NONE) return {true, c.fail(RES_INVALID_VALUE, noneAt)};
  if (e != 0 && e != TMS_LINK_LAST) return {true, c.callee(r, failAt)};
  return {};
}

// A chart's body, program and CPU (the program's replication).
Stop chartTarget(Call& c, std::uint64_t chart, std::uint64_t* body, std::uint64_t* cpu, std::uint16_t bodyAt,
                 std::uint16_t programAt, std::uint16_t cpuAt) {
  // The look-ups form a chain, each needing the result before it: chart to body, body to program,
  // program to CPU. The three position numbers tell the caller which link of the chain failed.
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, body); failed(r)) return {true, c.callee(r, bodyAt)};
  std::uint64_t program = 0;
  if (std::uint64_t r = dots_RepresentativeIdGet2(c.t(), *body, TMS_REPRESENTATIVE_PROGRAM, &program); failed(r))
    return {true, c.callee(r, programAt)};
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), program, cpu); failed(r)) return {true, c.callee(r, cpuAt)};
  return {};
}

// Releases the control-object assignments of the chart objects of a chart.
Stop assignmentRelease(Call& c, std::uint64_t chart, std::uint16_t traverseAt, std::uint16_t walkAt) {
  // Zero means the objects lie at the project's top level, where there is no chart to release.
  // Both move paths may pass it.
  if (!chart) return {};
  std::uint8_t cursor[8] = {};
  std::uint64_t object = 0;
  // The mode is kept outside the loop because a pass can set it back to MODE_FIRST.
  std::int32_t mode = MODE_FIRST;
  for (;;) {
    std::uint64_t r = srv_AssignedObjectsGetWithFilter2(c.t(), mode, chart, srv_SelectAssignedChartsAndCtrlModules, cursor,
                                                        &object, 0);
    std::uint32_t e = errorId(r);
    // These three codes all mean there is no assigned object left to handle, so a chart without
    // assignments ends here as a success.
    if (isAnyOf(e, {TMS_LINK_NONE, SRV_ASSIGNED_NONE, SRV_UDA_NOT_FOUND})) return {};
    if (e != 0 && e != RES_LAST_ITEM) return {true, c.callee(r, walkAt)};
    mode = MODE_NEXT;
    std::int32_t restart = 0;
    // The removal is handed to the traversal as its action, so the assignments this loop walks
    // shrink while it runs. That is why the traversal can ask through restart for a new start.
    if (std::uint64_t rt = srv_CtrlObjectsTraversInPreorder(c.t(), object, object, srv_NoFilter, &restart,
                                                            srv_CtrlAssignmentRemove);
        failed(rt))
      return {true, c.callee(rt, traverseAt)};
    // A restart wins over the end of the walk: even if e was RES_LAST_ITEM, the next pass begins
    // again at the first assigned object. Without a restart, RES_LAST_ITEM ends the release here.
    if (restart) mode = MODE_FIRST;
    else if (e != 0) return {};
  }
}

// The server's message list after a move or copy.
void messagesGet(Call& c, intptr_t* messages) {
  // A caller that passes no messages pointer gets no list. The result of the call is not looked
  // at, so it has no influence on the outcome of the move or copy.
  std::int32_t count = 0;
  if (messages) srv_ErrorMessageListGet(c.t(), messages, &count);
}

}  // namespace
}  // namespace talvex::jix::selection_ops

// The steps of jix_editing_steps.h.
namespace talvex::jix {

// Calls one OES hook for each selected chart, chart body or block and turns its answer into a
// stop: 0 goes on, 1 gives RES_STOPPED, 2 gives RES_ABORTED and any other value RES_INVALID_VALUE.
// The first stop ends the walk, so later objects are not asked about. chartArg selects whose
// selection is walked; arg only goes to the hook, and the delete hook does not take it.
Stop vetoWalk(Call& c, Hook hook, std::uint64_t cpu, std::uint64_t chartArg, std::uint64_t arg, HookAt at) {
  using namespace selection_ops;
  // Indexed by the numeric value of Hook, so the names must stay in the order of its enumerators.
  // A new hook needs an entry here and a case in the switch below.
  static const char* const kNames[] = {"OES_ObjectDelete", "OES_ObjectMovePre", "OES_ObjectMovePost",
                                       "OES_ObjectCopyPre", "OES_ObjectCopyPost"};
  // Without support for the hook on this CPU there is nobody to ask: the operation goes on and the
  // selection is not even walked.
  if (!IsSupported(cpu, kNames[static_cast<int>(hook)])) return {};
  intptr_t window = 0;
  std::uint8_t cursor[8] = {};
  std::uint64_t object = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    // The window is fetched on the first pass only and reused for the hook calls of the later
    // ones.
    if (mode == MODE_FIRST) rms_AppWindowGet(&window);
    std::uint64_t r = srv_SelectedObjectsGet(c.t(), mode, chartArg, &object, cursor);
    std::uint32_t e = errorId(r);
    // An empty selection ends here as well and counts as no veto. Callers that need a selected
    // object must test for that themselves.
    if (e == RES_NO_ITEM) return {};
    // RES_LAST_ITEM still delivers an object. It has to pass through the hook below before the
    // loop ends, or the last selected object would escape the veto.
    if (e != 0 && e != RES_LAST_ITEM) return {true, c.callee(r, at.walk)};
    if (chartObject(kindOf(object))) {
      int answer = 0;
      switch (hook) {
        case Hook::Delete:
          answer = OES_ObjectDelete(window, cpu, object, c.t());
          break;
        case Hook::MovePre:
          answer = OES_ObjectMovePre(window, cpu, arg, object, c.t());
          break;
        case Hook::CopyPre:
          answer = OES_ObjectCopyPre(window, cpu, arg, object, c.t());
          break;
        case Hook::MovePost:
          // A moved object keeps its id, so it stands both for the object before and for the
          // object after. The copy case has two different ids and must look up the second.
          answer = OES_ObjectMovePost(window, cpu, arg, object, object, c.t());
          break;
        case Hook::CopyPost: {
          std::uint64_t copy = 0;
          std::uint8_t scratch[16] = {};
          // The link from an original to its copy exists only once srv_EleSetCopy has run, so this
          // hook must come after the copy. Callers using CopyPost pass an extra position number
          // for this look-up.
          if (std::uint64_t rc = srv_ObjectCopyLinkGet(c.t(), object, &copy, scratch); failed(rc))
            return {true, c.callee(rc, at.copyLink)};
          answer = OES_ObjectCopyPost(window, cpu, arg, object, copy, c.t());
          break;
        }
      }
      if (answer == 1) return {true, c.fail(RES_STOPPED, at.stopped)};
      if (answer == 2) return {true, c.fail(RES_ABORTED, at.aborted)};
      if (answer != 0) return {true, c.fail(RES_INVALID_VALUE, at.other)};
    }
    if (e == RES_LAST_ITEM) return {};
  }
}

// Looks for a selected object whose name already belongs to another object in the target
// container. It sets *conflict to true at the first hit and otherwise leaves it alone, so the
// caller must start it at false. A conflict is not a stop: the move, copy or paste still goes on
// and ends with RES_DONE_WITH_NOTICE instead of 0.
Stop nameScan(Call& c, std::uint64_t chartArg, std::uint64_t container, bool* conflict, std::uint16_t readAt,
              std::uint16_t queryAt, std::uint16_t kindAt) {
  std::uint8_t cursor[8] = {};
  std::uint64_t object = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t walked = srv_SelectedObjectsGet(c.t(), mode, chartArg, &object, cursor);
    std::uint32_t e = errorId(walked);
    // The walk's end ends the scan; a failed walk (an error class) would hide
    // a conflict.
    if (rms_ErrorClassGet(walked) != 0) return {true, c.callee(walked, readAt)};
    if (e != 0 && e != RES_LAST_ITEM) return {};
    // Cleared anew for each object, so a name from the pass before cannot be tested by mistake
    // when a record is too short to be read.
    char name[68] = {};
    std::uint16_t kind = kindOf(object);
    const void* rec = nullptr;
    // Text blocks take no part in the name test but still reach the last-item check at the bottom
    // of the loop.
    if (kind != OK_TEXT_BLOCK) {
      if (kind != OK_HIER_NODE && kind != OK_CHART && kind != OK_BLOCK) return {true, c.fail(RES_WRONG_KIND, kindAt)};
      if (std::uint64_t r = tms_ObjectRead(c.t(), object, &rec); failed(r)) return {true, c.callee(r, readAt)};
      std::uint32_t size = 0;
      if (std::uint64_t r = tms_ObjectSizeGet(object, &size); failed(r)) return {true, c.callee(r, readAt)};
      // The record's size is compared with the layout of its kind before the name is read, which
      // keeps the read inside the record. A shorter record leaves the name empty.
      if (kind == OK_HIER_NODE && size >= rec::hier_node::kSize) rec::hier_node::name.get(rec, name, 25);
      if (kind == OK_CHART && size >= rec::chart::kSize) rec::chart::name.get(rec, name, 23);
      if (kind == OK_BLOCK && size >= rec::block::kSize) rec::block::name.get(rec, name, 17);
      std::uint64_t found = 0;
      std::uint64_t r = 0;
      if (kind == OK_BLOCK) {
        // Blocks are named per chart: the chart's own look-up.
        if (kindOf(container) != OK_JIX_BODY) continue;
        // The look-up takes a 120-byte buffer with the name in its first 16 bytes and the 8-byte
        // block type id at offset 112, so the id fills the end exactly (112 + 8 = 120). The bytes
        // between stay zero.
        std::uint8_t check[120] = {};
        std::memcpy(check, name, 16);
        std::uint64_t type = rec::block::blockTypeId.get(rec);
        std::memcpy(check + 112, &type, sizeof type);
        r = srv_BlockJixExist(c.t(), check, container, &found);
        // The name in use may be the block's own, when it already lies in this chart. Only a
        // different id in found makes it a conflict.
        if (errorId(r) == SRV_NAME_IN_USE && found != object) {
          *conflict = true;
          return {};
        }
        // SRV_NAME_IN_USE gets here only for the block itself and must not be reported as a failed
        // query.
        if (failed(r) && errorId(r) != SRV_NAME_IN_USE) return {true, c.callee(r, queryAt)};
        if (e == RES_LAST_ITEM) return {};
        continue;
      }
      r = srv_ObjectNameExist(c.t(), name, kind, container, &found);
      std::uint32_t a = errorId(r);
      // An object is no conflict with itself (a chart keeps its name within its project).
      if ((a == 0 || a == 121) && found != object) {
        *conflict = true;
        return {};
      }
      // With 0 or 121 this point is reached only when the name found is the object's own. Those
      // two and SRV_NAME_FREE let the scan go on; any other code stops it.
      if (a != SRV_NAME_FREE && a != 0 && a != 121) return {true, c.callee(r, queryAt)};
    }
    if (e == RES_LAST_ITEM) return {};
  }
}

// Clears the posUndefined flag on what a container already holds and then has the server recount
// the placements. Copy and paste call it before the change, so it deals with the objects present
// by then and not with the ones about to arrive.
Stop positionReset(Call& c, std::uint64_t container, std::uint16_t replAt, std::uint16_t readAt, std::uint16_t writeAt,
                   std::uint16_t walkAt) {
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_CONTENT, container, cursor, &child);
    std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) break;
    if (e != 0 && e != TMS_LINK_LAST) return {true, c.callee(r, walkAt)};
    std::uint64_t object = child;
    std::uint16_t kind = kindOf(child);
    // Points at the flag's field in the record layout that fits the child's kind. It stays null
    // for kinds without such a flag, and those children are passed over.
    const rec::U8* flag = nullptr;
    if (kind == OK_BLOCK) {
      flag = &rec::block::posUndefined;
    } else if (kind == OK_JIX_BODY || kind == OK_SFC_BODY) {
      // The container links the body, but the flag is kept in the chart's record. From here object
      // is the chart, while child remains the body.
      if (std::uint64_t rr = srv_ReplicationIdGet(c.t(), child, &object); failed(rr)) return {true, c.callee(rr, replAt)};
      flag = &rec::chart::posUndefined;
    } else if (kind == OK_TEXT_BLOCK) {
      flag = &rec::text_block::posUndefined;
    }
    if (flag) {
      const void* rd = nullptr;
      if (std::uint64_t rr = tms_ObjectRead(c.t(), object, &rd); failed(rr)) return {true, c.callee(rr, readAt)};
      std::uint32_t size = 0;
      if (std::uint64_t rr = tms_ObjectSizeGet(object, &size); failed(rr)) return {true, c.callee(rr, readAt)};
      // The flag must lie wholly inside the record: one ending at byte 40 is not read from a
      // record of 39 bytes. Objects whose flag is already 0 are not opened for writing.
      if (flag->end() <= size && flag->get(rd) != 0) {
        void* w = nullptr;
        if (std::uint64_t rr = tms_ObjectWrite(c.t(), object, &w); failed(rr)) return {true, c.callee(rr, writeAt)};
        flag->set(w, 0);
      }
    }
    if (e == TMS_LINK_LAST) break;
  }
  // The counts follow the flags: a cleared flag is a placed object.
  if (kindOf(container) == OK_JIX_BODY)
    if (std::uint64_t r = srv_PlacementRecount(c.t(), container); failed(r)) return {true, c.callee(r, writeAt)};
  return {};
}

}  // namespace talvex::jix

namespace talvex::jix::selection_ops {

extern "C" {

// Deletes the selection of a chart. The checks and the delete hook come first; then the run
// sequence pointers and the virtual count are noted, the selection is deleted, and both are read
// again to tell the caller what changed. insertionState may be null and is written only after the
// deletion and the pointer check have succeeded.
TALVEX_API TvResult jix_BlocksDelete(const BlocksDeleteOptions* options, TvObjectId chart, int32_t* insertionState,
                                     TvTransaction t) {
  Call c(kDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!options) return c.fail(RES_INVALID_VALUE, 11);
  std::uint64_t body = 0, program = 0, cpu = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 11);
  // The kind is tested on the body found, not on the id passed in, so the look-up has to come
  // first.
  if (kindOf(body) != OK_JIX_BODY) return c.fail(RES_NOT_CHART, 12);
  if (std::uint64_t r = dots_RepresentativeIdGet2(c.t(), body, TMS_REPRESENTATIVE_PROGRAM, &program); failed(r))
    return c.callee(r, 21);
  if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), program, &cpu); failed(r)) return c.callee(r, 22);
  // This check is made on request only. The codes 130, 131 and 132 go to the caller unchanged as
  // the operation's own refusal; any other code but 0 counts as a failed call.
  if (options->externalCheck == 1) {
    std::uint64_t r = srv_ConnectExtFind(c.t(), 3, body);
    std::uint32_t e = errorId(r);
    if (isAnyOf(e, {130, 131, 132})) return c.fail(e, 31);
    if (e) return c.callee(r, 32);
  }
  // Touched: the selection holds a chart, chart body or block.
  std::int32_t touched = 0;
  {
    std::uint8_t cursor[8] = {};
    std::uint64_t object = 0;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t r = srv_SelectedObjectsGet(c.t(), mode, body, &object, cursor);
      std::uint32_t e = errorId(r);
      if (e == RES_NO_ITEM) break;
      if (e != 0 && e != RES_LAST_ITEM) return c.callee(r, 36);
      // One such object settles the question, so the walk stops at the first. A selection of text
      // blocks alone leaves touched at 0.
      if (kindOf(object) == OK_CHART || kindOf(object) == OK_JIX_BODY || kindOf(object) == OK_BLOCK) {
        touched = 1;
        break;
      }
      if (e == RES_LAST_ITEM) break;
    }
  }
  // The hook is asked before the timestamp, the first thing changed here, so a veto leaves the
  // chart as it was. The 0 fills the argument the delete hook does not use.
  if (Stop s = vetoWalk(c, Hook::Delete, cpu, body, 0, {41, 42, 43, 44}); s.stop) return s.word;
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), chart, touched, 0); failed(r)) return c.callee(r, 51);
  // The pointers as they stand before the deletion. They are compared with first2 and second2
  // further down.
  std::uint64_t first = 0, second = 0;
  if (std::uint64_t r = srv_LocalRunSeqPtrGet(c.t(), body, &first, &second); failed(r)) return c.callee(r, 61);
  const void* b = nullptr;
  if (std::uint64_t r = recordRead(c.t(), body, OK_JIX_BODY, rec::jix_body::kSize, &b); failed(r)) return c.callee(r, 71);
  // Copied out as a value because b is read anew after the deletion and then shows the new count.
  std::uint16_t virtualBefore = rec::jix_body::virtualCount.get(b);
  {
    std::uint64_t r = srv_EleSetDelete(c.t(), body);
    // The walks above accept an empty selection, so a call with nothing selected is refused only
    // here.
    if (errorId(r) == SRV_NOTHING_SELECTED) return c.fail(RES_NO_BLOCK, 81);
    if (failed(r)) return c.callee(r, 82);
  }
  {
    std::uint8_t cursor[8] = {};
    std::uint64_t assigned = 0;
    std::uint64_t r = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, body, srv_SelectAssignedChartsAndCtrlModules,
                                                        cursor, &assigned, 0);
    std::uint32_t e = errorId(r);
    // Both codes deliver an assigned object, RES_LAST_ITEM when it is the only one. Only this
    // first object's sample time is updated, and a chart without an assignment is no error.
    if (e == 0 || e == RES_LAST_ITEM) {
      if (std::uint64_t ru = srv_CtrlModuleSampleTimeUpdate(c.t(), assigned); failed(ru)) return c.callee(ru, 85);
    } else if (e != SRV_ASSIGNED_NONE && e != SRV_UDA_NOT_FOUND) {
      return c.callee(r, 86);
    }
  }
  std::uint64_t first2 = 0, second2 = 0;
  // Must follow the deletion, since the comparison below needs the pointers as they are without
  // the deleted objects.
  if (std::uint64_t r = srv_LocalRunSeqPtrCheckAndUpdate(c.t(), body, &first2, &second2, 1); failed(r))
    return c.callee(r, 91);
  // Both pointers must be unchanged for a 3. With 7 and 9 before, 7 and 9 after gives 3, while 8
  // and 9 gives 1.
  if (insertionState) *insertionState = first2 == first && second2 == second ? 3 : 1;
  if (std::uint64_t r = recordRead(c.t(), body, OK_JIX_BODY, rec::jix_body::kSize, &b); failed(r)) return c.callee(r, 101);
  std::uint16_t virtualAfter = rec::jix_body::virtualCount.get(b);
  if (options->modifyNotice)
    if (std::uint64_t r = srv_OnOffModifyDone(c.t(), cpu, "JIX_BLOCKS_DELETE"); failed(r)) return c.callee(r, 120);
  // A changed count, say 4 before and 2 after, is told to the caller through c.end, the same way
  // out as plain success, and not as a failure.
  if (virtualAfter != virtualBefore) return c.end(RES_VIRTUAL_COUNT_CHANGED, 102);
  return c.end(0, 103);
}

// Moves the selection of one chart to another. A source or target of 0 stands for the top level of
// the project, which is taken from the first selected object. All checks and the MovePre hook run
// before the charts are changed, and the MovePost hook runs last.
TALVEX_API TvResult jix_BlocksMove(TvObjectId source, TvObjectId target, intptr_t* messages, TvTransaction t) {
  Call c(kMove, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // A hook that stops after the change answers an information code: the
  // change is undone in a caller's transaction too.
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 1);
  if (messages) *messages = 0;
  if (std::uint64_t r = srv_ErrorMessageListInit(c.t()); failed(r)) return c.callee(r, 1);
  if (source && kindOf(source) != OK_CHART) return c.fail(RES_BAD_SOURCE, 2);
  if (target && kindOf(target) != OK_CHART) return c.fail(RES_BAD_SINK, 3);
  // This also refuses two zeros, a move from the top level to itself.
  if (source == target) return c.fail(RES_SAME_CHART, 4);
  // A deleted chart is refused where it is first asked about, not walked as
  // an empty selection.
  std::int32_t managed = 0;
  if (source)
    if (std::uint64_t w = refuseGone(c, source, 11)) return w;
  if (std::uint64_t r = srv_IsManagedJix(c.t(), source, &managed); failed(r)) return c.callee(r, 11);
  if (target)
    if (std::uint64_t w = refuseGone(c, target, 12)) return w;
  if (std::uint64_t r = srv_IsManagedJix(c.t(), target, &managed); failed(r)) return c.callee(r, 12);

  std::uint64_t project = 0;
  {
    std::uint8_t cursor[8] = {};
    std::uint64_t object = 0;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t r = srv_SelectedObjectsGet(c.t(), mode, source, &object, cursor);
      std::uint32_t e = errorId(r);
      if (e == RES_NO_ITEM) {
        // The same code means two things: on the first pass nothing is selected, which is an
        // error; on a later one the walk has simply ended.
        if (mode == MODE_FIRST) return c.fail(RES_NO_ITEM, 30);
        break;
      }
      if (e != 0 && e != RES_LAST_ITEM) return c.callee(r, 31);
      std::uint16_t k = kindOf(object);
      if (k == OK_HIER_NODE || k == OK_CHART) {
        // Charts and hierarchy nodes can carry others below them, so each is checked against the
        // target's place in the hierarchy.
        std::uint64_t rh = srv_ChartHierachyCheck(c.t(), object, target);
        if (errorId(rh) == SRV_HIERARCHY_REFUSED) return c.fail(RES_HIERARCHY_REFUSED, 25);
        if (failed(rh)) return c.callee(rh, 26);
      } else if (k == OK_BLOCK || k == OK_TEXT_BLOCK) {
        // Blocks and text blocks live inside a chart, so neither end of the move may be the top
        // level.
        if (!source || !target) return c.fail(RES_BAD_SINK, 27);
      } else {
        return c.fail(RES_WRONG_KIND, 28);
      }
      if (mode == MODE_FIRST)
        if (std::uint64_t rp = srv_ProjectIdGet(c.t(), object, &project); failed(rp)) return c.callee(rp, 29);
      if (e == RES_LAST_ITEM) break;
    }
  }
  // The server's move works on containers, not charts: the body for a chart, the project for the
  // top level.
  std::uint64_t sourceContainer = project;
  if (source)
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), source, &sourceContainer); failed(r)) return c.callee(r, 42);
  std::uint64_t targetContainer = project, cpu = 0;
  // The hooks and the move need a CPU. A target chart gives the one its program belongs to; the
  // top level has none of its own, so the project's first CPU is taken.
  if (!target) {
    if (Stop s = firstCpu(c, project, &cpu, 55, 56); s.stop) return s.word;
  } else if (Stop s = chartTarget(c, target, &targetContainer, &cpu, 51, 52, 54); s.stop) {
    return s.word;
  }
  bool conflict = false;
  if (Stop s = nameScan(c, source, targetContainer, &conflict, 61, 62, 63); s.stop) return s.word;
  {
    std::uint64_t r = srv_ConnectExtFind(c.t(), 3, sourceContainer);
    std::uint32_t e = errorId(r);
    // Code 130 forbids only a move to the top level; between charts it is let through by the last
    // test. Codes 131 and 132 are both answered as 131.
    if (e == 130 && targetContainer == project) return c.fail(130, 72);
    if (e == 131 || e == 132) return c.fail(131, 73);
    if (e && e != 130) return c.callee(r, 74);
  }
  if (target) {
    std::uint64_t r = srv_ChartLevelCheck(c.t(), 0, source, target, 0);
    if (errorId(r) == SRV_CHART_LEVEL_REFUSED) return c.fail(SRV_CHART_LEVEL_REFUSED, 87);
    if (failed(r)) return c.callee(r, 88);
  }
  // The last point where a hook can refuse before this function changes a chart: the release of
  // the assignments comes next.
  if (Stop s = vetoWalk(c, Hook::MovePre, cpu, source, target, {91, 92, 93, 94}); s.stop) return s.word;
  if (Stop s = assignmentRelease(c, source, 106, 107); s.stop) return s.word;
  // The top level has no chart to stamp, hence the test here and for the source.
  if (target)
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), target, 1, 0); failed(r)) return c.callee(r, 110);
  if (source)
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), source, 1, 0); failed(r)) return c.callee(r, 111);
  {
    std::uint64_t r = srv_EleSetMove(c.t(), sourceContainer, targetContainer, cpu);
    std::uint32_t e = errorId(r);
    // Code 0x100D4 is answered as a failure below, yet its messages are fetched first so that the
    // caller receives them with it.
    if (e == 0 || e == 0x100D4) messagesGet(c, messages);
    if (isAnyOf(e, {0x100D4, 24, 36})) return c.fail(e, 125);
    if (e) return c.callee(r, 126);
  }
  // The selection is walked a second time, now after the move. Here the hook is given the source,
  // where the MovePre hook was given the target.
  if (Stop s = vetoWalk(c, Hook::MovePost, cpu, source, source, {151, 152, 153, 154}); s.stop) return s.word;
  return conflict ? c.end(RES_DONE_WITH_NOTICE, 161) : c.end(0, 162);
}

// Copies the selection to a chart or to the top level. Unlike the move it also takes a project id
// for either end, allows source and target to be the same, and leaves the source's assignments and
// timestamp alone.
TALVEX_API TvResult jix_BlocksCopy(TvObjectId source, TvObjectId target, intptr_t* messages, TvTransaction t) {
  Call c(kCopy, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // A hook that stops after the change answers an information code: the
  // change is undone in a caller's transaction too.
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 1);
  if (messages) *messages = 0;
  if (std::uint64_t r = srv_ErrorMessageListInit(c.t()); failed(r)) return c.callee(r, 1);
  if (source && kindOf(source) != OK_CHART && kindOf(source) != OK_PROJECT) return c.fail(RES_BAD_SOURCE, 2);
  if (target && kindOf(target) != OK_CHART && kindOf(target) != OK_PROJECT) return c.fail(RES_BAD_SINK, 3);
  // A deleted source is refused as its selection walk would fail, a deleted
  // target as its container look-up would, before the walk.
  if (source)
    if (std::uint64_t w = refuseGone(c, source, 9)) return w;
  if (target)
    if (std::uint64_t w = refuseGone(c, target, 12)) return w;
  // A target of 0 and a project id both mean the top level, where no chart level has to be
  // checked.
  bool top = !target || kindOf(target) == OK_PROJECT;
  std::int32_t touched = 0;
  std::uint64_t project = 0;
  {
    std::uint8_t cursor[8] = {};
    std::uint64_t object = 0;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t r = srv_SelectedObjectsGet(c.t(), mode, source, &object, cursor);
      std::uint32_t e = errorId(r);
      if (e == RES_NO_ITEM) {
        if (mode == MODE_FIRST) return c.fail(RES_NO_ITEM, 8);
        break;
      }
      if (e != 0 && e != RES_LAST_ITEM) return c.callee(r, 9);
      std::uint16_t k = kindOf(object);
      if (k == OK_CHART) {
        touched = 1;
      } else if (k == OK_BLOCK || k == OK_TEXT_BLOCK) {
        // Only charts and blocks set touched. Copying nothing but text blocks passes 0 to the
        // target's timestamp update.
        if (k == OK_BLOCK) touched = 1;
        if (!source || !target) return c.fail(RES_BAD_SINK, 5);
      } else if (k != OK_HIER_NODE) {
        return c.fail(RES_WRONG_KIND, 6);
      }
      if (mode == MODE_FIRST)
        if (std::uint64_t rp = srv_ProjectIdGet(c.t(), object, &project); failed(rp)) return c.callee(rp, 7);
      if (e == RES_LAST_ITEM) break;
    }
  }
  // Three cases: 0 becomes the project of the first selected object, a project id is used as it
  // is, and a chart id is replaced by its body just below.
  std::uint64_t sourceContainer = source ? source : project;
  if (kindOf(source) == OK_CHART)
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), source, &sourceContainer); failed(r)) return c.callee(r, 11);
  std::uint64_t targetContainer = 0, cpu = 0;
  if (kindOf(target) == OK_CHART) {
    if (Stop s = chartTarget(c, target, &targetContainer, &cpu, 12, 13, 14); s.stop) return s.word;
  } else if (target) {
    targetContainer = target;
    if (Stop s = firstCpu(c, target, &cpu, 15, 16); s.stop) return s.word;
  } else {
    targetContainer = project;
    if (Stop s = firstCpu(c, project, &cpu, 17, 18); s.stop) return s.word;
  }
  bool conflict = false;
  if (Stop s = nameScan(c, source, targetContainer, &conflict, 21, 22, 23); s.stop) return s.word;
  if (!top) {
    std::uint64_t r = srv_ChartLevelCheck(c.t(), 0, source, target, 0);
    if (errorId(r) == SRV_CHART_LEVEL_REFUSED) return c.fail(SRV_CHART_LEVEL_REFUSED, 27);
    if (failed(r)) return c.callee(r, 28);
  }
  if (kindOf(targetContainer) == OK_JIX_BODY)
    if (Stop s = positionReset(c, targetContainer, 112, 113, 114, 121); s.stop) return s.word;
  if (Stop s = vetoWalk(c, Hook::CopyPre, cpu, source, target, {31, 32, 33, 34}); s.stop) return s.word;
  if (target)
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), target, touched, 0); failed(r)) return c.callee(r, 41);
  {
    std::uint64_t r = srv_EleSetCopy(c.t(), sourceContainer, targetContainer, cpu, 1);
    std::uint32_t e = errorId(r);
    if (e == 0 || e == 0x100D4) messagesGet(c, messages);
    if (isAnyOf(e, {0x100D4, 24, 36})) return c.fail(e, 46);
    if (e) return c.callee(r, 47);
  }
  // This has to follow srv_EleSetCopy, because the hook is handed each copy through its link to
  // the original.
  if (Stop s = vetoWalk(c, Hook::CopyPost, cpu, source, source, {61, 62, 63, 64, 60}); s.stop) return s.word;
  return conflict ? c.end(RES_DONE_WITH_NOTICE, 71) : c.end(0, 72);
}

// Pastes the objects of a linked list by moving or copying them. The list first replaces the
// current selection; from then on the paste works like the other operations, except that it has to
// derive the source from the objects and finally gives what it pasted the chart number passed in.
TALVEX_API TvResult jix_BlocksPaste(int32_t mode, const PasteObjectNode* list, TvObjectId target, uint16_t chartNumber,
                                    intptr_t* messages, TvTransaction t) {
  Call c(kPaste, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // A hook that stops after the change answers an information code: the
  // change is undone in a caller's transaction too.
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 1);
  if (messages) *messages = 0;
  if (std::uint64_t r = srv_ErrorMessageListInit(c.t()); failed(r)) return c.callee(r, 1);
  // Only the three paste modes are known; any other is refused before
  // anything is changed.
  if (mode != PM_NONE && mode != PM_MOVE && mode != PM_COPY) return c.fail(RES_INVALID_VALUE, 2);
  std::uint16_t tk = kindOf(target);
  if (!target || tk == OK_PROJECT) {
    // The top level can only be pasted to by copying.
    if (mode != PM_COPY) return c.fail(RES_BAD_SINK, 2);
  } else if (tk != OK_CHART) {
    return c.fail(RES_BAD_SINK, 3);
  }
  // The old selection has to go first, since the later steps act on everything selected and would
  // otherwise paste objects that are not in the list.
  if (std::uint64_t r = srv_ObjectSelectionReset(c.t()); failed(r)) return c.callee(r, 11);
  if (!list) return c.fail(RES_NO_ITEM, 12);
  for (const PasteObjectNode* n = list; n; n = n->next) {
    std::uint64_t r = srv_ObjectSelect(c.t(), n->objectId, 0, 0);
    if (errorId(r) == SRV_NOT_SELECTABLE) return c.fail(RES_NOT_SELECTABLE, 13);
    if (failed(r)) return c.callee(r, 14);
  }
  std::int32_t touched = 0;
  std::uint64_t project = 0, sourceContainer = 0;
  {
    std::uint8_t cursor[8] = {};
    std::uint64_t object = 0;
    for (std::int32_t walk = MODE_FIRST;; walk = MODE_NEXT) {
      // The walk uses chart 0 because the source is not known yet; it is worked out from the first
      // object below.
      std::uint64_t r = srv_SelectedObjectsGet(c.t(), walk, 0, &object, cursor);
      std::uint32_t e = errorId(r);
      if (e == RES_NO_ITEM) {
        if (walk == MODE_FIRST) return c.fail(RES_NO_ITEM, 41);
        break;
      }
      if (e != 0 && e != RES_LAST_ITEM) return c.callee(r, 42);
      std::uint16_t k = kindOf(object);
      // The kind of link by which the object hangs on its parent, used for the parent look-up
      // below. Blocks and chart bodies keep this default.
      std::uint16_t link = LK_CONTENT;
      switch (k) {
        case OK_HIER_NODE:
          link = LK_HIERARCHY;
          break;
        case OK_CHART:
          link = LK_HIERARCHY;
          touched = 1;
          break;
        case OK_JIX_BODY:
          touched = 1;
          if (!target) return c.fail(RES_BAD_SINK, 20);
          break;
        case OK_BLOCK:
          touched = 1;
          if (!target) return c.fail(RES_BAD_SINK, 21);
          break;
        case OK_TEXT_BLOCK:
          link = LK_TEXT_BLOCK;
          if (!target) return c.fail(RES_BAD_SINK, 22);
          break;
        default:
          return c.fail(RES_WRONG_KIND, 23);
      }
      // A copy leaves the original in its place, so only a move is checked against the hierarchy.
      if (mode == PM_MOVE && (k == OK_CHART || k == OK_JIX_BODY)) {
        std::uint64_t rh = srv_ChartHierachyCheck(c.t(), object, target);
        if (errorId(rh) == SRV_HIERARCHY_REFUSED) return c.fail(RES_HIERARCHY_REFUSED, 24);
        if (failed(rh)) return c.callee(rh, 25);
      }
      // The first object alone decides the project and the source container. Later objects are not
      // compared with it, so the list should hold objects from one place.
      if (walk == MODE_FIRST) {
        if (std::uint64_t rp = srv_ProjectIdGet(c.t(), object, &project); failed(rp)) return c.callee(rp, 31);
        std::uint64_t parent = 0;
        std::uint64_t rp = tms_PcLinkParentGet(c.t(), link, object, &parent);
        std::uint32_t ep = errorId(rp);
        if (ep == 0) {
          if (k == OK_HIER_NODE) {
            sourceContainer = project;
          } else if (k == OK_CHART) {
            if (kindOf(parent) == OK_CHART) {
              if (std::uint64_t rr = srv_ReplicationIdGet(c.t(), parent, &sourceContainer); failed(rr))
                return c.callee(rr, 32);
            } else {
              sourceContainer = project;  // a chart right under a CPU or folder lies at the top level
            }
          } else if (k == OK_TEXT_BLOCK && kindOf(parent) == OK_CHART) {
            if (std::uint64_t rr = srv_ReplicationIdGet(c.t(), parent, &sourceContainer); failed(rr))
              return c.callee(rr, 32);
          } else {
            // For a block the parent is taken as the container directly, while a chart found as
            // parent above is first turned into its body.
            sourceContainer = parent;
          }
        } else if (ep == TMS_NO_PARENT) {
          // Hierarchy nodes, charts and chart bodies may stand without a parent and then count as
          // top level. A block or text block must have one.
          if (k != OK_HIER_NODE && k != OK_CHART && k != OK_JIX_BODY) return c.callee(rp, 33);
          sourceContainer = project;
        } else {
          return c.callee(rp, 34);
        }
      }
      if (e == RES_LAST_ITEM) break;
    }
  }
  std::uint64_t targetContainer = 0, cpu = 0;
  if (tk == OK_CHART) {
    if (Stop s = chartTarget(c, target, &targetContainer, &cpu, 51, 52, 53); s.stop) return s.word;
  } else if (target) {
    targetContainer = target;
    if (Stop s = firstCpu(c, target, &cpu, 61, 62); s.stop) return s.word;
  } else {
    targetContainer = project;
    if (Stop s = firstCpu(c, project, &cpu, 71, 72); s.stop) return s.word;
  }
  // Moving within one container is refused, while copying within it is allowed, for instance to
  // double a block in its own chart.
  if (mode == PM_MOVE && sourceContainer == targetContainer) return c.fail(RES_SAME_CHART, 81);
  // PM_NONE goes through the checks above and ends here, before anything is moved or copied. The
  // selection has been replaced by then.
  if (mode == PM_NONE) return c.fail(RES_NO_ITEM, 82);
  std::int32_t family = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), cpu, &family); failed(r)) return c.callee(r, 83);
  if (kindOf(targetContainer) == OK_JIX_BODY) {
    const void* b = nullptr;
    if (std::uint64_t r = recordRead(c.t(), targetContainer, OK_JIX_BODY, rec::jix_body::kSize, &b); failed(r))
      return c.callee(r, 91);
    // The highest number itself is allowed: with a maximum of 5, 5 passes and 6 is refused.
    // Nothing is checked when the target is the top level.
    if (chartNumber > rec::jix_body::chartNumberMax.get(b)) return c.fail(RES_OUT_OF_RANGE, 92);
  }
  bool conflict = false;
  if (Stop s = nameScan(c, 0, targetContainer, &conflict, 101, 102, 103); s.stop) return s.word;
  if (tk == OK_CHART) {
    std::uint64_t r = srv_ChartLevelCheck(c.t(), 0, sourceContainer, target, 0);
    if (errorId(r) == SRV_CHART_LEVEL_REFUSED) return c.fail(SRV_CHART_LEVEL_REFUSED, 111);
    if (failed(r)) return c.callee(r, 112);
  }
  // The chart behind the source body, needed for releasing assignments and for the closing hook.
  // It stays 0 when the objects come from the top level.
  std::uint64_t sourceChart = 0;
  if (kindOf(sourceContainer) == OK_JIX_BODY)
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), sourceContainer, &sourceChart); failed(r)) return c.callee(r, 113);
  if (kindOf(targetContainer) == OK_JIX_BODY)
    if (Stop s = positionReset(c, targetContainer, 312, 313, 314, 321); s.stop) return s.word;
  if (mode == PM_MOVE) {
    if (Stop s = vetoWalk(c, Hook::MovePre, cpu, target, target, {121, 122, 123, 124}); s.stop) return s.word;
  } else if (Stop s = vetoWalk(c, Hook::CopyPre, cpu, target, target, {131, 132, 133, 134}); s.stop) {
    return s.word;
  }
  if (target)
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), target, touched, 0); failed(r)) return c.callee(r, 141);
  std::uint64_t r = 0;
  if (mode == PM_MOVE) {
    if (Stop s = assignmentRelease(c, sourceChart, 146, 147); s.stop) return s.word;
    std::uint64_t rx = srv_ConnectExtFind(c.t(), 3, sourceContainer);
    std::uint32_t ex = errorId(rx);
    // The same rule as in jix_BlocksMove: 130 matters only for a target at the top level, and 132
    // is answered as 131. A copy does not make this check.
    if (ex == 130 && kindOf(targetContainer) == OK_PROJECT) return c.fail(130, 151);
    if (ex == 131 || ex == 132) return c.fail(131, 152);
    if (ex && ex != 130) return c.callee(rx, 153);
    r = srv_EleSetMove(c.t(), sourceContainer, targetContainer, cpu);
  } else {
    r = srv_EleSetCopy(c.t(), sourceContainer, targetContainer, cpu, 1);
  }
  std::uint32_t e = errorId(r);
  // Messages are fetched on success and for three of the codes refused below. Codes 24 and 36 are
  // refused without them.
  if (isAnyOf(e, {0, 0x10029, 0x10030, 0x100D4})) messagesGet(c, messages);
  if (isAnyOf(e, {0x10029, 0x10030, 0x100D4, 24, 36})) return c.fail(e, 155);
  if (e) return c.callee(r, 156);

  // The pasted objects (or their copies) go on the chart number given.
  {
    std::uint8_t cursor[8] = {};
    std::uint64_t object = 0;
    for (std::int32_t walk = MODE_FIRST;; walk = MODE_NEXT) {
      std::uint32_t ew = errorId(srv_SelectedObjectsGet(c.t(), walk, sourceContainer, &object, cursor));
      if (ew != 0 && ew != RES_LAST_ITEM) break;
      std::uint64_t item = object;
      // After a copy the selection still holds the originals, so the number must go to the object
      // behind the copy link. After a move the selected object is itself the pasted one.
      if (mode == PM_COPY) {
        std::uint8_t scratch[16] = {};
        if (std::uint64_t rc = srv_ObjectCopyLinkGet(c.t(), object, &item, scratch); failed(rc)) return c.callee(rc, 161);
      }
      std::uint16_t k = kindOf(item);
      // A chart's number is kept in its body, so item is switched from the chart to the body and
      // its kind is taken again.
      if (k == OK_CHART) {
        if (std::uint64_t rr = srv_ReplicationIdGet(c.t(), item, &item); failed(rr)) return c.callee(rr, 162);
        k = kindOf(item);
      }
      // Each kind keeps the number in its own record layout. A body counts only if it was reached
      // from a selected chart, which is why the kind of object is asked as well as that of item.
      const rec::U16* field = k == OK_BLOCK ? &rec::block::chartNumber
                              : k == OK_TEXT_BLOCK ? &rec::text_block::chartNumber
                              : k == OK_JIX_BODY && kindOf(object) == OK_CHART ? &rec::jix_body::chartNumber
                                                                               : nullptr;
      if (!field) return c.fail(RES_INVALID_VALUE, 166);
      if (kindOf(targetContainer) == OK_JIX_BODY) {  // the top level has no chart numbers
        void* w = nullptr;
        if (std::uint64_t rw = tms_ObjectWrite(c.t(), item, &w); failed(rw)) return c.callee(rw, 163);
        field->set(w, chartNumber);
      }
      if (ew == RES_LAST_ITEM) break;
    }
  }
  if (mode == PM_MOVE) {
    if (Stop s = vetoWalk(c, Hook::MovePost, cpu, target, sourceChart, {181, 182, 183, 185}); s.stop) return s.word;
  } else if (Stop s = vetoWalk(c, Hook::CopyPost, cpu, target, sourceChart, {191, 192, 193, 194, 190}); s.stop) {
    return s.word;
  }
  return conflict ? c.end(RES_DONE_WITH_NOTICE, 201) : c.end(0, 202);
}

}  // extern "C"

}  // namespace talvex::jix::selection_ops
