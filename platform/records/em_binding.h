// EmBindingRecord: a binding object (OK_EM_BINDING) between an EM parameter
// type and one block-type parameter type that carries one of its values.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::em_binding {

inline constexpr std::uint16_t kKind = OK_EM_BINDING;

inline constexpr U8 role{8};  // 1 value text 1, 2 value text 2, 3 value text 3

inline constexpr std::size_t kSize = roundSize(9);
static_assert(role.end() <= kSize);

}  // namespace talvex::rec::em_binding
