/* gen_: the rest of what the generator decides before and around a
   compilation: the driver wizard's check, the struct pool DBs of the
   communication between controllers, the task alteration of charts, the
   charts that share an SFC type with a chart and the system and fail-safe
   relevant charts of a CPU. Each function takes the transaction handle last
   (0xFFFF: a transaction of its own) and answers the result word. */
#pragma once

#include <stdint.h>

#include "export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* *out 1 (also its value on every failure) when the driver wizard must run
   for the CPU's program: a driver chart of the CPU changed since the last
   generation; 0 when none did. */
TALVEX_API uint64_t gen_Y5DriverWizardRelevantDifferencesCheck(uint64_t cpu, int32_t* out, uint16_t t);
/* Fits the struct pool DBs of the CPU's program to the structures that
   travel between controllers. */
TALVEX_API uint64_t gen_Y5StructPoolDBsWithIkRessourceUpdate(uint64_t cpu, uint16_t t);
/* Marks the task alteration of the charts that depend on an object (a chart,
   its body, a block, a block type's blocks): the run-sequence elements of
   their blocks and SFC bodies. */
TALVEX_API uint64_t gen_AlterationOnTaskForChartsSet(uint64_t object, uint16_t t);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include "gen_writeback.h"
/* For each SFC instance of a chart (nested charts included), the charts that
   hold blocks of its SFC type, once per block of that type in the program
   (vector emptied first). */
extern "C" TALVEX_API uint64_t gen_Y5ChartsWithSameSfcTypeGet(uint64_t chart, GenIdVector* charts, uint16_t t);
/* The system and fail-safe relevant charts of the CPU of an object, in key
   order, appended behind what the vector holds. */
extern "C" TALVEX_API uint64_t gen_Y5SystemAndFRelevantChartIdsGet(uint64_t object, GenIdVector* charts,
                                                                   uint16_t t);
#endif
