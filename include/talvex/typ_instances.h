/* Exports of the typ_ family over the instances of block types: renaming the
   block types of a CPU, the instance data blocks of a type's blocks, a changed
   parameter default pushed into blocks, and the load state of instance
   parameters. Included by talvex.h. */
#pragma once

#include "export.h"
#include "gl_records.h"

#include <stdint.h>

/* Texts: a parameter is named by its path (at most TYP_PARA_PATH_MAX
   characters), a value has at most TYP_VALUE_MAX characters and a block-type
   name at most TYP_TYPE_NAME_MAX; longer texts are refused with
   RES_INVALID_VALUE before anything changes. */
#define TYP_PARA_PATH_MAX 256
#define TYP_VALUE_MAX 256
#define TYP_TYPE_NAME_MAX 24

/* The renaming run of the server over a CPU (option 1: the server's flag 4);
   always in a write transaction of its own, nested in the caller's when one is
   given. RES_NOT_CPU for another object. */
TALVEX_EXTERN_C TALVEX_API TvResult typ_BlockTypesRenaming(TvObjectId cpu, int32_t option, TvTransaction t);

#ifdef __cplusplus
#include "DlVector.h"
/* DB numbers (1 inline slot) and object ids (10 inline slots), in server memory. */
typedef DlVector<uint16_t, 1, gl_alloc> TypDbNumberVector;
typedef DlVector<uint64_t, 10, gl_alloc> TypIdVector;

/* Empties the vector, then appends the instance DB number of every block of
   the type that has one. */
extern "C" TALVEX_API TvResult typ_Y5BlockTypeInstanceDbsGet(TvObjectId blockType, TypDbNumberVector* numbers,
                                                             TvTransaction t);
/* Applies a changed default of the named parameter to one block: an input
   (direction bits 1 or 0x81) takes the value and is marked loaded; without a
   value it is only marked "tXulNoCopyTableEntry"; an element of a wired
   structure is left alone. When the parameter's root is one of the instance
   marks, its compiled element is marked for loading. Other parameters are
   left as they are. */
extern "C" TALVEX_API TvResult typ_BlockApplyParaDefaultChange(TvObjectId block, const char* paraName,
                                                               const char* value, TypIdVector* marks,
                                                               TvTransaction t);
/* The same for every block of the type, in one transaction: the first failure
   undoes what the call changed. */
extern "C" TALVEX_API TvResult typ_BlockTypeApplyParaDefaultChange(TvObjectId blockType, const char* paraName,
                                                                   const char* value, TypIdVector* marks,
                                                                   TvTransaction t);
/* The root parameter of a block's named parameter (the parameter itself or
   the structure it is an element of) and its load state. */
extern "C" TALVEX_API TvResult typ_BlockParaLoadStateGet(TvObjectId block, const char* paraName, TvObjectId* root,
                                                         int32_t* state, TvTransaction t);
/* Appends (without emptying the vector) the root parameters of the named
   parameter over all blocks of the named type whose load state is 2. owner:
   where the type is looked up (a CPU). */
extern "C" TALVEX_API TvResult typ_BlockTypeParaIdsLoadedGet(TvObjectId owner, const char* typeName,
                                                             const char* paraName, TypIdVector* roots,
                                                             TvTransaction t);
#endif
