/* gl_ where objects run: the tasks (and runtime groups) a block type, SFC
   chart, block, task or runtime group runs in, one assignment per call, and
   the default insertion position of a CPU. Included by gl.h after
   gl_tasks.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "gl_tasks.h"

/* One task assignment of an object (610 bytes). Every reader zeroes it first,
   so each text ends within its field. */
typedef struct OutObjectAsTask {
  char taskName[23];      /* +0 */
  char groupName[23];     /* +23: the runtime group, when the object runs in one */
  char blockName[17];     /* +46: a block's name */
  char chartName[23];     /* +63: a block's chart body or the SFC chart */
  char chartPath[257];    /* +86: a block's chart path */
  char logicalPath[257];  /* +343: the logical path of a block or SFC chart */
  uint16_t attribute;     /* +600: the run-sequence element's (or group's) attribute word */
  uint16_t value2;        /* +602: second value of the assignment */
  uint16_t sampleTime;    /* +604: the task's sample time */
  uint16_t phase;         /* +606 */
  uint16_t reduction;     /* +608 */
} OutObjectAsTask;
TALVEX_STATIC_CHECK(offsetof(OutObjectAsTask, chartPath) == 86, "OutObjectAsTask layout");
TALVEX_STATIC_CHECK(offsetof(OutObjectAsTask, logicalPath) == 343, "OutObjectAsTask layout");
TALVEX_STATIC_CHECK(offsetof(OutObjectAsTask, attribute) == 600, "OutObjectAsTask layout");
TALVEX_STATIC_CHECK(offsetof(OutObjectAsTask, reduction) == 608, "OutObjectAsTask layout");
TALVEX_STATIC_CHECK(sizeof(OutObjectAsTask) == 610, "OutObjectAsTask size");

/* The same with the managed flag of a runtime group (616 bytes). */
typedef struct OutObjectAsTaskV8_2 {
  char taskName[23];
  char groupName[23];
  char blockName[17];
  char chartName[23];
  char chartPath[257];
  char logicalPath[257];
  uint16_t attribute;   /* +600 */
  uint16_t value2;      /* +602 */
  uint16_t sampleTime;  /* +604 */
  uint16_t phase;       /* +606 */
  uint16_t reduction;   /* +608 */
  uint8_t zero[2];      /* +610 */
  int32_t managed;      /* +612: 1 root and further groups of a managed chart; the
                           chart's managed byte for groups below them; else 0 */
} OutObjectAsTaskV8_2;
TALVEX_STATIC_CHECK(offsetof(OutObjectAsTaskV8_2, managed) == 612, "OutObjectAsTaskV8_2 layout");
TALVEX_STATIC_CHECK(sizeof(OutObjectAsTaskV8_2) == 616, "OutObjectAsTaskV8_2 size");

/* The tasks of a block type (or of a block's type), one per call: RES_OK,
   RES_LAST_TASK for the last, RES_NO_TASK when none is left. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypeAsTasksGet(int32_t mode, TvObjectId blockType, TvObjectId* task,
                                                           OutAsTask* record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_BlockTypeAsTasksGet(int32_t mode, TvObjectId blockType, TvObjectId* task,
                                                            OutAsTask* record, TvTransaction t);
/* The tasks an SFC chart runs in (directly or through a runtime group), one
   per run-sequence element; ends as gl_BlockTypeAsTasksGet. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_SfcAsTasksGet(int32_t mode, TvObjectId sfcChart, TvObjectId* task,
                                                     OutAsTask* record, TvTransaction t);
/* The task assignments of a task, SFC chart, block or runtime group, one per
   call: RES_OK, RES_LAST_TASK_ASSIGNMENT for the last, RES_NO_TASK_ASSIGNMENT
   when none is left. group and task are filled (and read on MODE_NEXT). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectAsTasksGet(int32_t mode, TvObjectId object, TvObjectId* group,
                                                        TvObjectId* task, OutObjectAsTask* record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_ObjectAsTasksGet(int32_t mode, TvObjectId object, TvObjectId* group,
                                                         TvObjectId* task, OutObjectAsTask* record, TvTransaction t);
/* The same; the logical path only when withLogicalPath is not 0. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectAsTasksGet_V7_0_1(int32_t mode, TvObjectId object,
                                                               int32_t withLogicalPath, TvObjectId* group,
                                                               TvObjectId* task, OutObjectAsTask* record,
                                                               TvTransaction t);
/* The same with the managed flag; a runtime group of a managed Jix chart
   walks every group of that chart: the root, the groups below it, then each
   further group followed by the groups below it. */
TALVEX_EXTERN_C TALVEX_API TvResult gld_ObjectAsTasksGet_V8_2(int32_t mode, TvObjectId object,
                                                              int32_t withLogicalPath, TvObjectId* group,
                                                              TvObjectId* task, OutObjectAsTaskV8_2* record,
                                                              TvTransaction t);
/* The default insertion position of a CPU: the task, a first and second
   position and the insert mode (1 into the task after the first position, 2
   into the runtime group named by the first, after the second). 0x10032
   (committed) when none is stored. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_GroupPosDefaultGet(TvObjectId cpu, TvObjectId* task, TvObjectId* first,
                                                          TvObjectId* second, int32_t* insertMode, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_GroupPosDefaultGet(TvObjectId cpu, TvObjectId* task, TvObjectId* first,
                                                           TvObjectId* second, int32_t* insertMode, TvTransaction t);
