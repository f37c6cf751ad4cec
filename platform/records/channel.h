// ChannelRecord: a channel of a test scope (its child over link 12).
#pragma once

#include "record_access.h"

namespace talvex::rec::channel {

// kind not fixed

inline constexpr U16 number{80};         // channel number
inline constexpr Text numberKey{84, 6};  // the number in five decimal digits, indexed by scope
inline constexpr U8 byte2{93};
inline constexpr U8 byte1{96};
inline constexpr Field<float> real1{97};
inline constexpr Field<float> real2{101};
inline constexpr Field<float> real3{105};
inline constexpr Field<float> real4{109};
inline constexpr U8 byte3{113};
inline constexpr I32 long1{114};
inline constexpr U16 word1{118};

inline constexpr std::size_t kSize = roundSize(120);  // largest offset + width in use
static_assert(word1.end() <= kSize);

}  // namespace talvex::rec::channel
