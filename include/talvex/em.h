/* Exports of the em_ family: the equipment-module data of block types. A block
   type may carry one EM type with an ordered list of EM parameter types
   (control strategies, setpoints, EM parameters, timers, OP and position
   texts, blocks). Setpoints, EM parameters, timers and blocks are bound to
   parameters of the block type, so that every block of the type carries them
   with values of its own.

   Kinds (EmParaTypeKind), data types (EmDataType) and value states
   (EmValueState) are those of modes.h.

   Given flags: in the caller's records each field is followed by an int32
   given flag; a field counts only when its flag is nonzero. For the short
   text, the enumeration name and the two BOOL texts the flag is a request: 1
   set the text, 2 remove it, 0 leave it. */
#pragma once

#include "export.h"
#include "modes.h"

#include <stddef.h>
#include <stdint.h>

/* A value text with its given flag. */
typedef struct EmValueText {
  char text[257];
  int32_t given;
} EmValueText;

/* The name of a new parameter type (50 characters), passed by value. */
typedef struct EmName {
  char name[51];
} EmName;

typedef struct EmSetpointRecordV6_2 {
  char comment[81];
  int32_t commentGiven;
  int32_t dataType; /* EmDataType */
  int32_t dataTypeGiven;
  char text24[25];
  int32_t text24Given;
  EmValueText values[8];
  int32_t numberA;
  int32_t numberAGiven;
  int32_t numberB;
  int32_t numberBGiven;
  char shortText[17];
  int32_t shortTextRequest;
  char enumName[256];
  int32_t enumNameRequest;
  char boolText1[17];
  int32_t boolText1Request;
  char boolText2[17];
  int32_t boolText2Request;
  char displayText[25];
  int32_t displayTextGiven;
  uint16_t stringNumber;
  int32_t stringNumberGiven;
  uint16_t realNumber;
  int32_t realNumberGiven;
  int32_t flagA;
  int32_t flagAGiven;
  int32_t flagB;
  int32_t flagBGiven;
} EmSetpointRecordV6_2;

/* As V6_2 without value texts 7 and 8 and without the display text. */
typedef struct EmSetpointRecordV6_1 {
  char comment[81];
  int32_t commentGiven;
  int32_t dataType;
  int32_t dataTypeGiven;
  char text24[25];
  int32_t text24Given;
  EmValueText values[6];
  int32_t numberA;
  int32_t numberAGiven;
  int32_t numberB;
  int32_t numberBGiven;
  char shortText[17];
  int32_t shortTextRequest;
  char enumName[256];
  int32_t enumNameRequest;
  char boolText1[17];
  int32_t boolText1Request;
  char boolText2[17];
  int32_t boolText2Request;
  uint16_t stringNumber;
  int32_t stringNumberGiven;
  uint16_t realNumber;
  int32_t realNumberGiven;
  int32_t flagA;
  int32_t flagAGiven;
  int32_t flagB;
  int32_t flagBGiven;
} EmSetpointRecordV6_1;

/* The older setpoint record: no BOOL texts, value texts 7 and 8 or display
   text; a control-strategy mask with add and remove flags (either makes the
   mask given in an update; an insert refuses them). */
typedef struct EmSetpointRecord {
  char comment[81];
  int32_t commentGiven;
  int32_t dataType;
  int32_t dataTypeGiven;
  char text24[25];
  int32_t text24Given;
  EmValueText values[6];
  int32_t numberA;
  int32_t numberAGiven;
  int32_t numberB;
  int32_t numberBGiven;
  char shortText[17];
  int32_t shortTextGiven;
  char enumName[256];
  int32_t enumNameGiven;
  uint16_t stringNumber;
  int32_t stringNumberGiven;
  uint16_t realNumber;
  int32_t realNumberGiven;
  uint32_t mask;
  int32_t maskGiven;
  int32_t maskAdd;
  int32_t maskRemove;
  int32_t flagA;
  int32_t flagAGiven;
  int32_t flagB;
  int32_t flagBGiven;
} EmSetpointRecord;

typedef struct EmControlStrategyRecordV6_2 {
  char comment[81];
  int32_t commentGiven; /* not read: the comment is always passed */
  char displayText[25];
  int32_t displayTextGiven;
} EmControlStrategyRecordV6_2;

typedef struct EmControlStrategyRecord {
  char comment[81];
  int32_t commentGiven;
} EmControlStrategyRecord;

typedef struct EmBlockRecord {
  char comment[81];
  int32_t commentGiven;
  char text24[25];
  int32_t text24Given;
  char blockTypeName[25];
  int32_t blockTypeNameGiven;
  int32_t rebind;     /* updates: bind to the block type its name names */
  char displayText[25];
  int32_t displayTextGiven;
} EmBlockRecord;

typedef struct EmTimerRecord {
  char comment[81];
  int32_t commentGiven;
  char text24[25];
  int32_t text24Given;
  char value[257];
  int32_t valueGiven;
} EmTimerRecord;

/* OP texts and position texts. */
typedef struct EmTextRecord {
  char comment[81];
  int32_t commentGiven;
  int32_t number; /* 1..32767 */
  int32_t numberGiven;
} EmTextRecord;

typedef struct EmParameterRecordV6_2 {
  int32_t kind; /* 3..6: which EM parameter kind */
  char comment[81];
  int32_t commentGiven;
  int32_t dataType; /* EmDataType 0..5 */
  int32_t dataTypeGiven;
  char text24[25];
  int32_t text24Given;
  char value[257];
  int32_t valueGiven;
  char shortText[17];
  int32_t shortTextRequest;
  char enumName[256];
  int32_t enumNameRequest;
  char displayText[25];
  int32_t displayTextGiven;
  uint16_t stringNumber;
  int32_t stringNumberGiven;
  uint16_t realNumber;
  int32_t realNumberGiven;
  int32_t flagD;
  int32_t flagDGiven;
} EmParameterRecordV6_2;

/* EmParameterRecordV6_1 and EmParameterRecord: V6_2 without the display text
   and value flag D. */
typedef struct EmParameterRecordV6_1 {
  int32_t kind;
  char comment[81];
  int32_t commentGiven;
  int32_t dataType;
  int32_t dataTypeGiven;
  char text24[25];
  int32_t text24Given;
  char value[257];
  int32_t valueGiven;
  char shortText[17];
  int32_t shortTextRequest;
  char enumName[256];
  int32_t enumNameRequest;
  uint16_t stringNumber;
  int32_t stringNumberGiven;
  uint16_t realNumber;
  int32_t realNumberGiven;
} EmParameterRecordV6_1;
typedef EmParameterRecordV6_1 EmParameterRecord;

/* ---- Output records (zeroed by the functions before they fill them) ---- */

typedef struct OutEmParaType {
  char name[51];
  char comment[81];
  int32_t kind;        /* EmParaTypeKind */
  int32_t dataType;    /* EmDataType; kinds 2..6 */
  char text24[25];
  uint16_t realNumber; /* kind 2 with data type 4, 6 or 7; kinds 3..6 with 4 */
  char blockTypeName[25]; /* kind 10 */
  int32_t flagA;       /* kind 2 */
  int32_t flagB;       /* kind 2 */
  int32_t numberA;     /* kind 2 */
  int32_t numberB;     /* kind 2 */
  int32_t kindNumber;  /* kinds 8 and 9 */
} OutEmParaType;

typedef struct OutEmParaTypeV6_1 {
  char name[51];
  char comment[81];
  int32_t kind;
  int32_t dataType;
  char text24[25];
  uint16_t realNumber;
  char blockTypeName[25];
  int32_t flagB;
  int32_t numberA;
  int32_t numberB;
  int32_t kindNumber;
} OutEmParaTypeV6_1;

typedef struct OutEmParaTypeV6_2 {
  char name[51];
  char comment[81];
  int32_t kind;
  int32_t dataType;
  char text24[25];
  uint16_t realNumber;
  char blockTypeName[25];
  char displayText[25]; /* the name's first 24 characters when none is set */
  int32_t flagB;
  int32_t numberA;
  int32_t numberB;
  int32_t kindNumber;
} OutEmParaTypeV6_2;

typedef struct OutEmParaValues {
  char value1[257];
  char value2[257];
  char value3[257];
  char shortText[17];
  char enumName[256];
  uint16_t stringNumber;
  uint32_t mask; /* bit n-1: valid for the control strategy at position n */
  char value4[257];
  char value5[257];
  char value6[257];
} OutEmParaValues;

typedef struct OutEmParaValuesV6_1 {
  char value1[257];
  char value2[257];
  char value3[257];
  char shortText[17];
  int32_t shortTextState; /* EmValueState 0..2 */
  char enumName[256];
  int32_t enumNameState;
  char boolText1[17];
  char boolText2[17];
  int32_t boolText1State;
  int32_t boolText2State;
  uint16_t stringNumber;
  uint32_t mask;
  char value4[257];
  char value5[257];
  char value6[257];
  int32_t flagA;
} OutEmParaValuesV6_1;

typedef struct OutEmParaValuesV6_2 {
  char value1[257];
  char value2[257];
  char value3[257];
  char shortText[17];
  int32_t shortTextState;
  char enumName[256];
  int32_t enumNameState;
  char boolText1[17];
  char boolText2[17];
  int32_t boolText1State;
  int32_t boolText2State;
  uint16_t stringNumber;
  uint32_t mask;
  char value4[257];
  char value5[257];
  char value6[257];
  char value7[257];
  char value8[257];
  int32_t flagA;
  int32_t flagD;
} OutEmParaValuesV6_2;

/* A bound block-type parameter (or the block's parameter). */
typedef struct OutEmBlockPara {
  char name[25];
  uint8_t attrByte1;
  uint8_t attrByte2;
  uint8_t attrByte3;
  char text[257];
  int32_t attrNumber1;
  int32_t attrNumber2;
  uint8_t attrByte4;
  uint8_t attrByte5;
  uint16_t attrNumber3;
  int32_t bindingKind; /* 1, 2 or 3; 0 unknown */
} OutEmBlockPara;

typedef struct OutEmEnum {
  char text[17];
  int32_t value;
} OutEmEnum;

typedef struct OutEmDataTypeName {
  char shortName[3];
  char longName[17];
} OutEmDataTypeName;
TALVEX_STATIC_CHECK(sizeof(OutEmDataTypeName) == 20, "OutEmDataTypeName is 20 bytes");
TALVEX_STATIC_CHECK(sizeof(EmName) == 51, "EmName is 51 bytes");

/* ---- EM types and parameter types ---- */

TALVEX_EXTERN_C TALVEX_API TvResult em_CheckObjectIds(TvTransaction t, TvObjectId blockType, TvObjectId paraType,
                                                      int32_t kind);
TALVEX_EXTERN_C TALVEX_API TvResult em_EMTypeGet(TvObjectId object, TvObjectId* emType, TvTransaction t);
/* filter: 1 control strategies, 2 setpoints, 3..6 EM parameters of that kind,
   7 timers, 8 OP texts, 9 position texts, 10 blocks, 11 setpoints and EM
   parameters, 256 every kind. */
TALVEX_EXTERN_C TALVEX_API TvResult em_ParaTypesGet(int32_t mode, int32_t filter, TvObjectId start,
                                                    TvObjectId* paraType, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_ParaTypesWithFilterGet(int32_t mode, int32_t filter, TvObjectId start,
                                                              TvObjectId* paraType, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_DataTypeConvertToString(int32_t dataType, OutEmDataTypeName* name);

/* ---- Reading ---- */

TALVEX_EXTERN_C TALVEX_API TvResult em_ParaTypeGet(TvObjectId container, TvObjectId paraType, OutEmParaType* type,
                                                   OutEmParaValues* values, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_ParaTypeGetV6_1(TvObjectId container, TvObjectId paraType,
                                                       OutEmParaTypeV6_1* type, OutEmParaValuesV6_1* values,
                                                       TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_ParaTypeGetV6_2(TvObjectId container, TvObjectId paraType,
                                                       OutEmParaTypeV6_2* type, OutEmParaValuesV6_2* values,
                                                       TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_BlockTypeParasGet(int32_t mode, TvObjectId container, TvObjectId paraType,
                                                         TvObjectId* para, OutEmBlockPara* out, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_EnumsGet(int32_t mode, TvObjectId paraType, OutEmEnum* out, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_ControlStrategiesGet(TvObjectId container, TvObjectId paraType, int32_t mode,
                                                            TvObjectId* strategy, OutEmParaType* out,
                                                            TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_ParaTypePositionGet(TvObjectId paraType, uint16_t* position, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_ParaEmParaGet(const TvObjectId* object, TvObjectId* emParaType,
                                                     TvTransaction t);

/* ---- Inserting (check-only flag first: set, only the server's check runs) ---- */

TALVEX_EXTERN_C TALVEX_API TvResult em_SetpointInsertV6_2(int32_t checkOnly, TvObjectId blockType, EmName name,
                                                          EmSetpointRecordV6_2 record, TvObjectId position,
                                                          TvObjectId* paraType, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_SetpointInsertV6_1(int32_t checkOnly, TvObjectId blockType, EmName name,
                                                          EmSetpointRecordV6_1 record, TvObjectId position,
                                                          TvObjectId* paraType, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_SetpointInsert(int32_t checkOnly, TvObjectId blockType, EmName name,
                                                      EmSetpointRecord record, TvObjectId position,
                                                      TvObjectId* paraType, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_ControlStrategyInsertV6_2(int32_t checkOnly, TvObjectId blockType, EmName name,
                                                                 EmControlStrategyRecordV6_2 record,
                                                                 TvObjectId position, TvObjectId* paraType,
                                                                 TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_ControlStrategyInsert(int32_t checkOnly, TvObjectId blockType, EmName name,
                                                             EmControlStrategyRecord record, TvObjectId position,
                                                             TvObjectId* paraType, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_BlockInsert(int32_t checkOnly, TvObjectId blockType, EmName name,
                                                   EmBlockRecord record, TvObjectId position, TvObjectId* paraType,
                                                   TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_TimerInsert(int32_t checkOnly, TvObjectId blockType, EmName name,
                                                   EmTimerRecord record, TvObjectId position, TvObjectId* paraType,
                                                   TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_OPTextInsert(int32_t checkOnly, TvObjectId blockType, EmName name,
                                                    EmTextRecord record, TvObjectId position, TvObjectId* paraType,
                                                    TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_PosiTextInsert(int32_t checkOnly, TvObjectId blockType, EmName name,
                                                      EmTextRecord record, TvObjectId position, TvObjectId* paraType,
                                                      TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_EMParameterInsertV6_2(int32_t checkOnly, TvObjectId blockType, EmName name,
                                                             EmParameterRecordV6_2 record, TvObjectId position,
                                                             TvObjectId* paraType, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_EMParameterInsertV6_1(int32_t checkOnly, TvObjectId blockType, EmName name,
                                                             EmParameterRecordV6_1 record, TvObjectId position,
                                                             TvObjectId* paraType, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_EMParameterInsert(int32_t checkOnly, TvObjectId blockType, EmName name,
                                                         EmParameterRecord record, TvObjectId position,
                                                         TvObjectId* paraType, TvTransaction t);
/* The entry text (16 characters) of a BOOL setpoint or EM parameter; index 0 FALSE, 1 TRUE. */
typedef struct EmEnumText {
  char text[17];
} EmEnumText;
TALVEX_EXTERN_C TALVEX_API TvResult em_EnumInsert(int32_t checkOnly, TvObjectId paraType, EmEnumText text,
                                                  int32_t index, TvTransaction t);

/* ---- Updating (container: 0 or an EM type: the parameter type's block
   type; the block type; or one of its blocks, for the values a block carries
   of its own) ---- */

TALVEX_EXTERN_C TALVEX_API TvResult em_SetpointUpdateV6_2(int32_t checkOnly, TvObjectId container,
                                                          TvObjectId paraType, EmSetpointRecordV6_2 record,
                                                          TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_SetpointUpdateV6_1(int32_t checkOnly, TvObjectId container,
                                                          TvObjectId paraType, EmSetpointRecordV6_1 record,
                                                          TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_SetpointUpdate(int32_t checkOnly, TvObjectId container, TvObjectId paraType,
                                                      EmSetpointRecord record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_ControlStrategyUpdateV6_2(int32_t checkOnly, TvObjectId paraType,
                                                                 EmControlStrategyRecordV6_2 record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_ControlStrategyUpdate(int32_t checkOnly, TvObjectId paraType,
                                                             EmControlStrategyRecord record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_BlockUpdate(int32_t checkOnly, TvObjectId paraType, EmBlockRecord record,
                                                   TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_TimerUpdate(int32_t checkOnly, TvObjectId container, TvObjectId paraType,
                                                   EmTimerRecord record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_OPTextUpdate(int32_t checkOnly, TvObjectId paraType, EmTextRecord record,
                                                    TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_PosiTextUpdate(int32_t checkOnly, TvObjectId paraType, EmTextRecord record,
                                                      TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_EMParameterUpdateV6_2(int32_t checkOnly, TvObjectId container,
                                                             TvObjectId paraType, EmParameterRecordV6_2 record,
                                                             TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_EMParameterUpdateV6_1(int32_t checkOnly, TvObjectId container,
                                                             TvObjectId paraType, EmParameterRecordV6_1 record,
                                                             TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_EMParameterUpdate(int32_t checkOnly, TvObjectId container,
                                                         TvObjectId paraType, EmParameterRecord record,
                                                         TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_EnumUpdate(int32_t checkOnly, TvObjectId paraType, EmEnumText text,
                                                  int32_t index, TvTransaction t);

/* ---- EM-type attributes and the order of parameter types ---- */

/* The block type's batch category (u16; settable on SFC types only) and manual flag (one byte). */
TALVEX_EXTERN_C TALVEX_API TvResult em_BatchCategoryGet(TvObjectId blockType, int32_t* category, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_BatchCategorySet(TvObjectId blockType, int32_t category, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_BatchAttrManualGet(TvObjectId blockType, int32_t* manual, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_BatchAttrManualSet(TvObjectId blockType, int32_t manual, TvTransaction t);
/* The default control strategy (data of version 7000 on): by id, or as its
   number among the control strategies in their order (0: none). */
TALVEX_EXTERN_C TALVEX_API TvResult em_DefaultCSGet(TvObjectId object, TvObjectId* strategy, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_DefaultCSSet(TvObjectId object, TvObjectId strategy, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_DefaultCSNumberGet(TvObjectId object, int32_t* number, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_DefaultCSNumberSet(TvObjectId object, int32_t number, TvTransaction t);
/* The setpoints and EM parameters valid for a control strategy, one per
   call: setpoint (may be null) gets the next; kinds 0 setpoints and EM
   parameters, 2 setpoints only. */
TALVEX_EXTERN_C TALVEX_API TvResult em_CSSetpointsGet(TvObjectId* setpoint, const TvObjectId* strategy, int32_t mode,
                                                      int32_t kinds, TvTransaction t);
/* Makes a setpoint or EM parameter valid (value 1) or not (0) for a control
   strategy, for the block type or one block. */
TALVEX_EXTERN_C TALVEX_API TvResult em_CSSetpointsSet(TvObjectId object, TvObjectId strategy, TvObjectId setpoint,
                                                      int32_t value, TvTransaction t);
/* The contact block types of the EM type, one name per call into name
   (EM_CONTACT_TYPE_NAME_SIZE bytes); selector 0: all. The end answers 30. */
#define EM_CONTACT_TYPE_NAME_SIZE 52
TALVEX_EXTERN_C TALVEX_API TvResult em_ContactBlockTypesGet(int32_t mode, TvObjectId object, int32_t selector,
                                                            char name[EM_CONTACT_TYPE_NAME_SIZE], TvTransaction t);
/* Adds a contact block-type name (24 characters) to the EM type of a block
   type, block or EM type; a name held already is removed. */
TALVEX_EXTERN_C TALVEX_API TvResult em_ContactBlockTypeUpdate(TvObjectId object, const char* name, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_ParaTypeRename(int32_t checkOnly, TvObjectId paraType, EmName name,
                                                      TvTransaction t);
/* position: 0 or the EM type (to the front), or a parameter type of the same
   EM type (after it). */
TALVEX_EXTERN_C TALVEX_API TvResult em_ParaTypeMove(int32_t checkOnly, TvObjectId paraType, TvObjectId position,
                                                    TvTransaction t);
/* Deletes a parameter type with its bound parameters; the last one takes the EM type with it. */
TALVEX_EXTERN_C TALVEX_API TvResult em_ParaTypeDelete(int32_t checkOnly, TvObjectId paraType, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult em_EnumRemove(int32_t checkOnly, TvObjectId paraType, EmEnumText text,
                                                  int32_t index, TvTransaction t);
/* The bytes em_NameGenerate reads and writes back for a name (the first
   EM_PREFIX_SIZE of them for a prefix), and those of a prefix, the zero
   included. */
#define EM_GENERATED_NAME_SIZE 51
#define EM_PREFIX_SIZE 25
/* A name (nameFlag set; text of 51 bytes) or a prefix (25 bytes) for a new
   parameter type; without EM type the text stays as it is. */
TALVEX_EXTERN_C TALVEX_API TvResult em_NameGenerate(TvObjectId object, char text[EM_GENERATED_NAME_SIZE],
                                                    int32_t nameFlag, TvTransaction t);
/* A prefix of at most width characters (25 bytes, in and out). */
TALVEX_EXTERN_C TALVEX_API TvResult em_PrefixGenerate(TvObjectId object, char prefix[EM_PREFIX_SIZE], uint16_t width,
                                                      TvTransaction t);
