// Global variables of a program found by name.
#include "morrin/core/names.h"
#include "morrin/runtime/globalvar.h"

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "morrin/runtime/runseq_store.h"

namespace talvex::morrin {
namespace {
enum : std::int32_t { F_GLOBAL_VAR_ID = 0xE1120 };
}  // namespace

extern "C" {

uint64_t srv_GlobalVarIdGet(uint16_t t, const char* name, uint64_t program, uint64_t* variable) {
  MORRIN_INJECT("srv_GlobalVarIdGet", F_GLOBAL_VAR_ID);
  if (!name || !variable) return answer(TMS_BAD_ARGUMENT, F_GLOBAL_VAR_ID);
  *variable = 0;
  // A global variable as the scope: its own program.
  if (kindOf(program) == OK_GLOBAL_VAR) {
    std::uint64_t own = 0;
    if (std::uint32_t e = programOfGet(t, program, &own)) return answer(e, F_GLOBAL_VAR_ID);
    program = own;
  }
  if (kindOf(program) != OK_PROGRAM) return answer(RES_WRONG_KIND, F_GLOBAL_VAR_ID);
  std::uint64_t holder = 0;
  std::uint64_t r = srv_ObjectNameExist(t, name, OK_GLOBAL_VAR, program, &holder);
  std::uint32_t e = eid(r);
  if (e == SRV_NAME_FREE || e == SRV_NAME_THIRD || (e == 0 && kindOf(holder) != OK_GLOBAL_VAR))
    return answer(SRV_NOT_FOUND, F_GLOBAL_VAR_ID);
  if (e) return r;
  *variable = holder;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
