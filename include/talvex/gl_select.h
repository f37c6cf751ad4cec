/* gl_ selections and paths: the server's object selection that the chart
   editor's bulk operations work on. Included by gl.h. */
#pragma once

#include <stdint.h>

#include "export.h"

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
