// Look-up of a global variable by its symbol name within a CPU's program.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/params/globalvar.h>
#include <quassel.h>

#include "gl_error.h"

namespace talvex::gl::lookup_globalvar {
namespace {

constexpr std::int32_t kGlobalVarIdGet = 0x31068;
constexpr std::size_t kSymbolWidth = 52;    // the server's width of a symbol, its end included
constexpr std::size_t kCheckedName = 50;    // the name the server's check hands back
constexpr std::size_t kCheckedRoom = 64;    // what the check writes

std::uint64_t globalVarIdGet(std::uint64_t owner, const char* name, std::uint64_t* variable, std::uint16_t t) {
  Call c(kGlobalVarIdGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!variable) return c.fail(RES_INVALID_VALUE, 10);
  // The symbol is brought to the server's width in a copy; one that does not
  // end within it is no symbol.
  char symbol[kSymbolWidth] = {};
  if (!name || strnlen(name, kSymbolWidth) >= kSymbolWidth) return c.fail(RES_INVALID_VALUE, 10);
  std::memcpy(symbol, name, strnlen(name, kSymbolWidth - 1));
  if (std::uint64_t r = srv_Expand(symbol, 0, kSymbolWidth); failed(r)) return c.callee(r, 2);

  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), owner, &program); failed(r)) return c.callee(r, 3);

  char checked[kCheckedRoom] = {};
  std::int32_t kind = 0;
  std::uint64_t value = 0;
  std::uint64_t r = srv_GlobalVarNameCheck(c.t(), program, symbol, 1, checked, &kind, &value);
  if (errorId(r) != 0 && errorId(r) != SRV_GLOBAL_VAR_NEW) return c.fail(RES_NOT_FOUND, 5);

  char found[257] = {};
  std::memcpy(found, checked, kCheckedName);
  r = srv_GlobalVarIdGet(c.t(), found, program, variable);
  if (errorId(r) == SRV_NOT_FOUND) {
    *variable = 0;
    return c.fail(RES_NOT_FOUND, 11);
  }
  if (failed(r)) {
    *variable = 0;
    return c.callee(r, 12);
  }
  return c.ok();
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_GlobalVarIdGet(TvObjectId owner, const char* name, TvObjectId* variable, TvTransaction t) {
  const talvex::Serial serial;
  return globalVarIdGet(owner, name, variable, t);
}

}  // extern "C"

}  // namespace talvex::gl::lookup_globalvar
