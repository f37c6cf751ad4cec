/* Exports of the gl_ family: the help keys of block types and the icons the
   server keeps for them. Included by gl.h. */
#pragma once

#include "export.h"
#include "gl_records.h"

#include <stddef.h>
#include <stdint.h>

/* The texts that identify a block type's online help (75 bytes). */
typedef struct OutHelpKey {
  char name8[9];   /* the type's 8-character name */
  char family[25]; /* its family's name; empty for a type without family */
  char author[41]; /* its author text, or "JIX_BOP" */
} OutHelpKey;

/* The same with the type's version (81 bytes). */
typedef struct OutHelpKeyV5_2 {
  char name8[9];
  char family[25];
  char author[41];
  char version[6]; /* the 5-character stored form */
} OutHelpKeyV5_2;

#ifdef __cplusplus
static_assert(sizeof(OutHelpKey) == 75 && offsetof(OutHelpKey, family) == 9 && offsetof(OutHelpKey, author) == 34,
              "OutHelpKey layout");
static_assert(sizeof(OutHelpKeyV5_2) == 81 && offsetof(OutHelpKeyV5_2, version) == 75, "OutHelpKeyV5_2 layout");
#else
_Static_assert(sizeof(OutHelpKey) == 75 && offsetof(OutHelpKey, family) == 9 && offsetof(OutHelpKey, author) == 34,
               "OutHelpKey layout");
_Static_assert(sizeof(OutHelpKeyV5_2) == 81 && offsetof(OutHelpKeyV5_2, version) == 75, "OutHelpKeyV5_2 layout");
#endif

/* Help keys of a block type, or of a block (its type's). An empty 8-character
   name is reported as the first 8 characters of the type's name, except by the
   V7_1 form. For an SFC type the author text is its interface block type's;
   the V6_0 form also sets sfc to 1 and fills the interface type's key. Other
   objects: RES_NOT_BLOCK_TYPE. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypeHelpKeyGet(TvObjectId object, OutHelpKey* key, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_BlockTypeHelpKeyGet(TvObjectId object, OutHelpKey* key, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypeHelpKeyGetV5_2(TvObjectId object, OutHelpKeyV5_2* key,
                                                               TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypeHelpKeyGetV6_0(TvObjectId object, OutHelpKeyV5_2* key, int32_t* sfc,
                                                               OutHelpKeyV5_2* interfaceKey, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypeHelpKeyGetV7_1(TvObjectId object, OutHelpKeyV5_2* key,
                                                               TvTransaction t);

/* Icons. gl_IconSet reads the icon from a file of the database's data folder
   (a plain file name, or an absolute path of a file directly in it; other
   names: RES_INVALID_VALUE) and keeps it for a block type. gl_IconGet gives a
   block type's icon, a block's (its type's) or that of an object of kind 25:
   data gets a copy in library memory (free it with _gl_MemoryDeallocate) and
   size its length, or null and 0 when there is none; source 1 for the
   object's own icon, 2 for its block type's, 0 for none. gl_IconDelete deletes
   a block type's icon. Other kinds: RES_WRONG_KIND. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_IconSet(TvObjectId blockType, const char* iconFile, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_IconGet(TvObjectId object, void** data, int32_t* size, int32_t* source,
                                               TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_IconGet(TvObjectId object, void** data, int32_t* size, int32_t* source,
                                                TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_IconDelete(TvObjectId blockType, TvTransaction t);
