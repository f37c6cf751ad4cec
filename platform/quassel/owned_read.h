// The checked record read of an object together with the object's owner, in
// one call: for a caller that needs both facts of one object.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// As tms_ObjectReadChecked (the same checks in the same order: RES_NOT_FOUND,
// RES_WRONG_KIND, RES_DB_INCONSISTENT, then TMS_BAD_HANDLE for a transaction
// that is not open), and on success the object's owner into *owner (0: none).
// TMS_BAD_ARGUMENT for a null record or owner. *record is null and *owner 0
// unless the answer is 0.
uint64_t tms_ObjectReadCheckedWithOwner(uint16_t t, uint64_t id, uint16_t kind, uint32_t minSize,
                                        const void** record, uint64_t* owner);

#ifdef __cplusplus
}
#endif
