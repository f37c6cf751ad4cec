// Placement of chart objects: the position-undefined flags, the virtual
// flags, the unplaced-object and virtual-object counts of a Jix chart body and
// the unplaced-objects flag of its chart.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Counts a Jix chart body's blocks and nested charts anew (position undefined;
// virtual) and sets its chart's unplaced-objects flag from the count.
uint64_t srv_PlacementRecount(uint16_t t, uint64_t body);

// Filters: content of a Jix chart body that is unplaced or virtual: blocks and
// nested chart bodies; the second takes blocks only.
int32_t srv_SelectJixObjectsWithoutPositionOrVirtual(uint16_t t, uint64_t id);
int32_t srv_SelectBlocksWithoutPositionOrVirtual(uint16_t t, uint64_t id);

// The chart-object record of a block or nested chart of a body.
#define SRV_JIX_OBJECT_SIZE 392
#define SRV_JIX_OBJECT_ID 0            // u64 the object
#define SRV_JIX_OBJECT_TYPE_NAME 8     // 24: block type name (empty for a chart)
#define SRV_JIX_OBJECT_NAME 33         // 22: the object's name
#define SRV_JIX_OBJECT_CHART_NAME 56   // 22: the name of the chart it lies in
#define SRV_JIX_OBJECT_COMMENT 79      // 256
#define SRV_JIX_OBJECT_KIND 336        // u16 its object kind
#define SRV_JIX_OBJECT_CPU_NAME 338    // 22
#define SRV_JIX_OBJECT_PROJECT 361     // 22: project name
#define SRV_JIX_OBJECT_POS_X 384       // u16
#define SRV_JIX_OBJECT_POS_Y 386       // u16
#define SRV_JIX_OBJECT_FLAGS 388       // u32: 1 position undefined, 2 virtual
uint64_t srv_JixObjectGet(uint16_t t, uint64_t body, uint64_t object, void* record);
// The object path of a chart body: "project\cpu\chart\...\chart" (256 bytes);
// pathObject gets the body's chart. For a parameter (of a block or a chart's
// interface, or an element of either): the path of its chart body, '\', the
// block's name and '.', then the parameter's name and those of the elements
// down to it joined by '.' (SRV_PATH_SIZE bytes, versions.h); pathObject gets
// the topmost parameter above the elements.
uint64_t srv_ObjectPathGet(uint16_t t, uint64_t body, char* path, uint64_t* pathObject);

#ifdef __cplusplus
}
#endif
