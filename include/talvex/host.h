/* The host's plant as far as a client of the chart database makes it. */
#pragma once

#include "export.h"

/* Makes a CPU the library of its project in the host's plant: the CPU is
   marked as a library CPU and the plant that holds its project gains the
   project library, whose root is the CPU. Answers a result word: RES_NOT_CPU
   for an object that is no CPU, RES_EXISTS when the project has a project
   library already, RES_CALLEE_FAILED when the database or the host refuses;
   a refused call changes nothing. Call it outside a transaction. */
TALVEX_EXTERN_C TvResult host_ProjectLibraryCreate(TvObjectId cpu);
