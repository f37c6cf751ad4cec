/* gl_ textual references: connections whose source is named by a text until
   what it names exists. Included by gl.h. */
#pragma once

#include <stdint.h>

#include "export.h"

/* One node of the list given to gl_TextualReferencesDeleteMany: the object
   at +0, the next node at +8 (null ends the list). */
typedef struct TextualRefNode {
  uint64_t object;             /* +0 */
  struct TextualRefNode* next; /* +8 */
} TextualRefNode;

/* The text of the textual reference feeding a sink (a parameter or an SFC
   operand) into text (513 bytes, zeroed first). RES_NO_ITEM when the sink has
   none; RES_WRONG_KIND for any other kind of object. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextualReferenceGet(TvObjectId sink, char* text, TvTransaction t);

/* Deletes the objects of the list that are textual references and passes
   over the others. All or nothing: when one deletion fails none stays done
   (inside the caller's transaction, the caller decides). The nodes must come
   from _gl_MemoryAllocate (the library has one heap): every node is freed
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
