// Contact blocks: the blocks connected to a block whose types carry the
// user-defined attribute "Y5_contact".
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// One contact block (496 bytes). Fields this server fills; the others stay zero.
#define SRV_CONTACT_BLOCK_SIZE 496
#define SRV_CONTACT_TYPE_NAME 0     // 24: the contact block's type
#define SRV_CONTACT_COMMENT 76      // 80: the contact block's comment
#define SRV_CONTACT_ID 184          // u64: the contact block
#define SRV_CONTACT_NAME 192        // 16: the contact block's name
#define SRV_CONTACT_CHART 209       // 22: the name of the chart holding it
#define SRV_CONTACT_PATH 232        // 256: the object path of that chart's body
#define SRV_CONTACT_DIRECTION 492   // i32: 1 it feeds the block, 2 the block feeds it, 3 both

// The caller's vector of contact blocks, laid out as the library's DlVector
// with two inline elements whose blocks come from server memory
// (srv_MemoryAllocate). An all-zero vector is an empty one.
typedef struct SrvContactBlockVector {
  uint8_t* data;
  int32_t capacity;
  int32_t count;
  uint8_t allocator;
  uint64_t inlineRoom[2 * SRV_CONTACT_BLOCK_SIZE / 8];
} SrvContactBlockVector;

// Appends to blocks (an SrvContactBlockVector) each block, once, connected
// directly to a parameter of block whose type carries "Y5_contact", in the
// order of block's parameters; count gets the number appended. depth must be
// 1 (direct connections). Answers: 0; RES_NO_ITEM (36) none; RES_NOT_BLOCK;
// RES_INVALID_VALUE another depth.
uint64_t srv_ContactConnectionBlocksGet(uint16_t t, uint64_t block, int32_t depth, void* blocks, int32_t* count);

#ifdef __cplusplus
}
#endif
