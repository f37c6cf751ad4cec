// AuthorObjectRecord: the author object of a block type (block_type::authorId).
#pragma once

#include "record_access.h"

namespace talvex::rec::author_object {

// kind not fixed

inline constexpr Text author{914, 40};

inline constexpr std::size_t kSize = roundSize(954);  // largest offset + width in use
static_assert(author.end() <= kSize);

}  // namespace talvex::rec::author_object
