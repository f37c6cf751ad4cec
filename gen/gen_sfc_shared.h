// Steps the generator's SFC readers share: the read transaction some of them
// begin inside the caller's, and the count of the sequences of an SFC body or
// SFC type.
#pragma once

#include <cstdint>

#include "gl_error.h"

namespace talvex::gen {

// Begins a transaction nested in the caller's (nothing for an own one), which
// the call's end commits or aborts; a failed begin is recorded at 1.
std::uint64_t nestedRead(Call& c);

// Counts the sequences of an SFC body or SFC type (its LK_ELEMENT children
// the server's sequence filter takes). A failed step at failAt; noneAt (not
// 0): a holder without any sequence is refused there with RES_INVALID_VALUE.
std::uint64_t sequencesCount(Call& c, std::uint64_t holder, std::uint16_t* count, std::uint16_t failAt,
                             std::uint16_t noneAt);

}  // namespace talvex::gen
