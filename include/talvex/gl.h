/* gl_: the general interface (connections, transactions, projects, CPUs,
   charts, hierarchy, names and attributes, memory). */
#pragma once

#include <stddef.h>

#include "export.h"

/* Result words: the error id (0 success) and its class (0 success or an
   information, 0x10000 a server-side refusal, ...). */
TALVEX_EXTERN_C TALVEX_API int gl_ErrorIdGet(TvResult result);
TALVEX_EXTERN_C TALVEX_API int gl_ErrorClassGet(TvResult result);

/* Memory in which variable-length results are returned; free what the library
   hands out with _gl_MemoryDeallocate. */
TALVEX_EXTERN_C TALVEX_API void* _gl_MemoryAllocate(size_t size);
TALVEX_EXTERN_C TALVEX_API uint64_t _gl_MemoryDeallocate(void* block);
