// What the generator's compile-scope readers ask of the server beyond the
// object navigation: the CPU of an object together with the CPU's program,
// the fail-safe compile flag and chart stamps, the charts that depend on an
// object, the task alteration of charts, the driver wizard's check, the
// struct pool DBs of the inter-controller communication and the filter of
// system and fail-safe relevant charts.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The CPU an object belongs to (a CPU itself) and its replication, the
// program. 0x50046 when the object belongs to no CPU; TMS_BAD_ARGUMENT a null
// output.
uint64_t srv_RelatedCpuIdAndReplicationIdGet(uint16_t t, uint64_t object, uint64_t* cpu, uint64_t* program);

// Whether a fail-safe compile is running for the program of an object (a
// program, a CPU or any object of a CPU): the value Set was last given (0
// while none was), kept under the program so that an abort restores it.
// 0x50046 for an object of no program; TMS_BAD_ARGUMENT a null output.
// Key kinds chosen by this library.
#define SRV_KK_F_COMPILE_RUNNING 267
#define SRV_KK_CHART_STAMP 268
uint64_t srv_FCompileRunningSet(uint16_t t, uint64_t object, int32_t value);
uint64_t srv_FCompileRunningGet(uint16_t t, uint64_t object, int32_t* value);
// The generation stamp of a chart: Set keeps the value with its form (1);
// Get reads both back (0 and 0 while none was set). RES_NOT_CHART for
// another object; RES_INVALID_VALUE a form other than 0 or 1.
uint64_t srv_Y5ChartTimeStampSet(uint16_t t, uint64_t chart, int32_t value, int32_t form);
uint64_t srv_Y5ChartTimeStampGet(uint16_t t, uint64_t chart, int32_t* value, int32_t* form);

// The charts that depend on an object, appended to a caller's id vector (an
// SrvIdVector, blocks.h): a
// chart itself; the chart of a chart body; the chart that holds a block; for
// a block type the charts that hold blocks of it (its KK_BLOCK_OF_TYPE keys,
// in key order). Other objects have none. once 1: a chart the vector already
// holds is not appended again; 0: every find is appended. RES_INVALID_VALUE
// another once; RES_NOT_FOUND no object; TMS_BAD_ARGUMENT a null vector.
uint64_t srv_ChartIdsDependsOnObjectGet(uint16_t t, uint64_t object, void* charts, int32_t once);

// Marks the task alteration of the charts that depend on an object (the
// charts srv_ChartIdsDependsOnObjectGet finds for it): every run-sequence
// element of such a chart (of its SFC body, of its blocks and of the blocks of
// its nested charts) gets alteration flag SRV_TASK_ALTERATION_FLAG, which the
// generator's alteration evaluation reads as a changed run of the block or
// SFC chart and which the reset after a generation clears. An object on which
// no chart depends marks nothing. All or nothing. Answers 0; RES_NOT_FOUND no
// object; the store's refusal in a read transaction.
#define SRV_TASK_ALTERATION_FLAG 1
uint64_t srv_AlterationOnTaskForChartsSet(uint16_t t, uint64_t object);

// Whether the driver wizard must run for a program: *differences 1 when one
// of its CPU's driver charts (a Jix chart whose body holds a block whose type
// hangs under the family "DRIVER" or "Channel") has changed since the last
// generation: its body, one of its blocks or one of their run-sequence
// elements carries an alteration flag (srv_Y5ChartAlterationFlagGet); else 0.
// Answers 0; RES_WRONG_KIND for an object that is no program; RES_NOT_FOUND
// no object; TMS_BAD_ARGUMENT a null output.
uint64_t srv_DriverWizardRelevantDifferencesCheck(uint16_t t, uint64_t program, int32_t* differences);

// Fits the struct pool DBs of a program to the structures that travel between
// controllers. A struct pool DB is a pool DB of the program (KK_Y5_POOL_DB)
// whose elements are structures (Y5DbRecord +81 is SRV_DT_STRUCT); its
// element size for structures (+38) must hold every structured parameter that
// occupies one of its elements (+107 is 1, the parameter its configuration
// object) and has an inter-controller connection end (it feeds one or is fed
// by one). A DB whose size is below the largest capacity of such a parameter
// (srv_Y5StructDataCapacityGet; a parameter not compiled yet counts nothing)
// takes that capacity and load state 3 (srv_StatesSet); no size is made
// smaller. All or nothing. Answers 0; RES_WRONG_KIND for an object that is no
// program; RES_NOT_FOUND no object; the failures of the reads.
uint64_t srv_Y5StructPoolDBsWithIkRessourceUpdate(uint16_t t, uint64_t program);

// Filter of a CPU's charts (KK_CHART keys) that are system or fail-safe
// relevant. Fail-safe relevant: the chart's Jix body has fail-safe behaviour
// (JixBodyRecord +88), or the body holds a block whose type carries the
// fail-safe input mark (BlockTypeRecord +445). System relevant: the body holds
// a block of a type the server's system library holds ("FRC_JIX",
// "IK_ALARM", "PA_CPU", by type name). Blocks of nested charts count for
// those charts. A failed read fails the walk.
int32_t srv_SelectSystemAndFRelevantCharts(uint16_t t, uint64_t id);

#ifdef __cplusplus
}
#endif
