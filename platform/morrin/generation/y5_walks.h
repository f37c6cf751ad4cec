// What the generator's walks over a Y5 program ask of the server: the filters
// and number-area selections of the DB and FC key walks, the count of altered
// blocks, the pool DB of an SFC type that a pool DB stands for.
#pragma once

#include <stdint.h>

#include "../core/y5_blocks.h"  // SRV_NO_Y5_RESOURCE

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
// (i32) is 0 when the server gives a usable address; 1 when it gives none (the
// object's DB element lies in a DB marked deleted, origin
// SRV_Y5_ORIGIN_DELETED), with the reason as text at +4 (at most 256
// characters, NUL-terminated) and the form fields of that element as below.
// Form at +264 (i32), data type code at +268 (i32). The additional value of
// every form is the object's attribute "Y5_additional" (0 without it).
//   Form 0, an operand of the program: a global variable that names no DB
//     element, or the program. +272 the symbol (256 bytes), +536 u64 the
//     operand object (OK_Y5_OPERAND held by the object, 0 when it has none),
//     +544 i32 the data type's length, +552 its "address" attribute (256
//     bytes); for an operand of area 4 the address inside its DB: +864 i32
//     data type (the operand's u16 at +90), +868 u8 length (+92), +870 u16
//     offset (+93), +872 u8 bit (+95); +876 i32 the additional value. The
//     fields +548, +812, +820 (u16), +824 and the words +828..+863 are 0.
//   Form 1, an object a DB element is configured for (a parameter): +272 u64
//     the object, +280 u16 the DB number, +282 u8 the byte size (0 for a bit),
//     +284 u16 the byte offset (the element's position), +286 u8 the bit,
//     +287 the object's name (24 bytes), +544 i32 the additional value, +552
//     u64 the object whose load state decides (the element's DB).
//   Form 2, an object compiled into Y5 blocks (a task, runtime group, SFC
//     body, block with its DB): +272 and +274 u16 the numbers of its first
//     two compiled blocks (0: none), +276 u8 length, +278 u16 offset and +280
//     u8 bit (0: the block as a whole; a global variable: +268 its data type
//     and +276 its length), +540 i32 the additional value, +544 u64 the
//     object whose load state decides (the first compiled block).
// A textual reference's connection (OK_CONNECTION of type SRV_CONN_TEXTUAL_REF)
// answers the resource of the global variable its text names in the sink's
// program. SRV_NO_Y5_RESOURCE when the object has no resource (a textual
// reference: when its text names no global variable). flag: 1 from every
// caller, 0 the same without the texts (+4, +272, +287, +552); other values
// RES_INVALID_VALUE.
#define SRV_Y5_RESOURCE_SIZE 880
uint64_t srv_Y5ResourceGet(uint16_t t, uint64_t object, void* record, int32_t flag);

// Creates the operand object of a global variable (or of another object that
// the program addresses symbolically): an OK_Y5_OPERAND held by the object over
// LK_RESOURCE_OWNER, owned by the object's program, with its area code (0..12)
// at record +87 (rec::operand_object); the further fields are written by the
// code generator. Answers 0; RES_INVALID_VALUE an area above 12 or an object
// outside a program; RES_NOT_FOUND.
uint64_t srv_Y5OperandCreate(uint16_t t, uint64_t object, uint8_t area, uint64_t* operand);

#ifdef __cplusplus
}
#endif
