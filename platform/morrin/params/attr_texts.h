// Several named attributes of one object read in one call, for readers that
// show a fixed set of them for every object they pass.
#pragma once

#include <stdint.h>

#include "../core/attributes.h"

#ifdef __cplusplus
extern "C" {
#endif

// The most names one call takes.
#define SRV_ATTR_TEXTS_MAX 32

// For each of count names (at most SRV_ATTR_TEXTS_MAX), the attribute's text
// into texts[i] (cleared, NUL-terminated; empty when the object has no such
// attribute) and bit i of *present set when it has it. Each text is what
// srv_AttrTextGet gives for the name with SRV_ATTR_TEXT_SIZE bytes; an absent
// attribute is no failure here. Answers RES_NOT_FOUND for an object that does
// not exist and the error of a failed look-up (then every text is empty and
// *present is 0).
uint64_t srv_AttrTextsGet(uint16_t t, uint64_t object, const char* const* names, uint32_t count,
                          char (*texts)[SRV_ATTR_TEXT_SIZE], uint32_t* present);

#ifdef __cplusplus
}
#endif
