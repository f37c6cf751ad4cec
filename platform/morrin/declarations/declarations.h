// The project's shared declarations: the declaration pool with its folders,
// units, enumeration types and values, their texts and conversions; the data
// type services of parameter types.
//
// Objects (owners as the store keeps them):
//   pool (OK_GLOBAL_DECL_POOL): owned by its project, registered under its
//     path "<project>\ES_GLOB\<n>" as the path's representative of kind 1, and
//     tied to the project over ILK_DECL_POOL once srv_GlobalDeclProjectRelationAdd
//     ran; its folders hang under it over LK_DECL_FOLDER.
//   enumeration type (OK_ENUM_TYPE) and unit (OK_UNIT): owned by the pool and
//     keyed under it by name (KK_ENUM_TYPE, KK_UNIT); each also hangs under its
//     folder over LK_CONTENT.
//   enumeration value (OK_ENUM_VALUE): owned by its type, child of it over
//     LK_ENUM_VALUE; names unique within the type.
//
// Value notations of enumeration values (srv_IecToY5BinConvert and back): data
// type 6 is the hexadecimal notation "16#..." (also "2#..." and "8#..." are
// read), data type 7 a signed decimal number; 2 (INT) and 3 (DINT) are read and
// written as decimal numbers within their ranges; 1 is the 32-bit decimal form
// the operating parameters of SFC charts are kept in (sfc_params.h). The numeric value is 32 bits.
#pragma once

#include <stdint.h>

#include <talvex/gl_declarations.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- Data types ---------------------------------------------------------------

// Writes the parameter-type lengths (srv_ParaTypeLenGet) into every block type
// of a program: first non-zero writes the first cached length, second non-zero
// the second.
uint64_t srv_BlockTypesParaTypeLenUpdate(uint16_t t, uint64_t program, int32_t first, int32_t second);
// For a parameter or parameter type: first gets its data type code, second the
// length of a STRING (else 0). RES_WRONG_KIND for other objects.
uint64_t srv_RuvParaTypeGet(uint16_t t, uint64_t object, int32_t* first, int32_t* second);
// The data type code of a parameter, parameter type, global variable or
// operand (BOOL for a runtime group or SFC body: their enable) and, as second value, the number of digits its values are shown
// with (0: as many as needed).
uint64_t srv_Y5DataTypeGet(uint16_t t, uint64_t object, uint16_t* dataType, uint16_t* second);

// Buffers of the conversions: 257 bytes; the numeric value is the first 4
// bytes (little-endian), the text a NUL-terminated text.
#define SRV_BIN_BUFFER 257
// Answers: SRV_VALUE_SYNTAX (0x100CE) a text that is no number of the
// notation; SRV_VALUE_RANGE (0x1000D) a number outside 32 bits (INT: 16 bits);
// SRV_VALUE_TOO_LONG (0x10258) a text of 257 bytes or more; RES_VALUE_NOT_CONVERTIBLE
// (0x50064) a based number ("16#...") given for the decimal notation;
// RES_INVALID_VALUE a data type not handled.
uint64_t srv_IecToY5BinConvert(uint16_t t, uint16_t dataType, uint16_t second, char* buffer);
// second: the least number of digits shown (zeros in front).
uint64_t srv_Y5BinToIecConvert(uint16_t t, uint16_t dataType, uint16_t second, char* buffer);

// ---- Declaration pool ---------------------------------------------------------

// Creates a pool for the project that path names before its last "\ES_GLOB\"
// and registers it under path. pool gets the pool, second its property object
// (which keeps its comment), third the project (0 when the path names none,
// the pool is then registered nowhere and belongs to no project), fourth 0
// (there is no fourth object). TMS_BAD_ARGUMENT for a path without "\ES_GLOB\".
uint64_t srv_GlobalDeclCreate(uint16_t t, const char* path, uint64_t* pool, uint64_t* second, uint64_t* third,
                              uint64_t* fourth);
// Ties a pool to its project (ILK_DECL_POOL). 0x10014 when the pool belongs to
// no project; RES_EXISTS when the project has another pool.
#define SRV_NO_PROJECT 0x10014u
uint64_t srv_GlobalDeclProjectRelationAdd(uint16_t t, uint64_t pool);
// The pool of an object's project (a pool: itself; 0 when the project has
// none). Fails with the store's answer for an object of no project.
uint64_t srv_RepresentativeIdOfGlobalDeclPoolGet(uint16_t t, uint64_t object, uint64_t* pool);
// flag 1 when the language of the object's project uses the Western European
// code page (1252, the default), else 0.
uint64_t srv_CheckForWesternEuropeanLanguage(uint16_t t, uint64_t object, int32_t* flag);
// The code page of a project's language (0 stands for 1252).
uint64_t srv_ProjectCodePageSet(uint16_t t, uint64_t project, uint16_t codePage);

// ---- Units ----------------------------------------------------------------------

// Creates the units folder of a pool (second: 0, passed by the callers).
uint64_t srv_UnitsCreate(uint16_t t, uint64_t pool, uint64_t second, uint64_t* folder);
// Creates an unnamed unit in a units folder (owner: the folder again).
uint64_t srv_UnitCreate(uint16_t t, uint64_t folder, uint64_t owner, uint64_t* unit);
// The unit of that name in the owner's project: 0, or 21 with unit 0.
uint64_t srv_UnitIdGet(uint16_t t, uint64_t owner, const char* name, uint64_t* unit);

// ---- Enumeration types and values -----------------------------------------------

// Creates the enumeration-types folder of a pool (second: 0).
uint64_t srv_EnumTypesCreate(uint16_t t, uint64_t pool, uint64_t second, uint64_t* folder);
// Creates an unnamed type in the folder (owner: the folder again).
uint64_t srv_EnumTypeCreate(uint16_t t, uint64_t folder, uint64_t owner, uint64_t* type);
// Creates an unnamed value of a type, last of its values (owner: the type again).
uint64_t srv_EnumValueCreate(uint16_t t, uint64_t type, uint64_t owner, uint64_t* value);
// The enumeration type of that name (16 characters compared) in the owner's
// project: 0, or 21 (SRV_NOT_FOUND) with type 0.
uint64_t srv_EnumTypeIdGet(uint16_t t, const char* name, uint64_t owner, uint64_t* type);
// Display name of a type, display text of a value: 17 bytes.
uint64_t srv_EnumTextGet(uint16_t t, uint64_t object, char* text);
uint64_t srv_EnumTextUpdate(uint16_t t, uint64_t object, const char* text);
// 0x103E0 when another value of the value's type holds that numeric value.
#define SRV_ENUM_VALUE_TAKEN 0x103E0u
uint64_t srv_EnumValueCheck(uint16_t t, int32_t numeric, uint64_t value);
// Checks the pool's types: every value's notation and numeric value, and
// numeric values unique within each type (SRV_ENUM_VALUE_TAKEN); option 1 also
// refuses a type without values (RES_NO_ITEM).
uint64_t srv_EnumTypesCheck(uint16_t t, uint64_t pool, int32_t option);
// The control-strategy flag of a type (0 or 1).
uint64_t srv_ControlStrategyGet(uint16_t t, uint64_t type, int32_t* flag);
uint64_t srv_ControlStrategySet(uint16_t t, uint64_t type, int32_t flag);
int32_t srv_SelectEnumTypeWhereControlStategyIsTRUE(uint16_t t, uint64_t id);
int32_t srv_SelectEnumTypeWhereControlStategyIsFALSE(uint16_t t, uint64_t id);

// ---- Elements, texts and values ---------------------------------------------------
//
// Which values an owner has: an enumeration type its own, a value its type's,
// and an object bound to a type (parameter, parameter type, global variable,
// operand, equipment property type, control variable, EM parameter type) the
// values of the type its binding ("Y5_enum") names. An owner without binding
// answers SRV_UDA_NOT_FOUND (0x1028D). A type given (not 0) is used instead.
// Element kind 35 widens a look-up to the values of every type of the owner's
// (or the type's) project.

// The values an owner may take, one per call; the server keeps the cursor.
// elemKind 0 every value, 6 or 7 only the values of that notation. text gets
// the display text (17 bytes), value the numeric value. 36 at the end.
uint64_t srv_EnumValuesGet(uint16_t t, int32_t mode, uint64_t owner, int32_t elemKind, char* text, int32_t* value);

// The element walk kept in the caller's block: a vector of OutEnumElem with 26
// elements of inline room (grown in server memory to twice the needed count),
// then 356 bytes the server keeps its position in. MODE_FIRST collects the
// elements: with a type or an owner with values, those values (elemKind 0, 6 or
// 7 as above; elemKind OK_ENUM_TYPE instead lists the types of the owner's
// project); extra non-zero orders them by numeric value. 36 at the end.
#define SRV_ENUM_ITER_INLINE 26
#define SRV_ENUM_ITER_TAIL 356
typedef struct SrvEnumIterBlock {
  OutEnumElem* data;
  int32_t capacity;
  int32_t count;
  uint8_t allocator;
  OutEnumElem inlineRoom[SRV_ENUM_ITER_INLINE];
  uint8_t tail[SRV_ENUM_ITER_TAIL];
} SrvEnumIterBlock;
uint64_t srv_EnumElemsGet(uint16_t t, int32_t mode, uint64_t owner, int32_t elemKind, uint64_t type, void* block,
                          OutEnumElem* element, uint64_t* id, int32_t extra);

// The numeric value of the value whose display text (else name) is text;
// element gets the value. SRV_VALUE_SYNTAX when no value has that text.
// extra non-zero compares without regard to letter case.
uint64_t srv_EnumTextToValue(uint16_t t, uint64_t owner, int32_t elemKind, uint64_t type, const char* text,
                             int32_t* value, uint64_t* element, int32_t extra);
uint64_t srv_emEnumTextToValue(uint16_t t, uint64_t owner, const char* text, int32_t* value);
// The display text (else name) of the value with that numeric value (text: 17
// bytes); SRV_UDA_NOT_FOUND when there is none. extra non-zero gives the name.
uint64_t srv_EnumValueToText(uint16_t t, uint64_t owner, int32_t elemKind, uint64_t type, int32_t value, char* text,
                             uint64_t* element, int32_t extra);
uint64_t srv_emEnumValueToText(uint16_t t, uint64_t owner, int32_t value, char* text);
// The same for a value given in IEC notation (refusals as srv_IecToY5BinConvert).
uint64_t srv_EnumIecValueToText(uint16_t t, uint64_t owner, int32_t elemKind, uint64_t type, const char* iecValue,
                                char* text, int32_t extra);

// The object a connection source stands for: a parameter or parameter type
// itself, a global variable, control variable, runtime group or SFC chart body
// itself; 35 when it stands for none.
uint64_t srv_MasterObjectIdGet(uint16_t t, uint64_t object, uint64_t* master);

#ifdef __cplusplus
}
#endif
