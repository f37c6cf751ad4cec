#include "gl_dh_error.h"

#include <morrin.h>
#include <quassel.h>

#include "es_log.h"

namespace talvex {

// ---- ApiResultContext ---------------------------------------------------------

void ApiResultContext::Set(std::uint32_t code, std::uint16_t location, std::uint64_t* result) {
  rms_ResultSet(code, location, fid_, result);
  result_ = *result;
  location_ = location;
}

void ApiResultContext::ThrowResult(const char* file, int line, const std::uint64_t& result, std::uint16_t location,
                                   std::int32_t action) {
  location_ = location;
  throw GlDhError(file, line, result, action);
}

void ApiResultContext::ThrowCode(const char* file, int line, std::uint32_t code, std::uint16_t location,
                                 std::int32_t action) {
  std::uint64_t word = 0;
  Set(code, location, &word);
  throw GlDhError(file, line, word, action);
}

std::uint64_t ApiResultContext::Convert(const GlDhError& error) {
  std::uint64_t result = error.Result();
  if (result != result_) Set(RES_CALLEE_FAILED, location_, &result);
  return result;
}

// ---- ApiTransactionGuard ------------------------------------------------------

namespace {

std::uint64_t commitVia(std::int32_t kind, std::uint16_t t) {
  return kind == kGuardViaServer ? srv_TransactionCommit(t, 0) : tms_TransactionCommit(t);
}

// Aborts through the library that began the transaction, falling back so
// that the transaction never stays open.
std::uint64_t abortVia(std::int32_t kind, std::uint16_t t) {
  return abortSurely(kind == kGuardViaServer ? Via::Server : Via::Store, t);
}

}  // namespace

ApiTransactionGuard::~ApiTransactionGuard() {
  if (own_) abortVia(kind_, own_);
}

void ApiTransactionGuard::Begin(std::uint16_t handle, std::int32_t mode, std::uint16_t* t, std::int32_t kind) {
  ApiTraceScope scope("transactionBegin");
  handle_ = handle;
  mode_ = mode;
  kind_ = kind;
  if (handle != 0xFFFF) {
    // A handle that names no open transaction is refused as a failed begin.
    if (std::uint64_t r = openCheck(handle); failed(r))
      context_->ThrowResult("gl_error", 342, r, context_->Location(), kActionExit);
    *t = handle;
    return;
  }
  std::uint16_t h = 0;
  std::uint64_t r;
  if (kind == kGuardViaServer) {
    scope.Output("TRANSACTION_TYPE_SRV");
    r = srv_TransactionBegin(0xFFFF, mode, &h);
  } else {
    r = tms_TransactionBegin(0xFFFF, mode, &h);
  }
  if (failed(r)) context_->ThrowResult("gl_error", 342, r, context_->Location(), kActionExit);
  own_ = h;
  *t = h;
}

// Commits (or aborts) the own transaction. A failed commit aborts it, so that
// it is never left open. False with the failing word when it failed.
bool ApiTransactionGuard::Finish(bool commit, std::uint64_t* failure) {
  std::uint16_t t = own_;
  own_ = 0;
  std::uint64_t r = commit ? commitVia(kind_, t) : abortVia(kind_, t);
  if (!failed(r)) return true;
  if (commit) abortVia(kind_, t);
  *failure = r;
  return false;
}

void ApiTransactionGuard::Commit(std::uint16_t t) {
  ApiTraceScope scope("transactionCommit");
  if (handle_ != 0xFFFF || own_ != t || !own_) return;
  std::uint64_t r = 0;
  if (!Finish(true, &r)) context_->ThrowResult("gl_error", 370, r, context_->Location(), kActionExit);
}

void ApiTransactionGuard::Terminate(std::uint16_t t, const GlDhError& error, std::uint64_t* result) {
  ApiTraceScope scope("transactionTerminate");
  if (handle_ != 0xFFFF) return;  // the caller's transaction stays open for the caller
  std::int32_t action = error.Action();
  if (action == kActionDecide) {
    std::uint32_t errorClass = rms_ErrorClassGet(*result);
    action = mode_ == TM_READ && (errorClass == 0 || errorClass == 0x10000) ? kActionCommit : kActionAbort;
  }
  if (action == kActionExit) {
    ApiTraceOutput(&scope, 1, "EXIT");
    return;
  }
  if (!own_ || own_ != t) return;  // nothing of ours is open
  bool commit = action == kActionCommit;
  ApiTraceOutput(&scope, 1, commit ? "COMMIT" : "ABORT");
  std::uint64_t r = 0;
  if (!Finish(commit, &r)) {
    *result = r;
    context_->Set(RES_CALLEE_FAILED, context_->Location(), result);
  }
}

}  // namespace talvex
