// Global variables of a program found by name.
#include "morrin/core/names.h"
#include "morrin/runtime/globalvar.h"

#include <cstdio>
#include <cstring>

#include "morrin/core/conn_types.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "morrin/runtime/globalvar_store.h"
#include "morrin/runtime/runseq_store.h"
#include "records/global_var.h"

namespace talvex::morrin {
namespace {
enum : std::int32_t { F_GLOBAL_VAR_ID = 0xE1120 };
// Kept with the ids of the parameter writers.
enum : std::int32_t { F_GLOBAL_CHECK = 0xE0641 };
}  // namespace

// The global variable of a name in the sink's program, or 0.
std::uint64_t parawriteProgramOf(std::uint16_t t, std::uint64_t object) {
  std::uint64_t program = 0;
  if (eid(dots_RepresentativeIdGet2(t, object, TMS_REPRESENTATIVE_PROGRAM, &program))) return 0;
  return program;
}

// The global variable of a symbol in a program.
std::uint32_t globalCheckIn(std::uint16_t t, std::uint64_t program, const char* symbol, std::uint64_t* variable) {
  *variable = 0;
  if (!symbol || strnlen(symbol, 65) > 64) return SRV_NAME_TOO_LONG;
  if (std::uint32_t e = nameRefusal(symbol, OK_GLOBAL_VAR)) return e;
  std::uint64_t r = srv_ObjectNameExist(t, symbol, OK_GLOBAL_VAR, program, variable);
  if (eid(r) == SRV_NAME_FREE) return SRV_GLOBAL_VAR_NEW;
  if (eid(r) == SRV_NAME_THIRD) return SRV_NAME_REFUSED;
  return eid(r);
}

// The global variable of a symbol for a sink: a parameter, whose program is
// searched.
std::uint32_t globalCheck(std::uint16_t t, std::uint64_t sink, const char* symbol, std::uint64_t* variable) {
  *variable = 0;
  if (kindOf(sink) != OK_PARA) return SRV_CONN_REFUSED;
  std::uint64_t program = parawriteProgramOf(t, sink);
  if (!program) return SRV_CONN_REFUSED;
  return globalCheckIn(t, program, symbol, variable);
}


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

uint64_t srv_GlobalVarNameCheck(uint16_t t, uint64_t sink, const char* symbol, int32_t mode, char* name,
                                int32_t* kind, uint64_t* value) {
  MORRIN_INJECT("srv_GlobalVarNameCheck", F_GLOBAL_CHECK);
  (void)mode;
  if (name) std::memset(name, 0, 64);
  if (kind) *kind = 0;
  if (value) *value = 0;
  std::uint64_t variable = 0;
  // A program is searched itself; a CPU or a global variable as the scope:
  // its program.
  std::uint64_t scope = sink;
  if (kindOf(sink) == OK_CPU || kindOf(sink) == OK_GLOBAL_VAR) {
    scope = 0;
    if (std::uint32_t pe = programOfGet(t, sink, &scope)) return fail(pe, F_GLOBAL_CHECK);
  }
  std::uint32_t e = kindOf(scope) == OK_PROGRAM ? globalCheckIn(t, scope, symbol, &variable)
                                                : globalCheck(t, scope, symbol, &variable);
  if (e && e != SRV_GLOBAL_VAR_NEW) return fail(e, F_GLOBAL_CHECK);
  // A variable as the scope does not find itself: its own name is free to it.
  if (variable && variable == sink) {
    variable = 0;
    e = SRV_GLOBAL_VAR_NEW;
  }
  if (name) std::snprintf(name, 64, "%s", symbol);
  if (variable) {
    const void* r = nullptr;
    if (kind && readRec(t, variable, OK_GLOBAL_VAR, rec::global_var::kSize, &r) == 0)
      *kind = rec::global_var::dataType.get(r);
    if (value) *value = variable;
  }
  return fail(e, F_GLOBAL_CHECK);
}

}  // extern "C"

}  // namespace talvex::morrin
