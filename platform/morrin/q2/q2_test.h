// What the online test of a Q2 program asks of the server: the variable id a
// generation stored for a parameter, task or runtime group, and the task a
// run-sequence element runs in.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The variable id of a parameter, runtime group or global variable (its
// variable map, OK_KIND_56) or of a task (its task map), into record
// (SRV_Q2_RESOURCE_SIZE bytes): +0 uint16, +4 int32 and +8 int32 the three
// parts of the id as gen_Q2VarIdSet stored them. Selector 0 writes those
// twelve bytes; selector 1 also writes +12, an int32 that is 1 when the id has
// been set (a part is not 0), else 0. SRV_Q2_NO_RESOURCE for an object
// without map, RES_INVALID_VALUE for another selector, RES_WRONG_KIND for an
// object of another kind.
uint64_t srv_Q2ResourceGet(uint16_t t, uint64_t object, void* record, int32_t selector);
#define SRV_Q2_RESOURCE_SIZE 16
#define SRV_Q2_NO_RESOURCE 200

// The task a run-sequence element runs in: its parents over LK_RUN_SEQ up
// through runtime groups. RES_WRONG_KIND for another object, RES_DB_INCONSISTENT
// for an element that lies in no task.
uint64_t srv_AsTaskGet(uint16_t t, uint64_t element, uint64_t* task);

// srv_ConfigObjectIdGet (generation/y5.h) also takes a mapping object of a Q2 program
// (task map, block map, variable map): it answers the object the map stands
// for (a task, a run-sequence element, a runtime group or parameter).

#ifdef __cplusplus
}
#endif
