/* Exports of the gl_ family: data types and parameter types, the project's
   shared declarations (the declaration pool, enumeration types and values,
   units), the bindings of objects to enumeration types and the enumeration
   readers and converters. */
#pragma once

#include "export.h"

#include <stddef.h>

/* The sizes of the text outputs, in bytes with the closing zero: a unit's
   name (gl_UnitsGet) and comment (gl_UnitCommentGet); a display name or
   display text and a value converted to text (gl_EnumTypeDisplayNameGet,
   gl_EnumTypeDisplayValueGet, gl_EnumValueToText and its versions); a value's
   value text (gl_EnumTypeValueGet); an enumeration type's name
   (gl_EnumTypesGet, gl_ControlStrategiesGet, gl_EnumTypeGet and its versions).
   The caller's buffer must hold that many bytes. */
#define GL_UNIT_NAME_SIZE 17
#define GL_UNIT_COMMENT_SIZE 257
#define GL_ENUM_TEXT_SIZE 17
#define GL_ENUM_VALUE_SIZE 257
#define GL_ENUM_TYPE_NAME_SIZE 255

#ifdef __cplusplus
#define TALVEX_LAYOUT_CHECK(c, m) static_assert(c, m)
#else
#define TALVEX_LAYOUT_CHECK(c, m) _Static_assert(c, m)
#endif

/* ---- Records ---------------------------------------------------------------- */

/* A data type of a CPU's program (107 bytes). */
typedef struct OutDataType {
  char name[25];     /* 24 characters; byte 24 stays 0 */
  char comment[81];  /* 80 characters; byte 105 stays 0 */
  uint8_t paraTypeLength;
} OutDataType;

/* A parameter data type code with its texts (28 bytes). */
typedef struct OutParaType {
  char shortText[3]; /* 2 characters */
  char name[17];     /* 16 characters */
  int32_t code;
  uint8_t serverByte; /* byte 20 of the server's text record, passed on */
} OutParaType;

/* An EM data type (32 bytes). */
typedef struct OutEmDataType {
  int32_t code;
  char name[28];
} OutEmDataType;

/* A value of an enumeration type (56 bytes). */
typedef struct OutEnumValue {
  int32_t value;
  char iecValue[33]; /* the value in IEC notation */
  char text[17];     /* the value's display text */
  uint8_t reserved[2];
} OutEnumValue;

/* One enumeration type (784 bytes). */
typedef struct OutEnumTypeInfo {
  char name[255];
  char displayName[255];
  char comment[257];
  char info5[6];          /* 5 bytes of the type's record, passed on */
  uint8_t info6[6];       /* 6 bytes of the type's record, passed on */
  uint8_t reserved;
  int32_t controlStrategy; /* 1 when the type is a control strategy */
} OutEnumTypeInfo;

/* The binding of an object to an enumeration type and the binding it inherits
   from its parameter type (2100 bytes). */
typedef struct OutEnumBinding {
  int32_t ownAllowed;
  int32_t ownFound;
  char ownTypeName[256];
  int32_t ownResolved;
  OutEnumTypeInfo ownType;
  int32_t inheritedFound;
  char inheritedTypeName[256];
  int32_t inheritedResolved;
  OutEnumTypeInfo inheritedType;
} OutEnumBinding;

TALVEX_LAYOUT_CHECK(sizeof(OutDataType) == 107 && offsetof(OutDataType, comment) == 25 &&
                         offsetof(OutDataType, paraTypeLength) == 106,
                     "OutDataType layout");
TALVEX_LAYOUT_CHECK(sizeof(OutParaType) == 28 && offsetof(OutParaType, name) == 3 && offsetof(OutParaType, code) == 20 &&
                         offsetof(OutParaType, serverByte) == 24,
                     "OutParaType layout");
TALVEX_LAYOUT_CHECK(sizeof(OutEmDataType) == 32 && offsetof(OutEmDataType, name) == 4, "OutEmDataType layout");
TALVEX_LAYOUT_CHECK(sizeof(OutEnumValue) == 56 && offsetof(OutEnumValue, iecValue) == 4 &&
                         offsetof(OutEnumValue, text) == 37,
                     "OutEnumValue layout");
TALVEX_LAYOUT_CHECK(sizeof(OutEnumTypeInfo) == 784 && offsetof(OutEnumTypeInfo, displayName) == 255 &&
                         offsetof(OutEnumTypeInfo, comment) == 510 && offsetof(OutEnumTypeInfo, info5) == 767 &&
                         offsetof(OutEnumTypeInfo, info6) == 773 && offsetof(OutEnumTypeInfo, controlStrategy) == 780,
                     "OutEnumTypeInfo layout");
TALVEX_LAYOUT_CHECK(sizeof(OutEnumBinding) == 2100 && offsetof(OutEnumBinding, ownFound) == 4 &&
                         offsetof(OutEnumBinding, ownTypeName) == 8 && offsetof(OutEnumBinding, ownResolved) == 264 &&
                         offsetof(OutEnumBinding, ownType) == 268 && offsetof(OutEnumBinding, inheritedFound) == 1052 &&
                         offsetof(OutEnumBinding, inheritedTypeName) == 1056 &&
                         offsetof(OutEnumBinding, inheritedResolved) == 1312 &&
                         offsetof(OutEnumBinding, inheritedType) == 1316,
                     "OutEnumBinding layout");
#undef TALVEX_LAYOUT_CHECK

/* ---- Data types and parameter types -------------------------------------------- */

/* The data types of a CPU's program, one per call; cursor gets the type's id
   (0 at the end). RES_LAST_TYPE with the last, RES_NO_TYPE after it. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_DataTypesGet(int32_t mode, TvObjectId cpu, OutDataType* out, TvObjectId* cursor,
                                                    TvTransaction t);
/* The parameter data type codes with their texts, one per call. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParaTypesGet(int32_t mode, OutParaType* out, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_ParaTypesGet(int32_t mode, OutParaType* out, TvTransaction t);
/* Refreshes the parameter-type lengths kept in the block types of a CPU's
   program; first and second are passed to the server. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypesParaTypeLenUpdate(TvObjectId cpu, int32_t first, int32_t second,
                                                                   TvTransaction t);
/* The EM data types, one per call (RES_LAST_ITEM with the last). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EmDataTypesGet(int32_t mode, OutEmDataType* out, TvTransaction t);
/* Completes an EM data type record: the name of a code or the code of a name. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EmDataTypeOrStringGet(OutEmDataType* record, TvTransaction t);
/* Whether an EM data type can be cast to another (castable 1 or 0). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_IsDataTypeCastable(uint32_t source, uint32_t target, int32_t* castable);
/* The type the server reports for an object of the advanced block library. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_RuvParaTypeGet(TvObjectId object, int32_t* first, int32_t* second,
                                                      TvTransaction t);

/* ---- Declaration pool and units ---------------------------------------------- */

/* Creates the declaration pool of the project at projectPath (at most 2036
   characters). RES_EXISTS with the pool's id when it has one already. second
   gets the pool's property object, third the project. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_GlobalDeclCreate(const char* projectPath, TvObjectId* pool, TvObjectId* second,
                                                        TvObjectId* third, TvTransaction t);
/* The same; fourth gets the object the pool is registered for (the project). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_GlobalDeclCreateV6_1_2(const char* projectPath, TvObjectId* pool,
                                                              TvObjectId* second, TvObjectId* third, TvObjectId* fourth,
                                                              TvTransaction t);
/* The declaration pool of the project at projectPath (RES_NO_DECL_POOL: none). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_GlobalDeclIdGet(const char* projectPath, TvObjectId* pool, TvTransaction t);
/* Creates the units folder of a pool (RES_EXISTS with 0 when there is one). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UnitsCreate(TvObjectId pool, TvObjectId* folder, TvTransaction t);
/* Creates a unit (name: at most 16 characters) in a units folder. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UnitCreate(TvObjectId folder, const char* name, TvObjectId* unit,
                                                  TvTransaction t);
/* The units folder of an object's project (RES_NO_DECL_FOLDER with 0: none). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UnitsIdGet(TvObjectId object, TvObjectId* folder, TvTransaction t);
/* The units of an object's project, one per call (name: 17 bytes); a project
   without units delivers a built-in list with unit 0. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UnitsGet(int32_t mode, TvObjectId object, TvObjectId* unit, char name[GL_UNIT_NAME_SIZE],
                                                TvTransaction t);
/* A unit's comment (257 bytes): the unit given, or the one of that name under
   owner when unit is 0 (its id is written back). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UnitCommentGet(TvObjectId owner, const char* name, TvObjectId* unit,
                                                      char comment[GL_UNIT_COMMENT_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_UnitCommentSet(TvObjectId owner, const char* name, TvObjectId unit,
                                                      const char* comment, TvTransaction t);

/* ---- Enumeration types and values --------------------------------------------- */

/* Creates the enumeration-types folder of a pool (RES_EXISTS with 0: exists). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypesCreate(TvObjectId pool, TvObjectId* folder, TvTransaction t);
/* Creates an enumeration type (name: at most 16 characters). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypeCreate(TvObjectId folder, const char* name, TvObjectId* type,
                                                      TvTransaction t);
/* Creates a value of an enumeration type: name (at most 16 characters) and
   value text ("16#..." or decimal, at most 256 characters). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumValueCreate(TvObjectId type, char* name, char* valueText, TvObjectId* value,
                                                       TvTransaction t);
/* Display name of a type, display text of a value (17 bytes). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypeDisplayNameGet(TvObjectId type, char text[GL_ENUM_TEXT_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypeDisplayNameSet(TvObjectId type, const char* text, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypeDisplayValueGet(TvObjectId value, char text[GL_ENUM_TEXT_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypeDisplayValueSet(TvObjectId value, const char* text, TvTransaction t);
/* A value's value text (257 bytes) in IEC notation. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypeValueGet(TvObjectId value, char valueText[GL_ENUM_VALUE_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypeValueSet(TvObjectId value, char* valueText, TvTransaction t);
/* The enumeration types of an object's project, one per call (name: 255 bytes). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypesGet(int32_t mode, TvObjectId object, TvObjectId* type, char name[GL_ENUM_TYPE_NAME_SIZE],
                                                    TvTransaction t);
/* The same with the whole record; selection 0 all, 1 no control strategies,
   2 only control strategies. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypesInfoGet(int32_t mode, TvObjectId object, int32_t selection,
                                                        TvObjectId* type, OutEnumTypeInfo* out, TvTransaction t);
/* The control strategies of an object's project, one per call (name: 255
   bytes, as gl_EnumTypesGet). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ControlStrategiesGet(int32_t mode, TvObjectId object, TvObjectId* type,
                                                            char name[GL_ENUM_TYPE_NAME_SIZE], TvTransaction t);
/* The values an owner may take (the server keeps the cursor). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumValuesGet(int32_t mode, TvObjectId owner, int32_t elemKind, OutEnumValue* out,
                                                     TvTransaction t);
/* The values of an enumeration type, one per call. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumValuesGetV7_1(int32_t mode, TvObjectId type, OutEnumValue* out,
                                                         TvTransaction t);
/* The enumeration-types folder of an object's project. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypesIdGet(TvObjectId object, TvObjectId* folder, TvTransaction t);
/* The enumeration type of that name in the owner's project. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypeIdGet(const char* name, TvObjectId owner, TvObjectId* type,
                                                     TvTransaction t);
/* Checks the enumeration types of a pool. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypesCheck(TvObjectId pool, int32_t option, TvTransaction t);

/* ---- Enumeration bindings ------------------------------------------------------ */

/* The enumeration type an object is bound to (typeName: 255 bytes). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypeGet(TvObjectId object, char typeName[GL_ENUM_TYPE_NAME_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypeGetV6_1(TvObjectId object, char typeName[GL_ENUM_TYPE_NAME_SIZE], int32_t* found,
                                                       TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypeGetV6_2(TvObjectId object, char typeName[GL_ENUM_TYPE_NAME_SIZE], int32_t* found,
                                                       TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_EnumTypeGetV6_2(TvObjectId object, char typeName[GL_ENUM_TYPE_NAME_SIZE], int32_t* found,
                                                        TvTransaction t);
/* The own and the inherited binding of an object. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypeInfoGet(TvObjectId object, OutEnumBinding* out, TvTransaction t);
/* Binds an object to an enumeration type by name; V7_1 with remove 1 removes
   the binding. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypeUpdate(TvObjectId object, const char* typeName, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTypeUpdateV7_1(TvObjectId object, const char* typeName, int32_t remove,
                                                          TvTransaction t);

/* ---- Enumeration readers and converters ---------------------------------------- */

/* The element record the readers deliver (64 bytes). */
typedef struct OutEnumElem {
  uint64_t id;       /* the value (or type) */
  int32_t value;     /* numeric value */
  uint8_t dataType;  /* 6 "16#" notation, 7 decimal, 0 for a type */
  char name[17];
  char text[17];     /* display text */
  char typeName[17]; /* the enumeration type's name */
} OutEnumElem;
#ifdef __cplusplus
static_assert(sizeof(OutEnumElem) == 64, "OutEnumElem size");
#endif

TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumsGet(int32_t mode, TvObjectId owner, OutEnumElem* element, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_EnumsGet(int32_t mode, TvObjectId owner, OutEnumElem* element, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumElemsGet(int32_t mode, TvObjectId owner, int32_t elemKind,
                                                    const char* typeName, OutEnumElem* element, TvObjectId* id,
                                                    TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_EnumElemsGet(int32_t mode, TvObjectId owner, int32_t elemKind,
                                                     const char* typeName, OutEnumElem* element, TvObjectId* id,
                                                     TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumElemsGetV7_1(int32_t mode, TvObjectId owner, int32_t elemKind,
                                                        const char* typeName, int32_t extra, OutEnumElem* element,
                                                        TvObjectId* id, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_EnumElemsGetV7_1(int32_t mode, TvObjectId owner, int32_t elemKind,
                                                         const char* typeName, int32_t extra, OutEnumElem* element,
                                                         TvObjectId* id, TvTransaction t);
/* Text to value and value to text (text: 17 bytes). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTextToValue(TvObjectId owner, const char* text, int32_t* value,
                                                       TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_EnumTextToValue(TvObjectId owner, const char* text, int32_t* value,
                                                        TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTextToValueV6_1(TvObjectId owner, int32_t elemKind, const char* typeName,
                                                           const char* text, int32_t* value, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_EnumTextToValueV6_1(TvObjectId owner, int32_t elemKind, const char* typeName,
                                                            const char* text, int32_t* value, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumTextToValueV7_1(TvObjectId owner, int32_t elemKind, const char* typeName,
                                                           int32_t extra, const char* text, int32_t* value,
                                                           TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_EnumTextToValueV7_1(TvObjectId owner, int32_t elemKind, const char* typeName,
                                                            int32_t extra, const char* text, int32_t* value,
                                                            TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumValueToText(TvObjectId owner, int32_t value, char text[GL_ENUM_TEXT_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumValueToTextV6_1(TvObjectId owner, int32_t elemKind, const char* typeName,
                                                           const char* iecValue, char text[GL_ENUM_TEXT_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_EnumValueToTextV6_1(TvObjectId owner, int32_t elemKind, const char* typeName,
                                                            const char* iecValue, char text[GL_ENUM_TEXT_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EnumValueToTextV7_1(TvObjectId owner, int32_t elemKind, const char* typeName,
                                                           int32_t extra, const char* iecValue, char text[GL_ENUM_TEXT_SIZE],
                                                           TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_EnumValueToTextV7_1(TvObjectId owner, int32_t elemKind, const char* typeName,
                                                            int32_t extra, const char* iecValue, char text[GL_ENUM_TEXT_SIZE],
                                                            TvTransaction t);
