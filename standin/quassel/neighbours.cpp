// Whether two objects belong to the same CPU.
#include <quassel.h>

#include <talvex/kinds.h>
#include <talvex/results.h>

#include "store.h"

namespace {

constexpr std::int32_t F_NEIGHBOUR = 0xE0730;

// The CPU an object belongs to along its owners (a program's CPU is its
// replication), or 0.
std::uint64_t cpuOf(const talvex::quassel::Store& s, const talvex::quassel::Object* o) {
  for (; o; o = o->owner ? s.find(o->owner) : nullptr) {
    if (o->kind == OK_CPU) return o->id;
    if (o->kind == OK_PROGRAM) return s.inverse(ILK_REPLICATION, o->id);
  }
  return 0;
}

}  // namespace

extern "C" uint64_t tms_NeighbourCheck(uint64_t a, uint64_t b) {
  const auto& s = talvex::quassel::store();
  const auto* oa = s.find(a);
  const auto* ob = s.find(b);
  std::uint64_t r = 0;
  if (!oa || !ob) {
    rms_ResultSet(RES_NOT_FOUND, 1, F_NEIGHBOUR, &r);
    return r;
  }
  std::uint64_t ca = cpuOf(s, oa);
  if (ca == 0 || ca != cpuOf(s, ob)) rms_ResultSet(TMS_OTHER_CPU, 1, F_NEIGHBOUR, &r);
  return r;
}
