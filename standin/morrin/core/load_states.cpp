// Load states of objects: one key entry under the object (KK_LOAD_STATE),
// written through the store so that an abort restores it; a network relation
// keeps its state in its record as well.
#include "quassel.h"
#include "morrin/core/load_states.h"

#include <cstring>

#include "talvex/kinds.h"
#include "talvex/results.h"

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/mapped_objects.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_STATES_SET = 0xE3303, F_STATES_GET = 0xE3304 };

constexpr char kStateKey[] = "state";

}  // namespace

extern "C" {

uint64_t srv_StatesSet(uint16_t t, uint64_t object, int32_t state) {
  MORRIN_INJECT("srv_StatesSet", F_STATES_SET);
  if (kindOf(object) == OK_NONE) return fail(RES_NOT_FOUND, F_STATES_SET);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_STATES_SET);
  std::uint64_t holder = 0;
  std::uint32_t e = eid(tms_KeyFind(n.t(), object, KK_LOAD_STATE, kStateKey, nullptr, &holder));
  if (e == TMS_KEY_NOT_FOUND) e = eid(tms_KeySet(n.t(), object, KK_LOAD_STATE, kStateKey, object));
  std::uint8_t data[TMS_KEY_DATA] = {};
  std::memcpy(data, &state, sizeof state);
  if (!e) e = eid(tms_KeyUpdate(n.t(), object, KK_LOAD_STATE, kStateKey, object, data));
  if (!e && kindOf(object) == rec::network_relation::kKind) {
    // A network relation keeps its state in its record as well.
    void* r = nullptr;
    e = writeRec(n.t(), object, rec::network_relation::kKind, rec::network_relation::kSize, &r);
    if (!e) rec::network_relation::state.set(r, static_cast<std::uint8_t>(state & 0xFF));
  }
  if (!e) e = n.commit();
  return fail(e, F_STATES_SET);
}

uint64_t srv_StatesGet(uint16_t t, uint64_t object, int32_t* state) {
  MORRIN_INJECT("srv_StatesGet", F_STATES_GET);
  if (!state) return fail(TMS_BAD_ARGUMENT, F_STATES_GET);
  *state = 0;
  if (kindOf(object) == OK_NONE) return fail(RES_NOT_FOUND, F_STATES_GET);
  std::uint8_t data[TMS_KEY_DATA] = {};
  std::uint64_t holder = 0;
  std::uint32_t e = eid(tms_KeyFind(t, object, KK_LOAD_STATE, kStateKey, data, &holder));
  if (e == TMS_KEY_NOT_FOUND) return 0;
  if (e) return fail(e, F_STATES_GET);
  std::memcpy(state, data, sizeof *state);
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
