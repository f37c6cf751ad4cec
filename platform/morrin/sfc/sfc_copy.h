// Copying and moving parts of an SFC tree: deep copies of topology elements,
// branches and named sequences with the copy links that tie each copy to its
// source, single-element deletion, and the places of elements (start and end
// step of a sequence, the top-level sequence an element lies in).
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Answer of srv_TopoEleSeqGet: the element lies in no top-level sequence.
#define SRV_SFC_NO_TOP_SEQUENCE 72u

// Copies an element with everything below it after follow in container (0 or
// the container itself: first; else one of its children) and gives the copy's
// id. What may go where: steps, transitions, loops, branches and jumps into a
// sequence (kind 3, 4, 86); step and transition sequences into a branch
// element (5, 6, 7, 72), where a branch copied into a simultaneous branch
// becomes a step sequence and one copied into a selective branch a transition
// sequence (its maker mends the alternation); named sequences into an SFC body
// or SFC type, numbered one above the highest there and keeping their name
// unless another sequence there holds it ("SEQ<number>" then), with their
// trigger and actions. SRV_SFC_WRONG_PARENT for any other pairing,
// RES_INVALID_VALUE when the container lies inside the element.
//
// Steps and transitions of the copy are numbered in the top-level sequence
// they land in and keep their name where it is free there (else they take the
// default name); every copied step is an ordinary step (step kind 2). With
// withLogic 1 the actions of steps and the conditions of transitions are
// copied too (srv_StepCopy1 and srv_TransitionCopy1 with 1); with 0 their
// attributes and texts alone.
//
// Copy links: every object copied is recorded with its copy until
// srv_ObjectCopyLinkReset. A copied jump aims at the copy of its target when
// the target was copied (before or after the jump, within the copy links), at
// the target itself when it lies in the SFC the copy lands in, else at none.
uint64_t srv_TopoEleDeepCopy(uint16_t t, uint64_t element, uint64_t container, uint64_t follow, int32_t withLogic,
                             uint64_t* copy);
// Forgets every copy link: those of SFC copies, of control copies
// (srv_IsaCtrlCopyAndConnect) and the copies an element-set copy noted on the
// selection. srv_ObjectCopyLinkGet (selection.h) reads both.
uint64_t srv_ObjectCopyLinkReset(uint16_t t);

// The first and the last topology element of a sequence (RES_DB_INCONSISTENT
// for an empty one, RES_WRONG_KIND for another object); a caller expecting
// the start and end step checks that they are steps.
uint64_t srv_StartStepIdGet(uint16_t t, uint64_t sequence, uint64_t* step);
uint64_t srv_EndStepIdGet(uint16_t t, uint64_t sequence, uint64_t* step);

// Deletes one topology element: a step or transition with its logic and
// texts, a sequence or branch element that holds no topology element any more
// (with a named sequence's trigger and actions). RES_INVALID_VALUE for a
// sequence or branch element that still holds elements, RES_WRONG_KIND for
// another object. Jumps to a deleted element lose their target.
uint64_t srv_TopoEleDelete(uint16_t t, uint64_t element);

// The top-level sequence an element, branch or sequence lies in; an SFC body
// or SFC type is its own. SRV_SFC_NO_TOP_SEQUENCE when it lies in none.
uint64_t srv_TopoEleSeqGet(uint16_t t, uint64_t element, uint64_t* sequence);

#ifdef __cplusplus
}
#endif
