// IkObjectRecord: an inter-controller communication object (OK_IK_OBJECT).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::ik_object {

inline constexpr std::uint16_t kKind = OK_IK_OBJECT;

inline constexpr U16 number2{250};  // connection number (second)
inline constexpr U16 number1{252};  // connection number (first)
inline constexpr U8 direction{254};  // 1 sends, 2 receives, 3 both (srv_SelectIKSender/Receiver)
// The head of the object's MappingResults (mapped, kind, 14 entries of 16
// bytes from +8) as srv_IkMappingSet stored it.
inline constexpr Bytes mapping{256, 232};

inline constexpr std::size_t kSize = roundSize(488);  // largest offset + width in use
static_assert(number1.end() <= kSize && mapping.end() <= kSize);

}  // namespace talvex::rec::ik_object
