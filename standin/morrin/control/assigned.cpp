// The control object assigned to a chart object.
#include "quassel.h"
#include "morrin/core/filters.h"
#include "morrin/control/assigned.h"

#include "morrin/core/inject.h"
#include "morrin/core/model.h"

namespace talvex::morrin {
namespace {
enum : std::int32_t { F_ASSIGNED_PARA = 0xE1110 };
}  // namespace

extern "C" {

uint64_t srv_AssignedParaGet(uint16_t t, uint64_t object, uint64_t* assigned) {
  MORRIN_INJECT("srv_AssignedParaGet", F_ASSIGNED_PARA);
  if (!assigned) return answer(TMS_BAD_ARGUMENT, F_ASSIGNED_PARA);
  *assigned = 0;
  const void* r = nullptr;
  // The record itself is not used; the read makes an unreadable object fail with the read's own
  // error before its tie is looked up.
  if (std::uint64_t e = tms_ObjectRead(t, object, &r); eid(e)) return e;
  std::uint64_t ctrl = parentOf(t, LK_CTRL_TIE, object);
  std::uint16_t kind = kindOf(ctrl);
  // A missing tie and a parent of another kind get the same answer, with *assigned still 0.
  if (kind != OK_CTRL_MODULE && kind != OK_CTRL_VARIABLE) return answer(SRV_ASSIGNED_NONE, F_ASSIGNED_PARA);
  *assigned = ctrl;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
