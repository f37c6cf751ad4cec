// ChartRecord: a chart in the hierarchy (OK_CHART); its replication is its body
// (jix_body.h or sfc_body.h).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::chart {

inline constexpr std::uint16_t kKind = OK_CHART;

inline constexpr U8 protection{126};           // 0x04 first permission withdrawn, 0x02 second, 0x01 third
inline constexpr U16 chartNumberMax{128};      // highest partition in use; raised by driver block creation
inline constexpr U8 posUndefined{130};         // position-undefined flag as an object in a parent chart
inline constexpr U8 walkVisit{131};            // non-zero: walks for unplaced/virtual objects visit it
inline constexpr U8 unplaced{132};             // 1 while the body's unplaced count is not 0
inline constexpr Text name{133, 22};
inline constexpr U8 virtualFlag{221};
inline constexpr U8 chartKind{222};            // 1 Jix, 2 SFC
inline constexpr U16 contentChartNumber{230};  // chart number as a content child of a Jix body

inline constexpr std::size_t kSize = roundSize(232);  // largest offset + width in use
static_assert(contentChartNumber.end() <= kSize);

}  // namespace talvex::rec::chart
