// ProcGroupRecord: a runtime group (OK_PROC_GROUP).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::proc_group {

inline constexpr std::uint16_t kKind = OK_PROC_GROUP;

inline constexpr Bytes createBytes{227, 5};   // copied into a copy's create record
inline constexpr U8 optimizer1{233};          // first runtime-optimizer switch
inline constexpr U8 optimizer2{234};          // second runtime-optimizer switch
inline constexpr U8 hasDriverAttrs{236};      // 1: driverAttrs present
inline constexpr Bytes driverAttrs{237, 14};  // opaque driver attributes
inline constexpr Text name{267, 22};
inline constexpr Text comment{311, 80};
inline constexpr U8 marker{471};              // operand marker of SFC logic; copied on copy
inline constexpr U16 attribute{472};          // group attribute word
inline constexpr U8 enable{474};
inline constexpr U16 phase{475};              // first process-properties word
inline constexpr U16 reduction{477};          // second process-properties word
inline constexpr U8 enableChanges{479};       // counts enable changes (wraps)
inline constexpr Id chartRef{480};
inline constexpr Stamp stamp{488};            // stamp given when the group was made for a managed chart

inline constexpr std::size_t kSize = roundSize(494);  // largest offset + width in use
static_assert(stamp.end() <= kSize);

}  // namespace talvex::rec::proc_group
