// The compiled blocks of a Y5 program found by number.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A Y5 block is an object owned by the program. Its configuration object (a
// runtime task, runtime group, block type, block, SFC body, parameter, ...;
// 0 for none) holds it as a child over LK_RESOURCE_OWNER; the program keys it
// by number: DBs under KK_Y5_DB (pool DBs also under KK_Y5_POOL_DB), FBs under
// KK_Y5_FB and FCs under KK_Y5_FC, each key text the number in five decimal
// digits (so that key order is number order) and the key data its number as
// u16. OBs, SFBs and SFCs are not keyed.
#define SRV_Y5_NUMBER_KEY_SIZE 6
// The key text of a block number (text: SRV_Y5_NUMBER_KEY_SIZE bytes).
void srv_Y5NumberKeyText(uint16_t number, char* text);

// The Y5 block of a kind (OK_Y5_OB, _FC, _FB, _SFB, _SFC or _DB) and number
// in a program; container: the program or its CPU. block gets 0 when there is
// none. Answers 0; RES_INVALID_VALUE another kind; RES_WRONG_KIND a container
// that is neither a program nor a CPU with a program.
uint64_t srv_Y5BlockIdGet(uint16_t t, int32_t blockKind, uint16_t number, uint64_t container, uint64_t* block);

// The answer of the readers of an object's place in the Y5 program
// (srv_Y5ResourceGet, y5_walks.h, and those that build on it) when the object
// has none.
#define SRV_NO_Y5_RESOURCE 99u

#ifdef __cplusplus
}
#endif
