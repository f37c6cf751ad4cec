/* gen_: the SFC containers of a Y5 program as the external code generator
   reads them: SFC types and their instances, the SFC charts of a CPU, their
   sequences with triggers, steps and transitions and the neighbours of each
   step and transition; the FC numbers the generator asks the server for.
   Plain C, usable from C and C++. Every record is zeroed over its whole size
   before it is filled; texts are NUL-padded fields copied at full width. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- SFC types, instances and charts --------------------------------------------- */

/* An SFC type of a program (64 bytes). */
typedef struct OutY5SfcType {
  uint64_t typeId;          /* +0: the block type */
  char name[24];            /* +8: type name, 24 bytes as stored */
  uint8_t reserved32[2];
  uint16_t sequenceCount;   /* +34 */
  uint8_t reserved36[4];
  uint64_t poolFbId;        /* +40: the object the type is mapped onto */
  uint64_t mappingId80;     /* +48: the id at +80 of the type's mapping */
  uint64_t mappingId64;     /* +56: the id at +64 of the type's mapping */
} OutY5SfcType;
TALVEX_STATIC_CHECK(sizeof(OutY5SfcType) == 64 && offsetof(OutY5SfcType, name) == 8 &&
                        offsetof(OutY5SfcType, sequenceCount) == 34 && offsetof(OutY5SfcType, poolFbId) == 40 &&
                        offsetof(OutY5SfcType, mappingId80) == 48 && offsetof(OutY5SfcType, mappingId64) == 56,
                    "OutY5SfcType layout");

/* An instance (a block) of an SFC type (32 bytes). */
typedef struct OutY5SfcTypeInstance {
  uint64_t blockId;         /* +0 */
  char name[16];            /* +8: block name, 16 bytes as stored */
  uint8_t reserved24[2];
  uint16_t sequenceCount;   /* +26: sequences of the SFC type */
  uint8_t reserved28[4];
} OutY5SfcTypeInstance;
TALVEX_STATIC_CHECK(sizeof(OutY5SfcTypeInstance) == 32 && offsetof(OutY5SfcTypeInstance, name) == 8 &&
                        offsetof(OutY5SfcTypeInstance, sequenceCount) == 26,
                    "OutY5SfcTypeInstance layout");

/* An SFC chart of a CPU (256 bytes). */
typedef struct OutY5Sfc {
  uint64_t chartId;         /* +0 */
  uint8_t reserved8[92];
  char name[22];            /* +100: name of the SFC body, 22 bytes as stored */
  uint8_t reserved122[2];
  int32_t sfcKind;          /* +124: SFC kind of the body as the server reports it */
  uint16_t sequenceCount;   /* +128 */
  uint8_t reserved130[2];
  int32_t hasRunSequence;   /* +132: 1 when the body has a run-sequence element */
  uint8_t reserved136[20];
  int32_t always3;          /* +156: 3 */
  uint8_t reserved160[56];
  uint64_t mappingId24;     /* +216: the id at +24 of the body's mapping */
  uint8_t reserved224[8];
  uint64_t mappingId56;     /* +232: the id at +56 of the body's mapping */
  uint64_t mappingId40;     /* +240: the id at +40 of the body's mapping */
  uint8_t reserved248[8];
} OutY5Sfc;
TALVEX_STATIC_CHECK(sizeof(OutY5Sfc) == 256 && offsetof(OutY5Sfc, name) == 100 && offsetof(OutY5Sfc, sfcKind) == 124 &&
                        offsetof(OutY5Sfc, sequenceCount) == 128 && offsetof(OutY5Sfc, hasRunSequence) == 132 &&
                        offsetof(OutY5Sfc, always3) == 156 && offsetof(OutY5Sfc, mappingId24) == 216 &&
                        offsetof(OutY5Sfc, mappingId56) == 232 && offsetof(OutY5Sfc, mappingId40) == 240,
                    "OutY5Sfc layout");

/* The SFC types of the program of a CPU, one per call: RES_OK, then
   RES_LAST_SFC_TYPE with the last, RES_NO_SFC_TYPE when there is none (more).
   Works in a read transaction of its own inside the handle it is given. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5SfcTypesGet(int32_t mode, uint64_t cpu, OutY5SfcType* type, uint16_t t);
/* The instances of an SFC type, one per call: RES_OK, RES_LAST_ITEM_BLOCK,
   RES_NO_BLOCK. A type without any sequence has no usable instance
   (RES_INVALID_VALUE). A read transaction of its own inside the handle. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5SfcTypeInstancesGet(int32_t mode, uint64_t sfcType,
                                                               OutY5SfcTypeInstance* instance, uint16_t t);
/* The SFC charts of a CPU, one per call: RES_OK, RES_LAST_SFC, RES_NO_SFC.
   A selector other than 0 or 1 answers RES_OK with a zeroed record and does
   not move the walk. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5SfcsGet(int32_t mode, uint64_t cpu, int32_t selector, OutY5Sfc* sfc,
                                                   uint16_t t);
/* The alarm kind of an SFC chart and the server's two values of the check of
   its SFC interpreter; all three are 0 after a failure. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5SfcInterpreterCheck(uint64_t chart, int32_t* alarmKind, int32_t* check1,
                                                               int32_t* check2, uint16_t t);
/* FC numbers of an FC, handed out and taken back by the server: one pool for
   the FCs of actions and transitions, one for the FCs of runtime groups and
   tasks. Get passes the requester and the lowest acceptable number to the
   server, Release the number given back. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5NextActionOrTransitionFcGet(uint64_t fc, uint32_t requester,
                                                                       uint32_t lowest, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5NextActionOrTransitionFcRelease(uint64_t fc, uint32_t number, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5NextProcGroupOrTaskFcGet(uint64_t fc, uint32_t requester, uint32_t lowest,
                                                                    uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5NextProcGroupOrTaskFcRelease(uint64_t fc, uint32_t number, uint16_t t);

#ifdef __cplusplus
}
#endif
