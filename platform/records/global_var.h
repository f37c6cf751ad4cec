// GlobalVarRecord: a global variable (OK_GLOBAL_VAR).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::global_var {

inline constexpr std::uint16_t kKind = OK_GLOBAL_VAR;

inline constexpr U8 representation{210};  // non-zero: the symbol names a DB element
inline constexpr I16 typeDetail{211};     // data-type detail (string length)
inline constexpr Text comment{311, 80};
inline constexpr U16 dataType{471};
inline constexpr U8 marker{473};          // operand marker of SFC logic
inline constexpr Stamp stamp{474};

inline constexpr std::size_t kSize = roundSize(480);  // largest offset + width in use
static_assert(stamp.end() <= kSize);

}  // namespace talvex::rec::global_var
