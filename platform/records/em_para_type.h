// EmParaTypeRecord: an equipment-module parameter type (OK_EM_PARA_TYPE). Its
// first 512 bytes are laid out as the server's EmParaTypeSrvRecord
// (morrin/control/em.h); the block type's values (EmParaValuesSrvRecord) follow at 512
// and the display text after them.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::em_para_type {

inline constexpr std::uint16_t kKind = OK_EM_PARA_TYPE;

inline constexpr Text emText{67, 50};     // the name
inline constexpr Text comment{167, 80};
inline constexpr Text text24{327, 24};
inline constexpr U8 paraKind{375};        // EmParaTypeKind
inline constexpr U8 dataType{376};        // EmDataType (setpoints, EM parameters)
inline constexpr U32 textNumber{376};     // OP and position texts
inline constexpr Text blockTypeName{376, 24};  // blocks
inline constexpr U16 realNumber{377};
inline constexpr U16 flags{379};          // bit 0 flag A (older writers), bit 1 flag B
inline constexpr U32 numberA{381};
inline constexpr U32 numberB{385};
inline constexpr std::size_t kTypeRecordSize = 512;  // the server record's part
inline constexpr std::size_t kValuesAt = 512;        // EmParaValuesSrvRecord, 2,752 bytes
inline constexpr std::size_t kValuesSize = 2752;
inline constexpr Text displayText{3264, 24};
inline constexpr U8 hasValues{3289};      // 1 once values were stored

inline constexpr std::size_t kSize = roundSize(3290);  // largest offset + width in use
static_assert(hasValues.end() <= kSize);

}  // namespace talvex::rec::em_para_type
