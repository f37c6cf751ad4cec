// The chart objects that still wait for placement: objects whose position is
// undefined and virtual objects, over the charts of a CPU or in one chart.
#include <talvex/jix.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/core/filters.h>
#include <morrin/charts/placement.h>
#include <quassel.h>
#include <records/chart.h>
#include <records/jix_body.h>

#include "gl_error.h"
#include "jix_readers.h"

namespace talvex::jix::placement_readers {
namespace {

constexpr std::int32_t kCpuObjectsGet = 0x10320;
constexpr std::int32_t kCpuObjectsCheck = 0x10321;
constexpr std::int32_t kBlocksGet = 0x101B8;

namespace ch = rec::chart;
namespace jb = rec::jix_body;

bool walkEnded(std::uint32_t e) { return e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED; }

// The walk over the charts of a CPU: the CPU's chart list (depth 1: the
// project's list, only the CPU's entries), each
// chart followed depth-first by its sub-charts (depth 2 and more). Depth 0:
// every chart done.
struct ChartWalk {
  std::uint64_t project = 0;
  std::uint64_t parent = 0;  // the chart whose sub-charts are walked
  std::uint64_t links = 0;   // hierarchy cursor: the sub-chart after which the walk goes on
  std::int32_t mode = MODE_FIRST;
  std::uint16_t depth = 0;
  std::uint8_t keys[TMS_KEY_CURSOR] = {};
  std::uint32_t lastAnswer = 0;  // the answer of the last chart step
};

enum class Step { Chart, End, Failed };
struct StepResult {
  Step step;
  std::uint64_t result = 0;  // the callee's word of a failed step
  std::uint16_t at = 0;
};

// The next chart of the walk. mod: the walks that answer 0 for their last item.
StepResult nextChart(std::uint16_t t, ChartWalk& w, bool mod, std::uint64_t* chart) {
  for (;;) {
    if (w.depth == 0) return {Step::End};
    if (w.depth == 1) {
      std::uint64_t r = mod ? tms_KeyNextWithFilterMod(t, w.mode, w.project, KK_CHART, "", srv_SelectChartsFromCpu,
                                                       w.keys, nullptr, chart)
                            : tms_KeyNextWithFilter(t, w.mode, w.project, KK_CHART, "", srv_SelectChartsFromCpu,
                                                    w.keys, nullptr, chart);
      std::uint32_t e = errorId(r);
      w.lastAnswer = e;
      if (e == TMS_KEY_ITEM || e == TMS_KEY_LAST) {
        // The project's chart list names sub-charts too; they are reached
        // through the chart above them.
        std::uint64_t above = 0;
        std::uint64_t pr = tms_PcLinkParentGet(t, LK_HIERARCHY, *chart, &above);
        if (failed(pr) && errorId(pr) != TMS_NO_PARENT) return {Step::Failed, pr, 12};
        if (!failed(pr) && kindOf(above) == OK_CHART) {
          w.mode = MODE_NEXT;
          if (e == TMS_KEY_LAST) w.depth = 0;
          continue;
        }
        w.depth = 2;
        w.mode = MODE_FIRST;
        w.parent = *chart;
        return {Step::Chart};
      }
      if (e == TMS_KEY_END) {
        w.depth = 0;
        continue;
      }
      return {Step::Failed, r, 12};
    }
    std::uint64_t r = mod ? tms_PcLinkNextWithFilterMod(t, w.mode, LK_HIERARCHY, w.parent, srv_SelectChartsFromCpu,
                                                        &w.links, chart)
                          : tms_PcLinkNextWithFilter(t, w.mode, LK_HIERARCHY, w.parent, srv_SelectChartsFromCpu,
                                                     &w.links, chart);
    std::uint32_t e = errorId(r);
    w.lastAnswer = e;
    if (e == TMS_LINK_CHILD || e == TMS_LINK_LAST) {
      if (w.depth == 0xFFFF) return {Step::Failed, r, 14};
      ++w.depth;
      w.mode = MODE_FIRST;
      w.parent = *chart;
      return {Step::Chart};
    }
    if (!walkEnded(e)) return {Step::Failed, r, 14};
    // Up one level; the walk goes on after the chart whose sub-charts are done.
    --w.depth;
    std::uint64_t done = w.parent, up = 0;
    std::uint64_t pr = tms_PcLinkParentGet(t, LK_HIERARCHY, done, &up);
    if (errorId(pr) == TMS_NO_PARENT) up = 0;
    else if (failed(pr)) return {Step::Failed, pr, 13};
    w.parent = up;
    w.mode = MODE_NEXT;
    if (w.depth >= 2)
      if (std::uint64_t sr = tms_PcLinkIteratorSet(t, LK_HIERARCHY, done, up, &w.links); failed(sr))
        return {Step::Failed, sr, 13};
  }
}

// Whether a chart's record says that it holds objects to be placed.
bool worthAVisit(const void* chart) { return ch::unplaced.get(chart) == 1 || ch::walkVisit.get(chart) != 0; }

// The chart-object record of the server into the caller's record.
void copyObject(const std::uint8_t* in, OutPosUndefObject* out) {
  std::memcpy(&out->object, in + SRV_JIX_OBJECT_ID, 8);
  auto text = [&](char* field, std::size_t size, std::size_t at, std::size_t width) {
    copyText(field, size, reinterpret_cast<const char*>(in + at), width);
  };
  text(out->typeName, sizeof out->typeName, SRV_JIX_OBJECT_TYPE_NAME, 24);
  text(out->name, sizeof out->name, SRV_JIX_OBJECT_NAME, 22);
  text(out->chartName, sizeof out->chartName, SRV_JIX_OBJECT_CHART_NAME, 22);
  text(out->comment, sizeof out->comment, SRV_JIX_OBJECT_COMMENT, 256);
  std::memcpy(&out->kind, in + SRV_JIX_OBJECT_KIND, 2);
  text(out->cpuName, sizeof out->cpuName, SRV_JIX_OBJECT_CPU_NAME, 22);
  text(out->projectName, sizeof out->projectName, SRV_JIX_OBJECT_PROJECT, 22);
  std::memcpy(&out->posX, in + SRV_JIX_OBJECT_POS_X, 2);
  std::memcpy(&out->posY, in + SRV_JIX_OBJECT_POS_Y, 2);
  std::memcpy(&out->flags, in + SRV_JIX_OBJECT_FLAGS, 4);
}

// ---- jix_CpuJixObjectsPosUndefGet ---------------------------------------------------

struct CpuObjectsCursor {
  ChartWalk charts;
  std::uint16_t remaining = 0;  // objects still to ask the current chart for
  std::uint64_t body = 0;       // the current chart's body
  std::uint64_t objects = 0;    // object cursor
  std::int32_t objectMode = MODE_FIRST;
};
alignas(8) thread_local CpuObjectsCursor g_cpuObjects;

// An object delivered: its fail-safe behaviour, its chart-object record, the
// path of its chart body and its logical path.
std::uint64_t deliverWithPaths(Call& c, std::uint64_t body, std::uint64_t object, OutPosUndefObject* out) {
  if (std::uint64_t r = srv_FBehaviourCheck(c.t(), object, &out->fBehaviour); failed(r)) return c.callee(r, 21);
  std::uint8_t record[SRV_JIX_OBJECT_SIZE] = {};
  if (std::uint64_t r = srv_JixObjectGet(c.t(), body, object, record); failed(r)) return c.callee(r, 22);
  copyObject(record, out);
  char path[256] = {};
  std::uint64_t pathObject = 0;
  if (std::uint64_t r = srv_ObjectPathGet(c.t(), body, path, &pathObject); failed(r)) return c.callee(r, 31);
  copyText(out->objectPath, sizeof out->objectPath, path, sizeof path);
  std::int32_t selector = 2;
  char work1[260] = {}, work2[260] = {}, logical[260] = {};
  std::uint8_t flag = 0;
  if (std::uint64_t r = srv_LogicalPathGet(c.t(), pathObject ? pathObject : body, &selector, work1, logical, work2,
                                           &flag, 1, 0);
      failed(r))
    return c.callee(r, 32);
  copyText(out->logicalPath, sizeof out->logicalPath, logical, sizeof logical - 1);
  return 0;
}

std::uint64_t cpuObjectsGet(std::int32_t mode, std::uint64_t cpu, std::uint64_t* chart, std::uint64_t* object,
                            OutPosUndefObject* out, std::uint16_t t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kCpuObjectsGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!chart || !object || !out) return c.fail(RES_INVALID_VALUE, 6);
  CpuObjectsCursor& g = g_cpuObjects;
  if (mode == MODE_FIRST) {
    g = CpuObjectsCursor{};
    if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 4);
    if (std::uint64_t r = dots_RepresentativeIdGet2(c.t(), cpu, TMS_REPRESENTATIVE_PROJECT, &g.charts.project);
        failed(r))
      return c.callee(r, 2);
    g.charts.project = cpu;  // the CPU's own chart keys (the CPU filter stays)
    g.charts.depth = 1;
  }
  if (std::uint64_t r = srv_SetCpuForSelection(c.t(), cpu); failed(r)) return c.callee(r, 3);

  for (;;) {
    if (g.remaining == 0) {
      g.body = 0;
      *chart = 0;
      StepResult s = nextChart(c.t(), g.charts, false, chart);
      if (s.step == Step::Failed) return c.callee(s.result, s.at);
      if (s.step == Step::End) {
        g.remaining = 1;  // a further MODE_NEXT finds no body and delivers nothing
        *chart = 0;       // the walk's last position is no chart of the result
        return c.end(RES_NO_BLOCK, 11);
      }
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), *chart, &g.body); failed(r)) return c.callee(r, 15);
      const void* cr = nullptr;
      if (std::uint64_t r = recordRead(c.t(), *chart, OK_CHART, ch::kSize, &cr); failed(r)) return c.callee(r, 16);
      if (worthAVisit(cr)) {
        const void* br = nullptr;
        if (std::uint64_t r = recordRead(c.t(), g.body, OK_JIX_BODY, jb::kSize, &br); failed(r))
          return c.callee(r, 17);
        std::uint32_t n = std::uint32_t{jb::unplacedCount.get(br)} + jb::virtualCount.get(br);
        g.remaining = static_cast<std::uint16_t>(n > 0xFFFF ? 0xFFFF : n);
        g.objectMode = MODE_FIRST;
      }
      continue;
    }
    if (!g.body) return c.ok();
    std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), g.objectMode, LK_CONTENT, g.body,
                                               srv_SelectJixObjectsWithoutPositionOrVirtual, &g.objects, object);
    std::uint32_t e = errorId(r);
    if (walkEnded(e)) {
      --g.remaining;  // the counts promised more than the chart holds
      continue;
    }
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 46);
    g.objectMode = MODE_NEXT;
    --g.remaining;
    if (std::uint64_t w = deliverWithPaths(c, g.body, *object, out); failed(w)) return w;
    if (e == TMS_LINK_CHILD) return c.end(RES_OK, 41);
    if (g.charts.lastAnswer == TMS_KEY_LAST) return c.end(RES_LAST_ITEM_BLOCK, 42);
    return c.end(RES_OK, 43);
  }
}

// ---- jix_CpuJixObjectsPosUndefCheck -------------------------------------------------

std::uint64_t cpuObjectsCheck(std::uint64_t cpu, std::int32_t* found, std::uint16_t t) {
  if (found) *found = 0;
  Call c(kCpuObjectsCheck, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!found) return c.fail(RES_INVALID_VALUE, 5);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 4);
  ChartWalk w;
  if (std::uint64_t r = dots_RepresentativeIdGet2(c.t(), cpu, TMS_REPRESENTATIVE_PROJECT, &w.project); failed(r))
    return c.callee(r, 2);
  w.project = cpu;  // the CPU's own chart keys (the CPU filter stays)
  if (std::uint64_t r = srv_SetCpuForSelection(c.t(), cpu); failed(r)) return c.callee(r, 3);
  w.depth = 1;
  for (;;) {
    std::uint64_t chart = 0;
    StepResult s = nextChart(c.t(), w, true, &chart);
    if (s.step == Step::Failed) return c.callee(s.result, s.at);
    if (s.step == Step::End) {
      c.record(RES_NO_BLOCK, 11);
      break;
    }
    const void* cr = nullptr;
    if (std::uint64_t r = recordRead(c.t(), chart, OK_CHART, ch::kSize, &cr); failed(r)) return c.callee(r, 16);
    if (worthAVisit(cr)) {
      *found = 1;
      break;
    }
  }
  return c.end(RES_OK, 43);
}

// ---- jix_BlocksPosUndefOrVirtualGet -------------------------------------------------

struct BlocksCursor {
  std::uint64_t body = 0;
  std::uint64_t objects = 0;
  TmsFilter filter = nullptr;
};
alignas(8) thread_local BlocksCursor g_blocks;

std::uint64_t blocksGet(std::int32_t mode, std::uint64_t chart, std::uint64_t* object, OutPosUndefObject* out,
                        std::uint16_t t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kBlocksGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!object || !out) return c.fail(RES_INVALID_VALUE, 3);
  if (mode == MODE_FIRST) {
    if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &g_blocks.body); failed(r)) return c.callee(r, 1);
    g_blocks.filter = srv_SelectBlocksWithoutPositionOrVirtual;
  }
  std::uint64_t r =
      tms_PcLinkNextWithFilter(c.t(), mode, LK_CONTENT, g_blocks.body, g_blocks.filter, &g_blocks.objects, object);
  std::uint32_t e = errorId(r);
  if (walkEnded(e)) return c.end(RES_NO_BLOCK, 34);
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 35);
  if (std::uint64_t rr = srv_FBehaviourCheck(c.t(), *object, &out->fBehaviour); failed(rr)) return c.callee(rr, 21);
  std::uint8_t record[SRV_JIX_OBJECT_SIZE] = {};
  if (std::uint64_t rr = srv_JixObjectGet(c.t(), g_blocks.body, *object, record); failed(rr)) return c.callee(rr, 32);
  copyObject(record, out);
  return e == TMS_LINK_LAST ? c.end(RES_LAST_ITEM_BLOCK, 32) : c.end(RES_OK, 31);
}

}  // namespace

extern "C" {

TALVEX_API TvResult jix_CpuJixObjectsPosUndefGet(int32_t mode, TvObjectId cpu, TvObjectId* chart, TvObjectId* object,
                                                 OutPosUndefObject* out, TvTransaction t) {
  const talvex::Serial serial;
  return cpuObjectsGet(mode, cpu, chart, object, out, t);
}

TALVEX_API TvResult jix_CpuJixObjectsPosUndefCheck(TvObjectId cpu, int32_t* found, TvTransaction t) {
  const talvex::Serial serial;
  return cpuObjectsCheck(cpu, found, t);
}

TALVEX_API TvResult jix_BlocksPosUndefOrVirtualGet(int32_t mode, TvObjectId chart, TvObjectId* object,
                                                   OutPosUndefObject* out, TvTransaction t) {
  const talvex::Serial serial;
  return blocksGet(mode, chart, object, out, t);
}

}  // extern "C"

}  // namespace talvex::jix::placement_readers
