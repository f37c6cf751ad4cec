// What the IEC view's writers create and remove beside block types: STRUCT
// data types made from element lists, families, global variables and tasks,
// a block type's family, and the program's global run-sequence pointer.
//
// Where they live:
//   - a STRUCT data type (OK_STRUCT_TYPE) is owned by a program or a CPU and
//     keyed there by a name the server gives it (KK_DATA_TYPE); the key
//     entry's data holds the element count at byte 12 and the sum of the
//     elements' data type codes at 13..16, as the writers store them. It is
//     never a child over LK_TYPE_MEMBER of its owner (the program's families
//     hang there);
//   - a global variable (OK_GLOBAL_VAR) is owned by its program and keyed there
//     by its symbol (KK_GLOBAL_VAR);
//   - a task (OK_AS_TASK) is a child of its program over LK_RUN_SEQ.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The record of srv_DataTypeCreate (415 bytes; byte 104 is 1 as the callers
// set it, every other byte 0).
#define SRV_DATA_TYPE_RECORD_SIZE 415
// The key entry of a STRUCT data type: its data (TMS_KEY_DATA bytes) as
// tms_KeyFind reads it and tms_KeyUpdate writes it.
#define SRV_DATA_TYPE_KEY_COUNT 12
#define SRV_DATA_TYPE_KEY_SUM 13

// Creates a STRUCT data type under owner (a program or a CPU) with a new name
// "STRUCT_<n>" and its key entry; dataType gets its id. Answers 0;
// RES_WRONG_KIND for another owner; RES_INVALID_VALUE a record whose byte 104
// is not 1.
uint64_t srv_DataTypeCreate(uint16_t t, uint64_t owner, const void* record, uint64_t* dataType);

// Deletes a family of a program; its block types must have left it before
// (SRV_FAMILY_NOT_EMPTY otherwise). RES_WRONG_KIND for another object.
#define SRV_FAMILY_NOT_EMPTY 0x1000Cu
uint64_t srv_FamilyDelete(uint16_t t, uint64_t family);
// Puts a block type under a family of its program (0: under none), as
// srv_BlockTypeFamilySet; extra 0 or 1 (1: the type's family is set only when
// it has none yet, else RES_INVALID_VALUE). Other values: RES_INVALID_VALUE.
uint64_t srv_BlockTypeToFamilyAssign(uint16_t t, uint64_t blockType, uint64_t family, int32_t extra);

// The record of srv_GlobalVarCreate (142 bytes): the symbol (49) at 0, the
// comment (80) at 49, u16 data type at 129, u16 length at 131, u8 name-check
// flag at 133.
#define SRV_GLOBAL_VAR_RECORD_SIZE 142
#define SRV_GLOBAL_VAR_RECORD_COMMENT 49
#define SRV_GLOBAL_VAR_RECORD_TYPE 129
#define SRV_GLOBAL_VAR_RECORD_LENGTH 131
#define SRV_GLOBAL_VAR_RECORD_FLAG 133
#define SRV_GLOBAL_VAR_NAME_REFUSED 0x1025Fu  // a symbol the server will not create
// Creates a global variable in the program of scope (a program, a CPU or an
// object of the program). Answers 0; SRV_NAME_IN_USE the symbol exists;
// SRV_GLOBAL_VAR_NAME_REFUSED an empty symbol or one with a blank.
uint64_t srv_GlobalVarCreate(uint16_t t, uint64_t scope, const void* record, uint64_t* variable);
// Deletes a global variable; it must have no connection left (SRV_ITEM_CONNECTED).
uint64_t srv_GlobalVarDelete(uint16_t t, uint64_t variable);

// Tasks are made by srv_AsTaskCreate (task_create.h).

// The program's global run-sequence pointer as srv_RunSeqPtrGet keeps it: the
// container and the object to follow. SRV_RUN_NO_POINTER when none is set.
uint64_t srv_GlobalRunSeqPtrGet(uint16_t t, uint64_t program, uint64_t* container, uint64_t* object);
// Sets the pointer to the program's first task (its end).
// RES_NOT_AS_TASK when the program has no task.
uint64_t srv_GlobalRunSeqPtrInit(uint16_t t, uint64_t program);

#ifdef __cplusplus
}
#endif
