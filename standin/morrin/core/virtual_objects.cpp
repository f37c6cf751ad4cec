// Whether an object of a chart is virtual, read from the records of the
// object and its chart alone, and the filter that passes over virtual ones.
#include "quassel.h"
#include "morrin/core/filters.h"
#include "quassel/linked_read.h"
#include "quassel/key_batch.h"

#include "morrin/core/model.h"
#include "morrin/core/virtual_facts.h"
#include "records/block.h"
#include "records/chart.h"

namespace talvex::morrin {

// Reads a chart's record: kind 0 when the object is no chart.
std::uint32_t chartFacts(std::uint16_t t, std::uint64_t id, ChartFacts* f) {
  *f = ChartFacts{};
  // The read checks the kind: no chart (or none at all) has no facts.
  const void* c = nullptr;
  std::uint32_t e = readRec(t, id, OK_CHART, rec::chart::kSize, &c);
  if (e == RES_NOT_FOUND || e == RES_WRONG_KIND) return 0;
  if (e) return e;
  f->kind = rec::chart::chartKind.get(c);
  f->isVirtual = rec::chart::virtualFlag.get(c) != 0;
  return 0;
}

// The virtual flag of the chart of a nested chart body: the chart over the
// body's replication link and the chart's record in one store call. No chart
// (no link, the object gone or of another kind) is no virtual one, as a
// failed link that only says "none"; a failed read of the chart's record is
// noted as readRec notes it.
std::uint32_t bodyChartVirtual(std::uint16_t t, std::uint64_t body, bool* yes) {
  *yes = false;
  std::uint64_t chart = 0;
  const void* c = nullptr;
  std::uint32_t e = eid(tms_InverseReadChecked(t, ILK_REPLICATION, body, OK_CHART, rec::chart::kSize, &chart, &c));
  if (!chart) return isNone(e) ? 0 : e;  // the link was not followed
  if (e == RES_NOT_FOUND || e == RES_WRONG_KIND) return 0;
  if (e) {
    if (!isNone(e)) noteFailure(e);
    return e;
  }
  *yes = rec::chart::virtualFlag.get(c) != 0;
  return 0;
}

// The virtual flag of a chart object (block, nested chart body, text block)
// of kind k.
std::uint32_t isVirtualOfKind(std::uint16_t t, std::uint64_t id, std::uint16_t k, bool* yes) {
  *yes = false;
  ChartFacts f;
  switch (k) {
    case OK_BLOCK: {
      const void* r = nullptr;
      std::uint32_t e = readRec(t, id, OK_BLOCK, rec::block::kSize, &r);
      if (e) return e == RES_NOT_FOUND ? 0 : e;
      *yes = rec::block::marker.get(r) != 0;
      return 0;
    }
    case OK_JIX_BODY:
    case OK_SFC_BODY:
      return bodyChartVirtual(t, id, yes);
    case OK_CHART:
      if (std::uint32_t e = chartFacts(t, id, &f)) return e;
      *yes = f.isVirtual;
      return 0;
    default:
      return 0;
  }
}

extern "C" {

int32_t srv_FilterVirtualObjects(uint16_t t, uint64_t id) {
  // Most objects asked about are blocks and their parameters: the kind and a
  // block's record in one store call.
  std::uint16_t k = OK_NONE;
  const void* r = nullptr;
  std::uint32_t e = kindRecordGet(t, id, OK_BLOCK, rec::block::kSize, &k, &r);
  if (k == OK_NONE) return e ? filterAnswer(e, false) : TMS_FILTER_SKIP;  // none there, or the look-up failed
  if (k == OK_BLOCK) {
    // As isVirtualOfKind takes readRec's answer: a read that finds no block
    // is no virtual one; any other failure fails the filter.
    if (e) return filterAnswer(e == RES_NOT_FOUND ? 0 : e, true);
    return filterAnswer(0, rec::block::marker.get(r) == 0);
  }
  // Only charts and chart bodies are virtual besides blocks.
  if (k != OK_JIX_BODY && k != OK_SFC_BODY && k != OK_CHART) return TMS_FILTER_TAKE;
  bool isVirtual = false;
  e = isVirtualOfKind(t, id, k, &isVirtual);  // the kind is known
  return filterAnswer(e, !isVirtual);
}

}  // extern "C"

namespace {
// A block whole in the store is taken exactly when its marker is 0: a batched
// key walk with the filter answers so itself from the block's record, and asks
// for the marker's line ahead of reading it.
[[maybe_unused]] const bool g_filterReadsHinted =
    (tms_KeyBatchFilterTakesUnmarked(srv_FilterVirtualObjects, OK_BLOCK, static_cast<std::uint32_t>(rec::block::marker.off),
                                     static_cast<std::uint32_t>(rec::block::kSize)),
     true);
}  // namespace

}  // namespace talvex::morrin
