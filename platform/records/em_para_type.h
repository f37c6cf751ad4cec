// EmParaTypeRecord: an equipment-module parameter type (OK_EM_PARA_TYPE).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::em_para_type {

inline constexpr std::uint16_t kKind = OK_EM_PARA_TYPE;

inline constexpr Text emText{67, 50};
inline constexpr U8 paraKind{375};  // EmParaTypeKind

inline constexpr std::size_t kSize = roundSize(376);  // largest offset + width in use
static_assert(paraKind.end() <= kSize);

}  // namespace talvex::rec::em_para_type
