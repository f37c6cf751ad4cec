// What the code generator's SFC readers ask of the server: the alarm kind and
// interpreter check of an SFC chart, the FC numbers handed out per FC, the
// mapping ids of an SFC body, and the places and neighbours of sequences,
// steps and transitions in the chart's topology.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "../generation/y5.h"  // srv_Y5StructLengthGet

#ifdef __cplusplus
extern "C" {
#endif

// The check of the SFC interpreter an SFC body runs on: present 1 when the
// program of the body's CPU has an SFC interpreter FB (srv_Y5FB300Exchange),
// number that FB's number (0 when none). RES_WRONG_KIND for another object
// than an SFC body; reserved must be 0 (RES_INVALID_VALUE).
uint64_t srv_Y5SfcInterpreterCheck(uint16_t t, uint64_t body, int32_t* present, int32_t* number, int32_t reserved);

// FC numbers: every Y5 FC keeps two pools, one for the FCs of actions and
// transitions and one for those of runtime groups and tasks. Get hands the
// requester the lowest number not in use in that pool that is at least lowest
// (at least 1); a requester that holds a number keeps it. Release takes a
// number back, so that it comes out again. RES_WRONG_KIND for an object that
// is not an OK_Y5_FC, RES_INVALID_VALUE for a number 0 or one not handed out;
// RES_INVALID_VALUE as well when the pool has no number left (65535 in all).
uint64_t srv_Y5NextActionOrTransitionFcGet(uint16_t t, uint64_t fc, uint32_t requester, uint32_t lowest);
uint64_t srv_Y5NextActionOrTransitionFcRelease(uint16_t t, uint64_t fc, uint32_t number);
uint64_t srv_Y5NextProcGroupOrTaskFcGet(uint16_t t, uint64_t fc, uint32_t requester, uint32_t lowest);
uint64_t srv_Y5NextProcGroupOrTaskFcRelease(uint16_t t, uint64_t fc, uint32_t number);
// The number a requester holds in a pool of an FC (0 when it holds none).
#define SRV_FC_POOL_ACTIONS 1
#define SRV_FC_POOL_GROUPS 2
uint64_t srv_Y5FcNumberGet(uint16_t t, uint64_t fc, int32_t pool, uint32_t requester, uint32_t* number);

// The compiled blocks an SFC body is mapped onto besides its own resource
// (srv_MappingResultsGet reports them at +24, +40 and +56 with their numbers
// at +32, +48 and +68): each a Y5 block or DB of the program, or 0.
uint64_t srv_Y5SfcBodyMappingSet(uint16_t t, uint64_t body, uint64_t at24, uint64_t at40, uint64_t at56);

// The 1-based place of a named sequence among the named sequences of its SFC
// body or SFC type. RES_NOT_SEQ for another object.
uint64_t srv_SeqIndexGet(uint16_t t, uint64_t sequence, uint8_t* index);
// The start and end step of a sequence: srv_StartStepIdGet and
// srv_EndStepIdGet (sfc_copy.h). The alarm kind of an SFC chart:
// srv_SfcAlarmKindGet (sfc_params.h).

// The neighbours of a step (transitions) or transition (steps) in the flow of
// its sequence, through branches, loops and jumps, one per call: MODE_FIRST
// starts and writes the count, MODE_NEXT goes on. Answers 0 with a neighbour,
// SRV_NEIGHBOUR_LAST with the last one, SRV_NEIGHBOUR_NONE when there is none
// (more). Each function keeps one walk. RES_NOT_STEP or RES_NOT_TRANSITION for
// another object, RES_INVALID_VALUE another mode or MODE_NEXT before any
// MODE_FIRST.
#define SRV_NEIGHBOUR_LAST 166u
#define SRV_NEIGHBOUR_NONE 36u
uint64_t srv_StepPredsGet(uint16_t t, int32_t mode, uint64_t step, uint16_t* count, uint64_t* transition);
uint64_t srv_StepSuccsGet(uint16_t t, int32_t mode, uint64_t step, uint16_t* count, uint64_t* transition);
uint64_t srv_TransitionPredsGet(uint16_t t, int32_t mode, uint64_t transition, uint16_t* count, uint64_t* step);
uint64_t srv_TransitionSuccsGet(uint16_t t, int32_t mode, uint64_t transition, uint16_t* count, uint64_t* step);
// The counts alone of both lists of a step or transition, as the iterators
// above give them with their first item; the iterators' walks are left as they
// are. RES_WRONG_KIND for an object of another kind.
uint64_t srv_SfcNeighbourCountsGet(uint16_t t, uint64_t element, uint16_t* preds, uint16_t* succs);

// The two operands (OK_PRIM_EXPR) of an assignment statement (target, source)
// or comparison (first, second): its first two operand elements over
// LK_ELEMENT; 0 for one it lacks. RES_WRONG_KIND for another object.
uint64_t srv_PrimExprsGet(uint16_t t, uint64_t element, uint64_t* first, uint64_t* second);
// The length in bytes of a structured parameter in its DB: srv_Y5StructLengthGet
// (generation/y5.h).

#ifdef __cplusplus
}
#endif
