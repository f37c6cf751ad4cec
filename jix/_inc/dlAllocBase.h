// dlAllocBase: the heap allocator of DlVector.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "DLError.h"

// Hands out malloc blocks, reporting exhaustion by throwing.
struct dlAllocBase {
  void* Allocate(std::size_t bytes) {
    // malloc(0) may return null, which would throw below as exhaustion.
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) throw talvex::DLGlobalError("dlAllocBase", 70, 1);
    return p;
  }
  void Free(void*& p) {
    std::free(p);
    p = nullptr;
  }
};
