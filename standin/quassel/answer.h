// The store's result words and its failure injection, shared by the store's
// source files.
#pragma once

#include <cstdint>

#include "../common/inject.h"
#include "store.h"

namespace talvex::quassel {

// The result word of a store function: the error id, the function's id and
// the location (0 for success).
inline std::uint64_t wordAsIs(std::uint32_t id, std::int32_t fid, std::uint16_t loc) {
  if (id == 0) return 0;
  return id | (std::uint64_t(std::uint32_t(fid) & 0xFFFFF) << 32) | (std::uint64_t(loc & 0xFFF) << 52);
}
// The same for a call that may have looked something up: a failure of a call
// whose look-up met a part of the store that could not be built answers that
// part's error id, since the object, list or link it did not find may be in
// it. (wordAsIs: an answer that met no such part, a hit.)
inline std::uint64_t word(std::uint32_t id, std::int32_t fid, std::uint16_t loc) {
  if (id && lazyDamageMet) [[unlikely]] {
    id = lazyDamageMet;
    lazyDamageMet = 0;
  }
  return wordAsIs(id, fid, loc);
}

inline std::uint64_t answer(std::uint32_t id, std::int32_t fid) { return word(id, fid, 1); }

// The answer of a call that has found what it needed but may have met a
// damaged part on the way (a count, a walk that ended): that part's failure,
// else success.
inline std::uint64_t damageOr0(std::int32_t fid) { return lazyDamageMet ? answer(lazyDamageMet, fid) : 0; }

// Set while a store call is armed to fail or calls are counted (the store's
// injector keeps it): with it clear, a store function's entry check is one
// load and a branch.
__attribute__((visibility("hidden"))) inline bool injectionOn = false;

}  // namespace talvex::quassel

// Answers an injected failure of the named store function, when one is armed.
// It also begins the call's record of damaged parts met (lazyDamageMet).
#define QUASSEL_INJECT(name, fid)                                                 \
  do {                                                                            \
    ::talvex::quassel::lazyDamageMet = 0;                                         \
    if (::talvex::quassel::injectionOn)                                           \
      if (std::uint32_t injected_ = ::talvex::quassel::injector().hit(name))      \
        return ::talvex::quassel::answer(injected_, fid);                         \
  } while (0)
