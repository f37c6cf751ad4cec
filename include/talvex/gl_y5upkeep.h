/* gl_ upkeep of a Y5 program and the block a Jix chart becomes: number
   ranges, the compress, FB renumbering, the communication capacity, the Y5
   destination-block properties, the reference information of a block type
   and the product family check. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

/* The number ranges of a Y5 program (8 bytes): the first range is the one
   gl_RangeOfNumbersGet reports; the second the range of function numbers. */
typedef struct Y5RangeOfNumbers {
  uint16_t firstRangeLow;    /* +0 */
  uint16_t firstRangeHigh;   /* +2 */
  uint16_t secondRangeLow;   /* +4 */
  uint16_t secondRangeHigh;  /* +6 */
} Y5RangeOfNumbers;

/* The Y5 destination-block properties of a Jix chart (148 bytes). A chart
   without properties reads flagA 1, flagB 0, flagC 1 and the rest 0. Each
   text holds at most its stored width (8, 24, 40, 51 characters) and a
   terminating zero. */
typedef struct OutY5DestBlockProps {
  int32_t flagA;      /* +0 stored as a byte */
  int32_t flagB;      /* +4 */
  int32_t flagC;      /* +8 */
  uint16_t value16;   /* +12 */
  char text8[9];      /* +14 */
  char text24[25];    /* +23 */
  char text40[41];    /* +48 */
  char text51[52];    /* +89 */
  int32_t flagD;      /* +144 stored as a byte */
} OutY5DestBlockProps;

#ifdef __cplusplus
static_assert(sizeof(Y5RangeOfNumbers) == 8, "Y5RangeOfNumbers");
static_assert(sizeof(OutY5DestBlockProps) == 148, "OutY5DestBlockProps");
static_assert(offsetof(OutY5DestBlockProps, text8) == 14, "OutY5DestBlockProps.text8");
static_assert(offsetof(OutY5DestBlockProps, text51) == 89, "OutY5DestBlockProps.text51");
static_assert(offsetof(OutY5DestBlockProps, flagD) == 144, "OutY5DestBlockProps.flagD");
#else
_Static_assert(sizeof(OutY5DestBlockProps) == 148, "OutY5DestBlockProps");
#endif

/* The number ranges of a CPU's Y5 program. The setter and gl_Y5Compress
   change the whole program: for a fail-safe program they first ask the
   fail-safe tool's access right (a refusal is RES_ACCESS_DENIED) and they
   move the CPU's stamp. Setting the ranges clears the two number fields ahead
   of them. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5RangeOfNumbersSet(TvObjectId cpu, const Y5RangeOfNumbers* ranges,
                                                           TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5RangeOfNumbersGet(TvObjectId cpu, Y5RangeOfNumbers* ranges, TvTransaction t);
/* Compresses a CPU's Y5 program: pool DBs, DB and FC numbers, sequence
   numbers, organisation blocks. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5Compress(TvObjectId cpu, TvTransaction t);
/* Gives a block type's FB a new number (0x10003: the number is taken) and
   refreshes the control objects of the type's blocks. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5FbRenumber(TvObjectId blockType, uint16_t number, TvTransaction t);
/* The communication capacity of a CPU's program, a percentage. The setter
   keeps the low byte of the value unchecked, asks no access right and moves
   no stamp. */
TALVEX_EXTERN_C TALVEX_API TvResult gld_Y5IKCommunicationPercentGet(TvObjectId cpu, int32_t* percent, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5IKCommunicationPercentSet(TvObjectId cpu, int32_t percent, TvTransaction t);

/* The Y5 destination-block properties of a Jix chart, read and written each
   in a transaction of its own inside the caller's. The setter creates what is
   missing and replaces Q2 properties; the reader answers
   RES_NOT_DEST_BLOCK_PROPS for Q2 properties. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5DestBlockPropertiesGet(TvObjectId chart, OutY5DestBlockProps* props,
                                                                TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5DestBlockPropertiesSet(TvObjectId chart, const OutY5DestBlockProps* props,
                                                                TvTransaction t);
/* The server's reference information of a block type (code 1 FB, 2 FC, 3 SFB,
   4 SFC, and its number) in the program of an object. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5BlockTypeRefGet(TvObjectId object, int32_t code, uint16_t number,
                                                         int32_t* info, TvTransaction t);
/* Whether the controller of an object is of the product family the server
   checks for. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_CheckForOstra(TvObjectId object, int32_t* answer, TvTransaction t);
