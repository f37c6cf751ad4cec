// Global variables of a program found by name, and the check of a symbol
// against them.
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

// Answer of the global-variable check (value chosen by the server).
#define SRV_GLOBAL_VAR_NEW 190u          // global-variable check: no variable of that name yet

// The global variable check of a symbol for a sink (a parameter, or a program
// itself): 0 a variable of that name exists in the sink's program (value gets
// it), SRV_GLOBAL_VAR_NEW none yet;
// the name check's codes for a malformed name. name (64 bytes) gets the name,
// kind the variable's data type.
uint64_t srv_GlobalVarNameCheck(uint16_t t, uint64_t sink, const char* symbol, int32_t mode, char* name,
                                int32_t* kind, uint64_t* value);

#ifdef __cplusplus
}
#endif
