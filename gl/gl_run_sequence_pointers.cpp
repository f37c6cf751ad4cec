// Run-sequence insertion pointers: the server keeps one triple per program
// (task, the task or group holding the position, the object new entries
// follow); three setters and three readers pass it through.
#include <talvex/gl.h>
#include <talvex/results.h>

#include <morrin.h>
#include <morrin/runtime/runseq_edit.h>

#include "gl_error.h"

namespace talvex::gl::run_sequence_pointers {
namespace {

// Sets and reads the insertion pointers through a few shared bodies. A setter hands its three ids
// to srv_RunSeqPtrSet in a write transaction; a reader asks srv_RunSeqPtrGet for the ids of an
// owner in a read transaction. The exports add a function id and, for readers, a transaction mode.
// That id is not among the arguments of the server call, so the plain, global and local setters
// make the same request.
constexpr std::int32_t kPtrGet = 0x30854;
constexpr std::int32_t kPtrSet = 0x30855;
constexpr std::int32_t kGlobalPtrGet = 0x30856;
constexpr std::int32_t kGlobalPtrSet = 0x30857;
constexpr std::int32_t kLocalPtrGet = 0x30858;
constexpr std::int32_t kLocalPtrSet = 0x30859;

// The ids are not examined here: a bad one shows up only if the server refuses it, and that
// refusal is wrapped at location 2.
std::uint64_t pointerSet(std::int32_t fid, std::uint64_t first, std::uint64_t second, std::uint64_t third,
                         std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = srv_RunSeqPtrSet(c.t(), first, second, third); failed(r)) return c.callee(r, 2);
  return c.end(RES_OK, 3);
}

// The server writes straight into the caller's variables, so they should be used only after a
// success.
std::uint64_t pointerGet(std::int32_t fid, std::int32_t txMode, std::uint64_t owner, std::uint64_t* first,
                         std::uint64_t* second, std::uint64_t* third, std::uint16_t t) {
  Call c(fid, t, txMode, Via::Store);
  if (!c.begun()) return c.result();
  // Tested after the transaction has begun, so a call that fails on both counts reports the
  // transaction's error.
  if (!first || !second || !third) return c.fail(RES_INVALID_VALUE, 90);
  std::uint64_t r = srv_RunSeqPtrGet(c.t(), owner, first, second, third, 0);
  // Must come before the general failure test: a missing pointer keeps its own error id at 2,
  // while other failures are wrapped at 3.
  if (errorId(r) == RES_NO_RUN_POINTER) return c.fail(RES_NO_RUN_POINTER, 2);
  if (failed(r)) return c.callee(r, 3);
  return c.end(RES_OK, 4);
}

// Takes the same steps and locations as pointerGet, but with the function id fixed and two outputs
// demanded.
std::uint64_t globalPointerGet(std::int32_t txMode, std::uint64_t owner, std::uint64_t* second,
                               std::uint64_t* third, std::uint16_t t) {
  std::uint64_t first = 0;  // the global reader hands out only the last two ids
  Call c(kGlobalPtrGet, t, txMode, Via::Store);
  if (!c.begun()) return c.result();
  if (!second || !third) return c.fail(RES_INVALID_VALUE, 90);
  // The server call still needs a place for the first id; the local receives it and is dropped on
  // return.
  std::uint64_t r = srv_RunSeqPtrGet(c.t(), owner, &first, second, third, 0);
  if (errorId(r) == RES_NO_RUN_POINTER) return c.fail(RES_NO_RUN_POINTER, 2);
  if (failed(r)) return c.callee(r, 3);
  return c.end(RES_OK, 4);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_RunSeqPtrSet(TvObjectId first, TvObjectId second, TvObjectId third, TvTransaction t) {
  return pointerSet(kPtrSet, first, second, third, t);
}
TALVEX_API TvResult gl_GlobalRunSeqPtrSet(TvObjectId first, TvObjectId second, TvObjectId third, TvTransaction t) {
  return pointerSet(kGlobalPtrSet, first, second, third, t);
}
TALVEX_API TvResult gl_LocalRunSeqPtrSet(TvObjectId first, TvObjectId second, TvObjectId third, TvTransaction t) {
  return pointerSet(kLocalPtrSet, first, second, third, t);
}
TALVEX_API TvResult gl_RunSeqPtrGet(TvObjectId owner, TvObjectId* first, TvObjectId* second, TvObjectId* third,
                                    TvTransaction t) {
  return pointerGet(kPtrGet, TM_READ, owner, first, second, third, t);
}
TALVEX_API TvResult gl_LocalRunSeqPtrGet(TvObjectId owner, TvObjectId* first, TvObjectId* second, TvObjectId* third,
                                         TvTransaction t) {
  return pointerGet(kLocalPtrGet, TM_READ, owner, first, second, third, t);
}
// Differs from gl_LocalRunSeqPtrGet in the transaction mode alone; both report under kLocalPtrGet.
TALVEX_API TvResult gld_LocalRunSeqPtrGet(TvObjectId owner, TvObjectId* first, TvObjectId* second, TvObjectId* third,
                                          TvTransaction t) {
  return pointerGet(kLocalPtrGet, TM_READ_LIGHT, owner, first, second, third, t);
}
TALVEX_API TvResult gl_GlobalRunSeqPtrGet(TvObjectId owner, TvObjectId* second, TvObjectId* third, TvTransaction t) {
  return globalPointerGet(TM_READ, owner, second, third, t);
}
TALVEX_API TvResult gld_GlobalRunSeqPtrGet(TvObjectId owner, TvObjectId* second, TvObjectId* third,
                                           TvTransaction t) {
  return globalPointerGet(TM_READ_LIGHT, owner, second, third, t);
}

}  // extern "C"

}  // namespace talvex::gl::run_sequence_pointers
