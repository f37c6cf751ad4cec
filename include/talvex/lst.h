/* lst_ cross-reference walks for report tools: every controller resource a Y5
   program uses and every access to its parameters, delivered to a callback
   record by record. Records are naturally aligned; every offset below is
   asserted, clients read them by this layout. Texts are zero-terminated: a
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
