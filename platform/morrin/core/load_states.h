// The load states of objects: what the loading of a controller program is to
// do with an object, set by the generation and by the inter-controller
// communication on the DBs it makes.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Sets the load state of an object (3: to be loaded). Kept per object through
// the store, so an abort restores it. Answers 0; RES_NOT_FOUND.
uint64_t srv_StatesSet(uint16_t t, uint64_t object, int32_t state);
// The load state of an object; 0 while none was set.
uint64_t srv_StatesGet(uint16_t t, uint64_t object, int32_t* state);

#ifdef __cplusplus
}
#endif
