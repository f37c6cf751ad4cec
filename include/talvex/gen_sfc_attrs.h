/* gen_: SFC facts of a Y5 program as the external code generator reads them:
   the chart an SFC control block drives, the name of a runtime group, the SFC
   kind of an object, the abort and exchange data of SFC data blocks, the
   sequence of a data block, the attribute record of a resource in its SFC
   variant, the subroutine calls of SFC operands and the pools of data blocks
   of SFC types and their instances. The records are plain C; the readers
   that fill vectors are C++. Every record is zeroed over its whole size
   before it is filled (OutY5ResrcAttrV8_0_3 excepted). */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "gen_population.h"
#include "gen_sfc.h"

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
/* The bytes gen_Y5ProcGroupNameGet writes, the zero included. */
#define GEN_PROC_GROUP_NAME_SIZE 65
/* name: 65 bytes. */
TALVEX_API uint64_t gen_Y5ProcGroupNameGet(uint64_t object, char name[GEN_PROC_GROUP_NAME_SIZE], uint16_t t);
TALVEX_API uint64_t gen_Y5KindOfSfcGet(uint64_t object, int32_t* sfcKind, uint16_t t);
TALVEX_API uint64_t gen_Y5SfcAbortInfoGet(uint64_t db, int32_t* found, OutY5SfcAbortInfo* info, uint16_t t);
TALVEX_API uint64_t gen_Y5SequenceExchangeInfoGet(uint64_t db, int32_t* found, OutY5SequenceExchangeInfo* info,
                                                  uint16_t t);
TALVEX_API uint64_t gen_Y5SequenceInfoGet(uint64_t object, OutY5SequenceInfo* info, uint16_t t);
TALVEX_API uint64_t gen_Y5SfcResrcAttrGet(uint64_t resource, OutY5ResrcAttr* attr, uint16_t t);
TALVEX_API uint64_t gen_Y5SfcResrcAttrGet_V8_0_3(uint64_t resource, OutY5ResrcAttrV8_0_3* attr, uint16_t t);

/* The control module an SFC operand calls (80 bytes). */
typedef struct OutY5ProcedureV8_2 {
  uint64_t object;         /* +0: the object assigned to the operand; 0: none */
  char name[64];           /* +8: a control module's name, 64 bytes copied */
  uint8_t reserved72[4];
  uint32_t operandField;   /* +76: the operand's stored word at 173, for a control module */
} OutY5ProcedureV8_2;
TALVEX_STATIC_CHECK(sizeof(OutY5ProcedureV8_2) == 80 && offsetof(OutY5ProcedureV8_2, name) == 8 &&
                        offsetof(OutY5ProcedureV8_2, operandField) == 76,
                    "OutY5ProcedureV8_2 layout");

/* One control module a subroutine invokes (456 bytes). */
typedef struct OutY5FunctionInvocationV8_2 {
  uint8_t reserved0[8];
  uint32_t standard;        /* +8: 1 for a standard function found in the operator table */
  uint32_t notStandard;     /* +12: the negation of +8 for a standard function */
  char functionName[64];    /* +16: standard-function name */
  uint8_t zero80;
  char operatorText[83];    /* +81 */
  uint32_t operatorValue;   /* +164 */
  uint32_t command;         /* +168: 1 for sub-kind 2 */
  char commandName[64];     /* +172 */
  uint8_t reserved236[4];
  uint32_t status;          /* +240: 1 for sub-kind 3 */
  char statusName[64];      /* +244 */
  uint8_t reserved308[68];
  uint64_t module;          /* +376: the invoked control module */
  char standardName[64];    /* +384: its name, for a standard function */
  uint8_t reserved448[8];
} OutY5FunctionInvocationV8_2;
TALVEX_STATIC_CHECK(sizeof(OutY5FunctionInvocationV8_2) == 456 &&
                        offsetof(OutY5FunctionInvocationV8_2, functionName) == 16 &&
                        offsetof(OutY5FunctionInvocationV8_2, operatorText) == 81 &&
                        offsetof(OutY5FunctionInvocationV8_2, operatorValue) == 164 &&
                        offsetof(OutY5FunctionInvocationV8_2, command) == 168 &&
                        offsetof(OutY5FunctionInvocationV8_2, commandName) == 172 &&
                        offsetof(OutY5FunctionInvocationV8_2, status) == 240 &&
                        offsetof(OutY5FunctionInvocationV8_2, statusName) == 244 &&
                        offsetof(OutY5FunctionInvocationV8_2, module) == 376 &&
                        offsetof(OutY5FunctionInvocationV8_2, standardName) == 384,
                    "OutY5FunctionInvocationV8_2 layout");

/* One parameter of an invocation (1752 bytes). The operand part is an
   OutY5Operand at +112 resolved as a source, except that its first word (+112)
   holds the operand's stored word at 154 and the operand kind lies at +116. */
typedef struct OutY5FunctionParameterV8_2 {
  uint64_t variable;        /* +0: the control variable */
  char name[64];            /* +8: its name, 64 bytes copied */
  uint8_t reserved72[4];
  uint32_t byte996;         /* +76 */
  uint32_t operandWord;     /* +80: the operand's stored word at 154 */
  uint32_t pinKind;         /* +84: the variable's byte 995 */
  uint8_t reserved88[4];
  uint32_t byte538;         /* +92 */
  uint32_t byte536;         /* +96 */
  uint32_t attribute;       /* +100: the variable's byte 494 */
  uint8_t reserved104[8];
  OutY5Operand operand;     /* +112 */
  char valueText[256];      /* +1006 */
  uint8_t reserved1262[2];
  uint32_t sfcBody;         /* +1264: 1 when the source is an SFC chart body */
  uint8_t reserved1268[4];
  uint64_t sfcChart;        /* +1272: that body's chart */
  uint8_t sizeByte;         /* +1280: connected parameter: low byte of its size */
  uint8_t reserved1281;
  uint16_t byteOffset;      /* +1282 */
  uint8_t bit;              /* +1284 */
  uint8_t reserved1285[3];
  uint32_t ioType;          /* +1288 */
  uint32_t structElement;   /* +1292 */
  uint8_t reserved1296[8];
  uint32_t found;           /* +1304: standard-function result: the operator was found */
  uint32_t notFound;        /* +1308 */
  char functionName[64];    /* +1312 */
  uint8_t reserved1376;
  char operatorText[83];    /* +1377 */
  uint32_t operatorValue;   /* +1460 */
  uint8_t reserved1464[208];
  uint64_t module;          /* +1672: the control module the variable belongs to */
  char moduleName[64];      /* +1680: its name, for a standard-function result */
  uint8_t reserved1744[8];
} OutY5FunctionParameterV8_2;
TALVEX_STATIC_CHECK(sizeof(OutY5FunctionParameterV8_2) == 1752 &&
                        offsetof(OutY5FunctionParameterV8_2, operandWord) == 80 &&
                        offsetof(OutY5FunctionParameterV8_2, attribute) == 100 &&
                        offsetof(OutY5FunctionParameterV8_2, operand) == 112 &&
                        offsetof(OutY5FunctionParameterV8_2, operand.object) == 120 &&
                        offsetof(OutY5FunctionParameterV8_2, operand.form) == 396 &&
                        offsetof(OutY5FunctionParameterV8_2, valueText) == 1006 &&
                        offsetof(OutY5FunctionParameterV8_2, sfcBody) == 1264 &&
                        offsetof(OutY5FunctionParameterV8_2, sfcChart) == 1272 &&
                        offsetof(OutY5FunctionParameterV8_2, sizeByte) == 1280 &&
                        offsetof(OutY5FunctionParameterV8_2, byteOffset) == 1282 &&
                        offsetof(OutY5FunctionParameterV8_2, bit) == 1284 &&
                        offsetof(OutY5FunctionParameterV8_2, ioType) == 1288 &&
                        offsetof(OutY5FunctionParameterV8_2, structElement) == 1292 &&
                        offsetof(OutY5FunctionParameterV8_2, found) == 1304 &&
                        offsetof(OutY5FunctionParameterV8_2, functionName) == 1312 &&
                        offsetof(OutY5FunctionParameterV8_2, operatorText) == 1377 &&
                        offsetof(OutY5FunctionParameterV8_2, operatorValue) == 1460 &&
                        offsetof(OutY5FunctionParameterV8_2, module) == 1672 &&
                        offsetof(OutY5FunctionParameterV8_2, moduleName) == 1680,
                    "OutY5FunctionParameterV8_2 layout");

/* One pool entry of an SFC type (32 bytes). */
typedef struct OutY5PoolDbInfoV8_2 {
  char name[24];            /* +0: 24 bytes copied */
  uint8_t reserved24[4];
  uint32_t index;           /* +28 */
} OutY5PoolDbInfoV8_2;
TALVEX_STATIC_CHECK(sizeof(OutY5PoolDbInfoV8_2) == 32 && offsetof(OutY5PoolDbInfoV8_2, index) == 28,
                    "OutY5PoolDbInfoV8_2 layout");

/* One pool entry of an SFC-type instance with the DB it uses (48 bytes). */
typedef struct OutY5InstancePoolDbInfoV8_2 {
  char name[24];            /* +0: the type's entry name, 24 bytes copied */
  uint8_t reserved24[8];
  uint64_t db;              /* +32 */
  uint16_t dbNumber;        /* +40 */
  uint8_t reserved42[2];
  uint32_t index;           /* +44 */
} OutY5InstancePoolDbInfoV8_2;
TALVEX_STATIC_CHECK(sizeof(OutY5InstancePoolDbInfoV8_2) == 48 && offsetof(OutY5InstancePoolDbInfoV8_2, db) == 32 &&
                        offsetof(OutY5InstancePoolDbInfoV8_2, dbNumber) == 40 &&
                        offsetof(OutY5InstancePoolDbInfoV8_2, index) == 44,
                    "OutY5InstancePoolDbInfoV8_2 layout");

TALVEX_API uint64_t gen_Y5ProcedureGetV8_2(uint64_t operand, OutY5ProcedureV8_2* procedure, uint16_t t);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include "DlVector.h"
typedef DlVector<OutY5FunctionInvocationV8_2, 1, gl_alloc> GenFunctionInvocationVectorV8_2;
typedef DlVector<OutY5FunctionParameterV8_2, 1, gl_alloc> GenFunctionParameterVectorV8_2;
typedef DlVector<OutY5PoolDbInfoV8_2, 1, gl_alloc> GenPoolDbInfoVectorV8_2;
typedef DlVector<OutY5InstancePoolDbInfoV8_2, 1, gl_alloc> GenInstancePoolDbInfoVectorV8_2;
/* Each vector is emptied first and gets one record per item; a failure keeps
   the records appended before it. */
extern "C" TALVEX_API uint64_t gen_Y5FunctionInvocationsGetV8_2(uint64_t module,
                                                                GenFunctionInvocationVectorV8_2* invocations,
                                                                uint16_t t);
extern "C" TALVEX_API uint64_t gen_Y5FunctionParametersGetV8_2(uint64_t invocation,
                                                               GenFunctionParameterVectorV8_2* parameters,
                                                               uint16_t t);
extern "C" TALVEX_API uint64_t gen_Y5SfcTypePoolDBInfosGetV8_2(uint64_t sfcType, GenPoolDbInfoVectorV8_2* entries,
                                                               uint16_t t);
extern "C" TALVEX_API uint64_t gen_Y5SfcTypeInstancePoolDBInfosGetV8_2(uint64_t instance,
                                                                       GenInstancePoolDbInfoVectorV8_2* entries,
                                                                       uint16_t t);
#endif
