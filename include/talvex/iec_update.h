/* iec_ in-place type updates: a function-block or function type made to match
   a complete new description, and every instance of it brought up to date.
   Plain C, usable from C and C++.

   The type is the one the description names among the block types of the
   resource (an IEC CPU); its id is written to *blockType as soon as it is
   found. Described variables are matched to the stored parameter types by
   name: a parameter type that can keep its identity is kept and changed,
   another is replaced by a new one, and stored parameter types the
   description no longer names are deleted. Inputs come first, then in-outs,
   then outputs, each list in its order. The V6_0 forms keep a parameter type
   across a change of its data type (not to or from STRUCT), of a STRING
   length, or between input and in-out, and re-create only the STRUCT data
   type of a STRUCT whose members changed; the older forms replace a
   parameter type whenever its direction, data type, length or members
   differ.

   Each call works in a transaction of its own begun inside the caller's
   (also for TV_OWN_TRANSACTION) and never ends the caller's: a failure
   leaves nothing changed. *messages is set to 0 and, on success only, gets
   the server's message list of the run (<talvex/messages.h>: TvMessage
   entries up to one with an empty text, freed with _gl_MemoryDeallocate;
   message 66076: a stored graphic type 1 was kept where the description
   gave 2). The description's lists are
   bounded and acyclic as for the type writers (IEC_LIST_MAX elements); a
   text field without its terminator is refused with RES_INVALID_VALUE, and
   the description is never written. A description naming no stored type
   answers 65606; a name that stands twice in the variables 65568. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "iec.h"
#include "messages.h"

TALVEX_EXTERN_C TALVEX_API TvResult iec_FunctionBlockTypeUpdateV6_0(TvObjectId resource, IecFbTypeDesc* desc,
                                                                    TvObjectId* blockType, intptr_t* messages,
                                                                    TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_FunctionTypeUpdateV6_0(TvObjectId resource, IecFunctionTypeDesc* desc,
                                                               TvObjectId* blockType, intptr_t* messages,
                                                               TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_FunctionBlockTypeUpdate(TvObjectId resource, IecFbTypeDesc* desc,
                                                                TvObjectId* blockType, intptr_t* messages,
                                                                TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_FunctionTypeUpdate(TvObjectId resource, IecFunctionTypeDesc* desc,
                                                           TvObjectId* blockType, intptr_t* messages,
                                                           TvTransaction t);
