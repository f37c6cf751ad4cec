// Test control of the host's plant hierarchy: relations of Thc objects to
// charts and blocks.
#pragma once

#include <cstdint>

extern "C" {
// Relates a chart or block to the Thc object of that id: 0, or the store's
// failure with nothing changed.
std::uint32_t host_ctl_ThcRelate(std::int32_t thc, std::uint64_t object);
// Forgets every relation.
void host_ctl_ThcReset(void);
// Number of relations of an object.
std::uint32_t host_ctl_ThcRelationCount(std::uint64_t object);
}
