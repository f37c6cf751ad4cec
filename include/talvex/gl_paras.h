/* gl_ parameters (pins): finding a block's parameters by name or in order,
   the names, paths and owners that place a parameter in the project, its
   value as text, and setting values, defaults and attributes. Included by
   gl.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

/* The size of a parameter's value text (the readers and setters of
   gl_ParaValueGet2 to gl_ParaValueForce): 256 characters and the closing zero.
   The caller's buffer must hold that many bytes. */
#define GL_PARA_VALUE_SIZE 257

/* Names and paths of one parameter or parameter type (691 bytes). Every text
   is NUL-terminated inside its field; a field the reader does not reach stays
   empty. */
typedef struct OutParaData {
  char blockTypeName[25]; /* +0   the block type's name */
  char ownerName[23];     /* +25  the owning block's (16) or chart's (22) name */
  char paraName[25];      /* +48  the parameter's name */
  char path[257];         /* +73  the parameter's path */
  char chartName[23];     /* +330 the chart that holds the owner */
  char chartPath[257];    /* +353 that chart's path */
  char comment[81];       /* +610 the parameter's comment (80 characters) */
} OutParaData;

/* One parameter of a block as gl_ParasGet delivers it (36 bytes). */
typedef struct OutParaShortInfo {
  int32_t ioKind;   /* +0  1 input, 2 output, 3 in/out */
  int32_t dataType; /* +4  data type code */
  uint16_t length;  /* +8  the length of a STRING, else 0 */
  char name[26];    /* +10 the parameter's name */
} OutParaShortInfo;

/* The request of gl_ParaValueSetV7_1. */
typedef struct GlParaValue {
  int32_t flag;   /* +0 non-zero: the modify notice; for a Y5 CPU no change mark */
  int32_t action; /* +4 0 reset to the default, 1 set the value */
  char* value;    /* +8 value text (257 bytes, in and out) for action 1 */
} GlParaValue;

/* The request of gl_ParaAttrSetV7_1 and gl_ParaAttrSetV8_0: one attribute
   chosen by its selector. */
typedef struct GlParaAttr {
  int32_t value;    /* +0  selectors 1-7 and 12-14 */
  int32_t selector; /* +4  1 to 16 (V8_0: 1 to 14) */
  int32_t value9;   /* +8  selector 9 */
  int32_t value10;  /* +12 selector 10 */
  int32_t value11;  /* +16 selector 11: 0, 1 or 2 */
  const char* text; /* +24 selectors 4-8, 15 and 16 (a native pointer after the
                       four bytes that align it) */
} GlParaAttr;

typedef struct OutParaValue OutParaValue; /* jix.h */

#ifdef __cplusplus
#define TALVEX_PARAS_ASSERT(c, m) static_assert(c, m)
#else
#define TALVEX_PARAS_ASSERT(c, m) _Static_assert(c, m)
#endif
TALVEX_PARAS_ASSERT(sizeof(OutParaData) == 691, "OutParaData size");
TALVEX_PARAS_ASSERT(offsetof(OutParaData, ownerName) == 25 && offsetof(OutParaData, paraName) == 48 &&
                        offsetof(OutParaData, path) == 73 && offsetof(OutParaData, chartName) == 330 &&
                        offsetof(OutParaData, chartPath) == 353 && offsetof(OutParaData, comment) == 610,
                    "OutParaData offsets");
TALVEX_PARAS_ASSERT(sizeof(OutParaShortInfo) == 36 && offsetof(OutParaShortInfo, dataType) == 4 &&
                        offsetof(OutParaShortInfo, length) == 8 && offsetof(OutParaShortInfo, name) == 10,
                    "OutParaShortInfo layout");
TALVEX_PARAS_ASSERT(offsetof(GlParaValue, action) == 4 && offsetof(GlParaValue, value) == 8 &&
                        sizeof(GlParaValue) == 8 + sizeof(char*),
                    "GlParaValue layout");
TALVEX_PARAS_ASSERT(offsetof(GlParaAttr, selector) == 4 && offsetof(GlParaAttr, value9) == 8 &&
                        offsetof(GlParaAttr, value10) == 12 && offsetof(GlParaAttr, value11) == 16 &&
                        offsetof(GlParaAttr, text) == (sizeof(char*) == 8 ? 24 : 20),
                    "GlParaAttr layout");

/* ---- Identity and information ------------------------------------------ */
/* The answers of gl_ParaIdGet for a name of more than 256 characters and for a
   name the owner does not bear. */
#define RES_PARA_NAME_TOO_LONG UINT32_C(0x1008C)
#define RES_PARA_NOT_FOUND UINT32_C(0x1004D)
/* The parameter of an owner (a block, a chart, a block type) by name. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParaIdGet(TvObjectId owner, const char* name, TvObjectId* para,
                                                 TvTransaction t);
/* The parameters of a block, one per call (MODE_FIRST, then MODE_NEXT);
   RES_NO_PARA after the last, with a zeroed record. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParasGet(int32_t mode, TvObjectId block, TvObjectId* para,
                                                OutParaShortInfo* info, TvTransaction t);
/* The parameters of a block (or parameter types of a block type) that bear a
   name, one per call; RES_NO_PARA at the end. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParasWithNameGet(int32_t mode, TvObjectId owner, const char* name,
                                                        TvObjectId* para, TvTransaction t);
/* The value of a parameter, parameter type or SFC operand (the parameter that
   feeds it) as text: in the tools' notation (3) or in a notation given. value
   gets 257 bytes. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParaValueGet2(TvObjectId para, char value[GL_PARA_VALUE_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParaValueGet3(TvObjectId para, int32_t notation, char value[GL_PARA_VALUE_SIZE],
                                                     TvTransaction t);
/* The block, or chart, that owns a parameter (above structure elements). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParaBlockGet(TvObjectId para, TvObjectId* owner, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_ParaBlockGet(TvObjectId para, TvObjectId* owner, TvTransaction t);
/* Names and paths of a block's or nested chart's parameter. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParaGet(TvObjectId para, OutParaData* data, TvTransaction t);
/* As gl_ParaGet; a chart's interface item is first resolved to the parameter
   that joins it. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParaGetRec(TvObjectId para, OutParaData* data, TvTransaction t);
/* Names and paths of a parameter or parameter type, with the ids of its owner
   (block type, block or chart), chart (for a block's or nested chart's
   parameter) and CPU. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParaDataAndIdsGet(TvObjectId para, OutParaData* data, TvObjectId* owner,
                                                         TvObjectId* chart, TvObjectId* cpu, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_ParaDataAndIdsGet(TvObjectId para, OutParaData* data, TvObjectId* owner,
                                                          TvObjectId* chart, TvObjectId* cpu, TvTransaction t);

/* ---- Values and attributes ---------------------------------------------- */
/* value: in and out, 257 bytes; at most 256 characters are taken and the
   stored value comes back in the tools' notation. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParaValueSet(TvObjectId object, char value[GL_PARA_VALUE_SIZE], int32_t flag, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParaValueSet2(TvObjectId object, char value[GL_PARA_VALUE_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParaValueReset(TvObjectId object, int32_t flag, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParaValueReset2(TvObjectId object, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParaValueForce(TvObjectId object, char value[GL_PARA_VALUE_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParaValueSetV7_1(TvObjectId para, GlParaValue* request, TvTransaction t);
/* The value in the chart's notation (2) and the data type as text. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParaValueGetV7_1(TvObjectId object, OutParaValue* value, TvTransaction t);
/* One attribute of a parameter by selector. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParaAttrSetV7_1(TvObjectId para, GlParaAttr* attribute, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParaAttrSetV8_0(TvObjectId para, GlParaAttr* attribute, TvTransaction t);
