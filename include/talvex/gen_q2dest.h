/* gen_ destination-block properties of the Q2 family: what the block a Jix
   chart becomes carries for the Q2 code generator. Included by talvex.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

/* The Q2 destination-block properties of a chart (400 bytes). Each text holds
   at most its stored width (24, 24, 80, 256 characters) and a terminating
   zero; the values are copied byte for byte. */
typedef struct Q2DestBlockProps {
  char text1[25];     /* +0 */
  char text2[25];     /* +25 */
  char text3[81];     /* +50 */
  char text4[257];    /* +131 */
  uint8_t value1[6];  /* +388 a 32-bit part, then a 16-bit part */
  uint8_t value2[6];  /* +394 */
} Q2DestBlockProps;

#ifdef __cplusplus
static_assert(sizeof(Q2DestBlockProps) == 400, "Q2DestBlockProps");
static_assert(offsetof(Q2DestBlockProps, text4) == 131, "Q2DestBlockProps.text4");
static_assert(offsetof(Q2DestBlockProps, value2) == 394, "Q2DestBlockProps.value2");
#else
_Static_assert(sizeof(Q2DestBlockProps) == 400, "Q2DestBlockProps");
#endif

/* Writes the properties, creating the chart's block type and the Q2
   properties object when missing (a Y5 properties object is replaced); reads
   them back (all zero when there are none). Each runs in a transaction of its
   own inside the caller's. */
TALVEX_EXTERN_C TALVEX_API TvResult gen_Q2DestBlockPropertiesSet(TvObjectId chart, const Q2DestBlockProps* props,
                                                                 TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gen_Q2DestBlockPropertiesGet(TvObjectId chart, Q2DestBlockProps* props,
                                                                 TvTransaction t);
