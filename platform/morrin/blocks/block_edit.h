// Edits of one block of a Jix chart: creation from a creation record, the
// own comment removed, shortening, and the replacement of its block type.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Creation record of srv_JixBlockCreate (SRV_JIX_BLOCK_CREATE_SIZE bytes): the
// block's name (16 characters, NUL-ended) at 0, its chart number (u16) at 18,
// posX and posY (u16) at 20 and 22. A position with posX or posY 0 is
// undefined: the block is unplaced.
#define SRV_JIX_BLOCK_CREATE_SIZE 36
#define SRV_JIX_BLOCK_CREATE_NAME 0
#define SRV_JIX_BLOCK_CREATE_CHART_NUMBER 18
#define SRV_JIX_BLOCK_CREATE_POS_X 20
#define SRV_JIX_BLOCK_CREATE_POS_Y 22
// Result record (SRV_JIX_BLOCK_RESULT_SIZE bytes, cleared): the block (u64)
// at 0, its chart body (u64) at 8, its name (17 bytes) at 16, its chart
// number, posX and posY (u16) at 34, 36 and 38, its position-undefined flag
// (byte) at 40 and its number of parameters (u16) at 42.
#define SRV_JIX_BLOCK_RESULT_SIZE 54
#define SRV_JIX_BLOCK_RESULT_BLOCK 0
#define SRV_JIX_BLOCK_RESULT_BODY 8
#define SRV_JIX_BLOCK_RESULT_NAME 16
#define SRV_JIX_BLOCK_RESULT_CHART_NUMBER 34
#define SRV_JIX_BLOCK_RESULT_POS_X 36
#define SRV_JIX_BLOCK_RESULT_POS_Y 38
#define SRV_JIX_BLOCK_RESULT_POS_UNDEFINED 40
#define SRV_JIX_BLOCK_RESULT_PARAS 42
// Creates a block of a block type on a Jix chart (the chart or its body) as
// srv_BlockCreate does, but a chart number above the chart's chart-number
// maximum is refused with RES_OUT_OF_RANGE (0x1000D) and nothing is created.
// a, b, c, d: accepted as the callers pass them. The body's placement counts
// are true afterwards. The result record is written only on success.
uint64_t srv_JixBlockCreate(uint16_t t, uint64_t chart, uint64_t blockType, const void* create, int32_t a,
                            int32_t b, int32_t c, int32_t d, void* result);

// Removes a block's own comment: the block then shows its block type's.
// RES_NOT_BLOCK for any other object.
uint64_t srv_ObjectCommentReset(uint16_t t, uint64_t object);

// Brings a block's pin rows (inputs, outputs, in/outs) down to the pins it
// shows. Answers 0 when it was as short already, SRV_BLOCK_SHORTENED (an
// information, not a failure) when rows were taken away.
#define SRV_BLOCK_SHORTENED 0x100C3u
uint64_t srv_BlockShorten(uint16_t t, uint64_t block);

// Gives a block another block type of its CPU. A parameter whose parameter
// type has a namesake of the same direction and data type in the new type
// stays, with its value and connections; every other old parameter goes with
// its connections, and a message (srv_ErrorMessageListGet) tells of it; the new
// type's other parameter types get new parameters with their default values.
// The parameters follow the new type's order. mode: as the callers pass it
// (1). Answers 0; RES_NOT_BLOCK; RES_NOT_BLOCK_TYPE; RES_WRONG_CONTAINER a type
// of another CPU.
uint64_t srv_BlockTypeOfInstanceReplace(uint16_t t, uint64_t block, uint64_t blockType, int32_t mode);

#ifdef __cplusplus
}
#endif
