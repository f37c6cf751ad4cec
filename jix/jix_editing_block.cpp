// Block editing: placing chart objects and moving a block or nested chart
// into another chart.
#include <talvex/jix.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/blocks/block_edit.h>
#include <morrin/blocks/blocks.h>
#include <morrin/charts/charts.h>
#include <morrin/charts/eleset.h>
#include <morrin/charts/placement.h>
#include <morrin/runtime/runseq.h>
#include <morrin/runtime/runseq_edit.h>
#include <morrin/client/selection.h>
#include <pendrick.h>
#include <quassel.h>
#include <morrin/core/names.h>
#include <morrin/core/versions.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/chart.h>
#include <records/jix_body.h>
#include <records/text_block.h>

#include "gl_error.h"
#include "jix_editing_steps.h"
#include "jix_readers.h"

namespace talvex::jix::editing_block {
namespace {

// The signed codes name the running operation: each is the first argument of the Call in one entry
// function. The unsigned ones below are error ids, either compared with what a callee gave or
// returned to the caller.
constexpr std::int32_t kPosWrite = 0x1012C;
constexpr std::int32_t kMoveAndPos = 0x1010E;
constexpr std::int32_t kCreate = 0x100C8;
constexpr std::int32_t kRename = 0x100C9;
constexpr std::int32_t kOverlap = 0x101F6;
constexpr std::int32_t kGrafType = 0x100E6;
constexpr std::int32_t kShorten = 0x10140;
constexpr std::int32_t kTypeReplace = 0x10078;
constexpr std::uint32_t kNameIdentical = 141;
constexpr std::uint32_t kChartNumberAbove = 0x1002F;
// What tms_NeighbourCheck reports is not passed on as it is: the move translates this id into the
// next one.
constexpr std::uint32_t kNotNeighbours = 0x10015;
constexpr std::uint32_t kNeighbourRefused = 0x10082;

namespace bl = rec::block;
namespace ch = rec::chart;
namespace jb = rec::jix_body;
namespace tb = rec::text_block;

// Zero in either coordinate means the object has no place: (3, 5) is defined, (0, 5) and (3, 0)
// are not.
bool defined(std::uint16_t x, std::uint16_t y) { return x != 0 && y != 0; }

// Writes a position into a block's or a nested chart's records; gives whether
// the old position was defined.
Stop writePosition(Call& c, std::uint64_t object, std::uint64_t chart, const JixPosition& p, bool* wasDefined,
                   std::uint16_t objectAt, std::uint16_t chartAt) {
  // For a nested chart, object is the chart's body and chart the chart itself, because its
  // position is split over both records; for a block, chart is not looked at. objectAt and chartAt
  // are the place numbers reported when the matching write access fails.
  void* w = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), object, &w); failed(r)) return {true, c.callee(r, objectAt)};
  if (kindOf(object) == OK_BLOCK) {
    *wasDefined = !bl::posUndefined.get(w) && defined(bl::posX.get(w), bl::posY.get(w));
    // The old state has to be read before these sets, since they overwrite the very fields it is
    // worked out from.
    bl::posX.set(w, p.posX);
    bl::posY.set(w, p.posY);
    bl::chartNumber.set(w, p.chartNumber);
    // The flag is derived from the new coordinates, so the two cannot disagree after this call:
    // (4, 2) stores 0, (0, 2) stores 1.
    bl::posUndefined.set(w, defined(p.posX, p.posY) ? 0 : 1);
    return {};
  }
  // Coordinates and chart number of a nested chart live in its body, the undefined flag in its
  // chart record, hence the second write access below.
  jb::posX.set(w, p.posX);
  jb::posY.set(w, p.posY);
  jb::chartNumber.set(w, p.chartNumber);
  void* cw = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), chart, &cw); failed(r)) return {true, c.callee(r, chartAt)};
  *wasDefined = !ch::posUndefined.get(cw);
  // The old flag has been saved in wasDefined by now; from here on it follows the new coordinates.
  ch::posUndefined.set(cw, defined(p.posX, p.posY) ? 0 : 1);
  return {};
}

// After a move out of a chart body: a chart whose body is marked for clean-up
// and holds nothing any more goes, and so on upwards while that empties its
// parent.
Stop cleanUpEmptied(Call& c, std::uint64_t body) {
  // Each round handles one body and then climbs to its parent. The walk ends at the first body
  // that must stay, or when the parent is not a chart body.
  while (kindOf(body) == OK_JIX_BODY) {
    const void* b = nullptr;
    if (std::uint64_t r = recordRead(c.t(), body, OK_JIX_BODY, jb::kSize, &b); failed(r)) return {true, c.callee(r, 156)};
    std::uint32_t content = 0;
    if (std::uint64_t r = tms_PcLinkCount(c.t(), LK_CONTENT, body, &content); failed(r)) return {true, c.callee(r, 156)};
    std::uint32_t texts = 0;
    if (std::uint64_t r = tms_PcLinkCount(c.t(), LK_TEXT_BLOCK, body, &texts); failed(r)) return {true, c.callee(r, 156)};
    // One reason to stay is enough: no clean-up mark, a count in the record that is not zero, or a
    // linked object or text block. With two nested charts that hold nothing but each other,
    // deleting the inner one brings the outer one's content to zero, and the next round takes it
    // too if it is marked.
    if (jb::marker.get(b) != 1 || jb::moveCount.get(b) != 0 || jb::virtualCount.get(b) != 0 || content || texts)
      return {};
    // The parent has to be fetched before the deletion, because the link to it hangs on the body
    // that is about to go.
    std::uint64_t parent = 0;
    std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, body, &parent);
    // Having no parent is a normal end at the top level, not an error; the chart is still deleted,
    // with nothing left to recount.
    if (errorId(r) == TMS_NO_PARENT) parent = 0;
    else if (failed(r)) return {true, c.callee(r, 157)};
    // The deletion wants the chart, not its body; srv_ReplicationIdGet leads from one to the other
    // in both directions.
    std::uint64_t chart = 0;
    if (std::uint64_t rr = srv_ReplicationIdGet(c.t(), body, &chart); failed(rr)) return {true, c.callee(rr, 158)};
    if (std::uint64_t rr = srv_ChartWithReplicationDelete(c.t(), chart, 1); failed(rr)) return {true, c.callee(rr, 159)};
    // The parent has just lost an object, so its counts are renewed before the next round reads
    // its record.
    if (parent)
      if (std::uint64_t rr = srv_PlacementRecount(c.t(), parent); failed(rr)) return {true, c.callee(rr, 159)};
    body = parent;
  }
  return {};
}

}  // namespace

// Writes the position of a block, nested chart or text block and keeps the
// placement counts of its chart body.
std::uint64_t objectPosWrite(std::uint64_t object, const JixPosition* position, std::int32_t stamp, std::uint16_t t) {
  // A call that could not begin hands back its own result before any object is touched. The same
  // opening stands in the other entry functions.
  Call c(kPosWrite, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!position) return c.fail(RES_INVALID_VALUE, 4);
  // For a nested chart, object is replaced by the chart's body below, and chart keeps the original
  // id for the flag in the chart record. For the other kinds chart stays 0.
  std::uint64_t chart = 0;
  std::uint16_t link = LK_CONTENT;
  switch (kindOf(object)) {
    case OK_CHART:
      chart = object;
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &object); failed(r)) return c.callee(r, 2);
      if (kindOf(object) != OK_JIX_BODY) return c.fail(RES_NOT_BLOCK, 3);
      break;
    case OK_BLOCK:
      break;
    case OK_TEXT_BLOCK:
      // Text blocks hang on their body by a link of their own, so the parent lookup would not find
      // it through the content link.
      link = LK_TEXT_BLOCK;
      break;
    default:
      return c.fail(RES_NOT_BLOCK, 4);
  }
  std::uint64_t parent = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), link, object, &parent);
  if (errorId(r) == TMS_NO_PARENT) {
    // An object without a parent has no body to set a limit or to keep counts, so both the chart
    // number check and the recount are left out.
    parent = 0;
  } else if (failed(r)) {
    return c.callee(r, 13);
  } else {
    // The limit and the counts belong to the body, so a parent given as a chart is exchanged for
    // its body first.
    if (kindOf(parent) == OK_CHART)
      if (std::uint64_t rr = srv_ReplicationIdGet(c.t(), parent, &parent); failed(rr)) return c.callee(rr, 11);
    const void* b = nullptr;
    if (std::uint64_t rr = recordRead(c.t(), parent, OK_JIX_BODY, jb::kSize, &b); failed(rr)) return c.callee(rr, 11);
    // The maximum itself is allowed: with a maximum of 4, chart number 4 passes and 5 is refused.
    if (position->chartNumber > jb::chartNumberMax.get(b)) return c.fail(kChartNumberAbove, 12);
  }
  // The checks of kind, position and chart number are done by now, so a refusal there leaves the
  // timestamp as it was.
  if (stamp)
    if (std::uint64_t rr = srv_TimestampUpdate(c.t(), object, 0, 0); failed(rr)) return c.callee(rr, 21);
  // A text block takes its position as given: its undefined flag is cleared even for (0, 0), and
  // it returns here without reaching the recount.
  if (kindOf(object) == OK_TEXT_BLOCK) {
    void* w = nullptr;
    if (std::uint64_t rr = tms_ObjectWrite(c.t(), object, &w); failed(rr)) return c.callee(rr, 31);
    tb::posX.set(w, position->posX);
    tb::posY.set(w, position->posY);
    tb::chartNumber.set(w, position->chartNumber);
    tb::posUndefined.set(w, 0);
    return c.end(0, 51);
  }
  bool wasDefined = false;
  // From here on object is a block or the body of a nested chart, the two kinds writePosition can
  // tell apart.
  if (Stop s = writePosition(c, object, chart, *position, &wasDefined, 31, 32); s.stop) return s.word;
  // Only a change between placed and unplaced matters to the counts. Going from (2, 3) to (4, 5)
  // skips the recount; going from (2, 3) to (0, 0) needs it.
  bool nowDefined = defined(position->posX, position->posY);
  if (parent && wasDefined != nowDefined)
    // The body's counts and its chart's flag follow the objects' flags.
    if (std::uint64_t rr = srv_PlacementRecount(c.t(), parent); failed(rr)) return c.callee(rr, 41);
  return c.end(0, 51);
}

extern "C" {

// Works as the variant below with the stamp fixed at 1, so the object's timestamp is updated with
// the position.
TALVEX_API TvResult jix_BlockPosSet(TvObjectId object, const JixPosition* position, TvTransaction t) {
  const talvex::Serial serial;
  return objectPosWrite(object, position, 1, t);
}

// The caller decides about the timestamp: a stamp of 0 writes the position and leaves the
// timestamp alone, any other value updates it.
TALVEX_API TvResult jix_BlockPosSet_V8_1(TvObjectId object, const JixPosition* position, int32_t stamp,
                                         TvTransaction t) {
  const talvex::Serial serial;
  return objectPosWrite(object, position, stamp, t);
}

// Moves a block or nested chart into the target chart and positions it there; a target of 0 means
// the top level of the project. Checks come first, then the hooks before the move, the move
// itself, the replacement of a virtual block, the position, the hooks after the move, and last the
// counts and the clean-up of the source. If the object is already in the target, it is just
// positioned.
TALVEX_API TvResult jix_BlockMoveAndPosSet(TvObjectId object, TvObjectId target, const JixPosition* position,
                                           TvTransaction t) {
  Call c(kMoveAndPos, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (target && kindOf(target) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  if (!position) return c.fail(RES_INVALID_VALUE, 2);
  // element is what hangs in the container: the block itself, or the body of a nested chart. chart
  // stays 0 for a block, and the steps below use that to tell the two cases apart.
  std::uint64_t element = object, chart = 0;
  if (kindOf(object) == OK_CHART) {
    chart = object;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &element); failed(r)) return c.callee(r, 4);
  } else if (kindOf(object) == OK_BLOCK) {
    // A block must lie in a chart, so the top level is open to charts alone. The block branch
    // further down relies on this when it creates in targetBody.
    if (!target) return c.fail(RES_WRONG_KIND, 3);
  } else {
    return c.fail(RES_WRONG_KIND, 5);
  }
  std::uint64_t targetBody = 0, program = 0, cpu = 0, project = 0;
  if (target) {
    const void* tr = nullptr;
    if (std::uint64_t r = recordRead(c.t(), target, OK_CHART, ch::kSize, &tr); failed(r)) return c.callee(r, 6);
    if (position->chartNumber > ch::chartNumberMax.get(tr)) return c.fail(kChartNumberAbove, 7);
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), target, &targetBody); failed(r)) return c.callee(r, 8);
    if (kindOf(targetBody) != OK_JIX_BODY) return c.fail(RES_NOT_CHART, 8);
    std::uint64_t r = tms_NeighbourCheck(element, targetBody);
    if (errorId(r) == kNotNeighbours) return c.fail(kNeighbourRefused, 9);
    if (failed(r)) return c.callee(r, 10);
    // The program comes from the place the object goes to; for a move to the top level there is no
    // target body, so it comes from the element itself.
    if (std::uint64_t rr = dots_RepresentativeIdGet2(c.t(), targetBody, TMS_REPRESENTATIVE_PROGRAM, &program); failed(rr))
      return c.callee(rr, 11);
  } else if (std::uint64_t r = dots_RepresentativeIdGet2(c.t(), element, TMS_REPRESENTATIVE_PROGRAM, &program);
             failed(r)) {
    return c.callee(r, 12);
  }
  // The CPU is found through the program and the project through the CPU, so these steps cannot
  // change places. The project stands for the top level as a container below.
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), program, &cpu); failed(r)) return c.callee(r, 13);
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_PROJECT_CPU, cpu, &project); failed(r)) return c.callee(r, 14);
  {
    std::uint64_t r = srv_ChartLevelCheck(c.t(), 1, 0, 0, target);
    if (errorId(r) == SRV_CHART_LEVEL_REFUSED) return c.fail(SRV_CHART_LEVEL_REFUSED, 22);
    if (failed(r)) return c.callee(r, 23);
  }
  std::uint64_t source = 0;
  {
    std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, element, &source);
    // An element without a parent lies at the top level. Naming the project as its source lets the
    // comparison with targetContainer recognise a chart that is already there.
    if (errorId(r) == TMS_NO_PARENT) source = project;
    else if (failed(r)) return c.callee(r, 31);
  }
  // Stays 0 when the source is not a chart body; the hooks then receive 0 as the source chart.
  std::uint64_t sourceChart = 0;
  if (kindOf(source) == OK_JIX_BODY)
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), source, &sourceChart); failed(r)) return c.callee(r, 32);
  if (chart) {
    // A chart may not go into itself or below itself.
    std::uint64_t r = srv_ChartHierachyCheck(c.t(), chart, target);
    if (errorId(r) == SRV_HIERARCHY_REFUSED) return c.fail(SRV_HIERARCHY_REFUSED, 42);
    if (failed(r)) return c.callee(r, 43);
  }
  bool isVirtual = false;
  {
    const void* rr = nullptr;
    if (chart) {
      if (std::uint64_t r = recordRead(c.t(), chart, OK_CHART, ch::kSize, &rr); failed(r)) return c.callee(r, 98);
      // Charts and blocks keep the virtual mark in different fields. It is read before any change,
      // because the record of a virtual block is deleted later.
      isVirtual = ch::virtualFlag.get(rr) != 0;
    } else {
      if (std::uint64_t r = recordRead(c.t(), object, OK_BLOCK, bl::kSize, &rr); failed(r)) return c.callee(r, 81);
      isVirtual = bl::marker.get(rr) != 0;
    }
  }
  // A virtual chart stands for a chart that is not there; it cannot be placed
  // by re-creating it here.
  if (isVirtual && chart) return c.fail(10, 101);
  // Later refusals (a taken name, a hook stopping after the move) carry
  // information codes: the changes made up to them are undone even in a
  // caller's transaction, so a caller that commits on class 0 commits nothing.
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 51);
  std::uint64_t targetContainer = target ? targetBody : project;
  bool moved = false;
  // With equal containers the selection, the hooks and the move are skipped and moved stays false,
  // so the call ends with 0 instead of the notice.
  if (targetContainer != source) {
    // srv_EleSetMove receives containers but no object, so the selection has to hold exactly the
    // object to move: it is emptied first and then given this one.
    if (std::uint64_t r = srv_ObjectSelectionReset(c.t()); failed(r)) return c.callee(r, 51);
    if (std::uint64_t r = srv_ObjectSelect(c.t(), chart ? chart : object, 0, 0); failed(r)) return c.callee(r, 52);
    std::uint64_t r = srv_ConnectExtFind(c.t(), 3, source);
    std::uint32_t e = errorId(r);
    // Result 130 stops a move to the top level but lets a move into a chart go on. 131 and 132
    // both reach the caller as 131; any other error is passed on as the callee gave it.
    if (e == 130 && targetContainer == project) return c.fail(130, 66);
    if (e == 131 || e == 132) return c.fail(131, 67);
    if (e && e != 130) return c.callee(r, 68);
    // These hooks run before the element set is changed, and a stop from one ends the call with
    // the word it supplies.
    if (Stop s = vetoWalk(c, Hook::MovePre, cpu, sourceChart, target, {71, 72, 73, 74}); s.stop) return s.word;
    std::int32_t managed = 0;
    if (std::uint64_t rm = srv_IsManagedJix(c.t(), targetContainer, &managed); failed(rm)) return c.callee(rm, 76);
    // A virtual block is not part of the element set: it is re-created below.
    if (!isVirtual)
      if (std::uint64_t rm = srv_EleSetMove(c.t(), source, targetContainer, cpu); failed(rm)) return c.callee(rm, 79);
    // Also set for a virtual block, whose real counterpart appears in the target below: the hooks
    // after the move and the closing notice apply to it as well.
    moved = true;
  }
  if (isVirtual) {
    // The virtual block gives way to a real block of its name and block type
    // in the target chart, which is what the rest of the call works on.
    const void* rr = nullptr;
    if (std::uint64_t r = recordRead(c.t(), object, OK_BLOCK, bl::kSize, &rr); failed(r)) return c.callee(r, 81);
    // Name and type are copied out here because the next step deletes the block they are read
    // from, and the new block is created from these copies.
    char name[17] = {};
    bl::name.get(rr, name, sizeof name);
    std::uint64_t type = bl::blockTypeId.get(rr);
    if (std::uint64_t r = srv_BlockDelete(c.t(), object); failed(r)) return c.callee(r, 97);
    std::uint64_t created = 0;
    std::uint64_t r = srv_BlockCreate(c.t(), targetBody, type, name, position->chartNumber, position->posX,
                                      position->posY, &created, 1);
    std::uint32_t e = errorId(r);
    // Both ways of reporting a taken name become 10 for the caller; the two codes after it are
    // passed on unchanged as refusals.
    if (e == 10 || e == SRV_NAME_IN_USE) return c.fail(10, 94);
    if (e == 0x10048) return c.fail(0x10048, 95);
    if (e == 0x10030) return c.fail(0x10030, 96);
    if (e && e != SRV_BLOCK_RUN_ENTRY) return c.callee(r, 97);
    // This id is no failure: the block exists but still needs its entry in the run sequence. With
    // 0 the block is complete and this part is skipped.
    if (e == SRV_BLOCK_RUN_ENTRY) {
      // The real block runs where the program puts new blocks; a block of a
      // managed chart goes into its chart's group there.
      std::int32_t managed = 0;
      if (std::uint64_t rm = srv_IsManagedJix(c.t(), targetBody, &managed); failed(rm)) return c.callee(rm, 76);
      // The second field follows the kind of chart: 2 for a managed chart, 1 otherwise.
      SrvRunSeqPosition request{1, managed ? 2 : 1, 0, 0};
      std::uint64_t made = 0;
      std::uint64_t rc = 0;
      if (managed) {
        std::uint64_t second = 0, group = 0;
        rc = srv_ProcSeqElemCreateV8_2(c.t(), created, program, &request, managed, 0, 0, &second, &made, &group, 0, 0,
                                       0);
      } else {
        std::int32_t place = 0;
        rc = srv_ProcSeqElemCreateV6_0(c.t(), created, program, &request, 0, 0, &place, &made, 0, 0);
      }
      // A block that already runs in the task counts as success, since the entry asked for is
      // there.
      if (!isAnyOf(errorId(rc), {0, SRV_RUN_ALREADY_IN_TASK})) return c.callee(rc, 83);
      if (std::uint64_t rm = srv_ProcSeqElemMultipleCreate(c.t(), created, program, 0); failed(rm))
        return c.callee(rm, 93);
    }
    // The old id is gone, so both variables switch to the new block; the position and the
    // timestamp below would otherwise be written to a deleted object.
    object = element = created;
    if (moved) {
      // The hooks after the move see the block that now stands there.
      if (std::uint64_t rs = srv_ObjectSelectionReset(c.t()); failed(rs)) return c.callee(rs, 51);
      if (std::uint64_t rs = srv_ObjectSelect(c.t(), object, 0, 0); failed(rs)) return c.callee(rs, 52);
    }
  }
  // Position in the target (not at the top level).
  if (target) {
    // The old state is of no use here, as the recount below runs whether or not the flag changed.
    bool wasDefined = false;
    if (Stop s = writePosition(c, element, chart, *position, &wasDefined, 130, 132); s.stop) return s.word;
  }
  // The hooks after the move run once the position is written, so they find the object in its
  // final place.
  if (moved)
    if (Stop s = vetoWalk(c, Hook::MovePost, cpu, sourceChart, sourceChart, {141, 142, 143, 144}); s.stop) return s.word;
  // The counts of both bodies follow their objects' flags.
  if (kindOf(targetBody) == OK_JIX_BODY)
    if (std::uint64_t r = srv_PlacementRecount(c.t(), targetBody); failed(r)) return c.callee(r, 153);
  // A source equal to the target body has just been recounted and still holds the object, so it
  // needs neither step. Otherwise the source may have lost its last object, which is why the
  // clean-up follows.
  if (kindOf(source) == OK_JIX_BODY && source != targetBody) {
    if (std::uint64_t r = srv_PlacementRecount(c.t(), source); failed(r)) return c.callee(r, 153);
    if (Stop s = cleanUpEmptied(c, source); s.stop) return s.word;
  }
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), chart ? chart : object, isVirtual ? 1 : 0, 0); failed(r))
    return c.callee(r, 181);
  // A completed move returns RES_DONE_WITH_NOTICE, so callers must not take a result other than 0
  // as a failed move.
  return moved ? c.end(RES_DONE_WITH_NOTICE, 191) : c.end(0, 192);
}

TALVEX_API TvResult jix_BlockCreate(TvObjectId first, TvObjectId second, const JixBlockCreateInput* create,
                                    int32_t a, int32_t b, int32_t c3, int32_t d, JixBlockCreateResult* result,
                                    TvTransaction t) {
  Call c(kCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!create || !result) return c.fail(RES_INVALID_VALUE, 2);
  // The server works on plain byte images, so the layouts of the public input and result
  // structures have to match these sizes and their field order.
  std::uint8_t in[SRV_JIX_BLOCK_CREATE_SIZE] = {};
  std::memcpy(in, create, sizeof in);
  std::uint8_t out[SRV_JIX_BLOCK_RESULT_SIZE] = {};
  if (std::uint64_t r = srv_JixBlockCreate(c.t(), first, second, in, a, b, c3, d, out); failed(r)) return c.callee(r, 2);
  // Reached on success alone: after a failure the caller's result structure is left as it was.
  std::memcpy(result, out, sizeof out);
  return c.end(0, 81);
}

// Renames a block after three checks: against its present name, against the naming rules, and
// against the other blocks in its parent.
TALVEX_API TvResult jix_BlockRename(TvObjectId block, const char* name, TvTransaction t) {
  Call c(kRename, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  if (!name) return c.fail(RES_INVALID_VALUE, 3);
  // The caller's text is only read: the checks work on a bounded copy.
  char full[68] = {};
  // At most 67 characters are taken and the buffer starts zeroed, so the copy stays terminated. A
  // name of 100 characters is cut to 67, which is still longer than the 16 a block name can hold.
  std::memcpy(full, name, strnlen(name, sizeof full - 1));
  std::size_t length = std::strlen(full);
  char identity[68] = {};
  std::memcpy(identity, full, length < 16 ? length : 16);
  // identity holds at most 16 characters. A name of 20 would be compared by its first 16 and could
  // wrongly pass as identical, so longer names go straight to the name check, which sees the full
  // copy.
  if (length <= 16) {
    std::uint64_t r = srv_ObjectNameIdentityCheck(c.t(), block, identity);
    // Renaming to the present name succeeds at once, without a new timestamp.
    if (errorId(r) == kNameIdentical) return c.end(0, 41);
    if (failed(r)) return c.callee(r, 3);
  }
  {
    std::uint64_t r = srv_NameCheck(c.t(), full, OK_BLOCK, block, 0, 0, 0);
    if (isAnyOf(errorId(r), {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG})) return c.fail(errorId(r), 8);
    if (failed(r)) return c.callee(r, 9);
  }
  std::uint64_t parent = 0;
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, block, &parent); failed(r)) return c.callee(r, 11);
  const void* br = nullptr;
  if (std::uint64_t r = recordRead(c.t(), block, OK_BLOCK, bl::kSize, &br); failed(r)) return c.callee(r, 12);
  // The search key has the new name at the start and the 8 bytes of the block type id at offset
  // 112, which fill the 120 bytes exactly.
  std::uint8_t check[120] = {};
  std::memcpy(check, identity, 16);
  std::uint64_t type = bl::blockTypeId.get(br);
  std::memcpy(check + 112, &type, sizeof type);
  // The request carries both names in fields of 17 bytes: the new one at 0, the present one at 17.
  // The latter must be read before the rename changes the record.
  char request[SRV_BLOCK_RENAME_SIZE] = {};
  std::memcpy(request, identity, 16);
  bl::name.get(br, request + 17, 17);
  std::uint64_t found = 0;
  {
    std::uint64_t r = srv_BlockJixExist(c.t(), check, parent, &found);
    if (isAnyOf(errorId(r), {10, 120, 121, SRV_NAME_IN_USE})) {
      // A match with the block being renamed is no conflict; a match with a different block
      // refuses the name.
      if (found != block) return c.fail(SRV_NAME_IN_USE, 21);
    } else if (failed(r)) {
      return c.callee(r, 22);
    }
  }
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), block, 0, 0); failed(r)) return c.callee(r, 30);
  if (std::uint64_t r = srv_BlockRename(c.t(), request, parent, block); failed(r)) return c.callee(r, 31);
  return c.end(0, 41);
}

TALVEX_API TvResult jix_JixObjectOverlapPositionSet(TvObjectId object, uint16_t overlap, TvTransaction t) {
  Call c(kOverlap, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  switch (kindOf(object)) {
    case OK_CHART:
      // The overlap position of a nested chart is kept in its body, so the body replaces the chart
      // for the timestamp and the write.
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &object); failed(r)) return c.callee(r, 2);
      if (kindOf(object) != OK_JIX_BODY) return c.fail(RES_WRONG_KIND, 3);
      break;
    case OK_BLOCK:
    case OK_TEXT_BLOCK:
      break;
    default:
      return c.fail(RES_WRONG_KIND, 4);
  }
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), object, 0, 0); failed(r)) return c.callee(r, 8);
  void* w = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), object, &w); failed(r)) return c.callee(r, 11);
  switch (kindOf(object)) {
    case OK_BLOCK: bl::overlapPos.set(w, overlap); break;
    case OK_TEXT_BLOCK: tb::overlapPos.set(w, overlap); break;
    // The first switch let through blocks, text blocks and chart bodies, so what arrives here is a
    // body. A kind added there needs its own case here.
    default: jb::overlapPos.set(w, overlap); break;
  }
  return c.end(0, 51);
}

TALVEX_API TvResult jix_BlockGrafTypeChange(TvObjectId object, const uint8_t* graphicType, TvTransaction t) {
  Call c(kGrafType, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  switch (kindOf(object)) {
    case OK_CHART:
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &object); failed(r)) return c.callee(r, 2);
      if (kindOf(object) != OK_JIX_BODY) return c.fail(RES_WRONG_KIND, 3);
      break;
    // Unlike the position calls, this one also accepts a block type and then writes to the type's
    // own record.
    case OK_BLOCK_TYPE:
    case OK_BLOCK:
      break;
    default:
      return c.fail(RES_NOT_BLOCK, 4);
  }
  if (!graphicType) return c.fail(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), object, 0, 0); failed(r)) return c.callee(r, 5);
  void* w = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), object, &w); failed(r)) return c.callee(r, 11);
  switch (kindOf(object)) {
    case OK_BLOCK: bl::graphicType.set(w, *graphicType); break;
    case OK_BLOCK_TYPE: rec::block_type::graphicType.set(w, *graphicType); break;
    // As in the overlap call, the remaining kind is the body that took the place of the chart.
    default: jb::graphicType.set(w, *graphicType); break;
  }
  return c.end(0, 13);
}

TALVEX_API TvResult jix_BlockShorten(TvObjectId block, TvTransaction t) {
  Call c(kShorten, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  std::uint64_t r = srv_BlockShorten(c.t(), block);
  std::uint32_t e = errorId(r);
  // Both 0 and SRV_BLOCK_SHORTENED are successes. The id is handed on through c.end, so the caller
  // can tell the two apart.
  if (e != 0 && e != SRV_BLOCK_SHORTENED) return c.callee(r, 12);
  return c.end(e, 11);
}

TALVEX_API TvResult jix_BlockTypeOfBlockReplace(TvObjectId block, TvObjectId blockType, intptr_t* messages,
                                                TvTransaction t) {
  Call c(kTypeReplace, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 11);
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 12);
  if (!messages) return c.fail(RES_INVALID_VALUE, 12);
  *messages = 0;
  // The list is started afresh before the replacement, so that what is fetched afterwards belongs
  // to this call.
  if (std::uint64_t r = srv_ErrorMessageListInit(c.t()); failed(r)) return c.callee(r, 31);
  if (std::uint64_t r = srv_BlockTypeOfInstanceReplace(c.t(), block, blockType, 1); failed(r)) return c.callee(r, 31);
  std::int32_t count = 0;
  // The messages are fetched after a successful replacement; if an earlier step fails, the
  // caller's value remains 0.
  if (std::uint64_t r = srv_ErrorMessageListGet(c.t(), messages, &count); failed(r)) return c.callee(r, 31);
  return c.end(0, 41);
}

}  // extern "C"

}  // namespace talvex::jix::editing_block
