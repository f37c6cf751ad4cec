// The mapping objects of a Q2 program: made where the program lacks them,
// reported through srv_MappingResultsGet, and the configuration data set back.
#include "quassel.h"
#include "quassel/counts.h"
#include "morrin/core/filters.h"
#include "talvex/platform/server.h"
#include "morrin/q2/q2_program.h"
#include "morrin/runtime/mapping.h"

#include <cstring>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/q2/q2_store.h"
#include "records/block.h"
#include "records/cpu.h"
#include "records/q2_block_map.h"
#include "records/q2_mapping.h"
#include "records/q2_task_map.h"
#include "records/q2_var_map.h"

namespace talvex::morrin {
namespace {

// srv_Q2ProgramMapsMake creates the maps, and q2MappingFill later finds them again through
// mapOfKind and copies their fields out. srv_Q2ConfigDataInit creates nothing: it needs the
// program's OK_Q2_MAPPING_RESULTS map to exist already. Both exported writers work in a Nested
// transaction and end with its commit.
enum : std::int32_t { F_Q2_MAPS_MAKE = 0xED410, F_Q2_CONFIG_INIT };


// The map of an object of a kind, made (owned by the program) when missing.
std::uint32_t ensureMap(std::uint16_t t, std::uint64_t program, std::uint64_t object, std::uint16_t kind,
                        std::size_t size) {
  std::uint64_t map = 0;
  // Looking first makes a repeated run harmless: a map already there keeps its contents and no
  // second one of its kind is added.
  if (std::uint32_t e = mapOfKind(t, object, kind, &map)) return e;
  if (map) return 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(t, kind, static_cast<std::uint32_t>(size), program, &map))) return e;
  // The program owns the new map, but this link is what ties it to its object. mapOfKind searches
  // over the same link, so without it the next run would find nothing and create another map.
  return eid(tms_PcLinkInsert(t, LK_RESOURCE_OWNER, map, 0, object, 0));
}

// The maps of a run sequence's entries: runtime groups (with their own
// entries) and run-sequence elements with the parameters of the blocks they run.
std::uint32_t sequenceMaps(std::uint16_t t, std::uint64_t program, std::uint64_t container, int depth) {
  // A task starts at depth 0 and each nested group adds one, so depth 64 is still walked and 65
  // fails.
  if (depth > 64) return RES_DB_INCONSISTENT;  // a run sequence that holds itself
  std::vector<std::uint64_t> entries;
  if (std::uint32_t e = childrenGet(t, LK_RUN_SEQ, container, &entries)) return e;
  for (std::uint64_t entry : entries) {
    std::uint16_t k = 0;
    if (std::uint32_t e = kindGet(entry, &k)) return e;
    if (k == OK_PROC_GROUP) {
      if (std::uint32_t e = ensureMap(t, program, entry, OK_KIND_56, rec::q2_var_map::kSize)) return e;
      // Groups may hold groups, so the same walk runs on the entry; a failure further down ends
      // the whole walk.
      if (std::uint32_t e = sequenceMaps(t, program, entry, depth + 1)) return e;
      continue;
    }
    // Entries of other kinds get no map and cause no failure.
    if (k != OK_PROC_SEQ_ELEM) continue;
    if (std::uint32_t e = ensureMap(t, program, entry, OK_Q2_BLOCK_MAP, rec::q2_block_map::kSize)) return e;
    std::uint64_t runs = 0;
    // The parent over LK_PROC_SEQ_ELEM is what the element runs. Unless it is a block, the
    // element's own map is all that is made.
    if (std::uint32_t e = parentGet(t, LK_PROC_SEQ_ELEM, entry, &runs)) return e;
    if (kindOf(runs) != OK_BLOCK) continue;
    std::vector<std::uint64_t> paras;
    if (std::uint32_t e = childrenGet(t, LK_CONTENT, runs, &paras)) return e;
    // A block run by several elements comes by here once for each of them; ensureMap finds the
    // parameter maps from the first pass and leaves them.
    for (std::uint64_t para : paras)
      if (kindOf(para) == OK_PARA)
        if (std::uint32_t e = ensureMap(t, program, para, OK_KIND_56, rec::q2_var_map::kSize)) return e;
  }
  return 0;
}

// The program of a CPU (or a program as given); RES_WRONG_KIND otherwise.
std::uint32_t programFor(std::uint16_t t, std::uint64_t object, std::uint64_t* program) {
  *program = 0;
  std::uint16_t k = 0;
  if (std::uint32_t e = kindGet(object, &k)) return e;
  if (k == OK_PROGRAM) {
    *program = object;
    return 0;
  }
  if (k != OK_CPU) return RES_WRONG_KIND;
  if (std::uint32_t e = eid(srv_ReplicationIdGet(t, object, program))) return e;
  // The id obtained for a CPU is checked as well, so a caller that gets 0 back can rely on having
  // a program.
  return kindOf(*program) == OK_PROGRAM ? 0 : RES_DB_INCONSISTENT;
}

// The type of the value decides how many bytes are written, so it must match the width of the
// result field at that offset. Copying bytes keeps the offset free of alignment demands.
template <typename Field>
void put(SrvMappingResults* m, std::size_t offset, Field value) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(m) + offset, &value, sizeof value);
}

}  // namespace

// A missing map is not an error: the answer is 0 with map 0, so callers must test both. If several
// children have the kind, the first in link order is given.
std::uint32_t mapOfKind(std::uint16_t t, std::uint64_t object, std::uint16_t kind, std::uint64_t* map) {
  *map = 0;
  // Stepped here, not listed: the map is one of a few children, most often
  // looked for where there is none.
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    const std::uint32_t e = eid(tms_PcLinkNext(t, mode, LK_RESOURCE_OWNER, object, cursor, &child));
    // Both codes mean there is no further child, which includes an object without children.
    if (e == TMS_LINK_NONE || e == RES_NOT_FOUND) return 0;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return e;
    std::uint16_t k = 0;
    if (std::uint32_t x = kindGet(child, &k)) return x;
    if (k == kind) {
      *map = child;
      return 0;
    }
    // Checked only after the kind test, since the last child is delivered together with this code.
    if (e == TMS_LINK_LAST) return 0;
  }
}

namespace {

// The kind of Q2 map an object of kind holds (0: none). A store that holds no
// map of that kind at all (a project of Y5 programs only) spares the look for
// one; the store counts the objects of each kind as they come and go.
std::uint16_t q2MapKindOf(std::uint16_t kind) {
  // Must agree with the map kinds sought in q2MappingFill: its count uses the kind given here, and
  // a wrong one could report no maps while the object has one. A block shares the kind of a
  // run-sequence element because its answer comes from such an element's map.
  switch (kind) {
    case OK_PROGRAM: return OK_Q2_MAPPING_RESULTS;
    case OK_AS_TASK: return OK_Q2_TASK_MAP;
    case OK_PROC_SEQ_ELEM: case OK_BLOCK: return OK_Q2_BLOCK_MAP;
    case OK_PROC_GROUP: case OK_PARA: case OK_GLOBAL_VAR: return OK_KIND_56;
    default: return 0;
  }
}

}  // namespace

// Answers 0 with filled false when the kind has no map, the store holds none or this object lacks
// one. In those cases m is not written, and it is never cleared here, so fields not set for a kind
// keep what the caller put there.
std::uint32_t q2MappingFill(std::uint16_t t, std::uint64_t object, std::uint16_t kind, SrvMappingResults* m,
                            bool* filled) {
  *filled = false;
  const std::uint16_t mapKind = q2MapKindOf(kind);
  if (!mapKind) return 0;
  std::int32_t maps = 0;
  // The count covers the whole store, so a number above zero says nothing yet about this object;
  // the search below decides.
  if (std::uint32_t e = eid(tms_ObjectsCount(t, 0, mapKind, &maps))) return e;
  if (maps == 0) return 0;
  std::uint64_t map = 0;
  const void* r = nullptr;
  switch (kind) {
    case OK_PROGRAM:
      if (std::uint32_t e = mapOfKind(t, object, OK_Q2_MAPPING_RESULTS, &map)) return e;
      if (!map) return 0;
      // Only the date is read: a map made shorter keeps its other fields.
      if (std::uint32_t e = readRec(t, map, OK_Q2_MAPPING_RESULTS, rec::q2_mapping::genDate.end(), &r)) return e;
      rec::q2_mapping::genDate.get(r, reinterpret_cast<std::uint8_t*>(m) + SRV_Q2_MAPPING_PROGRAM_STAMP);
      break;
    case OK_AS_TASK: {
      namespace tm = rec::q2_task_map;
      if (std::uint32_t e = mapOfKind(t, object, OK_Q2_TASK_MAP, &map)) return e;
      if (!map) return 0;
      if (std::uint32_t e = readRec(t, map, OK_Q2_TASK_MAP, tm::kSize, &r)) return e;
      put(m, SRV_Q2_MAPPING_TASK_NUMBER, tm::taskNumber.get(r));
      put(m, SRV_Q2_MAPPING_TASK_BP16, tm::bpPart16.get(r));
      put(m, SRV_Q2_MAPPING_TASK_BP32, tm::bpPart32.get(r));
      put(m, SRV_Q2_MAPPING_TASK_VAR16, tm::varPart16.get(r));
      break;
    }
    case OK_PROC_SEQ_ELEM:
      // For an element the two bp1 parts are copied besides the map's id; a block, which uses the
      // same kind of map, gets the id only.
      if (std::uint32_t e = mapOfKind(t, object, OK_Q2_BLOCK_MAP, &map)) return e;
      if (!map) return 0;
      if (std::uint32_t e = readRec(t, map, OK_Q2_BLOCK_MAP, rec::q2_block_map::kSize, &r)) return e;
      put(m, SRV_Q2_MAPPING_ELEMENT_BP16, rec::q2_block_map::bp1Part16.get(r));
      put(m, SRV_Q2_MAPPING_ELEMENT_BP32, rec::q2_block_map::bp1Part32.get(r));
      break;
    case OK_PROC_GROUP:
      if (std::uint32_t e = mapOfKind(t, object, OK_KIND_56, &map)) return e;
      if (!map) return 0;
      if (std::uint32_t e = readRec(t, map, OK_KIND_56, rec::q2_var_map::kSize, &r)) return e;
      put(m, SRV_Q2_MAPPING_GROUP_VAR16, rec::q2_var_map::varPart16.get(r));
      break;
    case OK_PARA:
    case OK_GLOBAL_VAR:
      if (std::uint32_t e = mapOfKind(t, object, OK_KIND_56, &map)) return e;
      if (!map) return 0;
      // Only the map's id is reported for parameters and variables, so the record is not read;
      // varPart16 is given for groups alone.
      break;
    case OK_BLOCK: {
      // The map of the block's first run-sequence element.
      std::uint8_t cursor[16] = {};
      std::uint64_t first = 0;
      // Only the first element is asked for. A block run by three elements reports the first one's
      // map, and if that one has none, nothing is filled even if the others have theirs.
      const std::uint32_t e = eid(tms_PcLinkNext(t, MODE_FIRST, LK_PROC_SEQ_ELEM, object, cursor, &first));
      if (e == TMS_LINK_NONE || e == RES_NOT_FOUND) return 0;
      if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return e;
      if (std::uint32_t x = mapOfKind(t, first, OK_Q2_BLOCK_MAP, &map)) return x;
      if (!map) return 0;
      break;
    }
    default:
      return 0;
  }
  // Reached only with a map in hand, after the reads that could fail, so mapped is never set
  // beside an error.
  m->mapped = 1;
  m->mappedObjectId = map;
  *filled = true;
  return 0;
}

std::uint32_t q2ConfigTextSet(std::uint16_t t, std::uint64_t map, std::uint32_t length, const char* text) {
  // A text of exactly kConfigText bytes is still accepted; one byte more is refused before the
  // record is opened for writing.
  if (length > rec::q2_mapping::kConfigText) return RES_INVALID_VALUE;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, map, OK_Q2_MAPPING_RESULTS, rec::q2_mapping::kSize, &w)) return e;
  std::uint8_t* at = rec::q2_mapping::configText.at(w);
  // The whole field is zeroed first, so a shorter text leaves no tail of a longer one: after eight
  // bytes, writing three leaves the other five zero.
  std::memset(at, 0, rec::q2_mapping::configText.width);
  // With length 0 the text pointer is not used, and the call just empties the field.
  if (length) std::memcpy(at, text, length);
  return 0;
}

std::uint32_t q2ConfigTextGet(std::uint16_t t, std::uint64_t map, std::uint32_t count, char* text) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, map, OK_Q2_MAPPING_RESULTS, rec::q2_mapping::kSize, &r)) return e;
  // Copies the smaller of count and kConfigText and adds no terminator. The caller's buffer must
  // hold that many bytes, and bytes beyond them stay as they were.
  std::memcpy(text, rec::q2_mapping::configText.get(r),
              count < rec::q2_mapping::kConfigText ? count : rec::q2_mapping::kConfigText);
  return 0;
}

extern "C" {

uint64_t srv_Q2ProgramMapsMake(uint16_t t, uint64_t cpu) {
  MORRIN_INJECT("srv_Q2ProgramMapsMake", F_Q2_MAPS_MAKE);
  // Kind, CPU family and program are checked before the nested transaction begins, so a refused
  // CPU leaves nothing to undo.
  std::uint16_t k = 0;
  if (std::uint32_t e = kindGet(cpu, &k)) return answer(e, F_Q2_MAPS_MAKE);
  if (k != OK_CPU) return answer(RES_NOT_CPU, F_Q2_MAPS_MAKE);
  const void* c = nullptr;
  if (std::uint32_t e = readRec(t, cpu, OK_CPU, rec::cpu::kSize, &c)) return answer(e, F_Q2_MAPS_MAKE);
  if (rec::cpu::family.get(c) != CF_Q2) return answer(RES_WRONG_CPU_FAMILY, F_Q2_MAPS_MAKE);
  std::uint64_t program = 0;
  if (std::uint32_t e = programFor(t, cpu, &program)) return answer(e, F_Q2_MAPS_MAKE);
  // From here on the work goes through n.t(), and each failure returns before n.commit() is
  // reached.
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_Q2_MAPS_MAKE);
  // The program is both owner and mapped object of this map, the one srv_Q2ConfigDataInit later
  // looks for.
  if (std::uint32_t e = ensureMap(n.t(), program, program, OK_Q2_MAPPING_RESULTS, rec::q2_mapping::kSize))
    return answer(e, F_Q2_MAPS_MAKE);
  std::vector<std::uint64_t> tasks;
  if (std::uint32_t e = childrenGet(n.t(), LK_RUN_SEQ, program, &tasks)) return answer(e, F_Q2_MAPS_MAKE);
  for (std::uint64_t task : tasks) {
    // Only tasks are followed from the program's run sequence; other entries get no map here.
    if (kindOf(task) != OK_AS_TASK) continue;
    if (std::uint32_t e = ensureMap(n.t(), program, task, OK_Q2_TASK_MAP, rec::q2_task_map::kSize))
      return answer(e, F_Q2_MAPS_MAKE);
    if (std::uint32_t e = sequenceMaps(n.t(), program, task, 0)) return answer(e, F_Q2_MAPS_MAKE);
  }
  // The program's global variables (with or without a symbol).
  alignas(8) std::uint8_t cursor[8] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t variable = 0;
    const std::uint32_t e = eid(tms_ObjectsGet(n.t(), mode, program, OK_GLOBAL_VAR, cursor, &variable));
    if (e == RES_NO_ITEM) break;
    if (e && e != RES_LAST_ITEM) return answer(e, F_Q2_MAPS_MAKE);
    // Done before the check for RES_LAST_ITEM, because that code still delivers a variable;
    // leaving the loop first would skip the last one.
    if (std::uint32_t x = ensureMap(n.t(), program, variable, OK_KIND_56, rec::q2_var_map::kSize))
      return answer(x, F_Q2_MAPS_MAKE);
    if (e == RES_LAST_ITEM) break;
  }
  return answer(n.commit(), F_Q2_MAPS_MAKE);
}

int32_t srv_SelectJixBlockTypes(uint16_t t, uint64_t id) {
  const std::int32_t real = srv_FilterVirtualObjects(t, id);
  // An answer other than take from the first filter is handed on unchanged, which also keeps a
  // failure it may report.
  if (real != TMS_FILTER_TAKE) return real;
  std::uint32_t failure = 0;
  bool take = false;
  if (kindOf(id) == OK_BLOCK) {
    const void* r = nullptr;
    failure = readRec(t, id, OK_BLOCK, rec::block::blockTypeId.end(), &r);
    if (!failure) {
      std::uint16_t k = 0;
      failure = kindGet(rec::block::blockTypeId.get(r), &k);
      // The block is taken only if the object its blockTypeId names is itself an OK_BLOCK_TYPE.
      take = !failure && k == OK_BLOCK_TYPE;
    }
  }
  return filterAnswer(failure, take);
}

uint64_t srv_Q2ConfigDataInit(uint16_t t, uint64_t object, int32_t argument) {
  MORRIN_INJECT("srv_Q2ConfigDataInit", F_Q2_CONFIG_INIT);
  // Asked first so that a missing object answers RES_NOT_FOUND and not the wrong-kind code
  // programFor could give.
  if (kindOf(object) == OK_NONE) return answer(RES_NOT_FOUND, F_Q2_CONFIG_INIT);
  std::uint64_t program = 0, map = 0;
  if (std::uint32_t e = programFor(t, object, &program)) return answer(e, F_Q2_CONFIG_INIT);
  if (std::uint32_t e = mapOfKind(t, program, OK_Q2_MAPPING_RESULTS, &map)) return answer(e, F_Q2_CONFIG_INIT);
  // The map is not made on demand: a program without one fails here, before the transaction
  // begins.
  if (!map) return answer(RES_DB_INCONSISTENT, F_Q2_CONFIG_INIT);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_Q2_CONFIG_INIT);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), map, OK_Q2_MAPPING_RESULTS, rec::q2_mapping::kSize, &w))
    return answer(e, F_Q2_CONFIG_INIT);
  // Only the low 16 bits are kept: 0x12345 is stored as 0x2345 and -1 as 0xFFFF.
  rec::q2_mapping::configWord.set(w, static_cast<std::uint16_t>(argument & 0xFFFF));
  rec::q2_mapping::configValue.set(w, 0);
  // Value and text are emptied together with the new word, so none of the earlier configuration
  // text remains; genDate is not set here.
  std::memset(rec::q2_mapping::configText.at(w), 0, rec::q2_mapping::configText.width);
  return answer(n.commit(), F_Q2_CONFIG_INIT);
}

}  // extern "C"

}  // namespace talvex::morrin
