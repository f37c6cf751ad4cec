// The client's object selection, kept as entry objects in the store, and the
// name selections' criteria and look-ups.
#include "quassel.h"
#include "morrin/runtime/runseq.h"
#include "morrin/client/selection.h"

#include <cstring>
#include <string>
#include <vector>

#include "quassel/index.h"
#include "quassel/walk_ahead.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/block.h"
#include "records/em_para_type.h"
#include "records/equip_prop.h"
#include "records/equip_prop_type.h"
#include "records/chart.h"
#include "records/as_task.h"
#include "records/block_type.h"
#include "records/cpu.h"
#include "records/ctrl_module.h"
#include "records/family.h"
#include "records/hier_element.h"
#include "records/hier_node.h"
#include "records/jix_body.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/program.h"
#include "records/project.h"
#include "records/sfc_body.h"
#include "records/seq.h"
#include "records/seq_trigger.h"
#include "records/step.h"
#include "records/transition.h"
#include "records/watch_list.h"
#include "records/text_block.h"
#include "morrin/client/selection_store.h"
#include "morrin/core/copy_links.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t {
  F_RESET = 0xE0800,
  F_SELECT,
  F_SELECTED_GET,
  F_COPY_LINK,
  F_CRITERIA,
  F_NAME_GET,  // srv_ObjectNameGet, in core/names.cpp
  F_ELEM_CONVERT,
  F_PROJECT_ID,
  F_DESELECT,
};

// An entry: kind (u16) at 0, the selected object at 8, its ordinal at 16, the
// copy the last element-set copy made of it at 24.
constexpr rec::Id kObject{8};
constexpr rec::Id kOrdinal{16};
constexpr rec::Id kCopy{24};
constexpr std::uint32_t kEntrySize = 32;

// Criteria of the name selections. They are set by every selection call right
// before its walk, so they carry nothing from one call to the next.
std::int32_t g_criteriaType = 0;
std::string g_leading;

bool selectable(std::uint16_t kind) {
  switch (kind) {
    case OK_HIER_NODE:
    case OK_CHART:
    case OK_JIX_BODY:
    case OK_SFC_BODY:
    case OK_BLOCK:
    case OK_TEXT_BLOCK:
    case OK_PROJECT:
    case OK_PROC_SEQ_ELEM:
    case OK_PROC_GROUP:
    case OK_GLOBAL_VAR:  // the ends a parameter's signal reaches
    case OK_PROGRAM:
      return true;
    default:
      return false;
  }
}

bool selectionIsVirtual(std::uint16_t t, std::uint64_t id) {
  const void* r = nullptr;
  switch (kindOf(id)) {
    case OK_BLOCK:
      return readRec(t, id, OK_BLOCK, rec::block::kSize, &r) == 0 && rec::block::marker.get(r) != 0;
    case OK_CHART:
      return readRec(t, id, OK_CHART, rec::chart::kSize, &r) == 0 && rec::chart::virtualFlag.get(r) != 0;
    default:
      return false;
  }
}

}  // namespace

std::vector<SelectionEntry> selectionEntries(std::uint16_t t) {
  std::vector<SelectionEntry> out;
  std::uint8_t cursor[8] = {};
  std::uint64_t id = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t walked = eid(tms_ObjectsGet(t, mode, 0, OK_SELECTION_ENTRY, cursor, &id));
    if (walked == RES_NO_ITEM) break;
    if (walked) {  // a failed step: the selection read is cut
      noteFailure(walked);
      break;
    }
    const void* r = nullptr;
    if (std::uint32_t e = eid(tms_ObjectRead(t, id, &r))) {
      if (!isNone(e)) noteFailure(e);
      continue;
    }
    SelectionEntry e{id, kObject.get(r), kOrdinal.get(r), kCopy.get(r)};
    if (kindOf(e.object) == OK_NONE) continue;  // gone with an earlier change
    out.push_back(e);
  }
  return out;
}

std::uint32_t selectionCopySet(std::uint16_t t, std::uint64_t entry, std::uint64_t copy) {
  void* w = nullptr;
  if (std::uint32_t e = eid(tms_ObjectWrite(t, entry, &w))) return e;
  kCopy.set(w, copy);
  return 0;
}

std::uint32_t selectionClear(std::uint16_t t) {
  std::vector<std::uint64_t> ids;
  std::uint8_t cursor[8] = {};
  std::uint64_t id = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t walked = eid(tms_ObjectsGet(t, mode, 0, OK_SELECTION_ENTRY, cursor, &id));
    if (walked == RES_NO_ITEM) break;
    if (walked) return walked;
    ids.push_back(id);
  }
  for (std::uint64_t e : ids)
    if (std::uint32_t err = eid(tms_ObjectDelete(t, e))) return err;
  return 0;
}

extern "C" {

uint64_t srv_ObjectSelectionReset(uint16_t t) {
  MORRIN_INJECT("srv_ObjectSelectionReset", F_RESET);
  return answer(selectionClear(t), F_RESET);
}

uint64_t srv_ObjectSelect(uint16_t t, uint64_t object, uint64_t ordinal, int32_t flags) {
  MORRIN_INJECT("srv_ObjectSelect", F_SELECT);
  (void)flags;
  if (!selectable(kindOf(object))) return answer(SRV_NOT_SELECTABLE, F_SELECT);
  for (const SelectionEntry& e : selectionEntries(t))
    if (e.object == object) return 0;
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_SELECTION_ENTRY, kEntrySize, 0, &id))) return answer(e, F_SELECT);
  void* w = nullptr;
  if (std::uint32_t e = eid(tms_ObjectWrite(t, id, &w))) return answer(e, F_SELECT);
  kObject.set(w, object);
  kOrdinal.set(w, ordinal);
  return 0;
}

uint64_t srv_ObjectDeselect(uint16_t t, uint64_t object) {
  MORRIN_INJECT("srv_ObjectDeselect", F_DESELECT);
  std::vector<SelectionEntry> all;
  {
    FailureScope reading;
    all = selectionEntries(t);
    if (reading.failure()) return answer(reading.failure(), F_DESELECT);
  }
  for (const SelectionEntry& e : all)
    if (e.object == object) return answer(eid(tms_ObjectDelete(t, e.entry)), F_DESELECT);
  return answer(RES_NOT_FOUND, F_DESELECT);
}

uint64_t srv_SelectedObjectsGet(uint16_t t, int32_t mode, uint64_t chart, uint64_t* object, void* cursor) {
  MORRIN_INJECT("srv_SelectedObjectsGet", F_SELECTED_GET);
  (void)chart;
  if (!object || !cursor || (mode != MODE_FIRST && mode != MODE_NEXT)) return answer(TMS_BAD_ARGUMENT, F_SELECTED_GET);
  *object = 0;
  std::uint64_t after = 0;
  if (mode == MODE_NEXT) std::memcpy(&after, cursor, sizeof after);
  std::vector<SelectionEntry> all;
  {
    FailureScope reading;  // a failed read of the selection is answered, not taken as its end
    all = selectionEntries(t);
    if (reading.failure()) return answer(reading.failure(), F_SELECTED_GET, 2);
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].entry <= after) continue;
    *object = all[i].object;
    std::memcpy(cursor, &all[i].entry, sizeof all[i].entry);
    return i + 1 == all.size() ? answer(RES_LAST_ITEM, F_SELECTED_GET) : 0;
  }
  std::uint64_t ended = ~0ull;
  std::memcpy(cursor, &ended, sizeof ended);
  return answer(RES_NO_ITEM, F_SELECTED_GET);
}

uint64_t srv_ObjectCopyLinkGet(uint16_t t, uint64_t object, uint64_t* copy, void* found) {
  MORRIN_INJECT("srv_ObjectCopyLinkGet", F_COPY_LINK);
  auto tell = [&](std::uint64_t made) {
    *copy = kindOf(made) == OK_NONE ? 0 : made;
    std::int32_t yes = *copy ? 1 : 0;
    if (found) std::memcpy(found, &yes, sizeof yes);
  };
  if (!copy) return answer(TMS_BAD_ARGUMENT, F_COPY_LINK);
  tell(0);
  for (const SelectionEntry& e : selectionEntries(t))
    if (e.object == object) {
      tell(e.copy);
      return 0;
    }
  // Else the copy an SFC deep copy or a host chart copy made of it.
  std::uint64_t made = 0;
  if (std::uint32_t e = sfcCopyLinkGet(t, object, &made)) return answer(e, F_COPY_LINK);
  if (!made) return answer(RES_NO_ITEM, F_COPY_LINK);
  tell(made);
  return 0;
}

uint64_t srv_SetSelectionCriteria(uint16_t t, int32_t type, const char* leading) {
  MORRIN_INJECT("srv_SetSelectionCriteria", F_CRITERIA);
  (void)t;
  if (type < 1 || type > 6) return answer(RES_INVALID_VALUE, F_CRITERIA);
  std::size_t n = leading ? strnlen(leading, SRV_OBJECT_NAME_SIZE) : 0;
  if (n >= SRV_OBJECT_NAME_SIZE) return answer(RES_INVALID_VALUE, F_CRITERIA);
  quassel_idx_FilterCriteriaChanged();
  g_criteriaType = type;
  g_leading.assign(leading ? leading : "", n);
  return 0;
}

int32_t srv_SelectRealObjectsWithSpecifiedLeadingChars(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    if (kindOf(id) == OK_NONE || selectionIsVirtual(t, id)) return false;
    if (kindOf(id) == OK_CHART && (g_criteriaType == 3 || g_criteriaType == 4)) {
      const void* r = nullptr;
      if (readRec(t, id, OK_CHART, rec::chart::kSize, &r)) return false;
      if (rec::chart::chartKind.get(r) != (g_criteriaType == 3 ? 1 : 2)) return false;
    }
    char name[SRV_OBJECT_NAME_SIZE] = {};
    std::uint32_t e = eid(srv_ObjectNameGet(t, id, name));
    if (e && !isNone(e) && e != RES_WRONG_KIND) noteFailure(e);
    if (e) return false;
    return std::strncmp(name, g_leading.c_str(), g_leading.size()) == 0;
  });
}

uint64_t srv_ObjectProcSeqElemIdConvert(uint16_t t, uint64_t container, uint64_t* object) {
  MORRIN_INJECT("srv_ObjectProcSeqElemIdConvert", F_ELEM_CONVERT);
  if (!object) return answer(TMS_BAD_ARGUMENT, F_ELEM_CONVERT);
  std::uint64_t target = *object;
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(target, &kind)) return answer(e, F_ELEM_CONVERT);
  if (kind == OK_PROC_SEQ_ELEM) {
    // An element: the object it runs. Its container's walk reads the next
    // elements and what they run next: asked of the store ahead.
    if (container) tms_LinkWalkAhead(target, LK_RUN_SEQ, LK_PROC_SEQ_ELEM);
    std::uint64_t runs = 0;
    if (std::uint32_t e = parentGet(t, LK_PROC_SEQ_ELEM, target, &runs)) return answer(e, F_ELEM_CONVERT);
    if (!runs) return answer(RES_DB_INCONSISTENT, F_ELEM_CONVERT);
    *object = runs;
    return 0;
  }
  if (kind == OK_PROC_GROUP) {
    // A runtime group stands in the run sequence itself: it is its own entry
    // when it lies in the container (directly or in a group below it).
    std::uint64_t up = target;
    for (int depth = 0; up && depth < 64; ++depth) {
      if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, up, &up)) return answer(e, F_ELEM_CONVERT);
      if (container && up == container) return 0;
    }
    return answer(SRV_RUN_ELEM_NOT_IN_CONTAINER, F_ELEM_CONVERT);
  }
  if (kind == OK_CHART) {
    if (std::uint32_t e = bodyGet(t, target, &target)) return answer(e, F_ELEM_CONVERT);
    if (std::uint32_t e = kindGet(target, &kind)) return answer(e, F_ELEM_CONVERT);
  }
  if (kind != OK_BLOCK && kind != OK_SFC_BODY && kind != OK_JIX_BODY) return answer(RES_WRONG_KIND, F_ELEM_CONVERT);
  // The object's own elements (one per task it runs in), each climbed over
  // its containers: the cost follows the object's elements and the depth of
  // the groups, not the size of the task.
  std::vector<std::uint64_t> elements;
  if (std::uint32_t e = childrenGet(t, LK_PROC_SEQ_ELEM, target, &elements)) return answer(e, F_ELEM_CONVERT);
  for (std::uint64_t element : elements) {
    std::uint64_t up = element;
    for (int depth = 0; up && depth < 64; ++depth) {
      if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, up, &up)) return answer(e, F_ELEM_CONVERT);
      if (container && up == container) {
        *object = element;
        return 0;
      }
      std::uint16_t k = OK_NONE;
      if (std::uint32_t e = kindGet(up, &k)) return answer(e, F_ELEM_CONVERT);
      if (k != OK_PROC_GROUP) break;
    }
  }
  return answer(SRV_RUN_ELEM_NOT_IN_CONTAINER, F_ELEM_CONVERT);
}

uint64_t srv_ProjectIdGet(uint16_t t, uint64_t object, uint64_t* project) {
  MORRIN_INJECT("srv_ProjectIdGet", F_PROJECT_ID);
  if (!project) return answer(TMS_BAD_ARGUMENT, F_PROJECT_ID);
  *project = 0;
  if (kindOf(object) == OK_PROJECT) {
    *project = object;
    return 0;
  }
  return dots_RepresentativeIdGet2(t, object, TMS_REPRESENTATIVE_PROJECT, project);
}

}  // extern "C"

}  // namespace talvex::morrin
