// Q2VarMapRecord: the Q2 mapping object of a parameter or runtime group.
#pragma once

#include "record_access.h"

namespace talvex::rec::q2_var_map {

// kind not fixed

inline constexpr U16 varPart16{46};  // variable id
inline constexpr I32 varPart32{48};
inline constexpr I32 varTail32{52};

inline constexpr std::size_t kSize = roundSize(56);  // largest offset + width in use
static_assert(varTail32.end() <= kSize);

}  // namespace talvex::rec::q2_var_map
