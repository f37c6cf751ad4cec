/* jix_: the chart editor's interface to one Jix chart: its blocks and chart
   objects, parameters (pins), values, forcing and connections. Plain C, usable
   from C and C++. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

/* The size of the name buffer of jix_ObjectNameGenerate (in and out), in
   bytes. The caller's buffer must hold that many bytes. */
#define JIX_GENERATED_NAME_SIZE 23

/* ---- Records ---------------------------------------------------------------- */

/* One chart object (a block or a nested chart) as the block readers deliver it.
   Cleared before it is filled; every text ends with a zero byte. */
typedef struct OutBlock {
  int32_t kind;        /* 1 block, 3 nested Jix chart, 4 SFC chart, 6 block of an SFC type */
  int32_t blockClass;  /* block: its class byte */
  char typeName[25];   /* block: its block type's name */
  int32_t typeFlagA;
  int32_t typeFlagB;
  int32_t typeFlagC;
  char name[23];
  int32_t isChart;     /* 0 block, 1 chart */
  int16_t ioExtent1;   /* graphic sizes; 3 and 4: pin rows on the input and output side */
  int16_t ioExtent2;
  int16_t ioExtent3;
  int16_t ioExtent4;
  int32_t posUndefined;
  int32_t typeFlagD;
  int32_t mcBlock;     /* block type's attribute "m_cBlock" */
  int32_t mc;          /* attribute "Y5_m_c" */
  char comment[257];   /* block: its comment, else its type's; chart: its property text */
  int32_t graphicType;
  int16_t posX;
  int16_t posY;
  int16_t chartNumber;
  uint16_t breakpointCount;
  uint8_t paraTypeLen1;
  uint8_t paraTypeLen2;
  int32_t readBack;    /* 0 when the type's "Y5_read_back" reads false */
  char runTaskName[23];
  char runGroupName[23];
  uint16_t runPos1, runPos2, runPos3, runPos4, runPos5;
  int32_t typeLinkPresent;
  int32_t typeLinkValue;
  int32_t blockFlagA;
  int32_t blockFlagB;
  int32_t messageLinked;
  int32_t fBehaviour;
  uint16_t bodyWord;   /* overlap position */
  int32_t readBackValue;
  int32_t mes;         /* attribute "Y5_mes" */
  int32_t blockFlagC;
  int32_t invisibleConnection;
  char blockGroup[25]; /* attribute "Y5_block_group" */
  int32_t assigned;
  int32_t generationState;
} OutBlock;

/* The run-sequence position of a block or SFC chart. */
typedef struct OutProcSeqPos {
  char runTaskName[23];
  char runGroupName[23];
  uint16_t runPos1, runPos2, runPos3, runPos4, runPos5;
  int32_t generationState;
} OutProcSeqPos;
TALVEX_STATIC_CHECK(sizeof(OutProcSeqPos) == 60 && offsetof(OutProcSeqPos, runGroupName) == 23 &&
                        offsetof(OutProcSeqPos, runPos1) == 46 && offsetof(OutProcSeqPos, generationState) == 56,
                    "OutProcSeqPos layout");

/* One parameter as the editor sees it (1,508 bytes). */
typedef struct OutPara {
  int32_t dataType;
  uint16_t paraWord;
  char name[26];
  int32_t attrWord4;
  int32_t attrWord6;
  int32_t sfcAccess;
  int32_t attrWord11;
  int32_t attrWord12;
  char valueText1[22];
  uint16_t valueWord;
  char itemValueText[260];
  int32_t paraClass;   /* 1 input, 2 output, 3 in/out */
  int32_t attrWord1, attrWord2, attrWord3, attrWord5, attrWord8, attrWord9;
  int32_t valueKind;
  int32_t attrWord10, attrWord13, attrWord14, attrWord15, attrWord17, attrWord18, attrWord19, attrWord20,
      attrWord21, attrWord22;
  struct {
    char text[20];
    int32_t value;
  } attr[4];
  char text1[257];
  char text2[81];
  char text3[26];
  uint16_t attrHalf1;
  int32_t attrWord26, attrWord24, attrWord25, attrWord27;
  int32_t attrWord28, attrWord29, attrWord30;
  char valueText[260];
  int32_t valueKindWord;
  int32_t forceEnable, forceActive, forceSpare, forceActiveOnline;
  char forceValue[260];
  int32_t attrWord31;
  int32_t attrWord32, attrWord33;
  char text4[10];
  int32_t attrWord34;
  char text5[28];
  int32_t attrWord23;
  int32_t assigned;
  int32_t attrWord35;
} OutPara;

/* Forcing state of a parameter (20 bytes). */
typedef struct OutForceAttr {
  int32_t forceEnable;
  int32_t forceActive;
  int32_t forceSpare;
  int32_t forceActiveOnline;
  int32_t isPlainInput;
} OutForceAttr;

/* A value with its data type as text (278 bytes). */
typedef struct OutParaValue {
  char value[260];
  char typeText[18];
} OutParaValue;

/* The first element of a structured parameter. */
typedef struct OutStructValue {
  int32_t dataType;
  char valueText1[22];
  uint16_t valueWord;
  char valueText[260];
  int32_t attrWord18;
  int32_t attrWord19;
  int32_t attrWord22;
  char attrText1[20];
  int32_t attrValue1;
  char attrText2[20];
  int32_t attrWord26;
  int32_t attrWord4;
} OutStructValue;
TALVEX_STATIC_CHECK(sizeof(OutStructValue) == 352 && offsetof(OutStructValue, valueWord) == 26 &&
                        offsetof(OutStructValue, valueText) == 28 && offsetof(OutStructValue, attrWord18) == 288 &&
                        offsetof(OutStructValue, attrText1) == 300 && offsetof(OutStructValue, attrText2) == 324 &&
                        offsetof(OutStructValue, attrWord4) == 348,
                    "OutStructValue layout");

/* The value argument of the value checks: only text is used, a buffer of at
   least 257 bytes that the check reads and may overwrite. */
typedef struct ValueText {
  int32_t reserved1;
  int32_t reserved2;
  char* text;
} ValueText;

/* One connection as the editor sees it. */
typedef struct OutConnection {
  int32_t connType;
  int32_t connWord;
  char partnerText1[25]; /* the partner parameter's name */
  char partnerText2[23]; /* its block's (or chart's) name */
  char partnerText3[25];
  char partnerText4[91];
  char partnerText5[24];
  uint16_t partnerWord1;
  char partnerText6[258];
  uint16_t partnerWord2;
  uint16_t partnerWord3;
  char partnerText7[23];
  char partnerText8[257];
  char globalRepr1[52];
  char globalRepr3[81];
  char globalRepr2[50];
  char taskName[23];
  char groupName[23];
  char groupComment[81];
  char refText[514];     /* a textual reference's text */
  int32_t ikFlag;
  int32_t ikPartnerPresent;
} OutConnection;

#ifdef __cplusplus
#define TALVEX_JIX_ASSERT(c, m) static_assert(c, m)
#else
#define TALVEX_JIX_ASSERT(c, m) _Static_assert(c, m)
#endif
TALVEX_JIX_ASSERT(sizeof(OutPara) == 1508, "OutPara size");
TALVEX_JIX_ASSERT(offsetof(OutPara, paraClass) == 336 && offsetof(OutPara, attr) == 408 &&
                      offsetof(OutPara, text1) == 504 && offsetof(OutPara, attrWord26) == 872 &&
                      offsetof(OutPara, valueText) == 900 && offsetof(OutPara, forceValue) == 1180 &&
                      offsetof(OutPara, attrWord35) == 1504,
                  "OutPara layout");
TALVEX_JIX_ASSERT(sizeof(OutForceAttr) == 20, "OutForceAttr size");
TALVEX_JIX_ASSERT(sizeof(OutParaValue) == 278, "OutParaValue size");
TALVEX_JIX_ASSERT(offsetof(ValueText, text) == 8, "ValueText layout");
TALVEX_JIX_ASSERT(offsetof(OutConnection, refText) == 1050 && offsetof(OutConnection, ikFlag) == 1564,
                  "OutConnection layout");
#undef TALVEX_JIX_ASSERT

/* ---- Chart objects ---------------------------------------------------------- */

/* The blocks and nested charts of a chart, one per call (MODE_FIRST, then
   MODE_NEXT with the same chart). chartNumber 0xFFFF: every chart number.
   copied 1: virtual (copied) objects too. 160 the last, 31 no more. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlocksGet(int32_t mode, TvObjectId chart, uint16_t chartNumber, int32_t copied,
                                                  TvObjectId* object, TvObjectId* runGroup, TvObjectId* typeLink,
                                                  OutBlock* block, TvTransaction t);
/* The run-sequence position of a block or SFC chart. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockMainProcSeqPosGet(TvObjectId object, TvObjectId* task,
                                                               TvObjectId* runGroup, OutProcSeqPos* position,
                                                               TvTransaction t);

/* ---- Parameters, values and forcing ---------------------------------------- */

/* The visible parameters of a block or chart: 161 the last, 32 no more. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ParasGet(int32_t mode, TvObjectId owner, TvObjectId* para, OutPara* record,
                                                 TvTransaction t);
/* Every parameter (RES_OK for each, 32 at the end). */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ParasGetAll(int32_t mode, TvObjectId owner, TvObjectId* para,
                                                    OutPara* record, TvTransaction t);
/* The iterator of jix_SubstructGet: the caller keeps it between the calls and
   never reads it. */
typedef struct SubstructIterator {
  uint8_t state[16];
} SubstructIterator;
TALVEX_STATIC_CHECK(sizeof(SubstructIterator) == 16, "SubstructIterator layout");
/* The elements of a structured parameter. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_SubstructGet(int32_t mode, TvObjectId structure, SubstructIterator* iterator,
                                                     TvObjectId* element, OutPara* record, TvTransaction t);
/* One parameter. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ParaDataGet(TvObjectId para, OutPara* record, TvTransaction t);
/* A value with its data type as text; which 1: the force value. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ParaValueGet(TvObjectId object, int32_t which, OutParaValue* value,
                                                     TvTransaction t);
/* The first element of a structured parameter (80: it has none). */
TALVEX_EXTERN_C TALVEX_API TvResult jix_StructFirstParaValueGet(TvObjectId structure, OutStructValue* value,
                                                                TvObjectId* element, TvTransaction t);
/* Checks a value text for a parameter (the server's answers are the result). */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ParaValueCheck(TvObjectId para, int32_t checkMode, ValueText* value,
                                                       TvTransaction t);
/* Checks a scale value (a number above 0) for a parameter. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ScaleValueCheck(TvObjectId para, ValueText* value, TvTransaction t);
/* The forcing state of a parameter. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ForceAttrGet(TvObjectId para, OutForceAttr* record, TvTransaction t);
/* The number of parameters of a block or chart, structure elements included. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockParaNumberGet(TvObjectId object, uint16_t* count, TvTransaction t);
/* The text class of an object (10 Jix chart, 17 SFC chart, 11/12 block, 25
   text block) and a text block's length. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_TextBlockCheckAndLengthGet(TvObjectId object, int32_t* textClass,
                                                                   uint16_t* length, TvTransaction t);
/* 1 when the object's data is older than the library's and is converted on
   writing. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_DataConversionOnWrite(TvObjectId object, int32_t* convert, TvTransaction t);

/* ---- Connections -------------------------------------------------------------- */

/* The connections that leave a parameter or global variable: 162 the last, 33
   no more. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ConnectsGet(int32_t mode, TvObjectId source, TvObjectId* partnerObject,
                                                    TvObjectId* partner, OutConnection* record, TvTransaction t);
/* The connection that feeds a parameter (33 for a parameter that is no input). */
TALVEX_EXTERN_C TALVEX_API TvResult jix_InputDataGet(TvObjectId para, TvObjectId* partnerObject, TvObjectId* source,
                                                     OutConnection* record, TvTransaction t);
/* The parameters a global variable is connected to. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_GlobalVarSourcesGet(int32_t mode, TvObjectId variable,
                                                            TvObjectId* partnerObject, TvObjectId* para,
                                                            OutConnection* record, TvTransaction t);
/* Five path texts of a parameter's connector (5 x 257 bytes). */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ConnectorPathGet(TvObjectId para, char paths[5][257], TvTransaction t);

#include "jix_pins.h"

/* ---- Block and chart queries ------------------------------------------------- */

/* The chart an object lies in (280 bytes, cleared first). */
typedef struct OutBlockHier {
  char chartName[23];
  char logicalPath[257];
} OutBlockHier;

/* The controller resources of a block (24 bytes, cleared first). */
typedef struct OutBlockResrc {
  char blockResource[9]; /* "FC", "FB", "SFC" or "SFB" and the block's number */
  char dbResource[11];   /* "DB" and the number of its data block */
  int32_t typeFlagE;
} OutBlockResrc;

/* A block type's summary (128 bytes, cleared first). */
typedef struct OutJixBlockType {
  int32_t typeFlagF;
  char typeName[25];
  char comment[81];
  uint16_t ioExtent3; /* pin rows on the input side */
  uint16_t ioExtent4; /* pin rows on the output side */
  int32_t graphicType;
  uint8_t paraTypeLen1;
  uint8_t paraTypeLen2;
  int32_t fBehaviour;
} OutJixBlockType;

/* One chart of jix_ChartsGet (300 bytes, cleared first). */
typedef struct OutJixChart {
  int32_t kind; /* 1 Jix, 2 SFC */
  char name[23];
  char comment[257];
  int32_t flag; /* the chart's virtual flag */
  int32_t hasSubCharts;
  int32_t fBehaviour;
  int32_t hasPtvType; /* 1 when the chart's body has the attribute "Ptv_Type" */
} OutJixChart;

/* ---- Names and chart numbers ------------------------------------------------- */

/* A chart object's name to check: objectKind 1 block (16 characters), 3 or 4
   chart (22), 5 parameter type (24); the name from byte 4. */
typedef struct JixObjectNameRecord {
  int32_t objectKind;
  char name[25];
} JixObjectNameRecord;

/* The record of jix_BlockNameGenerate (128 bytes): the block name is the 16
   bytes from byte 29; no other byte is read. */
typedef struct BlockNameRecord {
  uint8_t reserved0[29];
  char name[16];
  uint8_t reserved45[83];
} BlockNameRecord;

#ifdef __cplusplus
#define TALVEX_RECORD_ASSERT(c, m) static_assert(c, m)
#else
#define TALVEX_RECORD_ASSERT(c, m) _Static_assert(c, m)
#endif
TALVEX_RECORD_ASSERT(sizeof(OutBlockHier) == 280 && offsetof(OutBlockHier, logicalPath) == 23, "OutBlockHier layout");
TALVEX_RECORD_ASSERT(sizeof(OutBlockResrc) == 24 && offsetof(OutBlockResrc, dbResource) == 9 &&
                         offsetof(OutBlockResrc, typeFlagE) == 20,
                     "OutBlockResrc layout");
TALVEX_RECORD_ASSERT(sizeof(OutJixBlockType) == 128 && offsetof(OutJixBlockType, typeName) == 4 &&
                         offsetof(OutJixBlockType, comment) == 29 && offsetof(OutJixBlockType, ioExtent3) == 110 &&
                         offsetof(OutJixBlockType, ioExtent4) == 112 && offsetof(OutJixBlockType, graphicType) == 116 &&
                         offsetof(OutJixBlockType, paraTypeLen1) == 120 &&
                         offsetof(OutJixBlockType, paraTypeLen2) == 121 && offsetof(OutJixBlockType, fBehaviour) == 124,
                     "OutJixBlockType layout");
TALVEX_RECORD_ASSERT(sizeof(OutJixChart) == 300 && offsetof(OutJixChart, name) == 4 &&
                         offsetof(OutJixChart, comment) == 27 && offsetof(OutJixChart, flag) == 284 &&
                         offsetof(OutJixChart, hasSubCharts) == 288 && offsetof(OutJixChart, fBehaviour) == 292 &&
                         offsetof(OutJixChart, hasPtvType) == 296,
                     "OutJixChart layout");
TALVEX_RECORD_ASSERT(offsetof(JixObjectNameRecord, name) == 4, "JixObjectNameRecord layout");
TALVEX_RECORD_ASSERT(sizeof(BlockNameRecord) == 128 && offsetof(BlockNameRecord, name) == 29, "BlockNameRecord layout");
#undef TALVEX_RECORD_ASSERT

/* The answer of the search for connections leaving the chart (0, or 130 to
   132, committed); external: 1 when connections lead to another CPU. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ConnectExtFind(TvObjectId chart, int32_t* external, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockHierGet(TvObjectId object, OutBlockHier* record,
                                                     TvTransaction t); /* the chart an object lies in */
TALVEX_EXTERN_C TALVEX_API TvResult jix_GroupIdGet(TvObjectId block, TvObjectId task, TvObjectId* group,
                                                   TvTransaction t); /* 21 when the task does not run the block */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockResrcGet(TvObjectId object, OutBlockResrc* record,
                                                      TvTransaction t); /* 31 for a chart */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockTypeGet(TvObjectId blockType, OutJixBlockType* record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult jix_ChartNumberMaxGet(TvObjectId chart, uint16_t* maximum, int32_t* enumEnabled,
                                                          TvTransaction t);
/* The charts below a folder or chart, or of a project or CPU, one per call
   (MODE_FIRST, then MODE_NEXT; a CPU start is passed on every call). */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ChartsGet(int32_t mode, TvObjectId start, OutJixChart* record,
                                                  TvObjectId* chart, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult jix_ObjectParentGet(TvObjectId object, TvObjectId* parent,
                                                        TvTransaction t); /* 27 when it has none */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ChartIdGet(TvObjectId object, TvObjectId* chart,
                                                   TvTransaction t); /* the chart of a block or parameter */

TALVEX_EXTERN_C TALVEX_API TvResult jix_EnumEnableSet(TvObjectId cpu, int32_t value, TvTransaction t);
/* Leaves a free name as it is and replaces a taken one by a free name of the
   server. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_JixObjectCheck(TvObjectId chart, JixObjectNameRecord* record, TvTransaction t);
/* 24 (not a failure) when no new name was made. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockNameGenerate(TvObjectId chart, TvObjectId blockType,
                                                          BlockNameRecord* record, TvTransaction t);
/* name: at least 23 bytes; objectKind 1 block, 3 Jix chart (V6_0 also 4 SFC
   chart); the container is a chart or CPU. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ObjectNameGenerate(TvObjectId container, int32_t objectKind, char name[JIX_GENERATED_NAME_SIZE],
                                                           TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult jix_ObjectNameGenerateV6_0(TvObjectId container, int32_t objectKind,
                                                               uint64_t unused, char name[JIX_GENERATED_NAME_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult jix_ChartAttrSet(TvObjectId chart, const char* comment,
                                                     TvTransaction t); /* the chart's comment (256 characters) */
/* The highest chart number a chart may use (0 .. 25, not below one in use). */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ChartNumberMaxSet(TvObjectId chart, uint16_t maximum, TvTransaction t);
/* Adds delta to every chart number at or above from; refused (0x1000D) before
   any change when a number would leave 0 .. the chart's maximum. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlocksChartNumberChange(TvObjectId chart, uint16_t from, int32_t delta,
                                                                TvTransaction t);
#include "jix_editing.h"
#include "jix_tools.h"

/* ---- Single chart objects ---------------------------------------------------- */

/* Any chart object as the editor reads it: a block, a nested chart or a text
   block. The head is common; part.object holds a block's or chart's fields,
   part.text a text block's (its textBuffer and textCapacity are the caller's
   and survive the clearing). */
typedef struct OutJixObject {
  int32_t kind;          /* 1 block, 2 text block, 3 nested chart, 6 block of an SFC type */
  int32_t posUndefined;
  uint16_t posX;
  uint16_t posY;
  uint16_t reserved;
  uint16_t overlapPosition;
  int32_t assigned;      /* 1 when an assigned object or control object is tied to it */
  union {
    struct {
      int32_t blockClass;
      char typeName[25];
      int32_t typeFlagA, typeFlagB, typeFlagC;
      char name[23];
      int16_t ioExtent1, ioExtent2, ioExtent3, ioExtent4;
      int32_t typeFlagD;
      int32_t mcBlock;   /* block type's attribute "m_cBlock" */
      int32_t mc;        /* attribute "Y5_m_c" */
      char comment[257];
      int32_t graphicType;
      uint16_t breakpointCount;
      uint8_t paraTypeLen1;
      uint8_t paraTypeLen2;
      char runTaskName[23];
      char runGroupName[23];
      uint16_t runPos1, runPos2, runPos3, runPos4, runPos5;
      int32_t typeLinkPresent;
      int32_t typeLinkValue;
      int32_t blockFlagA;
      int32_t blockFlagB;
      int32_t messageLinked;
      int32_t fBehaviour;
      int32_t mes;       /* attribute "Y5_mes" */
      int32_t blockFlagC;
      int32_t invisibleConnection;
      char blockGroup[25]; /* attribute "Y5_block_group" */
      int32_t sfcTypeBlock;
      int32_t mappingState;
    } object;
    struct {
      char* textBuffer;      /* in: where the text goes (may be null) */
      uint16_t textCapacity; /* in: its room in characters */
      uint16_t textValue1;
      uint16_t textValue2;
      uint8_t textByte;
      char textBytes[50];
      uint16_t textValue3;
    } text;
  } part;
} OutJixObject;

/* One block, nested Jix chart or SFC chart as an OutBlock. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockGet(TvObjectId object, TvObjectId* runGroup, TvObjectId* typeLink,
                                                 OutBlock* block, TvTransaction t);
/* One block, nested chart or text block. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_JixObjectGet(TvObjectId object, TvObjectId* runGroup, TvObjectId* typeLink,
                                                     OutJixObject* record, TvTransaction t);
/* The control object tied to an object; 70 (committed) when none is. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_AssignedParaGet(TvObjectId object, TvObjectId* assigned, TvTransaction t);

/* ---- Run-sequence placement of a block ---------------------------------------- */

/* What jix_BlockGroupPos does. */
typedef struct BlockGroupPosControl {
  int32_t operation;     /* 1 insert the block into a run sequence, 2 move its element, 3 remove one of its
                            elements; any other value: none */
  int32_t positionGiven; /* 1: the caller's task and objects are tested; otherwise the chart's insertion
                            pointer is used and the field is set to 1 */
} BlockGroupPosControl;

/* The block's first run-sequence assignment after jix_BlockGroupPos. */
typedef struct BlockGroupPosOut {
  int32_t pointerState; /* 3 the chart's insertion pointer is unchanged, 1 it changed */
  char taskName[23];
  char groupName[23];
  uint16_t runPos1;
  uint16_t runPos2;
} BlockGroupPosOut;

/* Inserts, moves or removes a run-sequence element of a block; task, group and
   position object get the block's first assignment. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockGroupPos(TvObjectId block, BlockGroupPosControl* control,
                                                      TvObjectId* task, TvObjectId* group,
                                                      TvObjectId* positionObject, BlockGroupPosOut* out,
                                                      TvTransaction t);
