// What the selection of a walk from a CPU already holds: whether the
// selection CPU stands as a caller would set it, and the record of the chart
// the CPU's chart filters took last. For a walk that sets the same CPU before
// every step and then reads the chart its step delivered.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// 1 when srv_SetCpuForSelection(t, cpu) would change nothing and answer 0:
// the selection CPU is cpu and the store has not changed (no write, undo,
// abort, reload or other store) since a call of srv_SetCpuForSelection last
// found cpu to be a CPU. 0 otherwise (cpu 0 included): the caller then calls
// srv_SetCpuForSelection. Reads no store and cannot fail.
int32_t srv_SelectionCpuHeld(uint64_t cpu);

// 1 with the chart's record in *record when the last chart that
// srv_SelectRealChartsFromCpu, srv_SelectRealJixsFromCpu or
// srv_SelectRealSfcsFromCpu took is chart, read in transaction t, and the
// store has not changed since: the record as
// tms_ObjectReadChecked(t, chart, OK_CHART, size of a chart record) hands it
// out. 0 (and a null *record) otherwise: the caller reads the record itself.
// 0 for a null record. Cannot fail.
int32_t srv_TakenChartRecord(uint16_t t, uint64_t chart, const void** record);

#ifdef __cplusplus
}
#endif
