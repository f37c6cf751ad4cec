// The frame of the calls that always work in a transaction of their own
// nested in the caller's (the Q2 generator interface): beside the plain call
// frame of gl_error.h.
#pragma once

#include <cstdint>

#include "gl_error.h"

namespace talvex {

// One exported call that begins its transaction inside the caller's handle,
// also when that handle is 0xFFFF (then the inner transaction is a top-level
// one), and ends it itself; the caller's transaction is never ended.
//
//   InnerCall c(0x21450, t, TM_WRITE, Via::Server);
//   if (!c.begun()) return c.result();          // failed begin, recorded at 1
//   if (bad) return c.fail(RES_..., 2);          // aborts the inner transaction
//   if (failed(r)) return c.callee(r, 3);
//   return c.end(RES_OK, 7);                     // commits it
//
// Via::Store begins, commits and aborts through the object library (the
// readers), Via::Server through the server (the writers). A failed commit is
// recorded at 4094, a failed abort at 4095; an inner transaction still open
// when the frame goes away (an exception leaving the export) is aborted.
class InnerCall {
 public:
  InnerCall(std::int32_t fid, std::uint16_t t, std::int32_t mode, Via via);
  ~InnerCall();
  InnerCall(const InnerCall&) = delete;
  InnerCall& operator=(const InnerCall&) = delete;

  bool begun() const { return open_; }
  std::uint16_t t() const { return inner_; }
  std::int32_t fid() const { return fid_; }
  std::uint64_t result() const { return result_; }

  // An own failure code at a location; aborts the inner transaction.
  std::uint64_t fail(std::uint32_t code, std::uint16_t location);
  // A called function's failure: its word is kept and the location added.
  std::uint64_t callee(std::uint64_t calleeResult, std::uint16_t location);
  // Success or an iterator's end code at a location: commits.
  std::uint64_t end(std::uint32_t code, std::uint16_t location);

 private:
  std::uint64_t commit();
  std::uint64_t abort();

  Serial serial_;  // first: held while anything else of the call lives
  UnseenFailures unseen_;
  std::int32_t fid_;
  Via via_;
  std::uint16_t inner_ = 0xFFFF;
  bool open_ = false;
  std::uint64_t result_ = 0;
};

}  // namespace talvex
