// EmBlockValuesRecord: the values a block keeps of its own for one EM
// parameter type (OK_EM_BLOCK_VALUES): which fields it changed and the values
// laid out as the server's EmParaValuesSrvRecord.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::em_block_values {

inline constexpr std::uint16_t kKind = OK_EM_BLOCK_VALUES;

inline constexpr Id paraType{8};
inline constexpr U32 own{16};  // bits: 1 short text, 2 enumeration name, 4 BOOL text 1, 8 BOOL text 2, 16 mask,
                               // 32 flag A, 64 STRING number, 128 value flag D, 256 << i value text i + 1
inline constexpr std::size_t kValuesAt = 24;
inline constexpr std::size_t kValuesSize = 2752;

inline constexpr std::size_t kSize = roundSize(kValuesAt + kValuesSize);

}  // namespace talvex::rec::em_block_values
