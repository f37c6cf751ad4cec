// The object and transaction library's version texts: its own and that of the
// data an object is stored in.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Texts of at most TMS_VERSION_TEXT bytes with the terminator.
#define TMS_VERSION_TEXT 81
// The library's version ("Quassel <major>.<minor>.<patch>").
uint64_t tms_VersionStringGet(char* text);
// The data version of an object: "V" and the layout generation of its
// program's data ("V8.0.5" for what this store writes; a program kept at an
// older generation answers that one, e.g. "V6.9.99" for 6999), so that the
// second character is the major version. RES_NOT_FOUND (0x10001) for an
// object that is gone.
uint64_t tms_DataVersionStringGet(uint16_t t, uint64_t object, char* text);

#ifdef __cplusplus
}
#endif
