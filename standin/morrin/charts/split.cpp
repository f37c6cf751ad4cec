// Moving chart objects between Jix charts, and the chart walk of a CPU.
#include "quassel.h"
#include "morrin/charts/charts.h"
#include "morrin/charts/eleset.h"
#include "morrin/core/projects.h"
#include "morrin/charts/split.h"

#include <cstring>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/block.h"
#include "records/chart.h"
#include "records/jix_body.h"
#include "records/text_block.h"

namespace talvex::morrin {
namespace {

// Moves a block, nested chart or text block from one Jix chart body to another, and steps through
// the charts below a CPU, project, hierarchy node or chart. Both move entry points resolve the
// target to a Jix body, insist that object and target share a CPU, and then relink inside one
// nested transaction that is committed last. Objects without a position are counted per body, so a
// move also shifts that count from the old body to the new one. The chart walk keeps its state in
// the caller's cursor, which has to come back unchanged on each following call.
enum : std::int32_t { F_CPU_FAMILY = 0xE0C40, F_CHARTS, F_BLOCK_MOVE, F_TEXT_BLOCK_MOVE };

// The Jix body of a target given as chart or body.
std::uint64_t jixBody(std::uint16_t t, std::uint64_t target) {
  // A chart is swapped for its body first, so callers may pass either; an SFC chart ends up with
  // an SFC body and gives 0.
  if (kindOf(target) == OK_CHART) target = bodyOf(t, target);
  return kindOf(target) == OK_JIX_BODY ? target : 0;
}

// Needs the caller's transaction, since an error halfway returns with some links already changed.
// A block already in the target body is left alone and counts as success.
std::uint32_t moveBlock(std::uint16_t t, std::uint64_t block, std::uint64_t to) {
  std::uint64_t from = parentOf(t, LK_CONTENT, block);
  if (!from) return RES_DB_INCONSISTENT;
  if (from == to) return 0;
  const void* b = nullptr;
  if (std::uint32_t e = readRec(t, block, OK_BLOCK, rec::block::kSize, &b)) return e;
  char name[17];
  rec::block::name.get(b, name, sizeof name);
  bool unplaced = rec::block::posUndefined.get(b) != 0;
  // The name fills at most the first 16 bytes of the zeroed request; the terminator is not copied
  // because the bytes behind it are zero already.
  char request[120] = {};
  std::memcpy(request, name, sizeof name - 1);
  std::uint64_t holder = 0;
  // Asked before any link changes: a nonzero code from this check ends the move with the block
  // still in its old body.
  if (std::uint32_t e = eid(srv_BlockJixExist(t, request, to, &holder))) return e;
  if (std::uint32_t e = eid(tms_PcLinkDelete(t, LK_CONTENT, block, nullptr))) return e;
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_CONTENT, block, 0, to, 0))) return e;
  if (std::uint32_t e = eid(tms_ObjectOwnerSet(t, block, to))) return e;
  // The counts follow the block only when it has no position: the old body loses one and the new
  // body gains one. For a placed block neither count changes.
  if (unplaced) {
    if (std::uint32_t e = addUnplaced(t, from, -1)) return e;
    if (std::uint32_t e = addUnplaced(t, to, 1)) return e;
  }
  return 0;
}

// A nested chart hangs in two trees: its body is content of the outer body, and the chart itself
// is a hierarchy child of the outer chart. Both links have to move together, or the two trees
// would name different parents.
std::uint32_t moveChart(std::uint16_t t, std::uint64_t chart, std::uint64_t to) {
  std::uint64_t body = bodyOf(t, chart);
  std::uint64_t from = parentOf(t, LK_CONTENT, body);
  if (!from) return RES_NOT_BLOCK;  // not a nested chart
  if (from == to) return 0;
  std::uint64_t targetChart = chartOf(t, to);
  // Climbs from the target chart to the topmost chart to keep the hierarchy free of loops. With A
  // holding B and B holding C, moving A into C visits C, B and A, meets the moved chart and is
  // refused.
  for (std::uint64_t c = targetChart; kindOf(c) == OK_CHART; c = parentOf(t, LK_HIERARCHY, c))
    if (c == chart) return RES_INVALID_VALUE;
  const void* c = nullptr;
  if (std::uint32_t e = readRec(t, chart, OK_CHART, rec::chart::kSize, &c)) return e;
  bool unplaced = rec::chart::posUndefined.get(c) != 0;
  if (std::uint32_t e = eid(tms_PcLinkDelete(t, LK_CONTENT, body, nullptr))) return e;
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_CONTENT, body, 0, to, 0))) return e;
  if (std::uint32_t e = eid(tms_PcLinkDelete(t, LK_HIERARCHY, chart, nullptr))) return e;
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_HIERARCHY, chart, 0, targetChart, 0))) return e;
  if (unplaced) {
    if (std::uint32_t e = addUnplaced(t, from, -1)) return e;
    if (std::uint32_t e = addUnplaced(t, to, 1)) return e;
  }
  return 0;
}

}  // namespace

extern "C" {

uint64_t srv_RelatedCpuIdAndCpuFamilyGet(uint16_t t, uint64_t object, uint64_t* cpu, int32_t* family) {
  MORRIN_INJECT("srv_RelatedCpuIdAndCpuFamilyGet", F_CPU_FAMILY);
  if (!cpu || !family) return fail(TMS_BAD_ARGUMENT, F_CPU_FAMILY);
  *family = -1;
  // The family is already -1 here, so a caller whose object has no CPU reads -1 and gets the
  // lookup's own code.
  if (std::uint64_t r = srv_RelatedCpuIdGet(t, object, cpu); eid(r)) return r;
  return srv_CPUFamilyGet(t, *cpu, family);
}

uint64_t srv_ChartsGet(uint16_t t, int32_t mode, uint64_t cpu, void* cursor, uint64_t* chart, int32_t flags) {
  MORRIN_INJECT("srv_ChartsGet", F_CHARTS);
  (void)flags;
  if (!cursor || !chart) return fail(TMS_BAD_ARGUMENT, F_CHARTS);
  *chart = 0;
  std::uint64_t start = cpu;
  std::uint16_t kind = kindOf(start);
  if (kind == OK_CPU) {
    // A CPU start needs only the key cursor, and the caller's mode goes straight through.
    // TMS_KEY_LAST still comes with a chart, so it is turned into 0.
    std::uint64_t r = tms_KeyNext(t, mode, cpu, KK_CHART, nullptr, cursor, nullptr, chart);
    if (eid(r) == TMS_KEY_END || eid(r) == TMS_KEY_NOT_FOUND) return fail(RES_NO_CHART, F_CHARTS);
    if (eid(r) && eid(r) != TMS_KEY_LAST) return r;
    return 0;
  }
  if (kind != OK_PROJECT && kind != OK_HIER_NODE && kind != OK_CHART) return fail(RES_NOT_CPU, F_CHARTS);
  // A wider start walks the charts of each CPU in its scope in turn (the
  // project's CPUs, or the chart's own CPU) and keeps those below the start.
  auto* c = static_cast<std::uint8_t*>(cursor);
  // The wide cursor is laid out as key cursor, 8 bytes for the current CPU's id, then the link
  // cursor over the project's CPUs.
  std::uint8_t* cpuSlot = c + SRV_CHARTS_CURSOR;
  std::uint8_t* cpuCursor = c + SRV_CHARTS_CURSOR + 8;
  bool single = kind == OK_CHART;
  std::uint64_t project = 0;
  if (kind == OK_PROJECT) {
    project = start;
  } else if (!single) {
    if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, start, TMS_REPRESENTATIVE_PROJECT, &project)))
      return fail(e, F_CHARTS);
  }
  std::uint64_t current = 0;
  std::int32_t keyMode = MODE_NEXT;
  if (mode == MODE_FIRST) {
    // Clears the wide size, so any start other than a CPU needs a buffer of SRV_CHARTS_CURSOR_WIDE
    // bytes.
    std::memset(c, 0, SRV_CHARTS_CURSOR_WIDE);
    if (single) {
      if (std::uint32_t e = cpuGet(t, start, &current)) return fail(e, F_CHARTS);
    } else {
      std::uint32_t e = eid(tms_PcLinkNext(t, MODE_FIRST, LK_PROJECT_CPU, project, cpuCursor, &current));
      if (e == TMS_LINK_NONE) current = 0;
      else if (e && e != TMS_LINK_LAST) return fail(e, F_CHARTS);
    }
    keyMode = MODE_FIRST;
  } else {
    std::memcpy(&current, cpuSlot, sizeof current);
  }
  for (;;) {
    // Stored even when 0, so a call after the end finds no CPU and answers RES_NO_CHART again.
    std::memcpy(cpuSlot, &current, sizeof current);
    if (!current) return fail(RES_NO_CHART, F_CHARTS);
    std::uint64_t found = 0;
    std::uint64_t r = tms_KeyNext(t, keyMode, current, KK_CHART, nullptr, c, nullptr, &found);
    keyMode = MODE_NEXT;
    std::uint32_t e = eid(r);
    if (e == TMS_KEY_END || e == TMS_KEY_NOT_FOUND) {
      if (single) {
        current = 0;
        continue;
      }
      e = eid(tms_PcLinkNext(t, MODE_NEXT, LK_PROJECT_CPU, project, cpuCursor, &current));
      if (e == TMS_LINK_NONE) current = 0;
      else if (e && e != TMS_LINK_LAST) return fail(e, F_CHARTS);
      // The key walk starts afresh on each CPU. With charts 1 and 2 on the first CPU and 3 on the
      // second, the third call reaches the end of the first, changes CPU and returns 3.
      keyMode = MODE_FIRST;
      continue;
    }
    if (e && e != TMS_KEY_LAST) return r;
    bool take = kind == OK_PROJECT;
    // Looks for the start among the ancestors of the found chart, beginning with its parent, so a
    // start chart is not returned itself. A project start takes what the key walk finds without
    // climbing.
    for (std::uint64_t up = parentOf(t, LK_HIERARCHY, found); !take && up; up = parentOf(t, LK_HIERARCHY, up))
      take = up == start;
    if (take) {
      *chart = found;
      return 0;
    }
  }
}

uint64_t srv_BlockMove(uint16_t t, uint64_t object, uint64_t target, int32_t flags) {
  MORRIN_INJECT("srv_BlockMove", F_BLOCK_MOVE);
  (void)flags;
  std::uint64_t to = jixBody(t, target);
  if (!to) return fail(RES_WRONG_CONTAINER, F_BLOCK_MOVE);
  std::uint64_t cpu = cpuOf(t, object);
  // An object without a CPU is refused too; otherwise two zeros would compare as equal.
  if (!cpu || cpu != cpuOf(t, to)) return fail(RES_WRONG_CONTAINER, F_BLOCK_MOVE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_BLOCK_MOVE);
  std::uint32_t e = 0;
  switch (kindOf(object)) {
    case OK_BLOCK: e = moveBlock(n.t(), object, to); break;
    case OK_JIX_BODY:
    // A body stands for its chart here, because moveChart needs the chart to relink the hierarchy
    // as well.
    case OK_SFC_BODY: e = moveChart(n.t(), chartOf(n.t(), object), to); break;
    case OK_CHART: e = moveChart(n.t(), object, to); break;
    default: e = RES_NOT_BLOCK; break;
  }
  if (e) return fail(e, F_BLOCK_MOVE);
  return fail(n.commit(), F_BLOCK_MOVE);
}

uint64_t srv_TextBlockMove(uint16_t t, uint64_t textBlock, uint64_t body) {
  MORRIN_INJECT("srv_TextBlockMove", F_TEXT_BLOCK_MOVE);
  std::uint64_t to = jixBody(t, body);
  if (!to) return fail(RES_WRONG_CONTAINER, F_TEXT_BLOCK_MOVE);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, textBlock, OK_TEXT_BLOCK, rec::text_block::kSize, &r))
    return fail(e, F_TEXT_BLOCK_MOVE);
  std::uint64_t from = parentOf(t, LK_TEXT_BLOCK, textBlock);
  if (from == to) return 0;
  if (cpuOf(t, textBlock) != cpuOf(t, to)) return fail(RES_WRONG_CONTAINER, F_TEXT_BLOCK_MOVE);
  // Copied out of the record before the links change, so the record pointer is not needed
  // afterwards.
  bool unplaced = rec::text_block::posUndefined.get(r) != 0;
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_TEXT_BLOCK_MOVE);
  std::uint32_t e = 0;
  // Each step runs only while e is 0. A text block without a parent skips the unlinking and the
  // old body's count and is simply attached.
  if (from) e = eid(tms_PcLinkDelete(n.t(), LK_TEXT_BLOCK, textBlock, nullptr));
  if (!e) e = eid(tms_PcLinkInsert(n.t(), LK_TEXT_BLOCK, textBlock, 0, to, 0));
  if (!e) e = eid(tms_ObjectOwnerSet(n.t(), textBlock, to));
  if (!e && unplaced && from) e = addUnplaced(n.t(), from, -1);
  if (!e && unplaced) e = addUnplaced(n.t(), to, 1);
  if (e) return fail(e, F_TEXT_BLOCK_MOVE);
  return fail(n.commit(), F_TEXT_BLOCK_MOVE);
}

}  // extern "C"

}  // namespace talvex::morrin
