// BlobRecord: an opaque data block an IEC tool keeps on an object (OK_BLOB),
// owned by that object and tied to it by ILK_BLOB. The bytes follow the
// header; the record is as long as the header and the bytes.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::blob {

inline constexpr std::uint16_t kKind = OK_BLOB;

inline constexpr U32 length{8};            // number of bytes kept
inline constexpr std::size_t kData = 16;   // offset of the first byte

inline constexpr std::size_t kSize = roundSize(kData);  // the header; the bytes come on top
static_assert(length.end() <= kData);

}  // namespace talvex::rec::blob
