// The object store (libtalvex_quassel) as a client that makes objects the
// library's functions do not make uses it: the kind of an object and the
// alteration flags the store keeps per object (an object altered since the
// last code generation carries one; the generators' difference runs and the
// collective alteration flag of a program read them). Each function answers a
// result word (<talvex/result_word.h>); those that take a transaction handle
// take the handle of an open transaction (one of gl_TransactionBegin). Object
// kinds are those of <talvex/kinds.h>, codes those of <talvex/results.h>.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The kind of an object (OK_ of <talvex/kinds.h>).
uint64_t tms_ObjectTypeGet(uint64_t id, uint16_t* kind);

// Alteration flags: TMS_ALTERATION_FLAGS flags (0..63) per object, journaled
// with the transaction. Get answers one flag (set: 0 or 1) or all of them as
// bits.
#define TMS_ALTERATION_FLAGS 64
uint64_t tms_AlterationFlagGet(uint16_t t, uint64_t id, int32_t flag, int32_t* set);
uint64_t tms_AlterationFlagsGet(uint16_t t, uint64_t id, uint64_t* flags);
// Sets (on non-zero) or clears alteration flag 0..TMS_ALTERATION_FLAGS-1 of an
// object, journaled with the transaction, so an abort restores the flag and
// tms_AlterationFlagsResetAll of the object's program clears it. Answers 0;
// the transaction's refusal (none open, or a read transaction);
// TMS_BAD_ARGUMENT a flag out of range; RES_NOT_FOUND no such object.
uint64_t tms_AlterationFlagSet(uint16_t t, uint64_t id, int32_t flag, int32_t on);

#ifdef __cplusplus
}
#endif
