// StepRecord: a step of an SFC chart (OK_STEP).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::step {

inline constexpr std::uint16_t kKind = OK_STEP;

inline constexpr U32 textMarker{203};         // step-text marker
inline constexpr U8 minTimeChanges{207};      // change counter of the minimum run time
inline constexpr U8 supervisionChanges{208};  // change counter of the supervision time
inline constexpr U8 confirmChanges{209};      // change counter of the operator confirmation
inline constexpr I32 minTime{210};            // minimum run time (first setting)
inline constexpr U16 varTextLen{222};         // length of the variable text (0 none)
inline constexpr Text name{224, 16};          // empty = default name
inline constexpr Text comment{256, 80};
inline constexpr U16 number{416};
inline constexpr U8 stepKind{418};            // 0 start, 1 end, 2 ordinary
inline constexpr I32 supervisionTime{422};    // maximum time (second setting)
inline constexpr U8 confirmation{426};        // operator confirmation (third setting)
inline constexpr U8 elementFlag{427};
inline constexpr Text elementText{428, 50};
inline constexpr U16 elementValue{478};

inline constexpr std::size_t kSize = roundSize(480);  // largest offset + width in use
static_assert(elementValue.end() <= kSize);

}  // namespace talvex::rec::step
