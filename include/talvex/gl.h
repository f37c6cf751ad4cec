/* gl_: the general interface (connections, transactions, projects, CPUs,
   charts, hierarchy, names and attributes, memory). */
#pragma once

#include <stddef.h>

#include "export.h"
#include "gl_records.h"

/* Result words: the error id (0 success) and its class (0 success or an
   information, 0x10000 a server-side refusal, ...). */
TALVEX_EXTERN_C TALVEX_API int gl_ErrorIdGet(TvResult result);
TALVEX_EXTERN_C TALVEX_API int gl_ErrorClassGet(TvResult result);

/* Memory in which variable-length results are returned; free what the library
   hands out with _gl_MemoryDeallocate. */
TALVEX_EXTERN_C TALVEX_API void* _gl_MemoryAllocate(size_t size);
TALVEX_EXTERN_C TALVEX_API uint64_t _gl_MemoryDeallocate(void* block);

/* Projects and CPUs. A project's path is the name it was created with. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProjectCreate(int32_t serverArg1, const char* name, int32_t serverArg2,
                                                     TvTransaction t); /* creates a project */
TALVEX_EXTERN_C TALVEX_API TvResult gl_CpuCreate(TvObjectId project, int32_t serverArg, const char* name,
                                                 const CpuCreateInfo* info, TvObjectId* cpu,
                                                 TvTransaction t); /* creates a CPU with its program and tasks */
TALVEX_EXTERN_C TALVEX_API TvResult gl_CpuRename(TvObjectId cpu, const char* name, TvTransaction t); /* renames a CPU */
TALVEX_EXTERN_C TALVEX_API TvResult gld_CpusGet(int32_t mode, TvObjectId project, TvObjectId* cpu, OutCpu* record,
                                                TvTransaction t); /* gl_CpusGet (OutCpu form), light read */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UpdatingCycleESSet(TvObjectId object, uint16_t cycle,
                                                          TvTransaction t); /* the CPU's ES updating cycle */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UpdatingCycleESGet(TvObjectId object, uint16_t* cycle,
                                                          TvTransaction t); /* 20 when never set */
TALVEX_EXTERN_C TALVEX_API TvResult gld_ProjectIdGet(const char* path, TvObjectId* project,
                                                     TvTransaction t); /* gl_ProjectIdGet (path), light read */
#ifdef __cplusplus
/* The CPUs of a project, one per call (MODE_FIRST, then MODE_NEXT). */
TALVEX_API TvResult gl_CpusGet(int32_t mode, TvObjectId project, TvObjectId& cpu, OutCpu& record, TvTransaction t);
/* The CPUs of the project of that name (its path), one per call. */
TALVEX_API TvResult gl_CpusGet(int32_t mode, const char* name, TvObjectId& cpu, TvTransaction t);
/* The project at a path, after the listeners' access check. */
TALVEX_API TvResult gl_ProjectIdGet(const char* path, TvObjectId& project, TvTransaction t);
#endif

/* Charts: life cycle. parent: 0 (directly under the CPU), a hierarchy folder,
   the CPU, a chart (the new chart is nested in it) or the project. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartCreate(TvObjectId cpu, TvObjectId parent, ChartCreateInput* description,
                                                   TvObjectId* newChart, TvTransaction t); /* creates a chart */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartCreateV701(TvObjectId cpu, TvObjectId parent,
                                                       ChartCreateInputV701* description, TvObjectId* newChart,
                                                       TvTransaction t); /* with position; empty name: generated */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartCreateV804(TvObjectId cpu, TvObjectId parent,
                                                       ChartCreateInputV804* description, TvObjectId* newChart,
                                                       TvTransaction t); /* with position and chart number */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartDelete(int32_t mode, TvObjectId chart,
                                                   TvTransaction t); /* mode 2: also a chart with contents */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartRename(TvObjectId chart, const char* newName,
                                                   TvTransaction t); /* renames a chart and its body */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartHierRename(TvObjectId chart, char* newName,
                                                       TvTransaction t); /* reconciles a chart with a hierarchy name */
