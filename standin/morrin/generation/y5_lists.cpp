// The report lists' side of a Y5 program: the instance DB filter and the walk
// over the program's numbered objects with a position the server keeps.
#include "quassel.h"
#include "morrin/generation/y5_lists.h"
#include "morrin/runtime/mapping.h"

#include <cstring>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/y5_db.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_OBJECTS_ALL = 0xE9B01, F_REFLIST };

// The key lists of a program's numbered objects, in the order of the walk.
constexpr std::uint16_t kKeyKinds[] = {KK_Y5_DB, KK_Y5_FB, KK_Y5_FC};
constexpr int kKeyKindCount = static_cast<int>(sizeof kKeyKinds / sizeof kKeyKinds[0]);

// The one walk the server keeps: over which program with which filter, the
// key list it is in and the store's cursor within that list.
struct AllWalk {
  bool started = false;
  std::uint64_t program = 0;
  TmsFilter filter = nullptr;
  int list = 0;
  bool listStarted = false;
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
};
alignas(8) thread_local AllWalk g_all;

}  // namespace

extern "C" {

int32_t srv_SelectY5InstanceDbs(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    const void* r = nullptr;
    if (kindOf(id) != OK_Y5_DB || readRec(t, id, OK_Y5_DB, rec::y5_db::kSize, &r)) return false;
    return rec::y5_db::dbKind.get(r) == 0;
  });
}

uint64_t srv_ObjectsGetAllWithFilter(uint16_t t, int32_t mode, uint64_t program, TmsFilter filter, uint64_t* id) {
  MORRIN_INJECT("srv_ObjectsGetAllWithFilter", F_OBJECTS_ALL);
  if (!id || (mode != MODE_FIRST && mode != MODE_NEXT)) return answer(TMS_BAD_ARGUMENT, F_OBJECTS_ALL);
  *id = 0;
  AllWalk& w = g_all;
  if (mode == MODE_FIRST) {
    if (kindOf(program) != OK_PROGRAM) return answer(RES_WRONG_KIND, F_OBJECTS_ALL);
    w = AllWalk{};
    w.started = true;
    w.program = program;
    w.filter = filter;
  } else if (!w.started || w.program != program) {
    return answer(RES_INVALID_VALUE, F_OBJECTS_ALL);
  }
  while (w.list < kKeyKindCount) {
    const std::int32_t step = w.listStarted ? MODE_NEXT : MODE_FIRST;
    std::uint64_t found = 0;
    std::uint64_t r = w.filter ? tms_KeyNextWithFilter(t, step, w.program, kKeyKinds[w.list], "", w.filter, w.cursor,
                                                       nullptr, &found)
                               : tms_KeyNext(t, step, w.program, kKeyKinds[w.list], "", w.cursor, nullptr, &found);
    std::uint32_t e = eid(r);
    w.listStarted = true;
    if (e == 0 || e == TMS_KEY_LAST) {
      if (e == TMS_KEY_LAST) {
        ++w.list;
        w.listStarted = false;
      }
      *id = found;
      return 0;
    }
    if (e != TMS_KEY_NOT_FOUND && e != TMS_KEY_END) return answer(e, F_OBJECTS_ALL);
    ++w.list;
    w.listStarted = false;
  }
  return answer(RES_NO_ITEM, F_OBJECTS_ALL);
}

uint64_t srv_BlockTypeReflistInfoGet(uint16_t t, uint64_t blockType, int32_t* info) {
  MORRIN_INJECT("srv_BlockTypeReflistInfoGet", F_REFLIST);
  if (!info) return answer(TMS_BAD_ARGUMENT, F_REFLIST);
  *info = 0;
  if (kindOf(blockType) != OK_BLOCK_TYPE) return answer(RES_NOT_BLOCK_TYPE, F_REFLIST);
  SrvMappingResults m{};
  if (std::uint32_t e = eid(srv_MappingResultsGet(t, blockType, &m, 0))) return answer(e, F_REFLIST);
  if (m.mapped == 0 || m.mappedObjectId == 0) return answer(SRV_NO_REFLIST, F_REFLIST);
  // The list holds the blocks of the type: its first key tells whether any.
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::uint64_t block = 0;
  std::uint32_t e = eid(tms_KeyNext(t, MODE_FIRST, blockType, KK_BLOCK_OF_TYPE, "", cursor, nullptr, &block));
  if (e == 0 || e == TMS_KEY_LAST) {
    *info = 1;
    return 0;
  }
  if (e == TMS_KEY_NOT_FOUND || e == TMS_KEY_END) return 0;
  return answer(e, F_REFLIST);
}

}  // extern "C"

}  // namespace talvex::morrin
