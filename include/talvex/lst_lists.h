/* lst_ report lists and reads: first/next lists of a CPU's objects (block
   types and their blocks, run sequences of tasks and runtime groups, global
   variables, SFC charts, runtime groups), single reads of a project, group,
   SFC chart and block, a size estimate, and collections of charts and
   blocks into a caller's vector. Records are naturally aligned; every offset
   is asserted. Texts are zero-terminated. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "lst.h"
#include "modes.h"

/* lst_ProjectRead: the project's name and comment. */
typedef struct OutLstProject {
  char name[26];
  char comment[81];
} OutLstProject;

/* lst_BlockTypesGet: the block type's name (24 characters at most). */
typedef struct OutLstBlockType {
  char name[52];
} OutLstBlockType;

/* lst_BlockTypesGetV5_2. */
typedef struct OutLstBlockTypeV5_2 {
  char name[25];
  char y5Name[55];       /* the Y5 block the type is mapped to ("FB7"), empty without one */
  int32_t refListState;  /* 1 without the reference-list check; else 0 (no list), 2 or 3 (its answer 1) */
} OutLstBlockTypeV5_2;

/* lst_ProcessingGroupRead. */
typedef struct OutLstProcGroup {
  char name[24];
  uint16_t reductionFactor;
  uint16_t phaseOffset;
  int32_t marker;            /* the group's byte +471 */
  int32_t fBehaviour;
  int32_t optimizerSwitch1;
  uint8_t optimizerSwitch2;
  int32_t driverAttrsFlag;   /* the group's byte +236 */
  int32_t managed;           /* 1 for a group of a managed Jix chart */
} OutLstProcGroup;

/* lst_SfcRead. */
typedef struct OutLstSfc {
  char path[258];            /* the chart's logical path followed by its name */
  uint16_t reductionFactor;  /* of the run-sequence element; 0 for a chart */
  uint16_t phaseOffset;
  int32_t marker;            /* the SFC chart body's byte +881 */
  uint64_t chartId;
} OutLstSfc;

/* lst_BlockRead; the entries of LstBlockVector fill only some fields. */
typedef struct OutLstBlock {
  char name[23];
  char comment[81];
  char path[257];            /* logical path of the root chart and the block's chart body address */
  char typeName[27];
  int32_t marker;            /* the block's byte +445 */
  uint64_t chartId;          /* the chart holding the block (collections: the entry's object) */
  uint64_t rootChartId;
  uint64_t blockId;
  uint64_t reserved;
  int32_t fBehaviour;
  int32_t listFlag;          /* 1 in chart entries of lst_Y5Chart4GroupGet */
} OutLstBlock;

/* lst_GlobalVarsGet. */
typedef struct OutLstGlobalVar {
  char symbol[50];           /* empty when the variable has none */
  char address[50];
  char dataType[17];         /* the data type's name ("BOOL") */
} OutLstGlobalVar;

/* Single reads: RES_OK or a failure. */
TALVEX_EXTERN_C TALVEX_API TvResult lst_ProjectRead(TvObjectId project, OutLstProject* out, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult lst_ProcessingGroupRead(TvObjectId group, OutLstProcGroup* out, TvTransaction t);
/* object: a run-sequence element that runs an SFC chart, or the SFC chart. */
TALVEX_EXTERN_C TALVEX_API TvResult lst_SfcRead(TvObjectId object, OutLstSfc* out, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult lst_BlockRead(TvObjectId block, OutLstBlock* out, TvTransaction t);
/* The number of objects of a list kind (1 run-sequence elements, 2 global
   variables, 3 expressions, 4 runtime groups, 5 SFC chart bodies, 6 blocks, 7
   DB elements, 8 connections, 9 parameter types, 10 inter-controller
   connections) under a CPU's program; RES_UNKNOWN_LIST_KIND for another. */
TALVEX_EXTERN_C TALVEX_API TvResult lst_ListSizeEstimate(TvObjectId cpu, int32_t kind, int32_t* count,
                                                          TvTransaction t);

/* First/next lists: MODE_FIRST starts the list (and checks the container's
   kind), MODE_NEXT goes on with it. RES_OK an item delivered, RES_LAST_ITEM
   the last one delivered, RES_NO_ITEM none left (the id set to 0).
   MODE_NEXT with no list started is RES_INVALID_VALUE. Unless said
   otherwise, pass the same container with MODE_NEXT as with MODE_FIRST. */
TALVEX_EXTERN_C TALVEX_API TvResult lst_BlockTypesGet(int32_t mode, TvObjectId cpu, TvObjectId* blockType,
                                                       OutLstBlockType* out, TvTransaction t);
/* The CPU given with MODE_FIRST is kept; MODE_NEXT ignores the argument. */
TALVEX_EXTERN_C TALVEX_API TvResult lst_BlockTypesGetV5_2(int32_t mode, TvObjectId cpu, TvObjectId* blockType,
                                                           OutLstBlockTypeV5_2* out, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult lst_BlockTypeBlocksGet(int32_t mode, TvObjectId blockType, TvObjectId* block,
                                                            TvTransaction t);
/* The run sequence of a task: each object with its TaskElemKind (an SFC
   chart is delivered as the chart). */
TALVEX_EXTERN_C TALVEX_API TvResult lst_TaskElementsGet(int32_t mode, TvObjectId task, TvObjectId* object,
                                                         int32_t* kind, TvTransaction t);
/* The blocks a runtime group runs; an element that runs anything else (an
   SFC chart, a nested group) is RES_DB_INCONSISTENT. */
TALVEX_EXTERN_C TALVEX_API TvResult lst_ProcessingGroupBlocksGet(int32_t mode, TvObjectId group, TvObjectId* block,
                                                                  TvTransaction t);
/* The run sequence of a task or runtime group, with the walk's state in the
   caller's memory: 8 bytes, kept unchanged between the calls of one walk, so
   that several walks can run at once. A state the store does not know for the
   container is refused. */
#define LST_TASK_OBJECTS_STATE_SIZE 8
TALVEX_EXTERN_C TALVEX_API TvResult lst_TaskObjectsGet(int32_t mode, TvObjectId container, void* state,
                                                        TvObjectId* object, int32_t* kind, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult lst_GlobalVarsGet(int32_t mode, TvObjectId cpu, TvObjectId* globalVar,
                                                       OutLstGlobalVar* out, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult lst_SfcsGet(int32_t mode, TvObjectId cpu, TvObjectId* chart, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult lst_ProcessingGroupsGet(int32_t mode, TvObjectId cpu, TvObjectId* group,
                                                             TvTransaction t);

#ifdef __cplusplus
#include "DlVector.h"
/* The caller's vector of collected entries: one inline entry, grown with
   gl_alloc; the caller releases it. Each collection empties it first and
   leaves the entries collected so far when it fails. */
typedef DlVector<OutLstBlock, 1, gl_alloc> LstBlockVector;
/* The charts whose blocks or SFC charts a runtime group runs, each once in
   the order first met (listFlag 1); for an empty run sequence the group's
   own chart (by its name, else by its chart reference). */
extern "C" TALVEX_API TvResult lst_Y5Chart4GroupGet(TvObjectId group, LstBlockVector* charts, TvTransaction t);
/* The blocks of a chart: viaGroup 0, those placed directly in the chart in
   content order (with a group: only those it runs; a block installed nowhere
   is RES_INVALID_VALUE); viaGroup 1, those of the chart and its nested charts
   that the group runs, in its run order. */
extern "C" TALVEX_API TvResult lst_Y5Blocks4ChartGet(TvObjectId chart, TvObjectId group, int32_t viaGroup,
                                                     LstBlockVector* blocks, TvTransaction t);
#endif

LST_SIZE(OutLstProject, 107);
LST_AT(OutLstProject, comment, 26);
LST_SIZE(OutLstBlockType, 52);
LST_AT(OutLstBlockTypeV5_2, y5Name, 25);
LST_AT(OutLstBlockTypeV5_2, refListState, 80);
LST_SIZE(OutLstBlockTypeV5_2, 84);
LST_AT(OutLstProcGroup, reductionFactor, 24);
LST_AT(OutLstProcGroup, phaseOffset, 26);
LST_AT(OutLstProcGroup, marker, 28);
LST_AT(OutLstProcGroup, fBehaviour, 32);
LST_AT(OutLstProcGroup, optimizerSwitch1, 36);
LST_AT(OutLstProcGroup, optimizerSwitch2, 40);
LST_AT(OutLstProcGroup, driverAttrsFlag, 44);
LST_AT(OutLstProcGroup, managed, 48);
LST_SIZE(OutLstProcGroup, 52);
LST_AT(OutLstSfc, reductionFactor, 258);
LST_AT(OutLstSfc, phaseOffset, 260);
LST_AT(OutLstSfc, marker, 264);
LST_AT(OutLstSfc, chartId, 272);
LST_SIZE(OutLstSfc, 280);
LST_AT(OutLstBlock, comment, 23);
LST_AT(OutLstBlock, path, 104);
LST_AT(OutLstBlock, typeName, 361);
LST_AT(OutLstBlock, marker, 388);
LST_AT(OutLstBlock, chartId, 392);
LST_AT(OutLstBlock, rootChartId, 400);
LST_AT(OutLstBlock, blockId, 408);
LST_AT(OutLstBlock, reserved, 416);
LST_AT(OutLstBlock, fBehaviour, 424);
LST_AT(OutLstBlock, listFlag, 428);
LST_SIZE(OutLstBlock, 432);
LST_AT(OutLstGlobalVar, address, 50);
LST_AT(OutLstGlobalVar, dataType, 100);
LST_SIZE(OutLstGlobalVar, 117);
#ifdef __cplusplus
LST_AT(LstBlockVector, capacity, 8);
LST_AT(LstBlockVector, count, 12);
LST_AT(LstBlockVector, inlineRoom, 24);
LST_SIZE(LstBlockVector, 456);
#endif
