// Chart settings on the server: SFC block types, chart replacement with its
// message collection and the chart numbers in use; the central editing mode
// comes from zelk.h.
#pragma once

#include <stdint.h>

#include "../generation/zelk.h"  // srv_Y5ZELKModeGet: the central editing mode

#ifdef __cplusplus
extern "C" {
#endif

// Filter: block types with an SFC body (the interface type of an SFC chart, or
// a type whose class byte marks it an SFC type).
int32_t srv_SelectBlockTypesWithSfcBody(uint16_t t, uint64_t id);

// Replaces a Jix chart by another Jix chart of the same CPU: the replacement
// takes the chart's place in the hierarchy (and in its parent's body) and its
// name; the chart is deleted with everything in it. *replacement stays the
// replacement's id. A replacement whose interface (its parameter count) differs
// from the chart's is still put in place; the answer is then
// SRV_REPLACE_WITH_REMARKS and message (257 bytes) says why. RES_INVALID_VALUE when the replacement is the chart or lies below
// it, RES_WRONG_CONTAINER when it belongs to another CPU. flag 1: the
// replacement takes the chart's name; 0: it keeps its own.
#define SRV_REPLACE_WITH_REMARKS 130u
uint64_t srv_SingleChartReplace(uint16_t t, uint64_t chart, char* message, uint64_t* replacement, int32_t flag);

// The resource object of the CPU an object belongs to and that CPU's family.
uint64_t srv_ResrcIdFromNeighbourIdAndCpuFamilyGet(uint16_t t, uint64_t object, uint64_t* resource,
                                                    int32_t* family);

// The lowest and highest chart numbers used by the objects of a Jix chart
// (the chart or its body): blocks, nested charts and text blocks. A chart
// without objects uses chart number 0 only.
uint64_t srv_UsedMinMaxChartNumberGet(uint16_t t, uint64_t body, uint16_t* lowest, uint16_t* highest);

#ifdef __cplusplus
}
#endif
