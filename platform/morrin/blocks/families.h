// Block-type families of a program.
//
// Where they live: a family (OK_FAMILY) is owned by the program and a member of
// it over LK_TYPE_MEMBER; a block type hangs under its family over the same
// link, or under nothing when it has no family. Every block type stays keyed by
// name (KK_BLOCK_TYPE) under the program whatever its family.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The record srv_FamilyCreate takes: the name (24 characters) at 0 and the
// comment (80 characters) at 24, each NUL-padded.
#define SRV_FAMILY_RECORD_SIZE 104
#define SRV_FAMILY_RECORD_NAME 0
#define SRV_FAMILY_RECORD_COMMENT 24

// Creates a family in a program (cpu may be the CPU or its program). Answers:
// 0; 0x1000A an empty name or one with a character outside letters, digits and
// '_'; 0x10020 the program has a family of that name; RES_NOT_CPU neither a CPU
// nor a program.
uint64_t srv_FamilyCreate(uint16_t t, uint64_t cpu, const void* record, uint64_t* family);
// Puts a block type under a family of its program (family 0: under none); the
// type leaves the family it had. Answers: 0; RES_NOT_BLOCK_TYPE;
// RES_WRONG_KIND family is not a family; RES_WRONG_CONTAINER the family
// belongs to another program.
uint64_t srv_BlockTypeFamilySet(uint16_t t, uint64_t blockType, uint64_t family);

#ifdef __cplusplus
}
#endif
