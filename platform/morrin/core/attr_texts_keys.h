// The walk form of the attribute texts for a caller that already holds the
// answer of the object's attribute key count.
#pragma once

#include <stdint.h>

#include "attributes.h"

#ifdef __cplusplus
extern "C" {
#endif

// srv_AttrTextsWalkGet (the same call: its answers, failure words and fault
// hook) with the answer of tms_KeyCountGet(t, object, KK_ATTRIBUTE, &keys)
// handed in: keysWord is that call's answer (0 or its failure) and keys its
// count. A failure in keysWord is answered as that call's failure; no keys
// answer every name absent at once; else the names are looked up as
// srv_AttrTextsWalkGet looks them up. Only the texts of present names are
// written (the others are left as they are); a failure clears them all.
uint64_t srv_AttrTextsWalkKeysGet(uint16_t t, uint64_t object, const char* const* names, uint32_t count,
                                  char (*texts)[SRV_ATTR_TEXT_SIZE], uint32_t* present, uint64_t keysWord,
                                  uint32_t keys);

#ifdef __cplusplus
}
#endif
