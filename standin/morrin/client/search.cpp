// The server's object search: the objects of a kind in a program.
#include "quassel.h"
#include "morrin/core/id_vectors.h"
#include "morrin/client/search.h"

#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/block.h"
#include "records/chart.h"

namespace talvex::morrin {

namespace {
enum : std::int32_t { F_SEARCH = 0xE08C0 };

bool real(std::uint16_t t, std::uint64_t id) {
  const void* r = nullptr;
  if (kindOf(id) == OK_BLOCK) return readRec(t, id, OK_BLOCK, rec::block::kSize, &r) == 0 && !rec::block::marker.get(r);
  if (kindOf(id) == OK_CHART) return readRec(t, id, OK_CHART, rec::chart::kSize, &r) == 0 && !rec::chart::virtualFlag.get(r);
  return true;
}
}  // namespace

extern "C" {

uint64_t srv_ObjectsSearch(uint16_t t, uint64_t program, int32_t kind, int32_t scope, int32_t limit, void* ids) {
  MORRIN_INJECT("srv_ObjectsSearch", F_SEARCH);
  if (!ids) return answer(TMS_BAD_ARGUMENT, F_SEARCH);
  std::uint16_t programKind = OK_NONE;
  if (std::uint32_t e = kindGet(program, &programKind)) return answer(e, F_SEARCH);
  if (programKind != OK_PROGRAM) return answer(RES_WRONG_KIND, F_SEARCH);
  if (kind < 0 || kind > 0xFFFF) return answer(RES_INVALID_VALUE, F_SEARCH);
  std::vector<std::uint64_t> found;
  if (kind == OK_PROGRAM) {
    found.push_back(program);
  } else {
    std::uint8_t cursor[8] = {};
    std::uint64_t id = 0;
    // Only the walk's end ends the search: a failed step or a failed read
    // of a found object fails it, never "nothing more".
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint32_t e = eid(tms_ObjectsGet(t, mode, program, static_cast<std::uint16_t>(kind), cursor, &id));
      if (e == RES_NO_ITEM) break;
      if (e) return answer(e, F_SEARCH);
      if (scope == 1) {
        FailureScope reads;
        bool take = real(t, id);
        if (reads.failure()) return answer(reads.failure(), F_SEARCH);
        if (!take) continue;
      }
      found.push_back(id);
      if (limit > 0 && found.size() == static_cast<std::size_t>(limit)) break;
    }
  }
  return answer(appendIds(static_cast<SrvIdVector*>(ids), found), F_SEARCH);
}

}  // extern "C"

}  // namespace talvex::morrin
