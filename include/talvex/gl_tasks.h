/* gl_ runtime tasks and what runs in them: the tasks of a CPU with their
   attributes, their sample time and priority, the managed state of a Jix
   chart, and the run sequence of a task or runtime group entry by entry.
   Included by gl.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

/* ---- Records ------------------------------------------------------------- */

/* One task as the task lists deliver it (120 bytes). Every reader zeroes the
   record first, so each text ends with a zero byte. */
typedef struct OutAsTask {
  char name[23];        /* +0: the task's name (22 characters at most) */
  char comment[81];     /* +23: its comment (80 characters at most) */
  uint16_t sampleTime;  /* +104 */
  uint16_t priority;    /* +106 */
  int32_t hasEntries;   /* +108: 1 when the task runs anything */
  int32_t taskFlag;     /* +112: 0 */
  uint16_t obNumber;    /* +116: number of the task's OB on a Y5 CPU, else 0 */
  uint8_t reserved[2];  /* +118: 0 */
} OutAsTask;

/* One task with its runtime-optimizer switches (124 bytes). */
typedef struct OutAsTaskV6_1 {
  char name[23];
  char comment[81];
  uint16_t sampleTime;  /* +104 */
  uint16_t priority;    /* +106 */
  int32_t hasEntries;   /* +108 */
  int32_t zero;         /* +112: 0 */
  int32_t optimizer1;   /* +116: first runtime-optimizer switch */
  uint8_t optimizer2;   /* +120: second runtime-optimizer switch */
  uint8_t reserved;     /* +121: 0 */
  uint16_t obNumber;    /* +122: Y5 only */
} OutAsTaskV6_1;

/* One task with its switches and fail-safe flag (132 bytes). */
typedef struct OutAsTaskV7_1 {
  char name[23];
  char comment[81];
  uint16_t sampleTime;   /* +104 */
  uint16_t priority;     /* +106 */
  int32_t hasEntries;    /* +108 */
  int32_t zero;          /* +112: 0 */
  int32_t optimizer1;    /* +116 */
  uint8_t optimizer2;    /* +120 */
  uint8_t reserved1[3];  /* +121: 0 */
  int32_t fBehaviour;    /* +124: the fail-safe flag of the task */
  uint16_t obNumber;     /* +128: Y5 only */
  uint8_t reserved2[2];  /* +130: 0 */
} OutAsTaskV7_1;

/* Entry kinds of a run sequence. */
#define TV_RUN_ENTRY_SFC 1
#define TV_RUN_ENTRY_GROUP 2
#define TV_RUN_ENTRY_BLOCK 3

/* What every task-content record starts with (892 bytes). A field an entry
   kind does not fill reads 0; texts end with a zero byte. */
typedef struct OutAsTaskObjectHead {
  int32_t kind;            /* +0: TV_RUN_ENTRY_... */
  char name[52];           /* +4: block 16, SFC chart and group 22 characters */
  char comment[258];       /* +56: block 80 (its type's when its own is empty),
                              group 80, SFC chart 256 characters */
  uint16_t attribute;      /* +314: element (or group) attribute word */
  int32_t typeClass;       /* +316: block only: its type class */
  char typeName[25];       /* +320: block only: its block type's name */
  char chartName[23];      /* +345: block: its chart's name; a managed chart's group (V8_2): the chart's */
  char chartPath[257];     /* +368: path of that chart */
  char logicalPath[259];   /* +625: logical path (block, SFC chart, managed chart's group) */
  int32_t hasEntries;      /* +884: group only: 1 when it runs anything */
  int32_t connected;       /* +888: group only: 1 when a connection feeds it */
} OutAsTaskObjectHead;

typedef struct OutAsTaskObject { /* 904 bytes */
  OutAsTaskObjectHead head;
  uint16_t sampleTime;  /* +892: the sample time of the task */
  uint16_t phase;       /* +894: group, SFC chart */
  uint16_t reduction;   /* +896: group, SFC chart */
  uint8_t reserved[2];
  int32_t fBehaviour;   /* +900: fail-safe flag of the entry */
} OutAsTaskObject;

typedef struct OutAsTaskObjectV6_1 { /* 916 bytes */
  OutAsTaskObjectHead head;
  int32_t optimizer1;   /* +892: group only */
  uint8_t optimizer2;   /* +896: group only */
  uint8_t reserved1[3];
  int32_t driverAttrs;  /* +900: group only: 1 when it has driver attributes */
  uint16_t sampleTime;  /* +904 */
  uint16_t phase;       /* +906 */
  uint16_t reduction;   /* +908 */
  uint8_t reserved2[2];
  int32_t fBehaviour;   /* +912 */
} OutAsTaskObjectV6_1;

typedef struct OutAsTaskObjectV6_1_1 { /* 920 bytes */
  OutAsTaskObjectHead head;
  int32_t enable;       /* +892: group only: its enable flag */
  int32_t optimizer1;   /* +896 */
  uint8_t optimizer2;   /* +900 */
  uint8_t reserved1[3];
  int32_t driverAttrs;  /* +904 */
  uint16_t sampleTime;  /* +908 */
  uint16_t phase;       /* +910 */
  uint16_t reduction;   /* +912 */
  uint8_t reserved2[2];
  int32_t fBehaviour;   /* +916 */
} OutAsTaskObjectV6_1_1;

typedef struct OutAsTaskObjectV8_2 { /* 924 bytes */
  OutAsTaskObjectHead head;
  int32_t enable;       /* +892 */
  int32_t optimizer1;   /* +896 */
  uint8_t optimizer2;   /* +900 */
  uint8_t reserved1[3];
  int32_t managed;      /* +904: a managed chart's group: the chart's managed flag */
  int32_t driverAttrs;  /* +908 */
  uint16_t sampleTime;  /* +912 */
  uint16_t phase;       /* +914 */
  uint16_t reduction;   /* +916 */
  uint8_t reserved2[2];
  int32_t fBehaviour;   /* +920 */
} OutAsTaskObjectV8_2;

#ifdef __cplusplus
#define TALVEX_TASK_ASSERT(c, m) static_assert(c, m)
#else
#define TALVEX_TASK_ASSERT(c, m) _Static_assert(c, m)
#endif
TALVEX_TASK_ASSERT(offsetof(OutAsTask, comment) == 23, "OutAsTask.comment");
TALVEX_TASK_ASSERT(offsetof(OutAsTask, sampleTime) == 104, "OutAsTask.sampleTime");
TALVEX_TASK_ASSERT(offsetof(OutAsTask, priority) == 106, "OutAsTask.priority");
TALVEX_TASK_ASSERT(offsetof(OutAsTask, hasEntries) == 108, "OutAsTask.hasEntries");
TALVEX_TASK_ASSERT(offsetof(OutAsTask, taskFlag) == 112, "OutAsTask.taskFlag");
TALVEX_TASK_ASSERT(offsetof(OutAsTask, obNumber) == 116, "OutAsTask.obNumber");
TALVEX_TASK_ASSERT(sizeof(OutAsTask) == 120, "OutAsTask size");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskV6_1, zero) == 112, "OutAsTaskV6_1.zero");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskV6_1, optimizer1) == 116, "OutAsTaskV6_1.optimizer1");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskV6_1, optimizer2) == 120, "OutAsTaskV6_1.optimizer2");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskV6_1, obNumber) == 122, "OutAsTaskV6_1.obNumber");
TALVEX_TASK_ASSERT(sizeof(OutAsTaskV6_1) == 124, "OutAsTaskV6_1 size");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskV7_1, optimizer2) == 120, "OutAsTaskV7_1.optimizer2");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskV7_1, fBehaviour) == 124, "OutAsTaskV7_1.fBehaviour");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskV7_1, obNumber) == 128, "OutAsTaskV7_1.obNumber");
TALVEX_TASK_ASSERT(sizeof(OutAsTaskV7_1) == 132, "OutAsTaskV7_1 size");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectHead, name) == 4, "head.name");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectHead, comment) == 56, "head.comment");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectHead, attribute) == 314, "head.attribute");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectHead, typeClass) == 316, "head.typeClass");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectHead, typeName) == 320, "head.typeName");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectHead, chartName) == 345, "head.chartName");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectHead, chartPath) == 368, "head.chartPath");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectHead, logicalPath) == 625, "head.logicalPath");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectHead, hasEntries) == 884, "head.hasEntries");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectHead, connected) == 888, "head.connected");
TALVEX_TASK_ASSERT(sizeof(OutAsTaskObjectHead) == 892, "head size");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObject, sampleTime) == 892, "OutAsTaskObject.sampleTime");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObject, phase) == 894, "OutAsTaskObject.phase");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObject, reduction) == 896, "OutAsTaskObject.reduction");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObject, fBehaviour) == 900, "OutAsTaskObject.fBehaviour");
TALVEX_TASK_ASSERT(sizeof(OutAsTaskObject) == 904, "OutAsTaskObject size");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV6_1, optimizer1) == 892, "V6_1.optimizer1");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV6_1, optimizer2) == 896, "V6_1.optimizer2");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV6_1, driverAttrs) == 900, "V6_1.driverAttrs");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV6_1, sampleTime) == 904, "V6_1.sampleTime");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV6_1, phase) == 906, "V6_1.phase");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV6_1, reduction) == 908, "V6_1.reduction");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV6_1, fBehaviour) == 912, "V6_1.fBehaviour");
TALVEX_TASK_ASSERT(sizeof(OutAsTaskObjectV6_1) == 916, "OutAsTaskObjectV6_1 size");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV6_1_1, enable) == 892, "V6_1_1.enable");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV6_1_1, optimizer1) == 896, "V6_1_1.optimizer1");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV6_1_1, optimizer2) == 900, "V6_1_1.optimizer2");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV6_1_1, driverAttrs) == 904, "V6_1_1.driverAttrs");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV6_1_1, sampleTime) == 908, "V6_1_1.sampleTime");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV6_1_1, phase) == 910, "V6_1_1.phase");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV6_1_1, reduction) == 912, "V6_1_1.reduction");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV6_1_1, fBehaviour) == 916, "V6_1_1.fBehaviour");
TALVEX_TASK_ASSERT(sizeof(OutAsTaskObjectV6_1_1) == 920, "OutAsTaskObjectV6_1_1 size");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV8_2, enable) == 892, "V8_2.enable");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV8_2, optimizer1) == 896, "V8_2.optimizer1");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV8_2, optimizer2) == 900, "V8_2.optimizer2");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV8_2, managed) == 904, "V8_2.managed");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV8_2, driverAttrs) == 908, "V8_2.driverAttrs");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV8_2, sampleTime) == 912, "V8_2.sampleTime");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV8_2, phase) == 914, "V8_2.phase");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV8_2, reduction) == 916, "V8_2.reduction");
TALVEX_TASK_ASSERT(offsetof(OutAsTaskObjectV8_2, fBehaviour) == 920, "V8_2.fBehaviour");
TALVEX_TASK_ASSERT(sizeof(OutAsTaskObjectV8_2) == 924, "OutAsTaskObjectV8_2 size");
#undef TALVEX_TASK_ASSERT

/* ---- The tasks of a CPU -------------------------------------------------- */

/* The tasks of a CPU, one per call: MODE_FIRST with the CPU starts, MODE_NEXT
   goes on (the CPU is then not looked at). RES_LAST_TASK with the last task,
   RES_NO_TASK (task 0, record zero) at the end; RES_NOT_CPU for another
   start object; RES_INVALID_VALUE for MODE_NEXT without an accepted start.
   gl_UsedAsTasksGet lists only the tasks that run something. The V6_1 and V7_1
   lists of a Y5 program of data version below 7000 report the sampling
   interval of the task's OB as sample time. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTasksGet(int32_t mode, TvObjectId cpu, TvObjectId* task, OutAsTask* record,
                                                  TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_AsTasksGet(int32_t mode, TvObjectId cpu, TvObjectId* task, OutAsTask* record,
                                                   TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTasksGetV6_1(int32_t mode, TvObjectId cpu, TvObjectId* task,
                                                      OutAsTaskV6_1* record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTasksGetV7_1(int32_t mode, TvObjectId cpu, TvObjectId* task,
                                                      OutAsTaskV7_1* record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_AsTasksGetV7_1(int32_t mode, TvObjectId cpu, TvObjectId* task,
                                                       OutAsTaskV7_1* record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_UsedAsTasksGet(int32_t mode, TvObjectId cpu, TvObjectId* task,
                                                      OutAsTask* record, TvTransaction t);

/* One task's attributes; the sample time is always the task's own.
   RES_NOT_AS_TASK for another object. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTaskAttrGet(TvObjectId task, OutAsTaskV6_1* record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_AsTaskAttrGet(TvObjectId task, OutAsTaskV6_1* record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTaskAttrGetV7_1(TvObjectId task, OutAsTaskV7_1* record, TvTransaction t);

/* Sets a task's sample time or priority (any value). RES_NOT_AS_TASK for
   another object. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTaskSampleTimeSet(TvObjectId task, uint16_t sampleTime, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTaskPrioritySet(TvObjectId task, uint16_t priority, TvTransaction t);

/* Has the server note the last entry of every task of a CPU. RES_NO_TASK when
   the CPU has no task; RES_NOT_CPU for another object. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTasksLastElemUpdate(TvObjectId cpu, TvTransaction t);

/* The managed state of a Jix chart (a chart or its body): first is always 0.
   The setter takes the low byte of managed and refuses (RES_NOT_SUPPORTED) a
   chart that is no Jix chart. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ManagedJixAttrGet(TvObjectId chart, int32_t* first, int32_t* managed,
                                                         TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ManagedJixAttrSet(TvObjectId chart, uint8_t managed, TvTransaction t);

/* Retired: answer RES_OK and do nothing. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_SfcAsTaskAssign(TvObjectId chart, TvObjectId task, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_SfcAsTaskDelete(TvObjectId chart, TvObjectId task, TvTransaction t);

/* ---- What runs in a task or runtime group -------------------------------- */

/* The entries of a task's or runtime group's run sequence, one per call:
   blocks, SFC charts (object: the chart) and runtime groups. The caller owns
   the iteration: it passes the same container and the same iterator (zero
   before MODE_FIRST) on every call of one walk, so several walks may run at
   once. RES_LAST_ITEM with the last entry, RES_NO_ITEM at the end;
   RES_WRONG_KIND for a container that is neither a task nor a group;
   RES_CONTAINER_GONE for one that is gone (the two oldest forms abort an own
   transaction on it, the others commit); RES_INVALID_VALUE for MODE_NEXT
   without an accepted start. The V8_2 list sets chart to a block's chart and
   to the chart a managed chart's group belongs to, and leaves it as passed
   for other entries. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTaskObjectsGet(int32_t mode, TvObjectId container, uint64_t* iterator,
                                                        TvObjectId* object, OutAsTaskObject* record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTaskObjectsGetV6_1(int32_t mode, TvObjectId container, uint64_t* iterator,
                                                            TvObjectId* object, OutAsTaskObjectV6_1* record,
                                                            TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTaskObjectsGetV6_1_1(int32_t mode, TvObjectId container, uint64_t* iterator,
                                                              TvObjectId* object, OutAsTaskObjectV6_1_1* record,
                                                              TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_AsTaskObjectsGetV6_1_1(int32_t mode, TvObjectId container, uint64_t* iterator,
                                                               TvObjectId* object, OutAsTaskObjectV6_1_1* record,
                                                               TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTaskObjectsGetV8_2(int32_t mode, TvObjectId container, uint64_t* iterator,
                                                            TvObjectId* object, TvObjectId* chart,
                                                            OutAsTaskObjectV8_2* record, TvTransaction t);

/* One object's entry in a task: a block, SFC chart or body, run-sequence
   element or runtime group. 0x1000F (the object does not run in the task)
   with a zero record; RES_WRONG_KIND for a chart that is no SFC chart;
   RES_NOT_AS_TASK when task is no task. The V8_2 forms set chart to 0, then
   to the chart a managed chart's group belongs to. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTaskObjectAttrGet(TvObjectId task, TvObjectId object,
                                                           OutAsTaskObjectV6_1_1* record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_AsTaskObjectAttrGet(TvObjectId task, TvObjectId object,
                                                            OutAsTaskObjectV6_1_1* record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTaskObjectAttrGetV8_2(TvObjectId task, TvObjectId object, TvObjectId* chart,
                                                               OutAsTaskObjectV8_2* record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_AsTaskObjectAttrGetV8_2(TvObjectId task, TvObjectId object,
                                                                TvObjectId* chart, OutAsTaskObjectV8_2* record,
                                                                TvTransaction t);
