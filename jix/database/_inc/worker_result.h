// The result word of an internal worker: a helper that records its own
// result under a function id of its own and works in the transaction it is
// given, without a call frame.
#pragma once

#include <cstdint>

#include <quassel.h>
#include <talvex/results.h>

namespace talvex {

// The result word of an internal worker under its own function id.
struct Result {
  std::int32_t fid;
  std::uint64_t word = 0;
  explicit Result(std::int32_t f) : fid(f) { rms_ResultSet(RES_OK, 0, fid, &word); }
  std::uint64_t at(std::uint32_t code, std::uint16_t location) {
    rms_ResultSet(code, location, fid, &word);
    return word;
  }
  std::uint64_t callee(std::uint64_t r, std::uint16_t location) {
    word = r;
    rms_ResultSet(RES_CALLEE_FAILED, location, fid, &word);
    return word;
  }
};

}  // namespace talvex
