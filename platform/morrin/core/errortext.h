// Texts of result words.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Writes a readable text for a result word into text (size bytes,
// NUL-terminated): what its error id means, the function and location that
// recorded it and the message texts recorded with it. Every error id has a
// text: the codes of the numbering headers by their meaning, any other by its
// class. A success word gives "no error". RES_INVALID_VALUE (and an empty text)
// when the text does not fit or text is null.
uint64_t srv_ErrorTextGet(uint64_t result, char* text, uint32_t size);

#ifdef __cplusplus
}
#endif
