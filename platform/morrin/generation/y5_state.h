// State of a Y5 program that its tools read and keep: the collective
// alteration flag, the function-block descriptor of a block type and the
// comparison of the block-folder stamp.
#pragma once

#include <stdint.h>

#include <talvex/gl_records.h>

#ifdef __cplusplus
extern "C" {
#endif

// The collective alteration flag of a CPU's (or program's) Y5 program: 1 while
// any object of the program carries an alteration flag, else 0.
// RES_WRONG_KIND for another object.
uint64_t srv_Y5CollectiveAlterationFlagGet(uint16_t t, uint64_t cpu, int32_t* flag);

// The descriptor of the compiled function block a block type is mapped to.
// selector 0: an FB only; 1: an FB or an SFB. found 1 with the descriptor
// (srv_ObjectId_2_OD) when the type has one, found 0 and the descriptor
// untouched otherwise. RES_NOT_BLOCK_TYPE for another object.
uint64_t srv_Y5FbODGet(uint16_t t, uint64_t blockType, int32_t* found, OD* descriptor, int32_t selector);

// Whether the block folder of an object's Y5 program (the object: its program
// or its CPU) changed since the program was loaded: result 1 when the
// block-folder stamp differs from the stamp taken at loading, else 0.
// RES_WRONG_KIND for another object.
uint64_t srv_Y5BlockFolderModificationTimestampCompare(uint16_t t, uint64_t object, int32_t* result);

#ifdef __cplusplus
}
#endif
