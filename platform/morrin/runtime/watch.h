// Watch lists of a controller resource, the repairs of a controller's program
// and the inter-controller consistency switch.
//
// Where they live: a watch list (OK_WATCH_LIST) is owned by the resource
// object and its child over LK_WATCH_ELEMENT, in the order of creation; its
// elements (records of watch_list_element.h) are owned by the list and its
// children over the same link kind. The resource record names the list used
// last.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Creates a watch list under a resource (a resource, or any object of its
// CPU) and makes it the list used last. name: 24 bytes. option: as the callers
// pass it; 1 makes a list of the name already there the one used last and
// answers SRV_WATCH_LIST_EXISTS without creating one. Answers 0,
// SRV_WATCH_LIST_EXISTS, 0x10020 (option 0, the name is taken) or the name
// check's codes.
#define SRV_WATCH_LIST_EXISTS 65568u
uint64_t srv_WatchListCreate(uint16_t t, uint64_t resource, const char* name, int32_t option);
// Deletes the elements of a watch list and, with whole 1, the list itself
// (clearing the resource's last-used list when it was that one).
// RES_WRONG_KIND for an object that is no watch list.
uint64_t srv_WatchListDelete(uint16_t t, uint64_t list, int32_t whole);
// Appends an element watching object with a flag. after: in, the element to
// follow (0: the end of the list); out, the new element, so that a caller that
// passes the same variable appends in order. element may be null.
uint64_t srv_WatchListElementAdd(uint16_t t, uint64_t list, uint64_t object, int32_t flag, uint64_t* after,
                                 uint64_t* element);

// Repairs of a CPU's program:
//   - OB mapping: a Y5 program gets its mapping-results object when it has
//     none (the child over LK_RESOURCE_OWNER); other families need none;
//   - fail-safe flag of the runtime tasks: a task flag other than 0 or 1 is
//     reset to 0;
//   - alarm counter: the resource's alarm counter is set to the number of
//     alarm message objects of the CPU's blocks.
uint64_t srv_OBMappingRepair(uint16_t t, uint64_t cpu);
// The CPU may be given as one of its tasks.
uint64_t srv_FFlagAsTaskCheckAndInit(uint16_t t, uint64_t cpu);
uint64_t srv_AlarmCounterInit(uint16_t t, uint64_t cpu);

// The consistency switch of the inter-controller communication of the Y5 CPU
// an object belongs to (kept in its resource record): value 0 or 1, else
// RES_INVALID_VALUE; RES_NOT_Y5_CPU for a CPU of another family.
uint64_t srv_Y5IkConsistencySet(uint16_t t, uint64_t object, int32_t value);

#ifdef __cplusplus
}
#endif
