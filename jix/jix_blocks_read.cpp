// Chart reading: the blocks and nested charts of a Jix chart, and the
// run-sequence position of a block or SFC chart.
#include <talvex/jix.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <quassel.h>
#include <quassel/change_stamp.h>
#include <quassel/child_facts.h>
#include <records/block_type.h>
#include <records/block.h>
#include <records/jix_body.h>

#include "gl_error.h"
#include "jix_block_steps.h"
#include "jix_readers.h"

namespace talvex::jix::blocks_read {
namespace {

using jix::isAnyOf;
using jix::kindOf;

constexpr std::int32_t kBlocksGet = 0x10191;
constexpr std::int32_t kMainProcSeqPosGet = 0x10104;

// What the walk's store step gathers for each child: the record of a block
// or nested Jix body and, for a block, what its steps read from the store
// (its message count, whether it has run-sequence elements, its block type's
// record, the walked body's record, its and its type's attribute key counts,
// the connections leaving and feeding its parameters). The element look, the
// type's key count and the connections are left to the block's steps, which
// stop before them for a block with several messages.
constexpr TmsChildQuery kStepQuery{
    {OK_BLOCK, OK_JIX_BODY},
    {static_cast<std::uint32_t>(rec::block::kSize), static_cast<std::uint32_t>(rec::jix_body::kSize)},
    LK_BLOCK_MESSAGE,
    LK_PROC_SEQ_ELEM,
    static_cast<std::uint32_t>(rec::block::blockTypeId.off),
    OK_BLOCK_TYPE,
    static_cast<std::uint32_t>(rec::block_type::kSize),
    OK_JIX_BODY,
    static_cast<std::uint32_t>(rec::jix_body::kSize),
    KK_ATTRIBUTE,
    TMS_FACT_LATE_CHECK | TMS_FACT_LATE_REF_KEYS | TMS_FACT_LATE_LINKS,
    OK_PARA,
    LK_CONTENT,
    LK_CONNECTION,
    ILK_CONNECTION_SINK};

// The iteration of jix_BlocksGet.
struct BlocksCursor {
  bool started = false;  // an accepted MODE_FIRST since load
  std::uint64_t body = 0;
  std::uint8_t links[16] = {};
  std::int32_t nested = 0;
  std::int32_t library = 0;
  std::int32_t cpuFamily = 0;
  std::int32_t assignedChart = 0;
};
alignas(8) thread_local BlocksCursor g_blocks;

// The last answer of the assigned-chart check, kept for the store's change
// stamp it was found at: a check of the same chart while the stamp is
// unchanged answers the same (it reads the store's content only, which every
// transaction sees alike; a write, an abort, an undo, a load or another
// store gives another stamp).
struct AssignedKept {
  bool known = false;
  std::uint64_t stamp = 0;
  std::uint64_t chart = 0;
  std::int32_t assignedChart = 0;
};
AssignedKept g_assignedKept;

// Whether the chart has objects assigned to control modules (1) or none (0),
// into g_blocks.assignedChart; answers 0 or the failing word.
std::uint64_t assignedCheck(std::uint16_t t, std::uint64_t chart) {
  std::uint64_t stamp = 0;
  if (std::uint64_t r = tms_ChangeStampGet(t, &stamp); failed(r)) return r;
  AssignedKept& k = g_assignedKept;
  if (k.known && k.stamp == stamp && k.chart == chart) {
    g_blocks.assignedChart = k.assignedChart;
    return 0;
  }
  k.known = false;
  std::uint8_t cursor[8] = {};
  std::uint64_t assigned = 0;
  std::uint64_t r =
      srv_AssignedObjectsGetWithFilter2(t, MODE_FIRST, chart, srv_SelectAssignedChartsAndCtrlModules, cursor, &assigned, 0);
  if (isAnyOf(errorId(r), {0, RES_LAST_ITEM})) g_blocks.assignedChart = 1;
  else if (isAnyOf(errorId(r), {SRV_ASSIGNED_NONE, SRV_UDA_NOT_FOUND})) g_blocks.assignedChart = 0;
  else return r;
  // Kept only when the check itself left the store as it found it.
  std::uint64_t after = 0;
  if (std::uint64_t e = tms_ChangeStampGet(t, &after); failed(e)) return e;
  if (after == stamp) k = AssignedKept{true, stamp, chart, g_blocks.assignedChart};
  return 0;
}

constexpr jix::RunSeqLocs kRunLocs{70, 71, 72, 73, 74};
constexpr jix::BlockLocs kBlockLocs{20, 21, 22, 23, 24, 25, 26, 27, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};
constexpr jix::ChartLocs kChartLocs{40, 41, 42, 43, 44, 45, 46, 47, 49};

// The run-sequence step of a block (or SFC body): task, group, the five values
// and the generation state. No element leaves everything 0. A mapped data
// version without mapping results is answered with RES_DB_INCONSISTENT at 74.
std::uint64_t runSequence(std::uint16_t t, std::uint64_t object, std::int32_t cpuFamily, std::uint64_t* task,
                          std::uint64_t* runGroup, jix::RunSeq* out, std::uint16_t* loc) {
  std::uint64_t element = 0;
  if (std::uint64_t r = jix::runSequenceElement(t, object, task, runGroup, &element, out, kRunLocs, loc); failed(r))
    return r;
  if (!element) return 0;
  bool inconsistent = false;
  if (std::uint64_t r = jix::generationState(t, element, cpuFamily, &out->generationState, &inconsistent, kRunLocs, loc);
      failed(r))
    return r;
  if (inconsistent) {
    std::uint64_t w = 0;
    rms_ResultSet(RES_DB_INCONSISTENT, kRunLocs.inconsistent, kBlocksGet, &w);
    return w;
  }
  return 0;
}

void copyRunSeq(const jix::RunSeq& rs, OutBlock* out) {
  std::memcpy(out->runTaskName, rs.taskName, sizeof out->runTaskName);
  std::memcpy(out->runGroupName, rs.groupName, sizeof out->runGroupName);
  out->runPos1 = rs.pos[0];
  out->runPos2 = rs.pos[1];
  out->runPos3 = rs.pos[2];
  out->runPos4 = rs.pos[3];
  out->runPos5 = rs.pos[4];
  out->generationState = rs.generationState;
}

// Fills OutBlock for a block. Every failure of a called function is answered
// with its word and the location in loc; an own refusal with its code.
std::uint64_t blockSteps(std::uint16_t t, std::uint64_t block, TmsChildFacts& facts, std::uint64_t* runGroup,
                         std::uint64_t* typeLink, OutBlock* out, std::uint16_t* loc, std::uint32_t* ownCode) {
  bool hasAssignment = false;
  bool runElements = true;
  std::uint64_t r = jix::blockSteps(t, block, kBlockLocs, typeLink, &hasAssignment, out, loc, ownCode, facts.record,
                                    &runElements, g_blocks.body, &facts);
  if (failed(r) || *ownCode) return r;
  out->assigned = g_blocks.nested == 0 && g_blocks.assignedChart == 1 && (g_blocks.library || hasAssignment);
  // A block without run-sequence elements has no run-sequence values: they
  // stay 0 (as the step leaves them when it finds no element).
  if (!runElements) return 0;
  std::uint64_t task = 0;
  jix::RunSeq rs;
  if (r = runSequence(t, block, g_blocks.cpuFamily, &task, runGroup, &rs, loc); failed(r)) return r;
  copyRunSeq(rs, out);
  return 0;
}

// Fills OutBlock for a nested Jix chart (its body); object gets the chart.
std::uint64_t chartSteps(std::uint16_t t, std::uint64_t body, const void* record, std::uint64_t* object,
                         std::uint64_t* runGroup, std::uint64_t* typeLink, OutBlock* out, std::uint16_t* loc) {
  std::uint64_t chart = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, body, &chart); failed(r)) return *loc = 48, r;
  bool hasAssignment = false;
  if (std::uint64_t r = jix::chartSteps(t, body, chart, kChartLocs, &hasAssignment, out, loc, record, true);
      failed(r))
    return r;
  out->assigned = g_blocks.assignedChart == 1 && (g_blocks.library || hasAssignment);
  *object = chart;
  *typeLink = 0;
  *runGroup = 0;
  return 0;
}

std::uint64_t blocksGet(std::int32_t mode, std::uint64_t chart, std::uint16_t chartNumber, std::int32_t copied,
                        std::uint64_t* object, std::uint64_t* runGroup, std::uint64_t* typeLink, OutBlock* out,
                        std::uint16_t t) {
  Call c(kBlocksGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!object || !runGroup || !typeLink || !out) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(out, 0, sizeof *out);

  if (mode == MODE_FIRST) {
    g_blocks = BlocksCursor{};
    if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
    std::uint64_t body = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 4);
    std::uint64_t parent = 0;
    std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, body, &parent);
    if (const std::uint32_t e = errorId(r); e == 0) g_blocks.nested = 1;
    else if (e != TMS_NO_PARENT) return c.callee(r, 5);
    const void* b = nullptr;
    if (r = recordRead(c.t(), body, OK_JIX_BODY, rec::jix_body::kSize, &b); failed(r)) return c.callee(r, 6);
    if (chartNumber != 0xFFFF && chartNumber > rec::jix_body::chartNumberMax.get(b))
      return c.fail(RES_OUT_OF_RANGE, 7);
    if (r = srv_IsLibraryObject(c.t(), chart, &g_blocks.library); failed(r)) return c.callee(r, 8);
    if (r = srv_CPUFamilyGet(c.t(), chart, &g_blocks.cpuFamily); failed(r)) return c.callee(r, 9);
    g_blocks.body = body;
    g_blocks.started = true;
  } else if (!g_blocks.started) {
    // No iteration to continue: MODE_NEXT without an accepted MODE_FIRST.
    return c.fail(RES_INVALID_VALUE, 10);
  }

  if (std::uint64_t r = assignedCheck(c.t(), chart); failed(r)) return c.callee(r, 11);

  auto filter = copied == 1 ? srv_SelectRealCopiedJixObjectsWithPosition : srv_SelectRealJixObjectsWithPosition;
  for (std::int32_t walk = mode;; walk = MODE_NEXT) {
    TmsChildFacts facts;
    std::uint64_t r = tms_PcLinkNextWithFacts(c.t(), walk, LK_CONTENT, g_blocks.body, filter, g_blocks.links,
                                              &kStepQuery, &facts);
    *object = facts.child;
    const std::uint32_t step = errorId(r);
    if (isAnyOf(step, {TMS_LINK_NONE, TMS_LINK_END_FILTERED})) {
      *object = 0;
      return c.end(RES_NO_BLOCK, 12);
    }
    if (!isAnyOf(step, {TMS_LINK_CHILD, TMS_LINK_LAST})) return c.callee(r, 13);
    bool last = step == TMS_LINK_LAST;
    std::uint16_t kind = facts.kind ? facts.kind : kindOf(*object);

    std::uint16_t on = 0;
    if (kind == OK_BLOCK) {
      if (!facts.record && failed(facts.recordWord = recordRead(c.t(), *object, OK_BLOCK, rec::block::kSize,
                                                                   &facts.record)))
        return c.callee(facts.recordWord, 14);
      on = rec::block::chartNumber.get(facts.record);
    } else if (kind == OK_JIX_BODY) {
      if (!facts.record && failed(facts.recordWord = recordRead(c.t(), *object, OK_JIX_BODY,
                                                                   rec::jix_body::kSize, &facts.record)))
        return c.callee(facts.recordWord, 14);
      on = rec::jix_body::chartNumber.get(facts.record);
    } else {
      continue;  // text blocks and other objects are not delivered here
    }
    if (chartNumber != 0xFFFF && on != chartNumber) continue;

    // out is still as cleared above: nothing wrote it since.
    std::uint16_t loc = 0;
    std::uint32_t own = 0;
    // The record and facts of the step serve the steps too: nothing ran in
    // between.
    std::uint64_t e = kind == OK_BLOCK
                          ? blockSteps(c.t(), *object, facts, runGroup, typeLink, out, &loc, &own)
                          : chartSteps(c.t(), *object, facts.record, object, runGroup, typeLink, out, &loc);
    if (own) return c.fail(own, loc);
    if (failed(e)) {
      if (errorId(e) == RES_DB_INCONSISTENT && loc == 74) return c.fail(RES_DB_INCONSISTENT, 74);
      return c.callee(e, loc);
    }
    return last ? c.end(RES_LAST_ITEM_BLOCK, 16) : c.end(RES_OK, 15);
  }
}

std::uint64_t mainProcSeqPosGet(std::uint64_t object, std::uint64_t* task, std::uint64_t* runGroup,
                                OutProcSeqPos* out, std::uint16_t t) {
  Call c(kMainProcSeqPosGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!task || !runGroup || !out) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(out, 0, sizeof *out);
  std::uint64_t target = object;
  if (kindOf(target) == OK_CHART) {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &target); failed(r)) return c.callee(r, 4);
  }
  std::uint16_t kind = kindOf(target);
  if (kind != OK_BLOCK && kind != OK_SFC_BODY) return c.fail(RES_WRONG_KIND, 2);
  std::uint64_t cpu = 0;
  if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), target, &cpu); failed(r)) return c.callee(r, 5);
  std::int32_t family = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), cpu, &family); failed(r)) return c.callee(r, 6);
  jix::RunSeq rs;
  std::uint16_t loc = 0;
  std::uint64_t r = runSequence(c.t(), target, family, task, runGroup, &rs, &loc);
  if (failed(r)) {
    if (errorId(r) == RES_DB_INCONSISTENT && loc == 74) return c.fail(RES_DB_INCONSISTENT, 74);
    return c.callee(r, loc);
  }
  std::memcpy(out->runTaskName, rs.taskName, sizeof out->runTaskName);
  std::memcpy(out->runGroupName, rs.groupName, sizeof out->runGroupName);
  out->runPos1 = rs.pos[0];
  out->runPos2 = rs.pos[1];
  out->runPos3 = rs.pos[2];
  out->runPos4 = rs.pos[3];
  out->runPos5 = rs.pos[4];
  out->generationState = rs.generationState;
  return c.end(RES_OK, 21);
}

}  // namespace

extern "C" {

TALVEX_API TvResult jix_BlocksGet(int32_t mode, TvObjectId chart, uint16_t chartNumber, int32_t copied,
                                  TvObjectId* object, TvObjectId* runGroup, TvObjectId* typeLink, OutBlock* block,
                                  TvTransaction t) {
  // The call frame takes the library's lock first thing, before the walk's
  // state is touched: a walk step takes it once.
  return blocksGet(mode, chart, chartNumber, copied, object, runGroup, typeLink, block, t);
}

TALVEX_API TvResult jix_BlockMainProcSeqPosGet(TvObjectId object, TvObjectId* task, TvObjectId* runGroup,
                                               OutProcSeqPos* position, TvTransaction t) {
  const talvex::Serial serial;
  return mainProcSeqPosGet(object, task, runGroup, position, t);
}

}  // extern "C"

}  // namespace talvex::jix::blocks_read
