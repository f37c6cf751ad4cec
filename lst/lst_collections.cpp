// Block collections into a caller's vector in one call: the charts whose
// blocks or SFC charts a runtime group runs, and the blocks of a chart (all of
// them, those a group runs, or those of the chart and its nested charts in the
// group's run order).
#include <talvex/lst_lists.h>

#include <cstring>
#include <unordered_set>

#include <morrin.h>
#include <morrin/core/filters.h>
#include <morrin/charts/paths.h>
#include <quassel.h>
#include <records/block.h>
#include <records/jix_body.h>
#include <records/proc_group.h>
#include <records/sfc_body.h>

#include "lst_common.h"
#include "stale_id.h"

namespace talvex::lst::collections {
namespace {

constexpr std::int32_t kChart4GroupGet = 0x6041A;
constexpr std::int32_t kBlocks4ChartGet = 0x6041B;

// Where a collection records a vector that could not grow.
constexpr std::uint16_t kNoRoomAt = 98;

using IdVector = DlVector<std::uint64_t, 1, gl_alloc>;
}  // namespace

// Collects the ids of the blocks of a chart body and of its nested Jix charts,
// depth first in content order; records its results under the collection's
// function id.
std::uint64_t lst_Y5BlocksOfChartCollect(std::uint16_t t, std::uint64_t body, DlVector<std::uint64_t, 1, gl_alloc>* ids);

namespace {

// A record of an expected kind, or the call's ended word.
std::uint64_t readAt(Call& c, std::uint64_t id, std::uint16_t kind, std::size_t size, std::uint16_t at,
                          const void** record) {
  if (std::uint64_t r = recordRead(c.t(), id, kind, size, record); failed(r)) return c.callee(r, at);
  return 0;
}

// The entries of one collection: the caller's vector, with a set of the ids
// already in it so that a duplicate test costs one look-up.
class Entries {
 public:
  explicit Entries(LstBlockVector* v) : v_(v) {
    v_->Clear();
  }
  // Appends an entry unless one with the same object is there.
  void addOnce(const OutLstBlock& e) {
    if (seen_.insert(e.chartId).second) v_->Add(e);
  }
  void add(const OutLstBlock& e) { v_->Add(e); }

 private:
  LstBlockVector* v_;
  std::unordered_set<std::uint64_t> seen_;
};

// The entry of a chart from its body: name and, for a Jix chart, the body's
// byte +88; listFlag 1.
std::uint64_t chartEntry(Call& c, std::uint64_t chart, std::uint64_t body, std::uint16_t at, OutLstBlock* e) {
  std::memset(e, 0, sizeof *e);
  e->chartId = chart;
  e->listFlag = 1;
  const void* b = nullptr;
  if (kindOf(body) == OK_SFC_BODY) {
    if (std::uint64_t x = readAt(c, body, OK_SFC_BODY, rec::sfc_body::kSize, at, &b)) return x;
    rec::sfc_body::name.get(b, e->name, sizeof e->name);
    return 0;
  }
  if (std::uint64_t x = readAt(c, body, OK_JIX_BODY, rec::jix_body::kSize, at, &b)) return x;
  rec::jix_body::name.get(b, e->name, sizeof e->name);
  e->fBehaviour = rec::jix_body::behaviour.get(b);
  return 0;
}

// The entry of a block: its name and id.
std::uint64_t blockEntry(Call& c, std::uint64_t block, OutLstBlock* e) {
  std::memset(e, 0, sizeof *e);
  const void* b = nullptr;
  if (std::uint64_t x = readAt(c, block, OK_BLOCK, rec::block::kSize, 10, &b)) return x;
  rec::block::name.get(b, e->name, sizeof e->name);
  e->chartId = block;
  e->blockId = block;
  return 0;
}

// The chart a run-sequence element of a group runs: the top chart of a
// block, the chart of an SFC chart body; found false for anything else.
std::uint64_t chartOfElement(Call& c, std::uint64_t element, OutLstBlock* e, bool* found) {
  const std::uint16_t t = c.t();
  *found = false;
  std::uint64_t runs = 0;
  std::uint64_t r = parentOver(t, LK_PROC_SEQ_ELEM, element, &runs);
  if (errorId(r) == kNoParent) return c.fail(RES_DB_INCONSISTENT, 5);
  if (failed(r)) return c.callee(r, 10);
  switch (kindOf(runs)) {
    case OK_BLOCK: {
      std::uint64_t top = runs;
      for (;;) {
        std::uint64_t above = 0;
        r = parentOver(t, LK_CONTENT, top, &above);
        if (errorId(r) == kNoParent) break;
        if (failed(r)) return c.callee(r, 15);
        top = above;
      }
      std::uint64_t chart = 0;
      if (std::uint64_t x = srv_ReplicationIdGet(t, top, &chart); failed(x)) return c.callee(x, 20);
      if (std::uint64_t x = chartEntry(c, chart, top, 25, e)) return x;
      *found = true;
      return 0;
    }
    case OK_SFC_BODY: {
      const void* b = nullptr;
      if (std::uint64_t x = readAt(c, runs, OK_SFC_BODY, rec::sfc_body::kSize, 15, &b)) return x;
      std::uint64_t chart = 0;
      if (std::uint64_t x = srv_ReplicationIdGet(t, runs, &chart); failed(x)) return c.callee(x, 30);
      std::memset(e, 0, sizeof *e);
      rec::sfc_body::name.get(b, e->name, sizeof e->name);
      e->chartId = chart;
      e->listFlag = 1;
      *found = true;
      return 0;
    }
    default: return 0;
  }
}

// An empty run sequence: the group's own chart, found by the group's name or
// by the chart reference in its record.
std::uint64_t groupOwnChart(Call& c, std::uint64_t group, Entries& entries) {
  const std::uint16_t t = c.t();
  const void* g = nullptr;
  if (std::uint64_t x = readAt(c, group, OK_PROC_GROUP, rec::proc_group::kSize, 33, &g)) return x;
  char name[23] = {};
  rec::proc_group::name.get(g, name, sizeof name);
  std::uint64_t chart = 0;
  std::uint64_t r = srv_ChartIdGet(t, name, group, &chart);
  if (errorId(r) == kKeyNotThere) {
    chart = 0;
  } else if (failed(r)) {
    return c.callee(r, 34);
  }
  if (chart == 0) {
    if (std::uint64_t x = readAt(c, group, OK_PROC_GROUP, rec::proc_group::kSize, 44, &g)) return x;
    chart = rec::proc_group::chartRef.get(g);
  }
  if (chart == 0) return 0;
  std::uint64_t body = 0;
  if (std::uint64_t x = srv_ReplicationIdGet(t, chart, &body); failed(x)) return c.callee(x, 20);
  OutLstBlock e;
  if (std::uint64_t x = chartEntry(c, chart, body, 25, &e)) return x;
  entries.addOnce(e);
  return 0;
}

std::uint64_t chartsOfGroup(Call& c, std::uint64_t group, Entries& entries) {
  const std::uint16_t t = c.t();
  std::uint64_t cursor[2] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNext(t, mode, LK_RUN_SEQ, group, cursor, &child);
    std::uint32_t e = errorId(r);
    if (e == kLinkNone) {
      if (std::uint64_t x = groupOwnChart(c, group, entries)) return x;
      return c.end(RES_OK, 100);
    }
    if (!delivered(e)) return c.callee(r, 40);
    if (kindOf(child) == OK_PROC_SEQ_ELEM) {
      OutLstBlock entry;
      bool found = false;
      if (std::uint64_t x = chartOfElement(c, child, &entry, &found)) return x;
      if (found) entries.addOnce(entry);
    }
    if (e == kLinkLast) return c.end(RES_OK, 100);
  }
}

// Whether a block runs in a group: one of its run-sequence elements lies
// directly in the group. A block installed nowhere is refused.
std::uint64_t runsInGroup(Call& c, std::uint64_t block, std::uint64_t group, bool* runs) {
  const std::uint16_t t = c.t();
  *runs = false;
  std::uint64_t cursor[2] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t element = 0;
    std::uint64_t r = tms_PcLinkNext(t, mode, LK_PROC_SEQ_ELEM, block, cursor, &element);
    std::uint32_t e = errorId(r);
    if (e == kLinkNone) return mode == MODE_FIRST ? c.fail(RES_INVALID_VALUE, 20) : 0;
    if (!delivered(e)) return c.callee(r, 25);
    std::uint64_t container = 0;
    if (std::uint64_t x = parentOver(t, LK_RUN_SEQ, element, &container); failed(x)) return c.callee(x, 15);
    if (container == group && kindOf(container) == OK_PROC_GROUP) *runs = true;
    if (e == kLinkLast) return 0;
  }
}

// The blocks placed directly in a chart body, in content order; with a group
// only those the group runs.
std::uint64_t blocksOfBody(Call& c, std::uint64_t body, std::uint64_t group, Entries& entries) {
  const std::uint16_t t = c.t();
  std::uint64_t cursor[2] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r =
        tms_PcLinkNextWithFilter(t, mode, LK_CONTENT, body, srv_SelectRealJixObjectsWithPosition, cursor, &child);
    std::uint32_t e = errorId(r);
    if (e == kLinkNone) return c.end(RES_OK, 100);
    if (!delivered(e)) return c.callee(r, 35);
    if (kindOf(child) == OK_BLOCK) {
      OutLstBlock entry;
      if (std::uint64_t x = blockEntry(c, child, &entry)) return x;
      bool taken = group == 0;
      if (!taken)
        if (std::uint64_t x = runsInGroup(c, child, group, &taken)) return x;
      if (taken) entries.add(entry);
    }
    if (e == kLinkLast) return c.end(RES_OK, 100);
  }
}

// The blocks of a chart body and of its nested charts that a group runs, in
// the group's run order.
std::uint64_t blocksViaGroup(Call& c, std::uint64_t body, std::uint64_t group, Entries& entries) {
  IdVector ids;
  if (std::uint64_t r = lst_Y5BlocksOfChartCollect(c.t(), body, &ids); failed(r)) return c.callee(r, 5);
  std::unordered_set<std::uint64_t> members;
  for (std::uint64_t id : ids) members.insert(id);
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    TvObjectId block = 0;
    std::uint64_t r = lst_ProcessingGroupBlocksGet(mode, group, &block, c.t());
    std::uint32_t e = errorId(r);
    const bool item = e == 0 || e == RES_LAST_ITEM;
    if (item && members.count(block)) {
      OutLstBlock entry;
      if (std::uint64_t x = blockEntry(c, block, &entry)) return x;
      entries.add(entry);
    }
    if (e == 0) continue;
    // The ends of the group's run sequence, and an element that runs no block
    // (an SFC chart or a nested group), end the collection; any other answer
    // is a failure of the reader.
    if (e == RES_LAST_ITEM || e == RES_NO_ITEM || e == RES_DB_INCONSISTENT) return c.end(RES_OK, 100);
    return c.callee(r, 45);
  }
}

}  // namespace

std::uint64_t lst_Y5BlocksOfChartCollect(std::uint16_t t, std::uint64_t body, DlVector<std::uint64_t, 1, gl_alloc>* ids) {
  Result res(kBlocks4ChartGet);
  std::uint64_t cursor[2] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r =
        tms_PcLinkNextWithFilter(t, mode, LK_CONTENT, body, srv_SelectRealJixObjectsWithPosition, cursor, &child);
    std::uint32_t e = errorId(r);
    if (e == kLinkNone) return res.at(RES_OK, 155);
    if (!delivered(e)) return res.callee(r, 130);
    switch (kindOf(child)) {
      case OK_BLOCK: ids->Add(child); break;
      case OK_JIX_BODY:
        if (std::uint64_t x = lst_Y5BlocksOfChartCollect(t, child, ids); failed(x)) return res.callee(x, 105);
        break;
      default: break;
    }
    if (e == kLinkLast) return res.at(RES_OK, 155);
  }
}

extern "C" TALVEX_API TvResult lst_Y5Chart4GroupGet(TvObjectId group, LstBlockVector* charts, TvTransaction t) {
  Call c(kChart4GroupGet, t, TM_READ, Via::Server);
  if (!charts) return c.fail(RES_INVALID_VALUE, kNoRoomAt);
  try {
    Entries entries(charts);
    if (!c.begun()) return c.result();
    return chartsOfGroup(c, group, entries);
  } catch (const DLGlobalError&) {
    return c.fail(RES_NO_MEMORY, kNoRoomAt);
  }
}

extern "C" TALVEX_API TvResult lst_Y5Blocks4ChartGet(TvObjectId chart, TvObjectId group, int32_t viaGroup,
                                                     LstBlockVector* blocks, TvTransaction t) {
  Call c(kBlocks4ChartGet, t, TM_READ, Via::Server);
  if (!blocks) return c.fail(RES_INVALID_VALUE, kNoRoomAt);
  try {
    Entries entries(blocks);
    if (!c.begun()) return c.result();
    // A group that is not there runs no block: refused, not answered with
    // an empty list.
    if (group)
      if (std::uint64_t w = refuseGone(c, group, 15)) return w;
    std::uint64_t body = 0;
    if (std::uint64_t x = srv_ReplicationIdGet(c.t(), chart, &body); failed(x)) return c.callee(x, 5);
    if (viaGroup != 0) return blocksViaGroup(c, body, group, entries);
    return blocksOfBody(c, body, group, entries);
  } catch (const DLGlobalError&) {
    return c.fail(RES_NO_MEMORY, kNoRoomAt);
  }
}

}  // namespace talvex::lst::collections
