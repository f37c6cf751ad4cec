/* gl_ textual references: connections whose source is named by a text until
   what it names exists. Included by gl.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

/* The size of the text gl_TextualReferenceGet writes, in bytes with the
   closing zero. The caller's buffer must hold that many bytes. */
#define GL_TEXTUAL_REFERENCE_SIZE 513

/* One node of the list given to gl_TextualReferencesDeleteMany: the object
   at +0, the next node at +8 (null ends the list). */
typedef struct TextualRefNode {
  uint64_t object;             /* +0 */
  struct TextualRefNode* next; /* +8 */
} TextualRefNode;

/* One textual reference as the listing delivers it (1216 bytes, zeroed at
   the start of every call). */
typedef struct OutTextualRef {
  int32_t first;          /* +0   parameter sink: 1; SFC operand: the element kind (0 step, 1 transition) */
  int32_t second;         /* +4   parameter sink: 1; SFC operand: its access (2 writing, 1 reading) */
  char paraName[25];      /* +8   the parameter's name */
  char paraPath[257];     /* +33  the parameter's path */
  char ownerName[23];     /* +290 the block's or chart body's name */
  char chartName[23];     /* +313 the name of the chart body holding the owner */
  char chartPath[257];    /* +336 the path of that chart body (of an SFC owner: its own) */
  char ownerType[25];     /* +593 the block type's name, "Jix" or "Sfc" */
  uint8_t zero1[2];       /* +618 */
  int32_t ownerKind;      /* +620 1 function-block chart, 2 SFC chart, 0 not set */
  char sfcChart[23];      /* +624 SFC operand: the SFC chart's name */
  uint8_t zero2;          /* +647 */
  int32_t sfcOperandKind; /* +648 SFC operand: its operand kind */
  char sfcElement[23];    /* +652 SFC operand: the step's or transition's name */
  char sfcNumber[17];     /* +675 SFC operand: its number in decimal */
  int32_t sfcElementNumber; /* +692 SFC operand: the number */
  uint8_t sfcReserved[2]; /* +696 */
  uint16_t sfcDataType;   /* +698 SFC operand: its data type */
  char text[513];         /* +700 the reference text */
  uint8_t zero3[3];       /* +1213 */
} OutTextualRef;
TALVEX_STATIC_CHECK(sizeof(OutTextualRef) == 1216 && offsetof(OutTextualRef, paraPath) == 33 &&
                        offsetof(OutTextualRef, ownerName) == 290 && offsetof(OutTextualRef, chartPath) == 336 &&
                        offsetof(OutTextualRef, ownerType) == 593 && offsetof(OutTextualRef, ownerKind) == 620 &&
                        offsetof(OutTextualRef, sfcChart) == 624 && offsetof(OutTextualRef, sfcOperandKind) == 648 &&
                        offsetof(OutTextualRef, sfcElement) == 652 && offsetof(OutTextualRef, sfcNumber) == 675 &&
                        offsetof(OutTextualRef, sfcElementNumber) == 692 &&
                        offsetof(OutTextualRef, sfcDataType) == 698 && offsetof(OutTextualRef, text) == 700,
                    "OutTextualRef layout");

/* Sink filters of the listing. */
#define TEXTUAL_REFS_OF_PARAS 1     /* references feeding parameters */
#define TEXTUAL_REFS_OF_OPERANDS 2  /* references feeding SFC operands (not those in a function-block chart) */
#define TEXTUAL_REFS_ALL 255        /* all except SFC operands in a function-block chart */

/* The textual references of a CPU's program, one per call: MODE_FIRST with
   the CPU or its program, then MODE_NEXT, until RES_NO_ITEM. The record and
   the three ids are zeroed first; with RES_OK sink names the parameter (the
   topmost one of a structure element) or operand, owner its block (or, for an
   interface parameter, its chart; 0 for an operand) and chart the chart
   holding that block or chart (an SFC operand's chart, or its SFC type).
   RES_NOT_CPU when the first id is neither a CPU nor a program. One listing
   at a time: the program is kept between the calls, shared with the gld_
   form. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextualReferencesGetAll(int32_t mode, TvObjectId cpuOrProgram, int32_t filter,
                                                               OutTextualRef* record, TvObjectId* sink,
                                                               TvObjectId* owner, TvObjectId* chart, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_TextualReferencesGetAll(int32_t mode, TvObjectId cpuOrProgram, int32_t filter,
                                                                OutTextualRef* record, TvObjectId* sink,
                                                                TvObjectId* owner, TvObjectId* chart, TvTransaction t);

/* Turns textual references into connections where their text now names an
   existing output of the CPU ("chart\block.parameter", or "block.parameter"
   on the sink's own chart); count gets how many were connected. object: a CPU
   or program (all its references) or an object of it (those of sinks lying in
   it). The Ctrl form takes a control module and option 0. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextualReferencesConnectAll(TvObjectId object, int32_t* count, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_CtrlTextualReferencesConnectAll(TvObjectId object, int32_t option, int32_t* count,
                                                                       TvTransaction t);

/* The text of the textual reference feeding a sink (a parameter or an SFC
   operand) into text (513 bytes, zeroed first). RES_NO_ITEM when the sink has
   none; RES_WRONG_KIND for any other kind of object. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextualReferenceGet(TvObjectId sink, char text[GL_TEXTUAL_REFERENCE_SIZE], TvTransaction t);

/* Deletes the objects of the list that are textual references and passes
   over the others. All or nothing: when one deletion fails none stays done
   (inside the caller's transaction, the caller decides). The nodes come from
   the runtime's heap (malloc) or from _gl_MemoryAllocate: every node is freed
   before the call returns, on every way out. A null list does nothing
   (RES_OK); a list that runs back into itself is refused (RES_INVALID_VALUE)
   and still freed node by node. The first argument is not used. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextualReferencesDeleteMany(TvObjectId unused, TextualRefNode* list,
                                                                   TvTransaction t);

/* Deletes the textual references of a CPU's program (the CPU or the program
   given); with object not 0, only those whose sink is that object or lies in
   it. RES_NOT_CPU when the first id is neither. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextualReferencesDeleteAll(TvObjectId cpuOrProgram, TvObjectId object,
                                                                  TvTransaction t);
