// The plant hierarchy: folders (OK_HIER_NODE) and hierarchy elements
// (OK_HIER_ELEMENT) of a project, and the charts placed in folders.
//
// Where they live:
//   - a folder is owned by its project and is a child of its parent (the
//     project or a folder) over LK_HIERARCHY;
//   - an element is owned by its project, a child of its parent (the project
//     or a folder) over LK_HIERARCHY and keyed by its name (KK_HIER_ELEMENT)
//     under that parent;
//   - a chart stays owned by its program; placed in a folder it becomes a
//     child of the folder over LK_HIERARCHY instead of its CPU's.
#pragma once

#include <stdint.h>

#include <talvex/platform/server.h>

#ifdef __cplusplus
extern "C" {
#endif

// A folder under parent bears the name (13), or none does (0).
#define SRV_HIER_NAME_TAKEN 13u
uint64_t srv_HierNodeExist(uint16_t t, const char* name, uint64_t parent);
// Folders are made with srv_HierNodeCreate (<talvex/platform/server.h>).
// Deletes an empty folder: 0x1000C when anything lies in it.
#define SRV_HIER_NOT_EMPTY 0x1000Cu
uint64_t srv_HierNodeDelete(uint16_t t, uint64_t folder);
// Deletes a folder with everything below it: its folders and elements, and the
// charts placed in it (with their contents).
uint64_t srv_HierNodeTreeDelete(uint16_t t, uint64_t folder);

// Places a chart or an element in a folder of its project (a and b: as the
// callers pass them, 0 and 0). An earlier hierarchy parent is left; a nested
// chart leaves its parent chart. Answers RES_NOT_HIER for a folder or object of
// another kind or of another project.
uint64_t srv_ObjectParentAssign(uint16_t t, uint64_t object, uint64_t folder, int32_t a, int32_t b);
// Moves a folder, element or chart under target: a folder (or 0: the project)
// for any of them, a Jix chart (of the same CPU) for a chart, which is then
// nested there as an unplaced object. Answers RES_NOT_HIER for a target the
// object may not go under; SRV_HIERARCHY_REFUSED when the target lies in the
// object's own subtree (the object itself included) or the chart would be
// nested deeper than SRV_CHART_LEVEL_MAX levels.
uint64_t srv_ObjectHierMove(uint16_t t, uint64_t object, uint64_t target);

// The element request of srv_HierElementCreate (541 bytes): name (22 bytes)
// at 0, comment (80) at 22, kind (int32) at 278, path (259) at 282.
#define SRV_HIER_ELEMENT_REQUEST_SIZE 541
#define SRV_HIER_ELEMENT_NAME 0
#define SRV_HIER_ELEMENT_COMMENT 22
#define SRV_HIER_ELEMENT_KIND 278
#define SRV_HIER_ELEMENT_PATH 282
// Creates an element last under parent (the project or a folder). Answers the
// name check's codes, 0x10020 when an element under parent bears the name,
// RES_NOT_HIER for a parent of another kind.
uint64_t srv_HierElementCreate(uint16_t t, uint64_t parent, const void* request, uint64_t* element);
uint64_t srv_HierElementDelete(uint16_t t, uint64_t element);
// Whether another element under the element's parent bears name: 0 none;
// 0x10020 one does (found gets it, the element itself included).
uint64_t srv_HierElementNameCheck(uint16_t t, uint64_t element, const char* name, uint64_t* found);

// Renames a folder or an element (name: up to its kind's width, NUL-ended)
// and moves an element's name key with it. Answers the name check's codes, 13
// when a sibling folder or 0x10020 when a sibling element bears the name,
// RES_NOT_HIER for other kinds.
uint64_t srv_HierObjectRename(uint16_t t, uint64_t object, const char* name);

// Filters of the hierarchy walks: folders; hierarchy elements.
int32_t srv_SelectHierNodes(uint16_t t, uint64_t id);
int32_t srv_SelectHierPicts(uint16_t t, uint64_t id);

#ifdef __cplusplus
}
#endif
