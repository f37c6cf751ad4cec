/* gen_: the interface of the external code generator of the Q2 family: the
   generation run with its callback, the program-level state the generator
   keeps, the structure of the program (tasks, runtime groups, blocks, block
   types), its parameters and signals, and the ids the generator assigns.
   Every function works in a transaction of its own begun inside the caller's
   handle (also 0xFFFF) and ends that transaction itself; the caller's
   transaction is never ended. Plain C, usable from C and C++. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "gen.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What changed for one object since the last successful run (92 bytes): its
   class (0 task, 1 SFC chart body, 2 runtime group, 3 function-block
   instance, 4 function call, 5 global variable, 6 parameter, 7 block type,
   8 parameter type, 9 program) and 22 flags of 0 or 1. */
#ifndef TALVEX_ALTERATION_RECORD_DEFINED
#define TALVEX_ALTERATION_RECORD_DEFINED
typedef struct AlterationRecord {
  int32_t objectClass; /* +0 */
  int32_t flags[22];   /* +4 .. +88 */
} AlterationRecord;
TALVEX_STATIC_CHECK(sizeof(AlterationRecord) == 92 && offsetof(AlterationRecord, flags) == 4, "AlterationRecord");
#endif

/* ---- The run and the program's state ------------------------------------------- */

/* The program of a Q2 CPU as gen_Q2ProgAttrGet reads it (136 bytes). */
typedef struct OutQ2Prog {
  char name[25];               /* +0: the program's name, 24 bytes as stored, then 0 */
  uint8_t structureStamp[6];   /* +25: last structure alteration (32-bit part, then 16-bit part) */
  uint8_t mappingStamp[6];     /* +31: the generation date the server reports for the program */
  uint8_t reserved37[3];
  int32_t optimizeRuntime;     /* +40: the runtime-optimisation byte */
  AlterationRecord alteration; /* +44: of the program */
} OutQ2Prog;
TALVEX_STATIC_CHECK(sizeof(OutQ2Prog) == 136 && offsetof(OutQ2Prog, structureStamp) == 25 &&
                        offsetof(OutQ2Prog, mappingStamp) == 31 && offsetof(OutQ2Prog, optimizeRuntime) == 40 &&
                        offsetof(OutQ2Prog, alteration) == 44,
                    "OutQ2Prog");

/* The configuration data of a Q2 program (1508 bytes): exactly 1,501 bytes
   of configText are stored, whatever text they hold. */
typedef struct Q2ConfigData {
  uint16_t configWord;    /* +0 */
  char configText[1502];  /* +2 */
  uint32_t configValue;   /* +1504 */
} Q2ConfigData;
TALVEX_STATIC_CHECK(sizeof(Q2ConfigData) == 1508 && offsetof(Q2ConfigData, configText) == 2 &&
                        offsetof(Q2ConfigData, configValue) == 1504,
                    "Q2ConfigData");

/* The generation run over the program of a Q2 CPU: begins a write
   transaction inside t and calls the callback once with that transaction's
   handle and the user argument unchanged (an integer or a pointer of the
   generator's). Answer 0: the program's alteration flags are cleared and
   everything the generator wrote is committed; 1 RES_STOPPED, 2 RES_ABORTED,
   anything else RES_INVALID_VALUE, each undoing what the generator wrote. */
TALVEX_API TvResult gen_Q2DoCodeGeneration(TvObjectId cpu, GenRunCallback callback, intptr_t userArgument,
                                           TvTransaction t);
/* The generation date (6 bytes: a 32-bit part, then a 16-bit part) into the
   program's mapping object and the program; updates the CPU's time stamp. */
TALVEX_API TvResult gen_Q2ProgGenDateSet(TvObjectId cpu, const uint8_t* date, TvTransaction t);
/* Kept for the generators that still call it: the destination path is
   neither read nor kept (it may be null); the call only updates the CPU's
   time stamp and succeeds. */
TALVEX_API TvResult gen_Q2ProgDestPathSet(TvObjectId cpu, const char* path, TvTransaction t);
/* Stores the configuration word, value and the 1,501 bytes of its text. */
TALVEX_API TvResult gen_Q2ProgConfigDataSet(TvObjectId cpu, const Q2ConfigData* data, TvTransaction t);
/* Has the server set an object's configuration data back (for a CPU or its
   program: the word becomes the low 16 bits of argument, value and text 0). */
TALVEX_API TvResult gen_Q2ConfigDataInit(TvObjectId object, int32_t argument, TvTransaction t);
/* Stores the low byte of flag as the runtime-optimisation byte. */
TALVEX_API TvResult gen_Q2OptimizeRuntimeSet(TvObjectId cpu, int32_t flag, TvTransaction t);
/* The size of the number range, set (the word beside it is cleared) and read
   (the output is 0 unless the read succeeds). */
TALVEX_API TvResult gen_Q2RangeOfNumbersSet(TvObjectId cpu, const uint16_t* range, TvTransaction t);
TALVEX_API TvResult gen_Q2RangeOfNumbersGet(TvObjectId cpu, uint16_t* range, TvTransaction t);
/* The program's name, stamps, runtime optimisation and alteration. */
TALVEX_API TvResult gen_Q2ProgAttrGet(TvObjectId cpu, OutQ2Prog* out, TvTransaction t);

#ifdef __cplusplus
}
#endif
