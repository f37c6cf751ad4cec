// CtrlConnectionRecord: a connection of a control object (OK_CTRL_CONNECTION):
// to another control object, a textual reference or a signal connector. It
// hangs below its first end (link 0 or 21). Offsets are our choice.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::ctrl_connection {

inline constexpr std::uint16_t kKind = OK_CTRL_CONNECTION;

inline constexpr I32 connectKind{8};   // CtrlConnectKind
inline constexpr Id farEndId{16};      // the object at the far end (0: a reference)
inline constexpr Text text{24, 2048};  // reference text (kinds 20 to 22)

inline constexpr std::size_t kSize = roundSize(2072);  // largest offset + width in use
static_assert(text.end() <= kSize);

}  // namespace talvex::rec::ctrl_connection
