// System blocks of a Y5 program: the block library the runtime block type is
// imported from, the system block OB_BEGIN, the task an OB name stands for,
// what the server knows of a CPU's hardware (description, class, product
// line), the master DB of the inter-controller communication, and the system
// blocks made and removed whole by name (block type, chart and instance).
#pragma once

#include <stdint.h>

#include <talvex/gl_records.h>

#include "../runtime/ik_comm.h"  // SRV_Y5_MASTER_DB_KIND

#ifdef __cplusplus
extern "C" {
#endif

// ---- Block library --------------------------------------------------------------
//
// The server's block library holds the runtime block type "CPU_RT" under two
// library names: "Ostra Library V70" (inputs CPU_RT_DATA INT, output ERROR
// BOOL) and "Ostra Basislibrary V71" (the same and a further input CYCLE_TIME
// INT).
#define SRV_LIB_UNKNOWN 0x1007Du       // no library of that name
#define SRV_LIB_TYPE_PRESENT 0x1007Eu  // the program has a block type of the library type's name
#define SRV_LIB_FB_TAKEN 0x201DFu      // the FB number asked for is taken
// Copies the library's block type into the program of cpu with its parameter
// types and maps it onto the FB fbNumber (mappingKind stored with the type).
// second: a library looked in when library is not known (empty: none). a and
// b: 0 (else RES_INVALID_VALUE). blockType gets the new type, paraCount the
// number of its parameter types. RES_NOT_CPU for another object. All or
// nothing.
uint64_t srv_BlockTypeCopyFromLibAndImport(uint16_t t, const char* library, const char* second, uint16_t fbNumber,
                                           int32_t mappingKind, uint64_t cpu, int32_t a, uint64_t* blockType,
                                           int32_t* paraCount, int32_t b);

// ---- Connections between two parameters -----------------------------------------
//
// srv_Connect (sfc_elements.h) also takes the request kind SRV_CONNECT_PARAS:
// its operand argument is then an output (or in/out) parameter, the source,
// and its object argument an input (or in/out) parameter, the sink; they are
// connected as srv_ConnectionCreate does (SRV_CONN_PARA). Answers
// SRV_CONNECT_CONNECTED (with the connection) when that connection exists,
// SRV_CONN_FED (parawrite.h) when another source feeds the sink,
// RES_INVALID_VALUE when either is no parameter.
#define SRV_CONNECT_PARAS 1
#define SRV_CONNECT_CONNECTED 0x1001Eu  // the two parameters are connected already

// ---- OB_BEGIN and tasks -----------------------------------------------------------
//
// The system block OB_BEGIN of a CPU's program: the first block (in key order)
// of the program's block type "OB_BEGIN". block and blockType get 0 and the
// answer is SRV_NO_OB_BEGIN (<talvex/results.h>) when the type or its block
// is missing. RES_NOT_CPU for another object.
uint64_t srv_ObBeginGet(uint16_t t, uint64_t cpu, uint64_t* block, uint64_t* blockType);

// The runtime task a name stands for in a program (or its CPU): "OB" followed
// by a decimal number names the task whose OB has that number; any other text
// names a task by its name. SRV_TASK_UNKNOWN when there is none;
// RES_INVALID_VALUE for an empty name or one over SRV_TASK_NAME_MAX
// characters; RES_WRONG_KIND for a container that is no program or CPU.
#define SRV_TASK_NAME_MAX 53
#define SRV_TASK_UNKNOWN 21u
uint64_t srv_Y5ObAsTaskConvert(uint16_t t, uint64_t program, const char* name, uint64_t* task);

// ---- Hardware of a CPU ----------------------------------------------------------------
//
// What the server knows of a CPU's hardware lives in attributes of the CPU
// (values.h): its description text, its class (a number) and whether it is of
// the Ostra product line (a number, non-zero: yes). None recorded: an empty
// description, class 0, product line 0.
#define SRV_CPU_DESCRIPTION_ATTR "cpuDescription"
#define SRV_CPU_CLASS_ATTR "cpuClass"
#define SRV_CPU_LINE_ATTR "cpuOstraLine"
// The class of a CPU. RES_NOT_CPU for another object.
uint64_t srv_Y5CPUClassGet(uint16_t t, uint64_t cpu, int32_t* cpuClass);
// The hardware of the CPU whose offline resource the descriptor names
// (srv_ODGet), in one of two forms:
//   form 1: flagA its class, flagB its product line, the description (text:
//           SRV_CPU_INFO_SIZE bytes) and info an int32_t: the description's
//           length;
//   form 0: flagA and flagB the module's two communication capabilities
//           (attributes SRV_CPU_COMM_A_ATTR, SRV_CPU_COMM_B_ATTR), the
//           description (the module name) and info an SrvCpuInfo record: the
//           description's length and the module's version number (attribute
//           SRV_CPU_VERSION_ATTR, a decimal text such as "4.5"; 0 when none).
// Another form: RES_INVALID_VALUE. SRV_NO_CPU_INFO, with the other outputs
// filled, when no description is recorded.
#define SRV_CPU_INFO_SIZE 257
#define SRV_NO_CPU_INFO 0x500D2u
#define SRV_CPU_COMM_A_ATTR "cpuCommA"
#define SRV_CPU_COMM_B_ATTR "cpuCommB"
#define SRV_CPU_VERSION_ATTR "cpuVersion"
typedef struct SrvCpuInfo {
  int32_t length;   // +0
  int32_t reserved; // +4
  double version;   // +8
} SrvCpuInfo;
uint64_t srv_OmaCPUInfoGet(uint16_t t, const OD* od, int32_t* flagA, int32_t* flagB, char* description, void* info,
                           int32_t form);
// The product-line check: srv_CheckForOstra (dest_props.h).

// The master DB of the inter-controller communication: srv_Y5MasterDbGet (y5.h);
// its DB kind SRV_Y5_MASTER_DB_KIND (runtime/ik_comm.h).

// ---- System blocks made and removed by name ------------------------------------------
//
// A system block is a block type of the program (copied from the server's
// system library, which holds "FRC_JIX", "IK_ALARM" and "PA_CPU"), a Jix chart
// of the CPU and one instance of the type in that chart, which runs in a task
// (srv_Y5ObAsTaskConvert; an empty task name: in none). Names: type 24,
// chart 22, instance 16 characters.
//
// Create makes what is missing and reuses what is there (a chart of the name
// that is no Jix chart: RES_WRONG_KIND; a type the system library does not
// hold: SRV_LIB_UNKNOWN). The FRC_JIX and IK_ALARM forms take first: non-zero
// puts a new element at the start of the task, 0 at its end. All or nothing.
uint64_t srv_Y5BlockTypeAndInstanceOfFRC_JixCreate(uint16_t t, uint64_t cpu, const char* type, const char* chart,
                                                   const char* instance, const char* task, int32_t first);
uint64_t srv_Y5BlockTypeAndInstanceOfIK_ALARMCreate(uint16_t t, uint64_t cpu, const char* type, const char* chart,
                                                    const char* instance, const char* task, int32_t first);
// The PA_CPU form puts a new element at the end of the task and gives the
// instance.
uint64_t srv_Y5BlockTypeAndInstanceOfPA_CPUCreate(uint16_t t, uint64_t cpu, const char* type, const char* chart,
                                                  const char* instance, const char* task, uint64_t* block);
// Delete removes the instance (with its run-sequence elements), then the chart
// when nothing else stands in it, then the type when it has no other blocks.
// Answers, after removing what is there, the first part missing:
// RES_BLOCK_TYPE_NOT_FOUND (0x10046), RES_CHART_NOT_FOUND (0x10048) or
// RES_BLOCK_NOT_FOUND (0x10047). All or nothing.
uint64_t srv_Y5BlockTypeAndInstanceOfFRC_JixDelete(uint16_t t, uint64_t cpu, const char* type, const char* chart,
                                                   const char* instance);
uint64_t srv_Y5BlockTypeAndInstanceOfIK_ALARMDelete(uint16_t t, uint64_t cpu, const char* type, const char* chart,
                                                    const char* instance);
// Finds a system block: 0 with its instance in block when type, chart and
// instance exist and the instance runs in the task (an empty task name: it
// need not run); else the first part missing as Delete names it, or
// SRV_RUN_ELEM_NOT_IN_TASK (runseq.h).
uint64_t srv_Y5BlockTypeAndInstanceOfPA_CPUFind(uint16_t t, uint64_t cpu, const char* type, const char* chart,
                                                const char* instance, const char* task, uint64_t* block);

#ifdef __cplusplus
}
#endif
