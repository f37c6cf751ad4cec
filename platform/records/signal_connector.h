// SignalConnectorRecord: a signal connector (OK_SIGNAL_CONNECTOR) at the far
// end of a control variable's signal connection. Offsets are our choice.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::signal_connector {

inline constexpr std::uint16_t kKind = OK_SIGNAL_CONNECTOR;

inline constexpr I32 mode{8};          // the connector mode it was made with
inline constexpr Text name{12, 24};    // the signal name

inline constexpr std::size_t kSize = roundSize(36);  // largest offset + width in use
static_assert(name.end() <= kSize);

}  // namespace talvex::rec::signal_connector
