// What the generator's DB element iterator asks of the server: where a
// parameter lies in its DB, the end of a chain of passed-on inputs, the
// element filters, the repair of a pool-DB element, the load list of a DB and
// the counts and indexes of an SFC sequence's steps and transitions.
#pragma once

#include <stdint.h>

#include "../../quassel.h"

#ifdef __cplusplus
extern "C" {
#endif

// A parameter's place in its DB, from its resource of form 1 (y5_walks.h):
// data type, byte size (0 for a bit), byte offset and bit. SRV_NO_Y5_RESOURCE
// when the parameter has none.
uint64_t srv_Y5ParaOffsetGet(uint16_t t, uint64_t para, int32_t* dataType, uint16_t* size, uint16_t* offset,
                             uint8_t* bit);

// The parameter at the end of a chain of passed-on inputs or in/outs: while
// the parameter is fed by an input or in/out parameter of a chart's interface,
// that one. The parameter itself when nothing passes its value on.
uint64_t srv_RootIdOfPassedOnInVarOrInOutVarGet(uint16_t t, uint64_t para, uint64_t* root);

// Element filters (OK_Y5_DB_ELEMENT, non-zero: take). Full mode: every element
// except the free slots of a pool DB (+107 other than 1). Difference mode: the
// new, altered and deleted elements (state +111 is SRV_Y5_ELEM_NEW, _ALTERED
// or _DELETED).
#define SRV_Y5_ELEM_NEW 1
#define SRV_Y5_ELEM_ALTERED 2
#define SRV_Y5_ELEM_DELETED 3
int32_t srv_FilterNotOccupiedY5DbElems(uint16_t t, uint64_t id);
int32_t srv_SelectNewAndAlteredAndDeletedY5DbElems(uint16_t t, uint64_t id);

// Frees a pool-DB element whose occupant cannot be read: the element is no
// longer occupied (+107 0) and no longer held by a configuration object.
uint64_t srv_PoolDbElemRecover(uint16_t t, uint64_t element);

// The load list of a DB: the elements to be loaded next, in the order they
// were added. Add appends an element of the DB (once); Avail tells whether
// the DB has a list; AllDbEleGet walks it (mode 1 first, 2 next) through a
// filter and answers 0 an element, 22 an element and the last, 29 the end.
uint64_t srv_Y5DbLoadListAdd(uint16_t t, uint64_t db, uint64_t element);
uint64_t srv_Y5DbLoadListAvail(uint16_t t, uint64_t db, int32_t* flag);
uint64_t srv_Y5DbLoadListAllDbEleGet(uint16_t t, int32_t mode, uint64_t db, TmsFilter filter, uint64_t* element);

// Steps and transitions of an SFC sequence (its children over LK_ELEMENT,
// directly or inside branches): their numbers, and the index of one among
// them (0 the first, in the order of the sequence). The counts also take an
// SFC body: those of all its sequences.
// Where the compiled SFC keeps an operation parameter of its own choosing (a
// row the library does not compute): base an SFC body or a block of an SFC
// type. The header of the SFC's data block holds one 16-bit word per row:
// number the data block (an SFC body: the number of the block it is mapped to,
// MappingResults +20; a block: its instance DB, +16), data type 2, length 2,
// offset 2 * row, bit 0. SRV_NO_Y5_RESOURCE when the base has no mapping;
// RES_INVALID_VALUE a row outside 0..109; RES_WRONG_KIND another base.
uint64_t srv_Y5SfcOperationParaOffsetGet(uint16_t t, uint64_t base, int32_t row, uint16_t* number,
                                         int32_t* dataType, uint8_t* length, uint16_t* offset, uint8_t* bit);

uint64_t srv_StepsCount(uint16_t t, uint64_t sequence, uint16_t* count);
uint64_t srv_TransitionsCount(uint16_t t, uint64_t sequence, uint16_t* count);
uint64_t srv_StepIndexGet(uint16_t t, uint64_t step, uint16_t* index);
uint64_t srv_TransitionIndexGet(uint16_t t, uint64_t transition, uint16_t* index);

#ifdef __cplusplus
}
#endif
