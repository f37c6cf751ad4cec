// ScopeRecord: a test scope (OK_SCOPE): its data, parameter, trigger and view settings.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::scope {

inline constexpr std::uint16_t kKind = OK_SCOPE;

inline constexpr U16 number{169};                 // scope number
inline constexpr Text name{171, 49};
inline constexpr U8 dataByte1{429};
inline constexpr U16 dataWord1{433};
inline constexpr U16 dataWord2{435};
inline constexpr I32 dataLong1{437};
inline constexpr U8 dataByte2{441};
inline constexpr U16 paraWord1{442};
inline constexpr U16 paraWord2{444};
inline constexpr I32 paraLong1{446};
inline constexpr U8 taskMode{450};
inline constexpr U8 triggerKind{451};
inline constexpr U8 triggerCondition{452};
inline constexpr U8 hasOperand2{453};
inline constexpr Field<float> triggerValue{454};  // copied as raw bits
inline constexpr U16 viewWord1{458};
inline constexpr U16 viewWord2{460};
inline constexpr U16 viewWord3{462};
inline constexpr Id task{464};

inline constexpr std::size_t kSize = roundSize(472);  // largest offset + width in use
static_assert(task.end() <= kSize);

}  // namespace talvex::rec::scope
