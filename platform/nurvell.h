// The host's service invocation interface: the memory of the arrays it hands out.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Arrays handed out by the automation services live here; the library frees
// them with AI_MemoryDeallocate.
void* AI_MemoryAllocate(size_t size);
uint64_t AI_MemoryDeallocate(void* block);

#ifdef __cplusplus
}
#endif
