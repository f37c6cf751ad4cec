/* gl_ readers of a compiled Y5 program: the master data block of an object,
   the alteration state of a chart, whether a chart's blocks occupy their
   runtime groups alone (the SCD check) and the pool data blocks in use.
   Included by gl.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "gl_records.h"

/* The master data block's number of the program an object belongs to (a chart,
   a CPU or any object of a CPU); masterDb is cleared first. masterDbId (may be
   null) gets the master DB's id, 0 when the program has none. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5MasterDbGet(TvObjectId object, uint16_t* masterDb, uint64_t* masterDbId,
                                                     TvTransaction t);
/* The alteration state of a chart: its body, its blocks (nested charts
   included) and their run-sequence entries each 1 when any of them carries an
   alteration flag. RES_NOT_CHART for another object. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5ChartAlterationFlagGet(TvObjectId chart, int32_t* bodyAltered,
                                                                int32_t* blocksAltered, int32_t* runsAltered,
                                                                TvTransaction t);
/* suitable 1 when the chart's blocks (nested charts included) occupy their
   runtime groups alone: none runs directly in a task, every entry of those
   groups' run sequences runs one of the blocks and every entry of the blocks
   lies in one of those groups; else 0. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5Chart4SCDCheck(TvObjectId chart, int32_t* suitable, TvTransaction t);

#ifdef __cplusplus
#include "DlVector.h"
/* A pool data block in use: its id and number (16 bytes, zeroed first). */
typedef struct PoolDbNumber {
  uint64_t id;     /* +0 */
  uint16_t number; /* +8 */
} PoolDbNumber;
static_assert(sizeof(PoolDbNumber) == 16 && offsetof(PoolDbNumber, number) == 8, "PoolDbNumber layout");
typedef DlVector<PoolDbNumber, 1, gl_alloc> GlPoolDbVector;
/* The pool DBs of a CPU's program whose usage state is neither 0 nor 3, in
   number order, in the caller's vector (cleared first). RES_NO_ITEM when the
   program has no pool DB at all. */
extern "C" TALVEX_API TvResult gl_Y5InUsePoolDbNumbersGet(TvObjectId cpu, GlPoolDbVector* numbers, TvTransaction t);
#endif
