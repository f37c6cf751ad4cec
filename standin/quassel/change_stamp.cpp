// The store's change stamp: its change generation; its shape stamp: its
// shape generation.
#include <quassel.h>
#include <quassel/change_stamp.h>

#include <talvex/results.h>

#include "answer.h"
#include "store.h"

using talvex::quassel::answer;
using talvex::quassel::store;

namespace {

enum : std::int32_t { F_CHANGE_STAMP = 0xF0A52, F_SHAPE_STAMP = 0xF0A54, F_RECORDS_STAMP = 0xF0A56 };

}  // namespace

extern "C" {

// The stamp is written only after both checks pass; a failed call leaves *stamp as it was. The
// read check comes first, so its error is the answer even when stamp is null too.
uint64_t tms_ChangeStampGet(uint16_t t, uint64_t* stamp) {
  QUASSEL_INJECT("tms_ChangeStampGet", F_CHANGE_STAMP);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_CHANGE_STAMP);
  if (!stamp) return answer(TMS_BAD_ARGUMENT, F_CHANGE_STAMP);
  // Each store's generations lie in a range of its own.
  *stamp = s.generation();
  return 0;
}

// Checks run in the same order as for the change stamp, but the value comes from
// shapeGeneration(), so compare it only with stamps from this function.
uint64_t tms_ShapeStampGet(uint16_t t, uint64_t* stamp) {
  QUASSEL_INJECT("tms_ShapeStampGet", F_SHAPE_STAMP);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_SHAPE_STAMP);
  if (!stamp) return answer(TMS_BAD_ARGUMENT, F_SHAPE_STAMP);
  *stamp = s.shapeGeneration();
  return 0;
}

uint64_t tms_RecordsStampGet(uint16_t t, const uint16_t* kinds, uint32_t count, uint64_t* stamp) {
  QUASSEL_INJECT("tms_RecordsStampGet", F_RECORDS_STAMP);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_RECORDS_STAMP);
  // A null kinds is accepted with count 0; with count 3 it is refused before recordsGeneration
  // gets the list.
  if (!stamp || (!kinds && count > 0)) return answer(TMS_BAD_ARGUMENT, F_RECORDS_STAMP);
  *stamp = s.recordsGeneration(kinds, count);
  return 0;
}

}  // extern "C"
