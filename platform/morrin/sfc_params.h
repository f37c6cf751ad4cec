// The operating parameters of SFC charts, types and instances on Y5 CPUs: kept
// by the server per object and index as IEC value texts.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Indexes 1 to 9; object: an SFC body, an SFC type (a block type of SFC kind)
// or a block. Get fills text (SRV_BIN_BUFFER bytes, ended) with the stored
// text, "0" for a parameter never set; Set stores text (ended within
// SRV_BIN_BUFFER bytes). reserved: 0. RES_INVALID_VALUE for another index or a
// text that does not end; RES_WRONG_KIND for another object.
uint64_t srv_Y5SfcOperationParaGet(uint16_t t, uint64_t object, int32_t index, int32_t reserved, char* text);
uint64_t srv_Y5SfcOperationParaSet(uint16_t t, uint64_t object, int32_t index, int32_t reserved, const char* text);

#ifdef __cplusplus
}
#endif
