// Splitting a Jix chart into nested charts, one per chart number.
#include <talvex/jix_tools.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>
#include <vector>

#include <morrin.h>
#include <morrin/charts/settings.h>
#include <morrin/charts/split.h>
#include <quassel.h>
#include <records/block.h>
#include <records/chart.h>
#include <records/jix_body.h>
#include <records/text_block.h>

#include "gl_error.h"
#include "chart_number_fit.h"

namespace talvex::jix::split {
namespace {

constexpr std::int32_t kChart2SubMove = 0x10FAA;
constexpr std::size_t kPartitions = 26;

// Name and position of the nested chart made for chart number n.
struct Partition {
  // A capital letter and its terminator, so both bytes can be copied as a finished string.
  char name[2];
  std::uint16_t x, y;
};
// Chart numbers fill a grid three columns wide, with y falling from row to row: n = 0 gives "A" at
// (50, 170), n = 5 gives "F" at 50 + 25 * 2 = 100 and 170 - 20 * 1 = 150, and n = 25 gives "Z" at
// (75, 10). From n = 27 on y would be negative, so the table's size also keeps the unsigned cast
// in range.
constexpr Partition partition(std::size_t n) {
  return Partition{{static_cast<char>('A' + n), '\0'}, static_cast<std::uint16_t>(50 + 25 * (n % 3)),
                   static_cast<std::uint16_t>(170 - 20 * (n / 3))};
}

struct Listed {
  std::uint64_t id;
  std::uint16_t chartNumber;
};

// Lists the children of a body over a link kind with their chart numbers;
// nested charts and bodies stay where they are.
std::uint64_t listChildren(Call& c, std::uint64_t body, std::uint16_t link, std::vector<Listed>* out) {
  std::uint8_t cursor[16] = {};
  // TMS_LINK_LAST still delivers a child, so that child is listed before the loop ends.
  // TMS_LINK_NONE delivers nothing: a body without children gives an empty list and success.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, link, body, cursor, &child);
    if (errorId(r) == TMS_LINK_NONE) return 0;
    if (errorId(r) != TMS_LINK_CHILD && errorId(r) != TMS_LINK_LAST) return c.callee(r, 12);
    const void* rec = nullptr;
    if (std::uint64_t rr = tms_ObjectRead(c.t(), child, &rec); failed(rr)) return c.callee(rr, 10);
    switch (kindOf(child)) {
      case OK_BLOCK:
        // The record must reach to the end of the field before the field is read; a shorter one
        // counts as an inconsistent database.
        if (!recordHolds(child, rec::block::chartNumber.end())) return c.fail(RES_DB_INCONSISTENT, 10);
        out->push_back({child, rec::block::chartNumber.get(rec)});
        break;
      case OK_TEXT_BLOCK:
        if (!recordHolds(child, rec::text_block::chartNumber.end())) return c.fail(RES_DB_INCONSISTENT, 10);
        out->push_back({child, rec::text_block::chartNumber.get(rec)});
        break;
      case OK_CHART:
      case OK_JIX_BODY:
        break;  // a nested chart keeps its place
      default:
        return c.fail(RES_NOT_CHART, 11);
    }
    if (errorId(r) == TMS_LINK_LAST) return 0;
  }
}


// The partitions are created first, then blocks and text blocks are moved into them by chart
// number, and chartNumberMaxFit runs on the split chart last, once the moves are done. A failing
// step returns at once.
std::uint64_t split(Call& c, std::uint64_t chart, std::uint64_t cpu) {
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 5);
  std::uint16_t lowest = 0, highest = 0;
  if (std::uint64_t r = srv_UsedMinMaxChartNumberGet(c.t(), body, &lowest, &highest); failed(r))
    return c.callee(r, 6);
  // The table names 26 partitions: a chart using more is refused before any
  // change.
  if (highest >= kPartitions) return c.fail(RES_OUT_OF_RANGE, 6);

  std::uint64_t nested[kPartitions] = {};
  // Numbers are created from 0 up without gaps, even when lowest is above 0, so that a chart
  // number can index nested directly: highest = 2 gives A, B and C.
  for (std::size_t n = 0; n <= highest; ++n) {
    const Partition p = partition(n);
    ChartCreateRecord record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.name, p.name, sizeof p.name);
    record.kind = 1;
    record.posX = p.x;
    record.posY = p.y;
    std::uint64_t newBody = 0, further = 0;
    std::uint64_t r = srv_ChartWithReplicationCreate(c.t(), chart, cpu, &record, &nested[n], &newBody, &further, 1,
                                                     1, 1, 0, 3);
    if (errorId(r) == SRV_SUBCHART_REFUSED) return c.fail(RES_SUBCHART_REFUSED, 6);
    if (failed(r)) return c.callee(r, 7);
  }

  std::vector<Listed> blocks, texts;
  // Ids and numbers are collected before the first move, since moving a block while the cursor
  // walks the same links would change the list under it.
  if (std::uint64_t r = listChildren(c, body, LK_CONTENT, &blocks); failed(r)) return r;
  bool first = true;
  for (const Listed& b : blocks) {
    // Failures are recorded at 13 and 14 for the first block, at 15 and 16 for later ones.
    if (std::uint64_t r = srv_BlockMove(c.t(), b.id, nested[b.chartNumber], 0); failed(r))
      return c.callee(r, first ? 13 : 15);
    void* w = nullptr;
    if (std::uint64_t r = tms_ObjectWrite(c.t(), b.id, &w); failed(r)) return c.callee(r, first ? 14 : 16);
    // The partition now stands for the old number, so the block is given number 0 inside it.
    rec::block::chartNumber.set(w, 0);
    first = false;
  }
  if (std::uint64_t r = listChildren(c, body, LK_TEXT_BLOCK, &texts); failed(r)) return r;
  first = true;
  for (const Listed& tb : texts) {
    std::uint64_t target = 0;
    // A text block is moved into the partition's body, whereas srv_BlockMove above is given the
    // chart id itself.
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), nested[tb.chartNumber], &target); failed(r))
      return c.callee(r, 13);
    if (std::uint64_t r = srv_TextBlockMove(c.t(), tb.id, target); failed(r)) return c.callee(r, first ? 13 : 15);
    void* w = nullptr;
    if (std::uint64_t r = tms_ObjectWrite(c.t(), tb.id, &w); failed(r)) return c.callee(r, first ? 14 : 16);
    rec::text_block::chartNumber.set(w, 0);
    first = false;
  }
  return chartNumberMaxFit(c, chart);
}

}  // namespace

// Mode 0 splits the given chart. Mode 1 uses it only to find the CPU and splits charts of that
// CPU. Another mode leaves the list empty, and the call ends with RES_OK without a split.
extern "C" TALVEX_API TvResult jix_Chart2SubMove(TvObjectId chart, int32_t mode, TvTransaction t) {
  Call c(kChart2SubMove, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  std::uint64_t cpu = 0;
  std::int32_t family = 0;
  if (std::uint64_t r = srv_RelatedCpuIdAndCpuFamilyGet(c.t(), chart, &cpu, &family); failed(r)) return c.callee(r, 3);

  std::vector<std::uint64_t> charts;
  if (mode == 0) {
    charts.push_back(chart);
  } else if (mode == 1) {
    // The CPU's charts are listed before the first split, so that the nested
    // charts it makes are not split in turn.
    std::uint8_t cursor[SRV_CHARTS_CURSOR] = {};
    for (std::int32_t walk = MODE_FIRST;; walk = MODE_NEXT) {
      std::uint64_t next = 0;
      std::uint64_t r = srv_ChartsGet(c.t(), walk, cpu, cursor, &next, 0);
      if (errorId(r) == RES_NO_CHART) break;
      if (failed(r)) return c.callee(r, 4);
      const void* rec = nullptr;
      if (std::uint64_t rr = tms_ObjectRead(c.t(), next, &rec); failed(rr)) return c.callee(rr, 10);
      // A chart of another kind, or one whose record is too short to hold the kind, is passed over
      // without failing the call.
      if (recordHolds(next, rec::chart::chartKind.end()) && rec::chart::chartKind.get(rec) == 1) charts.push_back(next);
    }
  }
  // The first chart that fails ends the loop, and its result is returned as split made it.
  for (std::uint64_t each : charts)
    if (std::uint64_t r = split(c, each, cpu); failed(r)) return r;
  c.record(RES_OK, 21);
  return c.ok();
}

}  // namespace talvex::jix::split
