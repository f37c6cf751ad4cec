// Block and chart queries of the chart editor: the chart and hierarchy path of
// an object, runtime group, controller resources, block-type summary,
// chart-number maximum, the charts below a start object, parents and charts.
#include <talvex/jix.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstdio>
#include <cstring>

#include <morrin.h>
#include <morrin/charts/eleset.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/chart.h>
#include <records/jix_body.h>
#include <records/para_type.h>
#include <records/program.h>
#include <records/property.h>

#include "lookup_workers.h"
#include "gl_error.h"
#include "stale_id.h"

namespace talvex::jix::queries_charts {
namespace {

// The record and text helpers of the object look-ups, which this file calls.
using lookup::idOf;

constexpr std::int32_t kBlockTypeGet = 0x10064;
constexpr std::int32_t kBlockHierGet = 0x100fa;
constexpr std::int32_t kBlockResrcGet = 0x10136;
constexpr std::int32_t kObjectParentGet = 0x10208;
constexpr std::int32_t kChartNumberMaxGet = 0x10259;
constexpr std::int32_t kChartsGet = 0x10262;
constexpr std::int32_t kChartIdGet = 0x10263;
constexpr std::int32_t kGroupIdGet = 0x104b0;
constexpr std::int32_t kConnectExtFind = 0x102bd;

// Answers of the server's external-connection search that are no failure.
constexpr std::uint32_t kExtWithinCpu = 130, kExtOtherCpu = 131, kExtBoth = 132;

constexpr std::uint32_t kTaskNotRunning = 21;  // jix_GroupIdGet: the task does not run the block
constexpr int kMaxClimb = 64;             // structures in parameters, charts in charts

// The mapping results of the server: mapping kind (int32) at 4, mapped object
// at 8, block or data-block numbers (uint16) at 8, 16 and 20.
constexpr std::size_t kMapKind = 4, kMapObject = 8, kMapNumber8 = 8, kMapNumber16 = 16, kMapNumber20 = 20;

// Reads through memcpy because the offset lies in a plain byte buffer, which promises no alignment
// for a uint16. The caller keeps at + 2 within the buffer.
std::uint16_t u16At(const std::uint8_t* p, std::size_t at) {
  std::uint16_t v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}

// The cursor of jix_ChartsGet, kept from MODE_FIRST to the next MODE_FIRST.
struct ChartsCursor {
  // Set at MODE_FIRST and used on each later step to pick the filter. 0 means no walk is open; a
  // MODE_NEXT then ends with RES_NOT_SCOPE.
  std::uint16_t kind = 0;
  // One of hierParent and keyOwner is set per walk: hierParent for a hierarchy node or chart,
  // keyOwner for a project or CPU. A non-zero hierParent selects the link walk, otherwise the key
  // walk runs.
  std::uint64_t hierParent = 0;
  std::uint64_t keyOwner = 0;
  std::uint8_t link[16] = {};
  std::uint8_t key[TMS_KEY_CURSOR] = {};
};
// Each thread has its own cursor, so MODE_NEXT must come from the thread that made the MODE_FIRST
// call. A second MODE_FIRST on that thread drops the walk in progress.
alignas(8) thread_local ChartsCursor g_charts;

// Fills one chart's record for jix_ChartsGet. On failure it returns the callee's word and puts the
// number of the failed step into *loc; on success *loc stays untouched. The record must come
// zeroed, because comment, hasPtvType and hasSubCharts are written just when there is something to
// report.
std::uint64_t fillChart(std::uint16_t t, std::uint64_t chart, OutJixChart* out, std::uint16_t* loc) {
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(t, chart, OK_CHART, rec::chart::kSize, &p); idOf(r)) return *loc = 31, r;
  out->kind = rec::chart::chartKind.get(p);
  rec::chart::name.get(p, out->name, sizeof out->name);
  out->flag = rec::chart::virtualFlag.get(p);
  std::uint64_t property = 0;
  if (std::uint64_t r = srv_PropertyIdGet(t, chart, &property); idOf(r)) return *loc = 32, r;
  // A chart without a property object is normal: the id stays 0 and the comment stays empty.
  if (property) {
    if (std::uint64_t r = recordRead(t, property, OK_PROPERTY, rec::property::kSize, &p); idOf(r)) return *loc = 34, r;
    rec::property::text.get(p, out->comment, sizeof out->comment);
  }
  if (std::uint64_t r = srv_FBehaviourCheck(t, chart, &out->fBehaviour); idOf(r)) return *loc = 35, r;
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, chart, &body); idOf(r)) return *loc = 41, r;
  char text[256];
  // Just the presence of the attribute counts; its text is dropped. SRV_ATTR_ABSENT is the
  // ordinary "no", while other answers end the fill.
  std::uint64_t r = srv_AttrTextGet(t, body, "Ptv_Type", text, sizeof text);
  if (idOf(r) == 0) out->hasPtvType = 1;
  else if (idOf(r) != SRV_ATTR_ABSENT) return *loc = 42, r;
  std::uint8_t cursor[16] = {};
  std::uint64_t sub = 0;
  // One step is enough to learn whether a real sub-chart exists. The Mod walk answers 0 for its
  // last item too, so a chart with a single sub-chart also counts.
  if (idOf(tms_PcLinkNextWithFilterMod(t, MODE_FIRST, LK_HIERARCHY, chart, srv_SelectRealCharts, cursor, &sub)) == 0)
    out->hasSubCharts = 1;
  return 0;
}

}  // namespace

extern "C" {

// Runs the server's search twice over the chart's body, with selector 2 and then 1. The first
// answer becomes the function's result, the second decides *external. For example, 130 from the
// first and 131 from the second return 130 with *external at 1.
TALVEX_API TvResult jix_ConnectExtFind(TvObjectId chart, int32_t* external, TvTransaction t) {
  // Cleared before the transaction begins, so that the early failures below leave a defined 0.
  if (external) *external = 0;
  Call c(kConnectExtFind, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!external) return c.fail(RES_INVALID_VALUE, 4);
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 5);
  std::uint64_t r = srv_ConnectExtFind(c.t(), 2, body);
  // The codes 130 to 132 are findings although they are not 0, so the accepted answers are listed
  // here instead of asking failed().
  if (!isAnyOf(idOf(r), {RES_OK, kExtWithinCpu, kExtOtherCpu, kExtBoth})) return c.callee(r, 11);
  // Kept aside because r is reused for the second search.
  std::uint32_t first = idOf(r);
  r = srv_ConnectExtFind(c.t(), 1, body);
  if (isAnyOf(idOf(r), {kExtOtherCpu, kExtBoth})) *external = 1;
  else if (!isAnyOf(idOf(r), {RES_OK, kExtWithinCpu})) return c.callee(r, 21);
  return c.end(first, 10);
}

// Gives the name and logical path of the chart that contains the object. For a chart or body this
// is the chart around it, not the object itself, since the content link is climbed once from the
// body.
TALVEX_API TvResult jix_BlockHierGet(TvObjectId object, OutBlockHier* record, TvTransaction t) {
  Call c(kBlockHierGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!record) return c.fail(RES_INVALID_VALUE, 9);
  std::memset(record, 0, sizeof *record);
  std::uint64_t id = object;
  switch (kindOf(object)) {
    case OK_CHART:
      // Content links hang on the body, not on the chart, so a chart is first exchanged for its
      // body.
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &id); failed(r)) return c.callee(r, 10);
      if (kindOf(id) != OK_JIX_BODY) return c.fail(RES_WRONG_KIND, 11);
      break;
    case OK_BLOCK:
    case OK_JIX_BODY:
      break;
    default:
      return c.fail(RES_NOT_BLOCK, 12);
  }
  std::uint64_t parent = 0;
  // A missing parent gets no treatment of its own here, unlike in jix_ObjectParentGet.
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, id, &parent); failed(r)) return c.callee(r, 13);
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(c.t(), parent, OK_JIX_BODY, rec::jix_body::kSize, &p); failed(r))
    return c.callee(r, 14);
  rec::jix_body::name.get(p, record->chartName, sizeof record->chartName);
  std::int32_t count = 2;
  char work1[260] = {}, work2[260] = {}, path[260] = {};
  std::uint8_t flag = 0;
  std::uint64_t chart = 0;
  // The same call as above in the other direction: from the parent body back to its chart, whose
  // path is wanted.
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), parent, &chart); failed(r)) return c.callee(r, 17);
  if (std::uint64_t r = srv_LogicalPathGet(c.t(), chart, &count, work1, path, work2, &flag, 1, 0); failed(r))
    return c.callee(r, 17);
  // A path that would not fit with its end is refused, not cut. The longest one accepted is one
  // character shorter than the field. chartName is already filled at this point.
  if (strnlen(path, sizeof path) >= sizeof record->logicalPath) return c.fail(RES_INVALID_VALUE, 19);
  copyText(record->logicalPath, sizeof record->logicalPath, path, sizeof record->logicalPath - 1);
  return c.end(RES_OK, 18);
}

// Walks the block's sequence elements and returns the runtime group of the first one assigned to
// the task. If none matches, the result is kTaskNotRunning and *group stays 0.
TALVEX_API TvResult jix_GroupIdGet(TvObjectId block, TvObjectId task, TvObjectId* group, TvTransaction t) {
  if (group) *group = 0;
  Call c(kGroupIdGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!group) return c.fail(RES_INVALID_VALUE, 8);
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_AS_TASK, 3);
  if (std::uint64_t w = refuseDeleted(c, task, 3)) return w;
  std::uint8_t cursor[16] = {};
  std::uint64_t element = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_PROC_SEQ_ELEM, block, cursor, &element);
    std::uint32_t walk = idOf(r);
    // A block without sequence elements ends here on the first step.
    if (walk == TMS_LINK_NONE) break;
    if (walk != TMS_LINK_CHILD && walk != TMS_LINK_LAST) return c.callee(r, 5);
    std::uint64_t other = 0, runGroup = 0, elementTask = 0;
    std::uint8_t names[SRV_TASK_ASSIGN_SIZE] = {};
    if (std::uint64_t e = srv_ProcSeqElemTaskAssignGet(c.t(), element, &other, &runGroup, &elementTask, names);
        failed(e))
      return c.callee(e, 4);
    if (elementTask == task) {
      *group = runGroup;
      return c.end(RES_OK, 6);
    }
    // TMS_LINK_LAST still delivers an element, so the end is tested after the comparison; testing
    // it earlier would skip the last element.
    if (walk == TMS_LINK_LAST) break;
  }
  return c.end(kTaskNotRunning, 7);
}

// Builds resource names such as FB41 and DB7 from the server's mapping results. The type's results
// give the code block's number, the block's own results give the data block's. Names that do not
// apply stay empty and the call still ends with RES_OK.
TALVEX_API TvResult jix_BlockResrcGet(TvObjectId object, OutBlockResrc* record, TvTransaction t) {
  Call c(kBlockResrcGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!record) return c.fail(RES_INVALID_VALUE, 4);
  std::memset(record, 0, sizeof *record);
  if (kindOf(object) == OK_CHART) {
    // A chart is no block; a deleted chart is no chart either.
    if (std::uint64_t w = refuseGone(c, object, 2)) return w;
    return c.end(RES_NO_BLOCK, 2);
  }
  if (kindOf(object) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 3);
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(c.t(), object, OK_BLOCK, rec::block::kSize, &p); failed(r)) return c.callee(r, 11);
  // Class and type id are taken out now because p is about to point at the type's record.
  std::uint8_t blockClass = rec::block::instanceClass.get(p);
  std::uint64_t type = rec::block::blockTypeId.get(p);
  if (std::uint64_t r = recordRead(c.t(), type, OK_BLOCK_TYPE, rec::block_type::kSize, &p); failed(r))
    return c.callee(r, 12);
  record->typeFlagE = rec::block_type::operatorFlag.get(p);
  std::uint8_t typeMap[SRV_MAPPING_RESULTS_SIZE] = {}, ownMap[SRV_MAPPING_RESULTS_SIZE] = {};
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), type, typeMap, 0); failed(r)) return c.callee(r, 21);
  std::int32_t mapKind = 0;
  std::memcpy(&mapKind, typeMap + kMapKind, sizeof mapKind);
  // Kinds 0 and 3 name the mapped code block at offset 8, kind 1 is handled below, and other kinds
  // leave both names empty.
  if (mapKind == 0 || mapKind == 3) {
    std::uint64_t mapped = 0;
    std::memcpy(&mapped, typeMap + kMapObject, sizeof mapped);
    const char* prefix = nullptr;
    switch (kindOf(mapped)) {
      case OK_Y5_FC: prefix = "FC"; break;
      case OK_Y5_FB: prefix = "FB"; break;
      case OK_Y5_SFC: prefix = "SFC"; break;
      case OK_Y5_SFB: prefix = "SFB"; break;
      default: break;
    }
    if (prefix) {
      // With 41 at offset 20 of the type's results and a mapped OK_Y5_FB, this writes "FB41".
      std::snprintf(record->blockResource, sizeof record->blockResource, "%s%u", prefix,
                    static_cast<unsigned>(u16At(typeMap, kMapNumber20)));
      // Of the four kinds, FB and SFB get a data block, numbered by the block itself: 7 at offset
      // 16 of its own results gives "DB7". For FC and SFC dbResource stays empty.
      if (kindOf(mapped) == OK_Y5_FB || kindOf(mapped) == OK_Y5_SFB) {
        if (std::uint64_t r = srv_MappingResultsGet(c.t(), object, ownMap, 0); failed(r)) return c.callee(r, 22);
        std::snprintf(record->dbResource, sizeof record->dbResource, "DB%u",
                      static_cast<unsigned>(u16At(ownMap, kMapNumber16)));
      }
    }
  } else if (mapKind == 1) {
    // For this kind the data-block number lies at offset 8, not 16. The results are fetched before
    // the class is tested, so a failure is reported for every class, but a name is written for
    // class 1 alone.
    if (std::uint64_t r = srv_MappingResultsGet(c.t(), object, ownMap, 0); failed(r)) return c.callee(r, 23);
    if (blockClass == 1)
      std::snprintf(record->dbResource, sizeof record->dbResource, "DB%u",
                    static_cast<unsigned>(u16At(ownMap, kMapNumber8)));
  }
  return c.end(RES_OK, 31);
}

TALVEX_API TvResult jix_BlockTypeGet(TvObjectId blockType, OutJixBlockType* record, TvTransaction t) {
  Call c(kBlockTypeGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!record) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(record, 0, sizeof *record);
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 2);
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(c.t(), blockType, OK_BLOCK_TYPE, rec::block_type::kSize, &p); failed(r))
    return c.callee(r, 11);
  namespace bt = rec::block_type;
  record->typeFlagF = bt::typeKind.get(p);
  record->graphicType = bt::graphicType.get(p);
  bt::name.get(p, record->typeName, sizeof record->typeName);
  bt::comment.get(p, record->comment, sizeof record->comment);
  // A non-zero first length means that the record holds both lengths. Otherwise the server is
  // asked for the pair.
  if (bt::paraTypeLen1.get(p)) {
    record->paraTypeLen1 = bt::paraTypeLen1.get(p);
    record->paraTypeLen2 = bt::paraTypeLen2.get(p);
  } else if (std::uint64_t r = srv_ParaTypeLenGet(c.t(), blockType, &record->paraTypeLen1, &record->paraTypeLen2);
             failed(r)) {
    return c.callee(r, 12);
  }
  // In-out parameters count on the input side: 3 visible inputs and 1 visible in-out give 4.
  record->ioExtent3 = static_cast<std::uint16_t>(bt::visibleInputs.get(p) + bt::visibleInOuts.get(p));
  record->ioExtent4 = bt::visibleOutputs.get(p);
  // Multi-pin members need extra room. Each is already counted once above, so pinCount - 1 is
  // added: an input extent of 4 and a visible member of direction 1 with 4 pins give 4 + 3 = 7.
  if (bt::flagC.get(p) == 1) {
    std::uint8_t cursor[16] = {};
    std::uint64_t member = 0;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_TYPE_MEMBER, blockType, cursor, &member);
      std::uint32_t walk = idOf(r);
      if (walk == TMS_LINK_NONE) break;
      if (walk != TMS_LINK_CHILD && walk != TMS_LINK_LAST) return c.callee(r, 19);
      const void* m = nullptr;
      if (std::uint64_t e = recordRead(c.t(), member, OK_PARA_TYPE, rec::para_type::kSize, &m); failed(e))
        return c.callee(e, 18);
      namespace pt = rec::para_type;
      // The test for more than 0 pins keeps 0 - 1 from turning into 65535 in the uint16 below.
      if (pt::multiPin.get(m) == 1 && pt::visible.get(m) == 1 && pt::pinCount.get(m) > 0) {
        std::uint16_t more = static_cast<std::uint16_t>(pt::pinCount.get(m) - 1);
        if (pt::direction.get(m) == 1) record->ioExtent3 = static_cast<std::uint16_t>(record->ioExtent3 + more);
        else if (pt::direction.get(m) == 2) record->ioExtent4 = static_cast<std::uint16_t>(record->ioExtent4 + more);
      }
      // The last member has been counted by now, so the walk can stop without another step.
      if (walk == TMS_LINK_LAST) break;
    }
  }
  if (std::uint64_t r = srv_FBehaviourCheck(c.t(), blockType, &record->fBehaviour); failed(r)) return c.callee(r, 30);
  return c.end(RES_OK, 31);
}

// The two outputs come from different records: the maximum from the chart itself, the enumeration
// switch from the program that the chart's body belongs to. A failure after the first read leaves
// *maximum written and *enumEnabled untouched, so use both just on success.
TALVEX_API TvResult jix_ChartNumberMaxGet(TvObjectId chart, uint16_t* maximum, int32_t* enumEnabled,
                                          TvTransaction t) {
  Call c(kChartNumberMaxGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  if (!maximum || !enumEnabled) return c.fail(RES_INVALID_VALUE, 3);
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(c.t(), chart, OK_CHART, rec::chart::kSize, &p); failed(r)) return c.callee(r, 11);
  *maximum = rec::chart::chartNumberMax.get(p);
  std::uint64_t body = 0, program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 21);
  if (std::uint64_t r = dots_RepresentativeIdGet2(c.t(), body, TMS_REPRESENTATIVE_PROGRAM, &program); failed(r))
    return c.callee(r, 22);
  if (std::uint64_t r = recordRead(c.t(), program, OK_PROGRAM, rec::program::kSize, &p); failed(r))
    return c.callee(r, 23);
  *enumEnabled = rec::program::enumerationEnabled.get(p);
  return c.end(RES_OK, 31);
}

// Delivers one chart per call. MODE_FIRST sets up the thread's cursor from start, later calls
// continue from it. For a CPU walk start must be passed again each time, since the CPU selection
// is renewed from it.
TALVEX_API TvResult jix_ChartsGet(int32_t mode, TvObjectId start, OutJixChart* record, TvObjectId* chart,
                                  TvTransaction t) {
  Call c(kChartsGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!record || !chart) return c.fail(RES_INVALID_VALUE, 5);
  std::memset(record, 0, sizeof *record);
  // The argument, a c.fail or c.callee, is evaluated before this body runs, so the call is already
  // closed when *chart is cleared. In a caller's transaction *chart keeps what the walk wrote.
  auto failedWith = [&](std::uint64_t w) {
    if (c.own()) *chart = 0;  // only once the own transaction is gone
    return w;
  };
  if (mode == MODE_FIRST) {
    // The old cursor is wiped before start is checked, so a refused MODE_FIRST also ends the
    // previous walk.
    g_charts = ChartsCursor{};
    g_charts.kind = kindOf(start);
    switch (g_charts.kind) {
      case OK_HIER_NODE:
      case OK_CHART:
        g_charts.hierParent = start;
        break;
      case OK_PROJECT:
        g_charts.keyOwner = start;
        break;
      case OK_CPU:
        // The project found here is replaced by the CPU just below; what remains of the look-up is
        // that its failure ends the call.
        if (std::uint64_t r = dots_RepresentativeIdGet2(c.t(), start, TMS_REPRESENTATIVE_PROJECT, &g_charts.keyOwner);
            failed(r))
          return failedWith(c.callee(r, 1));
        g_charts.keyOwner = start;  // the CPU's own chart keys (the CPU filter stays)
        break;
      default:
        // Leaves no walk open, so a MODE_NEXT after this refusal is refused as well.
        g_charts.kind = 0;
        return failedWith(c.fail(RES_NOT_SCOPE, 2));
    }
  }
  // Chosen from the cursor's kind, not from start, so a MODE_NEXT keeps the filter its walk began
  // with.
  TmsFilter filter = nullptr;
  switch (g_charts.kind) {
    case OK_HIER_NODE:
    case OK_CHART: filter = srv_SelectRealCharts; break;
    case OK_PROJECT: filter = srv_FilterVirtualObjects; break;
    case OK_CPU:
      if (std::uint64_t r = srv_SetCpuForSelection(c.t(), start); failed(r)) return failedWith(c.callee(r, 3));
      filter = srv_SelectRealChartsFromCpu;
      break;
    default: return failedWith(c.fail(RES_NOT_SCOPE, 4));
  }
  bool last = false;
  if (g_charts.hierParent) {
    std::uint64_t r =
        tms_PcLinkNextWithFilter(c.t(), mode, LK_HIERARCHY, g_charts.hierParent, filter, g_charts.link, chart);
    std::uint32_t walk = idOf(r);
    if (walk == TMS_LINK_NONE || walk == TMS_LINK_END_FILTERED) {
      *chart = 0;
      return c.end(RES_NO_CHART, 21);
    }
    if (walk != TMS_LINK_CHILD && walk != TMS_LINK_LAST) return failedWith(c.callee(r, 22));
    // The last chart is delivered like the others; the flag just changes the final result to
    // RES_LAST_CHART, which spares the caller a further call.
    last = walk == TMS_LINK_LAST;
  } else {
    char key[TMS_KEY_MAX + 1];
    std::uint64_t r =
        tms_KeyNextWithFilter(c.t(), mode, g_charts.keyOwner, KK_CHART, "", filter, g_charts.key, key, chart);
    std::uint32_t walk = idOf(r);
    if (walk == TMS_KEY_END) {
      *chart = 0;
      return c.end(RES_NO_CHART, 11);
    }
    if (walk != TMS_KEY_ITEM && walk != TMS_KEY_LAST) return failedWith(c.callee(r, 12));
    last = walk == TMS_KEY_LAST;
  }
  std::uint16_t loc = 0;
  // Relies on the memset of the record above; loc carries the failed step's number into the
  // result.
  if (std::uint64_t r = fillChart(c.t(), *chart, record, &loc); failed(r)) return failedWith(c.callee(r, loc));
  return last ? c.end(RES_LAST_CHART, 57) : c.end(RES_OK, 56);
}

// Parameters, blocks and charts climb the content link, messages and control objects the control
// hierarchy. Bodies stay hidden from the caller: a chart is exchanged for its body before the
// climb, and a body found as parent is exchanged for its chart.
TALVEX_API TvResult jix_ObjectParentGet(TvObjectId object, TvObjectId* parent, TvTransaction t) {
  Call c(kObjectParentGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!parent) return c.fail(RES_INVALID_VALUE, 8);
  std::uint64_t id = object;
  std::uint16_t link = LK_CONTENT;
  switch (kindOf(object)) {
    case OK_PARA:
    case OK_BLOCK:
      break;
    case OK_CHART:
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &id); failed(r)) return c.callee(r, 3);
      if (!isAnyOf(kindOf(id), {OK_JIX_BODY, OK_SFC_BODY})) return c.fail(RES_WRONG_KIND, 5);
      break;
    case OK_MESSAGE:
    case OK_CTRL_MODULE:
    case OK_CTRL_VARIABLE:
    case OK_CTRL_MODULE_ASSIGNMENT:
      link = LK_CTRL_HIERARCHY;
      break;
    default:
      return c.fail(RES_WRONG_KIND, 7);
  }
  std::uint64_t r = tms_PcLinkParentGet(c.t(), link, id, parent);
  // An object at the top is an ordinary case, reported as its own result and not as a callee's
  // failure.
  if (idOf(r) == TMS_NO_PARENT) return c.end(TMS_NO_PARENT, 18);
  if (failed(r)) return c.callee(r, 19);
  if (isAnyOf(kindOf(*parent), {OK_JIX_BODY, OK_SFC_BODY}))
    if (std::uint64_t e = srv_ReplicationIdGet(c.t(), *parent, parent); failed(e)) return c.callee(e, 15);
  return c.end(RES_OK, 17);
}

// Climbs content links from a parameter or block to the first chart body and returns a chart. An
// object lying directly in a JIX body yields the chart around that body, if there is one; an
// object reached through a block or structure yields the body's own chart.
TALVEX_API TvResult jix_ChartIdGet(TvObjectId object, TvObjectId* chart, TvTransaction t) {
  Call c(kChartIdGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!chart) return c.fail(RES_INVALID_VALUE, 12);
  if (!isAnyOf(kindOf(object), {OK_PARA, OK_BLOCK})) return c.fail(RES_WRONG_KIND, 11);
  std::uint64_t id = object, parent = 0;
  bool direct = false;
  for (int climb = 0;; ++climb) {
    // Every block and parameter lies in a chart body; a walk that finds none,
    // or climbs without end, meets a damaged structure.
    if (climb >= kMaxClimb) return c.fail(RES_DB_INCONSISTENT, 22);
    std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, id, &parent);
    if (idOf(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, 23);
    if (failed(r)) return c.callee(r, 21);
    // Noted on the first step alone. A parameter of a block meets the block first, so direct stays
    // false even though a body follows.
    if (climb == 0) direct = kindOf(parent) == OK_JIX_BODY;
    if (isAnyOf(kindOf(parent), {OK_JIX_BODY, OK_SFC_BODY})) break;
    id = parent;
  }
  // Take body B lying in body A. A block directly in B moves on to A and yields A's chart; a
  // parameter of that block stops at B and yields B's chart.
  if (kindOf(parent) == OK_JIX_BODY && direct) {
    std::uint64_t up = 0;
    std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, parent, &up);
    // Without a parent the body belongs to a top chart, and parent stays as it is.
    if (idOf(r) == 0) parent = up;
    else if (idOf(r) != TMS_NO_PARENT) return c.callee(r, 25);
  }
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), parent, chart); failed(r)) return c.callee(r, 31);
  return c.end(RES_OK, 41);
}

}  // extern "C"

}  // namespace talvex::jix::queries_charts
