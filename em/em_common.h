// What the em_ functions share: function ids, bounded text copies, the block
// type behind a block, the value-state mapping and the control-strategy mask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <talvex/em.h>
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <morrin.h>
#include <morrin/declarations.h>
#include <morrin/em.h>
#include <quassel.h>

#include "gl_error.h"

namespace talvex::em {

constexpr std::int32_t fid(std::int32_t number) { return functionId(MOD_EM, number); }

// Copies at most n characters of a caller's text (read no further than that)
// into dst and terminates it; dst holds at least n + 1 bytes.
inline void copyText(char* dst, const char* src, std::size_t n) {
  std::size_t len = src ? strnlen(src, n) : 0;
  if (len) std::memcpy(dst, src, len);
  dst[len] = '\0';
}

// The block type of a block (its stored record); answers the read's word.
std::uint64_t blockTypeOfBlock(std::uint16_t t, std::uint64_t block, std::uint64_t* blockType);

// A value state as the readers report it: the server's 2 stays 2 only for a
// block container; anything other than 0, 1 and 2 reads 0.
inline std::int32_t readerState(std::int32_t server, bool blockContainer) {
  if (server == 2) return blockContainer ? 2 : 1;
  return server == 1 ? 1 : 0;
}

// The control-strategy mask of a values record: 0 when none is present, else
// its notation-6 text converted (the conversion's word on failure).
std::uint64_t maskOfValues(std::uint16_t t, const void* values, std::uint32_t* mask);
// The text of a mask in a values record (present flag set).
std::uint64_t maskIntoValues(std::uint16_t t, std::uint32_t mask, void* values);

// The mask of the n lowest bits (all 32 from 32 on; 0 for n <= 0).
inline std::uint32_t lowBits(std::int32_t n) {
  if (n <= 0) return 0;
  if (n >= 32) return 0xFFFFFFFFu;
  return (1u << n) - 1;
}
// The bit of the control strategy at a position (1..32; any other: none).
inline std::uint32_t positionBit(std::int32_t position) {
  return position >= 1 && position <= 32 ? 1u << (position - 1) : 0;
}

}  // namespace talvex::em
