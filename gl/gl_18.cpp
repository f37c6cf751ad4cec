// Memory functions: callers allocate and free in the server's memory, where
// every variable-length result is handed out.
#include <talvex/gl.h>

#include <morrin.h>

extern "C" {

TALVEX_API void* _gl_MemoryAllocate(size_t size) { return srv_MemoryAllocate(size); }
TALVEX_API uint64_t _gl_MemoryDeallocate(void* block) { return srv_MemoryDeallocate(block); }

}
