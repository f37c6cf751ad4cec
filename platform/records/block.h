// BlockRecord: a block instance on a chart (OK_BLOCK).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::block {

inline constexpr std::uint16_t kKind = OK_BLOCK;

inline constexpr U8 byte198{198};       // meaning not settled; reported with the block's instance DB
inline constexpr U8 flagC{205};         // 0 reports flag C set
inline constexpr I32 qovId{206};
inline constexpr U8 byte218{218};       // cleared by migration
inline constexpr U16 overlapPos{225};
inline constexpr U8 driverValue{228};   // low byte of the value given at driver creation
inline constexpr U8 paraTypeLen2{229};  // second parameter-type length byte
inline constexpr U16 chartNumber{230};  // chart part (sheet) the block stands on
inline constexpr U8 paraTypeLen1{240};  // first parameter-type length byte (0: ask srv_ParaTypeLenGet)
inline constexpr Text name{252, 16};
inline constexpr Text assignment{268, 16};
inline constexpr Text comment{284, 80};
// 1 function-block instance, 2 or 3 function call. For a block whose type is an SFC
// type, 1 marks the SFC-type instance (object class 3, its type via srv_SfcTypeGet).
inline constexpr U8 instanceClass{444};
inline constexpr U8 marker{445};        // virtual flag; owner flag (1: test interface refuses its params)
inline constexpr U8 posUndefined{446};  // position undefined; cleared on copy
inline constexpr U8 flagB{447};
inline constexpr U16 geomA1{448};       // geometry words
inline constexpr U16 geomA2{450};
inline constexpr U16 geomA3{452};
inline constexpr U16 geomB1{454};
inline constexpr U16 geomB2{456};
inline constexpr U16 posX{458};
inline constexpr U16 posY{460};
inline constexpr U8 graphicType{462};
inline constexpr U8 flagA{463};
inline constexpr Id resourceRef{464};   // non-zero when present; block group read only then
inline constexpr Id blockTypeId{472};   // block type (SFC-type instance: its SFC type)

inline constexpr std::size_t kSize = roundSize(480);  // largest offset + width in use
static_assert(blockTypeId.end() <= kSize);

}  // namespace talvex::rec::block
