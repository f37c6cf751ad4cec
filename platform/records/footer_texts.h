// FooterTextsRecord: the long footer texts (OK_FOOTER_TEXTS), hung below a footer.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::footer_texts {

inline constexpr std::uint16_t kKind = OK_FOOTER_TEXTS;

inline constexpr Text firstText{3, 49};  // the long group's first text

// The other ten long texts, 40 characters each at a stride of 80.
inline constexpr Text slots[10] = {
    {101, 40}, {181, 40}, {261, 40}, {341, 40}, {421, 40}, {501, 40}, {581, 40}, {661, 40},
    {741, 40}, {821, 40},
};

inline constexpr std::size_t kSize = roundSize(861);  // largest offset + width in use
static_assert(slots[9].end() <= kSize);

}  // namespace talvex::rec::footer_texts
