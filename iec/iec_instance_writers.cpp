// Function-block and function instances written by the IEC view: a block put
// into a chart and a task's run sequence, changed (all fields, or only the
// flagged ones), and deleted.
#include <cstring>

#include <records/block.h>
#include <records/chart.h>
#include <records/jix_body.h>

#include "dots_representative.h"
#include "iec_program.h"

namespace talvex::iec::instance_writers {
namespace {

// The templates below compare the code they are given with the function-block one to choose their
// branch, so each exported function must pass the code that fits its record type.
constexpr std::int32_t kFunctionBlockWrite = 0x50321;
constexpr std::int32_t kFunctionWrite = 0x503E9;
constexpr std::int32_t kFunctionBlockUpdate = 0x50322;
constexpr std::int32_t kFunctionUpdate = 0x503EA;
constexpr std::int32_t kFunctionBlockUpdateV712 = 0x50323;
constexpr std::int32_t kFunctionUpdateV712 = 0x503EB;
constexpr std::int32_t kBlockDelete = 0x500C8;

// Inclusive: 25 is accepted and 26 refused.
constexpr std::uint16_t kChartNumberMax = 25;
// Answers a chart number above the limit, a mode other than 1 or 2, and a generic count out of
// range.
constexpr std::uint32_t kNumberRefused = 0x102BC;
constexpr std::uint32_t kNotInSequence = 0x10013;
constexpr std::uint32_t kNoGeneric = 60;

namespace bl = rec::block;
namespace ch = rec::chart;
namespace jb = rec::jix_body;
namespace bc = rec::block_create;
namespace ba = rec::block_attr_set;

// What the writers and updates take of the caller's records.
struct BlockInput {
  // Takes up to 16 characters; the comment below takes up to 80. The initialisers zero both
  // arrays.
  char name[18]{};
  char comment[81]{};
  std::uint16_t positionX = 0, positionY = 0, chartNumber = 0, genericCount = 0;
  bool hasMc = false;
  std::int32_t mcFlag = 0;
};
// Serves both record types. It returns false when either text is refused, and the caller must then
// drop the partly filled input.
template <typename Rec>
bool inputFrom(const Rec& r, BlockInput* in) {
  if (!padCopy(r.name, sizeof r.name, in->name, sizeof in->name, 16) ||
      !padCopy(r.comment, sizeof r.comment, in->comment, sizeof in->comment, 80))
    return false;
  in->positionX = r.positionX;
  in->positionY = r.positionY;
  in->chartNumber = r.chartNumber;
  in->genericCount = r.genericCount;
  // Decided at compile time: a record type without an mcFlag field leaves mcFlag at 0, and the
  // callers skip mcSet for functions anyway.
  if constexpr (requires { r.mcFlag; }) {
    in->hasMc = true;
    in->mcFlag = r.mcFlag;
  }
  return true;
}

// The name check of a block: 0x10211 -> 0x1000A; 0x1000A, 0x1000B and
// 0x1008D passed on; other failures the callee's.
Fail blockNameChecked(std::uint16_t t, const char* name, std::uint64_t chart, std::uint16_t at66065,
                      std::uint16_t atPassed, std::uint16_t atOther) {
  // The chart is the scope of the check. instanceWrite passes the target chart, both updates pass
  // 0.
  std::uint64_t r = srv_NameCheck(t, name, OK_BLOCK, chart, 0, 0, 0);
  if (!failed(r)) return {};
  // 0x10211 is 66065 in decimal, hence the name of the location parameter.
  if (errorId(r) == 0x10211) return own(SRV_NAME_REFUSED, at66065);
  if (isAnyOf(errorId(r), {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG})) return own(errorId(r), atPassed);
  return callee(r, atOther);
}

// The block's "Y5_m_c" attribute.
Fail mcSet(std::uint16_t t, std::uint64_t block, std::int32_t mcFlag, std::uint16_t atRefused, std::uint16_t atOther) {
  // Only slots 2 and 3 of the zeroed record are set. The flag is reduced to 0 or 1, so a caller's
  // 5 is stored as 1.
  std::uint8_t record[ba::kSize] = {};
  ba::a(2).set(record, 1);
  ba::a(3).set(record, mcFlag ? 1 : 0);
  std::uint64_t r = srv_BlockAttributesSet(t, block, record);
  if (errorId(r) == 0x10096) return own(RES_INVALID_VALUE, atRefused);
  if (failed(r)) return callee(r, atOther);
  return {};
}

// Where the generic-parameter step records its failures.
struct GenericAt {
  // Filled by position at each call: six locations, then the code to report for a count that is in
  // use. That code is RES_INVALID_VALUE when writing and 0x1000C in the updates.
  std::uint16_t lookup, range, inUse, none, other, set;
  std::uint32_t inUseCode;
};
// Sets the pin count of the block's generic parameter (a block without one
// ignores it). A count the block already has changes nothing.
Fail genericSet(std::uint16_t t, std::uint64_t block, std::uint16_t count, const GenericAt& at) {
  std::uint64_t para = 0;
  std::uint64_t r = srv_GenericParaIdGet(t, block, &para);
  // Without a generic parameter the count is ignored, even one that would be out of range.
  if (errorId(r) == kNoGeneric) return {};
  if (failed(r)) return callee(r, at.lookup);
  std::uint16_t limits[4] = {};
  r = srv_GenericParaCheck(t, para, count, limits);
  std::uint32_t e = errorId(r);
  // With 0x10026 the first limit holds the count the block has now. If it is 4 and 4 is asked for,
  // nothing needs doing; if 6 is asked for, the call fails with inUseCode. This test must stay
  // ahead of the plain 0x10026 one.
  if (e == 0x10026 && limits[0] == count) return {};
  if (e == RES_OUT_OF_RANGE) return own(kNumberRefused, at.range);
  if (e == 0x10026) return own(at.inUseCode, at.inUse);
  if (e == kNoGeneric) return own(RES_INVALID_VALUE, at.none);
  if (failed(r)) return callee(r, at.other);
  if (failed(r = srv_GenericParaSet(t, para, count))) return callee(r, at.set);
  return {};
}

// Raises a chart's and its body's chart-number maxima to number when below it.
Fail maximaRaised(std::uint16_t t, std::uint64_t chart, std::uint64_t body, std::uint16_t number,
                  std::uint16_t atChart, std::uint16_t atBody) {
  // Both objects are opened for writing and their sizes checked before either maximum changes, so
  // a failure here raises neither.
  void* c = nullptr;
  std::uint64_t r = tms_ObjectWrite(t, chart, &c);
  if (failed(r)) return callee(r, atChart);
  if (!recordHolds(chart, ch::kSize)) return own(RES_DB_INCONSISTENT, atChart);
  void* b = nullptr;
  if (failed(r = tms_ObjectWrite(t, body, &b))) return callee(r, atBody);
  if (!recordHolds(body, jb::kSize)) return own(RES_DB_INCONSISTENT, atBody);
  // Maxima only grow in this function: 3 with number 5 becomes 5, 3 with number 2 stays 3.
  if (ch::chartNumberMax.get(c) < number) ch::chartNumberMax.set(c, number);
  if (jb::chartNumberMax.get(b) < number) jb::chartNumberMax.set(b, number);
  return {};
}

// Where the instance goes in the task's run sequence.
struct RunPlace {
  // A predecessor of 0 means that no element is named to follow, just the container.
  std::uint64_t container = 0, predecessor = 0;
};
// Mode 1 places at task level and mode 2 inside a group. The position may be the task, an element
// directly in it, or an element in one of its groups; all else is refused. It expects mode to be 1
// or 2 already, as instanceWrite checks first.
Fail runPlace(std::uint16_t t, std::uint64_t task, std::uint64_t position, std::int32_t mode, RunPlace* place) {
  if (kindOf(position) == OK_AS_TASK) {
    // The task given as position must be the one given as task, and mode 2 makes no sense here
    // because a task is not a group.
    if (position != task) return own(kNotInSequence, 35);
    if (mode == 2) return own(kNotInSequence, 42);
    *place = {task, 0};
    return {};
  }
  std::uint64_t element = position;
  // element goes in as the caller's position and comes out as the matching run-sequence element of
  // this task.
  std::uint64_t r = srv_ObjectProcSeqElemIdConvert(t, task, &element);
  if (isAnyOf(errorId(r), {35, SRV_RUN_ELEM_NOT_IN_CONTAINER})) return own(kNotInSequence, 35);
  if (failed(r)) return callee(r, 36);
  std::uint64_t owner = 0;
  if (failed(r = tms_PcLinkParentGet(t, LK_RUN_SEQ, element, &owner))) return callee(r, 37);
  if (owner == task) {
    // For an element directly in the task, mode 1 names it as predecessor in the task. Mode 2
    // needs the element to be a group itself, and that group becomes the container with no
    // predecessor.
    if (mode == 1) {
      *place = {task, element};
      return {};
    }
    if (kindOf(element) != OK_PROC_GROUP) return own(kNotInSequence, 38);
    *place = {element, 0};
    return {};
  }
  // The element lies one level down, in a group. That group must belong to this task and the mode
  // must be 2; the new instance then follows the element inside the same group.
  if (kindOf(owner) == OK_PROC_GROUP) {
    std::uint64_t up = 0;
    if (failed(r = tms_PcLinkParentGet(t, LK_RUN_SEQ, owner, &up))) return callee(r, 39);
    if (up != task || mode == 1) return own(kNotInSequence, 40);
    *place = {owner, element};
    return {};
  }
  return callee(r, 41);  // a good look-up that leads nowhere known
}

// Everything that can be refused from the arguments is refused before the block exists. Then the
// block is created, given its attributes, put into the run sequence, given its pin count and shown
// to the veto hook. The new id goes out last.
template <typename Rec>
std::uint64_t instanceWrite(std::int32_t fid, std::uint64_t type, std::uint64_t chart, std::uint64_t task,
                            std::uint64_t position, std::int32_t mode, Rec* rec, std::uint64_t* newBlock,
                            std::uint16_t t) {
  const bool fb = fid == kFunctionBlockWrite;
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!rec || !newBlock) return c.fail(RES_INVALID_VALUE, kNullAt);
  *newBlock = 0;
  std::uint64_t program = 0;
  std::uint64_t r = 0;
  // A function's program is looked up here and a function block's after the guard. A failure is
  // therefore recorded at 2 for the one and at 13 for the other.
  if (!fb && failed(r = dots_RepresentativeIdGet(c.t(), type, TMS_REPRESENTATIVE_PROGRAM, &program)))
    return c.callee(r, 2);
  std::int32_t kind = 0;
  if (Fail f = iecKindOf(c.t(), type, &kind, 3); f.any()) return endWith(c, f);
  if (kind != (fb ? IOT_FB_TYPE : IOT_FUNCTION_TYPE)) return c.fail(RES_NOT_BLOCK_TYPE, 4);
  if (Fail f = iecKindOf(c.t(), chart, &kind, 6); f.any()) return endWith(c, f);
  if (kind != IOT_JIX_CHART) return c.fail(RES_NOT_CHART, 7);
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_TASK_ANCHOR, 9);
  // A task, block or group passes by its kind alone. A chart needs a second look, since just the
  // SFC kind can be a position in a run sequence.
  switch (kindOf(position)) {
    case OK_AS_TASK:
    case OK_BLOCK:
    case OK_PROC_GROUP: break;
    case OK_CHART:
      if (Fail f = iecKindOf(c.t(), position, &kind, 10); f.any()) return endWith(c, f);
      if (kind != IOT_SFC) return c.fail(RES_WRONG_POSITION_KIND, 11);
      break;
    default: return c.fail(RES_WRONG_POSITION_KIND, 12);
  }
  BlockInput in;
  if (!inputFrom(*rec, &in)) return c.fail(RES_INVALID_VALUE, kBadTextAt);
  // The guard is asked after the argument checks and before the first time stamp.
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  if (fb && failed(r = dots_RepresentativeIdGet(c.t(), type, TMS_REPRESENTATIVE_PROGRAM, &program)))
    return c.callee(r, 13);
  if (failed(r = srv_TimestampUpdate(c.t(), chart, 1, 0))) return c.callee(r, 15);
  if (Fail f = blockNameChecked(c.t(), in.name, chart, 16, 22, 23); f.any()) return endWith(c, f);
  // runPlace treats any mode that is not 1 as 2, so other values have to be stopped here.
  if ((mode != 1 && mode != 2) || in.chartNumber > kChartNumberMax) return c.fail(kNumberRefused, 25);
  // The block is created in the chart's body, not in the chart, so this id is used for the
  // creation and the run-sequence fields.
  std::uint64_t body = 0;
  if (failed(r = srv_ReplicationIdGet(c.t(), chart, &body))) return c.callee(r, 30);
  // The type is checked against the body and then against the task. 0x10015 from either becomes
  // 0x10082, at 31 or 33, so the location tells which one failed.
  r = tms_NeighbourCheck(type, body);
  if (errorId(r) == 0x10015) return c.fail(0x10082, 31);
  if (failed(r)) return c.callee(r, 32);
  r = tms_NeighbourCheck(type, task);
  if (errorId(r) == 0x10015) return c.fail(0x10082, 33);
  if (failed(r)) return c.callee(r, 34);
  RunPlace place;
  // Settled before the creation, so a position that does not fit leaves no block behind.
  if (Fail f = runPlace(c.t(), task, position, mode, &place); f.any()) return endWith(c, f);

  std::uint8_t create[bc::kSize] = {};
  bc::name.set(create, in.name);
  bc::comment.set(create, in.comment);
  bc::posX.set(create, in.positionX);
  bc::posY.set(create, in.positionY);
  bc::chartNumber.set(create, in.chartNumber);
  bc::blockType.set(create, type);
  std::uint64_t block = 0;
  r = srv_BlockCreate(c.t(), body, create, &block);
  // Two different codes mean that the name is taken; both reach the caller as RES_EXISTS.
  if (isAnyOf(errorId(r), {10, RES_NAME_IN_USE})) return c.fail(RES_EXISTS, 45);
  // Result 100 is let through and the work goes on with the new block.
  if (failed(r) && errorId(r) != 100) return c.callee(r, 46);
  if (fb)
    if (Fail f = mcSet(c.t(), block, in.mcFlag, 48, 49); f.any()) return endWith(c, f);
  if (Fail f = maximaRaised(c.t(), chart, body, in.chartNumber, 51, 52); f.any()) return endWith(c, f);

  SrvRunSeqPosition insert{};
  insert.one = 1;
  insert.insertMode = mode;
  // Opens the body once more to record in it where the instance goes. The same container and
  // predecessor are then passed to the creation of the run element.
  void* b = nullptr;
  if (failed(r = tms_ObjectWrite(c.t(), body, &b))) return c.callee(r, 61);
  if (!recordHolds(body, jb::kSize)) return c.fail(RES_DB_INCONSISTENT, 61);
  jb::runSeqContainer.set(b, place.container);
  jb::runSeqPredecessor.set(b, place.predecessor);
  std::int32_t value = 0;
  std::uint64_t element = 0;
  r = srv_ProcSeqElemCreateV6_0(c.t(), block, program, &insert, place.container, place.predecessor, &value, &element,
                                0, 0);
  // 0x10022 does not stop the write; the step that follows runs as after a success.
  if (failed(r) && errorId(r) != 0x10022) return c.callee(r, 63);
  if (failed(r = srv_ProcSeqElemMultipleCreate(c.t(), block, program, place.container)))
    return c.callee(r, fb ? 71 : 74);
  // A missing parameter and a count in use share location 76 and the same code here, so the two
  // cannot be told apart. The updates give them separate locations.
  if (Fail f = genericSet(c.t(), block, in.genericCount, {79, 75, 76, 76, 77, 78, RES_INVALID_VALUE}); f.any())
    return endWith(c, f);
  std::uint64_t hookCpu = 0;
  if (failed(r = srv_RelatedCpuIdGet(c.t(), program, &hookCpu))) return c.callee(r, 80);
  // The hook sees a block that is complete and placed. If it refuses, the call fails and *newBlock
  // keeps the 0 set at the start.
  if (Fail f = vetoCreate(c.t(), hookCpu, chart, block, {81, 82, 83}); f.any()) return endWith(c, f);
  *newBlock = block;
  return c.end(RES_OK, 100);
}

// The body and chart of an instance.
Fail bodyAndChart(std::uint16_t t, std::uint64_t instance, std::uint64_t* body, std::uint64_t* chart,
                  std::uint16_t atBody, std::uint16_t atChart) {
  // An instance hangs on its body by the content link, and the body leads to the chart.
  // srv_ReplicationIdGet works both ways: instanceWrite uses it to get from chart to body.
  std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, instance, body);
  if (failed(r)) return callee(r, atBody);
  if (failed(r = srv_ReplicationIdGet(t, *body, chart))) return callee(r, atChart);
  return {};
}

// Where the rename records its failures.
struct RenameAt {
  // Filled by position in the order taken, exist, read, rename, identity, which is not the order
  // in which the steps run.
  std::uint16_t taken, exist, read, rename, identity;
};
Fail blockRenamed(std::uint16_t t, std::uint64_t instance, std::uint64_t body, std::uint64_t chart, const char* name,
                  const RenameAt& at) {
  std::uint64_t r = srv_ObjectNameIdentityCheck(t, instance, name);
  // 141 means the block has this name already, so the rest is skipped.
  if (errorId(r) == 141) return {};
  if (failed(r)) return callee(r, at.identity);
  std::uint64_t holder = 0;
  r = srv_ObjectNameExist(t, name, OK_BLOCK, chart, &holder);
  std::uint32_t e = errorId(r);
  // 0 and 121 may both name a holder. The name is taken only if that holder is another object; no
  // holder, or the instance itself, lets the rename go on. 24 counts as a free name.
  if ((e == 0 || e == 121) && holder != 0 && holder != instance) return own(RES_EXISTS, at.taken);
  if (e != 0 && e != 121 && e != 24) return callee(r, at.exist);
  const void* stored = nullptr;
  if (failed(r = tms_ObjectRead(t, instance, &stored))) return callee(r, at.read);
  if (!recordHolds(instance, bl::kSize)) return own(RES_DB_INCONSISTENT, at.read);
  // The request holds the new name at 0 and the current one at 17. Each takes up to 16 characters,
  // and the zeroed array supplies the terminators.
  std::uint8_t request[SRV_BLOCK_RENAME_SIZE] = {};
  std::memcpy(request, name, strnlen(name, 16));
  char current[17] = {};
  bl::name.get(stored, current, sizeof current);
  std::memcpy(request + 17, current, strnlen(current, 16));
  if (failed(r = srv_BlockRename(t, request, body, instance))) return callee(r, at.rename);
  return {};
}

Fail commentSet(std::uint16_t t, std::uint64_t instance, const char* comment, std::uint16_t at) {
  std::uint64_t r = srv_ObjectCommentSet(t, instance, comment);
  return failed(r) ? callee(r, at) : Fail{};
}

// The placement of an instance: which of position X and Y (and the number) to
// write. The body's count of unplaced objects and its chart's flag are
// counted anew when the placement changed.
struct Placement {
  // A false flag keeps the stored value, and the number that goes with it is ignored.
  bool x = false, y = false, number = false;
  std::uint16_t positionX = 0, positionY = 0, chartNumber = 0;
};
Fail placed(std::uint16_t t, std::uint64_t instance, std::uint64_t body, const Placement& p, std::uint16_t at,
            std::uint16_t atRecount, bool* changed) {
  void* w = nullptr;
  std::uint64_t r = tms_ObjectWrite(t, instance, &w);
  if (failed(r)) return callee(r, at);
  if (!recordHolds(instance, bl::kSize)) return own(RES_DB_INCONSISTENT, at);
  // An instance is unplaced when either coordinate is 0. From (0, 0), setting X to 40 alone leaves
  // it unplaced and changes nothing further; setting Y to 60 afterwards makes it placed and leads
  // to a recount.
  const bool wasUnplaced = bl::posX.get(w) == 0 || bl::posY.get(w) == 0;
  if (p.x) bl::posX.set(w, p.positionX);
  if (p.y) bl::posY.set(w, p.positionY);
  if (p.number) bl::chartNumber.set(w, p.chartNumber);
  // Read back from the record rather than taken from p, because a coordinate without its flag
  // keeps its old value and still counts.
  const bool isUnplaced = bl::posX.get(w) == 0 || bl::posY.get(w) == 0;
  *changed = wasUnplaced != isUnplaced;
  if (*changed) {
    // The block's own flag is brought up to date before the body is recounted.
    bl::posUndefined.set(w, isUnplaced ? 1 : 0);
    if (failed(r = srv_PlacementRecount(t, body))) return callee(r, atRecount);
  }
  return {};
}

// Writes every field of the record, so the caller has to fill all of them: a position of 0 makes
// the instance unplaced, and an empty comment replaces the old one.
template <typename Rec>
std::uint64_t instanceUpdate(std::int32_t fid, std::uint64_t instance, Rec* rec, std::uint16_t t) {
  const bool fb = fid == kFunctionBlockUpdate;
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!rec) return c.fail(RES_INVALID_VALUE, kNullAt);
  std::int32_t kind = 0;
  if (Fail f = iecKindOf(c.t(), instance, &kind, 3); f.any()) return endWith(c, f);
  if (kind != (fb ? IOT_FB_INSTANCE : IOT_FUNCTION_INSTANCE)) return c.fail(RES_NOT_BLOCK, 4);
  BlockInput in;
  if (!inputFrom(*rec, &in)) return c.fail(RES_INVALID_VALUE, kBadTextAt);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  std::uint64_t r = srv_TimestampUpdate(c.t(), instance, 1, 0);
  if (failed(r)) return c.callee(r, 5);
  if (Fail f = blockNameChecked(c.t(), in.name, 0, 16, 17, 18); f.any()) return endWith(c, f);
  // Tested before the rename, so a number that is too high leaves name, comment and placement as
  // they were.
  if (in.chartNumber > kChartNumberMax) return c.fail(kNumberRefused, 20);
  std::uint64_t body = 0, chart = 0;
  if (Fail f = bodyAndChart(c.t(), instance, &body, &chart, 25, 26); f.any()) return endWith(c, f);
  if (Fail f = blockRenamed(c.t(), instance, body, chart, in.name, {30, 31, 32, 33, 34}); f.any())
    return endWith(c, f);
  if (Fail f = commentSet(c.t(), instance, in.comment, 35); f.any()) return endWith(c, f);
  if (fb)
    if (Fail f = mcSet(c.t(), instance, in.mcFlag, 40, 41); f.any()) return endWith(c, f);
  Placement p{true, true, true, in.positionX, in.positionY, in.chartNumber};
  bool changed = false;
  if (Fail f = placed(c.t(), instance, body, p, 45, 52, &changed); f.any()) return endWith(c, f);
  // Follows the new chart number upwards only; moving an instance to a lower number leaves the
  // maxima alone.
  if (Fail f = maximaRaised(c.t(), chart, body, in.chartNumber, 50, 51); f.any()) return endWith(c, f);
  if (Fail f = genericSet(c.t(), instance, in.genericCount, {59, 54, 55, 56, 57, 58, 0x1000C}); f.any())
    return endWith(c, f);
  return c.end(RES_OK, 60);
}

// A field counts as set when its flag is exactly 1; 2 or any other value leaves it out. The steps
// run in a fixed order: name, comment, attribute, position, chart number, generic count.
template <typename Rec>
std::uint64_t instanceUpdateV712(std::int32_t fid, std::uint64_t instance, Rec* rec, std::uint16_t t) {
  const bool fb = fid == kFunctionBlockUpdateV712;
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!rec) return c.fail(RES_INVALID_VALUE, kNullAt);
  std::int32_t kind = 0;
  if (Fail f = iecKindOf(c.t(), instance, &kind, 3); f.any()) return endWith(c, f);
  if (kind != (fb ? IOT_FB_INSTANCE : IOT_FUNCTION_INSTANCE)) return c.fail(RES_NOT_BLOCK, 4);
  // These arrays stay uninitialised for texts that are not flagged, so each may be read only under
  // the same flag that filled it.
  char name[18], comment[81];
  if ((rec->nameSet == 1 && !padCopy(rec->name, sizeof rec->name, name, sizeof name, 16)) ||
      (rec->commentSet == 1 && !padCopy(rec->comment, sizeof rec->comment, comment, sizeof comment, 80)))
    return c.fail(RES_INVALID_VALUE, kBadTextAt);
  bool mcSetFlag = false;
  std::int32_t mcFlag = 0;
  // Decided at compile time: for a record type without the field the flag stays false, and the
  // attribute step is skipped.
  if constexpr (requires { rec->mcFlagSet; }) {
    mcSetFlag = rec->mcFlagSet == 1;
    mcFlag = rec->mcFlag;
  }
  const bool positionSet = rec->positionXSet == 1 || rec->positionYSet == 1;
  const bool anySet = rec->nameSet == 1 || rec->commentSet == 1 || positionSet || rec->chartNumberSet == 1 ||
                      rec->genericCountSet == 1 || mcSetFlag;
  // Both successful ends, with or without changes, record this location: 101 for a function block,
  // 60 for a function.
  const std::uint16_t okAt = fb ? 101 : 60;
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  std::uint64_t body = 0, chart = 0;
  if (Fail f = bodyAndChart(c.t(), instance, &body, &chart, 11, 12); f.any()) return endWith(c, f);
  // With no flag set the call succeeds without a time stamp. The body and chart are still looked
  // up first, so an instance with a broken link fails even then.
  if (!anySet) return c.end(RES_OK, okAt);
  std::uint64_t r = srv_TimestampUpdate(c.t(), instance, 1, 0);
  if (failed(r)) return c.callee(r, 21);
  if (rec->nameSet == 1) {
    if (Fail f = blockNameChecked(c.t(), name, 0, 31, 32, 33); f.any()) return endWith(c, f);
    if (Fail f = blockRenamed(c.t(), instance, body, chart, name, {35, 36, 37, 38, 39}); f.any())
      return endWith(c, f);
  }
  if (rec->commentSet == 1)
    if (Fail f = commentSet(c.t(), instance, comment, 41); f.any()) return endWith(c, f);
  if (mcSetFlag)
    if (Fail f = mcSet(c.t(), instance, mcFlag, 51, 52); f.any()) return endWith(c, f);
  if (positionSet) {
    // X and Y are written by their own flags. The chart number is left out here because it has its
    // own step, limit and locations.
    Placement p{rec->positionXSet == 1, rec->positionYSet == 1, false, rec->positionX, rec->positionY, 0};
    bool changed = false;
    if (Fail f = placed(c.t(), instance, body, p, 61, 83, &changed); f.any()) return endWith(c, f);
  }
  if (rec->chartNumberSet == 1) {
    // Tested when its turn comes, so flagged name, comment and position have already been handled
    // when a number above 25 is refused.
    if (rec->chartNumber > kChartNumberMax) return c.fail(kNumberRefused, 71);
    Placement p{false, false, true, 0, 0, rec->chartNumber};
    bool changed = false;
    if (Fail f = placed(c.t(), instance, body, p, 72, 83, &changed); f.any()) return endWith(c, f);
    // The maxima follow a flagged chart number only.
    if (Fail f = maximaRaised(c.t(), chart, body, rec->chartNumber, 73, 74); f.any()) return endWith(c, f);
  }
  if (rec->genericCountSet == 1)
    if (Fail f = genericSet(c.t(), instance, rec->genericCount, {97, 91, 92, 93, 94, 96, 0x1000C}); f.any())
      return endWith(c, f);
  return c.end(RES_OK, okAt);
}

}  // namespace

extern "C" {

TALVEX_API TvResult iec_FunctionBlockWrite(TvObjectId blockType, TvObjectId chart, TvObjectId task, TvObjectId position,
                                           int32_t mode, IecFbRecord* rec, TvObjectId* newBlock, TvTransaction t) {
  return instanceWrite(kFunctionBlockWrite, blockType, chart, task, position, mode, rec, newBlock, t);
}

TALVEX_API TvResult iec_FunctionWrite(TvObjectId functionType, TvObjectId chart, TvObjectId task, TvObjectId position,
                                      int32_t mode, IecFunctionRecord* rec, TvObjectId* newBlock, TvTransaction t) {
  return instanceWrite(kFunctionWrite, functionType, chart, task, position, mode, rec, newBlock, t);
}

TALVEX_API TvResult iec_FunctionBlockUpdate(TvObjectId instance, IecFbRecord* rec, TvTransaction t) {
  return instanceUpdate(kFunctionBlockUpdate, instance, rec, t);
}

TALVEX_API TvResult iec_FunctionUpdate(TvObjectId instance, IecFunctionRecord* rec, TvTransaction t) {
  return instanceUpdate(kFunctionUpdate, instance, rec, t);
}

TALVEX_API TvResult iec_FunctionBlockUpdateV712(TvObjectId instance, IecFbRecordV712* rec, TvTransaction t) {
  return instanceUpdateV712(kFunctionBlockUpdateV712, instance, rec, t);
}

TALVEX_API TvResult iec_FunctionUpdateV712(TvObjectId instance, IecFunctionRecordV712* rec, TvTransaction t) {
  return instanceUpdateV712(kFunctionUpdateV712, instance, rec, t);
}

// The guard and the veto hook come before the time stamp and the deletion, so a refusal from
// either leaves the block untouched. In instanceWrite the hook runs last, because it needs the new
// block's id.
TALVEX_API TvResult iec_BlockDelete(TvObjectId block, TvTransaction t) {
  Call c(kBlockDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 3);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  std::uint64_t cpu = 0;
  std::uint64_t r = srv_RelatedCpuIdGet(c.t(), block, &cpu);
  if (failed(r)) return c.callee(r, 5);
  if (Fail f = vetoDelete(c.t(), cpu, block, {6, 7, 8}); f.any()) return endWith(c, f);
  if (failed(r = srv_TimestampUpdate(c.t(), block, 1, 0))) return c.callee(r, 9);
  // One server call does the whole deletion; no connection or run element is removed separately
  // here, unlike the loops of iec_GlobalVarDelete.
  if (failed(r = srv_JixEleDeepDelete(c.t(), block, 1))) return c.callee(r, 10);
  return c.end(RES_OK, 20);
}

}  // extern "C"

}  // namespace talvex::iec::instance_writers
