// Charts: creation with their body (the replication), property object and
// interface object; hierarchy, keys, deletion, renaming and the chart-level
// queries.
//
// Where a chart lives:
//   - owner: the program of its CPU; its body (OK_JIX_BODY or OK_SFC_BODY) is
//     owned by the chart and linked to it by ILK_REPLICATION;
//   - LK_HIERARCHY: parent folder, CPU or parent chart -> chart;
//   - a chart nested in a Jix chart: its body is also a content child
//     (LK_CONTENT) of the parent chart's body;
//   - KK_CHART keys (the chart's name) under the project and under the CPU;
//   - property object (OK_PROPERTY, its comment and author) linked by
//     ILK_PROPERTY to the chart and named in the body record;
//   - interface object: a block type (OK_BLOCK_TYPE) owned by the body and
//     named in the body record.
#pragma once

#include <stdint.h>

#include "../../quassel.h"
#include <talvex/gl_records.h>

#include "../blocks/blocks.h"  // srv_ChartNumberMaxSet
#include "../core/paths.h"  // srv_RootChartIdGet
#include "../core/projects.h"  // srv_IsLibraryObject, srv_CPUFamilyGet

#ifdef __cplusplus
extern "C" {
#endif

// Creates a chart under parent (a hierarchy folder, the CPU, the CPU's project
// (the chart goes to the CPU's top level) or a chart) in the CPU's program
// from a ChartCreateRecord (378 bytes: name, kind 1 Jix or 2 SFC, position and
// chart number of a nested chart, comment, author, and an i32 at +366 kept as
// the chart's attribute "createAttribute" (values.h) when not 0). Writes the
// chart, its body and, as the further output, its property object.
// mode, autoGroups, flags, options: accepted as the callers pass them (1,
// automatic-groups flag, 0, 3). level: 1 an SFC body starts with its main
// sequence (srv_SfcBodyCreate); 0 an empty SFC body, for a maker that builds
// its sequences itself. A nested chart whose posX or posY is 0
// is unplaced (the placement bookkeeping of its parent body counts it).
// Answers: 0; RES_INVALID_VALUE a kind other than 1 or 2; the name check's
// codes (names.h); 0x10020 a chart of that name exists in the project;
// RES_WRONG_CONTAINER a parent of another kind or of another CPU, or an SFC
// chart as parent.
uint64_t srv_ChartWithReplicationCreate(uint16_t t, uint64_t parent, uint64_t cpu, const void* record,
                                        uint64_t* chart, uint64_t* body, uint64_t* further, int32_t mode,
                                        int32_t level, int32_t autoGroups, int32_t flags, int32_t options);
// Deletes a chart with its body, property and interface objects, its keys and
// links, and everything in its body (blocks, parameters, connections, nested
// charts). mode is accepted as the callers pass it (1).
uint64_t srv_ChartWithReplicationDelete(uint16_t t, uint64_t chart, int32_t mode);
// Renames a chart and its body (name: up to 22 characters, NUL-terminated) and
// moves its keys. Answers: 0; 0x1000A an empty name or one with a character
// outside letters, digits, '_', '-', '.', ' '; 0x1008D longer than 22; 0x10020
// another chart under the same parent bears it.
uint64_t srv_ChartWithReplicationCompleteRename(uint16_t t, uint64_t chart, const char* name);

// Whether charts may go where an operation puts them without nesting deeper
// than SRV_CHART_LEVEL_MAX levels or below an SFC chart. Three forms (chart
// bodies stand for their charts):
//   (t, 1, 0, 0, parent)      a new chart below parent (a chart; anything
//                             else is the top level);
//   (t, 1, object, place, 0)  the chart object, with all nested in it, takes
//                             the place of the chart place;
//   (t, 0, source, target, 0) the selected charts lying directly in source
//                             (a chart; 0 or a project: the top level) go
//                             below target (a chart; 0: the top level).
// Answers 0, 0x100BF when refused, RES_NOT_CHART for an object, place or
// source of another kind, TMS_BAD_ARGUMENT for any other form.
#define SRV_CHART_LEVEL_REFUSED 0x100BFu
#define SRV_CHART_LEVEL_MAX 8
uint64_t srv_ChartLevelCheck(uint16_t t, int32_t mode, uint64_t object, uint64_t place, uint64_t parent);
// The symbolic address of a chart body within its root chart: the names of
// the nested charts from below the root chart down to the body's own, each
// after a '\' ("\\N1\\N2"); empty for a root chart's body. A block: its
// chart body's address followed by '\' and its own name. text:
// SRV_SYMBOLIC_ADDRESS_SIZE bytes (a longer address is cut and stays
// terminated). option: 0. RES_WRONG_KIND for an object that is neither.
#define SRV_SYMBOLIC_ADDRESS_SIZE 257u
uint64_t srv_ObjectSymbolicAddressGet(uint16_t t, uint64_t body, char* text, int32_t option);

// Proposes a free name for an object of a kind under parent: the prefix in the
// buffer (120 bytes) followed by the lowest number from 1 on that no chart
// under parent bears. Answers 0 (the name is in the buffer), 24 (no name: the
// prefix leaves no room).
uint64_t srv_ObjectNameGenerate(uint16_t t, uint64_t parent, uint16_t kind, char* buffer);
// Answers 141 when the object already bears exactly this name, else 0.
uint64_t srv_ObjectNameIdentityCheck(uint16_t t, uint64_t object, const char* name);
// Looks a chart name up in the project's chart list: 0 no chart bears it; 121
// a virtual chart bears it; 0x10020 a real chart bears it (found gets it).
uint64_t srv_ChartHierNameCheck(uint16_t t, uint64_t project, const char* name, uint64_t* found);
// Merges a virtual chart into a chart: the virtual chart's body content moves
// into the chart's body and the virtual chart is deleted. 210 when other is
// not a virtual chart.
uint64_t srv_ObjectWithVirtualObjectMerge(uint16_t t, uint64_t chart, uint64_t other);

// Fail-safe behaviour of a chart, body or block: the body record's behaviour
// byte (a block reports its chart's); of a block type: 1 when its byte +445 (an
// input carried the fail-safe flag) is set. Other kinds: 0.
uint64_t srv_FBehaviourCheck(uint16_t t, uint64_t object, int32_t* behaviour);
// The logical path of an object (a chart body stands for its chart): the
// names of its CPU, the folders and charts above it and its own, separated by
// '\'; option 0 puts the project's name in front, option 1 begins with the
// CPU. form (in and out): 2 writes the whole path into path (first stays
// empty); 0 or 1 writes its first level with the separator after it into
// first and the rest into path (first followed by path is the whole path) and
// answers 1. name gets the object's own name, flag 1 when the object lies in
// a library CPU (else 0). first, name and flag may be null where form 2 is
// asked. path: 260 bytes, first: 26, name: 52.
// shape: SRV_LOGICAL_PATH_WHOLE, the path ends with the object's own level
// ("Cpu\A\B" for chart B in chart A); SRV_LOGICAL_PATH_PARENTS, the path holds
// the levels above the object, each followed by '\' ("Cpu\A\"), and the name
// stands apart (the form the operator-station names are built from).
#define SRV_LOGICAL_PATH_SIZE 260u
#define SRV_LOGICAL_PATH_FIRST_SIZE 26u
#define SRV_LOGICAL_PATH_NAME_SIZE 52u
#define SRV_LOGICAL_PATH_WHOLE 0
#define SRV_LOGICAL_PATH_PARENTS 1
uint64_t srv_LogicalPathGet(uint16_t t, uint64_t object, int32_t* form, void* first, void* path, void* name,
                            void* flag, int32_t option, int32_t shape);

// A chart's chart-number maximum is set with srv_ChartNumberMaxSet (blocks/blocks.h).

// Thc objects: host plant-hierarchy objects (descriptor object type
// TOD_TYPE_THC, named by their object id) that charts and blocks are related
// to. The host keeps the relations.
//
// The charts related to a Thc object (for a folder of the plant hierarchy:
// the charts placed in it, then those related to it), appended to ids (an SrvIdVector,
// blocks.h); count gets the number appended. option 0 takes the related
// charts, any other value also the charts below them (LK_HIERARCHY); kinds 1
// Jix charts, 2 SFC charts, 3 both (RES_NOT_SUPPORTED otherwise).
uint64_t srv_ChartsOfThcGet(uint16_t t, const void* descriptor, int32_t option, int32_t kinds, uint16_t* count,
                            void* ids);
// The blocks of a Thc object, appended to ids: scope 1 the blocks related to
// it, 2 the blocks of its related charts, 3 both; chartNumber 0xFFFF every
// chart number, another value only that one; instanceClass 0 every block,
// another value only blocks of that class.
uint64_t srv_BlocksOfThcGet(uint16_t t, const void* descriptor, int32_t scope, uint16_t chartNumber,
                            int32_t instanceClass, uint16_t* count, void* ids);
// Removes every relation of a chart to Thc objects.
uint64_t srv_ChartThcRelationRemove(uint16_t t, uint64_t chart);
// The relation of a chart's root chart (srv_RootChartIdGet) to a Thc object:
// the descriptor (an OD, 24 bytes) of the folder of the plant hierarchy the
// root chart is placed in, else of its first relation. SRV_THC_RELATION_NONE
// when the root chart has neither.
#define SRV_THC_RELATION_NONE 70u
uint64_t srv_RootChartThcRelationGet(uint16_t t, uint64_t chart, OD* relation);
// Relates a chart to the Thc object of a descriptor (TOD_TYPE_THC, else
// RES_INVALID_VALUE); a relation it has already stays once. A descriptor of a
// folder of the plant hierarchy places the chart in the folder
// (srv_ObjectParentAssign's answers).
uint64_t srv_ChartThcRelationAdd(uint16_t t, uint64_t chart, OD relation);

#ifdef __cplusplus
}
#endif
