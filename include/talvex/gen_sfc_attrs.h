/* gen_: SFC facts of a Y5 program as the external code generator reads them:
   the chart an SFC control block drives, the name of a runtime group, the SFC
   kind of an object, the abort and exchange data of SFC data blocks, the
   sequence of a data block and the attribute record of a resource in its SFC
   variant. Plain C, usable from C and C++. Every record is zeroed over its
   whole size before it is filled (OutY5ResrcAttrV8_0_3 excepted). */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "gen_population.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The chart an SFC control block drives (48 bytes). */
typedef struct OutY5SfcCtrlBlockAttr {
  char name[17];    /* +0: the block's name (16 bytes), terminated */
  char chart[23];   /* +17: its "CHART" value (22 bytes), terminated */
  uint64_t chartId; /* +40: the chart of that name in the block's CPU; 0: none */
} OutY5SfcCtrlBlockAttr;
TALVEX_STATIC_CHECK(sizeof(OutY5SfcCtrlBlockAttr) == 48 && offsetof(OutY5SfcCtrlBlockAttr, chart) == 17 &&
                        offsetof(OutY5SfcCtrlBlockAttr, chartId) == 40,
                    "OutY5SfcCtrlBlockAttr layout");

/* One group of four values of an SFC data block's object (12 bytes). */
typedef struct OutY5SfcValueGroup {
  int32_t word1; /* +0: widened */
  uint8_t byte1; /* +4 */
  uint8_t reserved5;
  uint16_t word2; /* +6 */
  uint8_t byte2;  /* +8 */
  uint8_t reserved9[3];
} OutY5SfcValueGroup;
TALVEX_STATIC_CHECK(sizeof(OutY5SfcValueGroup) == 12 && offsetof(OutY5SfcValueGroup, byte1) == 4 &&
                        offsetof(OutY5SfcValueGroup, word2) == 6 && offsetof(OutY5SfcValueGroup, byte2) == 8,
                    "OutY5SfcValueGroup layout");

/* The abort data of an SFC instance data block (336 bytes). */
typedef struct OutY5SfcAbortInfo {
  int32_t sfcKind;              /* +0 */
  char address[257];            /* +4: symbolic address (256 bytes), terminated */
  char typeName[25];            /* +261: block-type name (24 bytes), terminated */
  uint16_t dbNumber;            /* +286 */
  uint64_t configId;            /* +288: configuration object; 0: none */
  OutY5SfcValueGroup groups[3]; /* +296, +308, +320 */
  uint8_t reserved332[4];
} OutY5SfcAbortInfo;
TALVEX_STATIC_CHECK(sizeof(OutY5SfcAbortInfo) == 336 && offsetof(OutY5SfcAbortInfo, address) == 4 &&
                        offsetof(OutY5SfcAbortInfo, typeName) == 261 && offsetof(OutY5SfcAbortInfo, dbNumber) == 286 &&
                        offsetof(OutY5SfcAbortInfo, configId) == 288 && offsetof(OutY5SfcAbortInfo, groups) == 296,
                    "OutY5SfcAbortInfo layout");

/* The exchange data of an SFC sequence data block (352 bytes). */
typedef struct OutY5SequenceExchangeInfo {
  int32_t sfcKind;       /* +0 */
  char address[257];     /* +4: symbolic address (256 bytes), terminated */
  char typeName[25];     /* +261: block-type name (24 bytes), terminated */
  char sequenceName[22]; /* +286: terminated by +308 when it fills the field */
  uint8_t reserved308[4];
  uint64_t configId; /* +312: configuration object, an SFC chart body as its chart; 0: none */
  uint64_t value;    /* +320 */
  uint16_t word1;    /* +328 */
  uint16_t dbNumber; /* +330 */
  uint8_t byte1;     /* +332 */
  uint8_t reserved333[3];
  int32_t word2; /* +336: widened */
  uint8_t byte2; /* +340 */
  uint8_t reserved341;
  uint16_t word3; /* +342 */
  uint8_t byte3;  /* +344 */
  uint8_t reserved345[7];
} OutY5SequenceExchangeInfo;
TALVEX_STATIC_CHECK(sizeof(OutY5SequenceExchangeInfo) == 352 &&
                        offsetof(OutY5SequenceExchangeInfo, sequenceName) == 286 &&
                        offsetof(OutY5SequenceExchangeInfo, configId) == 312 &&
                        offsetof(OutY5SequenceExchangeInfo, value) == 320 &&
                        offsetof(OutY5SequenceExchangeInfo, word1) == 328 &&
                        offsetof(OutY5SequenceExchangeInfo, dbNumber) == 330 &&
                        offsetof(OutY5SequenceExchangeInfo, byte1) == 332 &&
                        offsetof(OutY5SequenceExchangeInfo, word2) == 336 &&
                        offsetof(OutY5SequenceExchangeInfo, byte2) == 340 &&
                        offsetof(OutY5SequenceExchangeInfo, word3) == 342 &&
                        offsetof(OutY5SequenceExchangeInfo, byte3) == 344,
                    "OutY5SequenceExchangeInfo layout");

/* The sequence of a data block (48 bytes). */
typedef struct OutY5SequenceInfo {
  int32_t found; /* +0: 1 when a sequence was read */
  uint8_t reserved4[4];
  uint64_t sequenceId; /* +8: 0 when there is none */
  uint8_t number;      /* +16 */
  char name[23];       /* +17: 22 bytes, terminated */
  uint8_t priority;    /* +40 */
  uint8_t reserved41[7];
} OutY5SequenceInfo;
TALVEX_STATIC_CHECK(sizeof(OutY5SequenceInfo) == 48 && offsetof(OutY5SequenceInfo, sequenceId) == 8 &&
                        offsetof(OutY5SequenceInfo, number) == 16 && offsetof(OutY5SequenceInfo, name) == 17 &&
                        offsetof(OutY5SequenceInfo, priority) == 40,
                    "OutY5SequenceInfo layout");

/* The attribute record of a resource followed by one more value (the caller's
   record is not zeroed). */
typedef struct OutY5ResrcAttrV8_0_3 {
  OutY5ResrcAttr attr; /* +0 */
  uint16_t byte37;     /* +296: an SFC's, or a DB of DB kind 0's, stored byte 37 widened */
  uint8_t reserved298[2];
} OutY5ResrcAttrV8_0_3;
TALVEX_STATIC_CHECK(offsetof(OutY5ResrcAttrV8_0_3, byte37) == 296, "OutY5ResrcAttrV8_0_3 layout");

TALVEX_API uint64_t gen_Y5SfcCtrlBlockAttrGet(uint64_t block, OutY5SfcCtrlBlockAttr* attr, uint16_t t);
/* name: 65 bytes. */
TALVEX_API uint64_t gen_Y5ProcGroupNameGet(uint64_t object, char* name, uint16_t t);
TALVEX_API uint64_t gen_Y5KindOfSfcGet(uint64_t object, int32_t* sfcKind, uint16_t t);
TALVEX_API uint64_t gen_Y5SfcAbortInfoGet(uint64_t db, int32_t* found, OutY5SfcAbortInfo* info, uint16_t t);
TALVEX_API uint64_t gen_Y5SequenceExchangeInfoGet(uint64_t db, int32_t* found, OutY5SequenceExchangeInfo* info,
                                                  uint16_t t);
TALVEX_API uint64_t gen_Y5SequenceInfoGet(uint64_t object, OutY5SequenceInfo* info, uint16_t t);
TALVEX_API uint64_t gen_Y5SfcResrcAttrGet(uint64_t resource, OutY5ResrcAttr* attr, uint16_t t);
TALVEX_API uint64_t gen_Y5SfcResrcAttrGet_V8_0_3(uint64_t resource, OutY5ResrcAttrV8_0_3* attr, uint16_t t);

#ifdef __cplusplus
}
#endif
