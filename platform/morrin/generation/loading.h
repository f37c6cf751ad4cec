// The load bookkeeping of a Y5 program on the server's side: the program's DB
// load list, the descriptors of DBs, the network relations between Y5 blocks
// (dependencies on loading), globally declared blocks, the SFC abort
// information of a DB, the change marks of a block, the special load state of
// an OB and the block type of a Y5 block.
#pragma once

#include <stdint.h>

#include "../runtime/task_create.h"  // SRV_KK_Y5_DB_OD

#include <talvex/gl_records.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- DB load list of a program ---------------------------------------------
//
// The list lives under the program (key kind SRV_KK_Y5_DB_LOAD_LIST): a mark
// that it exists and one entry per DB on it. Set builds it anew: every DB of
// the program with an element that is new, altered or deleted (state +111),
// or that carries a load state, is put on it, and such elements go onto the
// DB's own element list (srv_Y5DbLoadListAdd). While it exists,
// srv_Y5DbLoadListAvail answers 1 for every DB of the program. DbFind answers
// in *found 1 for a DB on the program's list or with elements on its own
// list, else 0. Delete removes the program's list and the element lists of
// its DBs. Each answers RES_WRONG_KIND for a program (DB) of another kind.
// Key kinds chosen by this library (SRV_KK_Y5_DB_OD: task_create.h).
#define SRV_KK_Y5_DB_LOAD_LIST 263
#define SRV_KK_Y5_ABORT_INFO 265
// The key text of the mark that a program has a DB load list.
#define SRV_Y5_DB_LOAD_LIST_MARK "list"
uint64_t srv_Y5DbLoadListSet(uint16_t t, uint64_t program);
uint64_t srv_Y5DbLoadListDbFind(uint16_t t, uint64_t db, int32_t* found);
uint64_t srv_Y5DbLoadListDelete(uint16_t t, uint64_t program);

// ---- Descriptors of DBs ------------------------------------------------------------
//
// srv_ODSet (task_create.h) also takes a Y5 DB: the DB keeps the descriptor
// as the data of one key entry (SRV_KK_Y5_DB_OD); srv_ODGet (ods.h) answers
// it for the DB, or the DB's own descriptor while none was set.

// ---- Network relations (dependencies on loading) ------------------------------
//
// A relation is an object of its own (records/mapped_objects.h) between a
// first block (the one that depends) and a second block; each of the two keys
// it under KK_Y5_DEPENDENCY with the relation's id as key text, naming the
// other block. Next walks the relations of a block on the caller's cursor
// (SRV_RELATION_CURSOR bytes): mode 1 first, 2 next; selector 0 every
// relation of the block, 1 those in which it is the first, 2 those in which it
// is the second. It answers 0 a relation, 165 a relation and the last, 35 none
// (more), with the other block, the relation, its state and the block's side
// (1 first, 2 second). Insert (kind 1) makes the relation of two blocks, or
// answers SRV_RELATION_EXISTS with the one there is; its state starts at 0.
#define SRV_RELATION_CURSOR 16
#define SRV_RELATION_EXISTS 0x10024u
uint64_t srv_NetworkRelationNext(uint16_t t, int32_t mode, int32_t selector, uint64_t block, void* cursor,
                                 uint64_t* other, uint64_t* relation, int32_t* state, uint8_t* side);
uint64_t srv_NetworkRelationInsert(uint16_t t, int32_t kind, uint64_t first, uint64_t second, uint64_t* relation);
// Deletes the relations of a block: selector 0 all of them, 1 those in which
// it is the first, 2 those in which it is the second (RES_INVALID_VALUE
// another selector).
uint64_t srv_Y5DependenciesOnLoadingDelete(uint16_t t, int32_t selector, uint64_t block);

// ---- Blocks ----------------------------------------------------------------------

// Creates a globally declared Y5 block of a Y5BlockTypeCode (0 DB, 1 FB, 2
// FC, 5 OB) and number in the program of the container (the program or its
// CPU), keyed like every block of its kind and held by no configuration
// object. RES_EXISTS when the program has that block; RES_INVALID_VALUE
// another code; RES_WRONG_KIND a container without program.
uint64_t srv_Y5GlobalDeclaredY5BlockCreate(uint16_t t, uint64_t container, int32_t code, uint16_t number,
                                           uint64_t* block);
// The block type a Y5 block was made for (group: 300 for the blocks of SFC
// charts; flag 1): its configuration object when that is a block type, the
// type of a block (+472) when it is a block; SRV_NOT_FOUND (21) for any other
// configuration object (a plain SFC chart's body stands for no block type) or
// none. RES_WRONG_KIND for an object that is no Y5 block.
uint64_t srv_Y5BlockTypeIdGet(uint16_t t, int32_t group, uint64_t block, int32_t flag, uint64_t* type);

// The SFC abort information of a DB: Save keeps, under the DB, the mode it
// is given and the number of its elements that are new, altered or deleted
// at that moment; Get reads what was kept (saved 0 when nothing was).
uint64_t srv_Y5SfcAbortInfoSave(uint16_t t, uint64_t db, int32_t mode);
uint64_t srv_Y5SfcAbortInfoGet(uint16_t t, uint64_t db, int32_t* saved, int32_t* mode, int32_t* altered);
// Resets the change marks of a Y5 block: the state (+111) of a DB's elements,
// or of one DB element, back to 0, and the block's load state to 0.
uint64_t srv_Y5BlocksChangesReset(uint16_t t, uint64_t block);
// Stores the special load state of an OB (+77, the low byte);
// RES_WRONG_KIND another kind.
uint64_t srv_Y5ObSpecialLoadStateSet(uint16_t t, uint64_t ob, int32_t state);

#ifdef __cplusplus
}
#endif
