// The server's selection filters: predicates over stored records that the
// library hands to the store's filtered walks (non-zero: take the object), and
// the criteria some of them apply.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Criteria: the CPU the "...FromCpu" filters compare with. Every reader that
// passes such a filter sets it before its walk.
uint64_t srv_SetCpuForSelection(uint16_t t, uint64_t cpu);

// Every object.
int32_t srv_NoFilter(uint16_t t, uint64_t id);

// Charts (OK_CHART). "Real" means not virtual (the chart record's virtual flag
// is 0).
int32_t srv_SelectRealCharts(uint16_t t, uint64_t id);     // real charts of any kind
int32_t srv_SelectChartRealJixs(uint16_t t, uint64_t id);  // real Jix charts
int32_t srv_SelectChartRealSfcs(uint16_t t, uint64_t id);  // real SFC charts
int32_t srv_FilterVirtualObjects(uint16_t t, uint64_t id); // real objects (charts, blocks, bodies)
// Charts of the selection CPU: every chart, real charts, real Jix or SFC charts.
int32_t srv_SelectChartsFromCpu(uint16_t t, uint64_t id);
int32_t srv_SelectRealChartsFromCpu(uint16_t t, uint64_t id);
int32_t srv_SelectRealJixsFromCpu(uint16_t t, uint64_t id);
int32_t srv_SelectRealSfcsFromCpu(uint16_t t, uint64_t id);

// Content of a Jix chart body: real blocks, nested Jix charts and text blocks;
// the "copied" twin takes virtual objects too (a copy is virtual until placed).
int32_t srv_SelectRealJixObjectsWithPosition(uint16_t t, uint64_t id);
int32_t srv_SelectRealCopiedJixObjectsWithPosition(uint16_t t, uint64_t id);

// Parameters: every parameter (OK_PARA); the visible ones (their parameter
// type's visible flag is set, or it is not a multi-pin type).
int32_t srv_SelectParas(uint16_t t, uint64_t id);
int32_t srv_SelectVisibleParas(uint16_t t, uint64_t id);
// Output parameters (their parameter type's direction is 2).
int32_t srv_SelectOutVars(uint16_t t, uint64_t id);
// Parameters and their structure elements (static and dynamic parameters).
int32_t srv_FilterStaticAndDynamicParas(uint16_t t, uint64_t id);

// Connections that are not SFC accesses (every OK_CONNECTION and inter-controller
// connection end whose type is not an SFC access).
int32_t srv_FilterSfcAccesses(uint16_t t, uint64_t id);
// Textual references (connections of type 9), and the parameters a textual
// reference feeds.
int32_t srv_SelectTextualRefs(uint16_t t, uint64_t id);

// Control-object assignments: control modules (and their variables) tied to
// charts or chart objects.
int32_t srv_SelectAssignedChartsAndCtrlModules(uint16_t t, uint64_t id);
int32_t srv_SelectAssignedObjectsAndCtrlObjects(uint16_t t, uint64_t id);

// Walks the objects of a control-object assignment that the filter takes:
// the object itself and, for a chart or chart body, the blocks and nested
// charts in its body; for a control module or message, the objects tied to it
// (LK_CTRL_TIE); for an operand or pin of SFC logic, not itself but the
// control object it is tied to and the operands tied to it. cursor: 8 bytes of the caller, kept between the calls of
// one walk. Answers 0 (an object, more follow), 166 (an object, the last), 70
// (nothing assigned at MODE_FIRST), 35 (no more at MODE_NEXT). flag: as the
// callers pass it (0 charts, 1 parameters).
#define SRV_ASSIGNED_NONE 70u
uint64_t srv_AssignedObjectsGetWithFilter2(uint16_t t, int32_t mode, uint64_t object,
                                           int32_t (*filter)(uint16_t, uint64_t), void* cursor,
                                           uint64_t* assigned, int32_t flag);

#ifdef __cplusplus
}
#endif
