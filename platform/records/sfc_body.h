// SfcBodyRecord: the body of an SFC chart (OK_SFC_BODY) with its operating parameters
// (numbered 1 to 7 as the attribute readers report them).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::sfc_body {

inline constexpr std::uint16_t kKind = OK_SFC_BODY;

inline constexpr U8 protection{751};
inline constexpr U8 visualisationOff{752};  // 0 = visualised
inline constexpr U8 operatingMode{754};     // operating parameter 6
inline constexpr U8 enableOperatingMode{755};
inline constexpr U8 enableLinkMode{756};
inline constexpr U8 messageLock{757};
inline constexpr U8 reset{758};             // operating parameter 7
inline constexpr U32 osUpdateCycle{759};    // OS updating cycle
inline constexpr U32 attrValue{771};        // handed on by the chart-attribute readers
inline constexpr U8 switchingMode{785};     // operating parameter 2
inline constexpr U32 esUpdateCycle{786};    // ES updating cycle
inline constexpr U8 commandOutput{790};     // operating parameter 3
inline constexpr U8 cyclicOperation{791};   // operating parameter 4
inline constexpr U8 timeMonitoring{792};    // operating parameter 5
inline constexpr Text name{793, 22};
inline constexpr Text symbolStyle{865, 16};
inline constexpr U8 marker{881};            // owner flag; sets the operand marker of SFC logic
inline constexpr U8 attributeFlag{885};     // operating parameter 1
inline constexpr Text chartText{886, 50};
inline constexpr U16 chartValue{936};
inline constexpr Stamp stamp{938};
inline constexpr Id propertyId{944};        // property object (0 none)
inline constexpr Id footerId{968};          // footer object (0 none)
inline constexpr Id interfaceId{976};       // interface (type) object, a block type (block_type.h)

inline constexpr std::size_t kSize = roundSize(984);  // largest offset + width in use
static_assert(interfaceId.end() <= kSize);

}  // namespace talvex::rec::sfc_body
