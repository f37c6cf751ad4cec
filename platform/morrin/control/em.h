// Equipment-module data of block types: the EM type of a block type, its
// ordered EM parameter types, their values for the block type and for single
// blocks, and the block-type parameters bound to them.
//
// Where they live:
//   - the EM type (OK_EM_TYPE) is owned by its block type and tied to it by
//     the inverse link ILK_EM_TYPE_BLOCK_TYPE; one per block type at most. Its
//     record keeps the default control-strategy number and the contact
//     block-type names;
//   - an EM parameter type (OK_EM_PARA_TYPE) is owned by the EM type and a
//     child of it over LK_EM_PARA_TYPE; its place there is its position (1 the
//     first). Its stored record is the EmParaTypeSrvRecord below (bytes 0 to
//     511, the kind at 0) followed by the values of the block type
//     (EmParaValuesSrvRecord at SRV_EM_VALUES_AT) and the display text;
//   - a binding object (OK_EM_BINDING) is a child of the EM parameter type
//     over LK_EM_BLOCK_PARA and tied by ILK_EM_BLOCK_PARA to the block-type
//     parameter type that carries one value of it on every block; its record
//     keeps the value's role (1 value text 1, 2 value text 2, 3 value text 3);
//   - the values a block carries of its own beyond its bound parameters
//     (OK_EM_BLOCK_VALUES) are children of the block over LK_EM_BLOCK_PARA,
//     one per EM parameter type that the block changed.
//
// The bound parameters of a setpoint or EM parameter: value text 1 always,
// value texts 2 and 3 for the data types that carry them (INT, DINT, REAL,
// PI, PO, TKEY, SOURCE, DEST, VIA; setpoints only). Their names are text24
// (or, without it, the first 20 characters of the name), with "_LO" and "_HI"
// for value texts 2 and 3; the data type follows the EM data type (BOOL,
// INT, DINT, REAL; STRING for STRING, SOURCE, DEST and VIA; DINT for PI, PO
// and TKEY). A timer binds value text 1 as a STRING; a block binds one STRING
// parameter that holds its block-type name.
//
// Values of a block: value texts 1 to 3 are those of its bound parameters
// (chart notation); the short text, the enumeration name, the BOOL texts and
// the control-strategy mask are the block's own where it changed them (their
// state then reads 2) and the block type's otherwise.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Sizes of the wire records.
#define SRV_EM_PARA_TYPE_RECORD_SIZE 512
#define SRV_EM_VALUES_SIZE 2752
#define SRV_EM_UPDATE_RECORD_SIZE 224
#define SRV_EM_RENAME_RECORD_SIZE 54
#define SRV_EM_VALUES_AT 512     // the block type's values in the stored record
#define SRV_EM_DISPLAY_AT 3264   // the display text (24 characters) in the stored record
#define SRV_EM_CONTROL_STRATEGIES_MAX 32

// Answers of this family (refusals of the checks and changes).
#define SRV_EM_NAME_IN_USE 0x10003u        // another parameter type of the EM type bears the name
#define SRV_EM_NAME_REFUSED 0x1000Au       // an empty name or one with a forbidden character
#define SRV_EM_NAME_TOO_LONG 0x1008Du      // a name longer than 50 characters
#define SRV_EM_WRONG_POSITION 0x100CAu     // a position that is no parameter type of this EM type
#define SRV_EM_BLOCK_CHANGE 0x100C5u       // a type-level field asked for a single block
#define SRV_EM_DATA_TYPE 0x10071u          // a data type outside the kind's range
#define SRV_EM_NO_VALUES 80u               // the parameter type has no values
#define SRV_EM_TEXT_NUMBER_IN_USE 0x103EAu // another OP or position text has that number
#define SRV_EM_VALUE_REFUSED 0x103EBu      // a value text that is no value of the data type
#define SRV_EM_ENUM_UNKNOWN 0x103ECu       // an enumeration name that names no enumeration
#define SRV_EM_TOO_MANY_STRATEGIES 0x103F1u  // an EM type holds 32 control strategies at most
#define SRV_EM_NO_PARA_NAME 0x103F2u       // no text24: the bound parameters take the name
#define SRV_EM_PARA_NAME_IN_USE 0x103F6u   // the block type has a parameter of a bound name
#define SRV_EM_MASK_OUTSIDE 0x103FCu       // a block's mask outside the block type's mask
#define SRV_EM_WRONG_KIND 0x103FEu         // a kind byte outside 1 to 10
#define SRV_EM_NOT_SETPOINT 0x100CFu       // a control-strategy assignment of a non-setpoint
#define SRV_EM_NO_EM_TYPE 36u              // the block type has no EM type; end of a walk
#define SRV_EM_CONTACT_END 30u             // end of the contact block types
#define SRV_EM_CONTACT_UNKNOWN 0x10046u    // a contact block-type name that names no block type

// The EM type of a block type: 0, or 36 when it has none.
uint64_t srv_emTypeGet(uint16_t t, const uint64_t* blockType, uint64_t* emType);
// Makes the EM type of a block type (RES_INVALID_VALUE when it has one).
uint64_t srv_emTypeCreate(uint16_t t, const uint64_t* blockType, uint64_t* emType);
// Deletes an EM type with everything below it. flag: 0.
uint64_t srv_emTypeDelete(uint16_t t, uint64_t emType, int32_t flag);

// The next parameter type of an EM type in position order that the filter
// admits: 1 control strategies, 2 setpoints, 3 to 6 EM parameters of that
// kind, 7 timers, 8 OP texts, 9 position texts, 10 blocks, 11 setpoints and
// EM parameters, 256 every kind. cursor: 16 bytes of the caller. 36 at the end.
uint64_t srv_emParaTypesGet(uint16_t t, int32_t mode, void* cursor, int32_t filter, const uint64_t* emType,
                            uint64_t* paraType);
// The position of a parameter type in its EM type (1 the first).
uint64_t srv_emParaTypePositionGet(uint16_t t, const uint64_t* paraType, uint16_t* position);
// The EmParaTypeSrvRecord of a parameter type (512 bytes).
uint64_t srv_emParaTypeGet(uint16_t t, const uint64_t* paraType, void* record);
// The values (EmParaValuesSrvRecord) of a parameter type for container 0 or a
// block type (the block type's values) or a block (the block's). 80 when the
// parameter type keeps no values (control strategies, OP and position texts).
uint64_t srv_emParaValuesGet(uint16_t t, uint64_t container, uint64_t paraType, const void* record, void* values);
// The display text of a parameter type (25 bytes).
uint64_t srv_emParaTypeTextGet(uint16_t t, uint64_t paraType, char* text);
uint64_t srv_emParaTypeTextUpdate(uint16_t t, uint64_t paraType, const char* text);

// Creates a parameter type in an EM type from an EmParaTypeSrvRecord, placed
// after position (0: at the end; a parameter type of the EM type). count gets
// the number of control strategies of the EM type after the creation. The
// check tests the same and creates nothing; its EM type may be 0 (none yet).
// reserved: 0. Answers: 0; SRV_EM_NAME_REFUSED, SRV_EM_NAME_TOO_LONG,
// SRV_EM_NAME_IN_USE, SRV_EM_WRONG_POSITION, SRV_EM_WRONG_KIND,
// SRV_EM_TOO_MANY_STRATEGIES, SRV_EM_TEXT_NUMBER_IN_USE, SRV_EM_DATA_TYPE,
// SRV_EM_NO_PARA_NAME (nothing created).
uint64_t srv_emParaTypeCreateCheck(uint16_t t, const uint64_t* emType, const void* record, const uint64_t* position,
                                   uint64_t* paraType, int32_t* count);
uint64_t srv_emParaTypeCreate(uint16_t t, const uint64_t* emType, const void* record, const uint64_t* position,
                              int32_t reserved, uint64_t* paraType, int32_t* count);
// Stores the values of a new parameter type and makes its bound block-type
// parameters (each block of the type gets them). The check tests the values
// and the names (paraType may then be 0). Answers: 0; SRV_EM_VALUE_REFUSED,
// SRV_EM_ENUM_UNKNOWN, SRV_EM_PARA_NAME_IN_USE, SRV_EM_DATA_TYPE.
uint64_t srv_emBlockTypeParasCreateCheck(uint16_t t, const uint64_t* blockType, const uint64_t* paraType,
                                         const void* record, const void* values);
uint64_t srv_emBlockTypeParasCreate(uint16_t t, const uint64_t* blockType, const uint64_t* emType,
                                    const uint64_t* paraType, const void* record, const void* values);

// Changes a parameter type from an EmParaTypeUpdateSrvRecord (its given
// fields) and the values record (its given fields and request codes) for a
// container (0, a block type: the type; a block: that block's own values).
// record (512 bytes) gets the parameter type's record after the change.
// Answers: 0; SRV_EM_BLOCK_CHANGE a type-level field for a block;
// SRV_EM_DATA_TYPE; SRV_EM_TEXT_NUMBER_IN_USE; SRV_EM_WRONG_KIND a kind other
// than the stored one; SRV_EM_MASK_OUTSIDE; SRV_EM_VALUE_REFUSED.
uint64_t srv_emParaTypeUpdateCheck(uint16_t t, uint64_t container, const uint64_t* paraType, const void* change,
                                   const void* values, void* record);
uint64_t srv_emParaTypeUpdate(uint16_t t, uint64_t container, const uint64_t* paraType, const void* change,
                              const void* values, void* record);
// Brings the bound parameters in line with the values record: for a block
// its bound parameters' values; for the block type the parameter types'
// values, data types (a changed EM data type) and the set of bound
// parameters. oldDataType: the data type before a change, or 0.
uint64_t srv_emBlockTypeParasUpdateCheck(uint16_t t, const uint64_t* container, const uint64_t* paraType,
                                         const void* change, const void* values, int32_t oldDataType);
uint64_t srv_emBlockTypeParasUpdate(uint16_t t, const uint64_t* container, const uint64_t* paraType,
                                    const void* record, const void* values);
// Rebinds a block parameter type to another block type: its bound parameter
// holds that block type's name; text24 renames the bound parameter.
uint64_t srv_emBlockTypeUpdateCheck(uint16_t t, const uint64_t* paraType, const uint64_t* blockType,
                                    const char* oldText24, const char* newText24);
uint64_t srv_emBlockTypeUpdate(uint16_t t, const uint64_t* paraType, const uint64_t* blockType,
                               const char* oldText24, const char* newText24);
// Removes the bound parameters of a parameter type (and their parameters on the blocks).
uint64_t srv_emBlockTypeParasDelete(uint16_t t, const uint64_t* paraType);

// Entry texts of a BOOL parameter type (index 0 FALSE, 1 TRUE; 16 characters).
uint64_t srv_emEnumSet(uint16_t t, uint64_t paraType, const void* record, int32_t index, const char* text);
uint64_t srv_emEnumRemove(uint16_t t, uint64_t paraType, const void* record, int32_t index);
// The entries of the enumeration a parameter type names (its values' name),
// one per call: 0, or 36 at the end.
uint64_t srv_emEnumGet(uint16_t t, int32_t mode, uint64_t paraType, const void* record, const void* values,
                       int32_t* value, char* text);
// The BOOL entry text of index (0 or 1): 0, or 36 past them.
uint64_t srv_emBoolEnumGet(uint16_t t, uint64_t paraType, const void* record, int32_t index, char* text);

// The role of a bound parameter named in a 54-byte name record (its first 25
// bytes): 4 value text 1, 2 value text 2, 3 value text 3, 0 not bound.
typedef struct SrvEmNameRecord {
  char name[25];
  uint8_t rest[29];
} SrvEmNameRecord;
uint64_t srv_emBlockParaSpecGet(uint16_t t, uint64_t paraType, SrvEmNameRecord name, int32_t* answer);

// The default control-strategy number of a block type or block (a block
// without its own: its block type's). 0: none.
uint64_t srv_emDefaultCSGet(uint16_t t, uint64_t object, int32_t* number);
uint64_t srv_emDefaultCSSet(uint16_t t, uint64_t object, int32_t number);
// The setpoints and EM parameters valid for the control strategies of mask,
// one per call: setpoint (may be null) gets the next one; kinds 0 setpoints
// and EM parameters, 2 setpoints only. 36 at the end.
uint64_t srv_emCSSetpointsGet(uint16_t t, int32_t mode, void* cursor, uint64_t* setpoint, const uint64_t* strategy,
                              uint32_t mask, int32_t kinds);
// Makes a setpoint or EM parameter valid (value 1) or not (0) for a control
// strategy, for a block type or one block. SRV_EM_NOT_SETPOINT for another kind.
uint64_t srv_emCSSetpointSet(uint16_t t, const uint64_t* object, const uint64_t* strategy, const uint64_t* setpoint,
                             int32_t value);
// Contact block types of an EM type, one name per call (selector 0: all): 0,
// SRV_EM_CONTACT_UNKNOWN for a name that names no block type of the program,
// SRV_EM_CONTACT_END at the end. cursor: 16 bytes.
uint64_t srv_emContactBlockTypesGet(uint16_t t, int32_t mode, void* cursor, const uint64_t* emType, int32_t selector,
                                    char* name);
// Adds a contact block-type name (24 characters) to the EM type of a block
// type, block or EM type; a name held already is removed instead.
uint64_t srv_emContactBlockTypeUpdate(uint16_t t, uint64_t object, const char* name);

// Renames a parameter type (the name at the front of the rename record).
uint64_t srv_emParaTypeRename(uint16_t t, int32_t checkOnly, const void* record, const uint64_t* paraType);
// Moves a parameter type after position (a parameter type of its EM type)
// or, for 0 or the EM type, to the front. SRV_EM_WRONG_POSITION for a
// position of another EM type or the parameter type itself.
uint64_t srv_emParaTypeMove(uint16_t t, int32_t checkOnly, const uint64_t* paraType, const uint64_t* position);
// Deletes a parameter type with its bindings, bound parameters and the
// blocks' own values. a, b: 1.
uint64_t srv_emParaTypeDeepDelete(uint16_t t, const uint64_t* emType, const uint64_t* paraType, int32_t a, int32_t b);
uint64_t srv_emParaTypeDeepDeleteCheck(uint16_t t, const uint64_t* emType, const uint64_t* paraType);
// A prefix for new parameter types (width characters at most) in buffer (25
// bytes): the text given, else the block type's name, made unique among the
// parameter names of the block type by a number. emType 0: the text's own.
uint64_t srv_emPrefixGenerate(uint16_t t, uint64_t emType, uint16_t width, char* buffer);

// The EM parameter types behind block parameters. A parameter carries the EM
// parameter type whose first value (value text 1) its parameter type is bound
// to; the further values of a setpoint (_LO, _HI) carry none of their own.
#define SRV_EM_PARA_NONE 36u             // the parameter carries no EM parameter type
#define SRV_EM_VAR_TYPE_NAME_SIZE 19     // a kind's name with its terminator
// Takes the parameters (OK_PARA) that carry an EM parameter type.
int32_t srv_SelectParasWithEmParaType(uint16_t t, uint64_t id);
// The EM parameter type a parameter carries (its first value; SRV_EM_PARA_NONE
// when none), or that a block-type parameter type is bound to over its binding
// object (TMS_INVERSE_NONE, 35, when bound to none); RES_WRONG_KIND for another
// object.
uint64_t srv_ParaEmParaTypeIdGet(uint16_t t, uint64_t para, uint64_t* emParaType);
// Takes EM parameter types that are no blocks (kind EPK_BLOCK); skips other
// objects.
int32_t srv_FilterEmBlocks(uint16_t t, uint64_t id);
// Takes EM parameter types of the kinds with an EM data type: setpoints and
// the four EM parameter kinds (EPK_SETPOINT to EPK_EM_PARAMETER_LAST); skips
// other kinds and objects.
int32_t srv_FilterEmVartypeCommon(uint16_t t, uint64_t id);
// The name of an EM parameter type's kind byte 1 to 10 (SRV_EM_VAR_TYPE_NAME_SIZE
// bytes, zero-padded): "CONTROL_STRATEGY", "SETPOINT", "EM_PARAMETER_1" to
// "EM_PARAMETER_4", "TIMER", "OP_TEXT", "POSITION_TEXT", "BLOCK";
// RES_INVALID_VALUE for other codes.
uint64_t srv_EmVarTypeConvertToString(uint16_t t, int32_t code, char* name);

#ifdef __cplusplus
}

#include "../../records/record_access.h"

// Field offsets of the wire records.
namespace talvex::rec {
namespace em_values {  // EmParaValuesSrvRecord
constexpr Text valueText(int i) { return Text{static_cast<std::size_t>(264 * (i - 1)), 256}; }  // i 1..8
constexpr I32 valueGiven(int i) { return I32{static_cast<std::size_t>(264 * (i - 1) + 260)}; }
inline constexpr Text maskText{2112, 256};
inline constexpr I32 maskPresent{2372};
inline constexpr Text shortText{2376, 16};
inline constexpr I32 shortState{2396};
inline constexpr I32 flagA{2400};
inline constexpr I32 flagAPresent{2404};
inline constexpr Text enumName{2408, 255};
inline constexpr I32 enumState{2664};
inline constexpr Text boolText1{2668, 16};
inline constexpr I32 bool1State{2688};
inline constexpr Text boolText2{2692, 16};
inline constexpr I32 bool2State{2712};
inline constexpr U16 stringNumber{2716};
inline constexpr I32 stringGiven{2720};
inline constexpr I32 flagD{2740};
inline constexpr I32 flagDGiven{2744};
static_assert(flagDGiven.end() <= SRV_EM_VALUES_SIZE);
}  // namespace em_values
namespace em_update {  // EmParaTypeUpdateSrvRecord
inline constexpr I32 kind{0};
inline constexpr Text comment{4, 80};
inline constexpr I32 commentGiven{88};
inline constexpr I32 dataType{92};
inline constexpr I32 dataTypeGiven{96};
inline constexpr Text text24{100, 24};
inline constexpr I32 text24Given{128};
inline constexpr Text blockTypeName{132, 24};
inline constexpr U8 blockTypeNameGiven{157};
inline constexpr Text displayText{158, 24};
inline constexpr U8 displayGiven{183};
inline constexpr U16 realNumber{184};
inline constexpr I32 realNumberGiven{188};
inline constexpr U16 flags{192};
inline constexpr I32 flagsGiven{196};
inline constexpr I32 kindNumber{200};
inline constexpr I32 kindNumberGiven{204};
inline constexpr I32 numberA{208};
inline constexpr I32 numberAGiven{212};
inline constexpr I32 numberB{216};
inline constexpr I32 numberBGiven{220};
static_assert(numberBGiven.end() == SRV_EM_UPDATE_RECORD_SIZE);
}  // namespace em_update
}  // namespace talvex::rec
#endif
