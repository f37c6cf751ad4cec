// What the server tells about the size of a CPU's compiled program for the
// statistics of a CPU: its compiled blocks, a block type's last interface
// position of a direction, and the filters over parameters by the kind of
// block type they belong to.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The compiled blocks of a program: count, its Y5 FBs, FCs, SFBs and SFCs
// (at most 65535); dbs, its Y5 DBs of every DB kind. From the counts the
// store keeps: no walk. RES_WRONG_KIND for an object that is no program.
uint64_t srv_NumberOfPbkBlocksGet(uint16_t t, uint64_t program, uint16_t* count, int32_t* dbs);

// The last interface position of a block type of a direction (its parameter
// types over LK_TYPE_MEMBER; direction ParaTypeRecord +167: 1 input, 2 output,
// 3 in/out): position, 0 when it has none. RES_NOT_BLOCK_TYPE for another
// object; RES_INVALID_VALUE for a direction outside 1 to 3.
uint64_t srv_LastIoPosGet(uint16_t t, uint64_t blockType, int32_t direction, uint64_t* position);

// Filters over parameters (non-zero: take it).
// A parameter (or element of one) of a block whose type is a function
// (BlockTypeRecord +442 = 2).
int32_t srv_SelectFunctionVars(uint16_t t, uint64_t id);
// A parameter directly of a block (no structure element) whose type is a
// function block (BlockTypeRecord +442 = 1).
int32_t srv_SelectFunctionBlockVars2(uint16_t t, uint64_t id);

#ifdef __cplusplus
}
#endif
