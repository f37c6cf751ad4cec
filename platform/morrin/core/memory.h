// Server memory: every variable-length result handed to a caller lives here.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void* srv_MemoryAllocate(size_t size);
uint64_t srv_MemoryDeallocate(void* block);

#ifdef __cplusplus
}
#endif
