// The object tree of an SFC: top-level sequences of an SFC body or SFC type,
// the topology elements in them and the branches below branch elements, with
// the server's edits of that tree.
//
// Shape (children over LK_ELEMENT, in order):
//   SFC body (OK_SFC_BODY) or SFC type (OK_BLOCK_TYPE)
//     -> top-level sequences: named sequences (OK_SEQ); in data of a major
//        version below 6 one step sequence (OK_S_SEQ) instead
//   sequence (OK_SEQ, OK_S_SEQ, OK_T_SEQ)
//     -> topology elements: steps, transitions, loops (OK_LOOP), simultaneous
//        branches (OK_SIMULTANOUS_SEQ), selective branches (OK_SELECTION_SEQ),
//        jumps (OK_JUMP); a named sequence also holds its trigger
//        (OK_SEQ_TRIGGER) and its actions (OK_ACTION)
//   simultaneous branch -> step sequences; selective branch -> transition
//   sequences; loop and jump -> step sequences followed by one transition
//   sequence that carries the loop's or jump's own transition
//   step -> actions; transition or trigger -> its condition (OK_CONDITION)
// Every step is also a child of its top-level sequence over LK_SEQ_STEP and
// every transition over LK_SEQ_TRANSITION; both are numbered there (one more
// than the highest number in use). A jump's target is the jump's parent over
// LK_JUMP_TARGET.
//
// Step-like elements: step, loop, simultaneous branch, jump. Transition-like:
// transition, selective branch. In every sequence the two classes alternate; a
// named sequence and a step sequence begin and end with a step-like element, a
// transition sequence begins and ends with a transition-like one.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <talvex/platform/server.h>

#ifdef __cplusplus
extern "C" {
#endif

// Answers.
#define SRV_SFC_NOT_IN_TREE 0x1F703u  // the object is no element of an SFC tree where one is needed

// Top-level sequences are made with srv_SfcBodyCreate, a sequence's trigger
// with srv_SeqTriggerCreate (<talvex/platform/server.h>).

// An empty named sequence (OK_SEQ) of an SFC body or SFC type after follow
// (0 or the body itself: first; else one of its named sequences), numbered one
// above the highest number, priority 1, named "SEQ<number>", holding its
// trigger (OK_SEQ_TRIGGER) and nothing else; its maker builds the topology.
// a and b: 0 (RES_INVALID_VALUE otherwise).
uint64_t srv_SeqCreate(uint16_t t, uint64_t body, uint64_t follow, int32_t a, int32_t b, uint64_t* sequence);
// An empty element of kind under parent after follow (0 or the parent itself:
// first): a step sequence (3) under a simultaneous branch, loop or jump; a
// transition sequence (4) under a selective branch, loop or jump; a
// simultaneous branch (5), selective branch (6), loop (7) or jump (72) under a
// sequence (3, 4 or 86). Its maker fills it. RES_INVALID_VALUE for another
// kind, SRV_SFC_WRONG_PARENT for another parent, SRV_SFC_WRONG_POSITION when
// follow is no child of the parent.
uint64_t srv_SfcEleCreate(uint16_t t, uint16_t kind, uint64_t parent, uint64_t follow, uint64_t* element);

// One element after follow in sequence (a sequence of kind 3, 4 or 86; follow
// 0: at its beginning, else a child of the sequence). The loop, simultaneous
// and selective branch take their branch count (at least 1): a loop holds that
// many step sequences and a transition sequence with its transition, a
// simultaneous branch step sequences and a selective branch transition
// sequences, each branch holding one plain step or transition; a jump holds
// one step sequence with a step and the transition sequence with its
// transition. SRV_SFC_WRONG_PARENT (sfc_logic.h) for another sequence kind,
// SRV_SFC_WRONG_POSITION when follow is no child of it, RES_INVALID_VALUE for
// a branch count of 0.
uint64_t srv_JumpCreate(uint16_t t, uint64_t sequence, uint64_t follow, uint64_t* jump);
uint64_t srv_LoopCreate(uint16_t t, uint64_t sequence, uint64_t follow, uint16_t branches, uint64_t* loop);
uint64_t srv_SimSeqCreate(uint16_t t, uint64_t sequence, uint64_t follow, uint16_t branches, uint64_t* branch);
uint64_t srv_SelSeqCreate(uint16_t t, uint64_t sequence, uint64_t follow, uint16_t branches, uint64_t* branch);
// One new branch of a branch element after follow (one of its branches; 0 or
// the element itself: first): srv_SSeqCreate a step sequence in a simultaneous
// branch, srv_TSeqCreate a transition sequence in a selective branch. The
// creation value names the class the branch begins with (0 step for a step
// sequence, 1 transition for a transition sequence; another value is
// RES_INVALID_VALUE); the creation number is how many plain elements of that
// class it holds, with one of the other class between each two (0: an empty
// branch that its maker fills and mends). SRV_SFC_WRONG_PARENT for another
// element kind.
uint64_t srv_SSeqCreate(uint16_t t, uint64_t element, uint64_t follow, int32_t value, uint16_t number,
                        uint64_t* branch);
uint64_t srv_TSeqCreate(uint16_t t, uint64_t element, uint64_t follow, int32_t value, uint16_t number,
                        uint64_t* branch);
// A condition under a transition or trigger after predecessor (0: first).
uint64_t srv_ConditionCreate(uint16_t t, uint64_t parent, uint64_t predecessor, uint64_t* condition);

// Deletes a topology element (or a branch) with everything below it: the
// elements, their logic, the connections feeding its operands and the texts of
// its steps. Jumps to a deleted step lose their target.
uint64_t srv_TopoEleDeepDelete(uint16_t t, uint64_t element);
// Dissolves a branch element (loop, simultaneous or selective branch, jump)
// that holds at most one branch besides a loop's or jump's transition
// sequence: the elements of that branch take its place in its parent; with no
// branch left a plain element of its class (a step for a step-like element, a
// transition for a selective branch) takes its place. RES_INVALID_VALUE when
// it holds two branches or more, RES_WRONG_KIND for another kind.
uint64_t srv_TopoEleDisclose(uint16_t t, uint64_t element);
// Restores alternation in a sequence: a plain step or transition goes between
// two neighbours of one class, before a first element of the wrong class and
// after a last element of the wrong class; an empty sequence gets one plain
// element of the class it begins with.
uint64_t srv_SeqMend(uint16_t t, uint64_t sequence);
// The first step or transition below an element (the element itself for a
// step or transition), following first children through branches and
// sequences. RES_DB_INCONSISTENT when a branch or sequence on the way is empty.
uint64_t srv_FirstLeafOfTopoEleGet(uint16_t t, uint64_t element, uint64_t* leaf);
// The transition of a jump (the one in its transition sequence).
uint64_t srv_TransitionIdOfJumpGet(uint16_t t, uint64_t jump, uint64_t* transition);
// Turns the id of an object that stands for a sequence into the sequence: a
// sequence data block (OK_Y5_DB of kind 1) becomes the named sequence it
// serves; every other id stays as it is. RES_NOT_FOUND for an id that names
// nothing.
uint64_t srv_SSeqId2SeqId(uint16_t t, uint64_t* id);

// The content of a step or transition: its logic (actions of a step, the
// condition of a transition) and its attribute fields; name, number and kind
// stay. Delete1 removes it (clears the fields, deletes the logic and the
// texts); Copy1 gives the destination a copy of the source's fields and
// texts, and with withLogic 1 a copy of its logic too (operands fed by the
// same variables). RES_WRONG_KIND for another kind or two kinds.
uint64_t srv_StepDelete1(uint16_t t, uint64_t step);
uint64_t srv_StepCopy1(uint16_t t, uint64_t source, uint64_t destination, int32_t withLogic);
uint64_t srv_TransitionDelete1(uint16_t t, uint64_t transition);
uint64_t srv_TransitionCopy1(uint16_t t, uint64_t source, uint64_t destination, int32_t withLogic);

// Filters over the LK_ELEMENT children of a sequence or body: the topology
// alone (every child but triggers and actions), the actions alone, the
// triggers alone.
int32_t srv_FilterSeqTriggersAndActions(uint16_t t, uint64_t id);
int32_t srv_SelectActions(uint16_t t, uint64_t id);
// Filter: every child but actions (topology and triggers).
int32_t srv_FilterActions(uint16_t t, uint64_t id);
// Filter: the sequences alone (step, transition and named sequences).
int32_t srv_SelectSeqs(uint16_t t, uint64_t id);
int32_t srv_SelectSeqTriggers(uint16_t t, uint64_t id);

// The step text of a step: at most size - 1 bytes into text, always ended
// (an empty text when the step has none). RES_NOT_STEP for another object.
uint64_t srv_StepTextGet(uint16_t t, uint64_t step, char* text, size_t size);
// Stores the step text (at most size bytes of text, up to its end); an empty
// text removes it. Sets the step-text marker (StepRecord +203) to 1 while the
// step has a text, else to 0. RES_INVALID_VALUE for a text longer than
// SRV_STEP_TEXT_MAX.
#define SRV_STEP_TEXT_MAX 203
uint64_t srv_StepTextUpdate(uint16_t t, uint64_t step, const char* text, size_t size);

// Variable texts of steps: srv_VarStringGet and srv_VarStringSet (varstring.h)
// read and store them; Reset removes the text of a step (length 0), or the
// stored OS comment of a comparison (sfc_elements.h).
uint64_t srv_VarStringReset(uint16_t t, uint64_t object);

// Hands every logic element below an SFC body (or its chart), SFC type,
// sequence, step, transition or trigger (over LK_ELEMENT, depth first, in order) to visit:
// with actions set the actions and what lies below them, with conditions set
// the conditions and what lies below them. visit answers 0 or a failure word,
// which ends the walk and undoes what it changed. RES_NOT_FOUND for an id that
// names nothing, RES_WRONG_KIND for an id of another kind.
typedef uint64_t (*SrvLEleVisit)(uint16_t t, uint64_t element);
uint64_t srv_LEleSet(uint16_t t, uint64_t id, int32_t actions, int32_t conditions, SrvLEleVisit visit);
// Visitors of srv_LEleSet. A comparison's stored OS comment removed (it then
// shows the text it makes by itself); other kinds are left as they are.
uint64_t srv_OsCommentReset(uint16_t t, uint64_t element);
// An action's OS relevance flag (ActionRecord +118) set to 1 or to 0; other
// kinds are left as they are.
uint64_t srv_OsRelevanceFlagSet(uint16_t t, uint64_t element);
uint64_t srv_OsRelevanceFlagReset(uint16_t t, uint64_t element);
// Filter: charts whose body is an SFC (ChartRecord +222 is 2).
int32_t srv_SelectChartSfcs(uint16_t t, uint64_t id);

// Converts the separators of a variable text in place between the stored and
// the shown form: '|' and '\n' are exchanged, so that a second call restores
// the text. Works up to the text's end (at most size bytes).
uint64_t srv_HelmoSeparatorChange(uint16_t t, char* text, size_t size);

// Sequence management after a change of a named sequence: mode 3 (priority
// changed) orders the named sequences of its body by priority (a stable
// order: equal priorities keep theirs); mode 0 (sequences came or went) first
// gives a number held by two sequences to the later one as one above the
// highest, then orders them likewise. RES_INVALID_VALUE for another mode,
// RES_NOT_SEQ for another object.
uint64_t srv_SeqManagement(uint16_t t, uint64_t sequence, int32_t mode);

// The size of a simulation-mapping record (srv_SimMapping, para_info.h), which
// SFC elements keep among their notices.
#define SRV_SIM_MAPPING_SIZE 80

#ifdef __cplusplus
}
#endif
