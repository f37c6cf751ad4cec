// The record layouts this store writes: their generation (the data version)
// and each kind's current record size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvex::quassel {

// The data version of every record this store writes ("8.0.5").
const char* dataVersion();

// The current record size of a kind; 0 for a kind without a fixed layout.
std::size_t layoutSize(std::uint16_t kind);

}  // namespace talvex::quassel
