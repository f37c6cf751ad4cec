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

/* ---- Walks over the program's data blocks ------------------------------------- */

/* One Y5 data block as the DB walks hand it over (296 bytes, zeroed first).
   ownerNumber/ownerKind: the number and block code (1 FB, 3 SFB) of the block
   an instance DB belongs to (300 and 1 for the DB of an SFC chart; by the DB
   kind otherwise); name "<chart body>.<block>" and configObjectId only for
   instance DBs. */
typedef struct OutY5DbInfo {
  int32_t dbKind;          /* +0: DB kind byte of the DB's record (0..15) */
  uint16_t dbNumber;       /* +4 */
  uint8_t reserved6[2];
  uint64_t dbId;           /* +8 */
  uint16_t ownerNumber;    /* +16 */
  uint16_t reserved18;
  int32_t ownerKind;       /* +20 */
  char name[264];          /* +24 */
  uint64_t configObjectId; /* +288: the block or SFC chart body of an instance DB */
} OutY5DbInfo;
TALVEX_STATIC_CHECK(sizeof(OutY5DbInfo) == 296 && offsetof(OutY5DbInfo, dbId) == 8 &&
                        offsetof(OutY5DbInfo, ownerKind) == 20 && offsetof(OutY5DbInfo, configObjectId) == 288,
                    "OutY5DbInfo layout");

/* The DB record of the number-area walk (8 bytes). */
typedef struct OutY5DbNumber {
  int32_t dbKind;   /* +0 */
  uint16_t number;  /* +4 */
  uint16_t reserved;
} OutY5DbNumber;
TALVEX_STATIC_CHECK(sizeof(OutY5DbNumber) == 8, "OutY5DbNumber layout");

/* Callbacks of the DB walks: 0 go on, 1 stop (RES_STOPPED), 2 abort
   (RES_ABORTED), anything else is a bad answer (RES_INVALID_VALUE). */
typedef int32_t (*GenDbCallback)(uint16_t t, const OutY5DbInfo* db);
typedef int32_t (*GenDbNumberCallback)(uint16_t t, const OutY5DbNumber* db);
typedef int32_t (*GenFcNumberCallback)(uint16_t t, const uint16_t* fcNumber);

/* Every DB of the CPU's program (chain DBs and deleted DBs left out), or the
   DBs the difference compiler of the caller's run found altered, in one fixed
   order: instance DBs grouped by the number of their FB or SFB, the DBs of
   SFC charts as group 300 among them, then all other DBs by number. Both
   selectors set: every DB; only selectorA: only the instance DBs of blocks
   whose type's mapping names an object at +64; only selectorB: all but
   those. Both 0 is refused. The callback must not start another DB walk. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5DbsTravers(uint64_t cpu, int32_t selectorA, int32_t selectorB,
                                                      GenDbCallback callback, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5DifferenceDbCodeGenerator(uint64_t cpu, int32_t selectorA,
                                                                     int32_t selectorB, GenDbCallback callback,
                                                                     uint16_t t);
/* The DBs and FCs whose numbers lie in the wrong number area: system DBs and
   FCs within first..last (the user area), user FCs within first..last (the
   system area). The range stays with the server as its selection criteria. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5SystemDbsInUserAreaTravers(uint64_t cpu, uint16_t first, uint16_t last,
                                                                      GenDbNumberCallback callback, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5SystemFcsInUserAreaTravers(uint64_t cpu, uint16_t first, uint16_t last,
                                                                      GenFcNumberCallback callback, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5UserFcsInSystemAreaTravers(uint64_t cpu, uint16_t first, uint16_t last,
                                                                      GenFcNumberCallback callback, uint16_t t);
/* The number of blocks the difference compiler of the caller's transaction
   found altered. Works only in the caller's transaction (0xFFFF refused). */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5DifferencesCount(uint64_t cpu, int32_t* count, uint16_t t);

/* ---- Run-sequence walks --------------------------------------------------------- */

/* The resource area of a run-sequence record (864 bytes): a reduced copy of
   the server's resource record of the object, at the record's own offsets.
   head non-zero: the resource is the text at +4; head 0: form (0, 1 or 2) and
   the two 16-bit values at +272 and +274. dataType always. */
typedef struct OutRunSeqResource {
  int32_t head;        /* +0 */
  char text[260];      /* +4: 257 bytes used, zero-terminated */
  int32_t form;        /* +264 */
  int32_t dataType;    /* +268 */
  uint16_t value272;   /* +272 */
  uint16_t value274;   /* +274 */
  uint8_t reserved276[588];
} OutRunSeqResource;
TALVEX_STATIC_CHECK(sizeof(OutRunSeqResource) == 864 && offsetof(OutRunSeqResource, form) == 264 &&
                        offsetof(OutRunSeqResource, value274) == 274,
                    "OutRunSeqResource layout");

/* objectClass values of OutRunSeqElement. */
#define GEN_RUNSEQ_TASK 0
#define GEN_RUNSEQ_SFC_CHART 1
#define GEN_RUNSEQ_GROUP 2
#define GEN_RUNSEQ_SFC_INSTANCE 3
#define GEN_RUNSEQ_BLOCK 4

/* One object of a program's run sequence (1,184 bytes, zeroed first).
   level: 2 a runtime task, 1 directly in a task, 0 in a runtime group.
   containerId: the task the object runs in (a task: itself). name: the task's
   or group's name, the SFC chart's body name, or "<chart body>.<block>". The
   class part depends on objectClass; MappingResults bytes are copied as
   named. */
typedef struct OutRunSeqElement {
  int32_t level;         /* +0 */
  int32_t objectClass;   /* +4 */
  uint64_t objectId;     /* +8: task, group, block or SFC chart */
  uint64_t containerId;  /* +16 */
  char name[264];        /* +24 */
  union {                /* +288 */
    struct {             /* a runtime task */
      uint64_t mappedObjectId;  /* +288 */
      uint64_t mapping24;       /* +296: MappingResults bytes 24..31 */
      int32_t mapping36;        /* +304 */
      int32_t mapping40;        /* +308 */
      OutRunSeqResource resource; /* +312 */
    } task;
    struct {             /* an SFC chart */
      uint64_t zero;            /* +288 */
      uint64_t mapping24;       /* +296: MappingResults of the chart body, bytes 24..31 */
      uint64_t mapping40;       /* +304 */
      uint64_t mapping56;       /* +312 */
      OutRunSeqResource resource; /* +320 */
    } sfc;
    struct {             /* a runtime group */
      uint64_t mappedObjectId;  /* +288 */
      int32_t mapping20;        /* +296: MappingResults bytes 20..23 */
      uint16_t phase;           /* +300: first process-properties word */
      uint16_t reduction;       /* +302: second process-properties word */
      OutRunSeqResource resource; /* +304 */
      int32_t flag;             /* +1168: the flag the walk passed */
    } group;
    struct {             /* a block of an SFC type */
      char typeName[24];        /* +288 */
      uint8_t reserved312[8];
      uint64_t typeMapped;      /* +320: the type's mapped object (its pool FB) */
      uint64_t blockMapped;     /* +328: the block's mapped object (its Y5 DB) */
      int32_t sfcKind;          /* +336 */
    } sfcInstance;
    struct {             /* any other block */
      char typeName[24];        /* +288 */
      uint8_t reserved312[8];
      uint64_t typeMapped;      /* +320: the type's resource when it is mapped and typeFlag is 0 */
      int32_t typeFlag;         /* +328: BlockTypeRecord byte 448 */
    } block;
    uint8_t raw[896];
  } part;
} OutRunSeqElement;
TALVEX_STATIC_CHECK(sizeof(OutRunSeqElement) == 1184 && offsetof(OutRunSeqElement, part) == 288 &&
                        offsetof(OutRunSeqElement, part.task.resource) == 312 &&
                        offsetof(OutRunSeqElement, part.sfc.resource) == 320 &&
                        offsetof(OutRunSeqElement, part.group.resource) == 304 &&
                        offsetof(OutRunSeqElement, part.group.flag) == 1168 &&
                        offsetof(OutRunSeqElement, part.sfcInstance.typeMapped) == 320 &&
                        offsetof(OutRunSeqElement, part.sfcInstance.sfcKind) == 336 &&
                        offsetof(OutRunSeqElement, part.block.typeFlag) == 328,
                    "OutRunSeqElement layout");

/* Callback of the run-sequence walks (answers as the DB walks'); the filter of
   the filtered walk: non-zero selects the object. */
typedef int32_t (*GenRunSeqCallback)(uint16_t t, const OutRunSeqElement* object);
typedef int32_t (*GenRunSeqFilter)(uint64_t object, uint16_t t, intptr_t userArgument);

/* The whole run sequence of the CPU's program, post-order: each group's
   elements before the group, each task's content before the task, the tasks
   in run order. selector 0 or 1 walks; any other value walks nothing. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5ObjectsTravers(uint64_t cpu, int32_t selector, GenRunSeqCallback callback,
                                                          uint16_t t);
/* The run sequences whose generated FC the difference compiler of the
   caller's run found altered: first the FCs of runtime groups (their direct
   children, then the group, flag 1), then those of tasks (flag 0); each FC
   gets load state 3. The filtered twin hands over only what the filter
   selects or what has load state 2 or 4. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5DifferenceRunningSeqCodeGenerator(uint64_t cpu, GenRunSeqCallback callback,
                                                                             uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5FilteredDifferenceRunningSeqCodeGenerator(uint64_t cpu,
                                                                                     GenRunSeqCallback callback,
                                                                                     GenRunSeqFilter filter,
                                                                                     intptr_t userArgument,
                                                                                     uint16_t t);

/* ---- Elements of a data block ------------------------------------------------- */

/* One element of a Y5 DB (344 bytes, zeroed at every call). value: a value
   text in the controller notation, or on some paths a binary value (a 32-bit
   or 16-bit integer, or one byte 1 or 0 and a zero byte). */
typedef struct OutY5DbElem {
  int32_t dataType;          /* +0: 1 a bit, 17 a time, 35 no value, 43 a structure */
  uint8_t size;              /* +4: byte size, 0 for a bit */
  uint8_t reserved5;
  uint16_t offset;           /* +6: byte offset in the DB */
  uint8_t bit;               /* +8 */
  char value[257];           /* +9 */
  char name[26];             /* +266: parameter name; SFC row "NAME offset.bit" */
  int32_t passedOnConnected; /* +292: the end of the passed-on chain is connected */
  uint64_t elementId;        /* +296 */
  int32_t state;             /* +304: the element's alteration state */
  uint8_t reserved308[4];
  uint64_t configObjectId;   /* +312: the object that occupies the element */
  uint64_t rootParaId;       /* +320: parameter DBs: the root of a structure element */
  int32_t fBehaviour;        /* +328: parameter DBs: the fail-safe answer of the walk */
  int32_t mappedTest;        /* +332: pool DBs, tasks and groups */
  int32_t force;             /* +336: pool DBs: the element's force byte */
  uint8_t reserved340[4];
} OutY5DbElem;
TALVEX_STATIC_CHECK(sizeof(OutY5DbElem) == 344 && offsetof(OutY5DbElem, value) == 9 &&
                        offsetof(OutY5DbElem, name) == 266 && offsetof(OutY5DbElem, elementId) == 296 &&
                        offsetof(OutY5DbElem, configObjectId) == 312 && offsetof(OutY5DbElem, force) == 336,
                    "OutY5DbElem layout");

/* The elements of a DB, one per call: MODE_FIRST starts a walk, MODE_NEXT
   goes on (the DB given again). Full mode (difference 0): every element but
   the free slots of a pool DB; difference mode: the new, altered and deleted
   ones, from the DB's load list when it has one. RES_OK an element,
   RES_LAST_ITEM the last one, RES_NO_ITEM none (more). A pool DB that stands
   for an SFC type's pool DB is walked through that one. In full mode a pool
   element whose parameter cannot be read is repaired and passed over, so an
   own transaction is begun for writing in full mode. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5DbElemsGet(int32_t mode, uint64_t db, OutY5DbElem* element,
                                                      int32_t difference, uint16_t t);

#ifdef __cplusplus
}
#endif
