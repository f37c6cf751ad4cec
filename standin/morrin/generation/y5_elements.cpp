// What the generator's DB element iterator asks of the server: where a
// parameter lies in its DB, the end of a chain of passed-on inputs, the
// element filters, the repair of a pool-DB element, the load list of a DB and
// the steps and transitions of an SFC sequence.
#include "quassel.h"
#include "morrin/generation/loading.h"
#include "morrin/generation/y5_elements.h"
#include "morrin/generation/y5_walks.h"
#include "morrin/runtime/mapping.h"
#include "morrin/core/connection_reads.h"
#include "morrin/core/conn_types.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "morrin/core/id_table.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "quassel/index.h"
#include "quassel/read_generation.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/y5_db.h"
#include "records/y5_db_elem.h"
#include "morrin/generation/y5_model.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t {
  F_PARA_OFFSET = 0xE7380,
  F_PASSED_ON,
  F_RECOVER,
  F_LOAD_ADD,
  F_LOAD_AVAIL,
  F_LOAD_NEXT,
  F_STEPS,
  F_TRANSITIONS,
  F_STEP_INDEX,
  F_TRANSITION_INDEX,
  F_OPERATION_PARA,
};
// Among the function ids of the SFC generator's readers (sfc/sfc_gen.cpp).
enum : std::int32_t { F_STRUCT_LENGTH = 0xE7A50 };

// The cursor of the load-list walk (one walk at a time).
alignas(8) thread_local std::uint8_t g_loadCursor[TMS_KEY_CURSOR];

const void* elementRecord(std::uint16_t t, std::uint64_t id) {
  const void* r = nullptr;
  if (kindOf(id) != OK_Y5_DB_ELEMENT) return nullptr;
  if (std::uint32_t e = readRec(t, id, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &r)) {
    noteFailure(e);
    return nullptr;
  }
  return r;
}

// The steps or transitions below an SFC structure element in sequence order:
// branches are entered, steps and transitions are not.
// *nested (when given) is set when a sequence lies below another.
std::uint32_t collect(std::uint16_t t, std::uint64_t parent, std::uint16_t kind, std::vector<std::uint64_t>* out,
                      int depth, bool* nested = nullptr) {
  if (depth > 64) return RES_DB_INCONSISTENT;
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, parent, &children)) return e;
  for (std::uint64_t c : children) {
    std::uint16_t k = kindOf(c);
    if (k == kind) out->push_back(c);
    if (k == OK_STEP || k == OK_TRANSITION || k == OK_SEQ_TRIGGER) continue;
    if (k == OK_SEQ && nested) *nested = true;
    if (std::uint32_t e = collect(t, c, kind, out, depth + 1, nested)) return e;
  }
  return 0;
}

// The top-level sequence an SFC element lies in.
std::uint32_t sequenceOf(std::uint16_t t, std::uint64_t element, std::uint64_t* sequence) {
  std::uint64_t at = element;
  for (int i = 0; i < 64; ++i) {
    std::uint64_t parent = 0;
    if (std::uint32_t e = parentGet(t, LK_ELEMENT, at, &parent)) return e;
    if (!parent) return RES_NOT_FOUND;
    if (kindOf(parent) == OK_SEQ) {
      *sequence = parent;
      return 0;
    }
    at = parent;
  }
  return RES_DB_INCONSISTENT;
}

std::uint64_t countOf(std::uint16_t t, std::uint64_t sequence, std::uint16_t kind, std::uint16_t* count,
                      std::int32_t fid) {
  if (!count) return fail(TMS_BAD_ARGUMENT, fid);
  *count = 0;
  if (kindOf(sequence) != OK_SEQ && kindOf(sequence) != OK_SFC_BODY) return fail(RES_WRONG_KIND, fid);
  std::vector<std::uint64_t> found;
  if (std::uint32_t e = collect(t, sequence, kind, &found, 0)) return fail(e, fid);
  if (found.size() > 0xFFFF) return fail(RES_INVALID_VALUE, fid);
  *count = static_cast<std::uint16_t>(found.size());
  return 0;
}

// The places of the steps (or transitions) of the last top-level sequence
// asked for, kept while the store's shape is unchanged (they are read from
// links and kinds alone): a walk asks for the place of each step of a
// sequence in turn, and the sequence is listed once for all, into a flat
// table by id. While the shape stands, an element the table holds lies in
// that sequence, and is answered without looking its sequence up, unless a
// sequence lay below it (whose elements have a sequence of their own).
struct KeptIndexes {
  const void* store = nullptr;
  std::uint64_t generation = 0;
  std::uint64_t sequence = 0;
  bool nested = false;
  IdTable<std::uint16_t> indexes;
};
KeptIndexes g_stepIndexes, g_transitionIndexes;

std::uint64_t indexOf(std::uint16_t t, std::uint64_t element, std::uint16_t kind, std::uint16_t* index,
                      std::int32_t fid) {
  if (!index) return fail(TMS_BAD_ARGUMENT, fid);
  *index = 0;
  if (kindOf(element) != kind) return fail(RES_WRONG_KIND, fid);
  const void* store = nullptr;
  std::uint64_t generation = 0;
  if (std::uint32_t e = quassel_idx_ReadShape(t, &store, &generation)) return fail(e, fid);
  KeptIndexes& k = kind == OK_STEP ? g_stepIndexes : g_transitionIndexes;
  const bool kept = k.sequence && k.store == store && k.generation == generation;
  if (kept && !k.nested)
    if (const std::uint16_t* at = k.indexes.find(element)) {
      *index = *at;
      return 0;
    }
  std::uint64_t sequence = 0;
  if (std::uint32_t e = sequenceOf(t, element, &sequence)) return fail(e, fid);
  KeptIndexes built;
  const IdTable<std::uint16_t>* indexes = &k.indexes;
  if (!(kept && k.sequence == sequence)) {
    std::vector<std::uint64_t> found;
    if (std::uint32_t e = collect(t, sequence, kind, &found, 0, &built.nested)) return fail(e, fid);
    // The first of an element listed twice counts; places past 0xFFFF have no index.
    built.indexes.reserve(std::min<std::size_t>(found.size(), 0x10000));
    for (std::size_t i = 0; i < found.size() && i <= 0xFFFF; ++i) {
      bool made = false;
      std::uint16_t& at = built.indexes.insert(found[i], &made);
      if (made) at = static_cast<std::uint16_t>(i);
    }
    indexes = &built.indexes;
    const void* nowStore = nullptr;
    std::uint64_t now = 0;
    quassel_idx_ShapeNow(&nowStore, &now);
    if (nowStore == store && now == generation) {
      built.store = store;
      built.generation = generation;
      built.sequence = sequence;
      k = std::move(built);
      indexes = &k.indexes;
    }
  }
  const std::uint16_t* at = indexes->find(element);
  if (!at) return fail(RES_DB_INCONSISTENT, fid);
  *index = *at;
  return 0;
}

}  // namespace

extern "C" {

uint64_t srv_Y5ParaOffsetGet(uint16_t t, uint64_t para, int32_t* dataType, uint16_t* size, uint16_t* offset,
                             uint8_t* bit) {
  MORRIN_INJECT("srv_Y5ParaOffsetGet", F_PARA_OFFSET);
  if (!dataType || !size || !offset || !bit) return fail(TMS_BAD_ARGUMENT, F_PARA_OFFSET);
  *dataType = 0;
  *size = 0;
  *offset = 0;
  *bit = 0;
  // A parameter held by a DB element: the fields of its resource's form 1,
  // read from the first such element and the parameter's type, without the
  // rest of the resource record (DB number, names, additional value) that
  // this call does not deliver.
  if (kindOf(para) == OK_PARA) {
    std::uint64_t element = 0;
    if (std::uint32_t e = eachChild(t, LK_RESOURCE_OWNER, para, [&](std::uint64_t child) {
          if (!element && kindOf(child) == OK_Y5_DB_ELEMENT) element = child;
        }))
      return fail(e, F_PARA_OFFSET);
    if (element) {
      const void* er = nullptr;
      const void* p = nullptr;
      const void* pt = nullptr;
      if (std::uint32_t e = readRec(t, element, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &er))
        return fail(e, F_PARA_OFFSET);
      if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &p)) return fail(e, F_PARA_OFFSET);
      if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &pt))
        return fail(e, F_PARA_OFFSET);
      *dataType = rec::para_type::dataType.get(pt);
      *size = sizeOfType(rec::para_type::dataType.get(pt), rec::para_type::length.get(pt));
      *offset = rec::y5_db_elem::position.get(er);
      *bit = rec::y5_db_elem::bit.get(er);
      return 0;
    }
  }
  std::uint8_t r[SRV_Y5_RESOURCE_SIZE];
  if (std::uint64_t w = srv_Y5ResourceGet(t, para, r, 1); eid(w)) return w;
  std::int32_t form = 0;
  std::memcpy(&form, r + 264, 4);
  if (form != 1) return fail(SRV_NO_Y5_RESOURCE, F_PARA_OFFSET);
  std::memcpy(dataType, r + 268, 4);
  *size = r[282];
  std::memcpy(offset, r + 284, 2);
  *bit = r[286];
  return 0;
}

uint64_t srv_Y5StructLengthGet(uint16_t t, uint64_t para, uint16_t* size) {
  MORRIN_INJECT("srv_Y5StructLengthGet", F_STRUCT_LENGTH);
  if (!size) return fail(TMS_BAD_ARGUMENT, F_STRUCT_LENGTH);
  *size = 0;
  const std::uint16_t k = kindOf(para);
  if (k != OK_PARA) return fail(k == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_STRUCT_LENGTH);
  std::uint32_t begin = UINT32_MAX, end = 0;
  std::vector<std::uint64_t> todo = childrenOf(t, LK_CONTENT, para);
  // Elements over LK_CONTENT form a tree; a cycle in a broken store ends the walk.
  for (std::size_t visited = 0; !todo.empty(); ++visited) {
    if (visited > 0xFFFF) return fail(RES_DB_INCONSISTENT, F_STRUCT_LENGTH);
    const std::uint64_t element = todo.back();
    todo.pop_back();
    if (kindOf(element) != OK_PARA) continue;
    std::vector<std::uint64_t> inner = childrenOf(t, LK_CONTENT, element);
    todo.insert(todo.end(), inner.begin(), inner.end());
    std::int32_t dataType = 0;
    std::uint16_t bytes = 0, offset = 0;
    std::uint8_t bit = 0;
    std::uint64_t w = srv_Y5ParaOffsetGet(t, element, &dataType, &bytes, &offset, &bit);
    if (eid(w) == SRV_NO_Y5_RESOURCE) continue;
    if (eid(w)) return w;
    begin = std::min<std::uint32_t>(begin, offset);
    end = std::max<std::uint32_t>(end, offset + std::max<std::uint32_t>(bytes, 1));
  }
  if (begin == UINT32_MAX) return fail(SRV_NO_Y5_RESOURCE, F_STRUCT_LENGTH);
  if (end - begin > 0xFFFF) return fail(RES_DB_INCONSISTENT, F_STRUCT_LENGTH);
  *size = static_cast<std::uint16_t>(end - begin);
  return 0;
}

uint64_t srv_RootIdOfPassedOnInVarOrInOutVarGet(uint16_t t, uint64_t para, uint64_t* root) {
  MORRIN_INJECT("srv_RootIdOfPassedOnInVarOrInOutVarGet", F_PASSED_ON);
  if (!root) return fail(TMS_BAD_ARGUMENT, F_PASSED_ON);
  *root = 0;
  if (kindOf(para) != OK_PARA) return fail(kindOf(para) == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_PASSED_ON);
  std::uint64_t at = para;
  // A chain longer than the store could hold is a cycle.
  for (int i = 0; i < 4096; ++i) {
    std::uint64_t source = 0;
    std::uint32_t e = eid(srv_ConnectingSourceGet(t, at, &source, nullptr));
    if (e == SRV_NO_CONNECTION || (!e && (source == 0 || source == at))) break;
    if (e) return fail(e, F_PASSED_ON);
    // Passed on: the source is an input or in/out of a chart's interface.
    std::uint64_t owner = parentOf(t, LK_CONTENT, source);
    std::uint16_t ownerKind = kindOf(owner);
    if (ownerKind != OK_JIX_BODY && ownerKind != OK_SFC_BODY) break;
    const void* p = nullptr;
    const void* pt = nullptr;
    if (std::uint32_t x = readRec(t, source, OK_PARA, rec::para::kSize, &p)) return fail(x, F_PASSED_ON);
    if (std::uint32_t x = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &pt))
      return fail(x, F_PASSED_ON);
    std::uint8_t direction = rec::para_type::direction.get(pt);
    if (direction != 1 && direction != 3) break;
    at = source;
  }
  *root = at;
  return 0;
}

int32_t srv_FilterNotOccupiedY5DbElems(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    const void* r = elementRecord(t, id);
    if (!r) return false;
    std::uint64_t db = 0;
    if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, id, &db))) {
      noteFailure(e);
      return false;
    }
    const void* d = nullptr;
    if (kindOf(db) != OK_Y5_DB || readRec(t, db, OK_Y5_DB, rec::y5_db::kSize, &d)) return true;
    return rec::y5_db::dbKind.get(d) != 2 || rec::y5_db_elem::occupied.get(r) == 1;
  });
}

int32_t srv_SelectNewAndAlteredAndDeletedY5DbElems(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    const void* r = elementRecord(t, id);
    if (!r) return false;
    std::uint8_t state = rec::y5_db_elem::alteration.get(r);
    return state == SRV_Y5_ELEM_NEW || state == SRV_Y5_ELEM_ALTERED || state == SRV_Y5_ELEM_DELETED;
  });
}

uint64_t srv_PoolDbElemRecover(uint16_t t, uint64_t element) {
  MORRIN_INJECT("srv_PoolDbElemRecover", F_RECOVER);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_RECOVER);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), element, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &r))
    return fail(e, F_RECOVER);
  rec::y5_db_elem::occupied.set(r, 0);
  std::uint64_t holder = 0;
  std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_RESOURCE_OWNER, element, &holder));
  if (e && !isNone(e)) return fail(e, F_RECOVER);
  if (std::uint32_t c = n.commit()) return fail(c, F_RECOVER);
  return 0;
}

uint64_t srv_Y5DbLoadListAdd(uint16_t t, uint64_t db, uint64_t element) {
  MORRIN_INJECT("srv_Y5DbLoadListAdd", F_LOAD_ADD);
  if (kindOf(db) != OK_Y5_DB) return fail(RES_WRONG_KIND, F_LOAD_ADD);
  std::uint64_t owner = 0;
  if (kindOf(element) != OK_Y5_DB_ELEMENT || eid(tms_ObjectOwnerGet(t, element, &owner)) || owner != db)
    return fail(RES_INVALID_VALUE, F_LOAD_ADD);
  std::vector<std::uint64_t> listed;
  if (std::uint32_t e = keysGet(t, db, KK_Y5_LOAD_LIST, &listed)) return fail(e, F_LOAD_ADD);
  for (std::uint64_t id : listed)
    if (id == element) return 0;
  char key[16];
  std::snprintf(key, sizeof key, "%010zu", listed.size());
  return fail(eid(tms_KeySet(t, db, KK_Y5_LOAD_LIST, key, element)), F_LOAD_ADD);
}

uint64_t srv_Y5DbLoadListAvail(uint16_t t, uint64_t db, int32_t* flag) {
  MORRIN_INJECT("srv_Y5DbLoadListAvail", F_LOAD_AVAIL);
  if (!flag) return fail(TMS_BAD_ARGUMENT, F_LOAD_AVAIL);
  *flag = 0;
  if (kindOf(db) != OK_Y5_DB) return fail(RES_WRONG_KIND, F_LOAD_AVAIL);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::uint64_t first = 0;
  std::uint32_t e = eid(tms_KeyNext(t, MODE_FIRST, db, KK_Y5_LOAD_LIST, "", cursor, nullptr, &first));
  if (e != TMS_KEY_END && e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return fail(e, F_LOAD_AVAIL);
  if (e != TMS_KEY_END) {
    *flag = 1;
    return 0;
  }
  // The DB load list of the DB's program (srv_Y5DbLoadListSet) covers every
  // DB of the program.
  std::uint64_t program = 0;
  if (std::uint32_t o = eid(tms_ObjectOwnerGet(t, db, &program))) return fail(o, F_LOAD_AVAIL);
  if (kindOf(program) != OK_PROGRAM) return 0;
  std::uint64_t mark = 0;
  e = eid(tms_KeyFind(t, program, SRV_KK_Y5_DB_LOAD_LIST, SRV_Y5_DB_LOAD_LIST_MARK, nullptr, &mark));
  if (e == TMS_KEY_NOT_FOUND) return 0;
  if (e) return fail(e, F_LOAD_AVAIL);
  *flag = 1;
  return 0;
}

uint64_t srv_Y5DbLoadListAllDbEleGet(uint16_t t, int32_t mode, uint64_t db, TmsFilter filter, uint64_t* element) {
  MORRIN_INJECT("srv_Y5DbLoadListAllDbEleGet", F_LOAD_NEXT);
  if (!element) return fail(TMS_BAD_ARGUMENT, F_LOAD_NEXT);
  *element = 0;
  if (kindOf(db) != OK_Y5_DB) return fail(RES_WRONG_KIND, F_LOAD_NEXT);
  if (mode == MODE_FIRST) std::memset(g_loadCursor, 0, sizeof g_loadCursor);
  return tms_KeyNextWithFilter(t, mode, db, KK_Y5_LOAD_LIST, "", filter, g_loadCursor, nullptr, element);
}

uint64_t srv_Y5SfcOperationParaOffsetGet(uint16_t t, uint64_t base, int32_t row, uint16_t* number,
                                         int32_t* dataType, uint8_t* length, uint16_t* offset, uint8_t* bit) {
  MORRIN_INJECT("srv_Y5SfcOperationParaOffsetGet", F_OPERATION_PARA);
  if (!number || !dataType || !length || !offset || !bit) return fail(TMS_BAD_ARGUMENT, F_OPERATION_PARA);
  *number = 0;
  *dataType = 0;
  *length = 0;
  *offset = 0;
  *bit = 0;
  const std::uint16_t k = kindOf(base);
  if (k != OK_SFC_BODY && k != OK_BLOCK) return fail(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_OPERATION_PARA);
  if (row < 0 || row > 109) return fail(RES_INVALID_VALUE, F_OPERATION_PARA);
  SrvMappingResults m;
  if (std::uint64_t r = srv_MappingResultsGet(t, base, &m, 0); eid(r)) return r;
  if (!m.mapped) return fail(SRV_NO_Y5_RESOURCE, F_OPERATION_PARA);
  *number = k == OK_SFC_BODY ? m.part.common.resourceNumber : m.part.common.instanceDbNumber;
  *dataType = 2;
  *length = 2;
  *offset = static_cast<std::uint16_t>(2 * row);
  return 0;
}

uint64_t srv_StepsCount(uint16_t t, uint64_t sequence, uint16_t* count) {
  MORRIN_INJECT("srv_StepsCount", F_STEPS);
  return countOf(t, sequence, OK_STEP, count, F_STEPS);
}

uint64_t srv_TransitionsCount(uint16_t t, uint64_t sequence, uint16_t* count) {
  MORRIN_INJECT("srv_TransitionsCount", F_TRANSITIONS);
  return countOf(t, sequence, OK_TRANSITION, count, F_TRANSITIONS);
}

uint64_t srv_StepIndexGet(uint16_t t, uint64_t step, uint16_t* index) {
  MORRIN_INJECT("srv_StepIndexGet", F_STEP_INDEX);
  return indexOf(t, step, OK_STEP, index, F_STEP_INDEX);
}

uint64_t srv_TransitionIndexGet(uint16_t t, uint64_t transition, uint16_t* index) {
  MORRIN_INJECT("srv_TransitionIndexGet", F_TRANSITION_INDEX);
  return indexOf(t, transition, OK_TRANSITION, index, F_TRANSITION_INDEX);
}

}  // extern "C"

}  // namespace talvex::morrin
