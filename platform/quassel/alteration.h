// Setting the alteration flags the object library keeps per object
// (tms_AlterationFlagGet, quassel.h).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Sets (on non-zero) or clears alteration flag 0..TMS_ALTERATION_FLAGS-1 of an
// object, journaled with the transaction, so an abort restores the flag and
// tms_AlterationFlagsResetAll of the object's program clears it. Answers 0;
// the transaction's refusal (none open, or a read transaction);
// TMS_BAD_ARGUMENT a flag out of range; RES_NOT_FOUND no such object.
uint64_t tms_AlterationFlagSet(uint16_t t, uint64_t id, int32_t flag, int32_t on);

#ifdef __cplusplus
}
#endif
