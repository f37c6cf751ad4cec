/* gen_: the SFC containers of a Y5 program as the external code generator
   reads them: SFC types and their instances, the SFC charts of a CPU, their
   sequences with triggers, steps and transitions and the neighbours of each
   step and transition; the FC numbers the generator asks the server for.
   Plain C, usable from C and C++. Every record is zeroed over its whole size
   before it is filled; texts are NUL-padded fields copied at full width. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- SFC types, instances and charts --------------------------------------------- */

/* An SFC type of a program (64 bytes). */
typedef struct OutY5SfcType {
  uint64_t typeId;          /* +0: the block type */
  char name[24];            /* +8: type name, 24 bytes as stored */
  uint8_t reserved32[2];
  uint16_t sequenceCount;   /* +34 */
  uint8_t reserved36[4];
  uint64_t poolFbId;        /* +40: the object the type is mapped onto */
  uint64_t mappingId80;     /* +48: the id at +80 of the type's mapping */
  uint64_t mappingId64;     /* +56: the id at +64 of the type's mapping */
} OutY5SfcType;
TALVEX_STATIC_CHECK(sizeof(OutY5SfcType) == 64 && offsetof(OutY5SfcType, name) == 8 &&
                        offsetof(OutY5SfcType, sequenceCount) == 34 && offsetof(OutY5SfcType, poolFbId) == 40 &&
                        offsetof(OutY5SfcType, mappingId80) == 48 && offsetof(OutY5SfcType, mappingId64) == 56,
                    "OutY5SfcType layout");

/* An instance (a block) of an SFC type (32 bytes). */
typedef struct OutY5SfcTypeInstance {
  uint64_t blockId;         /* +0 */
  char name[16];            /* +8: block name, 16 bytes as stored */
  uint8_t reserved24[2];
  uint16_t sequenceCount;   /* +26: sequences of the SFC type */
  uint8_t reserved28[4];
} OutY5SfcTypeInstance;
TALVEX_STATIC_CHECK(sizeof(OutY5SfcTypeInstance) == 32 && offsetof(OutY5SfcTypeInstance, name) == 8 &&
                        offsetof(OutY5SfcTypeInstance, sequenceCount) == 26,
                    "OutY5SfcTypeInstance layout");

/* An SFC chart of a CPU (256 bytes). */
typedef struct OutY5Sfc {
  uint64_t chartId;         /* +0 */
  uint8_t reserved8[92];
  char name[22];            /* +100: name of the SFC body, 22 bytes as stored */
  uint8_t reserved122[2];
  int32_t sfcKind;          /* +124: SFC kind of the body as the server reports it */
  uint16_t sequenceCount;   /* +128 */
  uint8_t reserved130[2];
  int32_t hasRunSequence;   /* +132: 1 when the body has a run-sequence element */
  uint8_t reserved136[20];
  int32_t always3;          /* +156: 3 */
  uint8_t reserved160[56];
  uint64_t mappingId24;     /* +216: the id at +24 of the body's mapping */
  uint8_t reserved224[8];
  uint64_t mappingId56;     /* +232: the id at +56 of the body's mapping */
  uint64_t mappingId40;     /* +240: the id at +40 of the body's mapping */
  uint8_t reserved248[8];
} OutY5Sfc;
TALVEX_STATIC_CHECK(sizeof(OutY5Sfc) == 256 && offsetof(OutY5Sfc, name) == 100 && offsetof(OutY5Sfc, sfcKind) == 124 &&
                        offsetof(OutY5Sfc, sequenceCount) == 128 && offsetof(OutY5Sfc, hasRunSequence) == 132 &&
                        offsetof(OutY5Sfc, always3) == 156 && offsetof(OutY5Sfc, mappingId24) == 216 &&
                        offsetof(OutY5Sfc, mappingId56) == 232 && offsetof(OutY5Sfc, mappingId40) == 240,
                    "OutY5Sfc layout");

/* The SFC types of the program of a CPU, one per call: RES_OK, then
   RES_LAST_SFC_TYPE with the last, RES_NO_SFC_TYPE when there is none (more).
   Works in a read transaction of its own inside the handle it is given. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5SfcTypesGet(int32_t mode, uint64_t cpu, OutY5SfcType* type, uint16_t t);
/* The instances of an SFC type, one per call: RES_OK, RES_LAST_ITEM_BLOCK,
   RES_NO_BLOCK. A type without any sequence has no usable instance
   (RES_INVALID_VALUE). A read transaction of its own inside the handle. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5SfcTypeInstancesGet(int32_t mode, uint64_t sfcType,
                                                               OutY5SfcTypeInstance* instance, uint16_t t);
/* The SFC charts of a CPU, one per call: RES_OK, RES_LAST_SFC, RES_NO_SFC.
   A selector other than 0 or 1 answers RES_OK with a zeroed record and does
   not move the walk. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5SfcsGet(int32_t mode, uint64_t cpu, int32_t selector, OutY5Sfc* sfc,
                                                   uint16_t t);
/* The alarm kind of an SFC chart and the server's two values of the check of
   its SFC interpreter; all three are 0 after a failure. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5SfcInterpreterCheck(uint64_t chart, int32_t* alarmKind, int32_t* check1,
                                                               int32_t* check2, uint16_t t);
/* FC numbers of an FC, handed out and taken back by the server: one pool for
   the FCs of actions and transitions, one for the FCs of runtime groups and
   tasks. Get passes the requester and the lowest acceptable number to the
   server, Release the number given back. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5NextActionOrTransitionFcGet(uint64_t fc, uint32_t requester,
                                                                       uint32_t lowest, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5NextActionOrTransitionFcRelease(uint64_t fc, uint32_t number, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5NextProcGroupOrTaskFcGet(uint64_t fc, uint32_t requester, uint32_t lowest,
                                                                    uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5NextProcGroupOrTaskFcRelease(uint64_t fc, uint32_t number, uint16_t t);

/* ---- Sequences, steps and transitions ------------------------------------------------- */

/* A sequence of an SFC chart, SFC type or SFC-type instance (112 bytes). */
typedef struct OutY5Sequence {
  uint64_t sequenceId;      /* +0 */
  uint8_t index;            /* +8: place in the walk from 1 (sequencer DBs: the server's index) */
  uint8_t number;           /* +9 */
  char name[22];            /* +10 */
  uint8_t reserved32;
  uint8_t priority;         /* +33 */
  uint16_t stepCount;       /* +34 */
  uint16_t transitionCount; /* +36 */
  uint16_t zero38;          /* +38: 0 */
  uint16_t endStepIndex;    /* +40 */
  uint8_t reserved42[6];
  uint64_t startStepId;     /* +48 */
  uint64_t endStepId;       /* +56 */
  uint64_t dbId;            /* +64: the sequence's data block */
  uint64_t triggerId;       /* +72 */
  char triggerName[16];     /* +80 */
  uint8_t reserved96[2];
  uint16_t number98;        /* +98: body mapping +32 (chart), 0 (type), instance DB number (instance) */
  int32_t triggerDataType;  /* +100: the trigger parameter's place in the data block */
  uint8_t triggerSize;      /* +104 */
  uint8_t reserved105;
  uint16_t triggerOffset;   /* +106 */
  uint8_t triggerBit;       /* +108 */
  uint8_t reserved109[3];
} OutY5Sequence;
TALVEX_STATIC_CHECK(sizeof(OutY5Sequence) == 112 && offsetof(OutY5Sequence, name) == 10 &&
                        offsetof(OutY5Sequence, priority) == 33 && offsetof(OutY5Sequence, endStepIndex) == 40 &&
                        offsetof(OutY5Sequence, startStepId) == 48 && offsetof(OutY5Sequence, dbId) == 64 &&
                        offsetof(OutY5Sequence, triggerName) == 80 && offsetof(OutY5Sequence, number98) == 98 &&
                        offsetof(OutY5Sequence, triggerDataType) == 100 &&
                        offsetof(OutY5Sequence, triggerOffset) == 106 && offsetof(OutY5Sequence, triggerBit) == 108,
                    "OutY5Sequence layout");

/* The trigger of a sequence (40 bytes). */
typedef struct OutY5SequenceTrigger {
  uint64_t triggerId;       /* +0 */
  char name[16];            /* +8 */
  uint8_t reserved24[8];
  uint64_t sequenceId;      /* +32 */
} OutY5SequenceTrigger;
TALVEX_STATIC_CHECK(sizeof(OutY5SequenceTrigger) == 40 && offsetof(OutY5SequenceTrigger, sequenceId) == 32,
                    "OutY5SequenceTrigger layout");

/* A step of a sequence (56 bytes). */
typedef struct OutY5Step {
  uint64_t stepId;          /* +0 */
  uint16_t position;        /* +8: place in the walk from 0 */
  uint16_t number;          /* +10 */
  char name[16];            /* +12: an unnamed step gets its default name */
  uint8_t reserved28[4];
  uint32_t value210;        /* +32: as stored */
  uint32_t value422;        /* +36 */
  uint32_t byte426;         /* +40 */
  uint32_t firstActionByte; /* +44: byte +119 of the step's first action, 0 without one */
  uint16_t predCount;       /* +48 */
  uint16_t succCount;       /* +50 */
  uint8_t reserved52[4];
} OutY5Step;
TALVEX_STATIC_CHECK(sizeof(OutY5Step) == 56 && offsetof(OutY5Step, name) == 12 && offsetof(OutY5Step, value210) == 32 &&
                        offsetof(OutY5Step, firstActionByte) == 44 && offsetof(OutY5Step, predCount) == 48,
                    "OutY5Step layout");

/* A transition of a sequence (48 bytes). */
typedef struct OutY5Transition {
  uint64_t transitionId;    /* +0 */
  uint16_t position;        /* +8: place in the walk from 0 */
  uint16_t number;          /* +10 */
  char name[16];            /* +12: an unnamed transition gets its number */
  uint8_t reserved28[4];
  int32_t inLoop;           /* +32: 1 in the transition branch of a loop */
  int32_t inJump;           /* +36: 1 in the transition branch of a jump */
  uint16_t predCount;       /* +40 */
  uint16_t succCount;       /* +42 */
  uint8_t reserved44[4];
} OutY5Transition;
TALVEX_STATIC_CHECK(sizeof(OutY5Transition) == 48 && offsetof(OutY5Transition, inLoop) == 32 &&
                        offsetof(OutY5Transition, predCount) == 40,
                    "OutY5Transition layout");

/* A neighbour of a step (a transition) or of a transition (a step), 16 bytes. */
typedef struct OutY5SfcNeighbour {
  uint64_t id;              /* +0 */
  uint16_t index;           /* +8: the server's index in the sequence */
  uint16_t number;          /* +10 */
  uint8_t reserved12[4];
} OutY5SfcNeighbour;
TALVEX_STATIC_CHECK(sizeof(OutY5SfcNeighbour) == 16 && offsetof(OutY5SfcNeighbour, number) == 10,
                    "OutY5SfcNeighbour layout");

/* The sequencer data blocks of an SFC-type instance, one per call, each with
   its sequence: RES_OK, RES_LAST_SEQUENCE, RES_NO_SEQUENCE. A read
   transaction of its own inside the handle it is given. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5SequencerDbsOfSfcTypeInstanceGet(int32_t mode, uint64_t instance,
                                                                            OutY5Sequence* sequence, uint16_t t);
/* The sequences of an SFC chart or SFC type, and their triggers, one per call. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5SequencesGet(int32_t mode, uint64_t chartOrType, OutY5Sequence* sequence,
                                                        uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5SequenceTriggersGet(int32_t mode, uint64_t chartOrType,
                                                               OutY5SequenceTrigger* trigger, uint16_t t);
/* The steps (RES_LAST_STEP, RES_NO_STEP) and transitions (RES_LAST_TRANSITION,
   RES_NO_TRANSITION) of a sequence. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5StepsGet(int32_t mode, uint64_t sequence, OutY5Step* step, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5TransitionsGet(int32_t mode, uint64_t sequence, OutY5Transition* transition,
                                                          uint16_t t);
/* The transitions before and after a step, the steps before and after a
   transition. A transition without a predecessor is inconsistent
   (RES_DB_INCONSISTENT). */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5StepPredsGet(int32_t mode, uint64_t step, OutY5SfcNeighbour* transition,
                                                        uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5StepSuccsGet(int32_t mode, uint64_t step, OutY5SfcNeighbour* transition,
                                                        uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5TransitionPredsGet(int32_t mode, uint64_t transition,
                                                              OutY5SfcNeighbour* step, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5TransitionSuccsGet(int32_t mode, uint64_t transition,
                                                              OutY5SfcNeighbour* step, uint16_t t);

/* ---- Actions and expressions of steps and transitions ---------------------------- */

/* An action (16 bytes). */
typedef struct OutY5Action {
  uint64_t actionId;        /* +0 */
  uint32_t section;         /* +8: its action section (byte +119 of its record) */
  uint32_t nextSection;     /* +12: the next action's section; 0 for the last */
} OutY5Action;
TALVEX_STATIC_CHECK(sizeof(OutY5Action) == 16 && offsetof(OutY5Action, nextSection) == 12, "OutY5Action layout");

/* A boolean expression (16 bytes). */
typedef struct OutY5Expression {
  uint64_t expressionId;    /* +0 */
  uint32_t byte46;          /* +8: as stored */
  uint32_t byte47;          /* +12 */
} OutY5Expression;
TALVEX_STATIC_CHECK(sizeof(OutY5Expression) == 16 && offsetof(OutY5Expression, byte47) == 12,
                    "OutY5Expression layout");

/* The actions (at most three) of a step, sequence, SFC type or SFC chart:
   MODE_FIRST collects them, every other mode delivers the next one: RES_OK,
   RES_LAST_ACTION, RES_NO_ACTION (also before any MODE_FIRST). A fourth
   action is refused (RES_INVALID_VALUE). */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5ActionsGet(int32_t mode, uint64_t owner, OutY5Action* action, uint16_t t);
/* The boolean expressions directly below a boolean expression, or below the
   condition of a transition or trigger, one per call on the caller's cursor
   (8 bytes, zero before the first call): RES_OK, RES_LAST_EXPRESSION,
   RES_NO_EXPRESSION (also for a comparison met on the way, with a zero
   record). */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5ExpressionsGet(int32_t mode, uint64_t start, OutY5Expression* expression,
                                                          uint64_t* cursor, uint16_t t);

/* ---- Statements and comparisons with their operands -------------------------------- */

/* One operand of an assignment statement or comparison resolved for code
   (894 bytes). resourcePresent: 1 when the server gave the operand a resource,
   whose head field, form and data type code follow; form 3 when there is
   none. The fields at +292 depend on the form and on the generation of the
   reader that filled the record (base, V7_1, V8_2). */
#pragma pack(push, 2)
typedef struct OutY5Operand {
  int32_t kind;               /* +0: operand kind as stored */
  uint8_t reserved4[4];
  uint64_t object;            /* +8: the operand, or what feeds it */
  int32_t resourcePresent;    /* +16 */
  int32_t head;               /* +20: resource head field; 1 for a textual reference */
  char textualRef[51];        /* +24: text of a textual reference */
  uint8_t reserved75[209];
  int32_t form;               /* +284: 0, 1, 2; 3 without a resource */
  int32_t dataTypeCode;       /* +288 */
  union {                     /* +292 */
    struct {                  /* form 0, every generation */
      char text292[256];      /* +292 */
      uint8_t reserved548[4];
      uint32_t value552;      /* +552 */
      uint32_t value556;      /* +556 */
      char text560[256];      /* +560 */
      uint8_t reserved816[4];
      uint32_t value820;      /* +820 */
      uint32_t words824[13];  /* +824 */
      int32_t accessKind;     /* +876: 2 the target of a statement, 1 an operand that is read */
      uint16_t value880;      /* +880 */
      uint8_t reserved882[2];
    } symbol;
    struct {                  /* form 1, V8_2 */
      int32_t paraFlag;       /* +292: 1 for a connected parameter */
      uint16_t dbNumber;      /* +296 */
      char name[256];         /* +298 */
      uint8_t reserved554[2];
      int32_t dataType;       /* +556 */
      uint16_t size;          /* +560 */
      uint16_t byteOffset;    /* +562 */
      uint8_t bit;            /* +564 */
      uint8_t reserved565[3];
      int32_t deltaMode;      /* +568 */
      int32_t ioType;         /* +572 */
      int32_t structElement;  /* +576 */
      uint8_t reserved580[304];
    } elementV8;
    struct {                  /* form 2, V8_2 */
      int32_t poolFlag;       /* +292: source operands */
      char poolName[25];      /* +296 */
      uint8_t reserved321;
      uint16_t dbNumber;      /* +322 */
      uint16_t second;        /* +324 */
      uint8_t reserved326[2];
      int32_t structElement;  /* +328 */
      int32_t complete;       /* +332 */
      char name[256];         /* +336 */
      uint8_t reserved592[4];
      int32_t dataType;       /* +596 */
      uint16_t size;          /* +600 */
      uint16_t byteOffset;    /* +602 */
      uint8_t bit;            /* +604 */
      uint8_t reserved605[279];
    } blocksV8;
    struct {                  /* form 1, V7_1 and base (base: the size is one byte) */
      uint16_t dbNumber;      /* +292 */
      char name[256];         /* +294 */
      uint8_t reserved550[2];
      int32_t dataType;       /* +552 */
      union {
        uint16_t size;        /* +556: V7_1 */
        uint8_t sizeByte;     /* +556: base */
      } length;
      uint16_t byteOffset;    /* +558 */
      uint8_t bit;            /* +560 */
      uint8_t reserved561[3];
      int32_t deltaMode;      /* +564 */
      uint8_t reserved568[316];
    } element;
    struct {                  /* form 2, V7_1 (base: dbNumber and second only) */
      uint16_t dbNumber;      /* +292 */
      uint16_t second;        /* +294 */
      int32_t structElement;  /* +296 */
      int32_t complete;       /* +300 */
      char name[256];         /* +304 */
      uint8_t reserved560[4];
      int32_t dataType;       /* +564 */
      uint16_t size;          /* +568 */
      uint16_t byteOffset;    /* +570 */
      uint8_t bit;            /* +572 */
      uint8_t reserved573[311];
    } blocks;
  } part;
  int32_t extraWord;          /* +884: from the resource */
  uint32_t dataType;          /* +888: as the server reports it for the object */
  uint16_t dataTypeSecond;    /* +892 */
} OutY5Operand;
#pragma pack(pop)
TALVEX_STATIC_CHECK(sizeof(OutY5Operand) == 894 && offsetof(OutY5Operand, object) == 8 &&
                        offsetof(OutY5Operand, textualRef) == 24 && offsetof(OutY5Operand, form) == 284 &&
                        offsetof(OutY5Operand, part.symbol.value552) == 552 &&
                        offsetof(OutY5Operand, part.symbol.text560) == 560 &&
                        offsetof(OutY5Operand, part.symbol.value820) == 820 &&
                        offsetof(OutY5Operand, part.symbol.accessKind) == 876 &&
                        offsetof(OutY5Operand, part.symbol.value880) == 880 &&
                        offsetof(OutY5Operand, part.elementV8.dbNumber) == 296 &&
                        offsetof(OutY5Operand, part.elementV8.dataType) == 556 &&
                        offsetof(OutY5Operand, part.elementV8.bit) == 564 &&
                        offsetof(OutY5Operand, part.elementV8.structElement) == 576 &&
                        offsetof(OutY5Operand, part.blocksV8.dbNumber) == 322 &&
                        offsetof(OutY5Operand, part.blocksV8.name) == 336 &&
                        offsetof(OutY5Operand, part.blocksV8.bit) == 604 &&
                        offsetof(OutY5Operand, part.element.dataType) == 552 &&
                        offsetof(OutY5Operand, part.element.length) == 556 &&
                        offsetof(OutY5Operand, part.element.deltaMode) == 564 &&
                        offsetof(OutY5Operand, part.blocks.name) == 304 &&
                        offsetof(OutY5Operand, part.blocks.bit) == 572 && offsetof(OutY5Operand, extraWord) == 884 &&
                        offsetof(OutY5Operand, dataTypeSecond) == 892,
                    "OutY5Operand layout");

/* An assignment statement of an action (2384 bytes). A connected parameter's
   size, byte offset, bit, io type and structure-element flag are kept beside
   its operand; a structured parameter's size is the structure's length. */
typedef struct OutY5AssignmentStatement {
  uint64_t statementId;          /* +0 */
  OutY5Operand target;           /* +8 */
  uint8_t reserved902[2];
  int32_t targetSfcBody;         /* +904: 1 when an SFC body feeds the target */
  uint16_t targetResourceNumber; /* +908: that body's resource number */
  uint8_t reserved910[2];
  uint64_t targetSfcChart;       /* +912: that body's chart */
  uint16_t targetParaSize;       /* +920 */
  uint16_t targetParaOffset;     /* +922 */
  uint8_t targetParaBit;         /* +924 */
  uint8_t reserved925[3];
  int32_t targetParaIoType;      /* +928 */
  int32_t targetStructElement;   /* +932 */
  OutY5Operand source;           /* +936 */
  char sourceValue[256];         /* +1830: value text in the generator's notation */
  uint8_t reserved2086[2];
  int32_t constant;              /* +2088: 1 for a constant source */
  char constantText[256];        /* +2092: the constant in the Y5 notation */
  uint8_t reserved2348[4];
  int32_t sourceSfcBody;         /* +2352 */
  uint8_t reserved2356[4];
  uint64_t sourceSfcChart;       /* +2360 */
  uint16_t sourceParaSize;       /* +2368 */
  uint16_t sourceParaOffset;     /* +2370 */
  uint8_t sourceParaBit;         /* +2372 */
  uint8_t reserved2373[3];
  int32_t sourceParaIoType;      /* +2376 */
  int32_t sourceStructElement;   /* +2380 */
} OutY5AssignmentStatement;
TALVEX_STATIC_CHECK(sizeof(OutY5AssignmentStatement) == 2384 && offsetof(OutY5AssignmentStatement, target) == 8 &&
                        offsetof(OutY5AssignmentStatement, targetSfcBody) == 904 &&
                        offsetof(OutY5AssignmentStatement, targetSfcChart) == 912 &&
                        offsetof(OutY5AssignmentStatement, targetParaBit) == 924 &&
                        offsetof(OutY5AssignmentStatement, targetStructElement) == 932 &&
                        offsetof(OutY5AssignmentStatement, source) == 936 &&
                        offsetof(OutY5AssignmentStatement, sourceValue) == 1830 &&
                        offsetof(OutY5AssignmentStatement, constant) == 2088 &&
                        offsetof(OutY5AssignmentStatement, sourceSfcBody) == 2352 &&
                        offsetof(OutY5AssignmentStatement, sourceSfcChart) == 2360 &&
                        offsetof(OutY5AssignmentStatement, sourceParaBit) == 2372 &&
                        offsetof(OutY5AssignmentStatement, sourceStructElement) == 2380,
                    "OutY5AssignmentStatement layout");

/* A comparison of a boolean expression (2384 bytes); both operands are read,
   each with its value text. A connected parameter's size is kept as one byte. */
typedef struct OutY5Comparison {
  uint64_t comparisonId;         /* +0 */
  uint32_t byte54;               /* +8: as stored */
  uint32_t byte55;               /* +12 */
  OutY5Operand first;            /* +16 */
  char firstValue[256];          /* +910 */
  uint8_t reserved1166[2];
  int32_t firstSfcBody;          /* +1168 */
  uint8_t reserved1172[4];
  uint64_t firstSfcChart;        /* +1176 */
  uint8_t firstParaSize;         /* +1184 */
  uint8_t reserved1185;
  uint16_t firstParaOffset;      /* +1186 */
  uint8_t firstParaBit;          /* +1188 */
  uint8_t reserved1189[3];
  int32_t firstParaIoType;       /* +1192 */
  int32_t firstStructElement;    /* +1196 */
  OutY5Operand second;           /* +1200 */
  char secondValue[256];         /* +2094 */
  uint8_t reserved2350[2];
  int32_t secondSfcBody;         /* +2352 */
  uint8_t reserved2356[4];
  uint64_t secondSfcChart;       /* +2360 */
  uint8_t secondParaSize;        /* +2368 */
  uint8_t reserved2369;
  uint16_t secondParaOffset;     /* +2370 */
  uint8_t secondParaBit;         /* +2372 */
  uint8_t reserved2373[3];
  int32_t secondParaIoType;      /* +2376 */
  int32_t secondStructElement;   /* +2380 */
} OutY5Comparison;
TALVEX_STATIC_CHECK(sizeof(OutY5Comparison) == 2384 && offsetof(OutY5Comparison, first) == 16 &&
                        offsetof(OutY5Comparison, firstValue) == 910 &&
                        offsetof(OutY5Comparison, firstSfcBody) == 1168 &&
                        offsetof(OutY5Comparison, firstSfcChart) == 1176 &&
                        offsetof(OutY5Comparison, firstParaOffset) == 1186 &&
                        offsetof(OutY5Comparison, firstStructElement) == 1196 &&
                        offsetof(OutY5Comparison, second) == 1200 &&
                        offsetof(OutY5Comparison, secondValue) == 2094 &&
                        offsetof(OutY5Comparison, secondSfcBody) == 2352 &&
                        offsetof(OutY5Comparison, secondSfcChart) == 2360 &&
                        offsetof(OutY5Comparison, secondParaOffset) == 2370 &&
                        offsetof(OutY5Comparison, secondStructElement) == 2380,
                    "OutY5Comparison layout");

/* The assignment statements of an action, one per call: RES_OK,
   RES_LAST_STATEMENT, RES_NO_STATEMENT; each operand resolved in the reader's
   generation. The comparisons of a boolean expression: RES_OK,
   RES_LAST_COMPARISON, RES_NO_COMPARISON (also for a nested boolean
   expression met on the way, with a zero record). Each reader keeps its own
   walk; MODE_NEXT before any MODE_FIRST is refused (RES_INVALID_VALUE). */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5AssignmentStatementsGet(int32_t mode, uint64_t action,
                                                                   OutY5AssignmentStatement* statement, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5AssignmentStatementsGetV7_1(int32_t mode, uint64_t action,
                                                                       OutY5AssignmentStatement* statement,
                                                                       uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5AssignmentStatementsGetV8_2(int32_t mode, uint64_t action,
                                                                       OutY5AssignmentStatement* statement,
                                                                       uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5ComparisonsGet(int32_t mode, uint64_t expression,
                                                          OutY5Comparison* comparison, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5ComparisonsGetV7_1(int32_t mode, uint64_t expression,
                                                              OutY5Comparison* comparison, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5ComparisonsGetV8_2(int32_t mode, uint64_t expression,
                                                              OutY5Comparison* comparison, uint16_t t);

#ifdef __cplusplus
}
#endif
