// Function types of SFC logic: the global resource of a project library that
// holds them (control modules keyed KK_CTRL_MODULE under the library CPU's
// program, their pins over LK_CTRL_HIERARCHY), the filters of their walks and
// the preparation of the library's control generics.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The global resource of the CPU an object belongs to: the program of a
// library CPU. SRV_NO_GLOBAL_RESOURCE (0x1005F) when the CPU is no library,
// SRV_NO_GLOBAL_RESOURCE_2 (0x10062) when it has no program; RES_NOT_FOUND
// for an id that names nothing.
uint64_t srv_GlobalResourceIdFromNeighbourIdGet(uint16_t t, uint64_t neighbour, uint64_t* resource);

// Filters: control modules (OK_CTRL_MODULE), control variables (OK_CTRL_VARIABLE).
int32_t srv_SelectCtrlModule(uint16_t t, uint64_t id);
int32_t srv_SelectCtrlVariable(uint16_t t, uint64_t id);

// The resource (a CPU) at a path "project\cpu". selector 1 asks for a library
// CPU, 0 for any CPU. Answers 0 with the CPU; SRV_NO_RESOURCE (25) when
// nothing lies at the path; SRV_NOT_A_RESOURCE (45) when the CPU there is no
// library though selector 1 asked for one.
#define SRV_NO_RESOURCE 25u
#define SRV_NOT_A_RESOURCE 45u
uint64_t srv_ProjectResrcIdsGet(uint16_t t, int32_t selector, const char* path, uint64_t* resource);

// Prepares the control generics of a library's global resource: target is the
// library CPU or its program, library the library (an object of the same
// CPU). The program is marked prepared (ProgramRecord byte +508) and stamped;
// once it is marked nothing is written. RES_INVALID_VALUE when library and
// target lie in different CPUs or the CPU is no library.
uint64_t srv_GlobalInitCtrlGenerics(uint16_t t, uint64_t library, uint64_t target);

#ifdef __cplusplus
}
#endif
