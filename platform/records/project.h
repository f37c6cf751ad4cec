// ProjectRecord: the project (OK_PROJECT).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::project {

inline constexpr std::uint16_t kKind = OK_PROJECT;

inline constexpr U16 chartNumberMax{107};  // compared on paste into the top level
inline constexpr Text name{273, 24};
inline constexpr Text comment{321, 80};
inline constexpr Stamp stamp{401};  // the project's time stamp (srv_TimestampUpdate)
inline constexpr U16 codePage{407};  // code page of the project's language (0: 1252)

inline constexpr std::size_t kSize = roundSize(409);  // largest offset + width in use
static_assert(codePage.end() <= kSize);

}  // namespace talvex::rec::project
