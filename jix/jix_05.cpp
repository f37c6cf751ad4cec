// Block editing: placing chart objects and moving a block or nested chart
// into another chart.
#include <talvex/jix.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/eleset.h>
#include <morrin/placement.h>
#include <morrin/selection.h>
#include <pendrick.h>
#include <quassel.h>
#include <records/block.h>
#include <records/chart.h>
#include <records/jix_body.h>
#include <records/text_block.h>

#include "gl_error.h"
#include "jix_06.h"
#include "jix_readers.h"

namespace talvex::jix {
namespace {

constexpr std::int32_t kPosWrite = 0x1012C;
constexpr std::int32_t kMoveAndPos = 0x1010E;
constexpr std::uint32_t kChartNumberAbove = 0x1002F;

namespace bl = rec::block;
namespace ch = rec::chart;
namespace jb = rec::jix_body;
namespace tb = rec::text_block;

// A 0 on either axis means not placed: (0, 5) is undefined, (1, 1) is defined.
bool defined(std::uint16_t x, std::uint16_t y) { return x != 0 && y != 0; }

// Writes a position into a block's or a nested chart's records; gives whether
// the old position was defined.
Stop writePosition(Call& c, std::uint64_t object, std::uint64_t chart, const JixPosition& p, bool* wasDefined,
                   std::uint16_t objectAt, std::uint16_t chartAt) {
  void* w = nullptr;
  // A Stop with true tells the caller to return its word at once. chart is used only when object
  // is a body, and must then be that body's chart.
  if (std::uint64_t r = tms_ObjectWrite(c.t(), object, &w); failed(r)) return {true, c.callee(r, objectAt)};
  if (kindOf(object) == OK_BLOCK) {
    *wasDefined = !bl::posUndefined.get(w) && defined(bl::posX.get(w), bl::posY.get(w));
    bl::posX.set(w, p.posX);
    bl::posY.set(w, p.posY);
    bl::chartNumber.set(w, p.chartNumber);
    bl::posUndefined.set(w, defined(p.posX, p.posY) ? 0 : 1);
    return {};
  }
  jb::posX.set(w, p.posX);
  jb::posY.set(w, p.posY);
  jb::chartNumber.set(w, p.chartNumber);
  // A nested chart keeps its coordinates in the body and its position flag in the chart record, so
  // two records are opened for writing. Changing only one would let them disagree.
  void* cw = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), chart, &cw); failed(r)) return {true, c.callee(r, chartAt)};
  *wasDefined = !ch::posUndefined.get(cw);
  ch::posUndefined.set(cw, defined(p.posX, p.posY) ? 0 : 1);
  return {};
}

}  // namespace

// Writes the position of a block, nested chart or text block and keeps the
// placement counts of its chart body.
std::uint64_t objectPosWrite(std::uint64_t object, const JixPosition* position, std::int32_t stamp, std::uint16_t t) {
  Call c(kPosWrite, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!position) return c.fail(RES_INVALID_VALUE, 4);
  std::uint64_t chart = 0;
  std::uint16_t link = LK_CONTENT;
  switch (kindOf(object)) {
    case OK_CHART:
      chart = object;
      // From here on object is the body, while chart keeps the id of the record that writePosition
      // needs for the flag.
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &object); failed(r)) return c.callee(r, 2);
      if (kindOf(object) != OK_JIX_BODY) return c.fail(RES_NOT_BLOCK, 3);
      break;
    case OK_BLOCK:
      break;
    case OK_TEXT_BLOCK:
      // Text blocks have their own link kind; with LK_CONTENT the parent lookup below would follow
      // the wrong link.
      link = LK_TEXT_BLOCK;
      break;
    default:
      return c.fail(RES_NOT_BLOCK, 4);
  }
  std::uint64_t parent = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), link, object, &parent);
  if (errorId(r) == TMS_NO_PARENT) {
    // Without a parent there is no upper limit to check the chart number against and no recount.
    parent = 0;
  } else if (failed(r)) {
    return c.callee(r, 13);
  } else {
    // The limit and the counts are taken from the body, so a parent that is a chart is turned into
    // its body first.
    if (kindOf(parent) == OK_CHART)
      if (std::uint64_t rr = srv_ReplicationIdGet(c.t(), parent, &parent); failed(rr)) return c.callee(rr, 11);
    const void* b = nullptr;
    if (std::uint64_t rr = readRecord(c.t(), parent, OK_JIX_BODY, jb::kSize, &b); failed(rr)) return c.callee(rr, 11);
    if (position->chartNumber > jb::chartNumberMax.get(b)) return c.fail(kChartNumberAbove, 12);
  }
  if (stamp)
    if (std::uint64_t rr = srv_TimestampUpdate(c.t(), object, 0, 0); failed(rr)) return c.callee(rr, 21);
  if (kindOf(object) == OK_TEXT_BLOCK) {
    void* w = nullptr;
    if (std::uint64_t rr = tms_ObjectWrite(c.t(), object, &w); failed(rr)) return c.callee(rr, 31);
    tb::posX.set(w, position->posX);
    tb::posY.set(w, position->posY);
    tb::chartNumber.set(w, position->chartNumber);
    // A text block counts as placed even at (0, 0), and it returns before the recount below.
    tb::posUndefined.set(w, 0);
    return c.end(0, 51);
  }
  bool wasDefined = false;
  if (Stop s = writePosition(c, object, chart, *position, &wasDefined, 31, 32); s.stop) return s.word;
  // Going from (3, 4) to (5, 6) needs no recount; going from (0, 0) to (5, 6) does.
  bool nowDefined = defined(position->posX, position->posY);
  if (parent && wasDefined != nowDefined)
    // The body's counts and its chart's flag follow the objects' flags.
    if (std::uint64_t rr = srv_PlacementRecount(c.t(), parent); failed(rr)) return c.callee(rr, 41);
  return c.end(0, 51);
}

}  // namespace talvex::jix

using namespace talvex;
using namespace talvex::jix;

extern "C" {

TALVEX_API TvResult jix_BlockPosSet(TvObjectId object, const JixPosition* position, TvTransaction t) {
  return objectPosWrite(object, position, 1, t);
}

// A stamp of 0 leaves the time stamp alone; other values update it.
TALVEX_API TvResult jix_BlockPosSet_V8_1(TvObjectId object, const JixPosition* position, int32_t stamp,
                                         TvTransaction t) {
  return objectPosWrite(object, position, stamp, t);
}

// Checks come first, then the move, the position and the time stamp. A target of 0 means the top
// level below the project, where only a chart may go; position must still be given but is not
// written. If the element is already in the target container, the move and both hook walks are
// skipped.
TALVEX_API TvResult jix_BlockMoveAndPosSet(TvObjectId object, TvObjectId target, const JixPosition* position,
                                           TvTransaction t) {
  Call c(kMoveAndPos, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (target && kindOf(target) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  if (!position) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t element = object, chart = 0;
  if (kindOf(object) == OK_CHART) {
    chart = object;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &element); failed(r)) return c.callee(r, 4);
  } else if (kindOf(object) == OK_BLOCK) {
    if (!target) return c.fail(RES_WRONG_KIND, 3);
  } else {
    return c.fail(RES_WRONG_KIND, 5);
  }
  std::uint64_t targetBody = 0, program = 0, cpu = 0, project = 0;
  if (target) {
    const void* tr = nullptr;
    if (std::uint64_t r = readRecord(c.t(), target, OK_CHART, ch::kSize, &tr); failed(r)) return c.callee(r, 6);
    if (position->chartNumber > ch::chartNumberMax.get(tr)) return c.fail(kChartNumberAbove, 7);
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), target, &targetBody); failed(r)) return c.callee(r, 8);
    if (kindOf(targetBody) != OK_JIX_BODY) return c.fail(RES_NOT_CHART, 8);
    // Both must belong to one CPU.
    std::uint64_t cpuA = 0, cpuB = 0;
    if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), element, &cpuA); failed(r)) return c.callee(r, 10);
    if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), targetBody, &cpuB); failed(r)) return c.callee(r, 10);
    if (cpuA != cpuB) return c.fail(0x10082, 9);
    if (std::uint64_t rr = dots_RepresentativeIdGet2(c.t(), targetBody, TMS_REPRESENTATIVE_PROGRAM, &program); failed(rr))
      return c.callee(rr, 11);
  } else if (std::uint64_t r = dots_RepresentativeIdGet2(c.t(), element, TMS_REPRESENTATIVE_PROGRAM, &program);
             failed(r)) {
    return c.callee(r, 12);
  }
  // The way leads from the program to its CPU and from there to the project, which serves as the
  // container of the top level.
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), program, &cpu); failed(r)) return c.callee(r, 13);
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_PROJECT_CPU, cpu, &project); failed(r)) return c.callee(r, 14);
  if (target && chart) {
    // A chart may not go into itself or below itself.
    std::uint64_t r = srv_ChartHierachyCheck(c.t(), chart, target);
    if (errorId(r) == SRV_HIERARCHY_REFUSED) return c.fail(SRV_HIERARCHY_REFUSED, 42);
    if (failed(r)) return c.callee(r, 43);
  }
  if (target) {
    std::uint64_t r = srv_ChartLevelCheck(c.t(), 1, 0, 0, target);
    if (errorId(r) == SRV_CHART_LEVEL_REFUSED) return c.fail(SRV_CHART_LEVEL_REFUSED, 22);
    if (failed(r)) return c.callee(r, 23);
  }
  std::uint64_t source = 0;
  {
    std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, element, &source);
    // No content parent means the top level, so the project stands in as source and can be
    // compared with targetContainer.
    if (errorId(r) == TMS_NO_PARENT) source = project;
    else if (failed(r)) return c.callee(r, 31);
  }
  std::uint64_t sourceChart = 0;
  // sourceChart stays 0 for a move from the top level, and the hook walks receive that 0.
  if (kindOf(source) == OK_JIX_BODY)
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), source, &sourceChart); failed(r)) return c.callee(r, 32);
  std::uint64_t targetContainer = target ? targetBody : project;
  bool moved = false;
  if (targetContainer != source) {
    // Neither srv_ConnectExtFind nor srv_EleSetMove is given the object, so it has to reach them
    // through the selection. The reset comes first so that nothing selected earlier is included.
    if (std::uint64_t r = srv_ObjectSelectionReset(c.t()); failed(r)) return c.callee(r, 51);
    if (std::uint64_t r = srv_ObjectSelect(c.t(), chart ? chart : object, 0, 0); failed(r)) return c.callee(r, 52);
    std::uint64_t r = srv_ConnectExtFind(c.t(), 3, source);
    std::uint32_t e = errorId(r);
    // 130 stops the move only when it leads to the top level and is otherwise let through; 131 and
    // 132 are both answered as 131.
    if (e == 130 && targetContainer == project) return c.fail(130, 66);
    if (e == 131 || e == 132) return c.fail(131, 67);
    if (e && e != 130) return c.callee(r, 68);
    // Runs ahead of srv_EleSetMove, so a stop here leaves the object in its old container.
    if (Stop s = vetoWalk(c, Hook::MovePre, cpu, sourceChart, target, {71, 72, 73, 74}); s.stop) return s.word;
    if (std::uint64_t rm = srv_EleSetMove(c.t(), source, targetContainer, cpu); failed(rm)) return c.callee(rm, 79);
    moved = true;
  }
  // Position in the target (not at the top level); the counts follow.
  if (target) {
    bool wasDefined = false;
    // wasDefined is not used afterwards, unlike in objectPosWrite: a move changes which objects
    // the body holds even when the flag stays the same, so the recount is unconditional.
    if (Stop s = writePosition(c, element, chart, *position, &wasDefined, 130, 132); s.stop) return s.word;
    if (std::uint64_t r = srv_PlacementRecount(c.t(), targetBody); failed(r)) return c.callee(r, 153);
  }
  if (moved)
    if (Stop s = vetoWalk(c, Hook::MovePost, cpu, sourceChart, sourceChart, {141, 142, 143, 144}); s.stop) return s.word;
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), chart ? chart : object, 0, 0); failed(r)) return c.callee(r, 181);
  // The notice tells a real move from a call that left the object in its container, which answers
  // 0.
  return moved ? c.end(RES_DONE_WITH_NOTICE, 191) : c.end(0, 192);
}

}  // extern "C"
