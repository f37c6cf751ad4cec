// SeqRecord: a named sequence of an SFC chart (OK_SEQ).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::seq {

inline constexpr std::uint16_t kKind = OK_SEQ;

inline constexpr U8 priority{274};  // 1..255
inline constexpr U8 number{275};    // sequence number
inline constexpr Text name{276, 22};
inline constexpr Text comment{320, 80};

inline constexpr std::size_t kSize = roundSize(400);  // largest offset + width in use
static_assert(comment.end() <= kSize);

}  // namespace talvex::rec::seq
