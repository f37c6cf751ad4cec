// The chart database server (libtalvex_morrin) as a client that makes objects
// the library's functions do not make uses it: SFC types, their sequences and
// triggers; compiled Y5 blocks and DBs with their elements and pool entries;
// runtime groups placed in a task or nested in a group; plant-hierarchy
// folders. Each function takes the handle of an open transaction first (one
// of gl_TransactionBegin; a read also works in one of gl_TransactionBeginV6_1
// in a read mode) and answers a result word (<talvex/result_word.h>); a change
// is kept when that transaction commits, and gone when it aborts. Object kinds
// and link kinds are those of <talvex/kinds.h>, codes those of
// <talvex/results.h>.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- Objects of a CPU ------------------------------------------------------

// The other end of the replication link: a chart's body, a CPU's program, and
// back. 35 when the object has none.
uint64_t srv_ReplicationIdGet(uint16_t t, uint64_t object, uint64_t* replication);
// Keeps the data version of a program's data (object: a CPU or its program),
// as data of another generation brings it: 1000 to 9999, read as
// "V<major>.<minor>.<patch>" (6999 "V6.9.99"; 8005 "V8.0.5", what this server
// writes). Every object of the program then answers that version
// (gl_DataVersionGet), and the readers take that generation's behaviour. It
// is stored in the program's record. Answers: 0; RES_NOT_CPU an object that
// is neither; RES_INVALID_VALUE a version outside 1000..9999.
uint64_t srv_DataVersionSet(uint16_t t, uint64_t object, uint16_t version);

// ---- SFC types, sequences and triggers -------------------------------------

// Maps a block type onto a controller resource: creates the resource object
// (objectKind OK_Y5_FB, OK_Y5_FC, OK_Y5_SFB or OK_Y5_SFC) with its number as
// the type's child over LK_RESOURCE_OWNER and stores the mapping kind with the
// type. A type keeps one resource: an earlier one is deleted. Answers: 0;
// RES_NOT_BLOCK_TYPE; RES_INVALID_VALUE another object kind.
uint64_t srv_BlockTypeResourceMap(uint16_t t, uint64_t blockType, uint16_t objectKind, uint16_t number,
                                  int32_t mappingKind, uint64_t* resource);

// Creates an SFC type: a block type of type class function block, marked as
// an SFC type, in the program of a CPU (cpu may also be the program), in no
// family and without sequences (srv_SfcBodyCreate adds them). A block of it
// on a Jix chart is an instance of it. Answers: 0; 0x1000A an empty name, one
// with a character outside letters, digits and '_', or one beginning with '@'
// (the runtime system's own types); 0x1008D longer than 24; RES_INVALID_VALUE
// a comment longer than 80; 0x10020 a block type of that name exists;
// RES_NOT_CPU cpu is neither a CPU nor a program.
uint64_t srv_SfcTypeCreate(uint16_t t, uint64_t cpu, const char* name, const char* comment, uint64_t* sfcType);
// A new top-level sequence in an SFC body or SFC type after follow (0: after
// its last sequence; the body or type itself: first; else one of its
// sequences, SRV_SFC_WRONG_POSITION otherwise): a named
// sequence (number and priority 1 for the first, then one more than the
// highest number; named "SEQ<number>") holding a start step (step kind 0), a
// transition and an end step (step kind 1); in data of a major version below 6
// a step sequence with the same content. sequence (may be null) gets its id.
uint64_t srv_SfcBodyCreate(uint16_t t, uint64_t body, uint64_t follow, uint64_t* sequence);
// The trigger of a named sequence (at its end); RES_INVALID_VALUE when it has one.
uint64_t srv_SeqTriggerCreate(uint16_t t, uint64_t sequence, uint64_t* trigger);
// The trigger parameter of a named sequence, where a generation finds the
// trigger's place in the data block: the BOOL element
// "SeqDatStruct.SeqTrig.SeqTrig<number>" (number: the sequence's) of the
// sequence's owner, the structures SeqDatStruct and SeqTrig made where the
// owner lacks them. An SFC body gets parameters; an SFC type parameter types
// (SeqDatStruct a hidden member of the type), and each block of the type the
// parameters. para gets the body's parameter or the type's parameter type;
// srv_Y5DbElementCreate with it as configuration object gives it its place.
// Answers: 0; TMS_BAD_ARGUMENT para null; RES_NOT_FOUND no such object;
// RES_NOT_SEQ an object that is no named sequence; RES_WRONG_CONTAINER a
// sequence in no SFC body or type; SRV_NAME_IN_USE the owner has that
// parameter. A refused call makes nothing.
uint64_t srv_SeqTriggerParaCreate(uint16_t t, uint64_t sequence, uint64_t* para);

// ---- Compiled blocks and DBs of a Y5 program -------------------------------

// Creates a block of kind OK_Y5_OB, OK_Y5_FC, OK_Y5_FB, OK_Y5_SFB or OK_Y5_SFC
// with its number. Answers 0; RES_WRONG_KIND the program is none;
// RES_INVALID_VALUE another kind (use srv_Y5DbCreate for DBs).
uint64_t srv_Y5BlockCreate(uint16_t t, uint64_t program, uint16_t kind, uint16_t number, uint64_t configObject,
                           uint64_t* block);
// Creates a DB of a DB kind (0 parameter, 1 SFC sequence, 2 pool, 3 and 4..15
// as their callers name them) with its number; its record names the
// configuration object at +50.
uint64_t srv_Y5DbCreate(uint16_t t, uint64_t program, uint16_t number, uint8_t dbKind, uint64_t configObject,
                        uint64_t* db);
// Creates an element of a DB at a position (pool index or byte offset): a
// child of the DB over LK_CONTENT, keyed under the program and under the DB by
// the DB's number (KK_Y5_DB_ELEMENT; entries of one key in the order made) and
// held by its configuration object (0: none) over LK_RESOURCE_OWNER. A pool
// DB's element given to an object is occupied (+107 1).
uint64_t srv_Y5DbElementCreate(uint16_t t, uint64_t db, uint64_t configObject, uint16_t position,
                               uint64_t* element);
// Names the named sequence (OK_SEQ, of an SFC chart body or SFC type) a
// sequence DB (DB kind 1) serves; for the DB of an SFC-type instance (its
// configuration object the instance) the sequence is the type's. Answers 0;
// RES_NOT_Y5_DB for another object; RES_INVALID_VALUE for a DB of another
// kind; RES_NOT_SEQ for a sequence that is no named sequence.
uint64_t srv_Y5DbSequenceSet(uint16_t t, uint64_t db, uint64_t sequence);
// Appends an entry to a pool: parent a pool FB (OK_Y5_FB; link LK_POOL_FB) or
// an instance's pool object (link LK_POOL_DB). name: 1 to 24 characters; db:
// the entry's DB (OK_Y5_DB) or 0. An instance entry's DB not yet tied over
// ILK_POOL is tied to the entry. Answers 0; RES_WRONG_KIND for another
// parent; RES_INVALID_VALUE for a name that is empty or too long or a db that
// is no Y5 DB.
uint64_t srv_PoolEntryCreate(uint16_t t, uint64_t parent, const char* name, uint16_t index, uint64_t db,
                             uint64_t* entry);

// ---- Runtime groups ---------------------------------------------------------

// The record srv_ProcGroupCreate takes (121 bytes, zero-filled by the caller).
#define SRV_PROC_GROUP_CREATE_SIZE 121
#define SRV_PGC_NAME 0        // char[22]
#define SRV_PGC_COMMENT 22    // char[80]
#define SRV_PGC_MARKER 102    // byte, kept as the group's marker
#define SRV_PGC_PHASE 103     // u16
#define SRV_PGC_REDUCTION 105 // u16
#define SRV_PGC_BYTES 108     // byte[5], kept as the group's five copied bytes
// Makes a runtime group of the task's program (not yet in a run sequence:
// srv_ObjectAsTaskAssign places it) with the record's name, comment, phase,
// reduction and bytes. container: the task (or a group of it) the group is
// made for. Answers: 0; RES_NOT_AS_TASK for a container that is neither;
// the name check's codes; 0x10020 a name the program's tasks or groups hold.
uint64_t srv_ProcGroupCreate(uint16_t t, uint64_t container, const void* record, uint64_t* group);
// Places a runtime group or run-sequence element in the run sequence of a
// task, after position: the task itself or 0 places it first in the task; an
// entry of the task (directly or in one of its groups) places it after that
// entry in the entry's own container. With flag SRV_ASSIGN_INTO_GROUP,
// position is a runtime group of the task and the object goes first into that
// group's own run sequence (a group placed so is nested in it). An object
// already in a run sequence is moved. flag: 0 or SRV_ASSIGN_INTO_GROUP
// (RES_INVALID_VALUE otherwise). Answers: 0; SRV_ASSIGN_IN_PLACE when the
// object already stands there (nothing changed); RES_WRONG_KIND for an object
// of another kind, or with SRV_ASSIGN_INTO_GROUP a position that is no
// runtime group; RES_NOT_AS_TASK; RES_WRONG_CONTAINER for a position outside
// the task, in the object itself, or an object of another program.
#define SRV_ASSIGN_IN_PLACE 0x10022u  // the object already stands at that place
#define SRV_ASSIGN_INTO_GROUP 1
uint64_t srv_ObjectAsTaskAssign(uint16_t t, uint64_t object, uint64_t task, uint64_t position, int32_t flag);

// ---- Plant hierarchy --------------------------------------------------------

// Creates a folder (name: up to 24 characters) last under parent (the project
// or a folder). value is accepted as the callers pass it. folder (may be null)
// gets the new folder. Answers the name check's codes, 13 when a folder under
// parent bears the name, RES_NOT_HIER for a parent of another kind.
uint64_t srv_HierNodeCreate(uint16_t t, uint64_t parent, const char* name, int32_t value, uint64_t* folder);

#ifdef __cplusplus
}
#endif
