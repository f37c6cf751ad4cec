// Texts of variable length that chart objects keep beside their records.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The text of a text block: at most count characters of it into text (count
// bytes; the text is not ended by the server). The text lies in the record
// after its fixed fields, as long as the record's text length says. Answers
// RES_WRONG_KIND for an object that is no text block, RES_DB_INCONSISTENT when
// the record is shorter than its text.
uint64_t srv_VarStringGet(uint16_t t, uint64_t object, uint32_t count, char* text);

#ifdef __cplusplus
}
#endif
