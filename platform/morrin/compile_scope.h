// What the generator's compile-scope readers ask of the server beyond the
// object navigation: the CPU of an object together with the CPU's program.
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

#ifdef __cplusplus
}
#endif
