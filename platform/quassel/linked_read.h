// The record of the object at the other end of an inverse link, checked as
// tms_ObjectReadChecked checks it, in one call: for a caller that follows a
// link only to read what it leads to.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Follows the inverse link of kind linkKind from id, then reads the other
// object's record as tms_ObjectReadChecked(kind, minSize) would. Answers, in
// this order: TMS_BAD_ARGUMENT (a null other or record), TMS_BAD_HANDLE (a
// transaction that is not open), TMS_INVERSE_NONE (no such link), then
// RES_NOT_FOUND, RES_WRONG_KIND or RES_DB_INCONSISTENT for the other object.
// *other is the other object whenever the link exists (0 otherwise, also on
// an answer before the link was looked at); *record is null unless the
// answer is 0.
uint64_t tms_InverseReadChecked(uint16_t t, uint16_t linkKind, uint64_t id, uint16_t kind, uint32_t minSize,
                                uint64_t* other, const void** record);

#ifdef __cplusplus
}
#endif
