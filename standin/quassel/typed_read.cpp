// An object's kind and, for the kind asked, its checked record in one call.
#include <quassel.h>
#include <quassel/typed_read.h>

#include <talvex/results.h>

#include "../common/inject.h"
#include "answer.h"
#include "control.h"
#include "store.h"

using talvex::quassel::answer;
using talvex::quassel::Object;
using talvex::quassel::store;

namespace {

enum : std::int32_t { F_TYPE_READ = 0xF0A73 };

}  // namespace

extern "C" {

uint64_t tms_ObjectTypeReadChecked(uint16_t t, uint64_t id, uint16_t kind, uint32_t minSize, uint16_t* found,
                                   const void** record) {
  if (found) *found = 0;
  if (record) *record = nullptr;
  // The kind look-up, as tms_LiveObjectTypeGet makes it.
  QUASSEL_INJECT("tms_ObjectTypeGet", F_TYPE_READ);
  if (!found || !record) return answer(TMS_BAD_ARGUMENT, F_TYPE_READ);
  auto& s = store();
  const Object* o = s.find(id);
  if (!o) return answer(RES_NOT_FOUND, F_TYPE_READ);
  *found = o->kind;
  if (kind == 0 || o->kind != kind) return 0;
  // The read, as tms_ObjectReadChecked makes it once kind and life are
  // known: the size, then the read's own fault and the transaction.
  if (o->record.size() < minSize) return answer(RES_DB_INCONSISTENT, F_TYPE_READ);
  QUASSEL_INJECT("tms_ObjectRead", F_TYPE_READ);
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_TYPE_READ);
  *record = o->record.data();
  return 0;
}

}  // extern "C"
