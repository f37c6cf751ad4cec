// JixBodyRecord: the body of a Jix chart (OK_JIX_BODY); a nested chart is also read
// through it as a chart object.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::jix_body {

inline constexpr std::uint16_t kKind = OK_JIX_BODY;

inline constexpr Id runSeqContainer{69};    // run-sequence insertion: task or runtime group
inline constexpr Id runSeqPredecessor{77};  // run-sequence insertion: element to follow (0 none)
inline constexpr U8 protection{85};
inline constexpr U16 overlapPos{86};        // overlap position of the nested chart
inline constexpr U8 behaviour{88};
inline constexpr U8 graphicType{90};        // graphic type of the nested chart (0 reads as 2)
inline constexpr U16 moveCount{91};         // tested for 0 by the clean-up after a move
inline constexpr U16 posX{101};             // position of the nested chart
inline constexpr U16 posY{103};
inline constexpr U16 chartNumber{105};      // chart part (sheet) of the nested chart in its parent
inline constexpr U16 chartNumberMax{107};   // highest partition in use, kept = chart::chartNumberMax
inline constexpr U16 virtualCount{109};     // virtual objects
inline constexpr U16 unplacedCount{111};    // objects not placed
inline constexpr Text name{121, 22};
inline constexpr Text assignment{143, 22};  // first byte non-zero: assigned
inline constexpr U8 managed{168};           // 1: managed Jix chart
inline constexpr U8 marker{209};            // owner flag; 1 lets the move clean-up delete an empty chart
inline constexpr Stamp stamp{210};
inline constexpr Id propertyId{216};        // property object (property.h)
inline constexpr Id footerId{224};          // footer object (0 none)
// the chart's interface object (a block type created with the chart)
inline constexpr Id interfaceId{240};

inline constexpr std::size_t kSize = roundSize(248);  // largest offset + width in use
static_assert(interfaceId.end() <= kSize);

}  // namespace talvex::rec::jix_body
