/* gl_ run-sequence editing: runtime groups made, renamed and deleted, tasks
   renamed and deleted, the default insertion position of a CPU, the scan
   properties, runtime-optimizer switches and enables, stepping through a run
   sequence, removing, moving and copying the selected entries or the entries
   of a list, and the insertion pointers. Included by gl.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

/* The size of the name buffer of gl_GroupRename and gl_AsTaskRename, in
   bytes (padded with zeros in place). The caller's buffer must hold that many
   bytes. */
#define GL_RUNSEQ_NAME_SIZE 23

/* ---- Records ------------------------------------------------------------- */

/* A new runtime group (108 bytes): name (22 characters at most), comment (80
   at most), phase and reduction (0 is taken as 1 and written back). */
typedef struct GroupAttributes {
  char name[23];       /* +0 */
  char comment[81];    /* +23 */
  uint16_t phase;      /* +104 */
  uint16_t reduction;  /* +106 */
} GroupAttributes;

/* The scan properties of a runtime group or of an SFC chart's entry (4
   bytes): the reduction has exactly one bit set, the phase is below it. */
typedef struct ProcProperties {
  uint16_t phase;      /* +0 */
  uint16_t reduction;  /* +2 */
} ProcProperties;

/* A list of objects (blocks, SFC charts or bodies, runtime groups) for the
   list editors: the ids and their number. */
typedef struct RunSeqObjectList {
  const uint64_t* ids;  /* +0 */
  int32_t count;        /* +8 */
} RunSeqObjectList;

/* Insert modes of a position: 1 directly in the task after the first
   position object (0: at the start); 2 in the runtime group named by the
   first position, after the second position object (0: at its start). */
#define TV_INSERT_IN_TASK 1
#define TV_INSERT_IN_GROUP 2

/* Neighbour kinds of gl_ProcSeqElemPredGet and gl_ProcSeqElemSuccGet: the
   entry kinds of gl_tasks.h (1 SFC chart, 2 runtime group, 3 block). */

#ifdef __cplusplus
#define TALVEX_RUNSEQ_ASSERT(c, m) static_assert(c, m)
#else
#define TALVEX_RUNSEQ_ASSERT(c, m) _Static_assert(c, m)
#endif
TALVEX_RUNSEQ_ASSERT(offsetof(GroupAttributes, comment) == 23, "GroupAttributes.comment");
TALVEX_RUNSEQ_ASSERT(offsetof(GroupAttributes, phase) == 104, "GroupAttributes.phase");
TALVEX_RUNSEQ_ASSERT(offsetof(GroupAttributes, reduction) == 106, "GroupAttributes.reduction");
TALVEX_RUNSEQ_ASSERT(sizeof(GroupAttributes) == 108, "GroupAttributes size");
TALVEX_RUNSEQ_ASSERT(sizeof(ProcProperties) == 4, "ProcProperties size");
TALVEX_RUNSEQ_ASSERT(offsetof(RunSeqObjectList, count) == 8, "RunSeqObjectList.count");
#undef TALVEX_RUNSEQ_ASSERT

/* ---- Runtime groups and tasks -------------------------------------------- */

/* Makes a runtime group in a task's run sequence after position (0 or the
   task: first; a group of the task; a chart or block whose entry stands
   directly in the task). group gets it, attribute its attribute word.
   RES_NOT_AS_TASK; 0x1000F position not directly in the task;
   RES_WRONG_POSITION_KIND; 0x10011 reduction not a power of two; 0x10012
   phase not below it; 0x10020 name taken; the name check's codes. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_GroupCreate(TvObjectId task, TvObjectId position, GroupAttributes* attributes,
                                                   TvObjectId* group, uint16_t* attribute, TvTransaction t);
/* Deletes an empty runtime group with its connections. 0x1000C when it runs
   anything; RES_NOT_PROC_GROUP. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_GroupDelete(TvObjectId group, TvTransaction t);
/* Deletes every runtime group of a CPU that runs nothing, is connected to
   nothing and bears no chart's name. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_GroupsUnusedDelete(TvObjectId cpu, TvTransaction t);
/* Renames a runtime group or a task (name: 23 bytes, padded with zeros in
   place). Its current name: RES_OK, nothing changed. 0x10020 when another
   group or task holds the name; the name check's codes. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_GroupRename(TvObjectId group, char name[GL_RUNSEQ_NAME_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTaskRename(TvObjectId task, char name[GL_RUNSEQ_NAME_SIZE], TvTransaction t);
/* Deletes a task that runs nothing (0x1000C otherwise). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTaskDelete(TvObjectId task, TvTransaction t);
/* Stores the default insertion position of the task's CPU: first a chart
   with an SFC body, a block or a runtime group (0: none); second, in a group
   given as first, a chart with an SFC body or a block; insertMode as given.
   RES_INVALID_VALUE when the run sequence does not hold the position. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_GroupPosDefaultSet(TvObjectId task, TvObjectId first, TvObjectId second,
                                                          int32_t* insertMode, TvTransaction t);

/* ---- Scan properties, optimizer switches, enables ------------------------ */

/* Phase and reduction of a runtime group, or of the entry of an SFC chart (or
   body) in container. 0x1004E: the chart has no entry there. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProcPropertiesSet(TvObjectId object, TvObjectId container,
                                                         ProcProperties* properties, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProcPropertiesGet(TvObjectId object, TvObjectId container,
                                                         ProcProperties* properties, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_ProcPropertiesGet(TvObjectId object, TvObjectId container,
                                                          ProcProperties* properties, TvTransaction t);
/* The two runtime-optimizer switches of a task or runtime group (their low
   bytes are kept). RES_NOT_SUPPORTED for other objects; 0x10001 for one that
   is gone (the reader then commits and leaves the outputs as they were). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_RtOptimizerSwitchesSet(TvObjectId object, int32_t first, int32_t second,
                                                              TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_RtOptimizerSwitchesGet(TvObjectId object, int32_t* first, int32_t* second,
                                                              TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_RtOptimizerSwitchesGet(TvObjectId object, int32_t* first, int32_t* second,
                                                               TvTransaction t);
/* The enable flag of a runtime group (its low byte is kept). flag not 0
   counts the change in the group; flag 0 tells the simulation mapping. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_GroupEnableSet(TvObjectId group, int32_t enable, int32_t flag,
                                                      TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_GroupEnableGet(TvObjectId group, int32_t* enable, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_GroupEnableGet(TvObjectId group, int32_t* enable, TvTransaction t);

/* ---- Stepping and editing the selected entries --------------------------- */

/* The entry before (after) an object in its run sequence within a task: a
   block or SFC chart within the task or group that holds it, a runtime group
   within the task. 28 (64): none, both outputs 0. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProcSeqElemPredGet(TvObjectId task, TvObjectId object, TvObjectId* neighbour,
                                                          int32_t* kind, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProcSeqElemSuccGet(TvObjectId task, TvObjectId object, TvObjectId* neighbour,
                                                          int32_t* kind, TvTransaction t);
/* Remove the entries selected with gl_AsTaskObjectSelect from their task or
   group. 36: nothing selected; 0x100CC: an object would lose its last entry
   (nothing removed). The V5_3 form removes the others and answers 0x10027
   (an object was kept), 0x1002A (a selected group runs something and stays)
   or 0x1002E; it empties the selection on every way out. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProcSeqElemRemove(TvObjectId container, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProcSeqElemRemoveV5_3(TvObjectId container, TvTransaction t);
/* Move or copy the selected entries of a task or group into target at a
   position (insert modes above). The move may put a chart's blocks into the
   chart's group of the target, setting insertMode to 2. 0x10022: an object
   runs in the target already; 0x100CB (move), 0x100DB (copy): refused. The
   copy takes at most 1000 selected entries (0x100BE). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProcSeqElemMove(TvObjectId source, TvObjectId target, TvObjectId first,
                                                       TvObjectId second, int32_t* insertMode, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProcSeqElemCopy(TvObjectId source, TvObjectId target, TvObjectId first,
                                                       TvObjectId second, int32_t* insertMode, TvTransaction t);

/* ---- Editing by lists of objects ----------------------------------------- */

/* Take the listed objects and groups out of a task or group (0x100CC when an
   object would run nowhere), attach them (copies of listed groups) after a
   position, or move them between tasks and groups of one CPU. A list is
   worked from its last entry, so that the objects end in its order. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_RunSeqElemsDetach(const RunSeqObjectList* list, TvObjectId container,
                                                         TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_RunSeqElemsAttach(const RunSeqObjectList* list, TvObjectId container,
                                                         TvObjectId position, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_RunSeqElemsMove(const RunSeqObjectList* list, TvObjectId source,
                                                       TvObjectId target, TvObjectId position, TvTransaction t);

/* ---- Insertion pointers -------------------------------------------------- */

/* The server's run-sequence insertion pointer: the task, the task or group
   holding the position, the object new entries follow. The readers answer
   0x10032 when none is kept; the global reader gives the last two ids. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_RunSeqPtrSet(TvObjectId first, TvObjectId second, TvObjectId third,
                                                    TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_GlobalRunSeqPtrSet(TvObjectId first, TvObjectId second, TvObjectId third,
                                                          TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_LocalRunSeqPtrSet(TvObjectId first, TvObjectId second, TvObjectId third,
                                                         TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_RunSeqPtrGet(TvObjectId owner, TvObjectId* first, TvObjectId* second,
                                                    TvObjectId* third, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_LocalRunSeqPtrGet(TvObjectId owner, TvObjectId* first, TvObjectId* second,
                                                         TvObjectId* third, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_LocalRunSeqPtrGet(TvObjectId owner, TvObjectId* first, TvObjectId* second,
                                                          TvObjectId* third, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_GlobalRunSeqPtrGet(TvObjectId owner, TvObjectId* second, TvObjectId* third,
                                                          TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_GlobalRunSeqPtrGet(TvObjectId owner, TvObjectId* second, TvObjectId* third,
                                                           TvTransaction t);
