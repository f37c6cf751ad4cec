// Chart reading: the blocks and nested charts of a Jix chart, and the
// run-sequence position of a block or SFC chart.
#include <talvex/jix.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/chart.h>
#include <records/jix_body.h>
#include <records/jix_interface.h>
#include <records/property.h>

#include "gl_error.h"
#include "jix_readers.h"

namespace talvex {
namespace {

using jix::isAnyOf;
using jix::kindOf;
using jix::readRecord;

constexpr std::int32_t kBlocksGet = 0x10191;
constexpr std::int32_t kMainProcSeqPosGet = 0x10104;
constexpr std::uint16_t kDataVersionMapped = 8006;  // from this data version on, a Y5 element has mapping results

// The iteration of jix_BlocksGet.
struct BlocksCursor {
  bool started = false;  // an accepted MODE_FIRST since load
  std::uint64_t body = 0;
  // Position of the link walk, handed back to tms_PcLinkNextWithFilter on each call; clearing it
  // would lose the place between two MODE_NEXT calls.
  std::uint8_t links[16] = {};
  std::int32_t nested = 0;
  std::int32_t library = 0;
  std::int32_t cpuFamily = 0;
  std::int32_t assignedChart = 0;
};
// A single cursor for all callers: MODE_FIRST on a second chart replaces the walk of the first, so
// two charts cannot be read in turns.
BlocksCursor g_blocks;

// An attribute of the server read as a number; an absent one reads 0.
std::uint64_t attrNumber(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value) {
  *value = 0;
  std::uint64_t r = srv_AttrGet(t, object, name, value);
  if (errorId(r) == SRV_ATTR_ABSENT) return 0;
  return r;
}

// The six geometry values: ioExtent1 = b1 + b3, ioExtent2 = b2, ioExtent3 =
// a1 + a3, ioExtent4 = a2; outside 0..160 the server counts the pins instead.
std::uint64_t geometry(std::uint16_t t, std::uint64_t object, std::int32_t a1, std::int32_t a2, std::int32_t a3,
                       std::int32_t b1, std::int32_t b2, std::int32_t b3, OutBlock* out) {
  // The sums are tested in the 16 bits that get stored. With b1 = 100 and b3 = 61 the first is
  // 161, and one value out of range is enough to replace all four.
  std::int32_t e[4] = {b1 + b3, b2, a1 + a3, a2};
  bool outside = false;
  for (std::int32_t v : e) outside = outside || static_cast<std::int16_t>(v) < 0 || static_cast<std::int16_t>(v) > 160;
  if (outside) {
    std::uint16_t c[7] = {};
    if (std::uint64_t r = srv_BlockIoCount(t, object, c); failed(r)) return r;
    e[2] = c[1] + c[3];
    e[3] = c[2];
    e[0] = c[4] + c[6];
    e[1] = c[5];
  }
  out->ioExtent1 = static_cast<std::int16_t>(e[0]);
  out->ioExtent2 = static_cast<std::int16_t>(e[1]);
  out->ioExtent3 = static_cast<std::int16_t>(e[2]);
  out->ioExtent4 = static_cast<std::int16_t>(e[3]);
  return 0;
}

// The run-sequence step of a block (or SFC body): task, group, the five values
// and the generation state. No element leaves everything 0. loc gets the
// location of a failure.
struct RunSeq {
  char taskName[23];
  char groupName[23];
  std::uint16_t pos[5];
  std::int32_t generationState;
};
// Only the first element linked to the object is looked at. For CF_Y5 the generation state takes
// further steps: the mapping results first, and the data version only if those start with zero.
// Both callers pass loc on as the location of the failure.
std::uint64_t runSequence(std::uint16_t t, std::uint64_t object, std::int32_t cpuFamily, std::uint64_t* task,
                          std::uint64_t* runGroup, RunSeq* out, std::uint16_t* loc) {
  std::memset(out, 0, sizeof *out);
  std::uint8_t cursor[16] = {};
  std::uint64_t element = 0;
  std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_PROC_SEQ_ELEM, object, cursor, &element);
  if (errorId(r) == TMS_LINK_NONE) return 0;
  // TMS_LINK_LAST still delivers an element, so it is accepted like TMS_LINK_CHILD. The comma
  // stores the location first and then returns r, a form used throughout these steps.
  if (!isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) return *loc = 70, r;
  std::uint8_t record[SRV_TASK_ASSIGN_SIZE] = {};
  std::uint64_t other = 0;
  if (r = srv_ProcSeqElemTaskAssignGet(t, element, &other, runGroup, task, record); failed(r)) return *loc = 71, r;
  // The record is read as raw bytes: task name at 0, group name at 23, and five 16-bit values at
  // 46, which is 23 + 23.
  jix::copyText(out->taskName, sizeof out->taskName, reinterpret_cast<const char*>(record), 22);
  jix::copyText(out->groupName, sizeof out->groupName, reinterpret_cast<const char*>(record + 23), 22);
  std::memcpy(out->pos, record + 46, sizeof out->pos);
  if (cpuFamily != CF_Y5) {
    out->generationState = 2;
    return 0;
  }
  std::uint8_t mapping[SRV_MAPPING_RESULTS_SIZE] = {};
  if (r = srv_MappingResultsGet(t, element, mapping, 0); failed(r)) return *loc = 72, r;
  // A non-zero first word means the state can be taken from offset 16. Zero leaves the decision to
  // the data version: 8005 gives state 2, 8006 is reported as inconsistent.
  std::int32_t first = 0;
  std::memcpy(&first, mapping, 4);
  if (first != 0) {
    std::memcpy(&out->generationState, mapping + 16, 4);
    return 0;
  }
  std::uint16_t version = 0;
  char versionText[16] = {};
  if (r = srv_DataVersionGet(t, element, &version, versionText); failed(r)) return *loc = 73, r;
  if (version >= kDataVersionMapped) {
    std::uint64_t w = 0;
    // The word made here names kBlocksGet even when mainProcSeqPosGet is calling. Both callers
    // look for this error together with location 74 and raise it again through their own Call.
    rms_ResultSet(RES_DB_INCONSISTENT, 74, kBlocksGet, &w);
    *loc = 74;
    return w;
  }
  out->generationState = 2;
  return 0;
}

// Fills OutBlock for a block. Every failure of a called function is answered
// with its word and the location in loc; an own refusal with its code.
std::uint64_t blockSteps(std::uint16_t t, std::uint64_t block, std::uint64_t* runGroup, std::uint64_t* typeLink,
                         OutBlock* out, std::uint16_t* loc, std::uint32_t* ownCode) {
  namespace bl = rec::block;
  namespace bt = rec::block_type;
  // The steps report locations 20 to 36, so a result tells which one failed. out must arrive
  // zeroed, because optional fields such as messageLinked and blockGroup are written only when
  // something is found.
  const void* b = nullptr;
  std::uint64_t r = readRecord(t, block, OK_BLOCK, bl::kSize, &b);
  if (failed(r)) return *loc = 20, r;

  char name[23] = {};
  bl::name.get(b, name, 17);
  if (r = srv_Expand(name, 0, 23); failed(r)) return *loc = 21, r;
  std::memcpy(out->name, name, sizeof out->name);
  bool hasAssignment = bl::assignment.raw(b)[0] != '\0';
  // In an assigned library chart every block counts as assigned; elsewhere the block also needs an
  // assignment text of its own. Blocks of a nested chart get 0 in both cases.
  out->assigned = g_blocks.nested == 0 && g_blocks.assignedChart == 1 && (g_blocks.library || hasAssignment);
  char comment[257] = {};
  bl::comment.get(b, comment, 81);
  if (r = srv_Expand(comment, 0, 257); failed(r)) return *loc = 22, r;
  std::memcpy(out->comment, comment, sizeof out->comment);
  // Provisional: the type record turns it into 6 further down when its class is 1. Nested charts
  // get 3.
  out->kind = 1;
  out->posUndefined = bl::posUndefined.get(b);
  out->posX = static_cast<std::int16_t>(bl::posX.get(b));
  out->posY = static_cast<std::int16_t>(bl::posY.get(b));
  out->chartNumber = static_cast<std::int16_t>(bl::chartNumber.get(b));
  out->blockClass = bl::instanceClass.get(b);
  out->graphicType = bl::graphicType.get(b);
  out->blockFlagA = bl::flagA.get(b);
  out->blockFlagB = bl::flagB.get(b);
  out->bodyWord = bl::overlapPos.get(b);
  out->isChart = 0;

  // A first length of 0 means the lengths are not taken from the record; both then come from the
  // server, whatever the second field says.
  if (bl::paraTypeLen1.get(b) != 0) {
    out->paraTypeLen1 = bl::paraTypeLen1.get(b);
    out->paraTypeLen2 = bl::paraTypeLen2.get(b);
  } else if (r = srv_ParaTypeLenGet(t, block, &out->paraTypeLen1, &out->paraTypeLen2); failed(r)) {
    return *loc = 23, r;
  }

  if (r = attrNumber(t, block, "Y5_m_c", &out->mc); failed(r)) return *loc = 24, r;
  if (r = attrNumber(t, block, "Y5_mes", &out->mes); failed(r)) return *loc = 25, r;
  // Has to come before the type's own Y5_read_back, which can set this value back to 0.
  if (r = attrNumber(t, block, "Y5_read_back", &out->readBackValue); failed(r)) return *loc = 26, r;

  std::uint8_t cursor[16] = {};
  std::uint64_t message = 0;
  r = tms_PcLinkNext(t, MODE_FIRST, LK_BLOCK_MESSAGE, block, cursor, &message);
  // Just one message is accepted. TMS_LINK_LAST means the first is also the final one, while
  // TMS_LINK_CHILD tells of more and is refused through ownCode, with 0 as the returned word.
  if (errorId(r) == TMS_LINK_LAST) out->messageLinked = 1;
  else if (errorId(r) == TMS_LINK_CHILD) return *ownCode = RES_INVALID_VALUE, *loc = 27, 0;
  else if (errorId(r) != TMS_LINK_NONE) return *loc = 27, r;

  char group[257] = {};
  r = srv_AttrTextGet(t, block, "Y5_block_group", group, sizeof group);
  if (errorId(r) == 0) jix::copyText(out->blockGroup, sizeof out->blockGroup, group, 24);
  else if (errorId(r) != SRV_ATTR_ABSENT) return *loc = 28, r;

  std::uint64_t type = bl::blockTypeId.get(b);
  const void* tr = nullptr;
  if (r = readRecord(t, type, OK_BLOCK_TYPE, bt::kSize, &tr); failed(r)) return *loc = 29, r;
  bt::name.get(tr, out->typeName, sizeof out->typeName);
  if (bt::typeClass.get(tr) == 1) out->kind = 6;
  out->typeFlagA = bt::flagA.get(tr);
  out->typeFlagB = bt::flagB.get(tr);
  out->typeFlagC = bt::flagC.get(tr);
  out->typeFlagD = bt::flagD.get(tr);
  if (r = attrNumber(t, type, "m_cBlock", &out->mcBlock); failed(r)) return *loc = 30, r;
  char readBack[257] = {};
  r = srv_AttrTextGet(t, type, "Y5_read_back", readBack, sizeof readBack);
  // Only these two spellings switch read-back off; other text, "False" included, leaves it on, as
  // does a missing attribute. Switching off also drops the value read from the block.
  if (errorId(r) == 0 && (std::strcmp(readBack, "false") == 0 || std::strcmp(readBack, "FALSE") == 0)) {
    out->readBack = 0;
    out->readBackValue = 0;
  } else if (errorId(r) == 0 || errorId(r) == SRV_ATTR_ABSENT) {
    out->readBack = 1;
  } else {
    return *loc = 31, r;
  }
  *typeLink = bt::linkedId.get(tr);
  // The type's comment stands in only for a block without one, so this must follow the expansion
  // of the block's comment.
  if (out->comment[0] == '\0') bt::comment.get(tr, out->comment, 81);

  std::uint64_t task = 0;
  RunSeq rs;
  if (r = runSequence(t, block, g_blocks.cpuFamily, &task, runGroup, &rs, loc); failed(r)) return r;
  std::memcpy(out->runTaskName, rs.taskName, sizeof out->runTaskName);
  std::memcpy(out->runGroupName, rs.groupName, sizeof out->runGroupName);
  out->runPos1 = rs.pos[0];
  out->runPos2 = rs.pos[1];
  out->runPos3 = rs.pos[2];
  out->runPos4 = rs.pos[3];
  out->runPos5 = rs.pos[4];
  out->generationState = rs.generationState;

  if (r = srv_BlockBreakPointsCount(t, block, &out->breakpointCount); failed(r)) return *loc = 32, r;
  if (*typeLink) {
    const void* linked = nullptr;
    if (r = readRecord(t, *typeLink, 0, 8, &linked); failed(r)) return *loc = 33, r;
    out->typeLinkPresent = 1;
    std::memcpy(&out->typeLinkValue, static_cast<const std::uint8_t*>(linked) + 4, 4);
  }
  if (r = srv_FBehaviourCheck(t, block, &out->fBehaviour); failed(r)) return *loc = 34, r;
  if (r = srv_BlockInvisibleConnectionCheck(t, block, &out->invisibleConnection); failed(r)) return *loc = 35, r;
  // 0 is passed for the third b value, so ioExtent1 equals b1 unless the server's counts are used.
  if (r = geometry(t, block, bl::geomA1.get(b), bl::geomA2.get(b), bl::geomA3.get(b), bl::geomB1.get(b),
                   bl::geomB2.get(b), 0, out);
      failed(r))
    return *loc = 36, r;
  return 0;
}

// Fills OutBlock for a nested Jix chart (its body).
std::uint64_t chartSteps(std::uint16_t t, std::uint64_t body, std::uint64_t* object, std::uint64_t* runGroup,
                         std::uint64_t* typeLink, OutBlock* out, std::uint16_t* loc) {
  namespace jb = rec::jix_body;
  namespace ji = rec::jix_interface;
  const void* b = nullptr;
  // The coordinates are in the body but the position flag is in the chart record, so both get
  // read. The body id comes in by value because the caller's object, which held it, is overwritten
  // near the end.
  std::uint64_t r = readRecord(t, body, OK_JIX_BODY, jb::kSize, &b);
  if (failed(r)) return *loc = 40, r;
  jb::name.get(b, out->name, sizeof out->name);
  bool hasAssignment = jb::assignment.raw(b)[0] != '\0';
  out->assigned = g_blocks.assignedChart == 1 && (g_blocks.library || hasAssignment);
  out->kind = 3;
  out->posX = static_cast<std::int16_t>(jb::posX.get(b));
  out->posY = static_cast<std::int16_t>(jb::posY.get(b));
  out->chartNumber = static_cast<std::int16_t>(jb::chartNumber.get(b));
  out->blockClass = 0;
  out->graphicType = jb::graphicType.get(b) ? jb::graphicType.get(b) : 2;
  out->isChart = 1;
  out->bodyWord = jb::overlapPos.get(b);
  if (r = attrNumber(t, body, "Y5_m_c", &out->mc); failed(r)) return *loc = 41, r;
  if (r = srv_FBehaviourCheck(t, body, &out->fBehaviour); failed(r)) return *loc = 42, r;

  // Without an interface record these stay 0, which is inside 0..160, so geometry stores four
  // zeros and does not ask the server.
  std::int32_t geo[6] = {};
  if (std::uint64_t interface = jb::interfaceId.get(b)) {
    const void* i = nullptr;
    if (r = readRecord(t, interface, 0, ji::kSize, &i); failed(r)) return *loc = 43, r;
    geo[0] = ji::geomA1.get(i);
    geo[1] = ji::geomA2.get(i);
    geo[2] = ji::geomA3.get(i);
    geo[3] = ji::geomB1.get(i);
    geo[4] = ji::geomB2.get(i);
    geo[5] = ji::geomB3.get(i);
    if (ji::paraTypeLen1.get(i) != 0) {
      out->paraTypeLen1 = ji::paraTypeLen1.get(i);
      out->paraTypeLen2 = ji::paraTypeLen2.get(i);
    } else if (r = srv_ParaTypeLenGet(t, interface, &out->paraTypeLen1, &out->paraTypeLen2); failed(r)) {
      return *loc = 44, r;
    }
  }
  if (std::uint64_t property = jb::propertyId.get(b)) {
    const void* p = nullptr;
    if (r = readRecord(t, property, 0, rec::property::kSize, &p); failed(r)) return *loc = 45, r;
    if (rec::property::text.raw(p)[0] != '\0') rec::property::text.get(p, out->comment, sizeof out->comment);
  }
  if (r = srv_BlockInvisibleConnectionCheck(t, body, &out->invisibleConnection); failed(r)) return *loc = 46, r;
  if (r = geometry(t, body, geo[0], geo[1], geo[2], geo[3], geo[4], geo[5], out); failed(r)) return *loc = 47, r;

  // Replaces the body by its chart in the caller's variable. Steps added after this must use body
  // when they mean the body.
  if (r = srv_ReplicationIdGet(t, body, object); failed(r)) return *loc = 48, r;
  const void* c = nullptr;
  if (r = readRecord(t, *object, OK_CHART, rec::chart::kSize, &c); failed(r)) return *loc = 49, r;
  out->posUndefined = rec::chart::posUndefined.get(c);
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
    // The old walk is dropped before the checks, and started is set only after the last of them. A
    // refused MODE_FIRST therefore leaves no walk behind, and a following MODE_NEXT is turned down
    // at location 10.
    g_blocks = BlocksCursor{};
    if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
    std::uint64_t body = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 4);
    std::uint64_t parent = 0;
    std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, body, &parent);
    if (errorId(r) == 0) g_blocks.nested = 1;
    else if (errorId(r) != TMS_NO_PARENT) return c.callee(r, 5);
    const void* b = nullptr;
    if (r = readRecord(c.t(), body, OK_JIX_BODY, rec::jix_body::kSize, &b); failed(r)) return c.callee(r, 6);
    // 0xFFFF stands for all chart numbers. Otherwise the maximum itself is still allowed: with a
    // maximum of 3, 3 passes and 4 is refused.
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

  {
    std::uint8_t cursor[8] = {};
    std::uint64_t assigned = 0;
    // Only the first answer matters, so the cursor is local and fresh on each call. This asks
    // about the chart argument while the walk follows g_blocks.body, so MODE_NEXT must be given
    // the same chart as MODE_FIRST.
    std::uint64_t r = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, chart,
                                                        srv_SelectAssignedChartsAndCtrlModules, cursor, &assigned, 0);
    if (isAnyOf(errorId(r), {0, RES_LAST_ITEM})) g_blocks.assignedChart = 1;
    else if (isAnyOf(errorId(r), {SRV_ASSIGNED_NONE, SRV_UDA_NOT_FOUND})) g_blocks.assignedChart = 0;
    else return c.callee(r, 11);
  }

  auto filter = copied == 1 ? srv_SelectRealCopiedJixObjectsWithPosition : srv_SelectRealJixObjectsWithPosition;
  // The caller's mode serves for the first step only. After a skipped object the walk goes on with
  // MODE_NEXT, since repeating MODE_FIRST would start over at the same object.
  for (std::int32_t walk = mode;; walk = MODE_NEXT) {
    std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), walk, LK_CONTENT, g_blocks.body, filter, g_blocks.links, object);
    if (isAnyOf(errorId(r), {TMS_LINK_NONE, TMS_LINK_END_FILTERED})) {
      *object = 0;
      return c.end(RES_NO_BLOCK, 12);
    }
    if (!isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) return c.callee(r, 13);
    // True for the last link, which need not be the last match. With chartNumber 1 and two blocks
    // on numbers 1 and 2, the first call delivers block one with RES_OK; the second skips block
    // two, finds no further link and answers RES_NO_BLOCK. Callers must be ready for both endings.
    bool last = errorId(r) == TMS_LINK_LAST;
    std::uint16_t kind = kindOf(*object);

    std::uint16_t on = 0;
    const void* rec = nullptr;
    if (kind == OK_BLOCK) {
      if (std::uint64_t e = readRecord(c.t(), *object, OK_BLOCK, rec::block::kSize, &rec); failed(e))
        return c.callee(e, 14);
      on = rec::block::chartNumber.get(rec);
    } else if (kind == OK_JIX_BODY) {
      if (std::uint64_t e = readRecord(c.t(), *object, OK_JIX_BODY, rec::jix_body::kSize, &rec); failed(e))
        return c.callee(e, 14);
      on = rec::jix_body::chartNumber.get(rec);
    } else {
      continue;  // text blocks and other objects are not delivered here
    }
    if (chartNumber != 0xFFFF && on != chartNumber) continue;

    std::memset(out, 0, sizeof *out);
    std::uint16_t loc = 0;
    std::uint32_t own = 0;
    std::uint64_t e = kind == OK_BLOCK ? blockSteps(c.t(), *object, runGroup, typeLink, out, &loc, &own)
                                       : chartSteps(c.t(), *object, object, runGroup, typeLink, out, &loc);
    // Checked first, because blockSteps returns 0 along with its own refusal and failed(e) would
    // miss it.
    if (own) return c.fail(own, loc);
    if (failed(e)) {
      if (errorId(e) == RES_DB_INCONSISTENT && loc == 74) return c.fail(RES_DB_INCONSISTENT, 74);
      return c.callee(e, loc);
    }
    return last ? c.end(RES_LAST_ITEM_BLOCK, 16) : c.end(RES_OK, 15);
  }
}

// Takes a block or a chart, turns a chart into its body, finds the CPU family and then shares
// runSequence with the block walk. An object without a sequence element succeeds with a zeroed
// position.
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
  // A Jix chart arrives here as OK_JIX_BODY and is refused; of the charts only those with an SFC
  // body pass.
  if (kind != OK_BLOCK && kind != OK_SFC_BODY) return c.fail(RES_WRONG_KIND, 2);
  std::uint64_t cpu = 0;
  if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), target, &cpu); failed(r)) return c.callee(r, 5);
  std::int32_t family = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), cpu, &family); failed(r)) return c.callee(r, 6);
  RunSeq rs;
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
}  // namespace talvex

using namespace talvex;

extern "C" {

// Call with MODE_FIRST, then with MODE_NEXT and the same chart, chartNumber and copied, until
// RES_LAST_ITEM_BLOCK, which still delivers an object, or RES_NO_BLOCK, which delivers none. For a
// nested chart, object receives the chart and not its body.
TALVEX_API TvResult jix_BlocksGet(int32_t mode, TvObjectId chart, uint16_t chartNumber, int32_t copied,
                                  TvObjectId* object, TvObjectId* runGroup, TvObjectId* typeLink, OutBlock* block,
                                  TvTransaction t) {
  return blocksGet(mode, chart, chartNumber, copied, object, runGroup, typeLink, block, t);
}

TALVEX_API TvResult jix_BlockMainProcSeqPosGet(TvObjectId object, TvObjectId* task, TvObjectId* runGroup,
                                               OutProcSeqPos* position, TvTransaction t) {
  return mainProcSeqPosGet(object, task, runGroup, position, t);
}

}  // extern "C"
