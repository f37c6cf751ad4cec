/* gen_: what changed in a Y5 program and what the program holds, as the
   external code generator reads it: the alteration flags of the parameters of
   a block. Plain C, usable from C and C++. Every record is zeroed over its
   whole size before it is filled. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "gen.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Parameter alteration flags -------------------------------------------------- */

/* What changed for one parameter of a block and what the generator needs to
   regenerate its access (1016 bytes). */
typedef struct OutY5ParaAlterationFlags {
  int32_t objectClass;            /* +0: class of the alteration summary (6: parameter) */
  int32_t indicator[22];          /* +4 .. +88: the summary's indicators, each 0 or 1 */
  char name[24];                  /* +92: parameter name, 24 bytes copied */
  uint8_t reserved116[4];
  int32_t ioKind;                 /* +120: io kind of the parameter type */
  int32_t dataType;               /* +124: data type code, 33 delivered as 64 */
  int32_t inverted;               /* +128: the attribute "inverted" */
  int32_t mapped;                 /* +132: 1 when mapped onto an object */
  int32_t resourcePresent;        /* +136: 1 when resource is filled */
  OutY5Resource resource;         /* +140 */
  uint16_t numberValue;           /* +1004: integer value of the input's root (data types 49 to 52) */
  uint8_t reserved1006[2];
  int32_t globalVarConnectedOut;  /* +1008: non-zero for an output connected to a global variable */
  int32_t connectedIn;            /* +1012: non-zero for a connected input */
} OutY5ParaAlterationFlags;
TALVEX_STATIC_CHECK(sizeof(OutY5ParaAlterationFlags) == 1016 && offsetof(OutY5ParaAlterationFlags, indicator) == 4 &&
                        offsetof(OutY5ParaAlterationFlags, name) == 92 &&
                        offsetof(OutY5ParaAlterationFlags, ioKind) == 120 &&
                        offsetof(OutY5ParaAlterationFlags, dataType) == 124 &&
                        offsetof(OutY5ParaAlterationFlags, inverted) == 128 &&
                        offsetof(OutY5ParaAlterationFlags, mapped) == 132 &&
                        offsetof(OutY5ParaAlterationFlags, resourcePresent) == 136 &&
                        offsetof(OutY5ParaAlterationFlags, resource) == 140 &&
                        offsetof(OutY5ParaAlterationFlags, numberValue) == 1004 &&
                        offsetof(OutY5ParaAlterationFlags, globalVarConnectedOut) == 1008 &&
                        offsetof(OutY5ParaAlterationFlags, connectedIn) == 1012,
                    "OutY5ParaAlterationFlags layout");

/* The parameters of a block one per call (MODE_FIRST, then MODE_NEXT), each
   with what changed since the last generation; *para gets the parameter.
   RES_OK with a parameter, RES_LAST_ITEM with the last one, RES_NO_ITEM when
   there is no (further) parameter; RES_NOT_BLOCK for another object. */
TALVEX_API uint64_t gen_Y5ParaAlterationFlagsGet(int32_t mode, uint64_t block, uint64_t* para,
                                                 OutY5ParaAlterationFlags* out, uint16_t t);

#ifdef __cplusplus
}
#endif
