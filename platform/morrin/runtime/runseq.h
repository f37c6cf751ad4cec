// Run sequences: the order in which a program's blocks (and SFC bodies) run.
//
// A run-sequence element (OK_PROC_SEQ_ELEM, owned by the program) stands for
// one object that runs. It is a child over LK_RUN_SEQ of a runtime task
// (OK_AS_TASK, a child of the program over LK_RUN_SEQ) or of a runtime group
// (OK_PROC_GROUP) below a task; the order of a container's LK_RUN_SEQ children
// is its run sequence. The object an element runs is found through the link,
// not through the record: the element is a child over LK_PROC_SEQ_ELEM of its
// block (or SFC body), in the order the elements were made, so the first one
// is the object's main element.
//
// A position in a run sequence is a pair of ids: a container (a task or
// runtime group of the program) and the element to follow in it (0: the
// container's start); the insertion pointer of a Jix chart body
// (srv_LocalRunSeqPtrGet, eleset.h) is such a pair. A zero container stands
// for the default place: a new element goes to the end of the program's first
// task, a moved element to the end of its own container.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SRV_RUN_ELEM_NOT_IN_TASK 21u  // the object has elements, none of them in the task
#define SRV_RUN_ELEM_NONE 36u         // the object has no run-sequence element
// srv_ObjectProcSeqElemIdConvert (selection.h): no element of the object runs
// in that task or group. Callers that look for "does not run there" test this.
#define SRV_RUN_ELEM_NOT_IN_CONTAINER 0x1000Fu

// Makes a run-sequence element for object (a block, an SFC body or chart: what
// the element runs follows from its kind) in the object's program at a
// position: container and predecessor (an element of the container, or the
// object it runs). program: the program or its CPU. position: a position
// record (SrvRunSeqPosition, runseq_edit.h) whose insert mode (0, 1 or 2) the
// explicit container makes redundant. value gets the new element's place in
// its container (1 the first), element its id; a new element has phase 0 and
// reduction 1. When the position is the insertion pointer of the block's
// chart, the pointer moves on to the new element, so that the chart's next
// block follows it. a and b: as the callers pass them (0). Answers
// RES_WRONG_KIND for an object of another kind, RES_INVALID_VALUE for another
// insert mode, RES_WRONG_CONTAINER for a program that is not the object's or
// a position outside the program's run sequence.
uint64_t srv_ProcSeqElemCreateV6_0(uint16_t t, uint64_t object, uint64_t program, const void* position,
                                   uint64_t container, uint64_t predecessor, int32_t* value, uint64_t* element,
                                   int32_t a, int32_t b);
// Gives a block one more element at the end of each task of its program that
// its block type names (srv_BlockTypeAsTasksGet) where the block does not run
// yet (directly or in a runtime group), passing over the task of container
// (the task or runtime group the block was just placed in; 0: none given).
// program: the block's program or its CPU. RES_WRONG_CONTAINER for another
// program or a container that is no task or group of it; RES_NOT_BLOCK for an
// object of another kind. All or nothing.
uint64_t srv_ProcSeqElemMultipleCreate(uint16_t t, uint64_t block, uint64_t program, uint64_t container);
// The first element of object that lies in task, directly or in a runtime
// group below it. Answers 21 and 36 (above), RES_NOT_AS_TASK for a task of
// another kind.
uint64_t srv_ObjectProcSeqElemIdGet(uint16_t t, uint64_t object, uint64_t task, uint64_t* element);
// Moves an element or runtime group of the program (given as the program or
// its CPU) to a position (a zero container: the end of its own container;
// predecessor an element or group of the container, or the object an element
// of it runs). A group goes only directly into a task. Answers RES_WRONG_KIND
// for an entry of another kind and RES_WRONG_CONTAINER as
// srv_ProcSeqElemCreateV6_0.
uint64_t srv_ProcSeqElemMove(uint16_t t, uint64_t element, uint64_t program, uint64_t container,
                             uint64_t predecessor);
// The number of run-sequence elements of an object.
uint64_t srv_ProcSeqElemCheck(uint16_t t, uint64_t object, int32_t* count);
// What an object's run depends on: for each of its run-sequence elements (in
// the order they were made) appends the element to entries and the task or
// runtime group that holds it (its parent over LK_RUN_SEQ) to containers.
// Both are SrvIdVector1 (blocks.h) in the caller's layout; containers is not
// cleared, so a container shared by several objects appears once per element.
// flag: 0 (RES_INVALID_VALUE otherwise). Answers 0; TMS_BAD_ARGUMENT a null
// vector; RES_NO_MEMORY when a vector cannot grow.
uint64_t srv_ProcGroupIdsDependsOnObjectGet(uint16_t t, uint64_t object, int32_t flag, void* containers,
                                            void* entries);
// Deletes an element with its mapping objects (its children over
// LK_RESOURCE_OWNER); it leaves its run sequence and its object. a, b, c: as
// the callers pass them (0).
uint64_t srv_ProcSeqElemDeleteV6_0(uint16_t t, uint64_t element, int32_t a, int32_t b, int32_t c);

#ifdef __cplusplus
}
#endif
