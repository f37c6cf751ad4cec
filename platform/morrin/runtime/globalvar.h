// Global variables of a program found by name.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The global variable of a program that bears a symbol name (the name as the
// server's name check returns it, at most 64 characters read). Answers 0, or
// 21 (SRV_NOT_FOUND) with variable 0 when the program has none of that name;
// RES_WRONG_KIND when program is no program.
uint64_t srv_GlobalVarIdGet(uint16_t t, const char* name, uint64_t program, uint64_t* variable);

#ifdef __cplusplus
}
#endif
