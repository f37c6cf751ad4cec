/* gl_ single attributes of SFC elements: line numbers of logic elements, the
   type of an action, step settings, the value of a constant operand and what
   an operand accesses, the numbers of steps, transitions and sequences and
   their look-up by name; and the exchange of SFC texts (names of steps and
   transitions, OS comments of comparisons) for external editing.
   Included by gl.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

/* The size of the value text of gl_ConstantSet (in and out): 256 characters
   and the closing zero. The caller's buffer must hold that many bytes. */
#define GL_CONSTANT_VALUE_SIZE 257

/* ---- Attributes, numbers and ids ---------------------------------------- */

/* The line number of an assignment statement or comparison (an operand: of
   the statement or comparison that holds it). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_LEleLineNumberGet(TvObjectId element, uint8_t* lineNumber, TvTransaction t);
/* The type of the action that holds an action, statement or operand. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ActionTypeGet(TvObjectId element, int32_t* actionType, TvTransaction t);
/* Step settings. flag 0: the change is told to the simulation mapping;
   otherwise the setting's change counter in the step goes up by one. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_StepSupervisionTimeSet(TvObjectId step, int32_t time, int32_t flag,
                                                              TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_StepMinRunTimeSet(TvObjectId step, int32_t time, int32_t flag,
                                                         TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_StepOperatorConfirmationSet(TvObjectId step, uint32_t confirmation,
                                                                   int32_t flag, TvTransaction t);
/* Sets the value of a constant operand from a text (at most 256 characters);
   the text comes back as the server converted it when the converted text is no
   longer than the given one. flag 0 also raises the change counter of the
   logic that holds the operand. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ConstantSet(TvObjectId operand, char value[GL_CONSTANT_VALUE_SIZE], int32_t flag, TvTransaction t);
/* Makes an operand access another object (a parameter, global variable,
   runtime group or SFC chart body). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_SfcAccessReplace(TvObjectId operand, TvObjectId replacement,
                                                        TvTransaction t);
/* Numbers of a step, transition and sequence (0 after any failure). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_StepNumberGet(TvObjectId step, uint16_t* number, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_TransitionNumberGet(TvObjectId transition, uint16_t* number,
                                                           TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_SfcSequenceNumberGet(TvObjectId sequence, uint16_t* number, TvTransaction t);
/* The step or transition of a sequence, or the sequence of an SFC chart, SFC
   body or SFC type, that bears a name (exact, case-sensitive); the first in
   order. Code 21 (committed) with id 0 when none does. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_StepIdGet(TvObjectId sequence, const char* name, TvObjectId* step,
                                                 TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_TransitionIdGet(TvObjectId sequence, const char* name, TvObjectId* transition,
                                                       TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_SfcSequenceIdGet(TvObjectId sfc, const char* name, TvObjectId* sequence,
                                                        TvTransaction t);

/* ---- Text exchange ------------------------------------------------------- */

/* One SFC text as it leaves the database and comes back (724 bytes). The
   export zeroes it whole; every text ends within its field. */
typedef struct OutTextAttributes {
  int32_t containerKind;   /* +0: 1 SFC type, 2 SFC chart */
  char containerName[52];  /* +4: the type's or the chart body's name */
  char sequenceName[23];   /* +56: the named sequence that holds the element */
  char label[53];          /* +79: name, else number, of the step or transition (for a
                              comparison: of its transition; empty under a trigger) */
  int32_t elementKind;     /* +132: 3 step, 4 transition, 5 comparison */
  char surrogate[21];      /* +136: the element's surrogate id as decimal text */
  char name[52];           /* +157: the step's or transition's name (16 characters) */
  char text[515];          /* +209: the comparison's OS comment */
} OutTextAttributes;
TALVEX_STATIC_CHECK(offsetof(OutTextAttributes, containerName) == 4, "OutTextAttributes layout");
TALVEX_STATIC_CHECK(offsetof(OutTextAttributes, sequenceName) == 56, "OutTextAttributes layout");
TALVEX_STATIC_CHECK(offsetof(OutTextAttributes, label) == 79, "OutTextAttributes layout");
TALVEX_STATIC_CHECK(offsetof(OutTextAttributes, elementKind) == 132, "OutTextAttributes layout");
TALVEX_STATIC_CHECK(offsetof(OutTextAttributes, surrogate) == 136, "OutTextAttributes layout");
TALVEX_STATIC_CHECK(offsetof(OutTextAttributes, name) == 157, "OutTextAttributes layout");
TALVEX_STATIC_CHECK(offsetof(OutTextAttributes, text) == 209, "OutTextAttributes layout");
TALVEX_STATIC_CHECK(sizeof(OutTextAttributes) == 724, "OutTextAttributes size");

/* The texts of every step, transition and comparison of the controller of a
   start object, one per call: steps first, then transitions, then
   comparisons; RES_OK per element, RES_NO_ITEM (committed) after the last.
   MODE_NEXT continues only an iteration begun with MODE_FIRST. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextAttributesExport(int32_t mode, TvObjectId start, OutTextAttributes* record,
                                                            TvTransaction t);
/* Writes the text of one exported record back into the element its
   surrogate names, within the controller of the start object: a step's or
   transition's name (16 characters at most; checked as the step writer checks
   it) or a comparison's OS comment. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextAttributesImport(TvObjectId start, const OutTextAttributes* record,
                                                            TvTransaction t);
