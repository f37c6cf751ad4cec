/* gl_ selections and paths: the server's object selection that the chart
   editor's bulk operations work on. Included by gl.h. */
#pragma once

#include <stdint.h>

#include "export.h"

/* The size of the name gl_Select delivers, in bytes with the closing zero.
   The caller's buffer must hold that many bytes. */
#define GL_SELECT_NAME_SIZE 52

/* Adds an object (a folder, chart, project, block or text block) to the
   server's selection; mode 1 starts a new selection. Every object of one
   selection lies under the same parent (a chart stands for its body), else
   RES_NOT_ALLOWED. The selection is state of the database: a write
   transaction. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectSelect(int32_t mode, TvObjectId object, TvTransaction t);
/* The CPU family (CF_...) of the CPU an object belongs to. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_CPUFamilyGet(TvObjectId object, int32_t* family, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_CPUFamilyGet(TvObjectId object, int32_t* family, TvTransaction t);
/* The path of a project, a CPU (its program's) or a shared-declaration
   object, into path (size bytes; RES_INVALID_VALUE when it does not fit). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_PathGet(TvObjectId object, char* path, uint32_t size, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_PathGet(TvObjectId object, char* path, uint32_t size, TvTransaction t);

/* Walks the objects whose names start with the criteria text (at most 51
   characters are used), one per call: MODE_FIRST starts, MODE_NEXT goes on.
   type: 1 blocks of the block type named blockTypeName (empty: of every block
   type, type after type), 2 to 4 charts (3 Jix, 4 SFC only), 5 runtime groups,
   6 the tasks of the owner's program. name gets 52 bytes. RES_LAST_ITEM with
   the last item, RES_NO_ITEM at the end. The texts are not changed. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Select(int32_t mode, int32_t type, const char* criteria, TvObjectId owner,
                                              const char* blockTypeName, char name[GL_SELECT_NAME_SIZE], TvObjectId* id, TvTransaction t);
/* Adds a run-sequence element (or the element of a chart or block in the
   task or runtime group) to the server's selection under the next ordinal,
   1 to 1000; mode 1 starts a new selection. RES_NOT_ALLOWED when the element
   lies in another task or group than the first one, RES_SELECTION_FULL after
   1000. Changes the selection: a write transaction. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTaskObjectSelect(int32_t mode, TvObjectId container, TvObjectId object,
                                                          TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_AsTaskObjectSelect(int32_t mode, TvObjectId container, TvObjectId object,
                                                           TvTransaction t);

#ifdef __cplusplus
#include "DlVector.h"
#include "gl_records.h"
typedef DlVector<int32_t, 10, gl_alloc> GlKindVector; /* object kinds */
typedef DlVector<uint64_t, 10, gl_alloc> GlIdVector;  /* object ids */
/* Searches the program of the CPU a descriptor names for objects of the
   kinds given ({46} alone: of every kind), appending their ids to result
   (charts for chart bodies, the CPU for its program) while the progress
   display is shown. RES_ABORTED: the search was stopped, the ids found so
   far are kept. */
extern "C" TALVEX_API TvResult gl_ObjectsSearch(const OD* od, GlKindVector* kinds, int32_t argument1,
                                                int32_t argument2, GlIdVector* result, TvTransaction t);
extern "C" TALVEX_API TvResult gld_ObjectsSearch(const OD* od, GlKindVector* kinds, int32_t argument1,
                                                 int32_t argument2, GlIdVector* result, TvTransaction t);
#endif
