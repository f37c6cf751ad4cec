/* gl_ state and attributes of a controller program: the collective alteration
   flag and its reset, load states, fail-safe flags, the interface stamp and
   function-block descriptor of a block type, the block-folder stamp, the block
   groups of a CPU, data type codes, the audit-trail flag and the number range.
   Included by talvex.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "gl_records.h"

/* One block group of a CPU's program (36 bytes). The counts are filled only by
   the call that reports the end (RES_NO_ITEM). */
typedef struct OutY5BlockGroup {
  char name[28];                /* +0 at most 24 characters, terminated */
  int32_t blocks;               /* +28 blocks of the program */
  int32_t blocksWithResource;   /* +32 blocks that carry a resource reference */
} OutY5BlockGroup;

#ifdef __cplusplus
static_assert(sizeof(OutY5BlockGroup) == 36, "OutY5BlockGroup");
static_assert(offsetof(OutY5BlockGroup, blocks) == 28, "OutY5BlockGroup.blocks");
static_assert(offsetof(OutY5BlockGroup, blocksWithResource) == 32, "OutY5BlockGroup.blocksWithResource");
#else
_Static_assert(sizeof(OutY5BlockGroup) == 36, "OutY5BlockGroup");
#endif

/* The collective alteration flag of a CPU's Y5 program; its reset clears every
   alteration flag of the program and moves the symbol-table and block-folder
   stamps. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5CollectiveAlterationFlagGet(TvObjectId cpu, int32_t* flag, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5CollectiveAlterationFlagReset(TvObjectId cpu, TvTransaction t);
/* The load state of a CPU's program, and of any object (V7_1). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5LoadStateGet(TvObjectId cpu, int32_t* state, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5LoadStateGetV7_1(TvObjectId object, int32_t* state, TvTransaction t);
/* The descriptor of the function block a block type is compiled to: copied to
   the caller only when found is not 0. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5FbODGet(TvObjectId blockType, int32_t* found, OD* descriptor,
                                                 int32_t selector, TvTransaction t);
/* A block type's interface time stamp. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5InterfaceTimeStampGet(TvObjectId blockType, TimeStamp* stamp,
                                                               TvTransaction t);
/* Whether an object is fail-safe (two versions of the server's check). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5FFlagGet(TvObjectId object, int32_t* flag, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5FFlagGetV7_1(TvObjectId object, int32_t* flag, TvTransaction t);
/* Whether the block folder of the object's program changed since loading
   (result 1), and a new block-folder stamp. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5BlockFolderModificationTimestampCompare(TvObjectId object, int32_t* result,
                                                                                 TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5BlockFolderModificationTimestampUpdate(TvObjectId object, TvTransaction t);

/* The distinct values of the user-defined attribute "Y5_block_group" of the
   blocks of a CPU's program, one per call: MODE_FIRST (1) starts with the
   CPU, any other mode continues (without a running walk: RES_NO_ITEM). The
   end is RES_NO_ITEM (36) with both counts. A value longer than 24
   characters is cut to 24. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5BlockGroupsGet(int32_t mode, TvObjectId cpu, OutY5BlockGroup* group,
                                                        TvTransaction t);
/* The server's data type code of an object with the value it gives with it
   (second is written only on success). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_DataTypeCodeGet(TvObjectId object, int32_t* code, int32_t* second,
                                                       TvTransaction t);
/* The audit-trail flag of the resource record of an object (a CPU: its
   program's). No stamp moves, no listener is asked. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_AuditTrailFlagSet(TvObjectId object, uint8_t flag, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_AuditTrailFlagGet(TvObjectId object, int32_t* flag, TvTransaction t);
/* The lowest (range[0]) and highest (range[1]) number of a CPU program's
   number range: a Y5 program's first range; a Q2 program (0, size - 1),
   computed in 16 bits, so that a range of size 0 reads (0, 65535); other
   families (0, 0). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_RangeOfNumbersGet(TvObjectId cpu, uint16_t* range, TvTransaction t);
