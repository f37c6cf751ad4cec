/* gen_: what a generation writes back into the database and reads around
   loading: forcing (the forcing-loaded switch of a program and the forced
   parameters of its active pool DB), the upload of values read back from the
   controller, the resources of a first run and whether parameters changed,
   and the system blocks a generation adds to a program.
   Included by gen.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "gen.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Forcing ----------------------------------------------------------------- */

/* One forced parameter: where its forced value lives in the compiled program
   and what it holds. 384 bytes; fields no step sets read 0. */
typedef struct ForcedParaRecord {
  uint64_t paraId;           /* +0: the parameter (or one element of its root) */
  char name[28];             /* +8 */
  int32_t dataType;          /* +36: data type code of the forced value, 0 none */
  uint64_t rootId;           /* +40 */
  int32_t ownerFlag;         /* +48: the owner block type's flag, 1 for an SFC body */
  uint8_t reserved52[4];
  uint64_t runner;           /* +56: the object that runs the block's element */
  uint16_t runnerNumber;     /* +64 */
  uint16_t dbNumber;         /* +66 */
  char text[26];             /* +68: at most 24 characters, zero-terminated */
  uint16_t value94;          /* +94 */
  uint16_t byteOffset;       /* +96 */
  uint8_t bit;               /* +98 */
  uint8_t reserved99;
  uint16_t value100;         /* +100 */
  uint16_t value102;         /* +102 */
  uint8_t byte104;           /* +104 */
  uint8_t reserved105;
  uint16_t value106;         /* +106 */
  uint16_t value108;         /* +108 */
  uint16_t value110;         /* +110 */
  uint8_t byte112;           /* +112 */
  uint8_t reserved113[3];
  int32_t forceActive;       /* +116 */
  char value[260];           /* +120: the current value as text */
  int32_t sourceType;        /* +380: the root's connection type */
} ForcedParaRecord;
TALVEX_STATIC_CHECK(sizeof(ForcedParaRecord) == 384 && offsetof(ForcedParaRecord, text) == 68 &&
                        offsetof(ForcedParaRecord, value94) == 94 && offsetof(ForcedParaRecord, value100) == 100 &&
                        offsetof(ForcedParaRecord, value106) == 106 && offsetof(ForcedParaRecord, forceActive) == 116 &&
                        offsetof(ForcedParaRecord, value) == 120 && offsetof(ForcedParaRecord, sourceType) == 380,
                    "ForcedParaRecord layout");

/* The longer form: the whole resource text and the parameter's io type.
   616 bytes. */
typedef struct ForcedParaRecordV8_1 {
  uint64_t paraId;           /* +0 */
  char name[28];             /* +8 */
  int32_t dataType;          /* +36 */
  uint64_t rootId;           /* +40 */
  int32_t ownerFlag;         /* +48 */
  int32_t ioType;            /* +52 */
  uint64_t runner;           /* +56 */
  uint16_t runnerNumber;     /* +64 */
  uint16_t dbNumber;         /* +66 */
  char text[258];            /* +68: at most 256 characters, zero-terminated */
  uint16_t value94;          /* +326 */
  uint16_t byteOffset;       /* +328 */
  uint8_t bit;               /* +330 */
  uint8_t reserved331;
  uint16_t value100;         /* +332 */
  uint16_t value102;         /* +334 */
  uint8_t byte104;           /* +336 */
  uint8_t reserved337;
  uint16_t value106;         /* +338 */
  uint16_t value108;         /* +340 */
  uint16_t value110;         /* +342 */
  uint8_t byte112;           /* +344 */
  uint8_t reserved345[3];
  int32_t forceActive;       /* +348 */
  char value[260];           /* +352 */
  int32_t sourceType;        /* +612 */
} ForcedParaRecordV8_1;
TALVEX_STATIC_CHECK(sizeof(ForcedParaRecordV8_1) == 616 && offsetof(ForcedParaRecordV8_1, ioType) == 52 &&
                        offsetof(ForcedParaRecordV8_1, value94) == 326 &&
                        offsetof(ForcedParaRecordV8_1, value100) == 332 &&
                        offsetof(ForcedParaRecordV8_1, forceActive) == 348 &&
                        offsetof(ForcedParaRecordV8_1, value) == 352 &&
                        offsetof(ForcedParaRecordV8_1, sourceType) == 612,
                    "ForcedParaRecordV8_1 layout");

/* Called when the program of the object's CPU has been loaded: the forcing
   switch of the program becomes "loaded" as it is "supported", and the
   attribute "forceActiveOnline" of every parameter of the active pool DB is
   brought in line with "forceActive" (written only where it changes). */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_ForcingLoadedSet(uint64_t object, uint16_t t);

/* ---- Upload and parameter changes ---------------------------------------------- */

/* Writes a value read back from the controller (value: at most 256 bytes of
   text in the generator's notation, up to a terminator) into a parameter of a
   function-block instance when it differs from the database's, and does the
   load bookkeeping of the parameter's mapping, counts the upload and updates
   the time stamp. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5ParaUpload(uint64_t para, const char* value, uint16_t t);
/* The same for any block's parameter: *changed 1 when the value was written,
   *passedRoot the end of the chain of passed-on inputs the value belongs to.
   A connected passed-on root or one an SFC writes is refused (0x1001E). */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5ParaUploadV5_3(uint64_t para, const char* value, int32_t* changed,
                                                          uint64_t* passedRoot, uint16_t t);
/* Whether the parameters of a parameter, or of a DB element's configured
   parameter or block, changed; 0 for anything else. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5ParaChangesGet(uint64_t object, int32_t* changed, uint16_t t);

/* ---- System blocks ------------------------------------------------------------- */

/* Whether the runtime block CPU_RT is to be made for a CPU's program: RES_OK
   when a block type of its driver family ("Channel", else "DRIVER") has
   instances and the program has OB_BEGIN, RES_NO_BLOCK (31) otherwise (also
   at once for a driver type authored for a runtime of version 61 or older).
   a to d are not read; *unused is set to 0. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5BlockTypeAndInstanceOfCPU_RTCheck(uint64_t cpu, int32_t a, int32_t b,
                                                                             int32_t c, int32_t d, uint64_t* unused,
                                                                             uint16_t t);
/* Makes what is missing of CPU_RT in a CPU's program: the block type (copied
   from the block library of the version, mapped onto FB 128), the chart and
   the instance, which goes into the task's run sequence right behind
   OB_BEGIN's instance when that stands first. Type, chart and instance names:
   at most 24, 22 and 16 characters up to a zero; task name at most 53.
   *created 1 for a new instance, 0 for one that was there. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5BlockTypeAndInstanceOfCPU_RTCreate(
    uint64_t cpu, const char* typeName, const char* chartName, const char* instanceName, const char* taskName,
    const char* libraryVersion, uint64_t* instance, char* created, uint16_t t);
/* Puts the CPU_RT instance into the run sequence of every other task whose OB
   is OB 1, 30 to 59, 80 to 89 or 100 (behind OB_BEGIN's instance when that
   stands first), and removes a second element of it standing first in a task
   it already runs in. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5InstanceOfCPU_RTRunSeqUpdate(uint64_t cpu, uint64_t instance,
                                                                        const char* taskName, uint16_t t);
/* FRC_JIX, IK_ALARM and PA_CPU made or removed as the program's state asks;
   arg is handed to the server's creation. PA_CPU: mode 1 make, 2 remove,
   other: decide from the CPU's description and product line; *instance gets
   a new instance. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5BlockTypeAndInstanceOfFRC_JixManage(uint64_t cpu, int32_t arg, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5BlockTypeAndInstanceOfIK_ALARMManage(uint64_t cpu, int32_t arg, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5BlockTypeAndInstanceOfPA_CPUManage(uint64_t cpu, int32_t mode,
                                                                              uint64_t* instance, uint16_t t);
/* RES_OK when PA_CPU is there (type, chart and instance running in OB1). */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5BlockTypeAndInstanceOfPA_CPUFind(uint64_t cpu, uint16_t t);

#ifdef __cplusplus
}  /* extern "C" */
#include "DlVector.h"
typedef DlVector<uint64_t, 10, gl_alloc> GenIdVector;
/* Connects OB_BEGIN's parameter "CPU_RT_DATA" to CPU_RT's; the charts of the
   two blocks are appended to charts (not emptied first) and counted in
   *count (set to 0 first). Nothing is connected when either parameter is
   missing. */
extern "C" TALVEX_API uint64_t gen_Y5CPU_RTToOB_BEGINConnect(uint64_t cpu, int16_t* count, GenIdVector* charts,
                                                             uint16_t t);
typedef DlVector<ForcedParaRecord, 1, gl_alloc> GenForcedParaVector;
typedef DlVector<ForcedParaRecordV8_1, 1, gl_alloc> GenForcedParaVectorV8_1;
/* The forced parameters of a CPU's program: one record per forced parameter
   (or per element of a root of fail-safe behaviour) and run-sequence element
   of its block. The list is emptied first; *count is written on success. */
extern "C" TALVEX_API uint64_t gen_Y5ForcedParasGet(uint64_t cpu, uint16_t* count, GenForcedParaVector* list,
                                                    uint16_t t);
/* The resources of the first run of a task or runtime group (runner), or of
   the tasks and groups a block or SFC chart (object) runs in: one form-2
   record per task or group with a mapping. With an object, *paraChanged
   tells whether its parameters changed. */
typedef DlVector<OutY5Resource, 1, gl_alloc> GenResourceVector;
extern "C" TALVEX_API uint64_t gen_Y5FirstRunRessourceGet(uint64_t runner, uint64_t object, GenResourceVector* records,
                                                          int32_t* paraChanged, uint16_t t);
extern "C" TALVEX_API uint64_t gen_Y5ForcedParasGet_V8_1(uint64_t cpu, uint16_t* count,
                                                         GenForcedParaVectorV8_1* list, uint16_t t);
#endif
