// The topmost parameter above an element of a structured parameter, and
// whether a parameter's value is hidden because it or its structure is wired.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// 1 in suppressed when the value of a parameter is not to be shown: it is a
// wired input, or an element of such a structure.
uint64_t srv_ValueSuppressCheck(uint16_t t, uint64_t para, int32_t* suppressed);
// The topmost parameter above a structure element over LK_CONTENT (the
// parameter itself when it is not an element); rootOwner gets the root's
// parent over LK_CONTENT (a block, a chart body, 0 when it has none).
uint64_t srv_RootParaIdOfStructElemGet(uint16_t t, uint64_t para, uint64_t* root, uint64_t* rootOwner);

#ifdef __cplusplus
}
#endif
