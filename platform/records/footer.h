// FooterRecord: the short footer texts of a chart body or block type (OK_FOOTER).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::footer {

inline constexpr std::uint16_t kKind = OK_FOOTER;

inline constexpr Id textsId{1016};  // footer-texts object (footer_texts.h; 0 none)

// The 30 short texts in the order the footer interface record carries them.
// A slot's stride can exceed its width; the bytes between are not used.
inline constexpr Text texts[30] = {
    {3, 32}, {67, 32}, {131, 32}, {195, 32}, {259, 27}, {313, 27}, {367, 27}, {421, 27},
    {475, 15}, {505, 15}, {535, 15}, {565, 15}, {595, 12}, {619, 28}, {675, 7}, {689, 7},
    {703, 7}, {717, 9}, {735, 9}, {753, 9}, {771, 8}, {787, 8}, {803, 8}, {819, 5}, {829, 5},
    {839, 5}, {849, 15}, {879, 15}, {909, 20}, {949, 4},
};

inline constexpr std::size_t kSize = roundSize(1024);  // largest offset + width in use
static_assert(textsId.end() <= kSize);

}  // namespace talvex::rec::footer
