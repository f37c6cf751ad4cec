// Control paths, the readers of ties between control objects and chart
// objects with their paths, and the process-tag type names of a control
// module.
//
// A control path names a control object by the names of the control objects
// from its root down, joined by '/': "/ROOT/CHILD/VAR" from the root, or
// "CHILD/VAR" below a base object that lies above it. Chart objects have
// paths of their own: a chart body its chart's name, a block its name, a
// parameter "block.parameter", a global variable its name.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SRV_CTRL_PATH_SIZE 2049
#define SRV_CTRL_PATH_NONE 0x1001Bu     // an object of a kind without a control path
#define SRV_CTRL_PATH_UNKNOWN 0x10258u  // a path that names no object from its start

// The path of an object (SRV_CTRL_PATH_SIZE bytes, zero-padded): a control
// object's relative to base when base lies above it, else from its root; a
// chart object's own path. SRV_CTRL_PATH_NONE for other kinds.
uint64_t srv_CtrlPathGet(uint16_t t, uint64_t object, uint64_t base, char* path);
// The object a path names from a start: a chart (its tied control module is
// the root), or a control object (an absolute path starts at its root, a
// relative one below it). SRV_CTRL_PATH_UNKNOWN when no object has the path.
uint64_t srv_CtrlPathAbsoluteResolve(uint16_t t, const char* path, uint64_t start, uint64_t* id);
// The path of any object as the tie readers show it: a control path, or a
// chart object's path. length gets its length. flags: as the callers pass
// them (0).
uint64_t srv_ObjectPathGetV8_0(uint16_t t, uint64_t object, char* path, int32_t* length, int32_t flags);

// The control object a chart object is tied to and its path (text: 2048
// bytes). SRV_ASSIGNED_NONE (70) when none is.
uint64_t srv_AssignedCtrlObjectGet(uint16_t t, uint64_t chartObject, uint64_t* ctrl, char* text);
// The chart objects tied to a control object, one per call with its path
// (text: 2048 bytes); the server keeps the position. 0 (more follow), 166 (the
// last), 70 (none at MODE_FIRST), 35 (no more).
uint64_t srv_AssignedObjectsGet(uint16_t t, int32_t mode, uint64_t ctrl, uint64_t* object, char* text);

// The process-tag type names of a control module: the type names (TypeName
// attribute) its control children carry, in order, with the selector 0 all of
// them, 1 those of control modules only. buffer: SRV_PROC_TAG_BUFFER bytes, an
// i32 of the child's sub-kind, then its type name (64 characters). cursor: 8
// bytes. 0 (more follow), 165 (the last), 35 (none or no more).
#define SRV_PROC_TAG_BUFFER 72
uint64_t srv_ProcTagTypeNameAttrGet(uint16_t t, int32_t mode, uint64_t ctrl, void* cursor, int32_t selector,
                                    void* buffer);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
extern "C" {
#endif

// EM data types of control variables: 1 BOOL, 2 INT, 3 DINT, 4 REAL, 5
// STRING, and 17 to 34 the further elementary types (names below). The name
// of a code (17 bytes; RES_INVALID_VALUE for a code without one).
uint64_t srv_EmDataTypeConvertToString(uint16_t t, int32_t code, char* name);
// The data type code (SRV_DT_ of values.h) of an EM data type 1 to 5;
// RES_INVALID_VALUE for any other. form and text: as the callers pass them
// (1, empty).
uint64_t srv_EmDataTypeToDataTypeConvert(int32_t form, int32_t emCode, const char* text, int32_t* code);

#ifdef __cplusplus
}
#endif
