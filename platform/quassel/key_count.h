// The number of entries of one key list, without a walk: for a reader that
// first asks whether an object has any keys of a kind at all.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The entries of owner's key list of keyKind (the list tms_KeyNext walks for
// owner and keyKind) into *count. Answers 0, RES_NOT_FOUND (0x10001) for an
// owner that does not exist (*count 0), TMS_BAD_ARGUMENT for a null count,
// TMS_BAD_HANDLE for a transaction that is not open.
uint64_t tms_KeyCountGet(uint16_t t, uint64_t owner, uint16_t keyKind, uint32_t* count);

#ifdef __cplusplus
}
#endif
