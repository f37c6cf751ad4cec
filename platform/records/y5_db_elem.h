// Y5DbElemRecord: an element of a Y5 data block (OK_Y5_DB_ELEMENT).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::y5_db_elem {

inline constexpr std::uint16_t kKind = OK_Y5_DB_ELEMENT;

inline constexpr U8 selector1{95};    // pool: tested with task_group_mapped::selector1
inline constexpr U8 selector2{96};    // pool: tested with task_group_mapped::selector2
inline constexpr U8 force{97};        // pool: force byte
inline constexpr U8 valueByte{98};    // pool: value handed to srv_ValueGet
inline constexpr Id seqElement{99};   // SFC sequence: its step or transition
inline constexpr U8 occupied{107};    // pool: 1 = occupied
inline constexpr U16 position{108};   // pool index / SFC byte offset
inline constexpr U8 bit{110};         // SFC sequence: bit number
inline constexpr U8 alteration{111};  // alteration state (2: mapped object of a root parameter)

inline constexpr std::size_t kSize = roundSize(112);  // largest offset + width in use
static_assert(alteration.end() <= kSize);

}  // namespace talvex::rec::y5_db_elem
