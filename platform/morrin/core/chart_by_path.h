// The chart at a path together with the virtual-object filter's answer for it.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// srv_ChartIdGet with, for a found chart, what srv_FilterVirtualObjects
// answers for it in *real (null: not asked).
uint64_t srv_RealChartIdGet(uint16_t t, const char* path, uint64_t project, uint64_t* chart, int32_t* real);

#ifdef __cplusplus
}
#endif
