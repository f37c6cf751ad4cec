// Server basics: transactions over the store, server memory, failure injection.
#include "quassel.h"
#include "morrin/core/memory.h"
#include "morrin/core/transactions.h"

#include <cstdlib>
#include <unordered_set>

#include "morrin/core/control.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/scripted.h"

#include "talvex/results.h"

namespace talvex::morrin {

talvex::standin::FailureInjector& injector() {
  static talvex::standin::FailureInjector i(&injectionOn);
  return i;
}

namespace {
// Initial-exec thread state: every server call reads and writes it twice.
__attribute__((tls_model("initial-exec"))) thread_local ServerCall* t_call = nullptr;
}  // namespace

// Calls nest on a thread as a chain: each one remembers the call it was made from and puts it back
// on leaving, so the objects must end in reverse order of their creation. A failure noted in an
// inner call passes outward on leaving, unless the outer call already has its own.
ServerCall::ServerCall() : outer_(t_call) { t_call = this; }
ServerCall::~ServerCall() {
  t_call = outer_;
  if (outer_ && noted_ && !outer_->noted_) outer_->noted_ = noted_;
}

// The first note wins, so later failures that follow from it do not hide it. Outside a server call
// the note is dropped.
void serverCallNote(std::uint32_t errorId) {
  if (t_call && !t_call->noted_) t_call->noted_ = errorId;
}
std::uint32_t serverCallNoted() { return t_call ? t_call->noted_ : 0; }

// A noted failure replaces errorId but never turns success into an error: with X noted, answer(0,
// f) is still 0, while answer(TMS_BAD_ARGUMENT, f) reports X under f.
std::uint64_t answer(std::uint32_t errorId, std::int32_t functionId, std::uint16_t location) {
  std::uint64_t r = 0;
  if (errorId) {
    if (std::uint32_t noted = serverCallNoted()) errorId = noted;
    rms_ResultSet(errorId, location, functionId, &r);
  }
  return r;
}

// The mode itself is discarded; only whether the store can answer for t counts.
std::uint32_t checkTransaction(std::uint16_t t) {
  std::int32_t mode = 0;
  return eid(tms_TransactionModeGet(t, &mode));
}

namespace {
enum : std::int32_t { F_BEGIN = 0xE0001, F_COMMIT, F_ABORT, F_FREE };

struct Memory {
  std::unordered_set<void*> live;
  std::uint64_t allocations = 0;
};
Memory& memory() {
  static Memory m;
  return m;
}
}  // namespace

extern "C" {

void morrin_ctl_FailCall(const char* function, int nth, std::uint32_t errorId) {
  injector().arm(function, nth, errorId);
}
// Live blocks and the allocation count are left as they are.
void morrin_ctl_Reset(void) {
  injector().clear();
  scriptsClear();
}
void morrin_ctl_CallCounting(int on) { injector().count(on != 0); }
const char* morrin_ctl_CallCounts(void) { return injector().counts().c_str(); }
std::uint64_t morrin_ctl_LiveBlocks(void) { return memory().live.size(); }
std::uint64_t morrin_ctl_Allocations(void) { return memory().allocations; }

uint64_t srv_TransactionBegin(uint16_t outer, int32_t mode, uint16_t* t) {
  MORRIN_INJECT("srv_TransactionBegin", F_BEGIN);
  std::uint64_t r = tms_TransactionBegin(outer, mode, t);
  // Guarded because *t is read here, and holds a new transaction only after success.
  if (!rms_ErrorIdGet(r) && t) transactionModeForget(*t);
  return r;
}
uint64_t srv_TransactionCommit(uint16_t t, int32_t) {
  MORRIN_INJECT("srv_TransactionCommit", F_COMMIT);
  std::uint64_t r = tms_TransactionCommit(t);
  if (!rms_ErrorIdGet(r)) transactionModeForget(t);
  return r;
}
uint64_t srv_TransactionAbort(uint16_t t) {
  MORRIN_INJECT("srv_TransactionAbort", F_ABORT);
  std::uint64_t r = tms_TransactionAbort(t);
  if (!rms_ErrorIdGet(r)) transactionModeForget(t);
  return r;
}

void* srv_MemoryAllocate(size_t size) {
  if (injector().hit("srv_MemoryAllocate")) return nullptr;
  // Zero bytes still get a block, since malloc(0) may return null, which callers would take for a
  // failure.
  void* p = std::malloc(size ? size : 1);
  if (p) {
    memory().live.insert(p);
    ++memory().allocations;
  }
  return p;
}

uint64_t srv_MemoryDeallocate(void* block) {
  MORRIN_INJECT("srv_MemoryDeallocate", F_FREE);
  if (!block) return 0;
  // Only blocks of this allocator are freed; anything else is refused rather
  // than handed to free().
  if (memory().live.erase(block) == 0) return answer(TMS_BAD_ARGUMENT, F_FREE);
  // The address has already left the live set, so a second call for this block is refused above.
  std::free(block);
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
