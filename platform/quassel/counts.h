// Counts the object library keeps: the live objects of a kind below an object.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The live objects of a kind below a container (their owner chain reaches it
// through live objects; container 0: all of the kind). The store keeps these
// counts as objects are made, deleted and moved, so the answer needs no walk.
// RES_NOT_FOUND for a container that is gone.
uint64_t tms_ObjectsCount(uint16_t t, uint64_t container, uint16_t kind, int32_t* count);

#ifdef __cplusplus
}
#endif
