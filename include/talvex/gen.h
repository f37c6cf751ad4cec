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
/* The bytes of a time stamp at the moment of loading. */
#define GEN_LOAD_STAMP_SIZE 6
/* The program's time stamp at the moment of loading (6 bytes). */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5GenTimeStampAtTheMomentOfLoadingGet(uint64_t cpu,
                                                                               uint8_t stamp[GEN_LOAD_STAMP_SIZE],
                                                                               uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gl_Y5GenTimeStampAtTheMomentOfLoadingGet(uint64_t cpu,
                                                                              uint8_t stamp[GEN_LOAD_STAMP_SIZE],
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


/* ---- Block calls of Jix charts and their interfaces ------------------------------ */

/* One block of a chart's run sequence (72 bytes, zeroed first). The three flag
   bytes of its block type are passed on unchanged. resourceKind: 1 FB, 2 FC,
   3 SFB, 4 SFC by the type's mapped resource; 0 and number 0 when the type has
   no mapping. */
typedef struct OutY5JixBlock {
  uint64_t blockId;         /* +0 */
  int32_t typeFlag446;      /* +8: block type byte +446 */
  int32_t typeFlag448;      /* +12: block type byte +448 */
  int32_t typeKind442;      /* +16: block type byte +442 */
  int32_t resourceKind;     /* +20 */
  uint16_t resourceNumber;  /* +24 */
  char typeName[25];        /* +26 */
  char blockName[17];       /* +51 */
  uint8_t reserved68[4];
} OutY5JixBlock;
TALVEX_STATIC_CHECK(sizeof(OutY5JixBlock) == 72 && offsetof(OutY5JixBlock, resourceNumber) == 24 &&
                        offsetof(OutY5JixBlock, typeName) == 26 && offsetof(OutY5JixBlock, blockName) == 51,
                    "OutY5JixBlock layout");

/* One variable (parameter or parameter type) of an interface (384 bytes,
   zeroed first). Data type 33 (STRING[254]) is delivered as 64. value: the
   value text in the generator's notation. */
typedef struct OutY5Var {
  uint64_t id;          /* +0 */
  int32_t ioKind;       /* +8: 1 input, 2 output, 3 in/out */
  int32_t dataType;     /* +12 */
  uint16_t length;      /* +16 */
  char name[25];        /* +18 */
  char comment[81];     /* +43 */
  char value[256];      /* +124 */
  uint8_t reserved380[4];
} OutY5Var;
TALVEX_STATIC_CHECK(sizeof(OutY5Var) == 384 && offsetof(OutY5Var, length) == 16 && offsetof(OutY5Var, name) == 18 &&
                        offsetof(OutY5Var, comment) == 43 && offsetof(OutY5Var, value) == 124,
                    "OutY5Var layout");

/* One element parameter type of a STRUCT data type (384 bytes): OutY5Var
   without the io kind. value: the element type's default value. */
typedef struct OutY5VarTypeElem {
  uint64_t id;          /* +0 */
  int32_t dataType;     /* +8 */
  uint16_t length;      /* +12 */
  char name[25];        /* +14 */
  char comment[81];     /* +39 */
  char value[256];      /* +120 */
  uint8_t reserved376[8];
} OutY5VarTypeElem;
TALVEX_STATIC_CHECK(sizeof(OutY5VarTypeElem) == 384 && offsetof(OutY5VarTypeElem, name) == 14 &&
                        offsetof(OutY5VarTypeElem, comment) == 39 && offsetof(OutY5VarTypeElem, value) == 120,
                    "OutY5VarTypeElem layout");

/* The link cursor the caller keeps for the structure walks (16 bytes, opaque),
   one per level of a nested walk. */
typedef struct GenLinkCursor {
  uint64_t words[2];
} GenLinkCursor;

/* Blocks lying directly in a Jix chart (real blocks only). */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5JixBlocksCount(uint64_t chart, int32_t* count, uint16_t t);
/* Blocks of a Jix chart that run in a task, directly or in a runtime group
   directly in it; a runtime group inside a group is refused. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5JixBlocksCountV6_0(uint64_t chart, uint64_t task, int32_t* count,
                                                              uint16_t t);
/* The blocks of a task's run sequence (runtime groups passed over) from the
   place of start (a chart, block or runtime group running in the task) up to
   the block end: RES_OK, RES_LAST_ITEM_BLOCK with end or the task's last,
   RES_NO_BLOCK when none is left. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5JixBlocksGet(int32_t mode, uint64_t task, uint64_t start, uint64_t end,
                                                        OutY5JixBlock* block, uint16_t t);
/* The blocks of a chart that run in a task, in run order, inside runtime
   groups of any depth: RES_OK per block, RES_NO_BLOCK after the last. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5JixBlocksGetV6_0(int32_t mode, uint64_t chart, uint64_t task,
                                                            OutY5JixBlock* block, uint16_t t);
/* Interface parameters of a Jix chart: selector 1 inputs, 2 outputs, 3
   in/outs, any other all. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5JixInterfaceVarsCount(uint64_t chart, int32_t selector, int32_t* count,
                                                                 uint16_t t);
/* Elements of a structured parameter. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5StructElemsCount(uint64_t parameter, int32_t* count, uint16_t t);
/* The bytes gen_Y5BlockTypeHeaderGet writes: 8 characters and a zero. */
#define GEN_BLOCK_TYPE_HEADER_SIZE 9
/* The 8-character header name of a block type and a zero byte: the header name
   when it is set, else the first 8 characters of the type name. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5BlockTypeHeaderGet(uint64_t blockType,
                                                             char header[GEN_BLOCK_TYPE_HEADER_SIZE], uint16_t t);
/* Parameter types of a block type (selector 1 inputs, 2 outputs, 3 in/outs,
   4 statics, any other all), EN and ENO never counted. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5BlockTypeInterfaceVarsCount(uint64_t blockType, int32_t selector,
                                                                       int32_t* count, uint16_t t);
/* Parameter types of a block type one per call; selector as the count's,
   emFlag 1 the selections of equipment modules; EN and ENO never delivered. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5BlockTypeInterfaceVarsGet(int32_t mode, uint64_t blockType,
                                                                     int32_t selector, int32_t emFlag, OutY5Var* var,
                                                                     uint16_t t);
/* Element types of a STRUCT parameter type or STRUCT data type on the
   caller's cursor. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5StructElemsOfVarTypeGet(int32_t mode, uint64_t type, GenLinkCursor* cursor,
                                                                   OutY5VarTypeElem* element, uint16_t t);
/* Interface parameters of a Jix chart one per call (selector as the count's). */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5JixInterfaceVarsGet(int32_t mode, uint64_t chart, int32_t selector,
                                                               OutY5Var* var, uint16_t t);
/* Elements of a structured parameter (or of the parameter an inter-controller
   connection end feeds, at MODE_FIRST) on the caller's cursor. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5StructElemsGet(int32_t mode, uint64_t parameter, GenLinkCursor* cursor,
                                                          OutY5Var* element, uint16_t t);
/* Outputs of a Jix chart's interface with their first source (0: none). */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5JixInterfaceOutVarsGet(int32_t mode, uint64_t chart, uint64_t* output,
                                                                  uint64_t* source, uint16_t t);
/* Connected outputs and unconnected in/outs of a block. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5ConnectedAndPassedOnOutVarsGet(int32_t mode, uint64_t block, OutY5Var* var,
                                                                          uint16_t t);
/* Function outputs (ENO and RET_VAL aside) and unconnected in/outs of a block. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5FunctionOutVarsGet(int32_t mode, uint64_t block, OutY5Var* var,
                                                              uint16_t t);


/* ---- Values, EN/ENO and function results of block calls ------------------------- */

/* Where an object lives in the controller program (864 bytes, zeroed first):
   head and form always; the part by the form. Form 0 (a symbol): the
   server's texts and numbers passed on, and the access kind the reader sets
   (1 read, 2 write, 3 both). Form 1 (a DB element): DB number, name, data
   type, size, byte offset, bit and the delta-mode answer for the DB. Form 2
   (compiled blocks): their two numbers. */
typedef struct OutY5Resource {
  int32_t head;              /* +0 */
  uint8_t reserved4[260];
  int32_t form;              /* +264: 0, 1 or 2 */
  int32_t dataType;          /* +268 */
  union {                    /* +272 */
    struct {
      char text272[256];     /* +272 */
      uint8_t reserved528[4];
      int32_t value532;      /* +532 */
      int32_t value536;      /* +536 */
      char text540[256];     /* +540 */
      uint8_t reserved796[4];
      int32_t value800;      /* +800 */
      int32_t value804;      /* +804 */
      int32_t words808[6];   /* +808 */
      int32_t words832[6];   /* +832 */
      int32_t accessKind;    /* +856 */
      uint16_t value860;     /* +860 */
      uint8_t reserved862[2];
    } symbol;
    struct {
      uint16_t dbNumber;     /* +272 */
      char name[24];         /* +274 */
      uint8_t reserved298[234];
      int32_t dataType;      /* +532 */
      uint8_t size;          /* +536 */
      uint8_t reserved537;
      uint16_t byteOffset;   /* +538 */
      uint8_t bit;           /* +540 */
      uint8_t reserved541[3];
      int32_t deltaMode;     /* +544 */
      uint8_t reserved548[316];
    } element;
    struct {
      uint16_t first;        /* +272 */
      uint16_t second;       /* +274 */
      uint8_t reserved276[588];
    } blocks;
  } part;
} OutY5Resource;
TALVEX_STATIC_CHECK(sizeof(OutY5Resource) == 864 && offsetof(OutY5Resource, form) == 264 &&
                        offsetof(OutY5Resource, part.symbol.value532) == 532 &&
                        offsetof(OutY5Resource, part.symbol.text540) == 540 &&
                        offsetof(OutY5Resource, part.symbol.value800) == 800 &&
                        offsetof(OutY5Resource, part.symbol.words832) == 832 &&
                        offsetof(OutY5Resource, part.symbol.accessKind) == 856 &&
                        offsetof(OutY5Resource, part.symbol.value860) == 860 &&
                        offsetof(OutY5Resource, part.element.name) == 274 &&
                        offsetof(OutY5Resource, part.element.dataType) == 532 &&
                        offsetof(OutY5Resource, part.element.byteOffset) == 538 &&
                        offsetof(OutY5Resource, part.element.bit) == 540 &&
                        offsetof(OutY5Resource, part.element.deltaMode) == 544 &&
                        offsetof(OutY5Resource, part.blocks.second) == 274,
                    "OutY5Resource layout");

/* A function parameter, or an EN/ENO parameter of a block or SFC chart
   (1448 bytes, zeroed first). sourceFlag: its value comes through a resource
   (its connection source's or its own); resourceFlag: resource is filled. */
typedef struct OutY5FunctionPara {
  uint64_t paraId;           /* +0 */
  char name[24];             /* +8 */
  uint8_t reserved32[4];
  int32_t ioKind;            /* +36 */
  int32_t dataType;          /* +40 */
  uint16_t length;           /* +44 */
  uint8_t reserved46[2];
  int32_t sourceFlag;        /* +48 */
  int32_t resourceFlag;      /* +52 */
  OutY5Resource resource;    /* +56 */
  int32_t inverted;          /* +920 */
  char value[257];           /* +924: the generator's notation */
  char valueY5[257];         /* +1181: the Y5 chart notation */
  uint8_t reserved1438[2];
  int32_t textualRefs;       /* +1440: 1 when a textual reference feeds it */
  uint8_t reserved1444[4];
} OutY5FunctionPara;
TALVEX_STATIC_CHECK(sizeof(OutY5FunctionPara) == 1448 && offsetof(OutY5FunctionPara, ioKind) == 36 &&
                        offsetof(OutY5FunctionPara, resource) == 56 && offsetof(OutY5FunctionPara, inverted) == 920 &&
                        offsetof(OutY5FunctionPara, valueY5) == 1181 &&
                        offsetof(OutY5FunctionPara, textualRefs) == 1440,
                    "OutY5FunctionPara layout");

/* OutY5Var with the text of a textual reference (896 bytes; the source record
   of a parameter fed by a textual reference holds its text). */
typedef struct OutY5VarV6_0 {
  uint64_t id;          /* +0 */
  int32_t ioKind;       /* +8 */
  int32_t dataType;     /* +12 */
  uint16_t length;      /* +16 */
  char name[25];        /* +18 */
  char comment[81];     /* +43 */
  char value[256];      /* +124 */
  uint8_t reserved380;
  char refText[513];    /* +381 */
  uint8_t reserved894[2];
} OutY5VarV6_0;
TALVEX_STATIC_CHECK(sizeof(OutY5VarV6_0) == 896 && offsetof(OutY5VarV6_0, value) == 124 &&
                        offsetof(OutY5VarV6_0, refText) == 381,
                    "OutY5VarV6_0 layout");

/* The function result "RET_VAL" of a block (912 bytes, zeroed first). */
typedef struct OutY5FunctionResult {
  uint64_t paraId;           /* +0 */
  char name[28];             /* +8: "RET_VAL" */
  int32_t dataType;          /* +36 */
  int32_t accepted;          /* +40: 1 once the block is accepted */
  int32_t resourceFlag;      /* +44 */
  OutY5Resource resource;    /* +48 */
} OutY5FunctionResult;
TALVEX_STATIC_CHECK(sizeof(OutY5FunctionResult) == 912 && offsetof(OutY5FunctionResult, dataType) == 36 &&
                        offsetof(OutY5FunctionResult, resource) == 48,
                    "OutY5FunctionResult layout");

/* The parameters "ENO" and "RET_VAL" of a block: RES_OK, or RES_NO_ITEM when
   the block has none. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5EnoGet(uint64_t block, OutY5Var* var, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5FunctionReturnValueGet(uint64_t block, OutY5Var* var, uint16_t t);
/* The outputs of a block of a function-block type one per call, each with its
   value (connection 0) or its source (connection 1; global 1 and resource for
   a global variable). inverted: the parameter's attribute, written when it is
   read. The V6_0 twin also reports a textual reference (connection 3, its
   text in the source record). */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5VarValuesGet(int32_t mode, uint64_t block, OutY5Var* parameter,
                                                        int32_t* connection, int32_t* inverted, OutY5Var* source,
                                                        int32_t* globalVariable, OutY5Resource* resource,
                                                        uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5VarValuesGetV6_0(int32_t mode, uint64_t block, OutY5VarV6_0* parameter,
                                                            int32_t* connection, int32_t* inverted,
                                                            OutY5VarV6_0* source, int32_t* globalVariable,
                                                            OutY5Resource* resource, uint16_t t);
/* The EN and ENO parameters of a block the same way; the source as an id. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5EnAndEnoValuesGet(int32_t mode, uint64_t block, OutY5Var* parameter,
                                                             int32_t* connection, int32_t* inverted,
                                                             uint64_t* source, int32_t* globalVariable,
                                                             OutY5Resource* resource, uint16_t t);
/* The function result of a block with its resource or that of the object it
   writes; RES_OK with only accepted set when the block has none. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5FunctionResultGet(uint64_t block, OutY5FunctionResult* result, uint16_t t);
/* The EN and ENO parameters of a block (or SFC chart) with everything the
   generator needs for them, one per call. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5FunctionBlockEnAndEnoGet(int32_t mode, uint64_t blockOrChart,
                                                                    OutY5FunctionPara* para, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5BlockEnAndEnoGet(int32_t mode, uint64_t block, uint64_t* parameter,
                                                            OutY5FunctionPara* para, uint16_t t);


/* ---- Function parameters, outputs to global variables, signals -------------------- */

/* An output of a block or SFC chart that writes a global variable or program
   (904 bytes, zeroed first), with its resource or that of what it writes. */
typedef struct OutY5GlobVarOutVar {
  uint64_t paraId;           /* +0 */
  char name[24];             /* +8 */
  uint8_t reserved32[4];
  OutY5Resource resource;    /* +36 */
  uint8_t reserved900[4];
} OutY5GlobVarOutVar;
TALVEX_STATIC_CHECK(sizeof(OutY5GlobVarOutVar) == 904 && offsetof(OutY5GlobVarOutVar, resource) == 36,
                    "OutY5GlobVarOutVar layout");

/* The parameters of a block but "RET_VAL", one per call, as the server
   describes them; flag is passed to the server unchanged (0 or 1). Note the
   order: the flag stands after the transaction. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5FunctionParasGet(int32_t mode, uint64_t block, OutY5FunctionPara* para,
                                                            uint16_t t, int32_t flag);
/* The outputs of a block or SFC chart that write a global variable or program. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5WithGlobVarConnectedOutVarsGet(int32_t mode, uint64_t blockOrChart,
                                                                          OutY5GlobVarOutVar* output, uint16_t t);
/* The resources of the global variables and programs a parameter feeds
   directly: RES_OK, RES_LAST_SIGNAL with the last, RES_NO_SIGNAL none. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5BlockGenSignalsGet(int32_t mode, uint64_t parameter,
                                                              OutY5Resource* resource, uint16_t t);
/* The resources of the global variables and programs a parameter's value
   reaches, also through outputs that pass it on. Uses the server's object
   selection of the transaction (a write transaction); it is empty after the
   last signal and after a failure. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5SignalsGet(int32_t mode, uint64_t parameter, OutY5Resource* resource,
                                                      uint16_t t);

#ifdef __cplusplus
}
#endif

#include "gen_sfc.h"
#include "gen_writeback.h"
