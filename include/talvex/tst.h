/* tst_ Y5 test resources: where the value of a chart object lives in the
   compiled Y5 program (data block, byte, bit, data type, length, or an
   absolute address area), the force-value and force-active resources of a
   parameter, the resources of a CPU, an SFC chart and a sequence, and the
   modifiers that mark the server objects behind a resource to be loaded
   (state 3). */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

/* One variable resource (24 bytes), cleared by every reader before it starts.
   kind 0: no address; 1..3 number, dataType, length, aux; 4 an address inside
   a data block (number, dataType, length, offset, bit); 5 and 6 number,
   dataType, length; 7..12 number only. additionalValue: the server's value
   reported with the resource (0 for force resources). */
typedef struct OutY5TestResrc {
  int32_t kind;            /* +0 */
  int32_t additionalValue; /* +4 */
  uint16_t number;         /* +8 */
  int32_t dataType;        /* +12 */
  uint8_t length;          /* +16 a STRING (64) counts its two header bytes */
  uint8_t aux;             /* +17 */
  uint16_t offset;         /* +18 */
  uint8_t bit;             /* +20 */
} OutY5TestResrc;

/* The resource of a CPU: the block-number range of its program. */
typedef struct OutY5CpuTestResrc {
  uint16_t number;  /* +0 */
  uint8_t kind;     /* +2 always 6 */
  uint16_t number2; /* +4 */
} OutY5CpuTestResrc;

/* A resource object and its number. */
typedef struct OutY5ResrcRef {
  uint64_t object; /* +0 */
  uint16_t number; /* +8 */
} OutY5ResrcRef;

/* The four resources of an SFC chart. */
typedef struct OutY5SfcTestResrc {
  OutY5ResrcRef resources[4];
} OutY5SfcTestResrc;

#ifdef __cplusplus
#define TV_TST_ASSERT(c, m) static_assert(c, m)
#else
#define TV_TST_ASSERT(c, m) _Static_assert(c, m)
#endif
TV_TST_ASSERT(sizeof(OutY5TestResrc) == 24, "OutY5TestResrc");
TV_TST_ASSERT(offsetof(OutY5TestResrc, number) == 8, "OutY5TestResrc.number");
TV_TST_ASSERT(offsetof(OutY5TestResrc, dataType) == 12, "OutY5TestResrc.dataType");
TV_TST_ASSERT(offsetof(OutY5TestResrc, length) == 16, "OutY5TestResrc.length");
TV_TST_ASSERT(offsetof(OutY5TestResrc, aux) == 17, "OutY5TestResrc.aux");
TV_TST_ASSERT(offsetof(OutY5TestResrc, offset) == 18, "OutY5TestResrc.offset");
TV_TST_ASSERT(offsetof(OutY5TestResrc, bit) == 20, "OutY5TestResrc.bit");
TV_TST_ASSERT(sizeof(OutY5CpuTestResrc) == 6, "OutY5CpuTestResrc");
TV_TST_ASSERT(offsetof(OutY5CpuTestResrc, number2) == 4, "OutY5CpuTestResrc.number2");
TV_TST_ASSERT(sizeof(OutY5ResrcRef) == 16, "OutY5ResrcRef");
TV_TST_ASSERT(sizeof(OutY5SfcTestResrc) == 64, "OutY5SfcTestResrc");
#undef TV_TST_ASSERT

/* The resource of a variable: a parameter, operand, task, global variable,
   runtime group or SFC chart. The server's "no resource" is success with kind
   0; the resource's own "none" flag is RES_NO_RESOURCE. */
TALVEX_EXTERN_C TALVEX_API TvResult tst_Y5VarResrcGet(TvObjectId object, OutY5TestResrc* resource, TvTransaction t);
/* The same, also for a parameter type; block: 0 or the block through which a
   parameter type of its block type or an operand of its SFC type is resolved
   to the block's own parameter. */
TALVEX_EXTERN_C TALVEX_API TvResult tst_Y5VarResrcGetV6_0(TvObjectId object, TvObjectId block,
                                                          OutY5TestResrc* resource, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_Y5VarResrcGetV6_0(TvObjectId object, TvObjectId block,
                                                          OutY5TestResrc* resource, TvTransaction t);
/* The same, also for a control variable (its assigned operand) and pool
   operands of an SFC type's instance. */
TALVEX_EXTERN_C TALVEX_API TvResult tst_Y5VarResrcGetV8_2(TvObjectId object, TvObjectId block,
                                                          OutY5TestResrc* resource, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_Y5VarResrcGetV8_2(TvObjectId object, TvObjectId block,
                                                          OutY5TestResrc* resource, TvTransaction t);
/* Marks the object that holds the variable's resource to be loaded (state
   3). A resource without such an object changes nothing. */
TALVEX_EXTERN_C TALVEX_API TvResult tst_Y5VarResrcModify(TvObjectId object, TvObjectId block, TvTransaction t);
/* The force-value and force-active resources of a parameter: kind 4 and the
   address of the force slot, or a zero record when it has none. */
TALVEX_EXTERN_C TALVEX_API TvResult tst_Y5ForceValueResrcGet(TvObjectId para, OutY5TestResrc* resource,
                                                             TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_Y5ForceActiveResrcGet(TvObjectId para, OutY5TestResrc* resource,
                                                              TvTransaction t);
/* Marks the parameter's force slot to be loaded (state 3); a parameter
   without one answers 99. */
TALVEX_EXTERN_C TALVEX_API TvResult tst_Y5ForceValueResrcModify(TvObjectId para, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_Y5ForceActiveResrcModify(TvObjectId para, TvTransaction t);
/* The resource of a CPU (its program's block-number range). */
TALVEX_EXTERN_C TALVEX_API TvResult tst_Y5CpuResrcGet(TvObjectId cpu, OutY5CpuTestResrc* resource, TvTransaction t);
/* The four resources of an SFC chart's body. */
TALVEX_EXTERN_C TALVEX_API TvResult tst_Y5SfcResrcGet(TvObjectId chart, OutY5SfcTestResrc* resources,
                                                      TvTransaction t);
/* The resource of an SFC chart's body or of an SFC type's instance block. */
TALVEX_EXTERN_C TALVEX_API TvResult tst_Y5SfcResrcGetV6_0(TvObjectId object, OutY5ResrcRef* resource,
                                                          TvTransaction t);
/* The resource of a named sequence, or of the SFC body whose main step
   sequence is given. */
TALVEX_EXTERN_C TALVEX_API TvResult tst_Y5SeqResrcGet(TvObjectId sequence, OutY5ResrcRef* resource, TvTransaction t);
