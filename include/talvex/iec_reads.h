/* iec_ record readers: one object of the IEC view read into a fixed record in
   the caller's memory. Plain C, usable from C and C++.

   Every reader sets the whole record (and a second record where it takes one)
   to zero, reads, and returns the result word; an object of another kind
   answers RES_WRONG_KIND. A failure can leave a record partly filled. Texts
   come as the database holds them, terminated inside their field: a 256-byte
   field holds at most 255 characters. Values keep their stored notation.

   The type-side records (IecFbTypeDesc, IecFunctionTypeDesc, IecInVarType,
   IecOutVarType, IecStructElement, IecFamilyDesc, IecGlobalVarDesc,
   IecTaskDesc) are those the writers take: their list heads are left null, so
   a record read can be changed and written back. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "iec.h"

/* ==== Type and container side ================================================= */

typedef struct IecResourceDesc {
  char name[25];          /* the CPU's name */
  char propertyText[256]; /* the CPU's property text (255 characters); empty without one */
  int32_t cpuKind;        /* the CPU's family byte */
} IecResourceDesc;

/* A static variable type: the input layout with the fields the static kind
   lacks left out. */
typedef struct IecStaticVarType {
  char name[25];
  char comment[81];
  int32_t dataTypeCode;
  uint16_t length; /* codes 64 and 42 only */
  struct IecStructElement* structElements;
  int32_t paramFlag;
  int32_t dynamicFlag;
  char initialValue[257];
  struct IecStaticVarType* next;
  struct IecUda* udas;
} IecStaticVarType;

typedef struct IecStructElementV7_1 {
  char name[25];
  char comment[81];
  int32_t dataTypeCode;
  uint16_t length;
  int32_t visibleFlag;
  int32_t dynamicFlag;
  int32_t mcFlag;
  char initialValue[257];
} IecStructElementV7_1;

typedef struct IecProcGroupDesc {
  char name[23];
  char comment[81];
  uint16_t reductionRatio;
  uint16_t phaseOffset;
} IecProcGroupDesc;

typedef struct IecJixDesc {
  char name[23];
  char propertyText[257]; /* the chart's property text; empty without one */
  uint16_t posX;          /* nested charts: place in the parent chart; top-level charts 0 */
  uint16_t posY;
  uint16_t chartNumber; /* nested charts: the part of the parent the chart lies on */
  uint8_t reserved[14];
} IecJixDesc;

TALVEX_STATIC_CHECK(offsetof(IecResourceDesc, propertyText) == 25 && offsetof(IecResourceDesc, cpuKind) == 284 &&
                        sizeof(IecResourceDesc) == 288,
                    "IecResourceDesc layout");
TALVEX_STATIC_CHECK(offsetof(IecStaticVarType, dataTypeCode) == 108 && offsetof(IecStaticVarType, length) == 112 &&
                        offsetof(IecStaticVarType, structElements) == 120 &&
                        offsetof(IecStaticVarType, paramFlag) == 128 && offsetof(IecStaticVarType, dynamicFlag) == 132 &&
                        offsetof(IecStaticVarType, initialValue) == 136 && offsetof(IecStaticVarType, next) == 400 &&
                        offsetof(IecStaticVarType, udas) == 408 && sizeof(IecStaticVarType) == 416,
                    "IecStaticVarType layout");
TALVEX_STATIC_CHECK(offsetof(IecStructElementV7_1, visibleFlag) == 116 && offsetof(IecStructElementV7_1, mcFlag) == 124 &&
                        offsetof(IecStructElementV7_1, initialValue) == 128 && sizeof(IecStructElementV7_1) == 388,
                    "IecStructElementV7_1 layout");
TALVEX_STATIC_CHECK(offsetof(IecProcGroupDesc, reductionRatio) == 104 && offsetof(IecProcGroupDesc, phaseOffset) == 106 &&
                        sizeof(IecProcGroupDesc) == 108,
                    "IecProcGroupDesc layout");
TALVEX_STATIC_CHECK(offsetof(IecJixDesc, posX) == 280 && offsetof(IecJixDesc, chartNumber) == 284 &&
                        sizeof(IecJixDesc) == 300,
                    "IecJixDesc layout");

TALVEX_EXTERN_C TALVEX_API TvResult iec_ResourceRead(TvObjectId cpu, IecResourceDesc* rec, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_FamilyRead(TvObjectId family, struct IecFamilyDesc* rec, TvTransaction t);
/* Any block type; mcFlag is the type's "Y5_m_c", interfaceTimeStamp the
   type's interface stamp (the function-type reader: its general stamp). */
TALVEX_EXTERN_C TALVEX_API TvResult iec_FunctionBlockTypeRead(TvObjectId blockType, struct IecFbTypeDesc* rec,
                                                              TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_FunctionTypeRead(TvObjectId blockType, struct IecFunctionTypeDesc* rec,
                                                         TvTransaction t);
/* Any parameter type, whatever its direction, in the layout asked for. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_InVarTypeRead(TvObjectId paraType, struct IecInVarType* rec, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_OutVarTypeRead(TvObjectId paraType, struct IecOutVarType* rec,
                                                       TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_InOutVarTypeRead(TvObjectId paraType, struct IecInVarType* rec,
                                                         TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_StaticVarTypeRead(TvObjectId paraType, IecStaticVarType* rec,
                                                          TvTransaction t);
/* A member of a STRUCT data type (IEC kind IOT_VAR_TYPE_ELEMENT). */
TALVEX_EXTERN_C TALVEX_API TvResult iec_VarTypeElementRead(TvObjectId member, struct IecStructElement* rec,
                                                           TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_VarTypeElementReadV7_1(TvObjectId member, IecStructElementV7_1* rec,
                                                               TvTransaction t);
/* A global variable; one without a symbol reads with an empty name. The gld_
   twin reads in a light transaction. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_GlobalVarRead(TvObjectId globalVar, struct IecGlobalVarDesc* rec,
                                                      TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_GlobalVarRead(TvObjectId globalVar, struct IecGlobalVarDesc* rec,
                                                      TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_TaskRead(TvObjectId task, struct IecTaskDesc* rec, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_ProcessingGroupRead(TvObjectId group, IecProcGroupDesc* rec,
                                                            TvTransaction t);
/* A chart with a Jix body (an SFC chart answers RES_WRONG_KIND). */
TALVEX_EXTERN_C TALVEX_API TvResult iec_JixRead(TvObjectId chart, IecJixDesc* rec, TvTransaction t);

/* ==== Program side: chart variables, instances and their variables ============
   Variables are read from the server's parameter record; flags and paraText
   are the server's words as it reports them. length is reported for the data
   type codes 64 and 42 only, except by iec_StaticVarRead. */

typedef struct IecJixVar {
  char name[25];
  char comment[81];
  int32_t dataTypeCode;
  uint16_t length;
  int32_t reserved1;
  int32_t paramFlag;
  int32_t linkFlag;
  int32_t visibleFlag;
  int32_t dynamicFlag;
  char valueText[257];
  char paraText[256];
  int32_t reserved2;
} IecJixVar;

typedef struct IecJixOutVar {
  char name[25];
  char comment[81];
  int32_t dataTypeCode;
  uint16_t length;
  int32_t reserved1;
  int32_t visibleFlag;
  int32_t dynamicFlag;
  char paraText[256];
  int32_t reserved2;
  int32_t reserved3;
} IecJixOutVar;

typedef struct IecSfcVar {
  char name[25];
  char comment[81];
  int32_t dataTypeCode;
  uint16_t length;
  int32_t reserved1;
  int32_t paramFlag;
  int32_t linkFlag;
  int32_t visibleFlag;
  int32_t dynamicFlag;
  int32_t mcFlag;
  char valueText[257];
  char paraText[256];
  int32_t reserved2;
  int32_t reserved3;
} IecSfcVar;

typedef struct IecSfcOutVar {
  char name[25];
  char comment[81];
  int32_t dataTypeCode;
  uint16_t length;
  int32_t reserved1;
  int32_t visibleFlag;
  int32_t dynamicFlag;
  int32_t mcFlag;
  char valueText[257];
  char paraText[256];
  int32_t reserved2;
  int32_t reserved3;
} IecSfcOutVar;

typedef struct IecSfcStaticVar {
  char name[25];
  char comment[81];
  int32_t dataTypeCode;
  uint16_t length;
  int32_t reserved1;
  int32_t paramFlag;
  int32_t dynamicFlag;
  char valueText[257];
  char paraText[256];
  int32_t reserved2;
  int32_t reserved3;
} IecSfcStaticVar;

typedef struct IecStaticVar {
  char name[25];
  char comment[81];
  int32_t dataTypeCode;
  uint16_t length; /* always the stored length */
  int32_t dynamicFlag;
  char valueText[257];
  char paraText[256];
} IecStaticVar;

typedef struct IecVarElement {
  char name[25];
  char comment[81];
  int32_t dataTypeCode;
  uint16_t length;
  int32_t reserved1;
  char valueText[257];
  char paraText[256];
  int32_t reserved2;
} IecVarElement;

/* An instance's input, output or in-out variable: 608 bytes. */
typedef struct IecVar {
  char comment[81];
  int32_t visibleFlag;
  int32_t dynamicFlag;
  char valueText[257];
  char paraText[256];
} IecVar;

/* The same with the server's three information words: 620 bytes. */
typedef struct IecVar2 {
  char comment[81];
  int32_t visibleFlag;
  int32_t dynamicFlag;
  char valueText[257];
  char paraText[256];
  int32_t paraInfo1;
  int32_t paraInfo2;
  int32_t paraInfo3;
} IecVar2;

/* Where an instance variable lies: its chart, its block and its own name. */
typedef struct IecVarPath {
  char chartName[23];
  char blockName[17];
  char varName[25];
} IecVarPath;

/* A block instance: 116 bytes; iec_FunctionRead leaves mcFlag untouched. */
typedef struct IecBlockDesc {
  char name[17];
  char comment[81];
  int32_t grafType;
  uint16_t posX;
  uint16_t posY;
  uint16_t chartNumber;
  uint16_t genericParaValue; /* pins of the block's generic parameter; 0 without one */
  int32_t mcFlag;
} IecBlockDesc;

typedef struct IecChartName {
  char name[23];
} IecChartName;

TALVEX_STATIC_CHECK(offsetof(IecJixVar, reserved1) == 116 && offsetof(IecJixVar, paramFlag) == 120 &&
                        offsetof(IecJixVar, valueText) == 136 && offsetof(IecJixVar, paraText) == 393 &&
                        offsetof(IecJixVar, reserved2) == 652 && sizeof(IecJixVar) == 656,
                    "IecJixVar layout");
TALVEX_STATIC_CHECK(offsetof(IecJixOutVar, visibleFlag) == 120 && offsetof(IecJixOutVar, paraText) == 128 &&
                        offsetof(IecJixOutVar, reserved2) == 384 && sizeof(IecJixOutVar) == 392,
                    "IecJixOutVar layout");
TALVEX_STATIC_CHECK(offsetof(IecSfcVar, mcFlag) == 136 && offsetof(IecSfcVar, valueText) == 140 &&
                        offsetof(IecSfcVar, paraText) == 397 && offsetof(IecSfcVar, reserved2) == 656 &&
                        sizeof(IecSfcVar) == 664,
                    "IecSfcVar layout");
TALVEX_STATIC_CHECK(offsetof(IecSfcOutVar, mcFlag) == 128 && offsetof(IecSfcOutVar, valueText) == 132 &&
                        offsetof(IecSfcOutVar, paraText) == 389 && sizeof(IecSfcOutVar) == 656,
                    "IecSfcOutVar layout");
TALVEX_STATIC_CHECK(offsetof(IecSfcStaticVar, valueText) == 128 && offsetof(IecSfcStaticVar, paraText) == 385 &&
                        sizeof(IecSfcStaticVar) == 652,
                    "IecSfcStaticVar layout");
TALVEX_STATIC_CHECK(offsetof(IecStaticVar, dynamicFlag) == 116 && offsetof(IecStaticVar, valueText) == 120 &&
                        offsetof(IecStaticVar, paraText) == 377 && sizeof(IecStaticVar) == 636,
                    "IecStaticVar layout");
TALVEX_STATIC_CHECK(offsetof(IecVarElement, valueText) == 120 && offsetof(IecVarElement, paraText) == 377 &&
                        offsetof(IecVarElement, reserved2) == 636 && sizeof(IecVarElement) == 640,
                    "IecVarElement layout");
TALVEX_STATIC_CHECK(offsetof(IecVar, visibleFlag) == 84 && offsetof(IecVar, valueText) == 92 &&
                        offsetof(IecVar, paraText) == 349 && sizeof(IecVar) == 608,
                    "IecVar is 608 bytes");
TALVEX_STATIC_CHECK(offsetof(IecVar2, paraInfo1) == 608 && sizeof(IecVar2) == 620, "IecVar2 is 620 bytes");
TALVEX_STATIC_CHECK(offsetof(IecVarPath, blockName) == 23 && offsetof(IecVarPath, varName) == 40 &&
                        sizeof(IecVarPath) == 65,
                    "IecVarPath layout");
TALVEX_STATIC_CHECK(offsetof(IecBlockDesc, grafType) == 100 && offsetof(IecBlockDesc, genericParaValue) == 110 &&
                        offsetof(IecBlockDesc, mcFlag) == 112 && sizeof(IecBlockDesc) == 116,
                    "IecBlockDesc is 116 bytes");

/* Chart interface variables (IEC kinds 27, 28, 29). The output reader reports
   no value. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_JixInVarRead(TvObjectId var, IecJixVar* rec, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_JixOutVarRead(TvObjectId var, IecJixOutVar* rec, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_JixInOutVarRead(TvObjectId var, IecJixVar* rec, TvTransaction t);
/* A block (function-block or function instance) and the chart that holds it. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_FunctionBlockRead(TvObjectId block, IecBlockDesc* rec, IecChartName* chart,
                                                          TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_FunctionRead(TvObjectId block, IecBlockDesc* rec, IecChartName* chart,
                                                     TvTransaction t);
/* Instance variables (IEC kinds 13, 14, 15) with where they lie. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_InVarRead(TvObjectId var, IecVar* rec, IecVarPath* path, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_InVarRead2(TvObjectId var, IecVar2* rec, IecVarPath* path, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_OutVarRead(TvObjectId var, IecVar* rec, IecVarPath* path, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_InOutVarRead(TvObjectId var, IecVar* rec, IecVarPath* path, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_InOutVarRead2(TvObjectId var, IecVar2* rec, IecVarPath* path,
                                                      TvTransaction t);
/* A static variable (44) and a structure element (30). */
TALVEX_EXTERN_C TALVEX_API TvResult iec_StaticVarRead(TvObjectId var, IecStaticVar* rec, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_VarElementRead(TvObjectId var, IecVarElement* rec, TvTransaction t);
/* SFC chart interface variables (38, 39, 40, 43). */
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcInVarRead(TvObjectId var, IecSfcVar* rec, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcOutVarRead(TvObjectId var, IecSfcOutVar* rec, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcInOutVarRead(TvObjectId var, IecSfcVar* rec, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcStaticVarRead(TvObjectId var, IecSfcStaticVar* rec, TvTransaction t);
