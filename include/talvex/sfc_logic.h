/* sfc_ readers of SFC step logic: the logic elements below steps,
   transitions and triggers one per call, in the records of six interface
   generations, and the function types (standard functions, commands,
   statuses) an operand may call. Included by sfc.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "modes.h"

/* ---- Logic elements ----------------------------------------------------------------- */

/* Element codes: SfcLEleKind (modes.h). */

/* Shared parts of the element records (offsets counted from the record's
   start; the element id is at +0 in every generation). */
typedef struct OutLEleAttr { uint32_t attribute; } OutLEleAttr;             /* action, statement +8 */
typedef struct OutLEleBoolean { uint32_t first, second; } OutLEleBoolean; /* +8, +12 */

/* Newest generation (1048 bytes). */
typedef struct OutLEleV8_2Statement {
  uint32_t attribute;     /* +8 */
  char osComment[513];    /* +12 */
  char osComment2[513];   /* +525 */
  uint8_t reserved[2];
  uint32_t generated;     /* +1040: 1, the texts were generated */
} OutLEleV8_2Statement;
typedef struct OutLEleV8_2Operand {
  uint32_t subKind;       /* +8 */
  uint32_t marker;        /* +12 */
  char text[516];         /* +16 */
  uint32_t dataType;      /* +532 */
  int16_t typeDetail;     /* +536 */
  uint8_t reserved[2];
  uint32_t attr156;       /* +540 */
  uint32_t attr154;       /* +544 */
  uint32_t otherCpu;      /* +548: 1, the source lies in another CPU */
  uint64_t otherCpuId;    /* +552 */
} OutLEleV8_2Operand;
typedef struct OutLEleComparison {
  uint32_t op;            /* +8: 1 left operand alone, 2 >, 3 >=, 4 =, 5 <>, 6 <, 7 <= */
  uint32_t attribute;     /* +12 */
  char text[513];         /* +16 */
  char text2[513];        /* +529 */
  uint8_t reserved[2];
  uint32_t generated;     /* +1044: 1 generated, 0 the stored text */
} OutLEleComparison;
typedef struct OutLEleModuleCopy {
  char name[64];          /* +8 */
  uint8_t reserved1[260];
  uint32_t found;         /* +332: 1, a standard function */
  uint32_t notFound;      /* +336 */
  char typeName[64];      /* +340 */
  uint8_t reserved2;
  char operatorText[11];  /* +405 */
  uint8_t reserved3[208];
  int32_t tableInteger;   /* +624 */
  uint8_t reserved4[20];
  uint64_t blockType;     /* +648 */
} OutLEleModuleCopy;
typedef struct OutLEleVariableCopy {
  char name[64];          /* +8 */
  uint8_t reserved1[4];
  uint32_t attribute996;  /* +76 */
  uint32_t pinKind;       /* +80 */
  uint8_t reserved2[4];
  uint32_t attribute538;  /* +88 */
  uint32_t attribute536;  /* +92 */
  char text1[17];         /* +96 */
  char text2[17];
  char text3[17];
  char text4[17];
  uint32_t attribute494;  /* +164 */
} OutLEleVariableCopy;
typedef struct OutLEleV8_2 {
  uint64_t id;
  union {
    OutLEleAttr action;
    OutLEleV8_2Statement statement;
    OutLEleV8_2Operand operand;
    OutLEleBoolean boolean;
    OutLEleComparison comparison;
    OutLEleModuleCopy module;
    OutLEleVariableCopy variable;
    uint8_t raw[1040];
  } u;
} OutLEleV8_2;

/* Generations 7.0 and 7.1 (1048 bytes): no function invocations; the 7.1
   operand carries the other-CPU fields at +540 and +544. */
typedef struct OutLEleV7Operand {
  uint32_t subKind;
  uint32_t marker;
  char text[516];
  uint32_t dataType;
  int16_t typeDetail;
  uint8_t reserved[2];
  uint32_t otherCpu;      /* +540 (7.1 only) */
  uint64_t otherCpuId;    /* +544 (7.1 only) */
} OutLEleV7Operand;
typedef struct OutLEleV7_1 {
  uint64_t id;
  union {
    OutLEleAttr action;
    OutLEleV8_2Statement statement;
    OutLEleV7Operand operand;
    OutLEleBoolean boolean;
    OutLEleComparison comparison;
    uint8_t raw[1040];
  } u;
} OutLEleV7_1;
typedef OutLEleV7_1 OutLEleV7_0;

/* Generation 6.0 (544 bytes): statements carry only their attribute,
   comparisons one text, operands end after +536. */
typedef struct OutLEleV6Operand {
  uint32_t subKind;
  uint32_t marker;
  char text[516];
  uint32_t dataType;
  int16_t typeDetail;
} OutLEleV6Operand;
typedef struct OutLEleV6Comparison {
  uint32_t op;
  uint32_t attribute;
  char text[513];
} OutLEleV6Comparison;
typedef struct OutLEleV6_0 {
  uint64_t id;
  union {
    OutLEleAttr action;
    OutLEleAttr statement;
    OutLEleV6Operand operand;
    OutLEleBoolean boolean;
    OutLEleV6Comparison comparison;
    uint8_t raw[536];
  } u;
} OutLEleV6_0;

/* The oldest generation (576 bytes). An operand's text holds the value, the
   path of the enclosing charts (outermost first, '\' between), the global
   variable's text, or the 22-byte name of a runtime group or SFC chart with
   "EN" at +39. */
typedef struct OutLEleBaseOperand {
  uint32_t subKind;       /* +8 */
  uint32_t marker;        /* +12 */
  char text[257];         /* +16 */
  char owner[23];         /* +273: the block's or chart's name */
  char parameter[24];     /* +296 */
  uint8_t reserved[236];
  uint32_t dataType;      /* +556 */
  int16_t typeDetail;     /* +560 */
  uint8_t reserved2[6];
  uint64_t blockType;     /* +568: the type of the operand's block */
} OutLEleBaseOperand;
typedef struct OutLEleBaseComparison {
  uint32_t op;
  uint32_t attribute;
  char text[540];         /* +16 up to +556 */
} OutLEleBaseComparison;
typedef struct OutLEle {
  uint64_t id;
  union {
    OutLEleAttr action;
    OutLEleAttr statement;
    OutLEleBaseOperand operand;
    OutLEleBoolean boolean;
    OutLEleBaseComparison comparison;
    uint8_t raw[568];
  } u;
} OutLEle;

#ifdef __cplusplus
#define TALVEX_LELE_OFFSET(T, m, o) static_assert(offsetof(T, m) == (o), #T "." #m)
TALVEX_LELE_OFFSET(OutLEleV8_2, u.statement.osComment2, 525);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.statement.generated, 1040);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.operand.dataType, 532);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.operand.typeDetail, 536);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.operand.attr156, 540);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.operand.otherCpu, 548);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.operand.otherCpuId, 552);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.comparison.text, 16);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.comparison.text2, 529);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.comparison.generated, 1044);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.module.found, 332);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.module.typeName, 340);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.module.operatorText, 405);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.module.tableInteger, 624);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.module.blockType, 648);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.variable.attribute996, 76);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.variable.attribute538, 88);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.variable.text1, 96);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.variable.text4, 147);
TALVEX_LELE_OFFSET(OutLEleV8_2, u.variable.attribute494, 164);
TALVEX_LELE_OFFSET(OutLEleV7_1, u.operand.otherCpu, 540);
TALVEX_LELE_OFFSET(OutLEleV7_1, u.operand.otherCpuId, 544);
TALVEX_LELE_OFFSET(OutLEleV6_0, u.operand.typeDetail, 536);
TALVEX_LELE_OFFSET(OutLEleV6_0, u.comparison.text, 16);
TALVEX_LELE_OFFSET(OutLEle, u.operand.owner, 273);
TALVEX_LELE_OFFSET(OutLEle, u.operand.parameter, 296);
TALVEX_LELE_OFFSET(OutLEle, u.operand.dataType, 556);
TALVEX_LELE_OFFSET(OutLEle, u.operand.typeDetail, 560);
TALVEX_LELE_OFFSET(OutLEle, u.operand.blockType, 568);
#undef TALVEX_LELE_OFFSET
#endif
TALVEX_STATIC_CHECK(sizeof(OutLEleV8_2) == 1048, "OutLEleV8_2");
TALVEX_STATIC_CHECK(sizeof(OutLEleV7_1) == 1048, "OutLEleV7_1");
TALVEX_STATIC_CHECK(sizeof(OutLEleV6_0) == 544, "OutLEleV6_0");
TALVEX_STATIC_CHECK(sizeof(OutLEle) == 576, "OutLEle");

/* The children of a logic element, step, sequence, SFC chart, SFC type or
   instance, one per call. The caller owns the 8-byte position and keeps one
   per tree level: MODE_FIRST on a new parent, MODE_NEXT on the same one. It
   is written back on RES_OK, RES_LAST_ITEM (166) and RES_NO_ITEM (36) only.
   valueTextMode: 0 constants as stored, 1 their enumeration text where there
   is one, 2 as 1 for BOOL constants only; another value fails on a constant.
   sfc_LEleGet takes a flag (0 as mode 0, else mode 1). instance: an SFC
   instance whose type's logic is read, or 0. longOsComment 1 resolves the
   instance's operands through its external connections. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_LEleGet(int32_t mode, TvObjectId parent, int32_t* kind, OutLEle* out,
                                                uint64_t* position, int32_t enumeration, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_LEleGetV5_1(int32_t mode, TvObjectId parent, int32_t* kind, OutLEle* out,
                                                    uint64_t* position, int32_t valueTextMode, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_LEleGetV6_0(int32_t mode, TvObjectId instance, TvObjectId parent,
                                                    int32_t* kind, OutLEleV6_0* out, uint64_t* position,
                                                    int32_t valueTextMode, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_LEleGetV7_0(int32_t mode, TvObjectId instance, TvObjectId parent,
                                                    int32_t* kind, OutLEleV7_0* out, uint64_t* position,
                                                    int32_t valueTextMode, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_LEleGetV7_1(int32_t mode, TvObjectId instance, TvObjectId parent,
                                                    int32_t longOsComment, int32_t* kind, OutLEleV7_1* out,
                                                    uint64_t* position, int32_t valueTextMode, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_LEleGetV8_2(int32_t mode, TvObjectId instance, TvObjectId parent,
                                                    int32_t longOsComment, int32_t* kind, OutLEleV8_2* out,
                                                    uint64_t* position, int32_t valueTextMode, TvTransaction t);

/* ---- Function types ---------------------------------------------------------------- */

/* One function type: a standard function of the project library, a command or
   a status (cleared first; texts end with a zero byte). */
typedef struct OutSfcFunctionType {
  uint64_t module;        /* the control module that is the function type */
  uint32_t standard;      /* 1: one of the standard functions */
  uint32_t notStandard;   /* 0 when standard is 1 */
  char name[65];          /* standard-function name */
  char operatorText[11];  /* "+", ">=", ...; empty for ABS, SQRT, NEG */
  uint32_t command;       /* 1: the function type is a command */
  char commandName[64];
  uint8_t reserved1[4];
  uint32_t status;        /* 1: the function type is a status */
  char statusName[64];
  uint8_t reserved2[68];
  int32_t first;          /* the three integers of the function's table row */
  int32_t second;
  int32_t third;
  char typeText[16];      /* the module's 16-byte text, as stored */
  uint8_t reserved3[8];
} OutSfcFunctionType;

/* One pin of a function type. */
typedef struct OutSfcFunctionTypePara {
  uint64_t variable;      /* the control variable */
  char name[64];
  uint8_t reserved1[4];
  uint32_t attribute996;  /* the variable's byte +996 */
  uint32_t pinKind;       /* its byte +995 */
  uint32_t attribute538;  /* its byte +538 (0 in the interface list) */
  char text1[17];         /* the four 16-byte texts of the variable */
  char text2[17];
  char text3[17];
  char text4[17];
  uint8_t reserved2[4];
} OutSfcFunctionTypePara;

/* One related function name. */
typedef struct SfcFunctionNameEntry {
  char name[65];
} SfcFunctionNameEntry;

#ifdef __cplusplus
static_assert(offsetof(OutSfcFunctionType, operatorText) == 81, "OutSfcFunctionType.operatorText");
static_assert(offsetof(OutSfcFunctionType, command) == 92, "OutSfcFunctionType.command");
static_assert(offsetof(OutSfcFunctionType, commandName) == 96, "OutSfcFunctionType.commandName");
static_assert(offsetof(OutSfcFunctionType, status) == 164, "OutSfcFunctionType.status");
static_assert(offsetof(OutSfcFunctionType, statusName) == 168, "OutSfcFunctionType.statusName");
static_assert(offsetof(OutSfcFunctionType, first) == 300, "OutSfcFunctionType.first");
static_assert(offsetof(OutSfcFunctionType, typeText) == 312, "OutSfcFunctionType.typeText");
static_assert(offsetof(OutSfcFunctionTypePara, attribute996) == 76, "OutSfcFunctionTypePara.attribute996");
static_assert(offsetof(OutSfcFunctionTypePara, attribute538) == 84, "OutSfcFunctionTypePara.attribute538");
static_assert(offsetof(OutSfcFunctionTypePara, text1) == 88, "OutSfcFunctionTypePara.text1");
static_assert(offsetof(OutSfcFunctionTypePara, text4) == 139, "OutSfcFunctionTypePara.text4");
#endif
TALVEX_STATIC_CHECK(sizeof(OutSfcFunctionType) == 336, "OutSfcFunctionType");
TALVEX_STATIC_CHECK(sizeof(OutSfcFunctionTypePara) == 160, "OutSfcFunctionTypePara");

/* The attributes of one pin (a control variable) of a function type. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_FunctionTypeParameterAttributesGetV8_2(TvObjectId pin,
                                                                              OutSfcFunctionTypePara* out,
                                                                              TvTransaction t);

#ifdef __cplusplus
#include "DlVector.h"
/* Caller-owned lists of the function-type readers: one element inline, the
   server's memory beyond it; cleared by the readers before they append. */
typedef DlVector<OutSfcFunctionType, 1, gl_alloc> SfcFunctionTypeVector;
typedef DlVector<SfcFunctionNameEntry, 1, gl_alloc> SfcFunctionNameVector;
typedef DlVector<OutSfcFunctionTypePara, 1, gl_alloc> SfcFunctionTypeParaVector;
/* The standard functions of the project library of the CPU an object belongs
   to (or of the library itself), in the order of the library's keys. */
extern "C" TALVEX_API TvResult sfc_FunctionTypesGetV8_2(TvObjectId object, SfcFunctionTypeVector* types,
                                                       TvTransaction t);
/* One function type (a control module): its record, the names of its related
   standard functions and its pins in link order. */
extern "C" TALVEX_API TvResult sfc_FunctionTypeInterfaceGetV8_2(TvObjectId functionType, OutSfcFunctionType* out,
                                                               SfcFunctionNameVector* related,
                                                               SfcFunctionTypeParaVector* pins, TvTransaction t);
#endif
