#include "gl_error.h"

#include "thread_address.h"

#include <quassel.h>
#include <morrin.h>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace talvex {

namespace {
// The process-wide re-entrant lock. The thread that holds it only counts its
// nested entries; another thread waits on the lock word. owner is read
// without ordering: it can equal a thread's own mark only where that thread
// stored it. The lock word is 0 (free), 1 (held) or 2 (held, and a thread may
// be waiting): taking a free lock and giving back one nobody waits for are
// each a single atomic operation, and only a release that found 2 wakes a
// waiter. A thread's mark is the address of its FrameThread's byte (below).
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);
// Sleeps while *word holds value (the kernel compares, so no wake-up is lost).
void sleepWhile(std::atomic<int>* word, int value) {
  syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}
void wakeOne(std::atomic<int>* word) {
  syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
struct SerialLock {
  std::atomic<int> word{0};
  std::atomic<const char*> owner{nullptr};
  std::uint32_t depth = 0;  // written by the owner only
  void lock(const char* me) {
    if (owner.load(std::memory_order_relaxed) == me) {
      ++depth;
      return;
    }
    int seen = 0;
    if (!word.compare_exchange_strong(seen, 1, std::memory_order_acquire, std::memory_order_relaxed)) wait(seen);
    owner.store(me, std::memory_order_relaxed);
    depth = 1;
  }
  // Another thread holds the lock (seen: the word found): waits until this
  // thread takes it. Out of line, so that a call that finds the lock free
  // carries none of it.
  __attribute__((noinline)) void wait(int seen) {
    if (seen != 2) seen = word.exchange(2, std::memory_order_acquire);
    while (seen != 0) {
      sleepWhile(&word, 2);
      seen = word.exchange(2, std::memory_order_acquire);
    }
  }
  void unlock() {
    if (--depth) return;
    owner.store(nullptr, std::memory_order_relaxed);
    if (word.exchange(0, std::memory_order_release) == 2) wakeOne(&word);
  }
};
constinit SerialLock g_serial;

// The store's words of the frame's own codes. The word of a code other than
// RES_CALLEE_FAILED depends on nothing but the code, the location and the
// function id, so the frame asks the store once for each such triple and
// answers it again from here: every call records its entry word and most end
// with an end code, each the same word for the same function every time.
// A table indexed by a hash of the triple; an entry keeps the triple it
// holds (a mark bit tells a filled entry from an empty one), a collision only
// asks the store again. Used under the library's lock only (by a Call, which
// holds it while it lives).
struct KeptWord {
  std::uint64_t codeAt = 0;  // code | location << 32 | kFilled
  std::int32_t fid = 0;
  std::uint64_t word = 0;
};
constexpr std::uint64_t kFilled = 1ull << 48;
constexpr unsigned kKeptBits = 9;
constinit KeptWord g_keptWords[1u << kKeptBits];
}  // namespace

// What the frames keep per thread: a byte whose address marks the thread for
// the lock, and the innermost running frame's collector. One thread-local, so
// that a frame reaches both with one look-up.
// (The thread-locals of the library use the dynamic model: the library may
// come with a dlopen, and one initial-exec thread-local would make the loader
// place all of them, the readers' walk state included, in the small static
// room it keeps for such libraries.)
struct FrameThread {
  char self = 0;
  UnseenFailures* unseen = nullptr;
};

namespace {
thread_local FrameThread t_frame;
inline FrameThread* frameThread() { return threadAddress(t_frame); }
}  // namespace

Serial::Serial() { g_serial.lock(&frameThread()->self); }
Serial::Serial(FrameThread* thread) { g_serial.lock(&thread->self); }
Serial::~Serial() { g_serial.unlock(); }

// A word of 0 is a plain success and needs no reading; any other word is
// read by the store's reader.
std::uint32_t errorId(std::uint64_t result) { return result ? rms_ErrorIdGet(result) : 0; }

UnseenFailures::UnseenFailures() : UnseenFailures(frameThread()) {}
UnseenFailures::UnseenFailures(FrameThread* thread) : innermost_(&thread->unseen), outer_(thread->unseen) {
  *innermost_ = this;
}
UnseenFailures::~UnseenFailures() {
  *innermost_ = outer_;
  if (outer_ && first_ && !outer_->first_) outer_->first_ = first_;
}

void Call::unseenFailure(std::uint64_t calleeResult) {
  UnseenFailures* u = frameThread()->unseen;
  if (u && !u->first_) u->first_ = calleeResult;
}

bool recordHolds(std::uint64_t id, std::size_t end) {
  std::uint32_t size = 0;
  std::uint64_t r = tms_ObjectSizeGet(id, &size);
  if (failed(r) && errorId(r) != RES_NOT_FOUND) Call::unseenFailure(r);
  return !failed(r) && size >= end;
}

std::uint16_t kindOf(std::uint64_t id) {
  std::uint16_t kind = 0;
  if (!id) return 0;
  std::uint64_t r = tms_ObjectTypeGet(id, &kind);
  if (failed(r)) {
    if (errorId(r) != RES_NOT_FOUND) Call::unseenFailure(r);
    return 0;
  }
  return kind;
}

std::uint64_t abortSurely(Via via, std::uint16_t t) {
  std::uint64_t first = via == Via::Server ? srv_TransactionAbort(t) : tms_TransactionAbort(t);
  if (!failed(first)) return first;
  // The server's transactions are the store's: either library can end them.
  std::uint64_t r = via == Via::Server ? tms_TransactionAbort(t) : srv_TransactionAbort(t);
  for (int tries = 0; failed(r) && errorId(r) != TMS_BAD_HANDLE && tries < 3; ++tries) r = tms_TransactionAbort(t);
  return first;
}

std::uint64_t openCheck(std::uint16_t t) {
  std::int32_t mode = 0;
  return tms_TransactionModeGet(t, &mode);
}

namespace {
std::uint64_t beginVia(Via via, std::int32_t mode, std::uint16_t* t) {
  return via == Via::Server ? srv_TransactionBegin(0xFFFF, mode, t) : tms_TransactionBegin(0xFFFF, mode, t);
}
}  // namespace

namespace {
// Asks the store for the word of the triple and keeps it in k.
__attribute__((noinline)) std::uint64_t askWord(KeptWord& k, std::uint64_t codeAt, std::uint32_t code,
                                                                  std::uint16_t location, std::int32_t fid) {
  std::uint64_t w = 0;
  rms_ResultSet(code, location, fid, &w);
  k = KeptWord{codeAt, fid, w};
  return w;
}
}  // namespace

inline std::uint64_t Call::wordOf(std::uint32_t code, std::uint16_t location) const {
  const std::uint64_t codeAt = code | std::uint64_t(location) << 32 | kFilled;
  const std::uint32_t h = (static_cast<std::uint32_t>(fid_) ^ code ^ (std::uint32_t(location) << 20)) * 0x9E3779B1u;
  KeptWord& k = g_keptWords[h >> (32 - kKeptBits)];
  if (k.codeAt == codeAt && k.fid == fid_) [[likely]]
    return k.word;
  return askWord(k, codeAt, code, location, fid_);
}

namespace {
// RES_CALLEE_FAILED keeps the error id of the word recorded so far: the store
// builds that word from it.
__attribute__((noinline)) void calleeWord(std::uint16_t location, std::int32_t fid,
                                                           std::uint64_t* result) {
  rms_ResultSet(RES_CALLEE_FAILED, location, fid, result);
}
}  // namespace

void Call::set(std::uint32_t code, std::uint16_t location) {
  if (code == RES_CALLEE_FAILED) [[unlikely]]
    calleeWord(location, fid_, &result_);
  else
    result_ = wordOf(code, location);
}

Call::Call(std::int32_t fid, std::uint16_t t, std::int32_t mode, Via via, std::uint16_t beginAt)
    : Call(frameThread(), fid, t, mode, via, beginAt) {}

Call::Call(FrameThread* thread, std::int32_t fid, std::uint16_t t, std::int32_t mode, Via via, std::uint16_t beginAt)
    : serial_(thread), unseen_(thread), fid_(fid), via_(via) {
  result_ = wordOf(RES_OK, 0);
  if (t != 0xFFFF) [[likely]] {
    if (std::uint64_t r = openCheck(t); failed(r)) [[unlikely]] {
      result_ = r;
      rms_ResultSet(RES_CALLEE_FAILED, beginAt, fid_, &result_);
      return;  // t_ stays 0xFFFF: not begun, nothing to end
    }
    t_ = t;
    return;
  }
  beginOwn(mode, beginAt);
}

void Call::beginOwn(std::int32_t mode, std::uint16_t beginAt) {
  std::uint16_t h = 0;
  std::uint64_t r = beginVia(via_, mode, &h);
  if (failed(r)) {
    result_ = r;
    rms_ResultSet(RES_CALLEE_FAILED, beginAt, fid_, &result_);
    return;  // nothing to abort
  }
  t_ = h;
  own_ = true;
}

Call::~Call() {
  if (own_ || guarded_) abortOpen();
}

namespace {
std::uint64_t abortVia(Via via, std::uint16_t t) { return abortSurely(via, t); }
}  // namespace

std::uint64_t Call::guard() {
  if (own_ || guarded_ || t_ == 0xFFFF) return 0;
  std::int32_t mode = 0;
  std::uint64_t r = tms_TransactionModeGet(t_, &mode);
  std::uint16_t h = 0;
  if (!failed(r)) r = tms_TransactionBegin(t_, mode, &h);
  if (failed(r)) return r;
  outerT_ = t_;
  t_ = h;
  guarded_ = true;
  return 0;
}

std::uint64_t Call::commitOpen() {
  if (guarded_) {
    guarded_ = false;
    std::uint16_t nested = t_;
    t_ = outerT_;
    std::uint64_t r = tms_TransactionCommit(nested);
    if (failed(r)) {
      abortSurely(Via::Store, nested);
      result_ = r;
      rms_ResultSet(RES_CALLEE_FAILED, commitAt_, fid_, &result_);
    }
    return result_;
  }
  if (!own_) return result_;
  own_ = false;
  std::uint64_t r = via_ == Via::Server ? srv_TransactionCommit(t_, 0) : tms_TransactionCommit(t_);
  if (failed(r)) {
    abortVia(via_, t_);  // a failed commit must not leave the transaction open
    result_ = r;
    rms_ResultSet(RES_CALLEE_FAILED, commitAt_, fid_, &result_);
  }
  return result_;
}

std::uint64_t Call::abortOpen() {
  if (guarded_) {
    guarded_ = false;
    std::uint16_t nested = t_;
    t_ = outerT_;
    std::uint64_t r = abortSurely(Via::Store, nested);
    if (failed(r)) {
      result_ = r;
      rms_ResultSet(RES_CALLEE_FAILED, abortAt_, fid_, &result_);
    }
    return result_;
  }
  if (!own_) return result_;
  own_ = false;
  std::uint64_t r = abortVia(via_, t_);
  if (failed(r)) {
    result_ = r;
    rms_ResultSet(RES_CALLEE_FAILED, abortAt_, fid_, &result_);
  }
  return result_;
}

std::uint64_t Call::fail(std::uint32_t code, std::uint16_t location) {
  // A refusal that rests on a failed read is that read's failure.
  if (unseen_.first()) return callee(unseen_.first(), location);
  set(code, location);
  return abortOwn();
}

std::uint64_t Call::callee(std::uint64_t calleeResult, std::uint16_t location) {
  result_ = calleeResult;
  rms_ResultSet(RES_CALLEE_FAILED, location, fid_, &result_);
  return abortOwn();
}

std::uint64_t Call::ok() {
  if (unseen_.first()) return callee(unseen_.first(), 4094);
  result_ = wordOf(RES_OK, 0);
  return commitOwn();
}

std::uint64_t Call::end(std::uint32_t code, std::uint16_t location) {
  if (unseen_.first()) return callee(unseen_.first(), location);
  set(code, location);
  return commitOwn();
}

void Call::record(std::uint32_t code, std::uint16_t location) { set(code, location); }

std::uint64_t Call::finish(std::initializer_list<std::uint32_t> commitCodes) {
  std::uint32_t id = errorId(result_);
  if (id == 0) return unseen_.first() ? callee(unseen_.first(), 4094) : commitOwn();
  for (std::uint32_t c : commitCodes)
    if (c == id) return unseen_.first() ? callee(unseen_.first(), 4094) : commitOwn();
  return abortOwn();
}

std::uint64_t forward(std::int32_t fid, std::uint64_t calleeResult) {
  std::uint64_t result = 0;
  rms_ResultSet(RES_OK, 0, fid, &result);
  if (failed(calleeResult)) {
    result = calleeResult;
    rms_ResultSet(RES_CALLEE_FAILED, 1, fid, &result);
  } else {
    rms_ResultSet(RES_OK, 4095, fid, &result);
  }
  return result;
}

}  // namespace talvex
