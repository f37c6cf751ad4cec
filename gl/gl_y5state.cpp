// State readers and stamps of a Y5 program: the collective alteration flag and
// its reset, load states, fail-safe flags, a block type's interface stamp and
// function-block descriptor, and the block-folder stamp. Each checks its
// object, asks the server once (the reset three times) and passes the answer
// on.
#include <talvex/gl_y5state.h>
#include <talvex/kinds.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/generation/y5_state.h>
#include <quassel.h>
#include <records/block_type.h>

#include "gl_error.h"

namespace talvex::gl::y5state {
namespace {

// Every entry point opens a Call with its own id, the caller's transaction and an access mode, and
// returns at once when that Call has not begun. From then on the server is addressed through
// c.t(), not through the caller's t. Refusals decided here leave through c.fail, failures of a
// called function through c.callee, and the number passed along tells which step it was. Five
// getters share stateRead and differ only in the arguments they give it; the others spell their
// steps out. No state is kept between calls.
constexpr std::int32_t kFlagGet = 0x31b5f;
constexpr std::int32_t kFlagReset = 0x31b5e;
constexpr std::int32_t kLoadState = 0x31b61;
constexpr std::int32_t kLoadStateV7_1 = 0x31b65;
constexpr std::int32_t kFbOD = 0x31b68;
constexpr std::int32_t kInterfaceStamp = 0x31b69;
constexpr std::int32_t kFFlag = 0x31b6c;
constexpr std::int32_t kFFlagV7_1 = 0x31b6d;
constexpr std::int32_t kFolderCompare = 0x31b80;
constexpr std::int32_t kFolderUpdate = 0x31b81;

// Null outputs are refused here, before the object is looked at.
constexpr std::uint16_t kNullAt = 90;

// Reads an int32 state of one object through one server call: the object
// check (a CPU when cpuOnly), the call at callAt, success at 4.
template <typename Server>
std::uint64_t stateRead(std::int32_t fid, std::int32_t mode, std::uint64_t object, std::int32_t* out,
                        std::uint16_t t, bool cpuOnly, bool clear, Server server) {
  Call c(fid, t, mode, Via::Server);
  if (!c.begun()) return c.result();
  // The null check must stay ahead of the clearing below, which writes through out.
  if (!out) return c.fail(RES_INVALID_VALUE, kNullAt);
  // Without clear, a call refused at 2 leaves the caller's old value in *out, so callers must look
  // at the result before the value.
  if (clear) *out = 0;
  // With cpuOnly false an object of any kind goes on to the server call, and location 2 is never
  // reported.
  if (cpuOnly && kindOf(object) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  if (std::uint64_t r = server(c.t(), object, out); failed(r)) return c.callee(r, 3);
  return c.end(RES_OK, 4);
}

}  // namespace

extern "C" {

// The value is not cleared first: after RES_NOT_CPU *flag still holds what the caller had there.
TALVEX_API TvResult gl_Y5CollectiveAlterationFlagGet(TvObjectId cpu, int32_t* flag, TvTransaction t) {
  return stateRead(kFlagGet, TM_READ_LIGHT, cpu, flag, t, true, false, srv_Y5CollectiveAlterationFlagGet);
}

// The flags are reset on the program, while both stamps are updated through the CPU, so both ids
// are needed. The steps run in order and the first failure ends the call: one recorded at 6 or 7
// comes after the flags were already reset.
TALVEX_API TvResult gl_Y5CollectiveAlterationFlagReset(TvObjectId cpu, TvTransaction t) {
  Call c(kFlagReset, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 3);
  // A CPU that leads to something other than a program is reported as an inconsistent database,
  // not as a wrong argument, since the caller's object has already passed its check.
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 4);
  if (std::uint64_t r = tms_AlterationFlagsResetAll(c.t(), program); failed(r)) return c.callee(r, 5);
  if (std::uint64_t r = srv_Y5SymbolTableModificationTimestampUpdate(c.t(), cpu); failed(r)) return c.callee(r, 6);
  if (std::uint64_t r = srv_Y5BlockFolderModificationTimestampUpdate(c.t(), cpu); failed(r)) return c.callee(r, 7);
  return c.finish();  // no success location: the empty result stands
}

TALVEX_API TvResult gl_Y5LoadStateGet(TvObjectId cpu, int32_t* state, TvTransaction t) {
  return stateRead(kLoadState, TM_READ, cpu, state, t, true, false, srv_Y5LoadStateGet);
}

// Asks the same server function as gl_Y5LoadStateGet, but under its own id and without the CPU
// check, so objects of other kinds reach the server too.
TALVEX_API TvResult gl_Y5LoadStateGetV7_1(TvObjectId object, int32_t* state, TvTransaction t) {
  return stateRead(kLoadStateV7_1, TM_READ, object, state, t, false, false, srv_Y5LoadStateGet);
}

TALVEX_API TvResult gl_Y5FbODGet(TvObjectId blockType, int32_t* found, OD* descriptor, int32_t selector,
                                 TvTransaction t) {
  Call c(kFbOD, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!found || !descriptor) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 2);
  // The server fills this local copy, so the caller's descriptor is not touched by a call that
  // fails or finds nothing.
  OD od{};
  if (std::uint64_t r = srv_Y5FbODGet(c.t(), blockType, found, &od, selector); failed(r)) return c.callee(r, 3);
  // With *found at 0 the call still ends in RES_OK and the descriptor keeps its former contents;
  // callers must test *found before using it.
  if (*found != 0) *descriptor = od;
  return c.end(RES_OK, 4);
}

TALVEX_API TvResult gl_Y5InterfaceTimeStampGet(TvObjectId blockType, TimeStamp* stamp, TvTransaction t) {
  Call c(kInterfaceStamp, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!stamp) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 2);
  const void* record = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), blockType, &record); failed(r)) return c.callee(r, 3);
  // The record must reach the end of the stamp field before the field is read, or the read would
  // run past it. This shares location 3 with a failed read; the error code tells them apart.
  if (!recordHolds(blockType, rec::block_type::interfaceStamp.end())) return c.fail(RES_DB_INCONSISTENT, 3);
  rec::block_type::interfaceStamp.get(record, stamp->bytes);
  return c.end(RES_OK, 4);
}

// Clears the flag first and takes any object: a failure before the server writes an answer leaves
// 0, which must not be read as a "no".
TALVEX_API TvResult gl_Y5FFlagGet(TvObjectId object, int32_t* flag, TvTransaction t) {
  return stateRead(kFFlag, TM_READ, object, flag, t, false, true, srv_FBehaviourCheck);
}

TALVEX_API TvResult gl_Y5FFlagGetV7_1(TvObjectId object, int32_t* flag, TvTransaction t) {
  return stateRead(kFFlagV7_1, TM_READ, object, flag, t, false, true, srv_FBehaviourCheckV7_1);
}

TALVEX_API TvResult gl_Y5BlockFolderModificationTimestampCompare(TvObjectId object, int32_t* result,
                                                                 TvTransaction t) {
  Call c(kFolderCompare, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!result) return c.fail(RES_INVALID_VALUE, kNullAt);
  *result = 0;
  // There is no kind check here, so the server call is step 2 and success is 3, one lower than in
  // stateRead.
  if (std::uint64_t r = srv_Y5BlockFolderModificationTimestampCompare(c.t(), object, result); failed(r))
    return c.callee(r, 2);
  return c.end(RES_OK, 3);
}

TALVEX_API TvResult gl_Y5BlockFolderModificationTimestampUpdate(TvObjectId object, TvTransaction t) {
  Call c(kFolderUpdate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // The same server call is the last step of gl_Y5CollectiveAlterationFlagReset, which hands it a
  // checked CPU; here the object goes through unchecked.
  if (std::uint64_t r = srv_Y5BlockFolderModificationTimestampUpdate(c.t(), object); failed(r)) return c.callee(r, 2);
  return c.end(RES_OK, 3);
}

}  // extern "C"

}  // namespace talvex::gl::y5state
