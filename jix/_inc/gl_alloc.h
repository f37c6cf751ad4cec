// gl_alloc: the allocator of the chart database server's memory, in which all
// variable-length results reach the caller.
#pragma once

#include <cstddef>

#include "DLError.h"

extern "C" {
void* _gl_MemoryAllocate(std::size_t size);
std::uint64_t _gl_MemoryDeallocate(void* block);
}

struct gl_alloc {
  void* Allocate(std::size_t bytes) {
    void* p = _gl_MemoryAllocate(bytes);
    if (!p) throw talvex::DLGlobalError("gl_alloc", 50, 1);
    return p;
  }
  // Frees the block; the pointer is left as it was.
  void Free(void*& p) { _gl_MemoryDeallocate(p); }
};
