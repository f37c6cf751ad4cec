// The checked record read of an object together with its owner.
#include <quassel.h>
#include <quassel/owned_read.h>

#include <talvex/results.h>

#include "../common/inject.h"
#include "answer.h"
#include "control.h"
#include "store.h"

using talvex::quassel::answer;
using talvex::quassel::checkedObject;
using talvex::quassel::Object;
using talvex::quassel::store;

namespace {

enum : std::int32_t { F_READ_WITH_OWNER = 0xF0A71 };

// The checks and the read in store s, once the call is counted and its
// outputs are given; a refusal nulls the outputs.
inline std::uint64_t readWithOwner(const talvex::quassel::Store& s, std::uint16_t t, std::uint64_t id,
                                   std::uint16_t kind, std::uint32_t minSize, const void** record,
                                   std::uint64_t* owner) {
  const Object* o = nullptr;
  std::uint32_t e = checkedObject(s, id, kind, minSize, &o);
  if (!e) e = s.checkRead(t);
  if (e) {
    *record = nullptr;
    *owner = 0;
    return answer(e, F_READ_WITH_OWNER);
  }
  *record = o->record.data();
  *owner = o->owner;
  return 0;
}

// The call while injection is on, an output is missing or no database is
// connected yet: kept out of the common path, which then saves and restores
// two registers instead of six.
__attribute__((noinline)) std::uint64_t readWithOwnerRare(std::uint16_t t, std::uint64_t id, std::uint16_t kind,
                                                           std::uint32_t minSize, const void** record,
                                                           std::uint64_t* owner) {
  if (record) *record = nullptr;
  if (owner) *owner = 0;
  QUASSEL_INJECT("tms_ObjectReadCheckedWithOwner", F_READ_WITH_OWNER);
  if (!record || !owner) return answer(TMS_BAD_ARGUMENT, F_READ_WITH_OWNER);
  return readWithOwner(store(), t, id, kind, minSize, record, owner);
}

}  // namespace

extern "C" {

// Every answer leaves both given outputs set: the record and the owner, or
// null and 0.
uint64_t tms_ObjectReadCheckedWithOwner(uint16_t t, uint64_t id, uint16_t kind, uint32_t minSize,
                                        const void** record, uint64_t* owner) {
  const talvex::quassel::Store* s = talvex::quassel::currentStore;
  if (talvex::quassel::injectionOn || !record || !owner || !s)
    return readWithOwnerRare(t, id, kind, minSize, record, owner);
  return readWithOwner(*s, t, id, kind, minSize, record, owner);
}

}  // extern "C"
