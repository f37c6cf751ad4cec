// ParaTypeRecord: a parameter type of a block type or structure type (OK_PARA_TYPE).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::para_type {

inline constexpr std::uint16_t kKind = OK_PARA_TYPE;

inline constexpr U8 typeKind{99};       // 0 ordinary, 1 second category, 2 EM parameter type
inline constexpr U8 checkFlag{100};     // identity-check flag
inline constexpr Id structTypeId{102};  // STRUCT data type (code 43): owner of the members
inline constexpr U8 failSafeMark{118};  // fail-safe input mark (alarms)
inline constexpr Text name{119, 24};
inline constexpr U8 direction{167};     // 1 input, 2 output, 3 in/out (4 also met)
inline constexpr U16 dataType{168};     // 43 STRUCT, 64 STRING
inline constexpr U8 paraFlag{170};      // non-zero for upload; cleared after creation for 34/35
inline constexpr U8 forceFlag{171};     // 1 qualifies for forcing; link flag
inline constexpr U8 multiPin{173};      // with visible both 1: multi-pin type; kept by type updates
inline constexpr U8 pinCount{174};      // pins of a multi-pin type
inline constexpr U8 multiPinByte{175};  // saved with pinCount when multiPin is 1
inline constexpr U8 visible{176};       // second multi-pin mark; visible flag
inline constexpr U8 structKind{179};
inline constexpr I16 length{181};       // n of STRING[n]; data-type detail
inline constexpr Bytes value{184, 20};  // stored value
inline constexpr Text iecValue{204, 256};  // default value of its parameters (IEC notation, srv_ValueGet)

inline constexpr std::size_t kSize = roundSize(460);  // largest offset + width in use
static_assert(iecValue.end() <= kSize);

}  // namespace talvex::rec::para_type
