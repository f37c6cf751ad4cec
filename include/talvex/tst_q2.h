/* tst_ ids of a Q2 program for the online-test tool: the variable, breakpoint
   and task-number ids a Q2 generation stored (gen_q2.h), read back, and the
   chart object a breakpoint id stands for. Every function serves CPUs of
   family CF_Q2 only. Include it beside talvex.h. */
#pragma once

#include <stdint.h>

#include "export.h"
#include "gen_q2.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The variable id of a parameter, task or runtime group into the server's
   record (SRV_Q2_RESOURCE_SIZE bytes: the id's three parts at +0, +4 and +8;
   +12 set to 0 first, written by selector 1). An object without variable id:
   RES_NO_RESOURCE. */
TALVEX_API TvResult tst_Q2VarIdGet(TvObjectId object, void* record, int32_t selector, TvTransaction t);
/* The breakpoint id of a block or SFC chart as it runs in a task (a runtime
   group names its task), or of a task. */
TALVEX_API TvResult tst_Q2BpIdGet(TvObjectId object, TvObjectId taskOrGroup, Q2BpId* id, TvTransaction t);
/* A task's Q2 task number. */
TALVEX_API TvResult tst_Q2TaskNoGet(TvObjectId task, uint8_t* number, TvTransaction t);
/* The block or SFC chart body and its task that a breakpoint id of a CPU (or
   its program) stands for; a task's id gives the task and task 0. An id no
   object carries: 21 (committed). */
TALVEX_API TvResult tst_Q2ObjectIdRelatedToBpIdGet(TvObjectId cpu, const Q2BpId* id, TvObjectId* object,
                                                   TvObjectId* task, TvTransaction t);

#ifdef __cplusplus
}
#endif
