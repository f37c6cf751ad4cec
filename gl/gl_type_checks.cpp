// Type checks, deletion and renaming: the fail-safe behaviour checks, the
// deletion of block types, whether blocks of a type exist, the renaming run and
// the renaming check of global variables.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <morrin.h>
#include <quassel.h>
#include <records/block_type.h>

#include "gl_error.h"
#include "stale_id.h"

namespace talvex::gl::type_checks {
namespace {

// Checks fail-safe behaviour, deletes block types, reports whether a type has blocks, and runs or
// checks renaming. The exported functions choose a function id, a transaction mode and, where
// needed, a list of kinds; the shared helpers open a Call, test the arguments, ask the server and
// turn its answer into a result word. The location number in that word tells which step ended the
// call. Writing functions also update a timestamp: deletion does so before the server call,
// renaming after it and only if something changed.
constexpr std::int32_t kCheck = 0x31af4;
constexpr std::int32_t kCheckV71 = 0x31af5;
constexpr std::int32_t kCheckV82 = 0x31af6;
constexpr std::int32_t kDataTypeDelete = 0x30a8c;
constexpr std::int32_t kTypeDelete = 0x30321;
constexpr std::int32_t kBopDelete = 0x30322;
constexpr std::int32_t kBlockCheck = 0x30334;
constexpr std::int32_t kRenaming = 0x3157c;
constexpr std::int32_t kRenamingCheck = 0x31586;

using Check = std::uint64_t (*)(std::uint16_t, std::uint64_t, std::int32_t*);

// The server function is passed in, so the plain and V7_1 checks share one course. The flag is
// cleared before the object is examined and stays 0 for each early return after that.
std::uint64_t behaviourCheck(std::int32_t fid, Check server, std::initializer_list<std::uint32_t> kinds,
                             std::uint64_t object, std::int32_t* flag, std::uint16_t t, std::int32_t tm) {
  Call c(fid, t, tm, Via::Store);
  if (!c.begun()) return c.result();
  if (!flag) return c.fail(RES_INVALID_VALUE, 2);
  *flag = 0;
  // An object of a kind outside the list has no fail-safe behaviour; an id
  // that names no object (deleted, or never made) is refused.
  if (std::uint64_t w = refuseGone(c, object, 3)) return w;
  std::uint16_t kind = 0;
  if (std::uint64_t r = tms_ObjectTypeGet(object, &kind); failed(r)) return c.callee(r, 3);
  // Success with the flag at 0, told apart from an answer of the server only by location 3 instead
  // of 5.
  if (!isAnyOf(kind, kinds)) return c.end(RES_OK, 3);
  if (std::uint64_t r = server(c.t(), object, flag); failed(r)) return c.callee(r, 4);
  return c.end(RES_OK, 5);
}

std::uint64_t behaviourCheckV82(std::uint64_t object, std::int32_t* flag, bool light, std::uint16_t t) {
  // Every id goes to the server, which decides.
  Call c(kCheckV82, t, light ? TM_READ_LIGHT : TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!flag) return c.fail(RES_INVALID_VALUE, 2);
  *flag = 0;
  // No kind list and no refuseGone here, unlike behaviourCheck: a wrong or missing object shows up
  // as the server's failure at location 3.
  if (std::uint64_t r = srv_FBehaviourCheckV8_2(c.t(), object, flag); failed(r)) return c.callee(r, 3);
  return c.end(RES_OK, 4);
}

// Serves both delete functions. With operatorOnly set, the type's record must first qualify, the
// server gets 1 as its last argument, and the error ids are mapped differently.
std::uint64_t typeDelete(std::int32_t fid, std::uint64_t type, bool operatorOnly, std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(type) != OK_BLOCK_TYPE) return c.fail(operatorOnly ? RES_WRONG_KIND : RES_NOT_BLOCK_TYPE, 2);
  if (operatorOnly) {
    const void* r = nullptr;
    if (std::uint64_t e = tms_ObjectRead(c.t(), type, &r); failed(e)) return c.callee(e, 3);
    // Asks for the full record size because two fields are read from it below; a shorter record
    // counts as inconsistent data.
    if (!recordHolds(type, rec::block_type::kSize)) return c.fail(RES_DB_INCONSISTENT, 3);
    // Both conditions must hold: the operator flag is exactly 1 and renaming is not allowed. An
    // ordinary block type is therefore refused before anything is written.
    if (rec::block_type::operatorFlag.get(r) != 1 || rec::block_type::renameAllowed.get(r) != 0)
      return c.fail(RES_NOT_SUPPORTED, 4);
  }
  // The stamp is set through the type's own id, so it has to happen while the type still exists.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), type, 1, 0); failed(r)) return c.callee(r, 5);
  std::uint64_t r = srv_BlockTypeDeepDelete(c.t(), type, operatorOnly ? 1 : 0);
  std::uint32_t e = errorId(r);
  if (e == 0) return c.end(RES_OK, 6);
  if (operatorOnly) {
    if (e == 65548) return c.fail(65548, 7);
    // The operator form folds two ids into one: 65561 from the server reaches the caller as 65560.
    // The block type form below returns each of the three ids unchanged.
    if (e == 65560 || e == 65561) return c.fail(65560, 7);
  } else if (isAnyOf(e, {65548, 65560, 65561})) {
    return c.fail(e, 7);
  }
  return c.callee(r, 8);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_FBehaviourCheck(TvObjectId object, int32_t* flag, TvTransaction t) {
  const talvex::Serial serial;
  return behaviourCheck(kCheck, srv_FBehaviourCheck, {11, 13, 18, 20, 23, 26, 27, 32}, object, flag, t, TM_READ);
}
TALVEX_API TvResult gld_FBehaviourCheck(TvObjectId object, int32_t* flag, TvTransaction t) {
  const talvex::Serial serial;
  return behaviourCheck(kCheck, srv_FBehaviourCheck, {11, 13, 18, 20, 23, 26, 27, 32}, object, flag, t,
                        TM_READ_LIGHT);
}
TALVEX_API TvResult gl_FBehaviourCheckV7_1(TvObjectId object, int32_t* flag, TvTransaction t) {
  const talvex::Serial serial;
  // The list matches that of gl_FBehaviourCheck with kind 22 added, so an object of that kind gets
  // a server answer here and a plain 0 there. The gld_ form must carry the same list.
  return behaviourCheck(kCheckV71, srv_FBehaviourCheckV7_1, {11, 13, 18, 20, 22, 23, 26, 27, 32}, object, flag, t,
                        TM_READ);
}
TALVEX_API TvResult gld_FBehaviourCheckV7_1(TvObjectId object, int32_t* flag, TvTransaction t) {
  const talvex::Serial serial;
  return behaviourCheck(kCheckV71, srv_FBehaviourCheckV7_1, {11, 13, 18, 20, 22, 23, 26, 27, 32}, object, flag, t,
                        TM_READ_LIGHT);
}
TALVEX_API TvResult gl_FBehaviourCheckV8_2(TvObjectId object, int32_t* flag, TvTransaction t) {
  const talvex::Serial serial;
  return behaviourCheckV82(object, flag, false, t);
}
TALVEX_API TvResult gld_FBehaviourCheckV8_2(TvObjectId object, int32_t* flag, TvTransaction t) {
  const talvex::Serial serial;
  return behaviourCheckV82(object, flag, true, t);
}

TALVEX_API TvResult gl_DataTypeDelete(void) {
  const talvex::Serial serial;
  std::uint64_t result = 0;
  // Only builds a success word under this function's id; no Call is opened, so no transaction is
  // involved.
  rms_ResultSet(RES_OK, 0, kDataTypeDelete, &result);
  return result;
}

TALVEX_API TvResult gl_BlockTypeDelete(TvObjectId type, TvTransaction t) { const talvex::Serial serial; return typeDelete(kTypeDelete, type, false, t); }
TALVEX_API TvResult gl_BopDelete(TvObjectId type, TvTransaction t) { const talvex::Serial serial; return typeDelete(kBopDelete, type, true, t); }

TALVEX_API TvResult gl_BlockTypeBlockCheck(TvObjectId type, TvTransaction t) {
  Call c(kBlockCheck, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (kindOf(type) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 2);
  std::uint64_t r = srv_BlockTypeBlockCheck(c.t(), type);
  // The answer is the result id itself, as there is no output parameter. Id 10 and RES_NO_BLOCK
  // are regular answers and end the call at location 3; other words go through c.callee.
  if (errorId(r) == 10) return c.end(10, 3);
  if (errorId(r) == RES_NO_BLOCK) return c.end(RES_NO_BLOCK, 3);
  return c.callee(r, 4);
}

// Finds the CPU in stages: the given object leads to a start object, that to its program, and the
// program to the CPU on which the server runs the renaming.
TALVEX_API TvResult gl_Renaming(TvObjectId object, TvTransaction t) {
  Call c(kRenaming, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t start = object;
  switch (kindOf(object)) {
    case OK_CHART:
    case OK_CPU:
      // A chart or CPU is first exchanged for its counterpart from srv_ReplicationIdGet, while a
      // block type serves as the start object directly.
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &start); failed(r)) return c.callee(r, 3);
      break;
    case OK_BLOCK_TYPE:
      break;
    default:
      return c.fail(RES_WRONG_KIND, 2);
  }
  std::uint64_t program = 0, cpu = 0;
  if (std::uint64_t r = dots_RepresentativeIdGet2(c.t(), start, TMS_REPRESENTATIVE_PROGRAM, &program); failed(r))
    return c.callee(r, 4);
  // The server call below depends on a real program, so another kind of representative is reported
  // as inconsistent data.
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 5);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), program, &cpu); failed(r)) return c.callee(r, 6);
  std::int32_t changed = 0;
  if (std::uint64_t r = srv_Renaming(c.t(), cpu, &changed, 0); failed(r)) return c.callee(r, 7);
  if (!changed) {
    // Nothing renamed: success, and the own transaction ends by abort so that
    // the run leaves no trace, the stamp included.
    return c.fail(RES_OK, 9);
  }
  // Stamps the CPU only after a run that changed something; if the stamp fails, the call fails as
  // well.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), cpu, 0, 0); failed(r)) return c.callee(r, 8);
  return c.end(RES_OK, 9);
}

TALVEX_API TvResult gl_RenamingCheck(TvObjectId variable, int32_t* answer, TvTransaction t) {
  // Set before the Call, so the caller reads 1 even when the transaction cannot begin or the
  // variable is of the wrong kind. The null test is needed here because the proper refusal comes
  // only after begun().
  if (answer) *answer = 1;
  Call c(kRenamingCheck, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!answer) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(variable) != OK_GLOBAL_VAR) return c.fail(RES_WRONG_KIND, 2);
  if (std::uint64_t r = srv_GlobalVarRenamingCheck(c.t(), variable, answer); failed(r)) return c.callee(r, 3);
  return c.end(RES_OK, 4);
}

}  // extern "C"

}  // namespace talvex::gl::type_checks
