// DbNamedObjectRecord: the object a Y5 data block names (y5_db::objectId): the pool
// object of a pool DB, the data block's object of an SFC DB. Read without a kind check.
#pragma once

#include "record_access.h"

namespace talvex::rec::db_named_object {

// kind not fixed

inline constexpr Text seqName{128, 22};    // sequence name fallback
inline constexpr U64 value{172};
// Field group: word, byte, word, byte, word, byte.
inline constexpr U16 groupWord1{180};
inline constexpr U8 groupByte1{182};
inline constexpr U16 groupWord2{183};
inline constexpr U8 groupByte2{185};
inline constexpr U16 groupWord3{186};
inline constexpr U8 groupByte3{188};
inline constexpr U8 sfcKind{189};
inline constexpr Text longText{190, 256};
inline constexpr Text typeName{702, 24};   // block type name fallback
inline constexpr Bytes group1{750, 6};     // each group: word, byte, word, byte
inline constexpr Bytes group2{756, 6};
inline constexpr Bytes group3{762, 6};
inline constexpr U16 listInstanceDb{776};  // non-zero: listed among its FB's instance DBs
inline constexpr U8 poolFlag{778};         // pool-DB redirection / pool-name flag
// 24 characters; a full-length name has no terminator (the id follows at once).
inline constexpr Text poolName{779, 24};
inline constexpr Id redirectId{803};       // tested for 0 by the pool-DB redirection

inline constexpr std::size_t kSize = roundSize(811);  // largest offset + width in use
static_assert(redirectId.end() <= kSize);

}  // namespace talvex::rec::db_named_object
