// The host object set the connection works in: it belongs to the connection,
// not to the database, so no transaction changes it.
#include "quassel.h"
#include "morrin/core/host_objects.h"

#include <cstdint>

#include "talvex/results.h"

#include "morrin/core/control.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"

namespace {

using talvex::morrin::answer;
using talvex::morrin::checkTransaction;

// Kept with the ids of the host descriptors' functions.
enum : std::int32_t { F_OBJECT_SET = 0xE0508 };

// The host object set of the connection; 1 is the station's own.
std::int32_t g_hostObjectSet = 1;

}  // namespace

extern "C" {

void morrin_ctl_HostObjectSetSet(std::int32_t objectSet) { g_hostObjectSet = objectSet; }

uint64_t srv_HostObjectSetGet(uint16_t t, int32_t* objectSet) {
  MORRIN_INJECT("srv_HostObjectSetGet", F_OBJECT_SET);
  if (!objectSet) return answer(TMS_BAD_ARGUMENT, F_OBJECT_SET);
  *objectSet = 0;
  if (std::uint32_t e = checkTransaction(t)) return answer(e, F_OBJECT_SET);
  *objectSet = g_hostObjectSet;
  return 0;
}

}  // extern "C"
