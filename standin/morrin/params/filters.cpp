// Selection filters: predicates over the stored records, handed to the store's
// filtered walks.
#include "quassel.h"
#include "morrin/core/conn_types.h"
#include "morrin/core/filters.h"
#include "morrin/core/selection_held.h"
#include "morrin/control/em.h"
#include "morrin/generation/y5_lists.h"
#include "morrin/params/para_info.h"
#include "morrin/params/para_select.h"
#include "morrin/params/paras.h"
#include "quassel/linked_read.h"
#include "quassel/owned_read.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/further_messages.h"
#include "morrin/core/virtual_facts.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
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

enum : std::int32_t { F_SET_CPU = 0xE0300, F_ASSIGNED, F_SET_PARA };

// The selection CPU. It is a criterion, not database content: readers set it
// in their read transactions (where the store takes no writes) before every
// walk that passes a "...FromCpu" filter, so it never has to be rolled back.
alignas(8) thread_local std::uint64_t g_selectionCpu = 0;
// The store and its generation when srv_SetCpuForSelection last found
// g_selectionCpu to be a CPU (null store: not since load). While both are
// unchanged the CPU still is one, so setting it again changes nothing.
struct SelectionChecked {
  const void* store = nullptr;
  std::uint64_t generation = 0;
};
alignas(8) thread_local SelectionChecked g_selectionChecked;
// The parameter criterion, a criterion of the same sort: a name and a value.
struct ParaCriterion {
  bool set = false;
  std::string name;
  std::string value;
};
alignas(8) thread_local ParaCriterion g_selectionPara;

// Each predicate answers 0 with its yes/no in *yes, or the error id of a read
// that failed: a filter then fails the walk instead of skipping the object.

std::uint32_t realChart(std::uint16_t t, std::uint64_t id, std::uint8_t kind, bool* yes) {
  ChartFacts f;
  std::uint32_t e = chartFacts(t, id, &f);
  *yes = !e && f.kind != 0 && !f.isVirtual && (kind == 0 || f.kind == kind);
  return e;
}

// kind: the object's kind where the caller has read it, else OK_NONE.
std::uint32_t ofSelectionCpu(std::uint16_t t, std::uint64_t id, bool* yes, std::uint16_t kind = OK_NONE) {
  *yes = false;
  if (g_selectionCpu == 0) return 0;
  std::uint64_t cpu = 0;
  std::uint32_t e = kind == OK_NONE ? cpuGet(t, id, &cpu) : cpuOfKindGet(t, id, kind, &cpu);
  *yes = !e && cpu == g_selectionCpu;
  return e;
}

std::uint32_t isVirtualObject(std::uint16_t t, std::uint64_t id, bool* yes) {
  *yes = false;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return e;
  return isVirtualOfKind(t, id, k, yes);
}

bool jixObject(std::uint16_t kind) {
  return kind == OK_BLOCK || kind == OK_JIX_BODY || kind == OK_TEXT_BLOCK;
}

// The parameter type of a parameter, or null when it is none.
std::uint32_t paraTypeOf(std::uint16_t t, std::uint64_t para, const void** type) {
  *type = nullptr;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(para, &k)) return e;
  if (k != OK_PARA) return 0;
  const void* p = nullptr;
  if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &p)) return e == RES_NOT_FOUND ? 0 : e;
  std::uint64_t typeId = rec::para::paraTypeId.get(p);
  if (std::uint32_t e = kindGet(typeId, &k)) return e;
  if (k != OK_PARA_TYPE) return 0;
  std::uint32_t e = readRec(t, typeId, OK_PARA_TYPE, rec::para_type::kSize, type);
  if (e == RES_DB_INCONSISTENT) return 0;
  return e;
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

std::uint32_t assignedToCtrlObject(std::uint16_t t, std::uint64_t id, bool modulesOnly, bool* yes) {
  *yes = false;
  std::uint64_t ctrl = 0;
  if (std::uint32_t e = parentGet(t, LK_CTRL_TIE, id, &ctrl)) return e;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(ctrl, &k)) return e;
  *yes = k == OK_CTRL_MODULE || (!modulesOnly && (k == OK_CTRL_VARIABLE || k == OK_MESSAGE));
  return 0;
}

std::int32_t kindFilter(std::uint64_t id, bool (*take)(std::uint16_t)) {
  std::uint16_t k = OK_NONE;
  std::uint32_t e = kindGet(id, &k);
  return filterAnswer(e, !e && take(k));
}

// The CPU of the charts of one owner, kept while the store is unchanged (its
// generation grows with every change, undo included, and differs between
// stores): a chart is neither a program nor a CPU, so its CPU follows from
// its owner's chain alone, and the charts a CPU's walk passes share their
// owner.
struct OwnerCpu {
  const void* store = nullptr;
  std::uint64_t generation = 0;
  std::uint64_t owner = 0;
  std::uint64_t cpu = 0;
};
OwnerCpu g_ownerCpu;

// The two charts a real-chart filter of the selection CPU took last (a walk
// step that tells the last item looks one item ahead), each with the record
// it read, the transaction it read it in and the store's state then (null
// store: none). Valid only while the store is unchanged: a change of it
// (write, undo, abort, reload, another store) may move or alter the record.
struct TakenChart {
  const void* store = nullptr;
  std::uint64_t generation = 0;
  std::uint16_t t = 0;
  std::uint64_t id = 0;
  const void* record = nullptr;
};
TakenChart g_takenCharts[2];
unsigned g_takenNext = 0;  // the entry the next take overwrites

// The answer of a real-chart filter of the selection CPU whose read of the
// chart failed. As readRec: no chart (or none at all) is no real chart; a
// failed read (a short record included) is noted and fails the filter.
__attribute__((noinline)) std::int32_t chartReadFailed(std::uint32_t e) {
  if (!isNone(e) && e != RES_WRONG_KIND) noteFailure(e);
  if (e == RES_NOT_FOUND || e == RES_WRONG_KIND) return TMS_FILTER_SKIP;
  return filterAnswer(e, false);
}

// Keeps a chart the filter takes, with its record and the store's state.
inline std::int32_t takeChart(const QuasselGeneration& now, std::uint16_t t, std::uint64_t id, const void* record) {
  g_takenCharts[g_takenNext] = TakenChart{now.store, now.generation, t, id, record};
  g_takenNext ^= 1;
  return TMS_FILTER_TAKE;
}

// The rest of the filter for a real chart whose owner has no kept CPU: the
// CPU looked up, and kept for the owner when the store did not change
// meanwhile (now: the store's state before the look-up).
__attribute__((noinline)) std::int32_t realChartOfOtherOwner(std::uint16_t t, std::uint64_t id, const void* record,
                                                             std::uint64_t owner, QuasselGeneration now) {
  std::uint64_t cpu = 0;
  if (std::uint32_t e = cpuOfKindGet(t, id, OK_CHART, &cpu)) return filterAnswer(e, false);
  const QuasselGeneration after = quassel_idx_GenerationNow();
  if (owner && after.store == now.store && after.generation == now.generation)
    g_ownerCpu = OwnerCpu{after.store, after.generation, owner, cpu};
  if (cpu != g_selectionCpu) return TMS_FILTER_SKIP;
  return takeChart(after, t, id, record);
}

// The filter of the real charts (of kind, 0: any) of the selection CPU: the
// chart's record and its owner in one read, the CPU from the owner's kept
// answer where it holds. A chart it takes is kept with its record for
// srv_TakenChartRecord.
[[gnu::always_inline]] inline std::int32_t realChartOfSelectionCpu(std::uint16_t t, std::uint64_t id,
                                                                   std::uint8_t kind) {
  // The read sets both outputs first thing.
  const void* c;
  std::uint64_t owner;
  if (std::uint32_t e = eid(tms_ObjectReadCheckedWithOwner(t, id, OK_CHART, rec::chart::kSize, &c, &owner)))
    return chartReadFailed(e);
  const std::uint8_t k = rec::chart::chartKind.get(c);
  if (k == 0 || rec::chart::virtualFlag.get(c) != 0 || (kind != 0 && k != kind)) return TMS_FILTER_SKIP;
  if (g_selectionCpu == 0) return TMS_FILTER_SKIP;
  const QuasselGeneration now = quassel_idx_GenerationNow();
  const OwnerCpu& memo = g_ownerCpu;
  if (!(owner && memo.owner == owner && memo.store == now.store && memo.generation == now.generation))
    return realChartOfOtherOwner(t, id, c, owner, now);
  if (memo.cpu != g_selectionCpu) return TMS_FILTER_SKIP;
  return takeChart(now, t, id, c);
}

std::int32_t realChartFilter(std::uint16_t t, std::uint64_t id, std::uint8_t kind) {
  bool yes = false;
  std::uint32_t e = realChart(t, id, kind, &yes);
  return filterAnswer(e, yes);
}

std::int32_t jixObjectFilter(std::uint16_t t, std::uint64_t id, bool realOnly) {
  std::uint16_t k = OK_NONE;
  if (!realOnly) {
    if (std::uint32_t e = kindGet(id, &k)) return filterAnswer(e, false);
    return jixObject(k) ? TMS_FILTER_TAKE : TMS_FILTER_SKIP;
  }
  // Most objects are blocks: the kind and a block's record in one store call.
  const void* r = nullptr;
  std::uint32_t e = kindRecordGet(t, id, OK_BLOCK, rec::block::kSize, &k, &r);
  if (e && k == OK_NONE) return filterAnswer(e, false);  // the kind look-up failed
  if (!jixObject(k)) return TMS_FILTER_SKIP;
  if (k == OK_BLOCK) {
    // As isVirtualOfKind takes readRec's answer: a read that finds no block
    // is no virtual one; any other failure fails the filter.
    if (e) return filterAnswer(e == RES_NOT_FOUND ? 0 : e, true);
    return filterAnswer(0, rec::block::marker.get(r) == 0);
  }
  bool isVirtual = false;
  e = isVirtualOfKind(t, id, k, &isVirtual);  // the kind is known
  return filterAnswer(e, !isVirtual);
}

}  // namespace

extern "C" {

uint64_t srv_SetCpuForSelection(uint16_t t, uint64_t cpu) {
  MORRIN_INJECT("srv_SetCpuForSelection", F_SET_CPU);
  (void)t;
  if (kindOf(cpu) != OK_CPU) return answer(RES_NOT_CPU, F_SET_CPU);
  // A walk sets the same CPU before each of its steps: only a change of it
  // makes the store's walks drop what they kept from a filter.
  if (g_selectionCpu != cpu) quassel_idx_FilterCriteriaChanged();
  g_selectionCpu = cpu;
  quassel_idx_GenerationRead(&g_selectionChecked.store, &g_selectionChecked.generation);
  return 0;
}

int32_t srv_TakenChartRecord(uint16_t t, uint64_t chart, const void** record) {
  if (!record) return 0;
  *record = nullptr;
  if (chart == 0) return 0;
  // The store's state read inline (asked of the store only before any
  // database is made).
  const QuasselGeneration now = quassel_idx_GenerationNow();
  for (const TakenChart& taken : g_takenCharts) {
    if (taken.id == chart && taken.t == t && taken.store == now.store && taken.generation == now.generation) {
      *record = taken.record;
      return 1;
    }
  }
  return 0;
}

int32_t srv_SelectionCpuHeld(uint64_t cpu) {
  if (cpu == 0 || cpu != g_selectionCpu || !g_selectionChecked.store) return 0;
  const QuasselGeneration now = quassel_idx_GenerationNow();
  return now.store == g_selectionChecked.store && now.generation == g_selectionChecked.generation ? 1 : 0;
}

uint64_t srv_SetParaNameAndValueForSelection(uint16_t t, SrvSelectionText name, SrvSelectionText value) {
  MORRIN_INJECT("srv_SetParaNameAndValueForSelection", F_SET_PARA);
  (void)t;
  name.text[256] = '\0';
  value.text[256] = '\0';
  if (!name.text[0]) return answer(RES_INVALID_VALUE, F_SET_PARA);
  quassel_idx_FilterCriteriaChanged();
  g_selectionPara.set = true;
  g_selectionPara.name = name.text;
  g_selectionPara.value = value.text;
  return 0;
}

int32_t srv_SelectRealBlocksWithSpecifiedValueForSpecifiedPara(uint16_t t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return filterAnswer(e, false);
  if (k != OK_BLOCK || !g_selectionPara.set) return TMS_FILTER_SKIP;
  bool isVirtual = false;
  if (std::uint32_t e = isVirtualObject(t, id, &isVirtual)) return filterAnswer(e, false);
  if (isVirtual) return TMS_FILTER_SKIP;
  std::uint64_t para = 0;
  std::uint32_t e = eid(srv_ParaIdGet(t, g_selectionPara.name.c_str(), id, 0, &para));
  if (e == SRV_NOT_FOUND) return TMS_FILTER_SKIP;
  if (e) return filterAnswer(e, false);
  std::vector<std::uint8_t> attributes(SRV_PARA_ATTRIBUTES_SIZE);
  if (std::uint32_t pe = eid(srv_ParaGet(t, para, attributes.data()))) return filterAnswer(pe, false);
  char shown[258] = {};
  rec::para_attributes::valueText.get(attributes.data(), shown, sizeof shown);
  return filterAnswer(0, g_selectionPara.value == shown);
}

int32_t srv_NoFilter(uint16_t, uint64_t) { return TMS_FILTER_TAKE; }

int32_t srv_SelectRealCharts(uint16_t t, uint64_t id) { return realChartFilter(t, id, 0); }
int32_t srv_SelectChartRealJixs(uint16_t t, uint64_t id) { return realChartFilter(t, id, 1); }
int32_t srv_SelectChartRealSfcs(uint16_t t, uint64_t id) { return realChartFilter(t, id, 2); }

int32_t srv_SelectSfcsFromCpu(uint16_t t, uint64_t id) {
  ChartFacts f;
  std::uint32_t e = chartFacts(t, id, &f);
  bool yes = !e && f.kind == 2;
  if (yes) e = ofSelectionCpu(t, id, &yes);
  return filterAnswer(e, yes);
}

int32_t srv_SelectChartsFromCpu(uint16_t t, uint64_t id) {
  ChartFacts f;
  std::uint32_t e = chartFacts(t, id, &f);
  bool yes = !e && f.kind != 0;
  if (yes) e = ofSelectionCpu(t, id, &yes);
  return filterAnswer(e, yes);
}
int32_t srv_SelectRealChartsFromCpu(uint16_t t, uint64_t id) { return realChartOfSelectionCpu(t, id, 0); }
int32_t srv_SelectRealJixsFromCpu(uint16_t t, uint64_t id) { return realChartOfSelectionCpu(t, id, 1); }
int32_t srv_SelectRealSfcsFromCpu(uint16_t t, uint64_t id) { return realChartOfSelectionCpu(t, id, 2); }

int32_t srv_SelectRealJixObjectsWithPosition(uint16_t t, uint64_t id) { return jixObjectFilter(t, id, true); }
int32_t srv_SelectRealCopiedJixObjectsWithPosition(uint16_t t, uint64_t id) { return jixObjectFilter(t, id, false); }

int32_t srv_SelectParas(uint16_t, uint64_t id) {
  return kindFilter(id, [](std::uint16_t k) { return k == OK_PARA; });
}

int32_t srv_SelectVisibleParas(uint16_t t, uint64_t id) {
  const void* pt = nullptr;
  if (std::uint32_t e = paraTypeOf(t, id, &pt)) return filterAnswer(e, false);
  if (!pt) return TMS_FILTER_SKIP;
  namespace ptr = rec::para_type;
  // A multi-pin type is visible only while its visible mark is set; any other
  // parameter type is always shown.
  bool multiPin = ptr::multiPin.get(pt) == 1;
  return filterAnswer(0, !multiPin || ptr::visible.get(pt) == 1);
}

int32_t srv_SelectOutVars(uint16_t t, uint64_t id) {
  const void* pt = nullptr;
  if (std::uint32_t e = paraTypeOf(t, id, &pt)) return filterAnswer(e, false);
  return filterAnswer(0, pt && rec::para_type::direction.get(pt) == 2);
}

int32_t srv_FilterStaticAndDynamicParas(uint16_t, uint64_t id) {
  return kindFilter(id, [](std::uint16_t k) { return k == OK_PARA; });
}

int32_t srv_FilterSfcAccesses(uint16_t t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return filterAnswer(e, false);
  switch (k) {
    case OK_CONNECTION: {
      const void* c = nullptr;
      std::uint32_t e = readRec(t, id, OK_CONNECTION, rec::connection::kSize, &c);
      if (e) return e == RES_NOT_FOUND || e == RES_DB_INCONSISTENT ? TMS_FILTER_SKIP : filterAnswer(e, false);
      return filterAnswer(0, (rec::connection::connType.get(c) & 0x7F) != SRV_CONN_SFC_ACCESS);
    }
    case OK_IK_CONNECTION:
      return TMS_FILTER_TAKE;
    default:
      return TMS_FILTER_SKIP;
  }
}

int32_t srv_SelectAssignedChartsAndCtrlModules(uint16_t t, uint64_t id) {
  bool yes = false;
  std::uint32_t e = assignedToCtrlObject(t, id, true, &yes);
  return filterAnswer(e, yes);
}
int32_t srv_SelectAssignedObjectsAndCtrlObjects(uint16_t t, uint64_t id) {
  bool yes = false;
  std::uint32_t e = assignedToCtrlObject(t, id, false, &yes);
  return filterAnswer(e, yes);
}

uint64_t srv_AssignedObjectsGetWithFilter2(uint16_t t, int32_t mode, uint64_t object,
                                           int32_t (*filter)(uint16_t, uint64_t), void* cursor,
                                           uint64_t* assigned, int32_t flag) {
  MORRIN_INJECT("srv_AssignedObjectsGetWithFilter2", F_ASSIGNED);
  (void)flag;
  if (!cursor || !assigned) return answer(TMS_BAD_ARGUMENT, F_ASSIGNED);
  std::uint16_t objectKind = OK_NONE;
  if (std::uint32_t e = kindGet(object, &objectKind)) return answer(e, F_ASSIGNED, 2);
  if (objectKind == OK_NONE) return answer(RES_NOT_FOUND, F_ASSIGNED);
  // The candidates in a fixed order (the object, then its chart's blocks and
  // nested charts); the cursor keeps how many were passed. They are taken
  // once per state of the store, and so is the answer of a first call for a
  // filter: a reader that asks again at every step of its walk pays once. A
  // failed read is answered and nothing of it is kept.
  AssignedMemo& m = g_assignedMemo;
  const void* store = nullptr;
  std::uint64_t generation = 0;
  quassel_idx_GenerationRead(&store, &generation);
  if (m.store != store || m.generation != generation || m.object != object || m.t != t) {
    // The list is built again into the room the last one had: a reader that
    // goes from chart to chart allocates nothing once the room suffices.
    std::vector<std::uint64_t> candidates = std::move(m.candidates);
    candidates.clear();
    m = AssignedMemo{};
    // A control module: the objects tied to it (charts, modules) are its
    // assigned objects. Any other object: itself and its chart's content.
    if (objectKind == OK_CTRL_MODULE || objectKind == OK_MESSAGE) {
      if (std::uint32_t e = childrenGet(t, LK_CTRL_TIE, object, &candidates)) return answer(e, F_ASSIGNED, 2);
      std::uint64_t further = 0;  // a message tied as a further message of a chart object
      if (objectKind == OK_MESSAGE)
        if (std::uint32_t e = furtherMessageTieGet(t, object, &further)) return answer(e, F_ASSIGNED, 2);
      if (further) candidates.push_back(further);
    } else if (objectKind == OK_PRIM_EXPR || objectKind == OK_CTRL_VARIABLE) {
      // An operand or pin of SFC logic: the control object it is tied to, then
      // the operands tied to it (sfc_elements.h).
      std::uint64_t tiedTo = 0;
      if (std::uint32_t e = parentGet(t, LK_CTRL_TIE, object, &tiedTo)) return answer(e, F_ASSIGNED, 2);
      if (tiedTo) candidates.push_back(tiedTo);
      std::vector<std::uint64_t> tied;
      if (std::uint32_t e = childrenGet(t, LK_CTRL_TIE, object, &tied)) return answer(e, F_ASSIGNED, 2);
      candidates.insert(candidates.end(), tied.begin(), tied.end());
    } else {
      candidates.push_back(object);
    }
    std::uint64_t body = object;
    if (objectKind == OK_CHART)
      if (std::uint32_t e = bodyGet(t, object, &body)) return answer(e, F_ASSIGNED, 2);
    std::uint16_t bodyKind = OK_NONE;
    if (std::uint32_t e = kindGet(body, &bodyKind)) return answer(e, F_ASSIGNED, 2);
    if (bodyKind == OK_JIX_BODY) {
      // The body's children are passed as the walk hands them over, without
      // a list of them: each is taken in turn before the next step.
      // A body that is not there has no children (none of them is kept).
      const std::size_t before = candidates.size();
      std::uint8_t walk[16] = {};
      for (std::int32_t step = MODE_FIRST;; step = MODE_NEXT) {
        std::uint64_t child = 0;
        std::uint32_t e = eid(tms_PcLinkNext(t, step, LK_CONTENT, body, walk, &child));
        if (e == TMS_LINK_NONE) break;
        if (e == RES_NOT_FOUND) {
          candidates.resize(before);
          break;
        }
        if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return answer(e, F_ASSIGNED, 2);
        std::uint16_t k = OK_NONE;
        if (std::uint32_t ke = kindGet(child, &k)) return answer(ke, F_ASSIGNED, 2);
        if (k == OK_BLOCK) candidates.push_back(child);
        if (k == OK_JIX_BODY || k == OK_SFC_BODY) {
          std::uint64_t chart = 0;
          if (std::uint32_t ce = chartGet(t, child, &chart)) return answer(ce, F_ASSIGNED, 2);
          candidates.push_back(chart);
        }
        if (e == TMS_LINK_LAST) break;
      }
    }
    m.candidates = std::move(candidates);
    // Whether a candidate stands twice, sorted in a room kept between calls.
    static std::vector<std::uint64_t> sorted;
    sorted.assign(m.candidates.begin(), m.candidates.end());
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
  for (std::size_t i = static_cast<std::size_t>(pos); i < candidates.size() && n < 2; ++i) {
    std::int32_t a = filter ? filter(t, candidates[i]) : TMS_FILTER_TAKE;
    if (a < 0) {
      *assigned = 0;
      return answer(static_cast<std::uint32_t>(-static_cast<std::int64_t>(a)), F_ASSIGNED, 3);
    }
    if (a != TMS_FILTER_SKIP) {
      taken[n] = candidates[i];
      takenAt[n++] = i;
      pos = i + 1;
    }
  }
  std::uint64_t result = 0;
  if (n == 0) {
    *assigned = 0;
    result = answer(mode == MODE_FIRST ? SRV_ASSIGNED_NONE : TMS_LINK_NONE, F_ASSIGNED);
  } else {
    *assigned = taken[0];
    // Whether another one follows decides between 0 and 166; the walk resumes
    // after the one delivered.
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

extern "C" int32_t srv_SelectTextualRefs(uint16_t t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return filterAnswer(e, false);
  std::uint64_t connection = id;
  if (k == OK_PARA) {  // a parameter: whether a textual reference feeds it
    std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, id, &connection));
    if (e) return filterAnswer(isNone(e) ? 0 : e, false);
    k = kindOf(connection);
  }
  if (k != OK_CONNECTION) return TMS_FILTER_SKIP;
  const void* c = nullptr;
  if (std::uint32_t e = readRec(t, connection, OK_CONNECTION, rec::connection::kSize, &c)) return filterAnswer(e, false);
  return filterAnswer(0, (rec::connection::connType.get(c) & 0x7F) == SRV_CONN_TEXTUAL_REF);
}

}  // namespace talvex::morrin
