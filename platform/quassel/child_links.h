// What the children of one object are linked to, gathered in one call: for a
// reader that asks the same question of every child of an object (a block's
// pins: the connections leaving them and the one feeding them).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Link kinds start at 0: this one names none (a question not asked).
#define TMS_LINK_KIND_NONE 0xFFFF

// For each child of parent over link whose kind is kind (0: every child), in
// the children's order: its own children over childLink, then the object at
// the other end of its inverse link of kind inverseKind (a child without one
// adds nothing); TMS_LINK_KIND_NONE for either leaves that part out. The
// first capacity of them go to ids (ids may be null when capacity is 0) and
// *count gets how many there are in all: a count above capacity asks for a
// call with more room. Answers 0, RES_NOT_FOUND (0x10001) for a parent that
// does not exist (*count 0), TMS_BAD_ARGUMENT for a null count or null ids
// with room, TMS_BAD_HANDLE for a transaction that is not open,
// RES_DB_INCONSISTENT for a child list that leads to no live child. Costs the
// children and links it passes.
uint64_t tms_PcLinkChildLinksGet(uint16_t t, uint16_t link, uint64_t parent, uint16_t kind, uint16_t childLink,
                                 uint16_t inverseKind, uint64_t* ids, uint32_t capacity, uint32_t* count);

#ifdef __cplusplus
}
#endif
