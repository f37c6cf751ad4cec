// Test control of the host's automation services.
#pragma once

#include <cstdint>

extern "C" {
// Arrays handed out by AI_MemoryAllocate and not yet freed.
std::uint64_t host_ctl_LiveBlocks(void);
}
