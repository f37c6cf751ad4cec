/* sfc_: the SFC editor's interface to the topology of a sequential function
   chart: its sequences, the steps, transitions, branches, loops and jumps in
   them, the attributes of steps, transitions and triggers, and the editing of
   the topology so that steps and transitions always alternate. Plain C,
   usable from C and C++. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

/* ---- Records ---------------------------------------------------------------- */

/* A sequence as the sequence readers deliver it (cleared first; texts end with
   a zero byte). The main sequence of older data reads "RUN", 1, 1. */
typedef struct OutSequence {
  char name[23];
  char comment[81];
  uint8_t number;
  uint8_t priority;
} OutSequence;

/* One topology element, a union by element kind (SfcTopoEleKind); cleared
   first, texts end with a zero byte. Sequences, branches and loops carry only
   the id. */
typedef struct OutTopoEleStep {
  int32_t hasProgram;    /* 1: actions, or a supervision time, minimum run time or confirmation */
  uint8_t reserved1[4];
  char name[17];         /* the stored name, or the default name */
  char comment[81];
  uint16_t number;
  int32_t stepKind;      /* 0 start, 1 end, 2 ordinary */
  uint8_t reserved2[4];
  int32_t supervisionTime;
  int32_t confirmation;
  int32_t elementFlag;
  char elementText[51];
  uint8_t reserved3;
  uint16_t elementValue;
  char varText[514];
  int32_t minTime;
  int32_t textMarker;    /* non-zero: the step has a step text */
  char stepText[208];
} OutTopoEleStep;

typedef struct OutTopoEleTransition {
  int32_t hasCondition;
  uint8_t reserved1[4];
  char name[17];         /* the stored name, or the transition number in decimal */
  char comment[81];
  uint16_t number;
  int32_t elementFlag;
  char elementText[51];
  uint8_t reserved2;
  uint16_t elementValue;
} OutTopoEleTransition;

typedef struct OutTopoEleJump {
  uint64_t targetId;     /* 0: no target */
  int32_t targetKind;    /* 0 step (or none), 4 loop, 5 simultaneous branch */
  char targetName[17];   /* a target step's name or default name */
  uint8_t reserved1;
  uint16_t targetNumber;
  int32_t targetStepKind;
  int32_t targetElementFlag;
  char targetElementText[51];
  uint8_t reserved2;
  uint16_t targetElementValue;
} OutTopoEleJump;

typedef struct OutTopoEle {
  uint64_t id;
  union {
    OutTopoEleStep step;             /* kind 0 */
    OutTopoEleTransition transition; /* kind 1 */
    OutTopoEleJump jump;             /* kind 7 */
  } u;
} OutTopoEle;

/* A step's attributes. */
typedef struct OutStepAttr {
  int32_t hasProgram;
  uint8_t reserved1[4];
  char name[17];
  char comment[81];
  uint16_t number;
  int32_t stepKind;
  uint8_t reserved2[4];
  int32_t supervisionTime;
  int32_t confirmation;
  int32_t elementFlag;
  char elementText[51];
  uint8_t reserved3;
  uint16_t elementValue;
  char varText[514];
  int32_t minTime;
  char stepText[204];
} OutStepAttr;

/* A transition's or trigger's attributes (a trigger has no number default:
   its number stays 0). */
typedef struct OutTransitionAttr {
  int32_t hasCondition;
  uint8_t reserved1[4];
  char name[17];
  char comment[81];
  uint16_t number;
  int32_t elementFlag;
  char elementText[51];
  uint8_t reserved2;
  uint16_t elementValue;
} OutTransitionAttr;
typedef OutTransitionAttr OutTriggerAttr;

/* The new attributes of a step. Every text must end inside its field; the
   writer pads the text fields with zero bytes in place. */
typedef struct InStepAttr {
  char name[17];         /* empty, or the default name: the default name */
  char comment[81];
  uint8_t reserved1[2];
  int32_t supervisionTime;
  uint8_t confirmation;
  uint8_t reserved2[3];
  uint8_t elementFlag;
  uint8_t reserved3[3];
  char elementText[51];
  uint8_t reserved4;
  uint16_t elementValue;
  char varText[514];     /* converted in place to the stored separators */
  int32_t minTime;
  char stepText[204];
} InStepAttr;

/* The new attributes of a transition or trigger. */
typedef struct InTransitionAttr {
  char name[17];
  char comment[81];
  uint8_t reserved1[2];
  uint8_t elementFlag;
  uint8_t reserved2[3];
  char elementText[51];
  uint8_t reserved3;
  uint16_t elementValue;
} InTransitionAttr;

#ifdef __cplusplus
#define TALVEX_SFC_OFFSET(T, m, o) static_assert(offsetof(T, m) == (o), #T "." #m)
TALVEX_SFC_OFFSET(OutSequence, number, 104);
TALVEX_SFC_OFFSET(OutSequence, priority, 105);
TALVEX_SFC_OFFSET(OutTopoEle, u.step.name, 16);
TALVEX_SFC_OFFSET(OutTopoEle, u.step.comment, 33);
TALVEX_SFC_OFFSET(OutTopoEle, u.step.number, 114);
TALVEX_SFC_OFFSET(OutTopoEle, u.step.stepKind, 116);
TALVEX_SFC_OFFSET(OutTopoEle, u.step.supervisionTime, 124);
TALVEX_SFC_OFFSET(OutTopoEle, u.step.elementText, 136);
TALVEX_SFC_OFFSET(OutTopoEle, u.step.elementValue, 188);
TALVEX_SFC_OFFSET(OutTopoEle, u.step.varText, 190);
TALVEX_SFC_OFFSET(OutTopoEle, u.step.minTime, 704);
TALVEX_SFC_OFFSET(OutTopoEle, u.step.textMarker, 708);
TALVEX_SFC_OFFSET(OutTopoEle, u.step.stepText, 712);
TALVEX_SFC_OFFSET(OutTopoEle, u.transition.elementFlag, 116);
TALVEX_SFC_OFFSET(OutTopoEle, u.transition.elementText, 120);
TALVEX_SFC_OFFSET(OutTopoEle, u.transition.elementValue, 172);
TALVEX_SFC_OFFSET(OutTopoEle, u.jump.targetKind, 16);
TALVEX_SFC_OFFSET(OutTopoEle, u.jump.targetName, 20);
TALVEX_SFC_OFFSET(OutTopoEle, u.jump.targetNumber, 38);
TALVEX_SFC_OFFSET(OutTopoEle, u.jump.targetStepKind, 40);
TALVEX_SFC_OFFSET(OutTopoEle, u.jump.targetElementFlag, 44);
TALVEX_SFC_OFFSET(OutTopoEle, u.jump.targetElementText, 48);
TALVEX_SFC_OFFSET(OutTopoEle, u.jump.targetElementValue, 100);
TALVEX_SFC_OFFSET(OutStepAttr, name, 8);
TALVEX_SFC_OFFSET(OutStepAttr, number, 106);
TALVEX_SFC_OFFSET(OutStepAttr, stepKind, 108);
TALVEX_SFC_OFFSET(OutStepAttr, supervisionTime, 116);
TALVEX_SFC_OFFSET(OutStepAttr, elementText, 128);
TALVEX_SFC_OFFSET(OutStepAttr, elementValue, 180);
TALVEX_SFC_OFFSET(OutStepAttr, varText, 182);
TALVEX_SFC_OFFSET(OutStepAttr, minTime, 696);
TALVEX_SFC_OFFSET(OutStepAttr, stepText, 700);
TALVEX_SFC_OFFSET(OutTransitionAttr, name, 8);
TALVEX_SFC_OFFSET(OutTransitionAttr, number, 106);
TALVEX_SFC_OFFSET(OutTransitionAttr, elementFlag, 108);
TALVEX_SFC_OFFSET(OutTransitionAttr, elementText, 112);
TALVEX_SFC_OFFSET(OutTransitionAttr, elementValue, 164);
TALVEX_SFC_OFFSET(InStepAttr, supervisionTime, 100);
TALVEX_SFC_OFFSET(InStepAttr, confirmation, 104);
TALVEX_SFC_OFFSET(InStepAttr, elementFlag, 108);
TALVEX_SFC_OFFSET(InStepAttr, elementText, 112);
TALVEX_SFC_OFFSET(InStepAttr, elementValue, 164);
TALVEX_SFC_OFFSET(InStepAttr, varText, 166);
TALVEX_SFC_OFFSET(InStepAttr, minTime, 680);
TALVEX_SFC_OFFSET(InStepAttr, stepText, 684);
TALVEX_SFC_OFFSET(InTransitionAttr, elementFlag, 100);
TALVEX_SFC_OFFSET(InTransitionAttr, elementText, 104);
TALVEX_SFC_OFFSET(InTransitionAttr, elementValue, 156);
#undef TALVEX_SFC_OFFSET
#endif
TALVEX_STATIC_CHECK(sizeof(OutSequence) == 106, "OutSequence");
TALVEX_STATIC_CHECK(sizeof(OutTopoEle) == 920, "OutTopoEle");
TALVEX_STATIC_CHECK(sizeof(OutStepAttr) == 904, "OutStepAttr");
TALVEX_STATIC_CHECK(sizeof(OutTransitionAttr) == 168, "OutTransitionAttr");

/* ---- Sequences, topology and element attributes -------------------------------- */

/* The sequences of an SFC chart (its body), SFC type or SFC instance, one per
   call: kind 9, the record and the sequence's id. The caller owns the 8-byte
   cursor; it is written back only on RES_OK, RES_LAST_ITEM (166) and
   RES_NO_ITEM (36). */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SequencesGet(int32_t mode, TvObjectId start, int32_t* kind,
                                                     OutSequence* sequence, TvObjectId* sequenceId,
                                                     uint64_t* cursor, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SequenceAttributesGet(TvObjectId sequence, OutSequence* out,
                                                              TvTransaction t);
/* The topology elements of a sequence, branch, loop, jump, body, type, SFC
   chart or SFC instance, one per call, as sfc_SequencesGet walks. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TopographyGet(int32_t mode, TvObjectId start, int32_t* kind,
                                                      OutTopoEle* element, uint64_t* cursor, TvTransaction t);
/* The trigger of a sequence (RES_OK, id 0 and an empty record when it has none). */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TriggerGet(TvObjectId sequence, OutTriggerAttr* out, TvObjectId* trigger,
                                                   TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_StepAttributesGet(TvObjectId step, OutStepAttr* out, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TransitionAttributesGet(TvObjectId transition, OutTransitionAttr* out,
                                                                TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TriggerAttributesGet(TvObjectId triggerOrSequence, OutTriggerAttr* out,
                                                             TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_StepAttributesSet(TvObjectId step, InStepAttr* in, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TransitionAttributesSet(TvObjectId transition, InTransitionAttr* in,
                                                                TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TriggerAttributesSet(TvObjectId triggerOrSequence, InTransitionAttr* in,
                                                             TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SequencePrioritySet(TvObjectId sequence, uint8_t priority, TvTransaction t);

/* ---- Topology editing ------------------------------------------------------------ */

/* Each takes its own transaction in write mode for 0xFFFF. anchor gets the
   position the created elements follow, count the number created. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TopoEleInsert(TvObjectId sequence, TvObjectId position, int32_t firstKind,
                                                      int16_t firstBranches, int32_t secondKind,
                                                      int16_t secondBranches, TvObjectId* anchor, int16_t* count,
                                                      uint16_t pairs, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TopoEleEnclose(TvObjectId sequence, TvObjectId position, int32_t kind,
                                                       TvObjectId* anchor, int16_t* count, uint16_t elements,
                                                       TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TopoEleDelete(TvObjectId container, TvObjectId position, TvObjectId* anchor,
                                                      int16_t* count, uint16_t elements, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TopoEleReplace(TvObjectId sequence, TvObjectId position, TvObjectId* anchor,
                                                       int16_t* count, uint16_t elements, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TopoEleReplace2(TvObjectId source, TvObjectId destination, TvTransaction t);

/* ---- Chart options and operating parameters -------------------------------------- */

/* Input of sfc_SfcAttributesSet; the writer pads both texts with zero bytes. */
typedef struct InSfcAttr {
  char name[257];      /* +0: padded, not stored */
  char chartText[51];  /* +257: 50 bytes stored */
  uint16_t chartValue; /* +308 */
  int32_t attributeFlag; /* +312: the body keeps its low byte */
} InSfcAttr;

/* The SFC kind of an object as the server gives it (0: no SFC); a chart stands for its body. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_KindOfSfcGet(TvObjectId object, int32_t* kind, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_VisualiziationEnableGet(TvObjectId chart, int32_t* enabled, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_VisualiziationEnableSet(TvObjectId chart, int32_t enabled, TvTransaction t);
/* The setters of the operating parameters take an SFC chart, SFC type or SFC
   instance; on a Y5 CPU the server keeps the values, elsewhere the chart's body. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcAttributesSet(TvObjectId object, InSfcAttr* in, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcOperatingModeSet(TvObjectId object, int32_t value, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcSwitchingModeSet(TvObjectId object, int32_t value, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcCommandOutputSet(TvObjectId object, int32_t value, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcCyclicOperationSet(TvObjectId object, int32_t value, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcTimeMonitoringSet(TvObjectId object, int32_t value, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcResetSet(TvObjectId object, int32_t value, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcRestartModeSet(TvObjectId object, int32_t value, TvTransaction t);
/* Options kept in the body of an SFC chart alone. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcEnableOperatingModeSet(TvObjectId chart, uint8_t value, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcEnableLinkModeSet(TvObjectId chart, uint8_t value, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcMessageLockSet(TvObjectId chart, uint8_t value, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcUpdatingCycleOSSet(TvObjectId chart, uint32_t value, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcUpdatingCycleESSet(TvObjectId chart, uint32_t value, TvTransaction t);

#include "sfc_logic.h"
#include "sfc_trees.h"
