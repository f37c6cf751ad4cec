/* gl_ support of a driver-generation tool: opaque driver attributes kept on
   runtime groups, the groups of a CPU that carry them, and the mark of blocks
   made by the tool. Included by gl.h. */
#pragma once

#include <stdint.h>

#include "export.h"

/* The driver tool's own 14 bytes, stored and returned unchanged. */
typedef struct DriverAttributes {
  uint8_t bytes[14];
} DriverAttributes;
TALVEX_STATIC_CHECK(sizeof(DriverAttributes) == 14, "DriverAttributes size");

TALVEX_EXTERN_C TALVEX_API TvResult gl_ProcGroupDriverAttributesSet(TvObjectId group, const DriverAttributes* attributes,
                                                                    TvTransaction t);
/* 66216 (0x102A8, committed) and the caller's record untouched when the group
   carries none. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProcGroupDriverAttributesGet(TvObjectId group, DriverAttributes* attributes,
                                                                    TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_ProcGroupDriverAttributesGet(TvObjectId group, DriverAttributes* attributes,
                                                                     TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProcGroupDriverAttributesDelete(TvObjectId group, TvTransaction t);
/* The next runtime group of a CPU's program that carries driver attributes;
   RES_NO_ITEM after the last. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProcGroupsWithDriverAttributesGet(int32_t mode, TvObjectId cpu,
                                                                         TvObjectId* group, TvTransaction t);
/* The byte marking a block as made by the driver tool. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockIsDriverCreatedSet(TvObjectId block, uint32_t value, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockIsDriverCreatedGet(TvObjectId block, int32_t* value, TvTransaction t);
