/* Logic-element trees: the whole logic of a step, sequence, transition or
   trigger handed over in one call as a tree of nodes that the caller builds
   and owns, in three generations (base, V6_0, V8_2), and the updates that lay
   such a tree over the stored logic; single logic elements inserted and
   deleted. Included by sfc.h.

   Every node begins with the same head. On 64 bits the child and sibling
   pointers are native pointers, so the head is 48 bytes; the payload offsets
   named beside the fields count from the start of the payload. The walk sets
   id (the element written for the node, 0 when its writer failed) and error
   (the error id of the node's result, 0 on success); nodes the walk never
   reaches keep what the caller put there. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

/* ---- Payloads of every generation ------------------------------------------------ */

typedef struct LEleActionPayload {
  int32_t attribute; /* +0: 1, 2, 3 the sections of a step; 5, 6 those of a sequence */
} LEleActionPayload;

typedef struct LEleBooleanPayload {
  int32_t first;  /* +0: low byte stored as the expression's first attribute */
  int32_t second; /* +4: low byte stored as its second attribute */
} LEleBooleanPayload;

/* ---- Newest generation ------------------------------------------------------------ */

typedef struct LEleAssignmentV8_2 {
  char left[513];         /* +0: the assigned variable, at most 512 characters */
  char right[513];        /* +513: variable, constant, or the subroutine's name */
  int32_t rightIsCall;    /* +1028: non-zero: the right operand calls a function */
  int32_t rightCallType;  /* +1032: data-type code of the function's result */
  uint8_t attribute;      /* +1036: statement attribute */
} LEleAssignmentV8_2;

typedef struct LEleComparisonV8_2 {
  char left[516];         /* +0 */
  int32_t leftIsCall;     /* +516 */
  int32_t leftCallType;   /* +520 */
  char right[516];        /* +524 */
  int32_t rightIsCall;    /* +1040 */
  int32_t rightCallType;  /* +1044 */
  int32_t op;             /* +1048: 2 >, 3 >=, 4 =, 5 <>, 6 <, 7 <= */
  uint8_t attribute;      /* +1052 */
  uint8_t reserved[3];
  char osComment[513];    /* +1056: empty means none; read up to 512 characters */
} LEleComparisonV8_2;

typedef struct LEleModuleCopyV8_2 {
  int32_t side;           /* +0: non-zero the left operand's subroutine, 0 the right's */
  char name[332];         /* +4: at most 64 characters; empty leaves the name alone */
  char typeName[65];      /* +336: the function type, at most 64 characters */
} LEleModuleCopyV8_2;

typedef struct LEleVariableCopyV8_2 {
  char value[516];        /* +0: the operand feeding the pin */
  int32_t valueIsCall;    /* +516 */
  char name[68];          /* +520: the pin, at most 64 characters */
  int32_t dataType;       /* +588 */
  uint16_t typeDetail;    /* +592 */
  uint8_t reserved1[2];
  int32_t attribute1;     /* +596 */
  int32_t attribute2;     /* +600 */
  int32_t carried;        /* +604 */
  uint8_t attribute;      /* +608 */
} LEleVariableCopyV8_2;

typedef struct LEleNodeV8_2 {
  int32_t kind;                  /* +0: SfcLEleKind (0 to 7; 2 is refused) */
  uint8_t reserved0[4];
  struct LEleNodeV8_2* child;    /* +8: first child, or null */
  struct LEleNodeV8_2* next;     /* +16: next sibling, or null */
  uint8_t reserved1[8];
  uint64_t id;                   /* +32: result: the element written */
  int32_t error;                 /* +40: result: error id, 0 on success */
  uint8_t reserved2[4];
  union {                        /* +48 */
    LEleActionPayload action;
    LEleAssignmentV8_2 assignment;
    LEleBooleanPayload boolean;
    LEleComparisonV8_2 comparison;
    LEleModuleCopyV8_2 module;
    LEleVariableCopyV8_2 variable;
  } u;
} LEleNodeV8_2;

/* ---- Generation V6_0 --------------------------------------------------------------- */

typedef struct LEleAssignmentV6_0 {
  char left[513];         /* +0 */
  char right[513];        /* +513 */
  uint8_t reserved[2];
  uint8_t attribute;      /* +1028 */
} LEleAssignmentV6_0;

typedef struct LEleComparisonV6_0 {
  char left[513];         /* +0 */
  char right[513];        /* +513 */
  uint8_t reserved[2];
  int32_t op;             /* +1028 */
  uint8_t attribute;      /* +1032 */
  uint8_t reserved2[3];
  char osComment[513];    /* +1036 */
} LEleComparisonV6_0;

typedef struct LEleNodeV6_0 {
  int32_t kind;                  /* 0 to 5; 2 is refused */
  uint8_t reserved0[4];
  struct LEleNodeV6_0* child;
  struct LEleNodeV6_0* next;
  uint8_t reserved1[8];
  uint64_t id;
  int32_t error;
  uint8_t reserved2[4];
  union {
    LEleActionPayload action;
    LEleAssignmentV6_0 assignment;
    LEleBooleanPayload boolean;
    LEleComparisonV6_0 comparison;
  } u;
} LEleNodeV6_0;

/* ---- Base generation ---------------------------------------------------------------- */

/* An operand given by kind and name. kind: 0 block parameter (text: chart
   path char[257] at +4, block char[23] at +261, parameter char[257] at
   +284), 1 global variable (name char[52] at +4, replaced by its canonical
   form), 2 runtime group and 3 SFC chart (name char[23] at +4, char[25] at
   +27), 4 constant (char[257] at +4); 5 is refused. Each text is padded with
   zero bytes to its width before use. */
typedef struct BaseOperand {
  int32_t kind;           /* +0 */
  char text[537];         /* +4 */
  uint8_t reserved1[3];
  int32_t dataType;       /* +544 */
  int16_t typeDetail;     /* +548 */
  uint8_t reserved2[2];
  uint64_t blockType;     /* +552: kind 0: the type of the parameter's block */
} BaseOperand;

typedef struct LEleAssignmentBase {
  BaseOperand left;       /* +0 */
  BaseOperand right;      /* +560 */
  uint8_t attribute;      /* +1120 */
} LEleAssignmentBase;

typedef struct LEleComparisonBase {
  BaseOperand left;       /* +0 */
  BaseOperand right;      /* +560 */
  int32_t op;             /* +1120: 1 the left operand alone, 2 to 7 as V8_2 */
  uint8_t attribute;      /* +1124 */
  uint8_t reserved[3];
  char osComment[513];    /* +1128 */
} LEleComparisonBase;

typedef struct LEleNode {
  int32_t kind;                  /* 0 to 5; 2 is refused */
  uint8_t reserved0[4];
  struct LEleNode* child;
  struct LEleNode* next;
  uint8_t reserved1[8];
  uint64_t id;
  int32_t error;
  uint8_t reserved2[4];
  union {
    LEleActionPayload action;
    LEleAssignmentBase assignment;
    LEleBooleanPayload boolean;
    LEleComparisonBase comparison;
  } u;
} LEleNode;

/* ---- Resolved operands ------------------------------------------------------------- */

/* One operand as the resolution gives it. subKind: 0 block parameter, 1
   global variable, 2 runtime group, 3 SFC chart, 4 constant, 5 chart
   interface parameter, 6 SFC element, 7 SFC type interface parameter, 8
   unresolved text, 9 formal parameter, 10 typed empty value, 11 subroutine. */
typedef struct SfcOperandInfo {
  int32_t subKind;
  uint64_t id;            /* the variable; 0 for 4, 8, 10 and 11 */
  char text[513];
  int32_t dataType;       /* 0 unknown; 33 and 64 are strings */
  uint16_t typeDetail;    /* the length of a string */
} SfcOperandInfo;

#ifdef __cplusplus
#define TALVEX_TREE_OFFSET(T, m, o) static_assert(offsetof(T, m) == (o), #T "." #m)
TALVEX_TREE_OFFSET(LEleNodeV8_2, child, 8);
TALVEX_TREE_OFFSET(LEleNodeV8_2, next, 16);
TALVEX_TREE_OFFSET(LEleNodeV8_2, id, 32);
TALVEX_TREE_OFFSET(LEleNodeV8_2, error, 40);
TALVEX_TREE_OFFSET(LEleNodeV8_2, u, 48);
TALVEX_TREE_OFFSET(LEleNodeV6_0, u, 48);
TALVEX_TREE_OFFSET(LEleNode, u, 48);
TALVEX_TREE_OFFSET(LEleAssignmentV8_2, right, 513);
TALVEX_TREE_OFFSET(LEleAssignmentV8_2, rightIsCall, 1028);
TALVEX_TREE_OFFSET(LEleAssignmentV8_2, rightCallType, 1032);
TALVEX_TREE_OFFSET(LEleAssignmentV8_2, attribute, 1036);
TALVEX_TREE_OFFSET(LEleComparisonV8_2, leftIsCall, 516);
TALVEX_TREE_OFFSET(LEleComparisonV8_2, leftCallType, 520);
TALVEX_TREE_OFFSET(LEleComparisonV8_2, right, 524);
TALVEX_TREE_OFFSET(LEleComparisonV8_2, rightIsCall, 1040);
TALVEX_TREE_OFFSET(LEleComparisonV8_2, rightCallType, 1044);
TALVEX_TREE_OFFSET(LEleComparisonV8_2, op, 1048);
TALVEX_TREE_OFFSET(LEleComparisonV8_2, attribute, 1052);
TALVEX_TREE_OFFSET(LEleComparisonV8_2, osComment, 1056);
TALVEX_TREE_OFFSET(LEleModuleCopyV8_2, name, 4);
TALVEX_TREE_OFFSET(LEleModuleCopyV8_2, typeName, 336);
TALVEX_TREE_OFFSET(LEleVariableCopyV8_2, valueIsCall, 516);
TALVEX_TREE_OFFSET(LEleVariableCopyV8_2, name, 520);
TALVEX_TREE_OFFSET(LEleVariableCopyV8_2, dataType, 588);
TALVEX_TREE_OFFSET(LEleVariableCopyV8_2, typeDetail, 592);
TALVEX_TREE_OFFSET(LEleVariableCopyV8_2, attribute1, 596);
TALVEX_TREE_OFFSET(LEleVariableCopyV8_2, attribute2, 600);
TALVEX_TREE_OFFSET(LEleVariableCopyV8_2, carried, 604);
TALVEX_TREE_OFFSET(LEleVariableCopyV8_2, attribute, 608);
TALVEX_TREE_OFFSET(LEleAssignmentV6_0, attribute, 1028);
TALVEX_TREE_OFFSET(LEleComparisonV6_0, op, 1028);
TALVEX_TREE_OFFSET(LEleComparisonV6_0, attribute, 1032);
TALVEX_TREE_OFFSET(LEleComparisonV6_0, osComment, 1036);
TALVEX_TREE_OFFSET(BaseOperand, dataType, 544);
TALVEX_TREE_OFFSET(BaseOperand, typeDetail, 548);
TALVEX_TREE_OFFSET(BaseOperand, blockType, 552);
TALVEX_TREE_OFFSET(LEleAssignmentBase, right, 560);
TALVEX_TREE_OFFSET(LEleAssignmentBase, attribute, 1120);
TALVEX_TREE_OFFSET(LEleComparisonBase, op, 1120);
TALVEX_TREE_OFFSET(LEleComparisonBase, attribute, 1124);
TALVEX_TREE_OFFSET(LEleComparisonBase, osComment, 1128);
TALVEX_TREE_OFFSET(SfcOperandInfo, id, 8);
TALVEX_TREE_OFFSET(SfcOperandInfo, text, 16);
TALVEX_TREE_OFFSET(SfcOperandInfo, dataType, 532);
TALVEX_TREE_OFFSET(SfcOperandInfo, typeDetail, 536);
#undef TALVEX_TREE_OFFSET
#endif
TALVEX_STATIC_CHECK(sizeof(BaseOperand) == 560, "BaseOperand");

/* ---- Program and condition updates ------------------------------------------------- */

/* Replace the whole logic of a step (actions of sections 1 to 3), of a named
   sequence, SFC chart or SFC type (sections 5 and 6), of a transition or of a
   sequence trigger (a root of kind 3, the condition) by the caller's tree.
   programGiven 0 removes the logic and takes no tree. The stored elements
   that match the tree are kept; only what differs is changed. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_StepProgramUpdate(TvObjectId step, int32_t programGiven, LEleNode* tree,
                                                          TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_StepProgramUpdateV6_0(TvObjectId step, int32_t programGiven,
                                                              LEleNodeV6_0* tree, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_StepProgramUpdateV8_2(TvObjectId step, int32_t programGiven,
                                                              LEleNodeV8_2* tree, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SequenceProgramUpdate(TvObjectId sequence, int32_t programGiven,
                                                              LEleNodeV6_0* tree, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SequenceProgramUpdateV8_2(TvObjectId sequence, int32_t programGiven,
                                                                  LEleNodeV8_2* tree, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TransitionConditionUpdate(TvObjectId transition, int32_t programGiven,
                                                                  LEleNode* tree, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TransitionConditionUpdateV6_0(TvObjectId transition, int32_t programGiven,
                                                                      LEleNodeV6_0* tree, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TransitionConditionUpdateV8_2(TvObjectId transition, int32_t programGiven,
                                                                      LEleNodeV8_2* tree, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TriggerConditionUpdate(TvObjectId trigger, int32_t programGiven,
                                                               LEleNodeV6_0* tree, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TriggerConditionUpdateV8_2(TvObjectId trigger, int32_t programGiven,
                                                                   LEleNodeV8_2* tree, TvTransaction t);

/* ---- Single logic-element editing ---------------------------------------------------- */

/* The two attributes of a new boolean expression (low bytes stored). */
typedef struct SfcBooleanAttributes {
  int32_t first;
  int32_t second;
} SfcBooleanAttributes;

/* Inserts an action of a section (1..3 step sections, 4 the SFC's own, 5 and 6
   sequence sections) under a step, sequence, SFC chart or SFC type;
   predecessorOut gets the element it was placed after (the owner: first). The
   three integers before the transaction are not read. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_ActionInsert(TvObjectId owner, int32_t attribute, TvObjectId* predecessorOut,
                                                     int32_t unused1, int32_t unused2, int32_t unused3,
                                                     TvTransaction t);
/* Inserts the condition of a transition or trigger that has none. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_ConditionInsert(TvObjectId element, TvObjectId* predecessorOut,
                                                        TvTransaction t);
/* Inserts a boolean expression under a condition or expression after predecessor. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_BooleanExpressionInsert(TvObjectId parent, TvObjectId predecessor,
                                                                const SfcBooleanAttributes* attributes,
                                                                TvObjectId* predecessorOut, TvTransaction t);
/* The operands of a statement or comparison inserted on its own. code: the
   statement attribute, or the comparison's operator (1: the left operand
   alone, the right one is still checked). */
typedef struct SfcOperandPair {
  BaseOperand left;              /* +0 */
  BaseOperand right;             /* +560 */
  int32_t code;                  /* +1120 */
  int32_t comparisonAttribute;   /* +1124 */
} SfcOperandPair;
TALVEX_STATIC_CHECK(sizeof(SfcOperandPair) == 1128, "SfcOperandPair");

/* Insert an assignment statement under an action or a comparison under a
   boolean expression after predecessor (the parent: first), with its operands
   checked by name first. The texts of the pair are padded in place and a
   global variable's name made canonical. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_AssignmentStatementInsert(TvObjectId action, TvObjectId predecessor,
                                                                  SfcOperandPair* pair, TvObjectId* predecessorOut,
                                                                  TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult sfc_ComparisonInsert(TvObjectId expression, TvObjectId predecessor,
                                                         SfcOperandPair* pair, TvObjectId* predecessorOut,
                                                         TvTransaction t);
/* A block type that offers a parameter named as the parameter text of a
   block-parameter operand (first 24 characters), one per call (MODE_FIRST
   restarts, one search at a time). RES_LAST_BLOCK_TYPE with the last one;
   RES_NO_BLOCK_TYPE when none (more) has it: out then names the last block
   type looked at, with dataType and length 0. */
typedef struct OutBlockTypeWithVar {
  char name[24];          /* +0 */
  uint8_t reserved1[4];
  int32_t dataType;       /* +28 */
  uint16_t length;        /* +32 */
  uint8_t reserved2[2];
} OutBlockTypeWithVar;
TALVEX_STATIC_CHECK(sizeof(OutBlockTypeWithVar) == 36, "OutBlockTypeWithVar");
TALVEX_EXTERN_C TALVEX_API TvResult sfc_BlockTypesWithVarNameGet(int32_t mode, TvObjectId owner, BaseOperand* operand,
                                                                 OutBlockTypeWithVar* out, TvObjectId* blockType,
                                                                 TvTransaction t);
/* Deletes count logic elements (with everything below them) after predecessor
   under parent; RES_TOO_FEW_ELEMENTS when fewer follow. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_LEleDelete(TvObjectId parent, TvObjectId predecessor,
                                                   TvObjectId* predecessorOut, uint16_t count, TvTransaction t);
/* Removes the stored OS comments of the comparisons under a transition,
   sequence, SFC type, SFC chart, or every SFC chart and SFC type of a CPU
   (they then show the text they make by themselves). */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_OsCommentsReset(TvObjectId object, TvTransaction t);
/* Sets (set non-zero) or resets the OS relevance flags of the actions under a
   step, sequence, SFC type, SFC chart, or every SFC chart and SFC type of a
   CPU. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_OsRelevanceFlagsSet(TvObjectId object, int32_t set, TvTransaction t);

/* ---- Operand attributes ---------------------------------------------------------------- */

/* An operand's sub-kind (0..9) and the operator-station name of the variable
   it is bound to (empty for a constant or a text). */
typedef struct OutPrimExprAttr {
  int32_t subKind;    /* +0 */
  char osName[260];   /* +4 */
} OutPrimExprAttr;
TALVEX_STATIC_CHECK(sizeof(OutPrimExprAttr) == 264, "OutPrimExprAttr");
typedef struct OutPrimExprAttrV6_0 {
  int32_t subKind;    /* +0 */
  char osName[516];   /* +4 */
} OutPrimExprAttrV6_0;
TALVEX_STATIC_CHECK(sizeof(OutPrimExprAttrV6_0) == 520, "OutPrimExprAttrV6_0");

/* The name put together from the variable's owner (sub-kinds 0 to 3). */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_PrimExprAttributesGet(TvObjectId operand, OutPrimExprAttr* out,
                                                              TvTransaction t);
/* The name from the variable's path and its owner. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_PrimExprAttributesGetV6_0(TvObjectId operand, OutPrimExprAttrV6_0* out,
                                                                  TvTransaction t);
/* For an operand of an SFC type read on behalf of an instance (0: none): the
   user's "Long_OS_Comment" setting chooses whether the variable wired to the
   instance is named; the sub-kind is derived from the variable named. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_PrimExprAttributesGetV6_1(TvObjectId operand, TvObjectId instance,
                                                                  OutPrimExprAttrV6_0* out, TvTransaction t);
/* As V6_1 with the choice given: longOsComment 1 names the variable wired to
   the instance. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_PrimExprAttributesGetV7_1(TvObjectId operand, TvObjectId instance,
                                                                  int32_t longOsComment, OutPrimExprAttrV6_0* out,
                                                                  TvTransaction t);
/* The longest comparison comment and constant value these take, the zero
   included. */
#define SFC_COMPARISON_COMMENT_SIZE 513
#define SFC_CONSTANT_VALUE_SIZE 257
/* Stores a comparison's OS comment (at most 512 characters); an empty text or
   the comment the comparison shows by itself stores none. The caller's text
   is not changed. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_ComparisonAttributesSet(TvObjectId comparison,
                                                                char comment[SFC_COMPARISON_COMMENT_SIZE],
                                                                TvTransaction t);
/* Sets the value of a constant operand (at most 256 characters). The value as
   stored goes back into value when it is not longer than the text given. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_ConstantSet(TvObjectId operand, char value[SFC_CONSTANT_VALUE_SIZE],
                                                    TvTransaction t);
