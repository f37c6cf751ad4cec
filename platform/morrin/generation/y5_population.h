// What the generator's block lists and look-ups of a Y5 program ask of the
// server: the blocks declared for the whole program, the loaded ones among its
// DBs, an OB by number and the blocks of a type and name that a runtime task
// runs.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Filters over the program's Y5 blocks (non-zero: take the block).
//
// A block is globally declared when the program declares it by itself rather
// than compiling it for one configuration object: a DB, FB or FC that no
// object holds over LK_RESOURCE_OWNER (the blocks made by kind and number
// alone, such as the master DB or a block a dependency on loading named) and
// that is not marked deleted (origin byte SRV_Y5_ORIGIN_DELETED: DB +80, FB
// +209, FC +81). Blocks of other kinds do not pass.
int32_t srv_FilterGlobalDeclaredY5Blocks(uint16_t t, uint64_t id);
// A loaded system DB: a globally declared DB whose attribute "loaded" (values.h)
// reads as a number other than 0. Without the attribute a DB is not loaded.
int32_t srv_SelectLoadedY5SystemDbs(uint16_t t, uint64_t id);

// The OB of a number in a program (program: the program or its CPU). Answers
// 0 with the OB; SRV_NO_SUCH_OB (ob 0) when the program has none of that
// number; RES_WRONG_KIND for a container that is no program or CPU with a
// program; TMS_BAD_ARGUMENT a null output.
#define SRV_NO_SUCH_OB 21u
uint64_t srv_ObIdGet(uint16_t t, uint16_t number, uint64_t program, uint64_t* ob);

// The position of srv_BlockWithNameInAsTaskFind (the caller's
// SRV_BLOCK_IN_TASK_POSITION_SIZE bytes): the task and the run-sequence
// element delivered last.
#define SRV_BLOCK_IN_TASK_POSITION_SIZE 16
// The next block (OK_BLOCK) of a block type and name that a runtime task runs:
// the task's run sequence is walked in run order, the elements in its runtime
// groups where the group stands, each element standing for the object that
// runs it (its parent over LK_PROC_SEQ_ELEM). MODE_FIRST starts at the task's
// first element, MODE_NEXT goes on after the element the position holds. The
// name (NUL-terminated) compares exactly with the block's name (BlockRecord
// +252, 16 bytes), so a longer name finds nothing. block gets the block, or 0
// when there is none (more); the answer is then 0 as well. Answers
// RES_NOT_AS_TASK for a task of another kind, RES_WRONG_KIND for a block type
// of another kind, RES_INVALID_VALUE for another mode and for a MODE_NEXT
// whose position belongs to another task, TMS_BAD_ARGUMENT a null argument.
uint64_t srv_BlockWithNameInAsTaskFind(uint16_t t, int32_t mode, uint64_t task, uint64_t blockType, const char* name,
                                       void* position, uint64_t* block);

#ifdef __cplusplus
}
#endif
