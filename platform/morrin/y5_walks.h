// What the generator's walks over a Y5 program ask of the server: the filters
// and number-area selections of the DB and FC key walks, the count of altered
// blocks, the pool DB of an SFC type that a pool DB stands for.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Filters over OK_Y5_DB records (non-zero: take the DB). A chain DB is the DB
// of an SFC sequence (DB kind 1); a deleted DB carries origin 3 (+80).
int32_t srv_FilterY5ChainDbsAndDeletedY5Dbs(uint16_t t, uint64_t id);

// Number areas: the range (first..last, both included) the next selections
// compare with. A block is a system block when its origin byte (DB +80, FC
// +81) is SRV_Y5_ORIGIN_SYSTEM.
#define SRV_Y5_ORIGIN_SYSTEM 1
#define SRV_Y5_ORIGIN_DELETED 3
uint64_t srv_SetRangeOfY5DbNumbersForSelection(uint16_t t, uint16_t first, uint16_t last);
uint64_t srv_SetRangeOfY5FcNumbersForSelection(uint16_t t, uint16_t first, uint16_t last);
// System DBs (not deleted) whose number lies in the DB range.
int32_t srv_SelectSystemY5DbsInUserArea(uint16_t t, uint64_t id);
// System FCs / user FCs whose number lies in the FC range.
int32_t srv_SelectSystemY5FcsInUserArea(uint16_t t, uint64_t id);
int32_t srv_SelectUserY5FcsInSystemArea(uint16_t t, uint64_t id);

// The number of blocks in the difference tables of the transaction.
// SRV_NO_DIFFERENCE_TABLES without tables.
uint64_t srv_NumberAlteredY5BlocksGet(uint16_t t, int32_t* count);

// The pool DB of an SFC type that a pool DB (kind 2) stands for: the DB that
// the pool object named at +50 is tied to over ILK_POOL; 0 when there is none.
// RES_NOT_FOUND for an id that is not a DB.
uint64_t srv_CorrespondingY5SfcTypePoolDbDetermine(uint16_t t, uint64_t db, uint64_t* poolDb);

// ---- Resources --------------------------------------------------------------
//
// Where an object lives in the compiled Y5 program, in a record of
// SRV_Y5_RESOURCE_SIZE bytes of the caller (zeroed first). The head field +0
// (i32) is 0 for the forms below; form at +264 (i32), data type code at +268
// (i32).
//   Form 1, an object a DB element is configured for (a parameter): +272 u64
//     the object, +280 u16 the DB number, +282 u8 the byte size (0 for a bit),
//     +284 u16 the byte offset (the element's position), +286 u8 the bit,
//     +287 the object's name (24 bytes).
//   Form 0, a symbol of the program (a global variable that names no DB
//     element, or the program): +272 the symbol (256 bytes), +544 i32 the
//     data type's length, +552 its "address" attribute (256 bytes); the
//     fields +548, +812, +820 (u16), +824 and the words +828..+875 are 0.
//   Form 2, an object compiled into Y5 blocks (a task, runtime group, SFC
//     body, block with its DB): +272 and +274 u16 the numbers of its first
//     two compiled blocks (0: none).
// SRV_NO_Y5_RESOURCE when the object has no resource. flag: 1 from every caller.
#define SRV_Y5_RESOURCE_SIZE 880
#define SRV_NO_Y5_RESOURCE 99u
uint64_t srv_Y5ResourceGet(uint16_t t, uint64_t object, void* record, int32_t flag);

#ifdef __cplusplus
}
#endif
