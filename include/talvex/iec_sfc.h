/* iec_ SFC import and reading: an outside IEC tool hands over a whole SFC
   chart as a tree of records in its own memory and gets it created in one
   call; it reads SFC charts back in the same record shapes. Plain C.

   The tree belongs to the caller from start to end; the library neither frees
   nor keeps any part of it. Lists are linked by their next pointers and end
   with a null pointer. The library writes only the "out" fields (ids, error
   flags, target ids) and the step positions; texts are read up to their field
   width and never written. When a fault lies in the tree, the offending
   record's error flag is set to 1 and the result word carries the fault's
   content code (IEC_SFC_...). */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "modes.h"

/* Content codes: a fault in the caller's tree. */
#define IEC_SFC_MISSING          UINT32_C(0x102C6) /* required list or pointer missing, or too few branches */
#define IEC_SFC_KIND_REFUSED     UINT32_C(0x102C7) /* an element of a kind not allowed there */
#define IEC_SFC_BAD_BEGIN        UINT32_C(0x102C8) /* a sequence does not begin with a step or jump */
#define IEC_SFC_BAD_END          UINT32_C(0x102C9) /* a sequence does not end with a proper last step */
#define IEC_SFC_ACTION_TWICE     UINT32_C(0x102CA) /* an action kind given twice */
#define IEC_SFC_TOO_MANY_STMTS   UINT32_C(0x102CB) /* more than 50 statements in an action */
#define IEC_SFC_BAD_CONDITION    UINT32_C(0x102CC) /* a condition of the wrong shape */
#define IEC_SFC_TOO_MANY_CMPS    UINT32_C(0x102CD) /* too many comparisons in a part of a condition */
#define IEC_SFC_JUMP_UNRESOLVED  UINT32_C(0x102CE) /* a jump whose target step is not there */
#define IEC_SFC_ACTION_ORDER     UINT32_C(0x102CF) /* action kinds out of order */
#define IEC_SFC_OPERATOR_RANGE   UINT32_C(0x102D0) /* an operator outside its range */
#define IEC_SFC_TWO_CONSTANTS    UINT32_C(0x1025F) /* a comparison of two constants */
#define IEC_SFC_NAME_USED        UINT32_C(0x10020) /* a step or transition name already used in its sequence */
#define IEC_SFC_CHART_NAME_USED  UINT32_C(0x10003) /* the chart name is in use */
#define IEC_SFC_NAME_REFUSED     UINT32_C(0x1000A) /* a name refused by the name check */
/* Other answers of these functions. */
#define IEC_SFC_WRONG_KIND       UINT32_C(0x10016) /* an object of another kind than an SFC chart or element */
#define IEC_SFC_WITHDRAWN        UINT32_C(0x503E6) /* iec_SfcWriteAll: the older interface builds nothing */
#define IEC_SFC_OLD_VIEW_FULL    UINT32_C(0x503E7) /* the older view holds one main sequence only */

#define IEC_SFC_STATEMENTS_MAX 50
/* Records nested deeper than this, or reached twice, are refused. */
#define IEC_SFC_DEPTH_MAX 64

/* An operand: kind 4 a constant (value), any other kind a variable given by
   its textual reference. typeCode, secondCode and access are filled by the
   reader only. */
typedef struct IecSfcPrimExpr {
  int32_t kind;
  char reference[513];
  char value[257];          /* 256 characters used */
  int32_t typeCode;
  uint16_t secondCode;
  uint8_t access[8];
  uint64_t id;              /* out */
  int32_t errorFlag;        /* out */
} IecSfcPrimExpr;

typedef struct IecSfcAssignment {
  IecSfcPrimExpr left;
  IecSfcPrimExpr right;
  int32_t qualifier;        /* low byte stored */
  struct IecSfcAssignment* next;
  uint64_t id;              /* out */
} IecSfcAssignment;

/* kind: 1, 2, 3 the actions of a step; 5, 6 those of a sequence or the chart. */
typedef struct IecSfcAction {
  int32_t kind;
  IecSfcAssignment* statements; /* required; at most 50 */
  struct IecSfcAction* next;
  uint64_t id;              /* out */
  int32_t errorFlag;        /* out */
} IecSfcAction;

typedef struct IecSfcComparison {
  IecSfcPrimExpr left;
  IecSfcPrimExpr right;
  int32_t op;               /* 2 and above; low byte stored */
  struct IecSfcComparison* next;
  uint64_t id;              /* out */
  int32_t errorFlag;        /* out */
} IecSfcComparison;

/* A condition: a root (nested, no sibling) with two nested children A and B;
   each of them with two leaves holding comparisons: at most 5, 5 under A and
   3, 3 under B; a second leaf holds comparisons only when the first does. */
typedef struct IecSfcBoolExpr {
  int32_t op;               /* 1 or 2 */
  int32_t secondCode;       /* low byte stored */
  int32_t nested;           /* non-zero: children are IecSfcBoolExpr, else IecSfcComparison */
  void* children;
  struct IecSfcBoolExpr* next;
  uint64_t id;              /* out */
  int32_t errorFlag;        /* out */
} IecSfcBoolExpr;

typedef struct IecSfcTrigger {
  IecSfcBoolExpr* condition;
  uint64_t id;              /* out: the sequence's trigger */
  int32_t flag;             /* not used */
} IecSfcTrigger;

typedef struct IecSfcStep {
  char name[17];
  char comment[81];
  int32_t firstSetting;
  int32_t secondSetting;
  int32_t position;         /* written by the library: 0 first, 1 last, 2 other */
  int32_t thirdSetting;     /* low byte stored */
  IecSfcAction* actions;    /* kinds 1, 2, 3 in this order, each at most once */
  uint64_t id;              /* out */
  int32_t errorFlag;        /* out */
} IecSfcStep;

typedef struct IecSfcTransition {
  char name[17];
  char comment[81];
  IecSfcBoolExpr* condition; /* null: no condition */
  uint64_t id;              /* out */
  int32_t errorFlag;        /* out */
} IecSfcTransition;

struct IecSfcSSeq;
struct IecSfcTSeq;
struct IecSfcSElement;
struct IecSfcTElement;

typedef struct IecSfcLoop {
  struct IecSfcSSeq* body;  /* exactly one branch */
  IecSfcTransition* transition;
  uint64_t id;              /* out */
  int32_t errorFlag;        /* out */
} IecSfcLoop;

typedef struct IecSfcSimSeq {
  struct IecSfcSSeq* branches; /* at least two */
  uint64_t id;              /* out */
  int32_t errorFlag;        /* out */
} IecSfcSimSeq;

typedef struct IecSfcSelSeq {
  struct IecSfcTSeq* branches; /* at least two */
  uint64_t id;              /* out */
  int32_t errorFlag;        /* out */
} IecSfcSelSeq;

typedef struct IecSfcJump {
  int32_t targetKind;       /* STEP */
  char target[20];          /* the target step's name */
  struct IecSfcSElement* elements; /* the jump's own chain; begins with a STEP or JUMP */
  IecSfcTransition* transition;
  uint64_t id;              /* out */
  uint64_t targetId;        /* out */
  int32_t errorFlag;        /* out */
} IecSfcJump;

/* kind: STEP, LOOP, SIMULTANOUS_SEQ or JUMP. */
typedef struct IecSfcSElement {
  int32_t kind;
  union {
    IecSfcStep step;
    IecSfcLoop loop;
    IecSfcSimSeq sim;
    IecSfcJump jump;
  } element;
  struct IecSfcTElement* next;
} IecSfcSElement;

/* kind: TRANSITION or SELECTION_SEQ. */
typedef struct IecSfcTElement {
  int32_t kind;
  union {
    IecSfcTransition transition;
    IecSfcSelSeq sel;
  } element;
  struct IecSfcSElement* next;
} IecSfcTElement;

typedef struct IecSfcSSeq {
  IecSfcSElement* elements;
  struct IecSfcSSeq* next;
  uint64_t id;              /* out */
  int32_t errorFlag;        /* out */
} IecSfcSSeq;

typedef struct IecSfcTSeq {
  IecSfcTElement* elements;
  struct IecSfcTSeq* next;
  uint64_t id;              /* out */
  int32_t errorFlag;        /* out */
} IecSfcTSeq;

typedef struct IecSfcSeqRecord {
  char name[23];            /* 22 characters stored */
  char comment[257];        /* 80 characters stored */
  uint8_t firstFlag;
  uint8_t secondFlag;
  IecSfcSElement* elements; /* required */
  IecSfcAction* actions;    /* kinds 5 then 6 */
  IecSfcTrigger* trigger;
  struct IecSfcSeqRecord* next;
  uint64_t id;              /* out */
  int32_t errorFlag;        /* out */
} IecSfcSeqRecord;

/* The chart. The seven operating values are stored by their low byte. */
typedef struct IecSfcRecord {
  char name[23];
  char comment[257];
  int32_t operatingMode;
  int32_t reset;
  int32_t switchingMode;
  int32_t commandOutput;
  int32_t cyclicOperation;
  int32_t timeMonitoring;
  int32_t attributes;
  IecSfcSeqRecord* sequences; /* required */
  IecSfcAction* actions;      /* the chart's own, kinds 5 then 6 */
  uint64_t id;                /* out: the chart body */
  int32_t errorFlag;          /* out */
} IecSfcRecord;

TALVEX_STATIC_CHECK(offsetof(IecSfcPrimExpr, typeCode) == 776 && offsetof(IecSfcPrimExpr, id) == 792 &&
                        sizeof(IecSfcPrimExpr) == 808,
                    "IecSfcPrimExpr layout");
TALVEX_STATIC_CHECK(offsetof(IecSfcRecord, operatingMode) == 280 && offsetof(IecSfcRecord, sequences) == 312 &&
                        offsetof(IecSfcRecord, id) == 328 && sizeof(IecSfcRecord) == 344,
                    "IecSfcRecord layout");
TALVEX_STATIC_CHECK(offsetof(IecSfcSElement, element) == 8 && offsetof(IecSfcTElement, element) == 8,
                    "SFC element unions are aligned for 64-bit members");

/* Writes a whole SFC chart under cpu: the chart with its operating values,
   its actions and sequences, each sequence's topology, actions and trigger,
   then links every jump to the first step of its target name. container: 0,
   or a task or runtime group whose run sequence gets the chart; position: 0,
   or an SFC chart, block or runtime group of that run sequence after which
   the chart goes. chart gets the new chart, rec->id its body. A listener's
   veto of the new chart ends the call. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcWriteAllV6_0(TvObjectId cpu, TvObjectId container, TvObjectId position,
                                                        IecSfcRecord* rec, TvObjectId* chart, TvTransaction t);
/* The older interface: withdrawn; answers IEC_SFC_WITHDRAWN and builds nothing. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcWriteAll(TvObjectId cpu, TvObjectId container, TvObjectId position,
                                                    void* rec, TvObjectId* chart, TvTransaction t);
/* Deletes an SFC chart (a chart whose body is an SFC); IEC_SFC_WRONG_KIND for
   anything else, an SFC body included. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcDelete(TvObjectId chart, TvTransaction t);

/* ==== Reading ====================================================================
   The readers fill records in the shapes the import takes. Each output record
   is zeroed whole before it is filled; pointer fields stay null. For
   TV_OWN_TRANSACTION they read in a read transaction of their own. */

/* A topology element in the older view (one main step sequence, no named
   sequences): kind an SfcTopoEleKind; step, transition and jump are filled,
   the branch and loop kinds carry only their kind. */
typedef struct OutSfcTopoElement {
  int32_t kind;
  union {
    IecSfcStep step;
    IecSfcTransition transition;
    IecSfcJump jump;
  } element;
} OutSfcTopoElement;

/* A topology element in the view with named sequences and triggers. */
typedef struct OutSfcTopoElementV6_0 {
  int32_t kind;
  union {
    IecSfcStep step;
    IecSfcTransition transition;
    IecSfcJump jump;
    IecSfcSeqRecord seq;
  } element;
} OutSfcTopoElementV6_0;

/* A language element: kind an SfcLanguageEleKind. */
typedef struct OutSfcLanguageElement {
  int32_t kind;
  union {
    IecSfcAction action;
    IecSfcAssignment assignment;
    IecSfcPrimExpr primExpr;
    IecSfcBoolExpr boolExpr;
    IecSfcComparison comparison;
  } element;
} OutSfcLanguageElement;

/* The chart record of the older interface: ten operating values. */
typedef struct IecSfcRecordV5 {
  char name[23];
  char comment[257];
  int32_t values[10];
  void* reserved;           /* null */
  uint64_t id;              /* the chart body */
  int32_t errorFlag;
} IecSfcRecordV5;

/* What the server keeps for an operator station about a logic element. */
typedef struct OutSfcOsInfo {
  int32_t value;
  char text[512];
} OutSfcOsInfo;

TALVEX_STATIC_CHECK(offsetof(OutSfcTopoElement, element) == 8 && offsetof(OutSfcTopoElementV6_0, element) == 8 &&
                        offsetof(OutSfcLanguageElement, element) == 8,
                    "reader unions are aligned for 64-bit members");
TALVEX_STATIC_CHECK(offsetof(IecSfcRecordV5, values) == 280 && offsetof(IecSfcRecordV5, reserved) == 320 &&
                        offsetof(IecSfcRecordV5, id) == 328,
                    "IecSfcRecordV5 layout");

/* The chart record of an SFC chart or its body. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcRead(const TvObjectId* chart, IecSfcRecordV5* out, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcReadV6_0(const TvObjectId* chart, IecSfcRecord* out, TvTransaction t);
/* One topology element. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcTopoElemRead(const TvObjectId* element, OutSfcTopoElement* out,
                                                        TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcTopoElemReadV6_0(const TvObjectId* element, OutSfcTopoElementV6_0* out,
                                                            TvTransaction t);
/* The topology of a container one element per call (MODE_FIRST, then
   MODE_NEXT): RES_OK with an element, RES_NO_ITEM at the end. The walk is kept
   in the caller's 8-byte cursor, written back only after a call that
   delivered an element or reached the end. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcTopographyGet(int32_t mode, TvObjectId container, uint64_t* cursor,
                                                         TvObjectId* element, OutSfcTopoElement* out, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcTopographyGetV6_0(int32_t mode, TvObjectId container, uint64_t* cursor,
                                                             TvObjectId* element, OutSfcTopoElementV6_0* out,
                                                             TvTransaction t);
/* One language element, and the language elements of a parent one per call
   (as the topography). */
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcLanguageElemRead(const TvObjectId* element, OutSfcLanguageElement* out,
                                                            TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcLanguageEleGet(int32_t mode, TvObjectId parent, uint64_t* cursor,
                                                          TvObjectId* element, OutSfcLanguageElement* out,
                                                          TvTransaction t);
/* The chart (or SFC type), the named sequence and the topology element an
   element belongs to. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcTopoEleSfcIdGet(TvObjectId element, TvObjectId* chart, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcTopoEleSequenceIdGet(TvObjectId element, TvObjectId* sequence,
                                                                TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcLanguageEleTopoEleIdGet(TvObjectId element, TvObjectId* topoElement,
                                                                   TvTransaction t);
/* The operator-station information of a logic element. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_SfcOsInfoRead(TvObjectId object, int32_t selector, OutSfcOsInfo* out,
                                                      TvTransaction t);
