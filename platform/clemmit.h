// Clemmit: arrays of handles to objects of the host's automation object model
// (bostrel.h). An array owns the handles in it: removing them or deleting the
// array releases them. Answers of the int32_t functions: 0 (or a count) on
// success, -1 on failure.
#pragma once

#include <stdint.h>

#include "bostrel.h"

#ifdef __cplusplus
extern "C" {
#endif

AUTOBJARRAY AUTObjectArrayCreate(void);
int32_t AUTObjectArrayDelete(AUTOBJARRAY array);
// Adds a handle of its own to the object.
int32_t AUTObjectArrayAdd(AUTOBJARRAY array, AUTOBJECT object);
int32_t AUTObjectArraySize(AUTOBJARRAY array);
// The handle at an index, owned by the array (null outside the array).
AUTOBJECT AUTObjectArrayGetAt(AUTOBJARRAY array, int32_t index);
int32_t AUTObjectArrayRemoveAll(AUTOBJARRAY array);

#ifdef __cplusplus
}
#endif
