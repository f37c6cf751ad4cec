/* tst_ recorder scopes and breakpoints of a Y5 CPU for the online-test tool:
   scopes with their channels, trigger, recording, view and data settings, the
   program's scope window and active scope, and breakpoints on blocks as they
   run in tasks. The library stores what the tool hands over and reads it back
   unchanged; floats are kept as their raw bits. Include it beside talvex.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

#pragma pack(push, 1)

/* The program's scope window: six values and a byte (stored: the low byte). */
typedef struct OutScopeWindow {
  int32_t value1;    /* +0 */
  int32_t value2;    /* +4 */
  int32_t value3;    /* +8 */
  int32_t value4;    /* +12 */
  int32_t value5;    /* +16 */
  int32_t value6;    /* +20 */
  int32_t byteValue; /* +24 low byte stored */
} OutScopeWindow;

/* A scope's data settings. */
typedef struct OutScopeData {
  int32_t byte1;  /* +0 low byte stored */
  uint16_t word1; /* +4 */
  uint16_t word2; /* +6 */
  int32_t long1;  /* +8 */
  int32_t byte2;  /* +12 low byte stored */
} OutScopeData;

/* A scope's view settings. */
typedef struct OutScopeView {
  uint16_t word1; /* +0 */
  uint16_t word2; /* +2 */
  uint16_t word3; /* +4 */
} OutScopeView;

/* A scope's recording settings: taskMode 1 and 2 tie the scope to task (a
   runtime task); 3 is reported when that task no longer exists. */
typedef struct OutScopePara {
  uint16_t word1;   /* +0 */
  uint16_t word2;   /* +2 */
  int32_t long1;    /* +4 */
  int32_t taskMode; /* +8 low byte stored */
  uint64_t task;    /* +12 */
} OutScopePara;

/* A trigger: kind 1 (scope) or 3 (breakpoint) no condition, 4 a condition on
   operand1 and, with hasOperand2 1, operand2 (test variables: parameters or
   global variables). */
typedef struct OutTrigger {
  int32_t kind;        /* +0 low byte stored */
  uint64_t operand1;   /* +4 */
  int32_t condition;   /* +12 low byte stored */
  int32_t hasOperand2; /* +16 low byte stored */
  uint64_t operand2;   /* +20 */
  float value;         /* +28 kept as its raw bits */
} OutTrigger;

/* A channel: the variable it watches and its display settings. */
typedef struct OutChannel {
  uint64_t variable; /* +0 a parameter or global variable */
  int32_t byte1;     /* +8 low byte stored */
  float real1;       /* +12 */
  float real2;       /* +16 */
  int32_t byte2;     /* +20 low byte stored */
  float real3;       /* +24 */
  float real4;       /* +28 */
  int32_t byte3;     /* +32 low byte stored */
  int32_t long1;     /* +36 */
  uint16_t word1;    /* +40 */
} OutChannel;

/* A breakpoint's trigger: the fields of OutTrigger, then two words. */
typedef struct OutBreakPointTrigger {
  int32_t kind;        /* +0 3 no condition, 4 an operand condition */
  uint64_t operand1;   /* +4 */
  int32_t condition;   /* +12 */
  int32_t hasOperand2; /* +16 */
  uint64_t operand2;   /* +20 */
  float value;         /* +28 */
  uint16_t word1;      /* +32 */
  uint16_t word2;      /* +34 */
} OutBreakPointTrigger;

#pragma pack(pop)

#ifdef __cplusplus
#define TV_SCOPE_ASSERT(c, m) static_assert(c, m)
#else
#define TV_SCOPE_ASSERT(c, m) _Static_assert(c, m)
#endif
TV_SCOPE_ASSERT(sizeof(OutScopeWindow) == 28 && offsetof(OutScopeWindow, byteValue) == 24, "OutScopeWindow");
TV_SCOPE_ASSERT(sizeof(OutScopeData) == 16 && offsetof(OutScopeData, long1) == 8 && offsetof(OutScopeData, byte2) == 12,
                "OutScopeData");
TV_SCOPE_ASSERT(sizeof(OutScopeView) == 6 && offsetof(OutScopeView, word3) == 4, "OutScopeView");
TV_SCOPE_ASSERT(sizeof(OutScopePara) == 20 && offsetof(OutScopePara, taskMode) == 8 && offsetof(OutScopePara, task) == 12,
                "OutScopePara");
TV_SCOPE_ASSERT(sizeof(OutTrigger) == 32 && offsetof(OutTrigger, operand1) == 4 && offsetof(OutTrigger, condition) == 12 &&
                    offsetof(OutTrigger, operand2) == 20 && offsetof(OutTrigger, value) == 28,
                "OutTrigger");
TV_SCOPE_ASSERT(sizeof(OutChannel) == 42 && offsetof(OutChannel, byte1) == 8 && offsetof(OutChannel, byte2) == 20 &&
                    offsetof(OutChannel, byte3) == 32 && offsetof(OutChannel, word1) == 40,
                "OutChannel");
TV_SCOPE_ASSERT(sizeof(OutBreakPointTrigger) == 36 && offsetof(OutBreakPointTrigger, word1) == 32 &&
                    offsetof(OutBreakPointTrigger, word2) == 34,
                "OutBreakPointTrigger");

/* ---- Scopes (names: 49 characters; a name buffer for reading holds 50) ---- */

/* Defines a scope of a CPU under a name; number: the wanted number (0: any),
   set to the number the scope got. 0x10020 when a scope of the CPU bears the
   name. */
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeDefine(TvObjectId cpu, const char* name, TvObjectId* scope,
                                                    uint16_t* number, TvTransaction t);
/* Deletes a scope with its channels and trigger operands (the program's
   active scope reference stays; tst_ActiveScopeGet then reports 0). */
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeDelete(TvObjectId scope, TvTransaction t);
/* Renames a scope; its own name again is a success without change. */
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeRename(TvObjectId scope, const char* name, TvTransaction t);
/* The bytes tst_ScopeNameGet writes: at most 49 characters and a zero. */
#define TST_SCOPE_NAME_SIZE 50
/* A scope's name into name (50 bytes: at most 49 characters and a zero). */
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeNameGet(TvObjectId scope, char name[TST_SCOPE_NAME_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeCountGet(TvObjectId cpu, uint16_t* count, TvTransaction t);
/* The scopes of a CPU, one per call (MODE_FIRST, then MODE_NEXT): RES_LAST_SCOPE
   with the last one, RES_NO_SCOPE when there is none (more). */
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopesGet(int32_t mode, TvObjectId cpu, TvObjectId* scope, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_ActiveScopeGet(TvObjectId cpu, TvObjectId* scope, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_ActiveScopeSet(TvObjectId cpu, TvObjectId scope, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeWindowGet(TvObjectId cpu, OutScopeWindow* window, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeWindowSet(TvObjectId cpu, const OutScopeWindow* window, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeDataGet(TvObjectId scope, OutScopeData* data, uint16_t* number,
                                                     TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeDataSet(TvObjectId scope, const OutScopeData* data, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeViewGet(TvObjectId scope, OutScopeView* view, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeViewSet(TvObjectId scope, const OutScopeView* view, TvTransaction t);
/* Recording settings and trigger. */
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeParaGet(TvObjectId scope, OutScopePara* para, OutTrigger* trigger,
                                                     TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeParaSet(TvObjectId scope, const OutScopePara* para,
                                                     const OutTrigger* trigger, TvTransaction t);
/* Channels by number. */
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeChannelDefine(TvObjectId scope, uint16_t number, const OutChannel* channel,
                                                           TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeChannelDelete(TvObjectId scope, uint16_t number, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeChannelGet(TvObjectId scope, uint16_t number, OutChannel* channel,
                                                        TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeChannelSet(TvObjectId scope, uint16_t number, const OutChannel* channel,
                                                        TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_ScopeChannelCountGet(TvObjectId scope, uint16_t* count, TvTransaction t);

/* ---- Breakpoints: one per block and task (its run-sequence entry there) ---- */

/* Defines the breakpoint of a block in a task; 0x10002 when there is one (its
   id in breakpoint), 0x10001 when the block does not run in the task. */
TALVEX_EXTERN_C TALVEX_API TvResult tst_BreakPointDefine(TvObjectId block, TvObjectId task, TvObjectId* breakpoint,
                                                         TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_BreakPointDelete(TvObjectId breakpoint, TvTransaction t);
/* The breakpoint of a CPU with a callback id (the first found); 0x10001 when
   none has it. */
TALVEX_EXTERN_C TALVEX_API TvResult tst_BreakPointGet(TvObjectId cpu, uint16_t callbackId, TvObjectId* breakpoint,
                                                      TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_BreakPointBlockGet(TvObjectId breakpoint, TvObjectId* block, TvObjectId* task,
                                                           TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_BreakPointCountGet(TvObjectId cpu, uint16_t* count, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_BreakPointCallbackIdGet(TvObjectId breakpoint, uint16_t* callbackId,
                                                                TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_BreakPointCallbackIdSet(TvObjectId breakpoint, uint16_t callbackId,
                                                                TvTransaction t);
/* The state byte: bit 0 active, bit 1 enabled, bit 2 stopped (the
   selections of tst_BreakPointsGet). */
TALVEX_EXTERN_C TALVEX_API TvResult tst_BreakPointStateGet(TvObjectId breakpoint, int32_t* state, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_BreakPointStateSet(TvObjectId breakpoint, int32_t state, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_BreakPointTriggerGet(TvObjectId breakpoint, OutBreakPointTrigger* trigger,
                                                             TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult tst_BreakPointTriggerSet(TvObjectId breakpoint, const OutBreakPointTrigger* trigger,
                                                             TvTransaction t);
/* The breakpoints of a CPU, one per call (MODE_FIRST, then MODE_NEXT): filter
   0 all, 1 active, 2 enabled, 3 disabled, 4 stopped. RES_LAST_BREAKPOINT with
   the last one, RES_NO_BREAKPOINT when there is none (more). */
TALVEX_EXTERN_C TALVEX_API TvResult tst_BreakPointsGet(int32_t mode, int32_t filter, TvObjectId cpu,
                                                       TvObjectId* breakpoint, TvTransaction t);
/* The breakpoint of a block in a task. */
TALVEX_EXTERN_C TALVEX_API TvResult tst_BlockBreakPointGet(TvObjectId block, TvObjectId task, TvObjectId* breakpoint,
                                                           TvTransaction t);
