// ProcSeqElemRecord: a run-sequence element (OK_PROC_SEQ_ELEM).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::proc_seq_elem {

inline constexpr std::uint16_t kKind = OK_PROC_SEQ_ELEM;

inline constexpr U16 attribute{103};  // element attribute word
inline constexpr U8 runKind{106};     // what it runs: 1 block, 2 SFC body
inline constexpr U16 phase{107};      // phase offset
inline constexpr U16 reduction{109};  // reduction factor

inline constexpr std::size_t kSize = roundSize(111);  // largest offset + width in use
static_assert(reduction.end() <= kSize);

}  // namespace talvex::rec::proc_seq_elem
