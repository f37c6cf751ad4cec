// Support of the driver-generation tool, second part: driver blocks made in
// one step (block, chart partitions, run-sequence element, insertion anchor,
// generic parameter), connections made by the tool, and the tool's links
// from blocks to host objects.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/iec/iec.h>
#include <morrin/runtime/runseq_edit.h>
#include <morrin/client/selection.h>
#include <quassel.h>
#include <records/block.h>
#include <records/chart.h>
#include <records/jix_body.h>

#include "dots_representative.h"
#include "lookup_workers.h"
#include "gl_error.h"

namespace talvex::gl::driver_blocks {
namespace {

using lookup::writeRecord;

constexpr std::int32_t kDriverBlockCreate = 0x3196E;
constexpr std::int32_t kDriverConnectionCreate = 0x3196F;
constexpr std::int32_t kDriverLinkAdd = 0x31964;
constexpr std::int32_t kDriverLinkRemove = 0x31965;
constexpr std::int32_t kDriverLinksGet = 0x31966;

// The link kind of the tool's links from a block to host objects.
constexpr std::int32_t kDriverLink = 304;
// The highest chart partition a driver block may go to.
constexpr std::uint16_t kPartitionMax = 25;

// Codes the exports set themselves.
constexpr std::uint32_t kBadDriverValue = 0x102BC;     // insert mode, partition or generic value
constexpr std::uint32_t kPositionMismatch = 0x10013;   // the position does not fit task, group or mode
constexpr std::uint32_t kOtherCpu = 0x10082;           // type and chart body or task of different CPUs
constexpr std::uint32_t kBlockExists = RES_EXISTS;        // the chart holds a block of that name
constexpr std::uint32_t kConnectionRefused = RES_CONNECTION_REFUSED;  // no such connection between these ends
constexpr std::uint32_t kConnectionVoid = 0x10025;     // the server found nothing of the kind asked for
// The store's answer when two objects belong to different CPUs.
constexpr std::uint32_t kNotNeighbours = 0x10015;
// The name check's answer for a name the server keeps for itself.
constexpr std::uint32_t kNameReserved = 0x10211;
// A new run-sequence element: the object already runs in the task (information).
constexpr std::uint32_t kElemAlreadyInTask = 0x10022;

// The IEC view's kinds of connection ends.
bool sinkKindAccepted(std::int32_t k) {
  return isAnyOf(static_cast<std::uint32_t>(k), {IOT_IN_VAR, IOT_IN_OUT_VAR, IOT_CHART_IN_VAR, IOT_CHART_IN_OUT_VAR,
                                                 IOT_SFC_IN_VAR, IOT_SFC_IN_OUT_VAR, IOT_GLOBAL_VAR, IOT_PROC_GROUP});
}
bool sourceKindAccepted(std::int32_t k) {
  return isAnyOf(static_cast<std::uint32_t>(k), {IOT_OUT_VAR, IOT_CHART_OUT_VAR, IOT_SFC_OUT_VAR, IOT_GLOBAL_VAR});
}

// Where a new element goes: its container (a task or a runtime group of the
// task) and the element it follows (0: none).
struct Place {
  std::uint64_t container = 0;
  std::uint64_t after = 0;
};

// The place a driver block's element takes from the caller's task, position
// and insert mode; 0 or the call's failure word.
std::uint64_t placeOf(Call& c, std::uint64_t task, std::uint64_t position, std::int32_t mode, Place* place) {
  const std::uint16_t kind = kindOf(position);
  if (kind == OK_AS_TASK) {
    if (position != task || mode != 1) return c.fail(kPositionMismatch, 30);
    place->container = task;
    return 0;
  }
  // A runtime group stands for itself; any other position is turned into its
  // element in the task.
  std::uint64_t element = position;
  if (kind != OK_PROC_GROUP) {
    std::uint64_t r = srv_ObjectProcSeqElemIdConvert(c.t(), task, &element);
    if (errorId(r) == SRV_RUN_ELEM_NOT_IN_CONTAINER) return c.fail(kPositionMismatch, 31);
    if (failed(r)) return c.callee(r, 32);
  }
  std::uint64_t parent = 0;
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, element, &parent); failed(r)) return c.callee(r, 33);
  const std::uint16_t parentKind = kindOf(parent);
  if (parentKind == OK_AS_TASK) {
    if (parent != task) return c.fail(kPositionMismatch, 34);
    if (mode == 1) {
      *place = Place{task, element};
      return 0;
    }
    if (kind != OK_PROC_GROUP) return c.fail(kPositionMismatch, 35);
    *place = Place{position, 0};
    return 0;
  }
  if (parentKind == OK_PROC_GROUP) {
    std::uint64_t groupTask = 0;
    if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, parent, &groupTask); failed(r))
      return c.callee(r, 36);
    if (groupTask != task || mode != 2) return c.fail(kPositionMismatch, 37);
    *place = Place{parent, element};
    return 0;
  }
  // The position's element hangs neither in a task nor in a group.
  return c.fail(kPositionMismatch, 38);
}

// The generic parameter of a new block set to the caller's value; 0 or the
// call's failure word.
std::uint64_t genericSet(Call& c, std::uint64_t block, std::uint16_t value) {
  std::uint64_t generic = 0;
  std::uint64_t r = srv_GenericParaIdGet(c.t(), block, &generic);
  if (errorId(r) == SRV_GENERIC_PARA_NONE) return 0;
  if (failed(r)) return c.callee(r, 70);
  std::uint16_t limits[4] = {};
  r = srv_GenericParaCheck(c.t(), generic, value, limits);
  // The block has the pin count asked for already: nothing to change.
  if (errorId(r) == SRV_GENERIC_PIN_IN_USE && value == limits[0]) return 0;
  if (errorId(r) == SRV_GENERIC_COUNT_RANGE) return c.fail(kBadDriverValue, 71);
  if (isAnyOf(errorId(r), {SRV_GENERIC_PARA_NONE, SRV_GENERIC_PIN_IN_USE})) return c.fail(RES_INVALID_VALUE, 72);
  if (failed(r)) return c.callee(r, 73);
  r = srv_GenericParaSet(c.t(), generic, value);
  // Below the type's own pin count: the value is refused like one above the most.
  if (errorId(r) == SRV_GENERIC_COUNT_RANGE) return c.fail(kBadDriverValue, 74);
  if (failed(r)) return c.callee(r, 75);
  return 0;
}

// Adds (add) or removes a driver link of a block.
std::uint64_t linkChange(std::int32_t fid, bool add, std::uint64_t block, const tagTOD& tod, std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 1);
  const OD od{tod.objectType, tod.objectId, tod.unitType, tod.unitId, tod.environmentType, tod.environmentId};
  std::int32_t index = 0;
  std::uint64_t r = add ? srv_LinkAdd(c.t(), block, block, kDriverLink, &od, &index, 1)
                        : srv_LinkRemove(c.t(), block, kDriverLink, &od, &index);
  // The link is there already (add) or was not there (remove): told, committed.
  if (errorId(r) == (add ? SRV_LINK_EXISTS : SRV_LINK_NONE)) return c.end(errorId(r), 3);
  if (failed(r)) return c.callee(r, 2);
  return c.ok();
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_DriverBlockCreate(TvObjectId blockType, TvObjectId chart, TvObjectId task, TvObjectId position,
                                         int32_t insertMode, DriverBlockRecord* record, TvObjectId* newBlock,
                                         TvTransaction t) {
  if (newBlock) *newBlock = 0;
  Call c(kDriverBlockCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!record || !newBlock) return c.fail(RES_INVALID_VALUE, 90);
  // 1. The CPU of the block type.
  std::uint64_t program = 0, cpu = 0;
  if (std::uint64_t r = dots_RepresentativeIdGet(c.t(), blockType, TMS_REPRESENTATIVE_PROGRAM, &program); failed(r))
    return c.callee(r, 1);
  if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), program, &cpu); failed(r)) return c.callee(r, 2);
  // 2. The kinds.
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 3);
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 4);
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_TASK_ANCHOR, 5);
  const std::uint16_t positionKind = kindOf(position);
  if (positionKind == OK_CHART) {
    std::uint64_t body = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), position, &body); failed(r)) return c.callee(r, 6);
    if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_WRONG_POSITION_KIND, 7);
  } else if (positionKind != OK_AS_TASK && positionKind != OK_BLOCK && positionKind != OK_PROC_GROUP) {
    return c.fail(RES_WRONG_POSITION_KIND, 8);
  }
  // The caller's texts are read within their fields: the name must end in its
  // 17 bytes, the comment is cut at 80 bytes.
  char name[sizeof record->name] = {};
  if (!std::memchr(record->name, '\0', sizeof record->name)) return c.fail(RES_INVALID_VALUE, 9);
  std::memcpy(name, record->name, std::strlen(record->name));
  char comment[sizeof record->comment + 1] = {};
  std::memcpy(comment, record->comment, strnlen(record->comment, sizeof record->comment));
  // Changes follow: a refusal from here on leaves a caller's transaction as it was.
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 10);
  // 3. The chart's time stamp.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), chart, 1, 0); failed(r)) return c.callee(r, 11);
  // 4. The block name in the chart.
  std::uint64_t r = srv_NameCheck(c.t(), name, OK_BLOCK, chart, 0, 0, 0);
  if (isAnyOf(errorId(r), {SRV_NAME_TOO_LONG, SRV_NAME_REFUSED, SRV_NAME_REFUSED_B})) return c.fail(errorId(r), 12);
  if (errorId(r) == kNameReserved) return c.fail(SRV_NAME_REFUSED, 13);
  if (failed(r)) return c.callee(r, 14);
  // 5. Insert mode and partition.
  if ((insertMode != 1 && insertMode != 2) || record->partition > kPartitionMax) return c.fail(kBadDriverValue, 15);
  // 6. The block type must belong to the CPU of the chart body and the task.
  std::uint64_t body = 0;
  if (r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 16);
  for (std::uint64_t other : {body, task}) {
    r = tms_NeighbourCheck(blockType, other);
    if (errorId(r) == kNotNeighbours) return c.fail(kOtherCpu, 17);
    if (failed(r)) return c.callee(r, 18);
  }
  // 7. Where the element goes.
  Place place;
  if (std::uint64_t f = placeOf(c, task, position, insertMode, &place)) return f;
  // 8. The block.
  std::uint64_t block = 0;
  r = srv_BlockCreate(c.t(), body, blockType, name, record->partition, record->posX, record->posY, &block, 0);
  if (errorId(r) == SRV_NAME_IN_USE) return c.fail(kBlockExists, 40);
  if (failed(r)) return c.callee(r, 41);
  if (comment[0])
    if (r = srv_ObjectCommentSet(c.t(), block, comment); failed(r)) return c.callee(r, 42);
  // 9. The chart's and the body's highest partition.
  const void* chartRec = nullptr;
  if (r = recordRead(c.t(), chart, OK_CHART, rec::chart::kSize, &chartRec); failed(r)) return c.callee(r, 43);
  if (rec::chart::chartNumberMax.get(chartRec) < record->partition)
    if (r = srv_ChartNumberMaxSet(c.t(), chart, record->partition); failed(r)) return c.callee(r, 44);
  // 10. The driver mark of the block.
  void* blockRec = nullptr;
  if (r = writeRecord(c.t(), block, OK_BLOCK, rec::block::kSize, &blockRec); failed(r)) return c.callee(r, 45);
  rec::block::driverValue.set(blockRec, static_cast<std::uint8_t>(record->driverCreated & 0xFF));
  // 11. The body's run-sequence insertion anchor.
  void* bodyRec = nullptr;
  if (r = writeRecord(c.t(), body, OK_JIX_BODY, rec::jix_body::kSize, &bodyRec); failed(r)) return c.callee(r, 46);
  rec::jix_body::runSeqContainer.set(bodyRec, place.container);
  rec::jix_body::runSeqPredecessor.set(bodyRec, place.after);
  // 12. The run-sequence element, and those the block type asks for in further tasks.
  SrvRunSeqPosition how{1, insertMode, 0, record->driverCreated};
  std::int32_t value = 0;
  std::uint64_t element = 0;
  r = srv_ProcSeqElemCreateV6_0(c.t(), block, cpu, &how, place.container, place.after, &value, &element, 0, 0);
  if (failed(r) && errorId(r) != kElemAlreadyInTask) return c.callee(r, 50);
  if (r = srv_ProcSeqElemMultipleCreate(c.t(), block, cpu, place.container); failed(r)) return c.callee(r, 51);
  // 13. The generic parameter.
  if (std::uint64_t f = genericSet(c, block, record->genericValue)) return f;
  *newBlock = block;
  return c.ok();
}

TALVEX_API TvResult gl_DriverConnectionCreate(TvObjectId sink, TvObjectId source, const int32_t* attribute,
                                              TvTransaction t) {
  Call c(kDriverConnectionCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // 1. The kinds of both ends.
  std::int32_t sinkKind = 0, sourceKind = 0;
  std::uint64_t r = srv_IecObjectTypeGet(c.t(), sink, &sinkKind);
  if (errorId(r) == RES_WRONG_KIND || (!failed(r) && !sinkKindAccepted(sinkKind))) return c.fail(RES_BAD_SINK, 2);
  if (failed(r)) return c.callee(r, 1);
  r = srv_IecObjectTypeGet(c.t(), source, &sourceKind);
  if (errorId(r) == RES_WRONG_KIND || (!failed(r) && !sourceKindAccepted(sourceKind)))
    return c.fail(RES_BAD_SOURCE, 4);
  if (failed(r)) return c.callee(r, 3);
  const bool inputSink = sinkKind == IOT_IN_VAR || sinkKind == IOT_CHART_IN_VAR;
  // The caller's attribute is needed only for an input sink.
  if (inputSink && !attribute) return c.fail(RES_INVALID_VALUE, 90);
  // 3. The connection type (before any change: a refusal changes nothing).
  std::uint8_t request[SRV_CONNECT_RECORD_SIZE] = {};
  namespace cr = rec::connect_record;
  const bool globalSink = sinkKind == IOT_GLOBAL_VAR, globalSource = sourceKind == IOT_GLOBAL_VAR;
  if (globalSink || globalSource) {
    if (sinkKind == sourceKind || sinkKind == IOT_PROC_GROUP) return c.fail(kConnectionRefused, 5);
    cr::kind.set(request, 2);
    cr::variant.set(request, globalSink ? 2 : 1);
  } else {
    cr::kind.set(request, sinkKind == IOT_PROC_GROUP ? 3 : 1);
  }
  cr::requestMark.set(request, 1);
  if (r = c.guard(); failed(r)) return c.callee(r, 6);
  // 2. The sink's time stamp.
  if (r = srv_TimestampUpdate(c.t(), sink, 1, 0); failed(r)) return c.callee(r, 7);
  // 4. The server's check.
  r = srv_ConnectCheck(c.t(), sink, source, request, 1, 0, 0);
  const std::uint32_t e = errorId(r);
  if (e == SRV_NO_IK_CONNECTION) return c.fail(kConnectionVoid, 10);
  if (isAnyOf(e, {SRV_CONN_SAME_PIN, SRV_CONN_FED, 0x1025F, 0x1026B})) return c.fail(kConnectionRefused, 11);
  if (isAnyOf(e, {0x10072, 0x10082, RES_CONNECTION_REFUSED}) || (e >= 0x1026C && e <= 0x10273)) return c.fail(e, 12);
  if (failed(r)) return c.callee(r, 13);
  // 5. The connection.
  r = srv_ConnectV811(c.t(), sink, source, request, 0, 0);
  if (errorId(r) == SRV_NO_IK_CONNECTION) return c.fail(kConnectionVoid, 20);
  if (errorId(r) == SRV_CONN_SAME_PIN) return c.fail(kConnectionRefused, 21);
  if (failed(r)) return c.callee(r, 22);
  // 6. The first attribute of an input sink from the caller's value.
  if (inputSink) {
    std::uint8_t attributes[SRV_PARA_ATTR_SET_SIZE] = {};
    rec::para_attr_set::set1.set(attributes, *attribute);
    rec::para_attr_set::value1.set(attributes, 1);
    r = srv_ParaAttributesSet(c.t(), sink, attributes, 0);
    if (isAnyOf(errorId(r), {SRV_ATTR_NOTHING_SET, RES_VALUE_DOES_NOT_FIT})) r = 0;
    if (isAnyOf(errorId(r), {0x10014, SRV_ATTR_RANGE, SRV_ATTR_TEXT_TOO_LONG})) return c.fail(RES_INVALID_VALUE, 30);
    if (failed(r)) return c.callee(r, 31);
  }
  return c.ok();
}

TALVEX_API TvResult gl_DriverLinkAdd(TvObjectId block, tagTOD tod, TvTransaction t) {
  return linkChange(kDriverLinkAdd, true, block, tod, t);
}

TALVEX_API TvResult gl_DriverLinkRemove(TvObjectId block, tagTOD tod, TvTransaction t) {
  return linkChange(kDriverLinkRemove, false, block, tod, t);
}

TALVEX_API TvResult gl_DriverLinksGet(int32_t mode, TvObjectId block, void* iteration, OD* od, TvTransaction t) {
  if (od) std::memset(od, 0, sizeof *od);
  Call c(kDriverLinksGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!iteration || !od) return c.fail(RES_INVALID_VALUE, 90);
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 1);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 2);
  OD found{};
  std::int32_t type = 0, index = 0;
  std::uint64_t r = srv_LinksGet(c.t(), mode, block, kDriverLink, 0, iteration, &type, &index, &found);
  const std::uint32_t e = errorId(r);
  if (e == SRV_LINKS_NONE) return c.end(SRV_LINKS_NONE, 4);
  if (failed(r) && e != SRV_LINKS_ONE) return c.callee(r, 3);
  *od = found;
  return e == SRV_LINKS_ONE ? c.end(SRV_LINKS_ONE, 5) : c.ok();
}

}  // extern "C"

}  // namespace talvex::gl::driver_blocks
