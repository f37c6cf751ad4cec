// A record read with its checks in one call: the object's kind and record size
// are checked before the record is handed out.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The record of a live object of the expected kind (0: any) holding at least
// minSize bytes. Answers, in this order of checks: RES_NOT_FOUND (no such
// live object: id 0 and a deleted one included), RES_WRONG_KIND, RES_DB_INCONSISTENT (a shorter
// record), then what tms_ObjectRead answers for the read itself (a failure
// armed for tms_ObjectRead is met here too, after the checks). *record is
// null unless the answer is 0.
uint64_t tms_ObjectReadChecked(uint16_t t, uint64_t id, uint16_t kind, uint32_t minSize, const void** record);

#ifdef __cplusplus
}
#endif
