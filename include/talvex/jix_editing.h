/* jix_ editing: blocks created, renamed, placed and moved; the bulk
   operations on the selection (delete, move, copy, paste); the readers of
   unplaced and virtual chart objects. Included by jix.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "messages.h"
#include "modes.h"

/* The size of the comment buffer of jix_BlockCommSet (in and out): 80
   characters and the closing zero. The caller's buffer must hold that many
   bytes. */
#define JIX_BLOCK_COMMENT_SIZE 81

/* The position of a chart object; undefined when posX or posY is 0. */
typedef struct JixPosition {
  uint16_t posX;
  uint16_t posY;
  uint16_t chartNumber; /* the partition of the chart the object lies on */
} JixPosition;
TALVEX_STATIC_CHECK(sizeof(JixPosition) == 6 && offsetof(JixPosition, chartNumber) == 4, "JixPosition layout");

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

TALVEX_STATIC_CHECK(offsetof(OutPosUndefObject, typeName) == 8, "OutPosUndefObject");
TALVEX_STATIC_CHECK(offsetof(OutPosUndefObject, name) == 33, "OutPosUndefObject");
TALVEX_STATIC_CHECK(offsetof(OutPosUndefObject, chartName) == 56, "OutPosUndefObject");
TALVEX_STATIC_CHECK(offsetof(OutPosUndefObject, comment) == 79, "OutPosUndefObject");
TALVEX_STATIC_CHECK(offsetof(OutPosUndefObject, kind) == 336, "OutPosUndefObject");
TALVEX_STATIC_CHECK(offsetof(OutPosUndefObject, objectPath) == 338, "OutPosUndefObject");
TALVEX_STATIC_CHECK(offsetof(OutPosUndefObject, cpuName) == 595, "OutPosUndefObject");
TALVEX_STATIC_CHECK(offsetof(OutPosUndefObject, projectName) == 618, "OutPosUndefObject");
TALVEX_STATIC_CHECK(offsetof(OutPosUndefObject, posX) == 642, "OutPosUndefObject");
TALVEX_STATIC_CHECK(offsetof(OutPosUndefObject, flags) == 648, "OutPosUndefObject");
TALVEX_STATIC_CHECK(offsetof(OutPosUndefObject, fBehaviour) == 652, "OutPosUndefObject");
TALVEX_STATIC_CHECK(offsetof(OutPosUndefObject, logicalPath) == 656, "OutPosUndefObject");
TALVEX_STATIC_CHECK(offsetof(OutPosUndefObject, logicalPath) + 260 == 916, "OutPosUndefObject");

/* ---- Bulk operations on the selection ----------------------------------------- */

/* Deletes the selected objects of a chart. Results besides failures: RES_OK,
   101 (done; the chart's count of virtual objects changed). insertionState: 3
   the run-sequence insertion pointer stayed, 1 it changed. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlocksDelete(const BlocksDeleteOptions* options, TvObjectId chart,
                                                     int32_t* insertionState, TvTransaction t);
/* Moves the selected objects from a chart (0: the top level) into another
   (0: the top level). messages (may be null): the server's message list
   (<talvex/messages.h>: TvMessage entries up to one with an empty text, in
   server memory freed with _gl_MemoryDeallocate) or 0. 140: done, a name was
   taken in the target. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlocksMove(TvObjectId source, TvObjectId target, intptr_t* messages,
                                                   TvTransaction t);
/* Copies the selected objects (source and target: a chart, a project or 0).
   messages: as for jix_BlocksMove (a copy given a free name is told of). */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlocksCopy(TvObjectId source, TvObjectId target, intptr_t* messages,
                                                   TvTransaction t);
/* Puts the listed objects into a target chart (or the top level, copy only)
   on a chart number, moving or copying them. messages: as for
   jix_BlocksMove. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlocksPaste(int32_t mode, const PasteObjectNode* list, TvObjectId target,
                                                    uint16_t chartNumber, intptr_t* messages, TvTransaction t);

/* ---- Block editing -------------------------------------------------------------- */

/* Places a block, nested chart or text block; a chart number above the chart's
   maximum gives 0x1002F. The placement counts of the chart follow. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockPosSet(TvObjectId object, const JixPosition* position, TvTransaction t);
/* The same; stamp 0 leaves the object's time stamp alone. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockPosSet_V8_1(TvObjectId object, const JixPosition* position,
                                                         int32_t stamp, TvTransaction t);
/* What jix_BlockCreate makes (36 bytes). */
typedef struct JixBlockCreateInput {
  char name[18];        /* 16 characters, NUL-terminated */
  uint16_t chartNumber;
  uint16_t posX;        /* 0: the block is unplaced */
  uint16_t posY;        /* 0: the block is unplaced */
  uint8_t unread[12];
} JixBlockCreateInput;
TALVEX_STATIC_CHECK(sizeof(JixBlockCreateInput) == 36 && offsetof(JixBlockCreateInput, chartNumber) == 18 &&
                        offsetof(JixBlockCreateInput, posY) == 22,
                    "JixBlockCreateInput layout");
/* What jix_BlockCreate made (54 bytes, packed to 2: the ids lie at 0 and 8). */
#pragma pack(push, 2)
typedef struct JixBlockCreateResult {
  uint64_t block;
  uint64_t body;
  char name[18];         /* 16 characters, NUL-terminated */
  uint16_t chartNumber;
  uint16_t posX;
  uint16_t posY;
  uint8_t posUndefined;  /* 1 when posX or posY is 0 */
  uint8_t unused;
  uint16_t paraCount;
  uint8_t reserved[10];
} JixBlockCreateResult;
#pragma pack(pop)
TALVEX_STATIC_CHECK(sizeof(JixBlockCreateResult) == 54 && offsetof(JixBlockCreateResult, name) == 16 &&
                        offsetof(JixBlockCreateResult, chartNumber) == 34 &&
                        offsetof(JixBlockCreateResult, posUndefined) == 40 &&
                        offsetof(JixBlockCreateResult, paraCount) == 42,
                    "JixBlockCreateResult layout");
/* Creates a block: first id a Jix chart (or its body), second id a block type;
   a, b, c, d: passed to the server; the result is written only on success. A
   chart number above the chart's maximum gives 0x1000D. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockCreate(TvObjectId first, TvObjectId second,
                                                    const JixBlockCreateInput* create, int32_t a, int32_t b, int32_t c,
                                                    int32_t d, JixBlockCreateResult* result, TvTransaction t);
/* Renames a block (name: at most 16 characters); 0x10020 when another block
   of its chart bears the name. The caller's text is not changed. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockRename(TvObjectId block, const char* name, TvTransaction t);
/* Sets the overlap position of a block, text block or nested chart. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_JixObjectOverlapPositionSet(TvObjectId object, uint16_t overlap,
                                                                    TvTransaction t);
/* Sets the comment of a block (at most 80 characters); an empty comment
   removes the block's own and returns its block type's in comment (81 bytes). */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockCommSet(TvObjectId block, char comment[JIX_BLOCK_COMMENT_SIZE], TvTransaction t);
/* Sets the graphic type of a block, a block type or a nested chart. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockGrafTypeChange(TvObjectId object, const uint8_t* graphicType,
                                                            TvTransaction t);
/* Shortens a block to the pins it shows: 0x100C3 (committed) when it was
   shortened, RES_OK when it was as short already. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockShorten(TvObjectId block, TvTransaction t);
/* Gives a block another block type; messages: the server's messages about
   parameters that went (<talvex/messages.h>: TvMessage entries up to one with
   an empty text, in server memory freed with _gl_MemoryDeallocate) or 0. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockTypeOfBlockReplace(TvObjectId block, TvObjectId blockType,
                                                                intptr_t* messages, TvTransaction t);
/* Moves a block or nested chart into a chart (a chart also to the top level:
   target 0) and places it there: 140 when it was moved, RES_OK when it only
   was placed in its own chart. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockMoveAndPosSet(TvObjectId object, TvObjectId target,
                                                           const JixPosition* position, TvTransaction t);

/* ---- Unplaced and virtual chart objects ----------------------------------------- */

/* The objects of the charts of a CPU whose position is undefined or that are
   virtual, one per call (MODE_FIRST starts; pass the CPU again with
   MODE_NEXT); chart gets the chart they lie in. 160: the last object of the
   last chart of the project's chart list; 31: no more. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_CpuJixObjectsPosUndefGet(int32_t mode, TvObjectId cpu, TvObjectId* chart,
                                                                 TvObjectId* object, OutPosUndefObject* out,
                                                                 TvTransaction t);
/* found: 1 when a chart of the CPU holds objects to be placed or virtual ones. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_CpuJixObjectsPosUndefCheck(TvObjectId cpu, int32_t* found, TvTransaction t);
/* The blocks of a chart whose position is undefined or that are virtual, one
   per call; 160: the last one; 31: no more. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlocksPosUndefOrVirtualGet(int32_t mode, TvObjectId chart, TvObjectId* object,
                                                                   OutPosUndefObject* out, TvTransaction t);
