/* gen_: more of what a Y5 program holds, as the external code generator reads
   it: the program's master DB, the DBs and FBs the program declares for
   itself (the loaded DBs among them), and the blocks of a type and name that
   the task of an OB runs. Plain C, usable from C and C++. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "gen.h"
#include "gen_population.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The master DB of the program an object (a chart, a CPU or any object of a
   CPU) belongs to: its number and id; both 0 when the program has none. The
   id is written only when the look-up runs. */
TALVEX_API uint64_t gen_Y5MasterDbGet(uint64_t object, uint16_t* number, uint64_t* id, uint16_t t);

/* The DBs and FBs a program declares for itself (no object of the charts
   holds them; deleted ones left out). The DB with the highest number, a zero
   reference when there is none; the DBs one per call (loaded non-zero: only
   those marked loaded) and the FBs one per call: RES_OK, RES_LAST_DEPENDENCY
   with the last, RES_NO_DEPENDENCY when there is none (more). */
TALVEX_API uint64_t gen_Y5SystemDbMaxGet(uint64_t cpu, Y5BlockRef* db, uint16_t t);
TALVEX_API uint64_t gen_Y5SystemDbsGet(int32_t mode, uint64_t cpu, Y5BlockRef* db, int32_t loaded, uint16_t t);
TALVEX_API uint64_t gen_Y5UserFbsGet(int32_t mode, uint64_t cpu, Y5BlockRef* fb, uint16_t t);

/* The longest block name gen_Y5MappingObjectsOfConfigObjectGetV6_2 takes. */
#define GEN_Y5_TASK_BLOCK_NAME_MAX 53
/* The blocks of the block type of FB fbNumber named name that the task of OB
   obNumber runs, in the program of neighbour, one per call (MODE_FIRST finds
   the OB, task, FB and type; MODE_NEXT goes on): the block's run-sequence
   record and, for an SFC-type instance, the number of its DB (else 0).
   RES_BLOCK_NOT_FOUND (0x10047) when there is no (further) block,
   RES_TASK_GONE (0x1004F) when there is no OB of that number,
   RES_BLOCK_TYPE_NOT_FOUND (0x10046) when there is no FB of that number. A
   name longer than GEN_Y5_TASK_BLOCK_NAME_MAX characters is refused. */
TALVEX_API uint64_t gen_Y5MappingObjectsOfConfigObjectGetV6_2(int32_t mode, uint64_t neighbour, uint16_t obNumber,
                                                              uint16_t fbNumber, const char* name,
                                                              OutRunSeqElement* record, uint16_t* dbNumber,
                                                              uint16_t t);

#ifdef __cplusplus
}
#endif
