// Memory functions: callers allocate and free in the server's memory, where
// every variable-length result is handed out.
#include <talvex/gl.h>

#include <morrin.h>

#include "gl_error.h"

extern "C" {

TALVEX_API void* _gl_MemoryAllocate(size_t size) { const talvex::Serial serial; return srv_MemoryAllocate(size); }
TALVEX_API uint64_t _gl_MemoryDeallocate(void* block) { const talvex::Serial serial; return srv_MemoryDeallocate(block); }

}
