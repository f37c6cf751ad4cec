/* lst_ cross-reference walks and lists for report tools: every controller
   resource a Y5 program uses and every access to its parameters, delivered to
   a callback record by record; and first/next lists of a CPU's objects, one
   item per call (MODE_FIRST starts a list, MODE_NEXT goes on with it).
   Records are naturally aligned; every offset below is asserted, clients
   read them by this layout. Texts are zero-terminated: a
   char[N] field holds at most N-1 characters. A record handed to a callback
   is a copy valid during the call only. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "modes.h"

/* ---- Resources ----------------------------------------------------------------- */

/* The resource itself: its kind, the number of the block, data block or
   organisation block, and for a variable (kind 3) its byte offset, data-type
   code and bit. */
typedef struct ResourceAddress {
  int32_t resourceKind;
  uint16_t number;
  uint16_t byteOffset;
  int32_t typeCode;
  uint8_t bitNumber;
  int32_t qualifier;
} ResourceAddress;

/* The names of a control variable an operand is assigned to. */
#define LST_MODULE_NAMES    \
  char moduleParentName[65]; \
  char moduleName[65];       \
  char variableName[65];

/* One used resource (lst_ObjectsWithY5ResourcesTravers). */
typedef struct OutResource {
  int32_t recordKind; /* ResourceRecordKind (RRK_...) */
  uint64_t objectId;
  union {
    struct { /* RRK_TASK, RRK_PROC_GROUP */
      char name[23];
      char enableParaName[3]; /* runtime group: "EN" */
    } runObject;
    struct { /* RRK_SFC_TYPE */
      char name[24];
    } type;
    struct { /* RRK_BLOCK */
      char name[17];
      char path[257];
      char typeName[25];
      char instanceOwnerName[22]; /* further data blocks: the owner's name */
    } block;
    struct { /* RRK_SFC_CHART, RRK_SEQ */
      char path[257];
    } path;
    struct { /* RRK_PARA */
      char name[25];
      int32_t ownerIsBlock;
      char ownerName[23];
      char ownerTypeName[25];
      char path[257];
    } para;
    struct { /* RRK_STEP_OPERAND */
      char stepName[17];
      int32_t actionType;
      uint16_t lineNumber;
      int32_t operandPosition;
      char path[257];
      LST_MODULE_NAMES
    } stepOperand;
    struct { /* RRK_TRANSITION_OPERAND */
      char transitionName[17];
      uint16_t lineNumber;
      int32_t operandPosition;
      char path[257];
      LST_MODULE_NAMES
    } transitionOperand;
    struct { /* RRK_SEQ_OPERAND */
      int32_t actionType;
      uint16_t lineNumber;
      int32_t operandPosition;
      char path[257];
      LST_MODULE_NAMES
    } seqOperand;
    struct { /* RRK_TRIGGER_OPERAND */
      uint16_t lineNumber;
      int32_t operandPosition;
      char path[257];
      LST_MODULE_NAMES
    } triggerOperand;
  } body;
  ResourceAddress address;
} OutResource;

/* Called once per record: 0 go on, 1 stop (RES_STOPPED), 2 abort
   (RES_ABORTED); any other answer is refused (RES_INVALID_VALUE). */
typedef int (*LstResourceCallback)(OutResource* record);

/* Walks the whole program of a Y5 CPU (charts, SFC types, tasks) and hands
   every used resource to the callback. 0x100D6 for a CPU of another family,
   RES_NOT_CPU for another object. Changes nothing. */
TALVEX_EXTERN_C TALVEX_API TvResult lst_ObjectsWithY5ResourcesTravers(TvObjectId cpu, LstResourceCallback callback,
                                                                       TvTransaction t);

/* ---- Accesses to parameters ------------------------------------------------------ */

/* The accessed parameter (first record of the parameter walks). */
typedef struct OutAccessPara {
  char name[513];          /* its name, or the variable path of a structure element */
  int32_t ownerKind;       /* 0 a block, 5 a function-block chart body, 6 an SFC chart body */
  char ownerName[23];      /* empty when the owner is no nested chart */
  char ownerTypeName[25];  /* the owning block's type name */
  char path[257];          /* logical path of the root chart and the owner's body address */
  char comment[81];
  int32_t ownerFlag;       /* the owner's flag byte */
  int32_t connectionSide;  /* 0 the parameter is the sink of the connection, 1 its source */
} OutAccessPara;

/* One access (second record of the walks; lst_AccessesGet's record). */
typedef struct OutAccess {
  int32_t accessKind;   /* 1 the accessor reads, 2 it writes */
  int32_t accessorKind; /* 1 a chart parameter, 2 an SFC operand, 4 an operand in an SFC type */
  uint64_t chartId;     /* the chart (or SFC type) holding the accessor */
  union {
    struct { /* a chart parameter */
      char name[513];
      char comment[81];
      int32_t ownerKind;
      char ownerName[23];
      char ownerTypeName[25];
      char path[257];
    } para;
    struct { /* an SFC operand */
      char path[257];
      char sequenceName[23];
      int32_t topologyKind; /* SfcTopoEleKind of the operand's topology element */
      char elementName[20]; /* step or transition name */
      int32_t actionType;
      uint16_t lineNumber;
      int32_t operandPosition;
      LST_MODULE_NAMES
      char valueText[257]; /* accessor kind 4: the assigned value */
    } operand;
  } accessor;
} OutAccess;

/* The parameter of an inter-controller connection end (first record of the IK walk). */
typedef struct OutIkAccessPara {
  OutAccessPara para;
  uint16_t connectionValue1; /* the end's u16 at +177 */
  uint16_t connectionValue2; /* +173 (sink side) or +171 (source side) */
  uint16_t connectionValue3; /* +171 (sink side) or +173 (source side) */
  int32_t typeByte;          /* the parameter type's byte +167 */
  uint64_t chartId;
  char taskText[24];         /* "OB<n>" */
  uint16_t ikValue1;
  float ikValue2;
} OutIkAccessPara;

/* The partner of an inter-controller connection end (second record of the IK walk). */
typedef struct OutIkAccess {
  OutAccess access;
  char cpuPath[264]; /* the partner CPU's path */
} OutIkAccess;

/* A parameter type of an SFC type (first record of the parameter-type walk). */
typedef struct OutAccessParaType {
  char name[513];
  int32_t category;  /* 12 or 11 by the type's kind; an EM parameter type's kind 1..10; else 0 */
  char typeName[25]; /* the owning block type's name */
  int32_t typeByte;  /* the parameter type's byte +167 */
  char emText[52];   /* EM parameter types: the EM parameter type's text */
} OutAccessParaType;

/* Callbacks of the access walks: 0 go on, 1 stop, 2 abort, others refused. */
typedef int (*LstParaAccessCallback)(OutAccessPara* para, OutAccess* access);
typedef int (*LstParaTypeAccessCallback)(OutAccessParaType* paraType, OutAccess* access);
typedef int (*LstIkAccessCallback)(OutIkAccessPara* para, OutIkAccess* access);

/* The parameters of a CPU's charts fed by or feeding a chart parameter: one
   callback per parameter with its partner. RES_NOT_CPU for another object. */
TALVEX_EXTERN_C TALVEX_API TvResult lst_ParasWithJixAccessesTravers(TvObjectId cpu, LstParaAccessCallback callback,
                                                                     TvTransaction t);
/* The parameters of a CPU's charts at an inter-controller connection: one
   callback per connection end; a partner end that is gone gives "???". */
TALVEX_EXTERN_C TALVEX_API TvResult lst_ParasWithJixAccessesIkTravers(TvObjectId cpu, LstIkAccessCallback callback,
                                                                       TvTransaction t);
/* The parameters of a CPU's charts read or written by SFC operands (connected
   to the parameter or to its parameter type): one callback per operand.
   RES_NOT_CPU for another object. */
TALVEX_EXTERN_C TALVEX_API TvResult lst_ParasWithSfcAccessesTravers(TvObjectId cpu, LstParaAccessCallback callback,
                                                                     TvTransaction t);
/* The parameter types of the CPU's SFC types whose equipment-module partner is
   read or written by SFC operands: one callback per operand. */
TALVEX_EXTERN_C TALVEX_API TvResult lst_SfcParaTypesWithSfcAccessesTravers(TvObjectId cpu,
                                                                            LstParaTypeAccessCallback callback,
                                                                            TvTransaction t);
/* The accesses of one global variable, runtime group or SFC chart, one per
   call (MODE_FIRST, then MODE_NEXT): first the parameters that write it, then
   the parameters and SFC operands that it feeds. RES_OK an access delivered,
   RES_LAST_ITEM the last one delivered, RES_NO_ITEM nothing left. */
TALVEX_EXTERN_C TALVEX_API TvResult lst_AccessesGet(int32_t mode, TvObjectId object, OutAccess* out, TvTransaction t);

/* ---- Forcing and instance data ------------------------------------------------------ */

/* A parameter forced through the CPU's active pool DB (lst_ForceParasGet). */
typedef struct OutLstForcePara {
  uint64_t chartId;        /* the chart that holds the owner */
  int32_t chartKind;       /* 1 the owner lies in a Jix chart body, 2 it is an SFC chart body, else 0 */
  char logicalPath[257];   /* logical path of the owner's chart */
  char objectPath[257];    /* object path of the owner's chart body and the body's name */
  char ownerName[23];      /* the block's or the SFC chart's name */
  char ownerComment[257];
  char varPath[514];       /* the parameter's variable path */
  int32_t ownerKind;       /* 0 a block, 6 an SFC chart */
  char paraComment[84];
  int32_t dataType;        /* data-type code of the parameter's type */
  int32_t forceActive;     /* the parameter's attribute "forceActive" (0 when unset) */
  char value[257];         /* its value text, or its data type's default */
  int32_t flagged;         /* 1 when the input is wired (flag byte & 0x97 == 4) */
} OutLstForcePara;

/* An instance DB of the CPU (lst_PO_BlocksAndDBsGet). */
typedef struct OutLstPoBlockDb {
  int32_t ownerKind;       /* 6 a block, 11 an SFC chart body, 0 no owner */
  char typeName[25];       /* the owner's type */
  char ownerName[52];
  char dbName[55];         /* "DB<number>" */
  uint64_t chartId;        /* the chart that holds the owner */
  uint64_t blockTypeId;    /* block owners: the block's type */
  uint64_t resourceId;     /* block owners: the data block the block is mapped to */
  uint8_t typeByte165;
  uint8_t typeByte166;
  uint8_t blockByte198;
  uint8_t dbByte37;
  int32_t loadState;       /* the DB's load state */
  char mcFlag[52];         /* "1" or "0" by the block's attribute "Y5_m_c"; "1" for SFC owners */
  char fbName[52];         /* "FB<number>" of the function block the type is mapped to, else empty */
  char familyName[32];     /* the type's family, empty without one */
} OutLstPoBlockDb;

/* The parameters forced through the active pool DB of a CPU, one per call:
   MODE_FIRST with the CPU, then MODE_NEXT (the CPU given first is kept).
   RES_OK with a parameter, RES_NO_ITEM when none is left (also at once when
   the CPU has no active pool DB); RES_NOT_CPU for another object;
   RES_INVALID_VALUE for MODE_NEXT without a walk. */
TALVEX_EXTERN_C TALVEX_API TvResult lst_ForceParasGet(int32_t mode, TvObjectId cpu, TvObjectId* para,
                                                       OutLstForcePara* out, TvTransaction t);
/* The instance DBs of a CPU with the block or SFC chart each belongs to, one
   per call: MODE_FIRST with the CPU, then MODE_NEXT (the CPU given first is
   kept). RES_OK with a DB, RES_NO_ITEM when none is left; RES_NOT_CPU for
   another object; RES_INVALID_VALUE for MODE_NEXT without a walk. */
TALVEX_EXTERN_C TALVEX_API TvResult lst_PO_BlocksAndDBsGet(int32_t mode, TvObjectId cpu, OutLstPoBlockDb* out,
                                                            TvTransaction t);

#ifdef __cplusplus
#define LST_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)
#define LST_SIZE(type, size) static_assert(sizeof(type) == (size), #type " size")
#else
#define LST_AT(type, field, offset) _Static_assert(offsetof(type, field) == (offset), #type "." #field)
#define LST_SIZE(type, size) _Static_assert(sizeof(type) == (size), #type " size")
#endif

LST_SIZE(ResourceAddress, 20);
LST_AT(ResourceAddress, number, 4);
LST_AT(ResourceAddress, byteOffset, 6);
LST_AT(ResourceAddress, typeCode, 8);
LST_AT(ResourceAddress, bitNumber, 12);
LST_AT(ResourceAddress, qualifier, 16);
LST_AT(OutResource, objectId, 8);
LST_AT(OutResource, body, 16);
LST_AT(OutResource, body.runObject.enableParaName, 39);
LST_AT(OutResource, body.block.path, 33);
LST_AT(OutResource, body.block.typeName, 290);
LST_AT(OutResource, body.block.instanceOwnerName, 315);
LST_AT(OutResource, body.para.ownerIsBlock, 44);
LST_AT(OutResource, body.para.ownerName, 48);
LST_AT(OutResource, body.para.ownerTypeName, 71);
LST_AT(OutResource, body.para.path, 96);
LST_AT(OutResource, body.stepOperand.actionType, 36);
LST_AT(OutResource, body.stepOperand.lineNumber, 40);
LST_AT(OutResource, body.stepOperand.operandPosition, 44);
LST_AT(OutResource, body.stepOperand.path, 48);
LST_AT(OutResource, body.stepOperand.moduleParentName, 305);
LST_AT(OutResource, body.stepOperand.moduleName, 370);
LST_AT(OutResource, body.stepOperand.variableName, 435);
LST_AT(OutResource, body.transitionOperand.lineNumber, 34);
LST_AT(OutResource, body.transitionOperand.operandPosition, 36);
LST_AT(OutResource, body.transitionOperand.path, 40);
LST_AT(OutResource, body.seqOperand.lineNumber, 20);
LST_AT(OutResource, body.seqOperand.operandPosition, 24);
LST_AT(OutResource, body.seqOperand.path, 28);
LST_AT(OutResource, body.triggerOperand.operandPosition, 20);
LST_AT(OutResource, body.triggerOperand.path, 24);
LST_AT(OutResource, address, 500);
LST_SIZE(OutResource, 520);
LST_AT(OutAccessPara, ownerKind, 516);
LST_AT(OutAccessPara, ownerName, 520);
LST_AT(OutAccessPara, ownerTypeName, 543);
LST_AT(OutAccessPara, path, 568);
LST_AT(OutAccessPara, comment, 825);
LST_AT(OutAccessPara, ownerFlag, 908);
LST_AT(OutAccessPara, connectionSide, 912);
LST_SIZE(OutAccessPara, 916);
LST_AT(OutAccess, chartId, 8);
LST_AT(OutAccess, accessor, 16);
LST_AT(OutAccess, accessor.para.comment, 529);
LST_AT(OutAccess, accessor.para.ownerKind, 612);
LST_AT(OutAccess, accessor.para.ownerName, 616);
LST_AT(OutAccess, accessor.para.ownerTypeName, 639);
LST_AT(OutAccess, accessor.para.path, 664);
LST_AT(OutAccess, accessor.operand.sequenceName, 273);
LST_AT(OutAccess, accessor.operand.topologyKind, 296);
LST_AT(OutAccess, accessor.operand.elementName, 300);
LST_AT(OutAccess, accessor.operand.actionType, 320);
LST_AT(OutAccess, accessor.operand.lineNumber, 324);
LST_AT(OutAccess, accessor.operand.operandPosition, 328);
LST_AT(OutAccess, accessor.operand.moduleParentName, 332);
LST_AT(OutAccess, accessor.operand.variableName, 462);
LST_AT(OutAccess, accessor.operand.valueText, 527);
LST_SIZE(OutAccess, 928);
LST_AT(OutIkAccessPara, connectionValue1, 916);
LST_AT(OutIkAccessPara, connectionValue3, 920);
LST_AT(OutIkAccessPara, typeByte, 924);
LST_AT(OutIkAccessPara, chartId, 928);
LST_AT(OutIkAccessPara, taskText, 936);
LST_AT(OutIkAccessPara, ikValue1, 960);
LST_AT(OutIkAccessPara, ikValue2, 964);
LST_SIZE(OutIkAccessPara, 968);
LST_AT(OutIkAccess, cpuPath, 928);
LST_SIZE(OutIkAccess, 1192);
LST_AT(OutAccessParaType, category, 516);
LST_AT(OutAccessParaType, typeName, 520);
LST_AT(OutAccessParaType, typeByte, 548);
LST_AT(OutAccessParaType, emText, 552);
LST_SIZE(OutAccessParaType, 604);
LST_AT(OutLstForcePara, chartKind, 8);
LST_AT(OutLstForcePara, logicalPath, 12);
LST_AT(OutLstForcePara, objectPath, 269);
LST_AT(OutLstForcePara, ownerName, 526);
LST_AT(OutLstForcePara, ownerComment, 549);
LST_AT(OutLstForcePara, varPath, 806);
LST_AT(OutLstForcePara, ownerKind, 1320);
LST_AT(OutLstForcePara, paraComment, 1324);
LST_AT(OutLstForcePara, dataType, 1408);
LST_AT(OutLstForcePara, forceActive, 1412);
LST_AT(OutLstForcePara, value, 1416);
LST_AT(OutLstForcePara, flagged, 1676);
LST_SIZE(OutLstForcePara, 1680);
LST_AT(OutLstPoBlockDb, typeName, 4);
LST_AT(OutLstPoBlockDb, ownerName, 29);
LST_AT(OutLstPoBlockDb, dbName, 81);
LST_AT(OutLstPoBlockDb, chartId, 136);
LST_AT(OutLstPoBlockDb, blockTypeId, 144);
LST_AT(OutLstPoBlockDb, resourceId, 152);
LST_AT(OutLstPoBlockDb, typeByte165, 160);
LST_AT(OutLstPoBlockDb, typeByte166, 161);
LST_AT(OutLstPoBlockDb, blockByte198, 162);
LST_AT(OutLstPoBlockDb, dbByte37, 163);
LST_AT(OutLstPoBlockDb, loadState, 164);
LST_AT(OutLstPoBlockDb, mcFlag, 168);
LST_AT(OutLstPoBlockDb, fbName, 220);
LST_AT(OutLstPoBlockDb, familyName, 272);
LST_SIZE(OutLstPoBlockDb, 304);
