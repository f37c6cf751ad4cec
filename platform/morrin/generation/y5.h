// The Y5 program of a CPU: its compiled blocks (OBs, FCs, FBs, SFBs, SFCs and
// DBs with their elements), the generation bookkeeping of a code-generation
// run (difference compilation, altered blocks, load states, network-relation
// tables, dependencies on loading) and the program's modification stamps.
#pragma once

#include <stdint.h>

#include <talvex/platform/server.h>

#include "../core/load_states.h"  // srv_StatesSet, srv_StatesGet
#include "../core/y5_blocks.h"    // srv_Y5NumberKeyText, srv_Y5BlockIdGet
#include "../runtime/ik_comm.h"   // srv_Y5StructLengthGet

#ifdef __cplusplus
extern "C" {
#endif

// ---- Blocks of the Y5 program ------------------------------------------------
//
// How the program keys its blocks by number, and the look-up of a block by
// kind and number (srv_Y5BlockIdGet): core/y5_blocks.h.

// Blocks, DBs and DB elements are made with srv_Y5BlockCreate, srv_Y5DbCreate
// and srv_Y5DbElementCreate (<talvex/platform/server.h>).
// The configuration object of a Y5 resource object, its owner over
// LK_RESOURCE_OWNER: for an FB, FC, SFB or SFC the block type mapped onto it
// (srv_BlockTypeResourceMap, <talvex/platform/server.h>); for an OB, a DB or a
// data-block element (OK_Y5_DB_ELEMENT) the object it is configured for; for
// a mapping object of a Q2 program the object it stands for (q2_test.h).
// object is left as it is for other objects. Answers: 0; 21 none (a free
// slot).
uint64_t srv_ConfigObjectIdGet(uint16_t t, uint64_t resource, uint64_t* object);

// The controller resource an object belongs to (the program of its CPU), that
// CPU and the host descriptor of the CPU's offline resource (srv_ODGet).
// 0x50046 when the object belongs to no CPU.
uint64_t srv_RelatedResrcId_CpuId_ResODGet(uint16_t t, uint64_t object, uint64_t* resource, uint64_t* cpu,
                                           void* od);

// What the offline program of a CPU holds: the numbers of its OBs, FCs, FBs,
// SFBs, SFCs, DBs other than pool DBs, pool DBs and DB elements. Answers 0;
// RES_NOT_CPU; TMS_BAD_ARGUMENT a null output.
uint64_t srv_Y5ResourceOfflineContainersGet(uint16_t t, uint64_t cpu, uint32_t* obs, uint32_t* fcs, uint32_t* fbs,
                                            uint32_t* sfbs, uint32_t* sfcs, uint32_t* dbs, uint32_t* poolDbs,
                                            uint32_t* elements);

// ---- Difference compilation ----------------------------------------------------
//
// The tables live in the server, one set per transaction handle, from Init to
// Reject. srv_DifferenceCompiler fills them for a program: every Y5 block of
// the program that carries an alteration flag, or whose configuration object
// carries one, with its altered-block code (OB 30, FB 11, SFB 10, SFC 20 or by
// its configuration object, FC its record's block code or by its
// configuration object: task 22, runtime group 23, block type 21, SFC body 24
// when the body's mapping names it at +40, else 25; DB by its kind: 0 gives 2,
// 1 gives 4, 2 gives 3, 3 gives 5, 4..15 kind + 36), in the order of the
// program's key lists, followed by the entries seeded for the program through
// the control interface. option, filter and the user argument are kept for
// the control interface. Answers 0; SRV_NO_DIFFERENCE_TABLES without Init;
// RES_WRONG_KIND not a program.
#define SRV_NO_DIFFERENCE_TABLES 0x201C0u
uint64_t srv_DifferenceCompilerTablesInit(uint16_t t);
uint64_t srv_DifferenceCompilerTablesReject(uint16_t t);
uint64_t srv_DifferenceCompiler(uint16_t t, uint64_t program, int32_t option, int32_t filter, intptr_t userArgument);
// One altered block per call: mode 1 first, 2 next. Answers 0 with the
// block, its altered-block code and its number; 29 when there is no more;
// SRV_NO_DIFFERENCE_TABLES without tables.
#define SRV_NO_MORE_ALTERED 29u
uint64_t srv_AlteredY5BlockNext(uint16_t t, int32_t mode, uint64_t* block, int32_t* code, uint16_t* number);
// Whether an altered block of an altered-block code and number is in the
// tables: 0 with the block (the first one listed); 21 when there is none.
#define SRV_NOT_ALTERED 21u
uint64_t srv_AlteredY5BlockRetrieve(uint16_t t, int32_t code, uint16_t number, uint64_t* block);

// Network-relation tables: one per transaction handle, from Init to Reject.
uint64_t srv_NetworkRelationTablesInit(uint16_t t);
uint64_t srv_NetworkRelationTablesReject(uint16_t t);

// Brings the dependencies on loading of a program up to date: a dependency
// (a KK_Y5_DEPENDENCY key under a Y5 block naming another block) whose other
// block is gone is removed.
uint64_t srv_Y5DependenciesOnLoadingUpdate(uint16_t t, uint64_t program);

// Clears the alteration flags of the program the transaction works on:
// filter 0 every program touched by the difference compiler in this
// transaction, 1 only the objects of the blocks the compiler listed (the
// blocks and their configuration objects). Answers 0; SRV_NO_DIFFERENCE_TABLES
// when no compiler ran in the transaction's tables.
uint64_t srv_AlterationFlagsReset(uint16_t t, int32_t filter);

// ---- Master DB and chart alteration flags ---------------------------------------

// The master DB of the program an object belongs to: the program's DB of DB
// kind SRV_Y5_MASTER_DB_KIND (runtime/ik_comm.h) with the lowest number. number gets its number, id (may be null) its
// id; both 0 when the program has none. object: a CPU, a chart body or any
// object of a CPU. Answers 0; 0x50046 when the object belongs to no program;
// TMS_BAD_ARGUMENT a null number.
uint64_t srv_Y5MasterDbGet(uint16_t t, uint64_t object, uint16_t* number, uint64_t* id);
// The alteration state of a chart (its body, blocks and the blocks of its
// nested charts): body 1 when the chart body carries an alteration flag,
// blocks 1 when one of the blocks does, runs 1 when one of their run-sequence
// elements does; 0 otherwise. Answers 0; RES_NOT_CHART for another kind;
// TMS_BAD_ARGUMENT a null output.
uint64_t srv_Y5ChartAlterationFlagGet(uint16_t t, uint64_t chart, int32_t* body, int32_t* blocks, int32_t* runs);

// ---- Stamps, renaming, exchanges, modes ----------------------------------------

// The symbol-table and block-folder modification stamps of a program (the
// object: its program or its CPU), kept in its Y5 mapping object; Update
// takes the current time stamp.
uint64_t srv_Y5SymbolTableModificationTimestampUpdate(uint16_t t, uint64_t object);
uint64_t srv_Y5BlockFolderModificationTimestampUpdate(uint16_t t, uint64_t object);
uint64_t srv_Y5ModificationTimestampsGet(uint16_t t, uint64_t object, uint8_t* symbolTable, uint8_t* blockFolder);

// Exchanges the SFC interpreter FB of a CPU's program: the SFB of that number
// becomes the program's interpreter (created when the program has none of
// that number). Answers 0; RES_NOT_CPU; RES_INVALID_VALUE number 0.
uint64_t srv_Y5FB300Exchange(uint16_t t, uint64_t cpu, uint16_t number);
// The program's SFC interpreter FB, 0 when none was set.
uint64_t srv_Y5FB300Get(uint16_t t, uint64_t cpu, uint64_t* sfb);

// Sets the mode of a transaction (TM_READ_LIGHT .. TM_LONG_WRITE) for the
// server's later claims in it. Answers 0; RES_INVALID_VALUE another mode or
// the handle 0xFFFF; the store's answer for a handle that is not open.
uint64_t srv_TransactionModeSet(uint16_t t, int32_t mode);
uint64_t srv_TransactionModeGet(uint16_t t, int32_t* mode);

#ifdef __cplusplus
}
#endif
