/* sfc_: the SFC editor's interface to the topology of a sequential function
   chart: its sequences, the steps, transitions, branches, loops and jumps in
   them, the attributes of steps, transitions and triggers, and the editing of
   the topology so that steps and transitions always alternate. Plain C,
   usable from C and C++. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "messages.h"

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

/* ---- Sequences, branches and jumps ------------------------------------------------ */

/* Each takes its own transaction in write mode for 0xFFFF. */
/* A new named sequence of an SFC chart (its body) or SFC type after position
   (one of its top-level sequences, or the owner itself for the first place). */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SequenceInsert(TvObjectId owner, TvObjectId position, TvObjectId* sequence,
                                                       TvTransaction t);
/* Deletes a top-level sequence with everything in it; the only one stays
   (RES_NOT_DELETABLE). */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SequenceDelete(TvObjectId sequence, TvTransaction t);
/* Adds branches to a simultaneous or selective branch after position (one of
   its branches, or the element itself for the first place). creationValue
   names the class a new branch begins with (0 step, 1 transition),
   creationNumber how many plain elements of that class it holds. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SequenceExpand(TvObjectId element, TvObjectId position,
                                                       int32_t creationValue, TvObjectId* anchor, int16_t* count,
                                                       uint16_t branches, uint16_t creationNumber,
                                                       TvTransaction t);
/* Deletes the branches after position; at least one stays. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SequenceReduce(TvObjectId element, TvObjectId position, uint16_t branches,
                                                       TvTransaction t);
/* Points a jump at a step, loop or simultaneous branch of its own SFC (0: no
   target); the old target and its kind (SfcTopoEleKind) come back. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_JumpToModify(TvObjectId jump, TvObjectId target, int32_t* oldKind,
                                                     TvObjectId* oldTarget, TvTransaction t);
/* Two nested jumps, each named by its transition sequence: the first jump's
   transition and target go to the second, and those of every jump between,
   the second's included, move one place towards the first. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_JumpOrderChange(TvObjectId first, TvObjectId second, TvTransaction t);

/* ---- Copying and moving runs of topology ---------------------------------------- */

/* The n elements (branches, named sequences) after a source position of a
   source container go after a destination position of a destination
   container: copied, or moved (relinked within one top-level sequence, else
   copied and their sources deleted). anchor is the destination position, count
   the number of elements made after it (1 when a new branch took them); a move
   also reports where its source gap lies and what it made there. The 32-bit
   argument before n is not read. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TopoEleCopy(TvObjectId sourceContainer, TvObjectId sourcePosition,
                                                    TvObjectId destinationContainer, TvObjectId destinationPosition,
                                                    TvObjectId* anchor, int16_t* count, int32_t unused,
                                                    uint16_t elements, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TopoEleMove(TvObjectId sourceContainer, TvObjectId sourcePosition,
                                                    TvObjectId destinationContainer, TvObjectId destinationPosition,
                                                    TvObjectId* sourceAnchor, TvObjectId* destinationAnchor,
                                                    int16_t* sourceCount, int16_t* destinationCount, int32_t unused,
                                                    uint16_t elements, TvTransaction t);

/* ---- Chart options and operating parameters -------------------------------------- */

/* Input of sfc_SfcAttributesSet; the writer pads both texts with zero bytes. */
typedef struct InSfcAttr {
  char name[257];      /* +0: padded, not stored */
  char chartText[51];  /* +257: 50 bytes stored */
  uint16_t chartValue; /* +308 */
  int32_t attributeFlag; /* +312: the body keeps its low byte */
} InSfcAttr;

/* The chart-level data of an SFC chart, SFC type or SFC instance (cleared
   first; texts end inside their fields). The operating parameters come from
   the server's store on Y5 CPUs, else from the chart's body. */
typedef struct OutSfcAttrV6_2 {
  char name[257];          /* +0: the body's name; a Y5 instance: its path, '/' between levels; a type: empty */
  char text[257];          /* +257: the body's property text; a type's or instance's comment */
  char chartText[51];      /* +514 */
  uint8_t reserved1;
  uint16_t chartValue;     /* +566 */
  int32_t installed;       /* +568: 1 when the body has run-sequence elements */
  int32_t attributeFlag;   /* +572: operating parameter 1 */
  int32_t switchingMode;   /* +576: operating parameter 2 (one byte) */
  int32_t esUpdateCycle;   /* +580 */
  int32_t commandOutput;   /* +584: operating parameter 3 */
  int32_t cyclicOperation; /* +588: operating parameter 4 */
  int32_t timeMonitoring;  /* +592: operating parameter 5 */
  char osName[257];        /* +596: the operator-station name */
  uint8_t reserved2[3];
  int32_t valueSet;        /* +856: 1 when value is not 0 */
  int32_t value;           /* +860 */
  int32_t operatingMode;   /* +864: operating parameter 6 */
  int32_t enableOperatingMode; /* +868 */
  int32_t enableLinkMode;  /* +872 */
  int32_t messageLock;     /* +876 */
  int32_t reset;           /* +880: operating parameter 7 */
  int32_t osUpdateCycle;   /* +884 */
  int32_t restartMode;     /* +888: operating parameter 9 (Y5, data version 6 on) */
} OutSfcAttrV6_2;

/* OutSfcAttrV6_2 without the restart mode. */
typedef struct OutSfcAttrV6_0 {
  char name[257];
  char text[257];
  char chartText[51];
  uint8_t reserved1;
  uint16_t chartValue;
  int32_t installed;
  int32_t attributeFlag;
  int32_t switchingMode;
  int32_t esUpdateCycle;
  int32_t commandOutput;
  int32_t cyclicOperation;
  int32_t timeMonitoring;
  char osName[257];
  uint8_t reserved2[3];
  int32_t valueSet;
  int32_t value;
  int32_t operatingMode;
  int32_t enableOperatingMode;
  int32_t enableLinkMode;
  int32_t messageLock;
  int32_t reset;
  int32_t osUpdateCycle;
} OutSfcAttrV6_0;

/* The oldest form: a short name (a Y5 instance: the block's name). */
typedef struct OutSfcAttr {
  char name[23];           /* +0 */
  char text[257];          /* +23 */
  char chartText[51];      /* +280 */
  uint8_t reserved1;
  uint16_t chartValue;     /* +332 */
  uint8_t reserved2[2];
  int32_t installed;       /* +336 */
  int32_t attributeFlag;
  int32_t switchingMode;
  int32_t esUpdateCycle;
  int32_t commandOutput;
  int32_t cyclicOperation;
  int32_t timeMonitoring;  /* +360 */
  char osName[257];        /* +364 */
  uint8_t reserved3[3];
  int32_t valueSet;        /* +624 */
  int32_t value;
  int32_t operatingMode;
  int32_t enableOperatingMode;
  int32_t enableLinkMode;
  int32_t messageLock;
  int32_t reset;
  int32_t osUpdateCycle;   /* +652 */
} OutSfcAttr;

/* A short summary of an SFC for lists. */
typedef struct OutSfcShortInfo {
  char name[257];          /* +0: as OutSfcAttrV6_2 */
  char text[257];          /* +257 */
  char osName[257];        /* +514 */
  uint8_t reserved1;
  int32_t osUpdateCycle;   /* +772 */
  char typeName[24];       /* +776: an instance's SFC type name */
  uint8_t reserved2[4];
} OutSfcShortInfo;

/* The operator-station areas an SFC chart may be assigned to. */
typedef struct OutHelmoArea {
  int32_t head;            /* +0: the server's first word */
  uint16_t count;          /* +4: 0 to 5 */
  uint8_t reserved1[2];
  int32_t values[5];       /* +8: entries below count are set */
  char texts[5][81];       /* +28: the first 80 characters of each area's text */
  uint8_t reserved2[3];
} OutHelmoArea;

#ifdef __cplusplus
#define TALVEX_SFC_OFFSET(T, m, o) static_assert(offsetof(T, m) == (o), #T "." #m)
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, text, 257);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, chartText, 514);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, chartValue, 566);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, installed, 568);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, attributeFlag, 572);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, switchingMode, 576);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, esUpdateCycle, 580);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, commandOutput, 584);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, cyclicOperation, 588);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, timeMonitoring, 592);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, osName, 596);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, valueSet, 856);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, value, 860);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, operatingMode, 864);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, enableOperatingMode, 868);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, enableLinkMode, 872);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, messageLock, 876);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, reset, 880);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, osUpdateCycle, 884);
TALVEX_SFC_OFFSET(OutSfcAttrV6_2, restartMode, 888);
TALVEX_SFC_OFFSET(OutSfcAttrV6_0, osName, 596);
TALVEX_SFC_OFFSET(OutSfcAttrV6_0, osUpdateCycle, 884);
TALVEX_SFC_OFFSET(OutSfcAttr, text, 23);
TALVEX_SFC_OFFSET(OutSfcAttr, chartText, 280);
TALVEX_SFC_OFFSET(OutSfcAttr, chartValue, 332);
TALVEX_SFC_OFFSET(OutSfcAttr, installed, 336);
TALVEX_SFC_OFFSET(OutSfcAttr, attributeFlag, 340);
TALVEX_SFC_OFFSET(OutSfcAttr, switchingMode, 344);
TALVEX_SFC_OFFSET(OutSfcAttr, esUpdateCycle, 348);
TALVEX_SFC_OFFSET(OutSfcAttr, commandOutput, 352);
TALVEX_SFC_OFFSET(OutSfcAttr, cyclicOperation, 356);
TALVEX_SFC_OFFSET(OutSfcAttr, timeMonitoring, 360);
TALVEX_SFC_OFFSET(OutSfcAttr, osName, 364);
TALVEX_SFC_OFFSET(OutSfcAttr, valueSet, 624);
TALVEX_SFC_OFFSET(OutSfcAttr, value, 628);
TALVEX_SFC_OFFSET(OutSfcAttr, operatingMode, 632);
TALVEX_SFC_OFFSET(OutSfcAttr, enableOperatingMode, 636);
TALVEX_SFC_OFFSET(OutSfcAttr, enableLinkMode, 640);
TALVEX_SFC_OFFSET(OutSfcAttr, messageLock, 644);
TALVEX_SFC_OFFSET(OutSfcAttr, reset, 648);
TALVEX_SFC_OFFSET(OutSfcAttr, osUpdateCycle, 652);
TALVEX_SFC_OFFSET(OutSfcShortInfo, text, 257);
TALVEX_SFC_OFFSET(OutSfcShortInfo, osName, 514);
TALVEX_SFC_OFFSET(OutSfcShortInfo, osUpdateCycle, 772);
TALVEX_SFC_OFFSET(OutSfcShortInfo, typeName, 776);
TALVEX_SFC_OFFSET(OutHelmoArea, count, 4);
TALVEX_SFC_OFFSET(OutHelmoArea, values, 8);
TALVEX_SFC_OFFSET(OutHelmoArea, texts, 28);
#undef TALVEX_SFC_OFFSET
#endif
TALVEX_STATIC_CHECK(sizeof(OutSfcAttrV6_2) == 892, "OutSfcAttrV6_2");
TALVEX_STATIC_CHECK(sizeof(OutSfcAttrV6_0) == 888, "OutSfcAttrV6_0");
TALVEX_STATIC_CHECK(sizeof(OutSfcAttr) == 656, "OutSfcAttr");
TALVEX_STATIC_CHECK(sizeof(OutSfcShortInfo) == 804, "OutSfcShortInfo");
TALVEX_STATIC_CHECK(sizeof(OutHelmoArea) == 436, "OutHelmoArea");

/* The attribute readers: an SFC chart; on data of version 6 on also an SFC
   instance and (all but sfc_SfcAttributesGet) an SFC type. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcAttributesGet(TvObjectId object, OutSfcAttr* out, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcAttributesGetV6_0(TvObjectId object, OutSfcAttrV6_0* out,
                                                             TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcAttributesGetV6_2(TvObjectId object, OutSfcAttrV6_2* out,
                                                             TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcShortInfoGet(TvObjectId object, OutSfcShortInfo* out, TvTransaction t);
/* The operator-station areas of an SFC chart (at most five). */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_HelmoAreaGet(TvObjectId chart, OutHelmoArea* out, TvTransaction t);
/* The alarm kind of an SFC chart or a CPU, and the database's default alarm
   kind (these two pass the caller's handle to the server as it is). */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcAlarmKindGet(TvObjectId object, int32_t* kind, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcAlarmKindExchange(TvObjectId object, int32_t kind, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcDefaultAlarmKindGet(int32_t* kind, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcDefaultAlarmKindSet(int32_t kind, TvTransaction t);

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

/* Replaces the SFC runtime's system block types ("@SFC_RTS", the SFC
   interpreter and the types it references) of the program of object's CPU.
   messages gets the server's messages about the replaced types
   (<talvex/messages.h>: TvMessage entries up to one with an empty text, in
   server memory freed with _gl_MemoryDeallocate) or 0. 0x1007B (65659) while the
   program holds an SFC type (messages untouched); 0x10046 without a type
   "@SFC_RTS" (messages 0). */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SfcSystemBlocktypeReplace(TvObjectId object, intptr_t* messages,
                                                                  TvTransaction t);

#include "sfc_checks.h"
#include "sfc_logic.h"
#include "sfc_trees.h"
