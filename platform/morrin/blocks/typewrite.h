// Writing block types and their parameter types from the records a type update
// fills, adapting the blocks of a type to a changed type, and the services
// the type updates and identity checks ask (tasks of a type, alarm inputs,
// supplement texts, EDC behaviour).
//
// Where they live (beside blocks.h):
//   - the parameter types of a block type, and the members of a STRUCT data
//     type (OK_STRUCT_TYPE), are children over LK_TYPE_MEMBER in their order;
//     a structured parameter type names its STRUCT data type at +102;
//   - a named STRUCT data type is keyed by its name (KK_DATA_TYPE) under the
//     program; one made for a single parameter type is not keyed;
//   - a parameter type's address in the compiled block is its attributes
//     "Y5_address" and "Y5_bit"; its comment the attribute "comment";
//   - the tasks a block type runs in are children of the type's task folder,
//     which is the attribute "Y5_tasklist": the ids, in decimal, separated by
//     blanks.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <talvex/gl_types.h>
#include <talvex/typ.h>

#include "../runtime/tasks.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

// The header of a type as srv_BlockTypeUpdate takes it (469 bytes, zeroed by
// the caller before it is filled).
typedef struct BlockTypeSetRecord {
  char name[24];          // +0
  uint8_t pad0[4];
  int32_t typeClass;      // +28: 1 function block, 2 function
  uint8_t typeMc;         // +32: the type attribute "Y5_m_c"
  uint8_t pad1;
  uint8_t flag446;        // +34
  uint8_t flag444;        // +35
  uint8_t operatorFlag;   // +36
  uint8_t dataType;       // +37 (the Q2 header's data type)
  uint8_t pad2[16];
  char comment[80];       // +54
  int32_t flag465;        // +134
  char text8[8];          // +138
  uint8_t pad3[259];
  char text40[40];        // +405
  uint8_t pad4[24];
} BlockTypeSetRecord;

// The address of a type or parameter type (80 bytes, zeroed before each use).
typedef struct TypeAddressRecord {
  int32_t first;   // +0: header: flag444; parameter: byte address
  int32_t second;  // +4: header: resource number; parameter: bit
  int32_t third;   // +8: header: resource kind (1 FB, 2 FC, 3 SFB, 4 SFC; 0 none)
  uint8_t pad[68];
} TypeAddressRecord;

// A parameter type as srv_ParaTypeCreate and srv_ParaTypeUpdate take it (62
// bytes, zeroed by the caller before it is filled).
typedef struct ParaTypeSetRecord {
  char name[24];          // +0
  int32_t failSafeInput;  // +24
  int32_t paraClass;      // +28: 1 input, 2 output, 3 in/out
  int32_t dataType;       // +32
  uint8_t flag170;        // +36
  uint8_t flag171;        // +37
  uint8_t mc;             // +38: "Y5_m_c"
  uint8_t flag173;        // +39
  uint8_t pair[2];        // +40
  uint8_t flag176;        // +42
  uint8_t dynamic;        // +43: "Y5_dynamic"
  uint8_t pad0;
  uint8_t structFlag;     // +45: 1 for data type 43
  int16_t subType;        // +46: STRING length (data types 64 and 33)
  uint8_t pad1[6];
  uint64_t memberOwner;   // +54: the STRUCT data type of a structured parameter type
} ParaTypeSetRecord;

#pragma pack(pop)

#pragma pack(push, 4)

// What changed for one parameter type during a type update (356 bytes). The
// update keeps these in its change index, keyed by the parameter type's id.
typedef struct TypeChangeRecord {
  int32_t valueChanged;      // +0
  int32_t typeIncompatible;  // +4
  uint8_t pad0[12];
  char oldValue[256];        // +20
  uint8_t pad1[4];
  int32_t flag171Lost;       // +280
  int32_t flag170Lost;       // +284
  const char* removedTexts[4];  // +288: names of supplement texts now empty
  uint8_t pad2[48 - 4 * sizeof(void*)];
  int32_t removedTextCount;  // +336
  uint8_t pad3[16];
} TypeChangeRecord;

// The change index of a running type update as the server reads it: find
// answers 0 with found 1 and the record, or found 0.
typedef struct SrvChangeIndex {
  uint64_t (*find)(const struct SrvChangeIndex* self, uint64_t paraType, TypeChangeRecord* record, int32_t* found);
} SrvChangeIndex;

#define SRV_TASK_SLOTS 127
// The summary of a type update handed to srv_BlockTypeBlocksUpdate (21164
// bytes: the 4-byte pointer room at +28 holds a native pointer, later offsets
// move by 4).
typedef struct BlocksUpdateRecord {
  int32_t interfaceChanged;   // +0
  int32_t stampChanged;       // +4
  int32_t oldMcBlock;         // +8
  int32_t mcChanged;          // +12
  uint8_t pad0[4];
  int32_t alarmsChanged;      // +20
  int32_t edcChanged;         // +24
  const SrvChangeIndex* changeIndex;  // +28
  uint8_t newTasks[SRV_TASK_SLOTS][16];  // +36: task ids in the first 8 bytes
  uint8_t taskResult[2032];   // +2068: srv_BlockTypeTaskListUpdate; first 8 bytes the tasks detached
  uint8_t alarmInputs[17044]; // +4100: srv_AlarmInputsGet
  int32_t typeChanged;        // +21144
  uint8_t pad1[16];
} BlocksUpdateRecord;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(BlockTypeSetRecord) == 469 && offsetof(BlockTypeSetRecord, comment) == 54 &&
                  offsetof(BlockTypeSetRecord, flag465) == 134 && offsetof(BlockTypeSetRecord, text8) == 138 &&
                  offsetof(BlockTypeSetRecord, text40) == 405,
              "BlockTypeSetRecord layout");
static_assert(sizeof(TypeAddressRecord) == 80, "TypeAddressRecord is 80 bytes");
static_assert(sizeof(ParaTypeSetRecord) == 62 && offsetof(ParaTypeSetRecord, flag176) == 42 &&
                  offsetof(ParaTypeSetRecord, structFlag) == 45 && offsetof(ParaTypeSetRecord, subType) == 46 &&
                  offsetof(ParaTypeSetRecord, memberOwner) == 54,
              "ParaTypeSetRecord layout");
static_assert(sizeof(TypeChangeRecord) == 356 && offsetof(TypeChangeRecord, oldValue) == 20 &&
                  offsetof(TypeChangeRecord, flag171Lost) == 280 && offsetof(TypeChangeRecord, removedTexts) == 288 &&
                  offsetof(TypeChangeRecord, removedTextCount) == 336,
              "TypeChangeRecord layout");
static_assert(offsetof(BlocksUpdateRecord, changeIndex) == 28 && offsetof(BlocksUpdateRecord, newTasks) == 36 &&
                  offsetof(BlocksUpdateRecord, taskResult) == 2068 &&
                  offsetof(BlocksUpdateRecord, alarmInputs) == 4100 &&
                  offsetof(BlocksUpdateRecord, typeChanged) == 21144 && sizeof(BlocksUpdateRecord) == 21164,
              "BlocksUpdateRecord layout");
#endif

// Server answers of the type writers (values chosen by the server).
#define SRV_PARA_TYPE_CHANGED 145u        // srv_ParaTypeUpdate: something the blocks see changed
#define SRV_MULTI_PIN_FIXED 0x10226u      // a multi-pin parameter type (byte +173) cannot be made, changed or removed
#define SRV_TYPE_CLASS_IN_USE 0x10227u    // the type class cannot change while blocks of the type exist
#define SRV_TASK_ATTACHED 0x1028Eu        // the task is attached to the type already
#define SRV_NO_NUMBER 0x10044u            // srv_NumberFromNameExtract: no number after the prefix
#define SRV_STRUCT_EMPTY 0x100BFu         // a structure without members or without its closing entry
#define SRV_NOT_SFC_TYPE 0x2013Eu         // srv_SfcBlockTypeCopy: the source is no SFC type
#define SRV_NO_SUPPLEMENT 62u             // srv_SupplementAttrGet: the parameter type has no supplement texts

// Adds a parameter type to a block type or a STRUCT data type, placed after
// previous (the owner itself: first; 0: last). Data types: those of values.h,
// 33 (STRING[254]), 34, 35, 80 (no value) and 43 (record +54 names the
// STRUCT data type). Its value is the data type's default (srv_ValueSet sets
// another). Answers: 0; 0x1000A/0x1008D a name refused (24); 0x10020 the owner
// has a parameter type of that name at or before previous (one after it, which
// a type update replaces and deletes at its end, leaves the name free; look-ups
// by name find the first in order); RES_INVALID_VALUE a class or data type
// not handled, a STRING length outside 1..254, previous not a member of the
// owner; RES_TOO_MANY_PARA_TYPES past 8191.
uint64_t srv_ParaTypeCreate(uint16_t t, uint64_t owner, const ParaTypeSetRecord* record,
                            const TypeAddressRecord* address, uint64_t previous, uint64_t* paraType);
// Rewrites a parameter type from the record and moves it directly after
// previous (the owner itself: it keeps its place). a, b: 0. Answers 0; SRV_PARA_TYPE_CHANGED when its name,
// class, data type, STRING length, address, flags +170/+171/+173/+176, STRUCT
// type or place changed; SRV_MULTI_PIN_FIXED when byte +173 would change.
uint64_t srv_ParaTypeUpdate(uint16_t t, uint64_t paraType, const ParaTypeSetRecord* record,
                            const TypeAddressRecord* address, uint64_t previous, int32_t a, int32_t b);
// A parameter type of a block type or STRUCT data type by name (24
// characters, case-insensitive): 0, or 21. a, b, c: 0.
uint64_t srv_ParaTypeIdGet(uint16_t t, const char* name, uint64_t owner, int32_t a, int32_t b, uint64_t* paraType,
                           int32_t c);
// Rewrites the header of a block type: name (its key follows), type class,
// comment, the bytes +444, +446, +448, +465, the texts +200 and (in its author
// object) +914, "Y5_m_c", the resource (kind and number of the address
// record) and the family (0: none). flag: 1. Answers 0; SRV_TYPE_CLASS_IN_USE;
// 0x10020 another type of the program bears the new name.
uint64_t srv_BlockTypeUpdate(uint16_t t, uint64_t blockType, uint64_t family, const BlockTypeSetRecord* record,
                             const TypeAddressRecord* address, int32_t flag);
// Deletes the parameter types of a type after the parameter type after (the
// type: all). flag 0 or 1 as the callers pass it.
uint64_t srv_BlockTypeParaTypesDelete(uint16_t t, uint64_t blockType, uint64_t after, int32_t flag);
// Adapts every block of a type to it: each block gets one parameter per
// parameter type up to and including lastPlaced (the type: none), in the
// type's order; a parameter whose type stays keeps its value, connections and
// attributes, except that a change record with valueChanged or
// typeIncompatible resets its value to the type's when it still held the old
// value (typeIncompatible: always); parameters of types past lastPlaced go with
// their connections. a, b: 0. Each call adds a line to the server's log
// (control.h).
uint64_t srv_BlockTypeBlocksUpdate(uint16_t t, uint64_t blockType, const BlocksUpdateRecord* record,
                                   uint64_t lastPlaced, int32_t a, int32_t b);

// The EDC behaviour of a type: 1 when the type or one of its parameter types
// carries the attribute "Y5_EDC" with a value other than 0.
uint64_t srv_EDCBehaviourCheck(uint16_t t, uint64_t blockType, int32_t* behaviour);
// The alarm inputs of a type into buffer (17044 bytes): i32 count at 0, then
// the ids (u64, from 8) of its inputs whose byte +118 is set.
#define SRV_ALARM_INPUTS_SIZE 17044
uint64_t srv_AlarmInputsGet(uint16_t t, uint64_t blockType, void* buffer);
// Sets both alarm-modification stamps of a type (srv_AlarmModificationTimestampGet)
// to now. SRV_NO_ALARM_STAMP when the type has no FB or SFB resource.
uint64_t srv_AlarmModificationTimestampSet(uint16_t t, uint64_t blockType);
// The three process-value texts "Y5_event", "Y5_qc", "Y5_ts" of a parameter
// type (255 bytes each; "false" when it has none).
uint64_t srv_PvUdasGet(uint16_t t, uint64_t paraType, char* event, char* qc, char* ts);
// The supplement texts of a parameter type (or of a parameter: its type's)
// into buffer (SRV_SUPPLEMENT_SIZE bytes, zeroed first): four slots of 28
// bytes for the attributes "Y5_string_0" (at 0), "Y5_string_1" (28),
// "Y5_shortcut" (56) and "Y5_unit" (84), each an int32 presence word (nonzero
// while the attribute exists) and at +8 of the slot its first 19 characters;
// the comment at 116 (80); the whole texts of "Y5_string_0" at 196 (80),
// "Y5_string_1" at 276 (80), "Y5_unit" at 356 (40) and "Y5_shortcut" at 396
// (40). Answers 0, or SRV_NO_SUPPLEMENT (all empty).
#define SRV_SUPPLEMENT_SIZE 464
#define SRV_SUPPLEMENT_SLOT_STRING0 0
#define SRV_SUPPLEMENT_SLOT_STRING1 28
#define SRV_SUPPLEMENT_SLOT_SHORTCUT 56
#define SRV_SUPPLEMENT_SLOT_UNIT 84
#define SRV_SUPPLEMENT_SLOT_TEXT 8
#define SRV_SUPPLEMENT_COMMENT 116
#define SRV_SUPPLEMENT_STRING0 196
#define SRV_SUPPLEMENT_STRING1 276
#define SRV_SUPPLEMENT_UNIT 356
#define SRV_SUPPLEMENT_SHORTCUT 396
uint64_t srv_SupplementAttrGet(uint16_t t, uint64_t object, void* buffer);
// The operator level of a parameter type (its attribute "Y5_oplevel", 0 when
// it has none).
uint64_t srv_ParaOP_LevelGet(uint16_t t, uint64_t paraType, int32_t* level);
// The number after a prefix ("OB35" with "OB": 35). Answers 0; SRV_NO_NUMBER.
uint64_t srv_NumberFromNameExtract(uint16_t t, const char* name, const char* prefix, uint16_t* number);

// ---- Tasks of a block type ----------------------------------------------------
// Attaches the task of the program named name (22 characters; a name "OB<n>"
// also finds the task mapped onto OB n) to the type. Answers 0; SRV_TASK_ATTACHED
// (task is set either way); 21 no such task.
uint64_t srv_TasklistObjectSet(uint16_t t, uint64_t blockType, const char* name, uint64_t* task);
// Detaches every task of the type that is not in tasks (SRV_TASK_SLOTS slots of
// 16 bytes, ids in the first 8, 0 ends); result (2032 bytes) gets the number
// detached (u64 at 0) and their ids from 8.
uint64_t srv_BlockTypeTaskListUpdate(uint16_t t, uint64_t blockType, const void* tasks, void* result);
// The tasks of a type one per call: srv_BlockTypeAsTasksGet (runtime/tasks.h).
// Periodic tasks: a sample time (as_task +494) above 0.
int32_t srv_FilterPeriodicAsTasks(uint16_t t, uint64_t task);
uint64_t srv_SelectPeriodicAsTasks(uint16_t t, uint64_t task, int32_t* periodic);

// ---- Creation from a type-interface list ------------------------------------
// A block type made from a list (header, parameters placed inputs, in/outs,
// outputs, each in list order, with values in the list's notation, comments,
// structures, attributes, tasks, stamp and version) in the program of a CPU,
// under the family the record names (made when missing; an empty name: none).
// Answers 0; RES_EXISTS a type or parameter of that name exists; 0x1000A,
// 0x1008D a name refused; 0x100CE, 0x1000D, 0x10258 a value refused (and data
// types 42, 58); 0x100CF a STRING length of 0 or above 254; SRV_STRUCT_EMPTY a
// structure without members or end; RES_TASK_TWICE; 21 an unknown task.
uint64_t srv_Y5BlockTypeCreate(uint16_t t, uint64_t cpu, const OutFamily* family, TypeInterfaceEntry* list,
                               uint64_t* type);
uint64_t srv_Y5BlockTypeCreateV6_0(uint16_t t, uint64_t cpu, const OutFamily* family, TypeInterfaceEntry* list,
                                   uint64_t* type, int32_t flag);
uint64_t srv_Q2BlockTypeCreate(uint16_t t, uint64_t cpu, const OutFamily* family, Q2TypeInterfaceEntry* list,
                               uint64_t* type);
// A STRUCT data type made from the entries of a structure (*cursor on its
// begin entry, data type 43; members up to the closing entry, data type 44),
// *cursor moved to the closing entry. flag 0: keyed by the begin entry's name
// under the program (RES_EXISTS when taken); 1: a data type of one parameter.
uint64_t srv_Y5DataTypeCreate(uint16_t t, uint64_t cpu, int32_t flag, TypeInterfaceEntry** cursor, uint64_t* owner);
uint64_t srv_Q2DataTypeCreate(uint16_t t, uint64_t cpu, int32_t flag, Q2TypeInterfaceEntry** cursor, uint64_t* owner);
// Named STRUCT data types from a structure's entries (list on its begin entry).
uint64_t srv_Y5StructDataTypeCreate(uint16_t t, uint64_t cpu, TypeInterfaceEntry* list, uint64_t* structType);
uint64_t srv_Y5StructDataTypeCreateV6_0(uint16_t t, uint64_t cpu, TypeInterfaceEntry* list, uint64_t* structType);
uint64_t srv_Q2StructDataTypeCreate(uint16_t t, uint64_t cpu, Q2TypeInterfaceEntry* list, uint64_t* structType);
// Copies an SFC type (BlockTypeRecord +183 is 1) with its parameter types into
// the program of target (a CPU). Answers 0; RES_EXISTS the name is taken there;
// SRV_NOT_SFC_TYPE.
uint64_t srv_SfcBlockTypeCopy(uint16_t t, uint64_t target, uint64_t source, int32_t option);
// Keys the blocks of a type by its current name again (after a rename). flag: 0.
uint64_t srv_BlockTypeRenaming(uint16_t t, uint64_t blockType, int32_t flag);
// The server's own update: *type (0: the type the header names) is made anew
// from the list under its name, its blocks move onto the new type (parameters
// of the same name keep their values) and the old type goes; *type gets the
// new id. a, b: 4, 0. Answers as srv_Y5BlockTypeCreate, and RES_TYPE_NOT_FOUND.
uint64_t srv_Y5BlockTypeUpdate(uint16_t t, uint64_t cpu, const OutFamily* family, TypeInterfaceEntry* list,
                               int32_t a, int32_t b, uint64_t* type);

// ---- User-defined attributes against a type-interface list -----------------
// The attributes compared are an object's user-defined attributes except those
// the type updates keep ("Y5_blockview", "Y5_m_c", "Y5_tasklist", "Y5_param",
// "Y5_link", "Y5_visible", "Y5_dynamic", "Y5_a_type"); the list's are the UDA
// entries (kind 9) that follow one another. A difference in "Y5_event",
// "Y5_qc" or "Y5_ts" is of severity 2 (operator-control data), any other of 1;
// a state is raised to a severity (1 only while it is 0).
// The UDA entries after entry against the attributes of object (0: none).
uint64_t srv_Y5BlockParaTypeUdasIdentityCheck(uint16_t t, uint64_t object, const TypeInterfaceEntry* entry,
                                              int32_t* state);
// Whether stored (a parameter type) has attributes to compare: pending 1 when
// it has any, severity 2 when one of them is a process-value text, else 1 (0
// with none). type: the block type or STRUCT data type it belongs to.
uint64_t srv_Y5BlockParaTypeUdaExistCheck(uint16_t t, uint64_t type, uint64_t stored,
                                          const TypeInterfaceEntryV8_1* entry, int32_t* pending, int32_t* severity);
// The UDA entries from *cursor on against the attributes of previous (the type
// or a parameter type of it); *cursor is moved to the first entry after them.
uint64_t srv_Y5BlockParaTypeUdasIdentityCheckV6_0(uint16_t t, uint64_t type, uint64_t previous,
                                                  TypeInterfaceEntryV8_1** cursor, int32_t* state);

#ifdef __cplusplus
}
#endif
