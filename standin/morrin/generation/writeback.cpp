// What a code generation writes back, on the server's side: the forcing
// selection of pooled parameters and the services of the upload.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/generation/writeback.h"
#include "morrin/generation/y5.h"
#include "quassel/load_objects.h"

#include <cstring>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/para.h"
#include "records/y5_db_elem.h"

namespace talvex::morrin {
namespace {

// F_MAPPING_LOAD is set by hand, leaving out 0xE9A41, and F_PARA_CHANGED counts on from it to
// 0xE9A43.
enum : std::int32_t { F_FORCE_ENABLE = 0xE9A40, F_MAPPING_LOAD = 0xE9A42, F_PARA_CHANGED };

// Whether a parameter or any of its elements has a change counter not 0.
std::uint32_t paraChanged(std::uint16_t t, std::uint64_t para, bool* changed, int depth = 0) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &r)) return e;
  // *changed is set but not cleared here, so the caller has to start with false. The parameter's
  // own counter comes first, which can spare the walk through its elements.
  if (rec::para::changeCount.get(r) != 0) {
    *changed = true;
    return 0;
  }
  // Bounds the recursion if content links form a loop. The top call is depth 0, so a parameter
  // reached at depth 65 with a counter of 0 ends the walk with an error.
  if (depth > 64) return RES_DB_INCONSISTENT;
  std::vector<std::uint64_t> elements;
  if (std::uint32_t e = childrenGet(t, LK_CONTENT, para, &elements)) return e;
  for (std::uint64_t child : elements) {
    if (kindOf(child) != OK_PARA) continue;
    if (std::uint32_t e = paraChanged(t, child, changed, depth + 1)) return e;
    if (*changed) return 0;
  }
  return 0;
}

}  // namespace

extern "C" {

uint64_t srv_SelectParasWithForceEnable(uint16_t t, uint64_t para, int32_t* selected) {
  MORRIN_INJECT("srv_SelectParasWithForceEnable", F_FORCE_ENABLE);
  if (!selected) return answer(TMS_BAD_ARGUMENT, F_FORCE_ENABLE);
  *selected = 0;
  if (kindOf(para) != OK_PARA) return answer(kindOf(para) == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_FORCE_ENABLE);
  std::int32_t enabled = 0;
  std::uint32_t e = eid(srv_AttrGet(t, para, "forceEnable", &enabled));
  // A missing attribute means not selected and is no error. The value has to be exactly 1: an
  // attribute of 2 also gives 0.
  if (e && e != SRV_ATTR_ABSENT) return answer(e, F_FORCE_ENABLE);
  *selected = e == 0 && enabled == 1;
  return 0;
}

uint64_t srv_MappingLoad(uint16_t t, uint64_t mapped, int32_t a, int32_t b) {
  MORRIN_INJECT("srv_MappingLoad", F_MAPPING_LOAD);
  if (a < 0 || a > 255 || b < 0 || b > 255) return answer(TMS_BAD_ARGUMENT, F_MAPPING_LOAD);
  const std::uint16_t k = kindOf(mapped);
  if (k == OK_NONE) return answer(RES_NOT_FOUND, F_MAPPING_LOAD);
  // The test by range relies on the kinds from OK_Y5_OB to OK_Y5_DB_ELEMENT standing in a row; a
  // kind numbered between them would be accepted too.
  if (k < OK_Y5_OB || k > OK_Y5_DB_ELEMENT) return answer(RES_WRONG_KIND, F_MAPPING_LOAD);
  // 0 means not given: a falls back to 3, and b to the state chosen from a. For a DB element, a 0
  // and b 7 give it state 3 and its DB state 7, while a 5 and b 0 give both 5. For the other kinds
  // b has no effect.
  const std::int32_t state = a ? a : 3;
  // The state changes and the load-object entry are made through n.t(), and the commit is reached
  // just when each step has worked.
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_MAPPING_LOAD);
  if (std::uint32_t e = eid(srv_StatesSet(n.t(), mapped, state))) return answer(e, F_MAPPING_LOAD);
  std::uint64_t db = 0;
  if (k == OK_Y5_DB_ELEMENT) {
    if (std::uint32_t e = parentGet(n.t(), LK_CONTENT, mapped, &db)) return answer(e, F_MAPPING_LOAD);
    if (db)
      if (std::uint32_t e = eid(srv_StatesSet(n.t(), db, b ? b : state))) return answer(e, F_MAPPING_LOAD);
  }
  // The loaded object (a DB element: its DB) counts among its program's load
  // objects.
  std::uint64_t program = 0;
  const std::uint64_t loaded = db ? db : mapped;
  if (std::uint32_t e = eid(tms_ObjectOwnerGet(n.t(), loaded, &program))) return answer(e, F_MAPPING_LOAD);
  // An owner that is no program gets no load-object entry, yet the states are still committed.
  if (kindOf(program) == OK_PROGRAM)
    if (std::uint32_t e = eid(tms_LoadObjectAdd(n.t(), program, loaded))) return answer(e, F_MAPPING_LOAD);
  return answer(n.commit(), F_MAPPING_LOAD);
}

uint64_t srv_Y5ParaChangedGet(uint16_t t, uint64_t object, int32_t* changed) {
  MORRIN_INJECT("srv_Y5ParaChangedGet", F_PARA_CHANGED);
  if (!changed) return answer(TMS_BAD_ARGUMENT, F_PARA_CHANGED);
  *changed = 0;
  std::uint64_t holder = object;
  std::uint16_t k = kindOf(object);
  // A chart is followed to the object it is replicated to, and the kind is taken again from there,
  // since the branches below go by the holder.
  if (k == OK_CHART) {
    if (std::uint32_t e = eid(srv_ReplicationIdGet(t, object, &holder))) return answer(e, F_PARA_CHANGED);
    k = kindOf(holder);
  }
  bool any = false;
  if (k == OK_PARA) {
    if (std::uint32_t e = paraChanged(t, holder, &any)) return answer(e, F_PARA_CHANGED);
  } else if (k == OK_BLOCK || k == OK_SFC_BODY || k == OK_JIX_BODY) {
    // The parameters of a block, or of every block of a body.
    std::vector<std::uint64_t> children;
    if (std::uint32_t e = childrenGet(t, LK_CONTENT, holder, &children)) return answer(e, F_PARA_CHANGED);
    // Stops at the first change found, as the answer is yes or no.
    for (std::size_t i = 0; i < children.size() && !any; ++i) {
      const std::uint16_t ck = kindOf(children[i]);
      if (ck == OK_PARA) {
        if (std::uint32_t e = paraChanged(t, children[i], &any)) return answer(e, F_PARA_CHANGED);
      } else if (ck == OK_BLOCK && k != OK_BLOCK) {
        std::vector<std::uint64_t> paras;
        if (std::uint32_t e = childrenGet(t, LK_CONTENT, children[i], &paras)) return answer(e, F_PARA_CHANGED);
        for (std::uint64_t p : paras) {
          if (kindOf(p) != OK_PARA) continue;
          if (std::uint32_t e = paraChanged(t, p, &any)) return answer(e, F_PARA_CHANGED);
          if (any) break;
        }
      }
    }
  } else {
    return answer(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_PARA_CHANGED);
  }
  *changed = any ? 1 : 0;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
