// ai_alloc: holds arrays handed out by the host's automation service; it only
// frees them, through the service's memory function.
#pragma once

#include <cstddef>
#include <cstdint>

#include "DLError.h"

extern "C" std::uint64_t AI_MemoryDeallocate(void* block);

struct ai_alloc {
  void* Allocate(std::size_t) { throw talvex::DLGlobalError("ai_alloc", 30, 1); }
  void Free(void*& p) { AI_MemoryDeallocate(p); }
};
