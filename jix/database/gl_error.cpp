#include "gl_error.h"

#include <quassel.h>
#include <morrin.h>
#include <quassel/change_stamp.h>

#include <linux/futex.h>
#include <linux/membarrier.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace talvex {

namespace {
// The mark of the calling thread: its thread pointer, which no two live
// threads share, read without a call (a thread-local of a shared library
// costs a call to reach).
inline const void* threadMark() {
#if defined(__x86_64__)
  const void* p;
  asm("mov %%fs:0, %0" : "=r"(p));
  return p;
#else
  return reinterpret_cast<const void*>(pthread_self());
#endif
}

// The process-wide re-entrant lock.
//
// While only one thread has used the library, the lock leans to that thread:
// it enters and leaves with plain stores and loads, no atomic operation on
// its way (a process that calls the library from one thread pays nothing for
// the lock). The first other thread that comes revokes the lean for good: it
// sets `revoked`, has the kernel run a full memory barrier on every thread of
// the process (membarrier), then waits until the leaning thread is outside
// the library. After that barrier the leaning thread either was seen inside
// (and is waited for) or sees `revoked` on its next entry and takes the word
// like every other thread. The lean is only taken where the kernel has
// registered the process for those barriers.
//
// Taken by the word, the lock works as a plain futex lock: the thread that
// holds it only counts its nested entries; another thread waits on the lock
// word. owner is read without ordering: it can equal a thread's own mark only
// where that thread stored it. The lock word is 0 (free), 1 (held) or 2
// (held, and a thread may be waiting): taking a free lock and giving back one
// nobody waits for are each a single atomic operation, and only a release
// that found 2 wakes a waiter.
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);
// Sleeps while *word holds value (the kernel compares, so no wake-up is lost);
// with a timeout in microseconds (0: none).
void sleepWhile(std::atomic<int>* word, int value, long timeoutUs = 0) {
  timespec limit{0, timeoutUs * 1000};
  syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAIT_PRIVATE, value, timeoutUs ? &limit : nullptr, nullptr, 0);
}
void wakeOne(std::atomic<int>* word) {
  syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
// Registers the process for the kernel's process-wide memory barriers and
// tries one: true when the lock may lean to a thread.
bool barriersAvailable() {
  return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0 &&
         syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0;
}
struct SerialLock {
  // Taken by the word.
  std::atomic<int> word{0};
  std::atomic<const void*> owner{nullptr};
  std::uint32_t depth = 0;  // written by the owner only
  // The lean: the thread it leans to (set once, under the word), whether
  // that thread is inside (written by it only), its nested entries, and
  // whether the lean was revoked (set once, under the word).
  std::atomic<const void*> leaning{nullptr};
  std::atomic<int> inside{0};
  std::uint32_t leaningDepth = 0;
  std::atomic<bool> revoked{false};
  int barriers = 0;  // 1: registered, -1: not to be had, 0: not asked yet (under the word)
  bool forkHandled = false;  // the fork handlers are in place (set before any thread enters)

  void lock(const void* me) {
    if (leaning.load(std::memory_order_relaxed) == me) [[likely]] {
      if (leaningDepth) {
        ++leaningDepth;
        return;
      }
      inside.store(1, std::memory_order_relaxed);
      // The compiler keeps the store before the load; the processor's order
      // is enforced by the revoking thread's barrier.
      std::atomic_signal_fence(std::memory_order_seq_cst);
      if (!revoked.load(std::memory_order_relaxed)) [[likely]] {
        leaningDepth = 1;
        return;
      }
      leave();
    }
    lockWord(me);
  }
  void unlock(const void* me) {
    if (leaning.load(std::memory_order_relaxed) == me && leaningDepth) [[likely]] {
      if (--leaningDepth == 0) leave();
      return;
    }
    unlockWord();
  }
  // In the child of a fork, where only the forking thread (me) goes on. The
  // fork handlers took the lock for it before the fork, so no other thread
  // held it then; waiters, a revoking thread and the thread the lock leaned
  // to are gone. The lock starts afresh with the forking thread's own entries
  // (those of the call it forked in, if any) held by the word; the next free
  // entry may lean to it again.
  void forked(const void* me, std::uint32_t held) {
    leaning.store(nullptr, std::memory_order_relaxed);
    leaningDepth = 0;
    inside.store(0, std::memory_order_relaxed);
    revoked.store(false, std::memory_order_relaxed);
    owner.store(held ? me : nullptr, std::memory_order_relaxed);
    depth = held;
    word.store(held ? 1 : 0, std::memory_order_relaxed);
  }
  // The calling thread's entries (0: it does not hold the lock).
  std::uint32_t entries(const void* me) const {
    if (leaning.load(std::memory_order_relaxed) == me && leaningDepth) return leaningDepth;
    return owner.load(std::memory_order_relaxed) == me ? depth : 0;
  }
  // Whether the calling thread holds the lock.
  bool heldBy(const void* me) const {
    return (leaning.load(std::memory_order_relaxed) == me && leaningDepth) ||
           owner.load(std::memory_order_relaxed) == me;
  }

 private:
  // The leaning thread leaves; a thread revoking the lean may wait for that.
  void leave() {
    inside.store(0, std::memory_order_release);
    if (revoked.load(std::memory_order_relaxed)) [[unlikely]]
      wakeOne(&inside);
  }
  __attribute__((noinline)) void lockWord(const void* me) {
    if (owner.load(std::memory_order_relaxed) == me) {
      ++depth;
      return;
    }
    int seen = 0;
    if (!word.compare_exchange_strong(seen, 1, std::memory_order_acquire, std::memory_order_relaxed)) wait(seen);
    owner.store(me, std::memory_order_relaxed);
    depth = 1;
    if (revoked.load(std::memory_order_relaxed)) return;
    const void* lean = leaning.load(std::memory_order_relaxed);
    if (lean && lean != me) {
      revoke();
    } else if (!lean) {
      if (barriers == 0) barriers = barriersAvailable() ? 1 : -1;
      // Leans to this thread from its next entry on (this one ends by the word).
      if (barriers > 0 && forkHandled) leaning.store(me, std::memory_order_relaxed);
    }
  }
  // Ends the lean for good (under the word): afterwards the leaning thread
  // takes the word too.
  __attribute__((noinline)) void revoke() {
    revoked.store(true, std::memory_order_seq_cst);
    // The registration that let the lean be taken holds for the process and
    // its forks; should the kernel refuse all the same, the process registers
    // again.
    if (!barrier() && syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0) barrier();
    while (inside.load(std::memory_order_acquire)) sleepWhile(&inside, 1, 1000);
    // The thread the lock leaned to now takes the word straight away: seen
    // inside, gone past revoked on each entry, it would wake this wait every
    // time (a system call per call).
    leaning.store(nullptr, std::memory_order_relaxed);
  }
  static bool barrier() { return syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0; }
  void unlockWord() {
    if (--depth) return;
    owner.store(nullptr, std::memory_order_relaxed);
    if (word.exchange(0, std::memory_order_release) == 2) wakeOne(&word);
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
};
constinit SerialLock g_serial;

// A fork copies only the forking thread. So that the child never inherits the
// lock held by a thread it does not have, the forking thread takes the lock
// before the fork (waiting, like any call, for a thread inside the library to
// leave; re-entrant where it forks inside a call or a callback of its own) and
// both sides give that entry back after it. A thread that holds the lock and
// waits for the forking thread, which waits for the lock, is a deadlock of the
// caller's making, as with any call.
void beforeFork() { g_serial.lock(threadMark()); }
void afterForkInParent() { g_serial.unlock(threadMark()); }
void afterForkInChild() {
  const void* me = threadMark();
  g_serial.forked(me, g_serial.entries(me) - 1);
}
// In place when the library is loaded, before any thread can enter it.
[[maybe_unused]] const bool g_forkHandlersSet = [] {
  g_serial.forkHandled = pthread_atfork(beforeFork, afterForkInParent, afterForkInChild) == 0;
  return g_serial.forkHandled;
}();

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

// The innermost running frame's collector. Every collector lives while its
// thread holds the library's lock, so that only the thread holding it meets
// this pointer.
namespace {
UnseenFailures* g_innermost = nullptr;
}  // namespace

Serial::Serial() { g_serial.lock(threadMark()); }
Serial::~Serial() { g_serial.unlock(threadMark()); }

// A word of 0 is a plain success and needs no reading; any other word is
// read by the store's reader.
std::uint32_t errorId(std::uint64_t result) { return result ? rms_ErrorIdGet(result) : 0; }

UnseenFailures::UnseenFailures() : locked_(true) {
  g_serial.lock(threadMark());
  outer_ = g_innermost;
  g_innermost = this;
}
UnseenFailures::UnseenFailures(LockHeld) : outer_(g_innermost) { g_innermost = this; }
UnseenFailures::~UnseenFailures() {
  g_innermost = outer_;
  if (outer_ && first_ && !outer_->first_) outer_->first_ = first_;
  if (locked_) g_serial.unlock(threadMark());
}

void Call::unseenFailure(std::uint64_t calleeResult) {
  // A read helper called outside every frame of its thread has no call to
  // end: its thread does not hold the lock.
  if (!g_serial.heldBy(threadMark())) return;
  UnseenFailures* u = g_innermost;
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
  std::uint64_t stamp = 0;
  return tms_TransactionStampGet(t, &stamp);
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
    : unseen_(UnseenFailures::kLockHeld), fid_(fid), via_(via) {
  result_ = wordOf(RES_OK, 0);
  if (t != 0xFFFF) [[likely]] {
    // The check of the handle answers the store's change stamp with it.
    if (std::uint64_t r = tms_TransactionStampGet(t, &stamp_); failed(r)) [[unlikely]] {
      result_ = r;
      rms_ResultSet(RES_CALLEE_FAILED, beginAt, fid_, &result_);
      return;  // t_ stays 0xFFFF: not begun, nothing to end
    }
    t_ = t;
    stamped_ = true;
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

// The ends of an own or nested transaction, and a callee's failure, stay out of
// line: the common end of a call in a caller's transaction carries none of them.
__attribute__((noinline)) std::uint64_t Call::commitOpen() {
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

__attribute__((noinline)) std::uint64_t Call::abortOpen() {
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

std::uint64_t Call::askStamp(std::uint64_t* stamp) const { return tms_ChangeStampGet(t_, stamp); }

std::uint64_t Call::fail(std::uint32_t code, std::uint16_t location) {
  // A refusal that rests on a failed read is that read's failure.
  if (unseen_.first()) return callee(unseen_.first(), location);
  set(code, location);
  return abortOwn();
}

__attribute__((noinline)) std::uint64_t Call::callee(std::uint64_t calleeResult, std::uint16_t location) {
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
