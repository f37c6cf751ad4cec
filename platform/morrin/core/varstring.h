// Texts of variable length that chart objects keep beside their records.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The text of a text block or the variable text of an SFC step: at most count
// characters of it into text (count bytes; the text is not ended by the
// server). A text block's text lies in the record after its fixed fields, as
// long as the record's text length says; a step's beside the step (its length
// in StepRecord +222); a comparison's stored OS comment beside the comparison
// (its length in ComparisonRecord +52). Answers RES_WRONG_KIND for another object,
// RES_DB_INCONSISTENT when the record is shorter than its text.
uint64_t srv_VarStringGet(uint16_t t, uint64_t object, uint32_t count, char* text);

// The longest variable text of an SFC step (srv_VarStringSet, textblocks.h).
#define SRV_VAR_STRING_MAX 513

#ifdef __cplusplus
}
#endif
