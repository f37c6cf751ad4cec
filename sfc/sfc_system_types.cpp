// The SFC runtime's system block types of a controller program replaced:
// the interpreter and the types it references, then the runtime-system type
// "@SFC_RTS" from an import list, with the server's messages handed over.
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>
#include <talvex/sfc.h>

#include <cstring>

#include <morrin.h>
#include <morrin/charts/settings.h>
#include <morrin/sfc/sfc_system.h>
#include <quassel.h>

#include "gl_error.h"

namespace talvex::sfc::system_types {
namespace {

constexpr std::int32_t kSystemBlocktypeReplace = 0x70514;

// The program holds an SFC type: its runtime may not be replaced.
constexpr std::uint32_t kSfcTypesPresent = 0x1007B;
// The interpreter step's kind, the import list's mode and interpreter
// number, and the replacement's mode, as the server takes them.
constexpr std::int32_t kInterpreterKind = 70;
constexpr std::int32_t kImportMode = 1;
constexpr std::uint16_t kInterpreterNumber = 300;
constexpr std::int32_t kReplaceMode = 1;

}  // namespace

extern "C" {

TALVEX_API TvResult sfc_SfcSystemBlocktypeReplace(TvObjectId object, intptr_t* messages, TvTransaction t) {
  Call c(kSystemBlocktypeReplace, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!messages) return c.fail(RES_INVALID_VALUE, 90);
  // 1. The controller and its program.
  std::uint64_t cpu = 0, program = 0;
  if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), object, &cpu); failed(r)) return c.callee(r, 1);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 2);
  // 2. No SFC type in the program.
  {
    std::uint8_t cursor[TMS_KEY_CURSOR] = {};
    std::uint64_t type = 0;
    std::uint64_t r = tms_KeyNextWithFilterMod(c.t(), MODE_FIRST, program, KK_BLOCK_TYPE, "",
                                               srv_SelectBlockTypesWithSfcBody, cursor, nullptr, &type);
    if (errorId(r) == 0) return c.fail(kSfcTypesPresent, 3);
    if (errorId(r) != TMS_KEY_END) return c.callee(r, 4);
  }
  // 3. The server starts collecting messages.
  *messages = 0;
  if (std::uint64_t r = srv_ErrorMessageListInit(c.t()); failed(r)) return c.callee(r, 5);
  // 4. The runtime-system type, looked for from the object given.
  char name[26] = "@SFC_RTS";
  if (std::uint64_t r = srv_Expand(name, 0, 25); failed(r)) return c.callee(r, 6);
  name[24] = '\0';
  std::uint64_t rts = 0;
  std::uint64_t r = srv_BlockTypeIdGet(c.t(), object, name, &rts);
  if (errorId(r) == SRV_NOT_FOUND) return c.fail(RES_BLOCK_TYPE_NOT_FOUND, 7);
  if (failed(r)) return c.callee(r, 8);
  // Changes follow: a refusal from here on leaves a caller's transaction as it was.
  if (r = c.guard(); failed(r)) return c.callee(r, 9);
  // 5. The interpreter and the types it references.
  SrvSfcDescriptor descriptor{};
  if (r = srv_SfcInterpreterAndReferencedBlocktypesReplace(c.t(), cpu, kInterpreterKind, &descriptor, 0); failed(r))
    return c.callee(r, 10);
  // 6. The import list.
  SrvSfcImportList list{};
  std::int32_t count = 0;
  if (r = srv_SfcBlocktypeImportlistCreate(c.t(), kImportMode, kInterpreterNumber, cpu, descriptor, &list, &count);
      failed(r))
    return c.callee(r, 11);
  // 7. The runtime-system type.
  r = srv_SfcBlockTypeReplace(c.t(), list, count, rts, kReplaceMode);
  const std::uint32_t e = errorId(r);
  if (isAnyOf(e, {0x10007, 0x10009, RES_OUT_OF_RANGE, 110, 0x10046, RES_CHART_LEVEL_REFUSED, RES_VALUE_SYNTAX, RES_MULTI_PIN_PARA_FIXED, 0x10227, RES_TEXT_TOO_LONG}))
    return c.fail(e, 12);
  if (failed(r)) return c.callee(r, 13);
  std::int32_t handed = 0;
  if (r = srv_ErrorMessageListGet(c.t(), messages, &handed); failed(r)) return c.callee(r, 14);
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::sfc::system_types
