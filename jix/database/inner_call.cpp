/*
 * Runs work in a transaction begun on the given handle and records its outcome under its own
 * function id. The end of the work picks commit or abort. Whichever runs first clears open_, so a
 * later end or the destructor leaves the handle alone.
 */
#include "inner_call.h"

#include <morrin.h>
#include <quassel.h>

namespace talvex {

InnerCall::InnerCall(std::int32_t fid, std::uint16_t t, std::int32_t mode, Via via) : fid_(fid), via_(via) {
  rms_ResultSet(RES_OK, 0, fid_, &result_);
  std::uint16_t h = 0;
  std::uint64_t r = via == Via::Server ? srv_TransactionBegin(t, mode, &h) : tms_TransactionBegin(t, mode, &h);
  if (failed(r)) {
    result_ = r;
    rms_ResultSet(RES_CALLEE_FAILED, 1, fid_, &result_);
    return;  // nothing to end
  }
  inner_ = h;
  open_ = true;
}

InnerCall::~InnerCall() {
  if (open_) abort();
}

std::uint64_t InnerCall::commit() {
  if (!open_) return result_;
  open_ = false;
  std::uint64_t r = via_ == Via::Server ? srv_TransactionCommit(inner_, 0) : tms_TransactionCommit(inner_);
  if (failed(r)) {
    abortSurely(via_, inner_);  // a failed commit must not leave it open
    result_ = r;
    rms_ResultSet(RES_CALLEE_FAILED, 4094, fid_, &result_);
  }
  return result_;
}

std::uint64_t InnerCall::abort() {
  if (!open_) return result_;
  open_ = false;
  // The answer is that of the first abort, so its failure is recorded even where a retry then
  // closed the transaction.
  std::uint64_t r = abortSurely(via_, inner_);
  if (failed(r)) {
    result_ = r;
    rms_ResultSet(RES_CALLEE_FAILED, 4095, fid_, &result_);
  }
  return result_;
}

std::uint64_t InnerCall::fail(std::uint32_t code, std::uint16_t location) {
  // A refusal that rests on a failed read is that read's failure.
  if (unseen_.first()) return callee(unseen_.first(), location);
  rms_ResultSet(code, location, fid_, &result_);
  return abort();
}

std::uint64_t InnerCall::callee(std::uint64_t calleeResult, std::uint16_t location) {
  // Stored first, because the store takes the error id of the RES_CALLEE_FAILED word from it.
  result_ = calleeResult;
  rms_ResultSet(RES_CALLEE_FAILED, location, fid_, &result_);
  return abort();
}

// Commits even when code is an error, where fail would abort; only a failure held in unseen_ turns
// this into an abort.
std::uint64_t InnerCall::end(std::uint32_t code, std::uint16_t location) {
  if (unseen_.first()) return callee(unseen_.first(), location);
  rms_ResultSet(code, location, fid_, &result_);
  return commit();
}

}  // namespace talvex
