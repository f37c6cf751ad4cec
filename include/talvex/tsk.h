/* tsk_: runtime tasks made in the program of a Y5 or Q2 CPU, and the
   attributes of a Q2 task with those kept in its mapping object. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "gl_records.h"

/* The head of a Q2 task (28 bytes). */
typedef struct Q2TaskHead {
  char name[24];    /* +0: up to 22 characters */
  int32_t type;     /* +24: fixed at creation; 2 enables the type-2 fields */
} Q2TaskHead;
TALVEX_STATIC_CHECK(offsetof(Q2TaskHead, type) == 24, "Q2TaskHead layout");
TALVEX_STATIC_CHECK(sizeof(Q2TaskHead) == 28, "Q2TaskHead size");

/* The attributes of a Q2 task (156 bytes). The type-2 fields are read and
   written only for a task of type 2. */
typedef struct Q2TaskAttributes {
  char comment[81];        /* +0: up to 80 characters */
  uint8_t unused81[3];
  int32_t mapping1;        /* +84: only its low byte is kept */
  uint16_t priority;       /* +88 */
  uint16_t sampleTime;     /* +90 */
  uint16_t mapping2;       /* +92 */
  uint8_t unused94[2];
  int32_t type2Value;      /* +96 */
  uint8_t type2Data[24];   /* +100 */
  uint8_t unused124[4];
  OD od;                   /* +128: descriptor of the mapping object (type 2) */
  uint16_t mapping3;       /* +152 */
  uint16_t mapping4;       /* +154 */
} Q2TaskAttributes;
TALVEX_STATIC_CHECK(offsetof(Q2TaskAttributes, mapping1) == 84, "Q2TaskAttributes layout");
TALVEX_STATIC_CHECK(offsetof(Q2TaskAttributes, type2Value) == 96, "Q2TaskAttributes layout");
TALVEX_STATIC_CHECK(offsetof(Q2TaskAttributes, od) == 128, "Q2TaskAttributes layout");
TALVEX_STATIC_CHECK(offsetof(Q2TaskAttributes, mapping4) == 154, "Q2TaskAttributes layout");
TALVEX_STATIC_CHECK(sizeof(Q2TaskAttributes) == 156, "Q2TaskAttributes size");

/* What a new Y5 task is made from (110 bytes). */
typedef struct Y5TaskCreateRecord {
  char name[23];        /* +0: up to 22 characters */
  char comment[81];     /* +23: up to 80 characters */
  uint16_t obNumber;    /* +104: the task's OB (0: the next number above the program's OBs) */
  uint16_t priority;    /* +106 */
  uint16_t sampleTime;  /* +108 */
} Y5TaskCreateRecord;
TALVEX_STATIC_CHECK(offsetof(Y5TaskCreateRecord, obNumber) == 104, "Y5TaskCreateRecord layout");
TALVEX_STATIC_CHECK(offsetof(Y5TaskCreateRecord, sampleTime) == 108, "Y5TaskCreateRecord layout");

/* Makes a task in the program of a Y5 (or Q2) CPU; the name is normalised in
   the caller's record. 0x10020 when the program has a task of that name. */
TALVEX_EXTERN_C TALVEX_API TvResult tsk_Y5TaskCreate(TvObjectId cpu, Y5TaskCreateRecord* record, TvObjectId* task,
                                                     TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tsk_Q2TaskCreate(TvObjectId cpu, Q2TaskHead* head, TvObjectId* task,
                                                     TvTransaction t);
/* The attributes of a Q2 task; both records are zeroed first. */
TALVEX_EXTERN_C TALVEX_API TvResult tsk_Q2TaskAttributesGet(TvObjectId task, Q2TaskHead* head,
                                                            Q2TaskAttributes* attributes, TvTransaction t);
/* Writes them; the comment is normalised in the caller's record. */
TALVEX_EXTERN_C TALVEX_API TvResult tsk_Q2TaskAttributesSet(TvObjectId task, Q2TaskAttributes* attributes,
                                                            TvTransaction t);
