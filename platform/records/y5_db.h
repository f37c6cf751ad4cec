// Y5DbRecord: a Y5 data block (OK_Y5_DB). Several fields mean something only for one
// DB kind (dbKind).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::y5_db {

inline constexpr std::uint16_t kKind = OK_Y5_DB;

inline constexpr U8 byte37{37};          // kind 0: reported widened in the resource attributes
inline constexpr U16 elementSize43{38};  // kind 2: element size for element type 43 (low byte)
inline constexpr U8 allFlagged{41};      // kind 2: 1 = every element is delivered flagged
inline constexpr Id typeOrConfigId{42};  // kind 2: element data type; 0/1: configuration fallback
inline constexpr Id objectId{50};        // the data block's object (db_named_object.h)
inline constexpr Id seqId{58};           // kind 1: the named sequence the DB serves
inline constexpr U8 dbKind{77};          // 0 parameter, 1 SFC sequence, 2 pool, 4..15 inter-controller
inline constexpr U16 number{78};         // DB number
inline constexpr U8 origin{80};          // usage state: 0 and 3 not in use
inline constexpr U16 elemDataType{81};   // kind 2: data type code of every element
inline constexpr U8 elemSize{83};        // kind 2: byte size of every element
// Kind 2: reported as the DB's owner kind; the pool readers take it as the slot
// capacity of the pool.
inline constexpr U16 ownerKind{86};
inline constexpr U16 usedCount{88};      // pool: slots used; active pool: elements in forcing
inline constexpr Stamp stamp{90};

// The Y5 DB that holds the block's data (0: none): the element object a
// form-2 resource names leads to it.
inline constexpr Id dataDb{112};

inline constexpr std::size_t kSize = roundSize(120);  // largest offset + width in use
static_assert(stamp.end() <= kSize && dataDb.end() <= kSize);

}  // namespace talvex::rec::y5_db
