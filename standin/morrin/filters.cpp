// Selection filters: predicates over the stored records, handed to the store's
// filtered walks.
#include <morrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "inject.h"
#include "model.h"
#include "quassel/index.h"
#include "records/block.h"
#include "records/chart.h"
#include "records/connection.h"
#include "records/jix_body.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/text_block.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_SET_CPU = 0xE0300, F_ASSIGNED };

// The selection CPU. It is a criterion, not database content: readers set it
// in their read transactions (where the store takes no writes) before every
// walk that passes a "...FromCpu" filter, so it never has to be rolled back.
std::uint64_t g_selectionCpu = 0;

// Reads a chart's record: kind 0 when the object is no chart.
struct ChartFacts {
  std::uint8_t kind = 0;
  bool isVirtual = false;
};
ChartFacts chartFacts(std::uint16_t t, std::uint64_t id) {
  ChartFacts f;
  const void* c = nullptr;
  if (readRec(t, id, OK_CHART, rec::chart::kSize, &c)) return f;
  f.kind = rec::chart::chartKind.get(c);
  f.isVirtual = rec::chart::virtualFlag.get(c) != 0;
  return f;
}

bool realChart(std::uint16_t t, std::uint64_t id, std::uint8_t kind) {
  ChartFacts f = chartFacts(t, id);
  return f.kind != 0 && !f.isVirtual && (kind == 0 || f.kind == kind);
}

bool ofSelectionCpu(std::uint16_t t, std::uint64_t id) {
  return g_selectionCpu != 0 && cpuOf(t, id) == g_selectionCpu;
}

// The virtual flag of a chart object (block, nested chart body, text block).
bool isVirtualObject(std::uint16_t t, std::uint64_t id) {
  const void* r = nullptr;
  switch (kindOf(id)) {
    case OK_BLOCK:
      return readRec(t, id, OK_BLOCK, rec::block::kSize, &r) == 0 && rec::block::marker.get(r) != 0;
    case OK_JIX_BODY:
    case OK_SFC_BODY:
      return chartFacts(t, chartOf(t, id)).isVirtual;
    case OK_CHART:
      return chartFacts(t, id).isVirtual;
    default:
      return false;
  }
}

bool jixObject(std::uint16_t kind) {
  return kind == OK_BLOCK || kind == OK_JIX_BODY || kind == OK_TEXT_BLOCK;
}

// The parameter type of a parameter, or null.
const void* paraTypeOf(std::uint16_t t, std::uint64_t para) {
  const void* p = nullptr;
  if (readRec(t, para, OK_PARA, rec::para::kSize, &p)) return nullptr;
  const void* pt = nullptr;
  if (readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &pt)) return nullptr;
  return pt;
}

// The candidates of srv_AssignedObjectsGetWithFilter2 for one object and one
// state of the store, with the answer of the last first call.
struct AssignedMemo {
  const void* store = nullptr;
  std::uint64_t generation = 0;
  std::uint64_t object = 0;
  std::uint16_t t = 0;
  std::vector<std::uint64_t> candidates;
  bool repeats = false;  // a candidate stands more than once
  bool firstKnown = false;
  bool firstWrote = false;  // the first call wrote the cursor
  std::int32_t (*firstFilter)(std::uint16_t, std::uint64_t) = nullptr;
  std::uint64_t selectionCpu = 0;
  std::uint64_t firstAssigned = 0;
  std::uint64_t firstPos = 0;
  std::uint64_t firstAnswer = 0;
};
AssignedMemo g_assignedMemo;

bool assignedToCtrlObject(std::uint16_t t, std::uint64_t id, bool modulesOnly) {
  std::uint64_t ctrl = parentOf(t, LK_CTRL_TIE, id);
  std::uint16_t k = kindOf(ctrl);
  return k == OK_CTRL_MODULE || (!modulesOnly && k == OK_CTRL_VARIABLE);
}

}  // namespace
}  // namespace talvex::morrin

using namespace talvex::morrin;
namespace rec = talvex::rec;

extern "C" {

uint64_t srv_SetCpuForSelection(uint16_t t, uint64_t cpu) {
  MORRIN_INJECT("srv_SetCpuForSelection", F_SET_CPU);
  (void)t;
  if (kindOf(cpu) != OK_CPU) return answer(RES_NOT_CPU, F_SET_CPU);
  g_selectionCpu = cpu;
  return 0;
}

int32_t srv_NoFilter(uint16_t, uint64_t) { return 1; }

int32_t srv_SelectRealCharts(uint16_t t, uint64_t id) { return realChart(t, id, 0); }
int32_t srv_SelectChartRealJixs(uint16_t t, uint64_t id) { return realChart(t, id, 1); }
int32_t srv_SelectChartRealSfcs(uint16_t t, uint64_t id) { return realChart(t, id, 2); }

int32_t srv_FilterVirtualObjects(uint16_t t, uint64_t id) {
  return kindOf(id) != OK_NONE && !isVirtualObject(t, id);
}

int32_t srv_SelectChartsFromCpu(uint16_t t, uint64_t id) {
  return chartFacts(t, id).kind != 0 && ofSelectionCpu(t, id);
}
int32_t srv_SelectRealChartsFromCpu(uint16_t t, uint64_t id) { return realChart(t, id, 0) && ofSelectionCpu(t, id); }
int32_t srv_SelectRealJixsFromCpu(uint16_t t, uint64_t id) { return realChart(t, id, 1) && ofSelectionCpu(t, id); }
int32_t srv_SelectRealSfcsFromCpu(uint16_t t, uint64_t id) { return realChart(t, id, 2) && ofSelectionCpu(t, id); }

int32_t srv_SelectRealJixObjectsWithPosition(uint16_t t, uint64_t id) {
  return jixObject(kindOf(id)) && !isVirtualObject(t, id);
}
int32_t srv_SelectRealCopiedJixObjectsWithPosition(uint16_t t, uint64_t id) {
  (void)t;
  return jixObject(kindOf(id));
}

int32_t srv_SelectParas(uint16_t, uint64_t id) { return kindOf(id) == OK_PARA; }

int32_t srv_SelectVisibleParas(uint16_t t, uint64_t id) {
  const void* pt = paraTypeOf(t, id);
  if (!pt) return 0;
  namespace ptr = rec::para_type;
  // A multi-pin type is visible only while its visible mark is set; any other
  // parameter type is always shown.
  bool multiPin = ptr::multiPin.get(pt) == 1;
  return !multiPin || ptr::visible.get(pt) == 1;
}

int32_t srv_FilterStaticAndDynamicParas(uint16_t, uint64_t id) { return kindOf(id) == OK_PARA; }

int32_t srv_FilterSfcAccesses(uint16_t t, uint64_t id) {
  switch (kindOf(id)) {
    case OK_CONNECTION: {
      const void* c = nullptr;
      if (readRec(t, id, OK_CONNECTION, rec::connection::kSize, &c)) return 0;
      return (rec::connection::connType.get(c) & 0x7F) != SRV_CONN_SFC_ACCESS;
    }
    case OK_IK_CONNECTION:
      return 1;
    default:
      return 0;
  }
}

int32_t srv_SelectAssignedChartsAndCtrlModules(uint16_t t, uint64_t id) {
  return assignedToCtrlObject(t, id, true);
}
int32_t srv_SelectAssignedObjectsAndCtrlObjects(uint16_t t, uint64_t id) {
  return assignedToCtrlObject(t, id, false);
}

uint64_t srv_AssignedObjectsGetWithFilter2(uint16_t t, int32_t mode, uint64_t object,
                                           int32_t (*filter)(uint16_t, uint64_t), void* cursor,
                                           uint64_t* assigned, int32_t flag) {
  MORRIN_INJECT("srv_AssignedObjectsGetWithFilter2", F_ASSIGNED);
  (void)flag;
  if (!cursor || !assigned) return answer(TMS_BAD_ARGUMENT, F_ASSIGNED);
  if (kindOf(object) == OK_NONE) return answer(RES_NOT_FOUND, F_ASSIGNED);
  // The candidates in a fixed order (the object, then its chart's blocks and
  // nested charts); the cursor keeps how many were passed. They are taken
  // once per state of the store, and so is the answer of a first call for a
  // filter: a reader that asks again at every step of its walk pays once.
  AssignedMemo& m = g_assignedMemo;
  const void* store = nullptr;
  std::uint64_t generation = 0;
  quassel_idx_Generation(&store, &generation);
  if (m.store != store || m.generation != generation || m.object != object || m.t != t) {
    m = AssignedMemo{};
    // A control module: the objects tied to it (charts, modules) are its
    // assigned objects. Any other object: itself and its chart's content.
    if (kindOf(object) == OK_CTRL_MODULE) {
      m.candidates = childrenOf(t, LK_CTRL_TIE, object);
    } else {
      m.candidates.push_back(object);
    }
    std::uint64_t body = kindOf(object) == OK_CHART ? bodyOf(t, object) : object;
    if (kindOf(body) == OK_JIX_BODY)
      for (std::uint64_t child : childrenOf(t, LK_CONTENT, body)) {
        std::uint16_t k = kindOf(child);
        if (k == OK_BLOCK) m.candidates.push_back(child);
        if (k == OK_JIX_BODY || k == OK_SFC_BODY) m.candidates.push_back(chartOf(t, child));
      }
    std::vector<std::uint64_t> sorted = m.candidates;
    std::sort(sorted.begin(), sorted.end());
    m.repeats = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    m.store = store;
    m.generation = generation;
    m.object = object;
    m.t = t;
  }
  const std::vector<std::uint64_t>& candidates = m.candidates;
  if (mode == MODE_FIRST && m.firstKnown && m.firstFilter == filter && m.selectionCpu == g_selectionCpu) {
    *assigned = m.firstAssigned;
    if (m.firstWrote) std::memcpy(cursor, &m.firstPos, sizeof m.firstPos);
    return m.firstAnswer;
  }
  std::uint64_t pos = 0;
  if (mode != MODE_FIRST) std::memcpy(&pos, cursor, sizeof pos);
  std::uint64_t taken[2] = {};
  std::size_t takenAt[2] = {};
  std::size_t n = 0;
  for (std::size_t i = static_cast<std::size_t>(pos); i < candidates.size() && n < 2; ++i)
    if (!filter || filter(t, candidates[i])) {
      taken[n] = candidates[i];
      takenAt[n++] = i;
      pos = i + 1;
    }
  std::uint64_t result = 0;
  if (n == 0) {
    *assigned = 0;
    result = answer(mode == MODE_FIRST ? SRV_ASSIGNED_NONE : TMS_LINK_NONE, F_ASSIGNED);
  } else {
    *assigned = taken[0];
    // Whether another one follows decides between 0 and 166; the walk resumes
    // after the one delivered (the first place that candidate holds).
    bool more = n == 2;
    if (more) {
      pos = takenAt[0] + 1;
      if (m.repeats)  // the last place that candidate holds, as the full walk gave it
        for (std::size_t i = 0; i < candidates.size(); ++i)
          if (candidates[i] == taken[0]) pos = i + 1;
    }
    std::memcpy(cursor, &pos, sizeof pos);
    result = more ? 0 : answer(RES_LAST_ITEM, F_ASSIGNED);
  }
  if (mode == MODE_FIRST) {
    m.firstKnown = true;
    m.firstFilter = filter;
    m.selectionCpu = g_selectionCpu;
    m.firstAssigned = *assigned;
    m.firstWrote = n > 0;
    if (n > 0) m.firstPos = pos;
    m.firstAnswer = result;
  }
  return result;
}

}  // extern "C"
