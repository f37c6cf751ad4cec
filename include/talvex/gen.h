/* gen_: the interface of an external code generator for Y5 controller
   programs: the code-generation runs, the generation state of a program (modes,
   upload flag, time stamps) and the calls the generator makes around a run.
   Plain C, usable from C and C++. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Code-generation runs ---------------------------------------------------- */

/* The generator's callback: called once per run with the run's transaction
   handle, which it passes to every reader and setter it calls, and the user
   argument of the run unchanged (an integer or a pointer of the generator's).
   Answers 0 go on, 1 stop (RES_STOPPED), 2 abort (RES_ABORTED); anything else
   is a bad answer (RES_INVALID_VALUE). */
typedef int32_t (*GenRunCallback)(uint16_t t, intptr_t userArgument);

/* The full run over the program of a CPU: dependencies on loading, difference
   compilation, load state 3 on the altered FCs of tasks and runtime groups and
   the further blocks of SFC charts and types, then the callback; after an
   answer 0 the alteration flags are cleared, the symbol-table and block-folder
   stamps updated and code-generation mode switched off with the upload flag
   set. A run given 0xFFFF works in a long write transaction of its own. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5DoCodeGeneration(uint64_t cpu, GenRunCallback callback, intptr_t userArgument,
                                                            uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5DoCodeGeneration_V712(uint64_t cpu, GenRunCallback callback,
                                                                 intptr_t userArgument, int32_t compilerOption,
                                                                 uint16_t t);
/* The filtered difference run: the difference tables stay alive through the
   callback; filterFlag goes to the difference compiler as given and, as 0 or
   1, to the reset of the alteration flags; a non-zero filter leaves the
   modification stamps alone. Note the order: the filter flag stands before the
   user argument. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5DoFilteredDifferenceCodeGeneration(uint64_t cpu, GenRunCallback callback,
                                                                              int32_t filterFlag,
                                                                              intptr_t userArgument,
                                                                              int32_t compilerOption, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5DifferenceCompiler(uint64_t cpu, GenRunCallback callback,
                                                              intptr_t userArgument, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5DifferenceCompiler_V712(uint64_t cpu, GenRunCallback callback,
                                                                   intptr_t userArgument, int32_t compilerOption,
                                                                   uint16_t t);

/* ---- Generation state of a CPU's program --------------------------------------- */

/* Code-generation mode: out 0 while it is on, else 1 (1 also when the check
   fails). Set: flag non-zero switches it on, 0 off. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5CodeGenerationModeCheck(uint64_t cpu, int32_t* out, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5CodeGenerationModeSet(uint64_t cpu, int32_t flag, uint16_t t);
/* Loading mode, the same way. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5LoadingModeCheck(uint64_t cpu, int32_t* out, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5LoadingModeSet(uint64_t cpu, int32_t flag, uint16_t t);
/* The upload flag a successful full run sets (0 when the check fails). */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5UploadCheck(uint64_t cpu, int32_t* out, uint16_t t);
/* The program's time stamp at the moment of loading (6 bytes). */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5GenTimeStampAtTheMomentOfLoadingGet(uint64_t cpu, uint8_t* stamp,
                                                                               uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gl_Y5GenTimeStampAtTheMomentOfLoadingGet(uint64_t cpu, uint8_t* stamp,
                                                                              uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5GenTimeStampAtTheMomentOfLoadingSet(uint64_t cpu, const uint8_t* stamp,
                                                                               uint16_t t);
/* Stamps the generation date (the current time stamp) into the program's
   generation state and its code-generation stamp. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5GenDateSet(uint64_t cpu, uint16_t t);
/* The server's renaming run over the CPU; a change updates the CPU's stamp. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Renaming(uint64_t cpu, uint16_t t);
/* Stores a 6-byte stamp in an OB, FC, FB or DB. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5ResrcTimeStampSet(uint64_t block, const uint8_t* stamp, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5BlockTimeStampSet(uint64_t block, const uint8_t* stamp, uint16_t t);
/* Exchanges the SFC interpreter FB of the object's CPU for the one of that
   number. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5SfcInterpreterFbExchange(uint64_t object, uint16_t number, uint16_t t);
/* Updates the symbol-table and block-folder modification stamps of the
   program of the object's CPU (any object of it: a block, a chart, the CPU). */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5ModificationTimestampsUpdate(uint64_t object, uint16_t t);
/* The same for a CPU given directly. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_TimestampsSet(uint64_t cpu, uint16_t t);
/* Sets the mode of the caller's transaction and claims the object's
   controller resource in it. Works only in the caller's transaction: the
   handle is passed on unchanged. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_ObjectPreclaim(uint64_t object, int32_t mode, uint16_t t);

#ifdef __cplusplus
}
#endif
