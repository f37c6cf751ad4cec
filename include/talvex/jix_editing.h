/* jix_ editing: blocks created, renamed, placed and moved; the bulk
   operations on the selection (delete, move, copy, paste); the readers of
   unplaced and virtual chart objects. Included by jix.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "modes.h"

/* The position of a chart object; undefined when posX or posY is 0. */
typedef struct JixPosition {
  uint16_t posX;
  uint16_t posY;
  uint16_t chartNumber; /* the partition of the chart the object lies on */
} JixPosition;

/* Options of jix_BlocksDelete. */
typedef struct BlocksDeleteOptions {
  int32_t modifyNotice;  /* non-zero: the modify notice "JIX_BLOCKS_DELETE" is sent */
  int32_t externalCheck; /* 1: refused while selected objects connect to objects outside */
} BlocksDeleteOptions;

/* One object of a paste list; next null ends the list. */
typedef struct PasteObjectNode {
  uint64_t objectId;
  struct PasteObjectNode* next;
} PasteObjectNode;

/* An unplaced or virtual chart object as the placement readers deliver it
   (cleared on every call; texts NUL-terminated). */
typedef struct OutPosUndefObject {
  uint64_t object;
  char typeName[25];
  char name[23];
  char chartName[23];
  char comment[257];
  uint16_t kind;
  char objectPath[257];  /* jix_CpuJixObjectsPosUndefGet only */
  char cpuName[23];
  char projectName[24];
  uint16_t posX;
  uint16_t posY;
  uint32_t flags;        /* 1 position undefined, 2 virtual */
  int32_t fBehaviour;
  char logicalPath[260]; /* jix_CpuJixObjectsPosUndefGet only */
} OutPosUndefObject;

#ifdef __cplusplus
static_assert(offsetof(OutPosUndefObject, typeName) == 8, "OutPosUndefObject");
static_assert(offsetof(OutPosUndefObject, name) == 33, "OutPosUndefObject");
static_assert(offsetof(OutPosUndefObject, chartName) == 56, "OutPosUndefObject");
static_assert(offsetof(OutPosUndefObject, comment) == 79, "OutPosUndefObject");
static_assert(offsetof(OutPosUndefObject, kind) == 336, "OutPosUndefObject");
static_assert(offsetof(OutPosUndefObject, objectPath) == 338, "OutPosUndefObject");
static_assert(offsetof(OutPosUndefObject, cpuName) == 595, "OutPosUndefObject");
static_assert(offsetof(OutPosUndefObject, projectName) == 618, "OutPosUndefObject");
static_assert(offsetof(OutPosUndefObject, posX) == 642, "OutPosUndefObject");
static_assert(offsetof(OutPosUndefObject, flags) == 648, "OutPosUndefObject");
static_assert(offsetof(OutPosUndefObject, fBehaviour) == 652, "OutPosUndefObject");
static_assert(offsetof(OutPosUndefObject, logicalPath) == 656, "OutPosUndefObject");
static_assert(offsetof(OutPosUndefObject, logicalPath) + 260 == 916, "OutPosUndefObject");
#endif

/* ---- Bulk operations on the selection ----------------------------------------- */

/* Deletes the selected objects of a chart. Results besides failures: RES_OK,
   101 (done; the chart's count of virtual objects changed). insertionState: 3
   the run-sequence insertion pointer stayed, 1 it changed. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlocksDelete(const BlocksDeleteOptions* options, TvObjectId chart,
                                                     int32_t* insertionState, TvTransaction t);
/* Moves the selected objects from a chart (0: the top level) into another
   (0: the top level). messages: the server's message list (SrvMessage
   entries in server memory) or 0. 140: done, a name was taken in the target. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlocksMove(TvObjectId source, TvObjectId target, intptr_t* messages,
                                                   TvTransaction t);
/* Copies the selected objects (source and target: a chart, a project or 0). */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlocksCopy(TvObjectId source, TvObjectId target, intptr_t* messages,
                                                   TvTransaction t);
/* Puts the listed objects into a target chart (or the top level, copy only)
   on a chart number, moving or copying them. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlocksPaste(int32_t mode, const PasteObjectNode* list, TvObjectId target,
                                                    uint16_t chartNumber, intptr_t* messages, TvTransaction t);

/* ---- Block editing -------------------------------------------------------------- */

/* Places a block, nested chart or text block; a chart number above the chart's
   maximum gives 0x1002F. The placement counts of the chart follow. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockPosSet(TvObjectId object, const JixPosition* position, TvTransaction t);
/* The same; stamp 0 leaves the object's time stamp alone. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockPosSet_V8_1(TvObjectId object, const JixPosition* position,
                                                         int32_t stamp, TvTransaction t);
/* Moves a block or nested chart into a chart (a chart also to the top level:
   target 0) and places it there: 140 when it was moved, RES_OK when it only
   was placed in its own chart. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockMoveAndPosSet(TvObjectId object, TvObjectId target,
                                                           const JixPosition* position, TvTransaction t);
