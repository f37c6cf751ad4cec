// The checked record read of the object at the other end of an inverse link.
#include <quassel.h>
#include <quassel/linked_read.h>

#include <talvex/results.h>

#include "../common/inject.h"
#include "answer.h"
#include "control.h"
#include "store.h"

using talvex::quassel::answer;
using talvex::quassel::checkedObject;
using talvex::quassel::Object;
using talvex::quassel::Store;
using talvex::quassel::store;

namespace {

enum : std::int32_t { F_INVERSE_READ = 0xF0A72 };

// The read with every step in its order: the outputs cleared, the injected
// failure, the arguments, the transaction, the link and the object's checks.
__attribute__((noinline)) std::uint64_t inverseReadFull(uint16_t t, uint16_t linkKind, uint64_t id, uint16_t kind,
                                                        uint32_t minSize, uint64_t* other, const void** record) {
  if (other) *other = 0;
  if (record) *record = nullptr;
  QUASSEL_INJECT("tms_InverseReadChecked", F_INVERSE_READ);
  if (!other || !record) return answer(TMS_BAD_ARGUMENT, F_INVERSE_READ);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_INVERSE_READ);
  const std::uint64_t at = s.inverse(linkKind, id);
  if (!at) return answer(TMS_INVERSE_NONE, F_INVERSE_READ);
  *other = at;
  const Object* o = nullptr;
  if (std::uint32_t e = checkedObject(s, at, kind, minSize, &o)) return answer(e, F_INVERSE_READ);
  *record = o->record.data();
  return 0;
}

// The result word of a failed read (kept out of line: no register holds
// the word's common part through the read).
__attribute__((noinline, cold)) std::uint64_t failed(std::uint32_t e) { return answer(e, F_INVERSE_READ); }

}  // namespace

extern "C" {

// A walk makes this read for every object it passes, so the common case (no
// failure armed or counted, both outputs given, a database connected) is
// answered here with no call and nothing saved on the stack; the rest goes
// to the full read, which repeats the same steps in the same order.
uint64_t tms_InverseReadChecked(uint16_t t, uint16_t linkKind, uint64_t id, uint16_t kind, uint32_t minSize,
                                uint64_t* other, const void** record) {
  Store* s = talvex::quassel::currentStore;
  if (talvex::quassel::injectionOn || !other || !record || !s) [[unlikely]]
    return inverseReadFull(t, linkKind, id, kind, minSize, other, record);
  *record = nullptr;
  if (std::uint32_t e = s->checkRead(t)) {
    *other = 0;
    return failed(e);
  }
  const std::uint64_t at = s->inverse(linkKind, id);
  *other = at;
  if (!at) return failed(TMS_INVERSE_NONE);
  const Object* o = nullptr;
  if (std::uint32_t e = checkedObject(*s, at, kind, minSize, &o)) return failed(e);
  *record = o->record.data();
  return 0;
}

}  // extern "C"
