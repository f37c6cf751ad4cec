// Walks the object library offers over whole containers: every object kept in
// a container, and what an id names.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Every live object kept in a container, one per call: MODE_FIRST, then
// MODE_NEXT with the same cursor (8 bytes of the caller, 16 accepted). An
// object is kept in a container when its owner chain reaches the container
// through live objects without passing a container of its own: a project
// keeps its CPUs but not what they keep, a CPU its program but not the
// program's objects, a program what lies below it. The objects come depth
// first, each owner's in id order; each step costs what it passes over. 0 an
// object; RES_NO_ITEM (36) at the end; RES_NOT_FOUND for a container that is
// gone; TMS_BAD_CURSOR for MODE_NEXT on a cursor no MODE_FIRST started.
uint64_t tms_ObjectsGetAll(uint16_t t, int32_t mode, uint64_t container, void* cursor, uint64_t* id);

// What an id names: the object's owner (0: none) and kind. RES_NOT_FOUND
// (0x10001) for an object that does not exist (any more); both outputs 0.
uint64_t tms_ObjectIdBranch(uint64_t id, uint64_t* owner, uint16_t* kind);

#ifdef __cplusplus
}
#endif
