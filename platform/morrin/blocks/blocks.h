// Block types with their parameter types, and blocks created from a block type
// on a Jix chart.
//
// Where they live:
//   - a block type (OK_BLOCK_TYPE) is owned by the program and keyed by name
//     (KK_BLOCK_TYPE) under it; it hangs under its family over LK_TYPE_MEMBER,
//     or under nothing when it has no family (families.h);
//   - its parameter types (OK_PARA_TYPE) are owned by it and members over
//     LK_TYPE_MEMBER, in the order they were created;
//   - a block (OK_BLOCK) is owned by the chart body and a content child
//     (LK_CONTENT) of it; it is keyed under its block type (KK_BLOCK_OF_TYPE)
//     by a two-part key: the type's name as text, the block's name and its
//     chart body as value (srv_BlockOfTypeKeyText);
//   - its parameters (OK_PARA) are owned by it and content children, one per
//     parameter type, in the type's order.
#pragma once

#include <stdint.h>

#include <talvex/platform/server.h>

#include "../core/id_vectors.h"
#include "../runtime/mapping.h"  // srv_MappingResultsGet

#ifdef __cplusplus
extern "C" {
#endif

// Creates a block type in the program of a CPU (cpu may also be the program),
// in no family, from the header record (typewrite.h, zeroed before it is
// filled): name (+0), type class (+28: 1 function block, 2 function), the type
// attribute "Y5_m_c" (+32), the single-input byte (+34, stored at +446), the
// option byte (+35, stored at +444), the comment (+54) and the graphic type
// (+134; 0 is taken as 1). text: 80 bytes the caller zeroed (may be
// null). A name beginning with '@' makes a system type (the runtime system's
// own). Answers: 0; 0x1000A an empty name or one with a character outside
// letters, digits and '_' (after a leading '@'); 0x1008D longer than 24;
// 0x10020 a block type of that name exists; RES_NOT_CPU cpu is neither a CPU
// nor a program.
struct BlockTypeSetRecord;
uint64_t srv_BlockTypeCreate(uint16_t t, uint64_t cpu, const struct BlockTypeSetRecord* record, const char* text,
                             uint64_t* blockType);
// Parameter types are added with srv_ParaTypeCreate (typewrite.h). An SFC
// type is made with srv_SfcTypeCreate (<talvex/platform/server.h>).
// Finds a block type of the CPU's program by name: 0, or 21 not found. cpu
// may also be the program or any object of the program (a block type, an EM
// parameter type).
uint64_t srv_BlockTypeIdGet(uint16_t t, uint64_t cpu, const char* name, uint64_t* blockType);

// Creates a block of a block type on a Jix chart (the chart or its body) at a
// position, with one parameter per parameter type (value and flags from the
// type). A chart number above the chart's chart-number maximum raises the
// maximum. Answers: 0; 0x1000A/0x1008D a name refused (16 characters); 0x10020
// the chart holds a block of that name; RES_NOT_CHART not a Jix chart;
// RES_NOT_BLOCK_TYPE not a block type; RES_WRONG_CONTAINER the type belongs to
// another CPU. A position with posX or posY 0 is undefined: the block is
// unplaced and its body counts it. runEntry non-zero: the caller enters the
// new block into the run sequence itself when told so; the answer is then
// SRV_BLOCK_RUN_ENTRY, the block made, when its type is a function block or a
// function (the blocks that run) and its program has a task to run it in.
// With runEntry 0 that answer never comes.
#define SRV_BLOCK_RUN_ENTRY 100u
uint64_t srv_BlockCreate(uint16_t t, uint64_t chart, uint64_t blockType, const char* name, uint16_t chartNumber,
                         uint16_t posX, uint16_t posY, uint64_t* block, int32_t runEntry);
// The key of a block under its block type from the type's name and the
// block's key value of SRV_BLOCK_KEY_SIZE bytes: the block's name (16 bytes,
// zero-padded) and its chart body's id (u64 at +16). text gets TMS_KEY_MAX + 1
// bytes: the type name, TMS_KEY_SEP, the block name, TMS_KEY_SEP and the body id
// in 16 hexadecimal digits (so entries of one type order by name, then body).
#define SRV_BLOCK_KEY_SIZE 24
void srv_BlockOfTypeKeyText(const char* typeName, const void* key, char* text);
// Deletes a block with its parameters and their connections.
uint64_t srv_BlockDelete(uint16_t t, uint64_t block);

// The two parameter-type length bytes of a block, interface object, block
// type or STRUCT data type (its members): the
// longest parameter-type name among inputs (len1) and outputs (len2).
uint64_t srv_ParaTypeLenGet(uint16_t t, uint64_t object, uint8_t* len1, uint8_t* len2);
// Seven pin counts of a block or nested chart body: c0 all parameters, c1
// inputs, c2 outputs, c3 in/outs, c4 visible inputs, c5 visible outputs, c6
// visible in/outs.
uint64_t srv_BlockIoCount(uint16_t t, uint64_t object, uint16_t counts[7]);
// Breakpoints set on a block (OK_BREAKPOINT objects tied to its run-sequence
// elements).
uint64_t srv_BlockBreakPointsCount(uint16_t t, uint64_t block, uint16_t* count);
// 1 when a parameter of the block (or Jix or SFC body) has a connection marked
// invisible.
uint64_t srv_BlockInvisibleConnectionCheck(uint16_t t, uint64_t object, int32_t* invisible);

// Run sequence of a block. The element's task and runtime group (its parents
// over LK_RUN_SEQ; runGroup 0 when the element lies directly in the task), the
// object that runs (other), and a record of the task's and the group's names
// (23 bytes each) and five values: the element's attribute, phase offset and
// reduction factor, its position in its container (1 the first) and the
// number of elements there.
#define SRV_TASK_ASSIGN_SIZE 56
uint64_t srv_ProcSeqElemTaskAssignGet(uint16_t t, uint64_t element, uint64_t* other, uint64_t* runGroup,
                                      uint64_t* task, void* record);
// Whether a block of a name exists in a Jix chart body. check: 120 bytes, the
// name (16 characters) at 0 and a block type id at 112 (not compared). Answers
// 0 (no block bears it) or 0x10020 (found: the block that bears it).
uint64_t srv_BlockJixExist(uint16_t t, const void* check, uint64_t body, uint64_t* found);
// Sets a chart's chart-number maximum in its chart and body records (a block
// placed on a chart number past it widens the chart).
uint64_t srv_ChartNumberMaxSet(uint16_t t, uint64_t chart, uint16_t max);
// The data version of an object's data as a number: the store's data-version
// text of the object (tms_DataVersionStringGet) read as digits, "V8.0.5" being
// 8005 (SRV_DATA_VERSION, what this server writes) and "V6.9.99" 6999. text
// (16 bytes, may be null) gets the number as decimal text.
#define SRV_DATA_VERSION 8005
uint64_t srv_DataVersionGet(uint16_t t, uint64_t object, uint16_t* version, char* text);


// The blocks of a CPU's charts, appended to ids (an SrvIdVector) in chart
// order: chartNumber 0xFFFF takes every chart number, another value only that
// one; instanceClass 0 takes every block, another value only blocks of that
// class. count gets the number appended.
uint64_t srv_BlocksOfCpuGet(uint16_t t, uint64_t cpu, uint16_t chartNumber, int32_t instanceClass,
                            uint16_t* count, void* ids);

// Deletes a block with everything that hangs on it: its parameters with their
// elements, connections and attributes, its run-sequence elements, and its
// place in its body's count of unplaced objects. mode: 0 or 1 (both delete
// alike; RES_INVALID_VALUE otherwise). RES_NOT_BLOCK for another kind.
uint64_t srv_JixEleDeepDelete(uint16_t t, uint64_t object, int32_t mode);

#define SRV_BLOCK_CREATE_SIZE 131

#ifdef __cplusplus
}

// The record form of srv_BlockCreate: a BlockCreateRecord (SRV_BLOCK_CREATE_SIZE
// bytes: name, comment, position, chart number and block type, as the fields
// below) for a block in a Jix chart body (or chart). The same creation and
// answers as the argument form with runEntry 1 (SRV_BLOCK_RUN_ENTRY: the
// caller enters the block into the run sequence); the comment is kept with
// the block.
uint64_t srv_BlockCreate(uint16_t t, uint64_t body, const void* record, uint64_t* block);

#include "../../records/record_access.h"

// BlockCreateRecord.
namespace talvex::rec::block_create {
inline constexpr Text name{0, 16};
inline constexpr Text comment{32, 80};
inline constexpr U16 posX{114};
inline constexpr U16 posY{116};
inline constexpr U16 chartNumber{118};
inline constexpr Id blockType{121};  // unaligned
inline constexpr std::size_t kSize = SRV_BLOCK_CREATE_SIZE;
static_assert(blockType.end() <= kSize);
}  // namespace talvex::rec::block_create
#endif
