// The server's failure injection, shared by its source files.
#pragma once

#include <cstdint>

#include "common/inject.h"

namespace talvex::morrin {

talvex::standin::FailureInjector& injector();

// Set while a server call is armed to fail or calls are counted (the
// server's injector keeps it): with it clear, a server function's entry
// check is one load and a branch.
__attribute__((visibility("hidden"))) inline bool injectionOn = false;

// Builds the server's result word for an error id (0: success). A refusal
// given while a read of the same server call failed is answered with that
// failure instead: the refusal rests on an answer that was never read.
std::uint64_t answer(std::uint32_t errorId, std::int32_t functionId, std::uint16_t location = 1);
// The result word of a failed server call at its first location.
inline std::uint64_t fail(std::uint32_t e, std::int32_t fid) { return answer(e, fid); }

// One server function's run: it keeps the first read failure noted while it
// runs (and while the server functions it calls run), so that answer() can
// report it in place of a refusal.
class ServerCall {
 public:
  ServerCall();
  ~ServerCall();
  ServerCall(const ServerCall&) = delete;
  ServerCall& operator=(const ServerCall&) = delete;

 private:
  ServerCall* outer_;
  std::uint32_t noted_ = 0;
  friend void serverCallNote(std::uint32_t errorId);
  friend std::uint32_t serverCallNoted();
};
// Forgets the mode srv_TransactionModeSet gave a transaction handle: its
// transaction ended, or the handle begins a new one.
void transactionModeForget(std::uint16_t t);

// Notes a read failure on the running server call (none running: nothing).
void serverCallNote(std::uint32_t errorId);
// The first read failure noted in the running server call, or 0.
std::uint32_t serverCallNoted();

}  // namespace talvex::morrin

#define MORRIN_INJECT(name, fid)                                              \
  const ::talvex::morrin::ServerCall morrin_call_;                            \
  do {                                                                        \
    if (::talvex::morrin::injectionOn)                                        \
      if (std::uint32_t injected_ = ::talvex::morrin::injector().hit(name))   \
        return ::talvex::morrin::answer(injected_, fid);                      \
  } while (0)
