// The number of entries of one key list.
#include <quassel.h>
#include <quassel/key_count.h>

#include <talvex/results.h>

#include "../common/inject.h"
#include "answer.h"
#include "binary_keys.h"
#include "control.h"
#include "store.h"

using talvex::quassel::KeyList;
using talvex::quassel::Object;
using talvex::quassel::store;
using talvex::quassel::answer;

namespace {

enum : std::int32_t { F_KEY_COUNT = 0xF0A11 };

}  // namespace

extern "C" {

uint64_t tms_KeyCountGet(uint16_t t, uint64_t owner, uint16_t keyKind, uint32_t* count) {
  QUASSEL_INJECT("tms_KeyCountGet", F_KEY_COUNT);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_KEY_COUNT);
  if (!count) return answer(TMS_BAD_ARGUMENT, F_KEY_COUNT);
  *count = 0;
  owner = talvex::quassel::keyOwnerFor(keyKind, owner);
  const Object* o = s.find(owner);
  if (!o) return answer(RES_NOT_FOUND, F_KEY_COUNT);
  // An object that owns a key list carries extras that
  // lists the kinds of its key lists: the rest need no look-up.
  const KeyList* l = o->hasExtra ? s.keys(owner, keyKind) : nullptr;
  const std::size_t n = l ? l->size() : 0;
  *count = n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(n);
  return 0;
}

}  // extern "C"
