// The exception frame: the second form of the call frame. A function of this
// form keeps its result and location in an ApiResultContext, raises GlDhError
// at each failure point, and one handler per function turns the exception into
// the result word and ends an own transaction by the action the exception
// carries.
//
//   return talvex::ExceptionFrame(fid, t, TM_READ, kGuardViaServer,
//       [&](talvex::ApiResultContext& ctx, std::uint16_t h) {
//         std::uint64_t r = srv_Something(h, ...);
//         if (talvex::failed(r)) ctx.ThrowResult("gl_21", __LINE__, r, 2, kActionDecide);
//         if (bad) ctx.ThrowCode("gl_21", __LINE__, RES_INVALID_VALUE, 3, kActionDecide);
//       });
#pragma once

#include <cstdint>

#include "DLError.h"
#include "gl_error.h"

namespace talvex {

// Termination actions carried by a GlDhError.
constexpr std::int32_t kActionDecide = 0;  // commit in read mode for class 0 or 0x10000, else abort
constexpr std::int32_t kActionExit = 1;    // the begin or the commit failed: nothing more to do
constexpr std::int32_t kActionAbort = 2;
constexpr std::int32_t kActionCommit = 3;

// How an own transaction is opened: through the server or through the store.
constexpr std::int32_t kGuardViaServer = 1;
constexpr std::int32_t kGuardViaStore = 0;

class TALVEX_EXCEPTION GlDhError final : public DLErrorBase {
 public:
  GlDhError(const char* file, int line, std::uint64_t result, std::int32_t action)
      : DLErrorBase(file, line), result_(result), action_(action) {}
  const char* Name() const override { return "GlDhError"; }
  std::uint64_t Result() const { return result_; }
  std::int32_t Action() const { return action_; }

 private:
  std::uint64_t result_;
  std::int32_t action_;
};

// The function id, result and location of one call.
class ApiResultContext {
 public:
  explicit ApiResultContext(std::int32_t functionId) : fid_(functionId) {}

  // Records code at location into result, and keeps both.
  void Set(std::uint32_t code, std::uint16_t location, std::uint64_t* result);
  // A called function failed: keeps the location and raises its result.
  [[noreturn]] void ThrowResult(const char* file, int line, const std::uint64_t& result, std::uint16_t location,
                                std::int32_t action);
  // An own failure: records the code into a fresh result word and raises it.
  [[noreturn]] void ThrowCode(const char* file, int line, std::uint32_t code, std::uint16_t location,
                              std::int32_t action);
  void LocationSet(std::uint16_t location) { location_ = location; }
  std::uint64_t Result() const { return result_; }
  std::uint16_t Location() const { return location_; }
  std::int32_t FunctionId() const { return fid_; }
  // The result a caught error carries; a result other than the one recorded
  // last is a called function's and gets RES_CALLEE_FAILED at the stored
  // location.
  std::uint64_t Convert(const GlDhError& error);

 private:
  std::int32_t fid_;
  std::uint64_t result_ = 0;
  std::uint16_t location_ = 0;
};

// The transaction one call of the exception frame may own. An own transaction
// still open when the guard goes away (an exception other than GlDhError
// leaving the function) is aborted.
class ApiTransactionGuard {
 public:
  explicit ApiTransactionGuard(ApiResultContext& context) : context_(&context) {}
  ~ApiTransactionGuard();
  ApiTransactionGuard(const ApiTransactionGuard&) = delete;
  ApiTransactionGuard& operator=(const ApiTransactionGuard&) = delete;

  // Begins an own transaction for the handle 0xFFFF (kind 1 through the
  // server, any other through the store); passes any other handle through.
  void Begin(std::uint16_t handle, std::int32_t mode, std::uint16_t* t, std::int32_t kind);
  // Commits an own transaction.
  void Commit(std::uint16_t t);
  // Ends an own transaction after a failure, by the error's action; a failed
  // commit or abort replaces the result.
  void Terminate(std::uint16_t t, const GlDhError& error, std::uint64_t* result);

 private:
  bool Finish(bool commit, std::uint64_t* failure);

  std::uint16_t handle_ = 0;
  ApiResultContext* context_;
  std::int32_t mode_ = 0;
  std::int32_t kind_ = 0;
  std::uint16_t own_ = 0;  // the open own transaction, 0 when there is none
};

// Runs body(context, t) in the exception frame and returns the result word:
// records the empty result, begins the transaction, runs the body, commits on
// success; a GlDhError becomes the result and ends the transaction by its
// action. The body may record an end code with context.Set.
template <typename Body>
std::uint64_t ExceptionFrame(std::int32_t functionId, std::uint16_t handle, std::int32_t mode, std::int32_t kind,
                             Body&& body) {
  ApiResultContext context(functionId);
  ApiTransactionGuard guard(context);
  UnseenFailures unseen;
  std::uint64_t result = 0;
  std::uint16_t t = 0;
  try {
    context.Set(RES_OK, 0, &result);
    guard.Begin(handle, mode, &t, kind);
    body(context, t);
    // An answer that rests on a failed read is that read's failure.
    if (unseen.first()) context.ThrowResult(__FILE__, __LINE__, unseen.first(), 4094, kActionAbort);
    result = context.Result();
    guard.Commit(t);
  } catch (GlDhError& error) {
    if (unseen.first() && error.Result() != unseen.first()) {
      const GlDhError failure(__FILE__, __LINE__, unseen.first(), kActionAbort);
      result = context.Convert(failure);
      guard.Terminate(t, failure, &result);
    } else {
      result = context.Convert(error);
      guard.Terminate(t, error, &result);
    }
  }
  return result;
}

}  // namespace talvex
