// BreakPointRecord: a test breakpoint (OK_BREAKPOINT).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::breakpoint {

inline constexpr std::uint16_t kKind = OK_BREAKPOINT;

inline constexpr U16 callbackId{82};
inline constexpr U8 state{84};
inline constexpr U8 triggerKind{85};
inline constexpr U8 triggerCondition{86};
inline constexpr U8 hasOperand2{87};
inline constexpr Field<float> triggerValue{88};  // copied as raw bits
inline constexpr U16 word1{92};
inline constexpr U16 word2{94};

inline constexpr std::size_t kSize = roundSize(96);  // largest offset + width in use
static_assert(word2.end() <= kSize);

}  // namespace talvex::rec::breakpoint
