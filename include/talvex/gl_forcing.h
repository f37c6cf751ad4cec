/* gl_ forcing of a Y5 program's parameters: the program's forcing switches,
   a parameter's force attributes and whether it can be forced, the active
   force pool DB (free slots, layout, resets, load states), the force block's
   "FORCE_ON" parameter, the SCD switch of an object, and whether the
   fail-safe tool offers forcing for a parameter. Included by gl.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "jix.h"

/* The active force pool DB of a program (24 bytes). */
typedef struct OutY5ForcePoolDbInfo {
  uint64_t poolDb;     /* +0 */
  uint16_t number;     /* +8 its DB number */
  uint16_t lowFirst;   /* +10 0 */
  uint16_t lowLast;    /* +12 capacity / 2 - 1 */
  uint16_t highFirst;  /* +14 capacity / 2 */
  uint16_t highLast;   /* +16 capacity - 1 */
  uint8_t reserved[6]; /* +18 */
} OutY5ForcePoolDbInfo;

#ifdef __cplusplus
static_assert(sizeof(OutY5ForcePoolDbInfo) == 24, "OutY5ForcePoolDbInfo");
#else
_Static_assert(sizeof(OutY5ForcePoolDbInfo) == 24, "OutY5ForcePoolDbInfo");
#endif

/* The program switches of the CPU an object belongs to. selector 1: the
   forcing-supported switch, 2: the second forcing flag; others give 0. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ForcingSupportedGet(TvObjectId object, int32_t* supported, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ForcingSupportedSet(TvObjectId object, int32_t supported, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ForcingFlagsGet(TvObjectId object, int32_t selector, int32_t* value,
                                                       TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_ForcingFlagsGet(TvObjectId object, int32_t selector, int32_t* value,
                                                        TvTransaction t);
/* A parameter's force attributes (OutForceAttr, jix.h). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ForceAttrGet(TvObjectId para, OutForceAttr* record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ScdEnabledGet(TvObjectId object, int32_t* enabled, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ScdEnabledSet(TvObjectId object, int32_t enabled, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5ParaIsForceable(TvObjectId para, int32_t* forceable, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5FreeForceCountGet(TvObjectId object, uint16_t* freeSlots, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5ForceActivePoolDbInfoGet(TvObjectId object, OutY5ForcePoolDbInfo* info,
                                                                  TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5ForceActiveForREravResetAll(TvObjectId object, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5ForceEnableResetAll(TvObjectId object, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5ForceDbElemsModifiedLoadStateSet(TvObjectId object, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5ForceMinOneParaIsEnabled(TvObjectId object, int32_t failSafeOnly,
                                                                  int32_t* found, TvTransaction t);
/* The "FORCE_ON" parameter of the force block "@FRC_JIX" of a CPU; nameCheck
   (8 bytes) gets the runtime group the name check met. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5ForceActiveIdFromInstanceOfFRC_JIXGet(TvObjectId cpu, TvObjectId* forceOn,
                                                                               void* nameCheck, TvTransaction t);
/* 1 in supported when the fail-safe tool offers forcing for a parameter of a
   fail-safe block: the per-user switch is on, the tool's library (found
   inside the installation folder, inspected without being run) offers the
   modify function, and the block type's "F_LIBVERSION" is above 2.0. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5FForceIsSupported(TvObjectId para, int32_t* supported, TvTransaction t);
