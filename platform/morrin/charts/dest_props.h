// The block a Jix chart becomes: the chart's type object and the
// destination-block properties of the two controller families kept under it;
// the reference information of a block type in a program and the product
// family check of a CPU.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The type object of a Jix chart body (JixBodyRecord +240): the one it has,
// or a new block type below the body, named after the chart, whose id the
// body then holds. RES_NOT_CHART for another object.
uint64_t srv_JixTypeCreate(uint16_t t, uint64_t body, uint64_t* type);

// A new destination-block properties object (Y5: kind 74, Q2: kind 75) below
// a block type, named in the type's record (+39), all fields zero. The type's
// earlier properties object, if any, stays (the callers delete it first).
// RES_NOT_BLOCK_TYPE for another object.
uint64_t srv_Y5DestBlockPropertiesCreate(uint16_t t, uint64_t blockType, uint64_t* properties);
uint64_t srv_Q2DestBlockPropertiesCreate(uint16_t t, uint64_t blockType, uint64_t* properties);

// The reference information of a block type in the program of an object (a
// program, a CPU or any object of a CPU): 1 when a block type of the program
// is mapped to the compiled block of that code (1 FB, 2 FC, 3 SFB, 4 SFC) and
// number, else 0. RES_WRONG_KIND for an object of no program.
uint64_t srv_BlockTypeRefInfoGet(uint16_t t, uint64_t object, int32_t code, uint16_t number, int32_t* info);

// The product-family check of a CPU or a program: answer 1 for a CPU of the
// product line: its mark "cpuOstraLine" (SRV_CPU_LINE_ATTR, sysblocks.h) not
// 0 where the CPU has one, else a controller of a Y5 family; second (may be
// null) 1 for a Y5 family, else 0. RES_WRONG_KIND for another object.
uint64_t srv_CheckForOstra(uint16_t t, uint64_t object, int32_t* answer, int32_t* second);

#ifdef __cplusplus
}
#endif
