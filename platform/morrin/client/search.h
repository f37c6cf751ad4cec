// The server's object search over a program.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Appends to ids (an SrvIdVector, blocks.h) every object of a kind that lies
// in a program (the program itself for OK_PROGRAM). scope: 1 takes only real
// (not virtual) charts and blocks, any other value every object. limit: the
// most ids this call appends (0: no limit). Answers 0, RES_NO_MEMORY,
// RES_WRONG_KIND when program is no program.
uint64_t srv_ObjectsSearch(uint16_t t, uint64_t program, int32_t kind, int32_t scope, int32_t limit, void* ids);

#ifdef __cplusplus
}
#endif
