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
#include "gl_records.h"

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

/* ---- Tasks, runtime groups, blocks and block types ------------------------------ */

/* The caller's position block of a link walk (16 bytes, opaque): one per
   walk, so that several walks go on at once. */
#ifndef TALVEX_PC_LINK_ITERATOR_DEFINED
#define TALVEX_PC_LINK_ITERATOR_DEFINED
typedef struct PcLinkIterator {
  uint64_t words[2];
} PcLinkIterator;
#endif

/* A task of a Q2 program with its Q2 attributes (168 bytes). */
typedef struct OutQ2TaskAttr {
  char name[24];               /* +0: 22 bytes as stored, then 0 */
  int32_t attr152;             /* +24: task-map byte +152 */
  int32_t attr153;             /* +28: task-map byte +153 */
  uint16_t priority;           /* +32 */
  uint16_t sampleTime;         /* +34 */
  uint16_t attr154;            /* +36: task-map word +154 */
  uint8_t reserved38[2];
  OD od;                       /* +40: host descriptor of the task's map */
  uint32_t attr156;            /* +64: task-map value +156 */
  uint16_t mapping34;          /* +68: the task's mapping results +34 */
  uint8_t reserved70[2];
  AlterationRecord alteration; /* +72 */
  uint16_t attr123;            /* +164: task-map word +123 */
  uint16_t attr125;            /* +166: task-map word +125 */
} OutQ2TaskAttr;
TALVEX_STATIC_CHECK(sizeof(OutQ2TaskAttr) == 168 && offsetof(OutQ2TaskAttr, attr152) == 24 &&
                        offsetof(OutQ2TaskAttr, priority) == 32 && offsetof(OutQ2TaskAttr, attr154) == 36 &&
                        offsetof(OutQ2TaskAttr, od) == 40 && offsetof(OutQ2TaskAttr, attr156) == 64 &&
                        offsetof(OutQ2TaskAttr, mapping34) == 68 && offsetof(OutQ2TaskAttr, alteration) == 72 &&
                        offsetof(OutQ2TaskAttr, attr123) == 164 && offsetof(OutQ2TaskAttr, attr125) == 166,
                    "OutQ2TaskAttr");

/* A runtime group as an entry of a run sequence. */
typedef struct OutQ2RunGroup {
  char name[24];               /* +16: 22 bytes as stored, then 0 */
  uint16_t procProp1;          /* +40 */
  uint16_t procProp2;          /* +42 */
  int32_t enable;              /* +44 */
  uint16_t mapping26;          /* +48: the group's mapping results +26 */
  uint8_t reserved50[2];
  AlterationRecord alteration; /* +52 */
} OutQ2RunGroup;

/* A block as an entry of a run sequence. */
typedef struct OutQ2RunBlock {
  int32_t typeFlag;            /* +16: 1 when its type's flag byte +446 is set */
  uint8_t reserved20[4];
  uint64_t container;          /* +24: task or runtime group of its first run-sequence element */
  int32_t blockKind;           /* +32: 1 function-block instance, 2 or 3 function call */
  char typeName[25];           /* +36 */
  char blockName[17];          /* +61 */
  uint16_t mapping8;           /* +78: low 16 bits of its mapping object (kind 1 only) */
  AlterationRecord alteration; /* +80: relative to the delivered run-sequence element */
} OutQ2RunBlock;

/* One entry of a Q2 program's structure (184 bytes): kind 0 task, 2 runtime
   group, 3 block, the id, and the part of that kind. Cleared whole first. */
typedef struct OutQ2RunElement {
  int32_t kind;     /* +0 */
  uint8_t reserved4[4];
  uint64_t id;      /* +8 */
  union {           /* +16 */
    OutQ2TaskAttr task;
    OutQ2RunGroup group;
    OutQ2RunBlock block;
  } u;
} OutQ2RunElement;
TALVEX_STATIC_CHECK(sizeof(OutQ2RunElement) == 184 && offsetof(OutQ2RunElement, id) == 8 &&
                        offsetof(OutQ2RunElement, u) == 16,
                    "OutQ2RunElement");
TALVEX_STATIC_CHECK(16 + offsetof(OutQ2RunGroup, procProp1) == 40 && 16 + offsetof(OutQ2RunGroup, enable) == 44 &&
                        16 + offsetof(OutQ2RunGroup, mapping26) == 48 &&
                        16 + offsetof(OutQ2RunGroup, alteration) == 52 && sizeof(OutQ2RunGroup) == 128,
                    "OutQ2RunGroup");
TALVEX_STATIC_CHECK(16 + offsetof(OutQ2RunBlock, container) == 24 && 16 + offsetof(OutQ2RunBlock, blockKind) == 32 &&
                        16 + offsetof(OutQ2RunBlock, typeName) == 36 &&
                        16 + offsetof(OutQ2RunBlock, blockName) == 61 &&
                        16 + offsetof(OutQ2RunBlock, mapping8) == 78 &&
                        16 + offsetof(OutQ2RunBlock, alteration) == 80,
                    "OutQ2RunBlock");

/* A block type (124 bytes). */
typedef struct OutQ2BlockType {
  int32_t typeKind;            /* +0: 1 function block, 2 function */
  char typeName[28];           /* +4: 24 bytes as stored, the rest 0 */
  AlterationRecord alteration; /* +32 */
} OutQ2BlockType;
TALVEX_STATIC_CHECK(sizeof(OutQ2BlockType) == 124 && offsetof(OutQ2BlockType, alteration) == 32, "OutQ2BlockType");

/* A parameter type of a block type or a STRUCT member (128 bytes). */
typedef struct OutQ2BlockTypePara {
  int32_t direction;           /* +0: 1 input, 2 output, 3 in/out */
  int32_t dataType;            /* +4 */
  char name[28];               /* +8: 24 bytes as stored, the rest 0 */
  AlterationRecord alteration; /* +36 */
} OutQ2BlockTypePara;
TALVEX_STATIC_CHECK(sizeof(OutQ2BlockTypePara) == 128 && offsetof(OutQ2BlockTypePara, name) == 8 &&
                        offsetof(OutQ2BlockTypePara, alteration) == 36,
                    "OutQ2BlockTypePara");

/* Counts over the program's run sequences (selector 0 or 1; any other
   selector counts nothing and succeeds with 0): blocks (a block run twice
   counts twice), tasks, runtime groups at any depth. */
TALVEX_API TvResult gen_Q2BlocksCount(TvObjectId cpu, int32_t selector, int32_t* count, TvTransaction t);
TALVEX_API TvResult gen_Q2TasksCount(TvObjectId cpu, int32_t selector, int32_t* count, TvTransaction t);
TALVEX_API TvResult gen_Q2GroupsCount(TvObjectId cpu, int32_t selector, int32_t* count, TvTransaction t);
/* The tasks of the program one per call (RES_NO_TASK, RES_LAST_TASK). */
TALVEX_API TvResult gen_Q2TasksGet(int32_t mode, TvObjectId cpu, OutQ2RunElement* out, TvTransaction t);
/* One task (a task without a map: its mapping fields 0). */
TALVEX_API TvResult gen_Q2TaskAttrGet(TvObjectId task, OutQ2TaskAttr* out, TvTransaction t);
/* A task's run sequence one entry per call: runtime groups and blocks
   (RES_NO_ITEM, RES_LAST_ITEM); an SFC chart is RES_NOT_SUPPORTED. */
TALVEX_API TvResult gen_Q2TaskElemsGet(int32_t mode, TvObjectId task, OutQ2RunElement* out, TvTransaction t);
/* The runtime groups of the program (RES_NO_GROUP, RES_LAST_GROUP). */
TALVEX_API TvResult gen_Q2GroupsGet(int32_t mode, TvObjectId cpu, OutQ2RunElement* out, TvTransaction t);
/* The blocks of a runtime group's run sequence (RES_NO_ITEM, RES_LAST_ITEM). */
TALVEX_API TvResult gen_Q2GroupBlocksGet(int32_t mode, TvObjectId group, OutQ2RunElement* out, TvTransaction t);
/* The block types of a CPU that have blocks (RES_NO_BLOCK_TYPE,
   RES_LAST_BLOCK_TYPE), or the types of the blocks of a Jix chart. */
TALVEX_API TvResult gen_Q2BlockTypesGet(int32_t mode, TvObjectId container, TvObjectId* blockType,
                                        OutQ2BlockType* out, TvTransaction t);
/* The parameter types of a block type, or the members of a STRUCT parameter
   type's data type, on the caller's position block (RES_NO_PARA, RES_LAST_PARA). */
TALVEX_API TvResult gen_Q2BlockTypeParasGet(int32_t mode, TvObjectId object, PcLinkIterator* position,
                                            TvObjectId* paraType, OutQ2BlockTypePara* out, TvTransaction t);

/* ---- Parameters and signals ------------------------------------------------------ */

/* A parameter of a block or structured parameter (536 bytes). For a
   connected input: sourceTypeKind 1 (fed by a function-block instance:
   source1 the block, source2.name the output's name), 2 (fed by a function
   call: source1 the task or runtime group of the call's first run-sequence
   element, source2.call the call block and its output) or 0 (fed by a
   parameter of no block, such as a chart's interface: source1 the owner's
   replication, source2.call.block the source parameter). */
typedef struct OutQ2Para {
  int32_t ioType;              /* +0: 1 input */
  int32_t dataType;            /* +4 */
  char name[25];               /* +8 */
  char value[256];             /* +33: in the Q2 notation */
  char reserved289[95];
  int32_t inverted;            /* +384: the attribute "inverted" */
  int32_t reserved388;
  int32_t connected;           /* +392: 1 when the source fields are filled */
  int32_t sourceTypeKind;      /* +396 */
  uint64_t source1;            /* +400 */
  union {                      /* +408 */
    char name[24];
    struct {
      uint64_t block;
      uint64_t para;
    } call;
    uint8_t bytes[24];
  } source2;
  uint64_t reserved432;
  AlterationRecord alteration; /* +440 */
} OutQ2Para;
TALVEX_STATIC_CHECK(sizeof(OutQ2Para) == 536 && offsetof(OutQ2Para, value) == 33 &&
                        offsetof(OutQ2Para, inverted) == 384 && offsetof(OutQ2Para, connected) == 392 &&
                        offsetof(OutQ2Para, source1) == 400 && offsetof(OutQ2Para, source2) == 408 &&
                        offsetof(OutQ2Para, alteration) == 440,
                    "OutQ2Para");

/* A parameter of a Jix chart's interface (456 bytes). */
typedef struct OutQ2JixPara {
  int32_t direction;   /* +0 */
  int32_t dataType;    /* +4 */
  char name[25];       /* +8 */
  char paText477[81];  /* +33 */
  char value[256];     /* +114 */
  uint8_t reserved370[2];
  int32_t paWord36;    /* +372 */
  int32_t paWord40;    /* +376 */
  int32_t paWord68;    /* +380 */
  int32_t paWord64;    /* +384 */
  char paText196[17];  /* +388 */
  char paText172[17];  /* +405 */
  char paText124[17];  /* +422 */
  char paText148[17];  /* +439 */
} OutQ2JixPara;
TALVEX_STATIC_CHECK(sizeof(OutQ2JixPara) == 456 && offsetof(OutQ2JixPara, value) == 114 &&
                        offsetof(OutQ2JixPara, paWord36) == 372 && offsetof(OutQ2JixPara, paText196) == 388 &&
                        offsetof(OutQ2JixPara, paText148) == 439,
                    "OutQ2JixPara");

/* A parameter with its value (384 bytes). */
typedef struct OutQ2ParaWithResrc {
  int32_t direction;           /* +0 */
  int32_t dataType;            /* +4 */
  char name[25];               /* +8 */
  char value[256];             /* +33 */
  uint8_t reserved289[3];
  AlterationRecord alteration; /* +292 */
} OutQ2ParaWithResrc;
TALVEX_STATIC_CHECK(sizeof(OutQ2ParaWithResrc) == 384 && offsetof(OutQ2ParaWithResrc, alteration) == 292,
                    "OutQ2ParaWithResrc");

/* A signal of a parameter (400 bytes): the parameter, and the other end by
   sourceKind: 5 a global variable, 2 a runtime group, 1 an SFC chart. */
typedef struct OutQ2Signal {
  int32_t direction;           /* +0 */
  int32_t dataType;            /* +4 */
  char name[25];               /* +8 */
  uint8_t reserved33[3];
  int32_t inverted;            /* +36 */
  AlterationRecord alteration; /* +40: of the parameter */
  int32_t sourceKind;          /* +132 */
  union {                      /* +136 */
    struct {
      int32_t dbElement;             /* +136: 1 when the symbol names a data-block element */
      OD od;                         /* +140: of the variable's mapping object */
      int32_t gvWord471;             /* +164 */
      int32_t hasSymbol;             /* +168 */
      char symbol[52];               /* +172 */
      int32_t opArea;                /* +224: operand area, online form */
      int32_t opWord;                /* +228 */
      int32_t opByte;                /* +232 */
      char dbText1[28];              /* +236 */
      int32_t dbTextFlag;            /* +264 */
      char dbText2[28];              /* +268 */
      int32_t dbWord;                /* +296 */
      int32_t dbByte;                /* +300 */
      AlterationRecord gvAlteration; /* +304 */
    } globalVar;
    struct {
      uint64_t target;                   /* +136: the runtime group, or the SFC chart */
      int32_t present;                   /* +144 */
      AlterationRecord targetAlteration; /* +148 */
    } target;
  } u;
} OutQ2Signal;
TALVEX_STATIC_CHECK(sizeof(OutQ2Signal) == 400 && offsetof(OutQ2Signal, alteration) == 40 &&
                        offsetof(OutQ2Signal, sourceKind) == 132 && offsetof(OutQ2Signal, u) == 136 &&
                        offsetof(OutQ2Signal, u.globalVar.od) == 140 &&
                        offsetof(OutQ2Signal, u.globalVar.symbol) == 172 &&
                        offsetof(OutQ2Signal, u.globalVar.dbText1) == 236 &&
                        offsetof(OutQ2Signal, u.globalVar.gvAlteration) == 304 &&
                        offsetof(OutQ2Signal, u.target.targetAlteration) == 148,
                    "OutQ2Signal");

/* A parameter and its partner (88 bytes). */
typedef struct OutQ2VarAssignment {
  int32_t direction;        /* +0 */
  int32_t dataType;         /* +4 */
  char name[25];            /* +8 */
  uint8_t reserved33[7];
  uint64_t partner;         /* +40 */
  int32_t partnerDirection; /* +48 */
  int32_t partnerDataType;  /* +52 */
  char partnerName[25];     /* +56 */
} OutQ2VarAssignment;
TALVEX_STATIC_CHECK(sizeof(OutQ2VarAssignment) == 88 && offsetof(OutQ2VarAssignment, partner) == 40 &&
                        offsetof(OutQ2VarAssignment, partnerName) == 56,
                    "OutQ2VarAssignment");

/* The parameters of a block or structured parameter on the caller's
   position block (RES_NO_PARA, RES_LAST_PARA): with the passed-on root's
   value and "inverted" (gen_Q2ParasGet), or the parameter's own
   (gen_Q2BlockParasGet). */
TALVEX_API TvResult gen_Q2ParasGet(int32_t mode, TvObjectId object, PcLinkIterator* position, TvObjectId* para,
                                   OutQ2Para* out, TvTransaction t);
TALVEX_API TvResult gen_Q2BlockParasGet(int32_t mode, TvObjectId object, PcLinkIterator* position, TvObjectId* para,
                                        OutQ2Para* out, TvTransaction t);
/* The interface parameters of a Jix chart, or the elements of a structured
   parameter, on the caller's position block. */
TALVEX_API TvResult gen_Q2JixParasGet(int32_t mode, TvObjectId object, PcLinkIterator* position, TvObjectId* para,
                                      OutQ2JixPara* out, TvTransaction t);
/* The parameters with values of a structured parameter, a chart's mapped
   interface or a function call (a function-block instance has none). */
TALVEX_API TvResult gen_Q2ParasWithResrcGet(int32_t mode, TvObjectId object, PcLinkIterator* position,
                                            TvObjectId* para, OutQ2ParaWithResrc* out, TvTransaction t);
/* The inputs of a block fed by a global variable, with the variable. */
TALVEX_API TvResult gen_Q2InVarsSignalGet(int32_t mode, TvObjectId block, TvObjectId* para, OutQ2Signal* out,
                                          TvTransaction t);
/* The outputs of a block connected to a global variable or program. */
TALVEX_API TvResult gen_Q2OutVarsSignalGet(int32_t mode, TvObjectId block, TvObjectId* para, TvTransaction t);
/* Every global variable, runtime group or SFC chart an output reaches,
   through outputs that pass it on (RES_NO_SIGNAL, RES_LAST_SIGNAL). Keeps its
   walk in the server's selection, which it empties on MODE_FIRST and on
   every failure. */
TALVEX_API TvResult gen_Q2SignalsGet(int32_t mode, TvObjectId para, OutQ2Signal* out, TvTransaction t);
/* The inputs of a block fed by a chart's interface, with that parameter. */
TALVEX_API TvResult gen_Q2PassedOnInVarsGet(int32_t mode, TvObjectId block, TvObjectId* para,
                                            OutQ2VarAssignment* out, TvTransaction t);
/* The outputs of a block that feed a chart's interface. */
TALVEX_API TvResult gen_Q2PassedOnOutVarsGet(int32_t mode, TvObjectId block, TvObjectId* para, TvTransaction t);
/* The chart interface parameters a parameter feeds. */
TALVEX_API TvResult gen_Q2JixInterfaceAssignmentsGet(int32_t mode, TvObjectId para, OutQ2VarAssignment* out,
                                                     TvTransaction t);

/* ---- Ids the generator assigns -------------------------------------------------- */

/* A Q2 variable id (12 bytes) and breakpoint id (8 bytes). */
typedef struct Q2VarId {
  uint16_t part16; /* +0 */
  int32_t part32;  /* +4 */
  int32_t tail32;  /* +8 */
} Q2VarId;
TALVEX_STATIC_CHECK(sizeof(Q2VarId) == 12 && offsetof(Q2VarId, part32) == 4 && offsetof(Q2VarId, tail32) == 8,
                    "Q2VarId");
typedef struct Q2BpId {
  uint16_t part16; /* +0 */
  int32_t part32;  /* +4 */
} Q2BpId;
TALVEX_STATIC_CHECK(sizeof(Q2BpId) == 8 && offsetof(Q2BpId, part32) == 4, "Q2BpId");

/* The variable id of a parameter, task or runtime group, in its mapping
   object (an object without one: RES_INVALID_VALUE). */
TALVEX_API TvResult gen_Q2VarIdSet(TvObjectId object, const Q2VarId* id, TvTransaction t);
/* The breakpoint id of a task, or the first breakpoint id of a block's or
   SFC chart body's run-sequence element in a task (context: the task, or for
   a block a runtime group of it). The breakpoint key of the id leads to the
   mapping object that holds it; the key of the id held before is removed. */
TALVEX_API TvResult gen_Q2BpIdSet(TvObjectId object, TvObjectId context, const Q2BpId* id, TvTransaction t);
TALVEX_API TvResult gen_Q2TaskBpIdSet(TvObjectId task, const Q2BpId* id, TvTransaction t);
/* Both breakpoint ids of a block's or SFC chart body's run-sequence element. */
TALVEX_API TvResult gen_Q2BlockBpIdSet(TvObjectId object, TvObjectId context, const Q2BpId* first,
                                       const Q2BpId* second, TvTransaction t);
/* The task number: the low byte of number. */
TALVEX_API TvResult gen_Q2TaskNoSet(TvObjectId task, int32_t number, TvTransaction t);

#ifdef __cplusplus
}
#endif
