// Q2VarMapRecord: the variable mapping object of a parameter, runtime group
// or global variable of a Q2 program (OK_KIND_56). The kind is our choice: the kind the CPU
// statistics count for Q2 programs, whose meaning the kind list leaves open.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::q2_var_map {

inline constexpr std::uint16_t kKind = OK_KIND_56;

inline constexpr U16 varPart16{46};  // variable id
inline constexpr I32 varPart32{48};
inline constexpr I32 varTail32{52};
inline constexpr Bytes od{56, 24};  // host descriptor of the mapping object (srv_ODGet)

inline constexpr std::size_t kSize = roundSize(80);  // largest offset + width in use
static_assert(od.end() <= kSize);

}  // namespace talvex::rec::q2_var_map
