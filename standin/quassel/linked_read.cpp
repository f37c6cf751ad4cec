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
using talvex::quassel::store;

namespace {

enum : std::int32_t { F_INVERSE_READ = 0xF0A72 };

}  // namespace

extern "C" {

uint64_t tms_InverseReadChecked(uint16_t t, uint16_t linkKind, uint64_t id, uint16_t kind, uint32_t minSize,
                                uint64_t* other, const void** record) {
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

}  // extern "C"
