// Y5ObRecord: a Y5 organisation block (OK_Y5_OB).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::y5_ob {

inline constexpr std::uint16_t kKind = OK_Y5_OB;

inline constexpr U8 inMasterDbHeader{75};  // set when the OB takes part in the master DB header
inline constexpr U8 commOb{76};            // set for the communication OB
inline constexpr U8 specialLoad{77};       // special load state
inline constexpr U8 obMode{78};
inline constexpr U16 number{79};           // OB number
inline constexpr U8 origin{81};
inline constexpr Stamp stamp{82};
inline constexpr U16 interval{88};         // sampling interval of a timed OB (0: not timed)

// The Y5 DB that holds the block's data (0: none): the element object a
// form-2 resource names leads to it.
inline constexpr Id dataDb{112};

// The OB's behaviour in inter-controller communication as the server
// determined it: two uint16 then seven uint32 values (srv_Y5ObIKBehaviorGet).
inline constexpr Bytes ikBehaviour{120, 32};

inline constexpr std::size_t kSize = roundSize(152);  // largest offset + width in use
static_assert(interval.end() <= kSize && dataDb.end() <= kSize && ikBehaviour.end() <= kSize);

}  // namespace talvex::rec::y5_ob
