// The call frame every export runs in, and the library's exception classes.
#pragma once

#include <cstddef>
#include <cstdint>

#include <initializer_list>

#include <talvex/modes.h>
#include <talvex/results.h>

#include "DLError.h"

namespace talvex {

// Which library opens, commits and aborts a call's own transaction.
enum class Via { Server, Store };

// The library keeps process-wide state and serves one caller at a time: every
// export holds this process-wide lock while it runs (the call frame takes it;
// exports without a frame hold a Serial of their own). The lock is re-entrant,
// so a callback that calls back into the library on the same thread goes on;
// a call from a second thread waits until the first one returns.
class Serial {
 public:
  Serial();
  ~Serial();
  Serial(const Serial&) = delete;
  Serial& operator=(const Serial&) = delete;
};

// Ends transaction t so that it never stays open: aborts it through the
// library that began it, falls back to the other library and, in the end, to
// the store itself. Answers the first abort's word (0 when it succeeded).
std::uint64_t abortSurely(Via via, std::uint16_t t);

// A caller's transaction handle must name an open transaction: a call given
// any other works in none, so that nothing it does or notes can reach a
// transaction it was not given. Answers 0 for an open one, else the store's
// word (TMS_BAD_HANDLE), which the frames record as a failed begin.
std::uint64_t openCheck(std::uint16_t t);

// Builds a function id: module number << 16 plus the number within the module.
constexpr std::int32_t functionId(std::int32_t module, std::int32_t number) { return (module << 16) + number; }

// Collects, while it lives, the first failure the library's read helpers meet
// (kindOf, recordHolds) where they can only answer "none". The call frame and
// the exception frame each keep one, so that the innermost running frame ends
// as that failure instead of a refusal or a success. A collector holds the
// library's lock while it lives (one made for a frame that holds it already
// takes it no second time).
class UnseenFailures {
 public:
  UnseenFailures();
  ~UnseenFailures();
  UnseenFailures(const UnseenFailures&) = delete;
  UnseenFailures& operator=(const UnseenFailures&) = delete;
  std::uint64_t first() const { return first_; }

 private:
  friend class Call;
  enum LockHeld { kLockHeld };
  explicit UnseenFailures(LockHeld);
  bool locked_ = false;  // took the lock itself
  UnseenFailures* outer_;
  std::uint64_t first_ = 0;
};

// The plain frame of one exported call.
//
//   Call c(0x3012e, t, TM_WRITE, Via::Server);
//   if (!c.begun()) return c.result();
//   if (bad) return c.fail(RES_..., 2);
//   if (failed(r)) return c.callee(r, 3);
//   return c.ok();
//
// The constructor records the empty result and, for the handle 0xFFFF, begins
// the own transaction (a failed begin is recorded at location 1); a caller's
// handle that names no open transaction is refused in the same way (the
// store's TMS_BAD_HANDLE at location 1), so the call then touches nothing. fail() and
// callee() record a failure and abort an own transaction (a failed abort is
// recorded at 4095); ok() and end() commit it (a failed commit is recorded at
// 4094). In a caller's transaction nothing is committed or aborted. An own
// transaction still open when the Call goes away (an exception leaving the
// export) is aborted. beginAt: where a failed begin is recorded, for the few
// functions that record it elsewhere than at 1.
class Call {
 public:
  Call(std::int32_t fid, std::uint16_t t, std::int32_t mode, Via via, std::uint16_t beginAt = 1);
  ~Call();
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  bool begun() const { return t_ != 0xFFFF; }
  std::uint16_t t() const { return t_; }
  bool own() const { return own_; }
  std::int32_t fid() const { return fid_; }
  std::uint64_t result() const { return result_; }
  // The store's change stamp as it stood at the call's entry, for a reader
  // that keeps answers across its calls: in a caller's transaction the check
  // of the handle answered it, in an own one the store is asked. Ask it
  // before the call changes anything. 0 or the store's failure word.
  std::uint64_t entryStamp(std::uint64_t* stamp) const {
    if (stamped_) [[likely]] {
      *stamp = stamp_;
      return 0;
    }
    return askStamp(stamp);
  }

  // An own failure code at a location; aborts an own transaction.
  std::uint64_t fail(std::uint32_t code, std::uint16_t location);
  // A called function's failure: its word is kept and the location added.
  std::uint64_t callee(std::uint64_t calleeResult, std::uint16_t location);
  // Success: commits an own transaction.
  std::uint64_t ok();
  // An end code that commits like success (iteration ends, informations).
  std::uint64_t end(std::uint32_t code, std::uint16_t location);
  // end(RES_OK, 0) for a call that has recorded nothing since its entry: the
  // entry word is that word already, so none is looked up again.
  std::uint64_t endAsEntered() {
    if (unseen_.first()) [[unlikely]]
      return callee(unseen_.first(), 0);
    return commitOwn();
  }
  // Records a code without ending the call (a later step decides).
  void record(std::uint32_t code, std::uint16_t location);
  // Ends the call with the result recorded so far: commit when its error id is
  // 0 or one of the given end codes, abort otherwise.
  std::uint64_t finish(std::initializer_list<std::uint32_t> commitCodes = {});
  // Where a failed commit and a failed abort of the own transaction are
  // recorded, for the few functions that use other places than 4094 and 4095.
  void endLocations(std::uint16_t commit, std::uint16_t abort) {
    commitAt_ = commit;
    abortAt_ = abort;
  }

  // Makes the changes that follow undoable when the call runs in a caller's
  // transaction: begins a transaction nested in it, which t() then names.
  // fail() and callee() abort it, so a refusal leaves the caller's
  // transaction as it was even where the refusal carries an information
  // code; ok(), end() and finish() commit it into the caller's. Nothing to do
  // for an own transaction (its abort undoes everything). Answers the failed
  // begin's word (then nothing changed) or 0.
  std::uint64_t guard();

  // A read helper of the library (kindOf, recordHolds) met a failure where it
  // can only answer "none": the running call keeps the first such word and
  // ends as that callee's failure instead of a refusal or a success.
  static void unseenFailure(std::uint64_t calleeResult);

 private:
  // Ends the call's transaction when it is its own or a nested one (else
  // answers the result as it stands).
  std::uint64_t commitOwn() { return own_ || guarded_ ? commitOpen() : result_; }
  std::uint64_t abortOwn() { return own_ || guarded_ ? abortOpen() : result_; }
  std::uint64_t commitOpen();
  std::uint64_t abortOpen();
  std::uint64_t askStamp(std::uint64_t* stamp) const;
  // Begins the call's own transaction (for the handle 0xFFFF).
  void beginOwn(std::int32_t mode, std::uint16_t beginAt);

  // The word of an own code (any but RES_CALLEE_FAILED) at a location.
  std::uint64_t wordOf(std::uint32_t code, std::uint16_t location) const;
  // Records a code at a location into result_.
  void set(std::uint32_t code, std::uint16_t location);

  Serial serial_;  // first: held while anything else of the call lives
  UnseenFailures unseen_;
  std::int32_t fid_;
  std::uint16_t t_ = 0xFFFF;
  bool own_ = false;
  bool guarded_ = false;            // t_ is a transaction nested in outerT_
  std::uint16_t outerT_ = 0xFFFF;
  Via via_;
  std::uint64_t result_ = 0;
  std::uint16_t commitAt_ = 4094;
  std::uint16_t abortAt_ = 4095;
  bool stamped_ = false;  // stamp_ is the store's change stamp at entry
  std::uint64_t stamp_ = 0;
};

// The error id of a result word (0: success).
std::uint32_t errorId(std::uint64_t result);

// The kind of an object; 0 when there is none (or when the read failed: the
// running call then ends as that failure).
std::uint16_t kindOf(std::uint64_t id);

// Whether an object's stored record reaches at least to byte end (a shorter
// one is no record of the kind the caller expects).
bool recordHolds(std::uint64_t id, std::size_t end);

// Whether a value (an error id, a kind) is one of the given ones.
constexpr bool isAnyOf(std::uint32_t value, std::initializer_list<std::uint32_t> values) {
  for (std::uint32_t v : values)
    if (v == value) return true;
  return false;
}
inline bool failed(std::uint64_t result) { return errorId(result) != 0; }

// Whether a CPU family code is one of the Y5 families.
constexpr bool isY5(std::int32_t family) { return family == CF_Y5 || family == CF_Y5_B; }

// A single forwarder without a transaction: records RES_OK at entry, then
// RES_CALLEE_FAILED at 1 on failure or RES_OK at 4095 on success.
std::uint64_t forward(std::int32_t fid, std::uint64_t calleeResult);

}  // namespace talvex
