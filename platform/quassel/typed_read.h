// An object's kind and, when it is the kind the caller reads, its checked
// record, in one call: for a caller that asks an object's kind and then reads
// the record of one kind only.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The kind of a live object into *found, as tms_LiveObjectTypeGet answers it
// (RES_NOT_FOUND for no live object, id 0 and a deleted one included; *found
// 0). An object of another kind than kind (or any object, for kind 0)
// answers 0 there. For an object of kind, its record is then read as
// tms_ObjectReadChecked(t, id, kind, minSize) reads it, with *found kind:
// RES_DB_INCONSISTENT for a record shorter than minSize, then what the read
// itself answers (TMS_BAD_HANDLE for a transaction that is not open).
// *record is null unless the record was read. A fault armed for
// tms_ObjectTypeGet is met first, where the kind look-up meets it (*found 0),
// and one armed for tms_ObjectRead where the checked read meets it.
// TMS_BAD_ARGUMENT for a null found or record.
uint64_t tms_ObjectTypeReadChecked(uint16_t t, uint64_t id, uint16_t kind, uint32_t minSize, uint16_t* found,
                                   const void** record);

#ifdef __cplusplus
}
#endif
