// The id vectors that server functions of every family append to.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A caller's vector of object ids, laid out as the library's DlVector of 64-bit
// ids with 10 inline elements whose blocks come from server memory
// (srv_MemoryAllocate). The server appends to it.
typedef struct SrvIdVector {
  uint64_t* data;
  int32_t capacity;
  int32_t count;
  uint8_t allocator;
  uint64_t inlineRoom[10];
} SrvIdVector;
// The same layout with one inline element (the library's DlVector of 64-bit
// ids with room for one).
typedef struct SrvIdVector1 {
  uint64_t* data;
  int32_t capacity;
  int32_t count;
  uint8_t allocator;
  uint64_t inlineRoom[1];
} SrvIdVector1;

#ifdef __cplusplus
}
#endif
