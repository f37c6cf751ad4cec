// BlockTypeRecord: a block type (OK_BLOCK_TYPE). An SFC type is a block type with an SFC
// body; the interface objects of SFC and Jix charts are read in this layout too.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::block_type {

inline constexpr std::uint16_t kKind = OK_BLOCK_TYPE;

inline constexpr Id destBlockPropsId{39};  // destination-block properties object (0 none)
inline constexpr U8 poPerInstance{165};    // process objects per block (0 or 255: none)
inline constexpr U8 byte166{166};          // meaning not settled; reported with instance DBs
inline constexpr U8 protection{167};       // written only for SFC-body types
inline constexpr Stamp stamp{169};         // set only when renameAllowed is 1
inline constexpr U16 batchCategory{175};
inline constexpr U8 manual{177};
inline constexpr U8 typeClass{183};        // 1 SFC type
inline constexpr Text version{184, 5};     // 5-character stored form
inline constexpr U8 edcBehaviour{189};     // EDC behaviour after an update
inline constexpr U8 paraTypeLen2{190};     // second cached parameter-type length; valid flag
inline constexpr Text headerName{200, 8};  // used when its first byte is not 0
inline constexpr Id authorId{216};         // author object (author_object.h)
inline constexpr U8 paraTypeLen1{232};     // first cached parameter-type length
inline constexpr Text name{234, 24};       // also the key text of KK_BLOCK_OF_TYPE keys
inline constexpr Text symbolStyle{266, 16};
inline constexpr Text comment{282, 80};
// Kept by this server (offsets of its own choice in a range no caller reads):
inline constexpr U8 emFunction{362};       // 1: an equipment-module function-block type
inline constexpr U8 mappingKind{363};      // mapping kind of the type's controller resource
inline constexpr U8 typeKind{442};         // 1 FB, 2 FC
inline constexpr U8 flagB{443};
inline constexpr U8 flagA{444};            // option flag
inline constexpr U8 flagD{445};            // 1 when an input carried the fail-safe flag
inline constexpr U8 flagC{446};            // 1: walk parameter types for multiple pins; single input
inline constexpr U8 renameAllowed{447};    // 1: name may change and stamp be set; 0 for JIX_BOP types
inline constexpr U8 operatorFlag{448};     // flag E
inline constexpr U16 paraCount{449};       // parameter types in all
// Pin counters. For an interface object the first three are its geometry words;
// pins of inputs = visibleInputs + visibleInOuts, of outputs = visibleOutputs.
inline constexpr U16 inputs{453};
inline constexpr U16 outputs{455};
inline constexpr U16 inOuts{457};
inline constexpr U16 visibleInputs{459};
inline constexpr U16 visibleOutputs{461};
inline constexpr U16 visibleInOuts{463};
inline constexpr U8 graphicType{465};      // 1 or 2
inline constexpr Stamp interfaceStamp{466};
inline constexpr Id footerId{472};         // footer object (0 none)
inline constexpr Id linkedId{480};         // linked object (its 32-bit value at +4 is reported)

inline constexpr std::size_t kSize = roundSize(488);  // largest offset + width in use
static_assert(linkedId.end() <= kSize);

}  // namespace talvex::rec::block_type
