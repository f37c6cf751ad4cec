// Parameters found by name, in order by name, and their names.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A parameter's name is the name of its parameter type (24 characters).
#define SRV_PARA_NAME_MAX 24

// The parameter of an owner bearing a name (at most 256 bytes read; trailing
// NULs ignored): owner a block, a chart or its body (its interface items), or
// a block type (its parameter types). A path of names joined by '.' names an
// element: the first among the owner's parameters, each next one among the
// elements (LK_CONTENT) of the one before. scope 0 searches the owner's own
// parameters; a structured parameter of the owner as scope searches its
// elements instead. Answers 0; 21 (SRV_NOT_FOUND) with para 0 when there is
// none; 0x1000B for an empty name or one with a character other than letters,
// digits and '_'; 0x1008D for a name longer than SRV_PARA_NAME_MAX;
// RES_INVALID_VALUE for a scope that is no parameter of the owner;
// RES_WRONG_KIND for an owner of another kind.
uint64_t srv_ParaIdGet(uint16_t t, const char* name, uint64_t owner, uint64_t scope, uint64_t* para);

// Walks the parameters of a block (or the parameter types of a block type)
// that bear a name, one per call: MODE_FIRST starts, MODE_NEXT resumes from the
// cursor (SRV_PARA_CURSOR bytes, the caller's). Answers 0 with para; 32
// (RES_NO_PARA) when there is no more; RES_WRONG_KIND for another owner.
#define SRV_PARA_CURSOR 16
uint64_t srv_ParasWithNameGet(uint16_t t, int32_t mode, uint64_t owner, const char* name, void* cursor,
                              uint64_t* para);

// The name of a parameter or parameter type into name (SRV_PARA_NAME_MAX + 1
// bytes, NUL-terminated; nothing past them is written). RES_NOT_PARA for
// other kinds.
uint64_t srv_ParaNameGet(uint16_t t, uint64_t para, char* name);

#ifdef __cplusplus
}
#endif
