/* gen_: the load bookkeeping of a Y5 program as the external code generator
   keeps it: the DB load list and the check whether a DB is modified, the
   descriptor (OD) of a DB, the dependencies on loading between Y5 blocks, the
   load and modify marks of a block, the special load state and mode of an OB
   and the loading-control information of a block. Plain C, usable from C and
   C++. Each function takes the transaction handle last (0xFFFF: a transaction
   of its own) and answers the result word. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "gen_population.h"
#include "gl_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The loading-control information of a Y5 block (6 bytes), taken from the
   mapping results of its block type. */
typedef struct Y5LoadingCtrlInfo {
  uint16_t value0; /* +0: MappingResults +44 */
  uint16_t value2; /* +2: MappingResults +54 */
  uint8_t value4;  /* +4: MappingResults +56 */
  uint8_t reserved5;
} Y5LoadingCtrlInfo;
TALVEX_STATIC_CHECK(sizeof(Y5LoadingCtrlInfo) == 6 && offsetof(Y5LoadingCtrlInfo, value2) == 2 &&
                        offsetof(Y5LoadingCtrlInfo, value4) == 4,
                    "Y5LoadingCtrlInfo layout");

/* ---- DB load list ------------------------------------------------------------- */

/* Whether a DB counts as modified (*modified 1): only in difference mode 1,
   from the program's DB load list when there is one, else 1 for a DB with at
   least one element. RES_NOT_Y5_DB for another object. */
TALVEX_API uint64_t gen_Y5DbModificationCheck(uint64_t db, int32_t* modified, int32_t difference, uint16_t t);
/* Builds the DB load list of the program of an object when the program has
   load objects; Exit deletes the list and resets the load objects. */
TALVEX_API uint64_t gen_Y5DbLoadListInit(uint64_t object, uint16_t t);
TALVEX_API uint64_t gen_Y5DbLoadListExit(uint64_t object, uint16_t t);

/* ---- Descriptors of DBs --------------------------------------------------------- */

/* The OD of a DB; of the DB of a number (low 16 bits) in a CPU's program (21
   when there is none); a DB's OD set. */
TALVEX_API uint64_t gen_Y5ODGet(uint64_t db, OD* od, uint16_t t);
TALVEX_API uint64_t gen_Y5DbODGet(uint64_t cpu, int32_t number, OD* od, uint16_t t);
TALVEX_API uint64_t gen_Y5ODSet(uint64_t db, const OD* od, uint16_t t);

/* ---- Dependencies on loading ------------------------------------------------------ */

/* The dependencies of a block one per call (MODE_FIRST, MODE_NEXT): the
   partner block and the relation's state; RES_LAST_DEPENDENCY with the last,
   RES_NO_DEPENDENCY (partner {-1, 0, 0}) when there is none (more). */
TALVEX_API uint64_t gen_Y5DependenciesOnLoadingGet(int32_t mode, uint64_t block, Y5BlockRef* partner,
                                                   int32_t* state, uint16_t t);
/* A dependency of the first block on the second; blocks given by code and
   number (id 0) are looked up in the CPU container of object, created there
   when missing, and their ids written back. */
TALVEX_API uint64_t gen_Y5DependenceOnLoadingSet(uint64_t object, Y5BlockRef* first, Y5BlockRef* second,
                                                 uint16_t t);
/* Deletes the dependencies of a block (selector passed to the server). */
TALVEX_API uint64_t gen_Y5DependenciesOnLoadingDelete(uint64_t object, int32_t selector, Y5BlockRef* block,
                                                      uint16_t t);

/* ---- Load and modify marks, OB bytes ----------------------------------------------- */

/* A Y5 block (OB, FC, FB, DB or DB element) marked loaded, its changes reset
   (a DB's SFC abort information saved first); _V8_1 passes two load
   arguments. Modify sets its state to 3. */
TALVEX_API uint64_t gen_Y5BlockLoad(uint64_t block, uint16_t t);
TALVEX_API uint64_t gen_Y5BlockLoad_V8_1(uint64_t block, int32_t load1, int32_t load2, uint16_t t);
TALVEX_API uint64_t gen_Y5BlockModify(uint64_t block, uint16_t t);
/* The special load state and the mode byte of an OB. */
TALVEX_API uint64_t gen_Y5ObSpecialLoadStateGet(uint64_t ob, int32_t* state, uint16_t t);
TALVEX_API uint64_t gen_Y5ObSpecialLoadStateSet(uint64_t ob, int32_t state, uint16_t t);
TALVEX_API uint64_t gen_Y5OBModusGet(uint64_t ob, int32_t* mode, uint16_t t);
TALVEX_API uint64_t gen_Y5OBModusSet(uint64_t ob, int32_t mode, uint16_t t);
/* The loading-control information of a block's block type (*present 1) when
   the type has loading-control mapping results. */
TALVEX_API uint64_t gen_LoadingCtrlInfoOfY5BlockGet(uint64_t block, int32_t* present, Y5LoadingCtrlInfo* info,
                                                    uint16_t t);

/* ---- Compile scope and checks ------------------------------------------------------- */

/* The server's product check of an object (*out 0 first). */
TALVEX_API uint64_t gen_CheckForOstra(uint64_t object, int32_t* out, uint16_t t);
/* *out 1 when attribute 8226 of the host environment of the object is not
   0; 0 when it is 0 or cannot be read. */
TALVEX_API uint64_t gen_CheckForSmartEnv(uint64_t object, int32_t* out, uint16_t t);
/* Whether the program of the object (its replication) holds a block type
   of the description: RES_OK, or the server's verdict as the own code. */
TALVEX_API uint64_t gen_BlockTypeIdentityCheck(uint64_t object, int32_t value, uint16_t t);
/* Whether a fail-safe compile is running for the program of an object: set,
   and read back (0 while never set). */
TALVEX_API uint64_t gen_FCompileRunningSet(uint64_t object, int32_t value, uint16_t t);
TALVEX_API uint64_t gen_FCompileRunningGet(uint64_t object, int32_t* out, uint16_t t);
/* The generation stamp of a chart, kept by the server. */
TALVEX_API uint64_t gen_Y5ChartTimeStampSet(uint64_t chart, int32_t value, uint16_t t);
/* *out 1 for a task (an FC: when its configuration object is a task). */
TALVEX_API uint64_t gen_ObjectIsAsTask(uint64_t object, int32_t* out, uint16_t t);
/* *out 1 for a communication object: a connection end, configuration or
   communication object, or a DB of DB kind 4 to 15. */
TALVEX_API uint64_t gen_ObjectIsIkObject(uint64_t object, int32_t* out, uint16_t t);
/* The connection numbers of the communication between the programs of two
   objects: written into the first program's configuration that has its
   partner in the second program, its communication objects and connection
   ends, and (numbers swapped) into the partner's. Nothing changes when the
   two programs have no such pair. */
TALVEX_API uint64_t gen_Y5HadrelIdsUpdate(uint64_t first, uint64_t second, uint16_t firstNumber,
                                          uint16_t secondNumber, uint16_t t);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include "gen_writeback.h"
/* The blocks of a chart in walk order, a nested chart's blocks at its place
   (vector emptied first). */
extern "C" TALVEX_API uint64_t gen_Y5Blocks4ChartGet(uint64_t chart, GenIdVector* blocks, uint16_t t);
/* The tasks and runtime groups that run a block, each once (vector emptied
   first). */
extern "C" TALVEX_API uint64_t gen_Y5Tasks4BlockGet(uint64_t block, GenIdVector* tasks, uint16_t t);
/* The tasks the block's run-sequence elements were last loaded into, each
   once; tasks that no longer exist are passed over (vector emptied first). */
extern "C" TALVEX_API uint64_t gen_Y5lastLoadedTaskIdGet(uint64_t block, GenIdVector* tasks, uint16_t t);
/* The charts that depend on an object (a chart, its body, a block, a block
   type's blocks), each once, appended behind what the vector holds. */
extern "C" TALVEX_API uint64_t gen_Y5ChartIdsDependsOnObjectGet(uint64_t object, GenIdVector* charts, uint16_t t);
#endif
