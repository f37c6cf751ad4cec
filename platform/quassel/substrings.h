// Positions of texts within texts, in the object and transaction library's
// own width.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The position (byte offset) of the first occurrence of sub in text at or
// after from; TMS_SUBSTRING_ABSENT when there is none, when from lies past
// the text's end, for a null text or sub, an empty sub, or a position that
// does not fit in 16 bits.
#define TMS_SUBSTRING_ABSENT 0xFFFFu
uint16_t rms_SubStringFirstPosGet(const char* text, const char* sub, uint16_t from);

#ifdef __cplusplus
}
#endif
