/* gl_ support of a driver-generation tool: opaque driver attributes kept on
   runtime groups, the groups of a CPU that carry them, the mark of blocks
   made by the tool, driver blocks made in one step, the tool's connections,
   and its links from blocks to host objects. Included by gl.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "gl_records.h"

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

/* A driver block as the tool describes it (120 bytes). The name must end
   within its 17 bytes; the comment is read up to 80 bytes. The record is
   only read. */
typedef struct DriverBlockRecord {
  char name[17];            /* +0: up to 16 characters and the terminator */
  char comment[80];         /* +17 */
  uint8_t reserved97[7];    /* +97 */
  uint16_t posX;            /* +104: position in the chart */
  uint16_t posY;            /* +106 */
  uint16_t partition;       /* +108: chart partition, 0 to 25 */
  uint16_t genericValue;    /* +110: pin count of the block's generic parameter */
  uint8_t reserved112[4];   /* +112 */
  int32_t driverCreated;    /* +116: low byte kept as the block's driver mark */
} DriverBlockRecord;
TALVEX_STATIC_CHECK(offsetof(DriverBlockRecord, posX) == 104, "DriverBlockRecord layout");
TALVEX_STATIC_CHECK(offsetof(DriverBlockRecord, genericValue) == 110, "DriverBlockRecord layout");
TALVEX_STATIC_CHECK(offsetof(DriverBlockRecord, driverCreated) == 116, "DriverBlockRecord layout");
TALVEX_STATIC_CHECK(sizeof(DriverBlockRecord) == 120, "DriverBlockRecord size");

/* Makes a block of blockType on chart (a Jix chart) and places it in task's
   run sequence: insertMode 1 directly in the task (position: the task itself,
   or an entry of the task to follow), 2 in a runtime group of the task
   (position: the group, or an entry of the group to follow). 66236 (0x102BC)
   for another insert mode, a partition above 25 or a generic value out of
   range; 0x10013 when the position does not fit task, group and mode;
   0x10003 when the chart holds a block of that name. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_DriverBlockCreate(TvObjectId blockType, TvObjectId chart, TvObjectId task,
                                                         TvObjectId position, int32_t insertMode,
                                                         DriverBlockRecord* record, TvObjectId* newBlock,
                                                         TvTransaction t);
/* Connects an output (or a global variable) to an input (or a global
   variable, or a runtime group). attribute is read only for an input sink
   (IOT_IN_VAR, IOT_CHART_IN_VAR): its first attribute is set from it.
   0x100CD refused; RES_BAD_SINK, RES_BAD_SOURCE ends of a wrong kind. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_DriverConnectionCreate(TvObjectId sink, TvObjectId source,
                                                              const int32_t* attribute, TvTransaction t);
/* Links of the tool from a block to host objects (the first six integers of
   the tagTOD). Add answers 23 (committed) when the block has that link
   already; Remove answers 21 (committed) when it has not. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_DriverLinkAdd(TvObjectId block, tagTOD tod, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_DriverLinkRemove(TvObjectId block, tagTOD tod, TvTransaction t);
/* The block's links one per call: iteration is the caller's buffer of
   GL_DRIVER_LINK_ITERATION_SIZE bytes, kept between MODE_FIRST and MODE_NEXT.
   RES_OK a link and more follow; 165 the last link; 35 none (od zero). */
#define GL_DRIVER_LINK_ITERATION_SIZE 80
TALVEX_EXTERN_C TALVEX_API TvResult gl_DriverLinksGet(int32_t mode, TvObjectId block, void* iteration, OD* od,
                                                      TvTransaction t);
