// The data version a program's data keeps, set by a client that brings data
// of another generation.

#include "talvex/platform/server.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/program.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_DATA_VERSION_SET = 0xE1A10 };

std::uint64_t failDataVersion(std::uint32_t e) { return answer(e, F_DATA_VERSION_SET); }

}  // namespace

extern "C" {

uint64_t srv_DataVersionSet(uint16_t t, uint64_t object, uint16_t version) {
  MORRIN_INJECT("srv_DataVersionSet", F_DATA_VERSION_SET);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(object, &k)) return failDataVersion(e);
  std::uint64_t program = object;
  if (k == OK_CPU) {
    if (std::uint64_t r = srv_ReplicationIdGet(t, object, &program); eid(r)) return r;
    k = kindOf(program);
  }
  if (k != OK_PROGRAM) return failDataVersion(RES_NOT_CPU);
  if (version < 1000 || version > 9999) return failDataVersion(RES_INVALID_VALUE);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, program, OK_PROGRAM, rec::program::kSize, &w)) return failDataVersion(e);
  rec::program::dataVersion.set(w, version);
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
