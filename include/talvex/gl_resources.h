/* gl_ resources of the compiled Y5 program: where a variable, an SFC
   operation parameter or a configuration object lives in the controller (data
   block, offset, bit, data type, length), whether the online value belongs to
   the offline program, and the mapping between configuration objects and
   controller blocks. Included by gl.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "gl_records.h"

/* One controller resource of an object (20 bytes), cleared by every reader.
   kind 0: no resource; 1..3 resource kinds of a global variable (number,
   dataType, length, aux); 4 an address inside a data block (number, dataType,
   length, offset, bit); 5 and 6 number, dataType, length; 7..12 number only. */
typedef struct OutY5Resrc {
  int32_t kind;      /* +0 */
  uint16_t number;   /* +4 data block number */
  int32_t dataType;  /* +8 data type code */
  uint8_t length;    /* +12 length in bytes, 0 for a single bit */
  uint8_t aux;       /* +13 */
  uint16_t offset;   /* +14 byte offset inside the data block */
  uint8_t bit;       /* +16 bit inside that byte */
} OutY5Resrc;

/* A data-block address copied from six consecutive mapping fields (16 bytes). */
typedef struct Y5MappedAddress {
  uint16_t number1;  /* +0 */
  uint16_t number2;  /* +2 */
  uint32_t dataType; /* +4 */
  uint8_t length;    /* +8 */
  uint16_t offset;   /* +10 */
  uint8_t bit;       /* +12 */
} Y5MappedAddress;

/* What a configuration object was mapped to: the payload by mapping kind
   (24 bytes; fields marked gap stay 0). */
typedef union Y5MappingPayload {
  struct { uint16_t number16; uint16_t number22; } program;                 /* kind 0 */
  struct { uint32_t number16; uint16_t number20; uint16_t number88; uint16_t number72; } blockType; /* 2, 3 */
  struct { uint32_t number16; uint8_t byte20; uint16_t word22; uint8_t byte24; } paraType; /* 4..6, 26, 42 */
  struct {                                                                  /* kind 7, by area code */
    int32_t area;     /* +0 0..12 */
    uint16_t word1;   /* +4 areas 1..12 */
    uint32_t word2;   /* +8 areas 1..6 */
    uint8_t byte1;    /* +12 areas 1..6 (area 4: plus 2 for type 64) */
    uint8_t byte2;    /* +13 areas 1..3 */
    uint16_t word3;   /* +14 area 4 */
    uint8_t byte3;    /* +16 area 4 */
  } globalVar;
  struct { uint16_t number16; uint16_t number32; Y5MappedAddress address; } task;     /* kind 8 */
  struct { uint16_t number16; uint16_t gap; Y5MappedAddress address; } group;         /* kind 9 */
  struct { uint16_t number16; } block;                                                 /* kind 11 */
  struct { uint32_t number16; uint16_t number20; uint16_t gap; Y5MappedAddress address; } blockPara; /* 13..15, 44 */
  struct { Y5MappedAddress address; } para;             /* 27..29, 38..40, 43 */
  struct { uint16_t number20; uint16_t number32; uint16_t number68; uint16_t number48; Y5MappedAddress address; } sfcBody; /* 17 */
  struct { Y5MappedAddress address; } primExpr;         /* kind 24 */
  struct { uint16_t number16; } sequence;               /* kind 41 */
} Y5MappingPayload;

typedef struct OutY5MappingObject {
  int32_t found;             /* +0 the mapped flag; 0: nothing else is set */
  int32_t kind;              /* +4 mapping kind */
  Y5MappingPayload payload;  /* +8 */
} OutY5MappingObject;

/* The longer record: a block (kind 11) also lists the numbers of its
   per-sequence data blocks (at most 32). */
#define Y5_MAPPING_NUMBERS_MAX 32
typedef struct OutY5MappingObjectV6_0 {
  int32_t found;  /* +0 */
  int32_t kind;   /* +4 */
  union {
    Y5MappingPayload payload;                                                        /* +8 */
    struct { uint16_t number16; uint16_t count; uint16_t numbers[Y5_MAPPING_NUMBERS_MAX]; } block; /* kind 11 */
  } u;
} OutY5MappingObjectV6_0;

/* A used runtime task of a Y5 CPU with what the controller access library
   reports about its OB (28 bytes, cleared by every call). A value is written
   only when its flag is 1. */
typedef struct OutTaskAttr {
  uint16_t obNumber;          /* +0 the task's OB number */
  uint16_t offlineResource16; /* +2 first value of the offline task resources */
  uint32_t blockRefValue;     /* +4 first value of the OB's block reference data */
  int32_t blockRefValid;      /* +8 1: reference data built and complete */
  uint32_t offlineResource32; /* +12 second value of the offline task resources */
  int32_t offlineValid;       /* +16 1: offline task resources read */
  uint32_t onlineResource32;  /* +20 second value of the online task resources */
  int32_t onlineValid;        /* +24 1: online task resources read */
} OutTaskAttr;

#ifdef __cplusplus
#define TV_RES_ASSERT(c, m) static_assert(c, m)
#else
#define TV_RES_ASSERT(c, m) _Static_assert(c, m)
#endif
TV_RES_ASSERT(sizeof(OutY5Resrc) == 20, "OutY5Resrc");
TV_RES_ASSERT(offsetof(OutY5Resrc, dataType) == 8, "OutY5Resrc.dataType");
TV_RES_ASSERT(offsetof(OutY5Resrc, length) == 12, "OutY5Resrc.length");
TV_RES_ASSERT(offsetof(OutY5Resrc, offset) == 14, "OutY5Resrc.offset");
TV_RES_ASSERT(offsetof(OutY5Resrc, bit) == 16, "OutY5Resrc.bit");
TV_RES_ASSERT(sizeof(Y5MappedAddress) == 16, "Y5MappedAddress");
TV_RES_ASSERT(offsetof(Y5MappedAddress, dataType) == 4, "Y5MappedAddress.dataType");
TV_RES_ASSERT(offsetof(Y5MappedAddress, length) == 8, "Y5MappedAddress.length");
TV_RES_ASSERT(offsetof(Y5MappedAddress, offset) == 10, "Y5MappedAddress.offset");
TV_RES_ASSERT(offsetof(Y5MappedAddress, bit) == 12, "Y5MappedAddress.bit");
TV_RES_ASSERT(sizeof(Y5MappingPayload) == 24, "Y5MappingPayload");
TV_RES_ASSERT(offsetof(Y5MappingPayload, globalVar.word2) == 8, "globalVar.word2");
TV_RES_ASSERT(offsetof(Y5MappingPayload, globalVar.byte2) == 13, "globalVar.byte2");
TV_RES_ASSERT(offsetof(Y5MappingPayload, globalVar.word3) == 14, "globalVar.word3");
TV_RES_ASSERT(offsetof(Y5MappingPayload, globalVar.byte3) == 16, "globalVar.byte3");
TV_RES_ASSERT(offsetof(Y5MappingPayload, paraType.word22) == 6, "paraType.word22");
TV_RES_ASSERT(offsetof(Y5MappingPayload, paraType.byte24) == 8, "paraType.byte24");
TV_RES_ASSERT(offsetof(Y5MappingPayload, task.address) == 4, "task.address");
TV_RES_ASSERT(offsetof(Y5MappingPayload, blockPara.address) == 8, "blockPara.address");
TV_RES_ASSERT(offsetof(Y5MappingPayload, sfcBody.address) == 8, "sfcBody.address");
TV_RES_ASSERT(sizeof(OutY5MappingObject) == 32, "OutY5MappingObject");
TV_RES_ASSERT(offsetof(OutY5MappingObject, payload) == 8, "OutY5MappingObject.payload");
TV_RES_ASSERT(offsetof(OutY5MappingObjectV6_0, u.block.numbers) == 12, "OutY5MappingObjectV6_0 numbers");
TV_RES_ASSERT(sizeof(OutY5MappingObjectV6_0) == 76, "OutY5MappingObjectV6_0");
TV_RES_ASSERT(sizeof(OutTaskAttr) == 28, "OutTaskAttr");
TV_RES_ASSERT(offsetof(OutTaskAttr, offlineResource16) == 2, "OutTaskAttr.offlineResource16");
TV_RES_ASSERT(offsetof(OutTaskAttr, blockRefValue) == 4, "OutTaskAttr.blockRefValue");
TV_RES_ASSERT(offsetof(OutTaskAttr, blockRefValid) == 8, "OutTaskAttr.blockRefValid");
TV_RES_ASSERT(offsetof(OutTaskAttr, offlineResource32) == 12, "OutTaskAttr.offlineResource32");
TV_RES_ASSERT(offsetof(OutTaskAttr, offlineValid) == 16, "OutTaskAttr.offlineValid");
TV_RES_ASSERT(offsetof(OutTaskAttr, onlineResource32) == 20, "OutTaskAttr.onlineResource32");
TV_RES_ASSERT(offsetof(OutTaskAttr, onlineValid) == 24, "OutTaskAttr.onlineValid");
#undef TV_RES_ASSERT

/* Where a variable lives in the controller: a parameter, operand, runtime
   task, global variable, runtime group, inter-controller connection end or an
   SFC chart. additional gets the server's additional value. A parameter fed by
   a textual reference (data type 35) reports the variable the reference names. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5VarResrcGet(TvObjectId object, OutY5Resrc* resource, int32_t* additional,
                                                     TvTransaction t);
/* state 1 when the online value belongs to the offline program (the resource
   is loaded and unchanged since loading), 0 when not. block: 0 or the block
   through which a parameter type or an operand of a type is resolved. The
   code 99 (no resource, state 0) commits like success. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5OnlineOfflineStateGet(TvObjectId object, TvObjectId block, int32_t* state,
                                                               TvTransaction t);
/* The same for every controller family: state 1 outside the Y5 families. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_OnlineOfflineStateGet(TvObjectId object, TvObjectId block, int32_t* state,
                                                             TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_OnlineOfflineStateGet(TvObjectId object, TvObjectId block, int32_t* state,
                                                              TvTransaction t);

/* What a configuration object was mapped to in the controller (found 0: no
   mapping, the record stays zero). A CPU answers for its program, an SFC
   chart for its body. The V6_0 record also takes the I/O code 4, parameters of
   an SFC body's interface, sequences and a block's list of numbers. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5MappingObjectsOfConfigObjectGet(TvObjectId object, OutY5MappingObject* mapping,
                                                                         TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_Y5MappingObjectsOfConfigObjectGet(TvObjectId object, OutY5MappingObject* mapping,
                                                                          TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5MappingObjectsOfConfigObjectGetV6_0(TvObjectId object,
                                                                             OutY5MappingObjectV6_0* mapping,
                                                                             TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_Y5MappingObjectsOfConfigObjectGetV6_0(TvObjectId object,
                                                                              OutY5MappingObjectV6_0* mapping,
                                                                              TvTransaction t);
/* The configuration object a controller block (the server's block kind code
   and its number) was made from, in the program of object's CPU (object: the
   CPU or any object of it). A chart body or program answers its chart or CPU.
   No such block: code 21, committed, configObject 0. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5ConfigObjectIdGet(TvObjectId object, int32_t blockKind, uint16_t blockNumber,
                                                           TvObjectId* configObject, TvTransaction t);
/* The host descriptor of the controller resource of object's CPU and what
   that resource's offline program holds: its OBs, FCs, FBs, SFBs, SFCs, DBs
   other than pool DBs, pool DBs and DB elements. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5ResourceOfflineContainersGet(TvObjectId object, OD* resource,
                                                                      uint32_t* obCount, uint32_t* fcCount,
                                                                      uint32_t* fbCount, uint32_t* sfbCount,
                                                                      uint32_t* sfcCount, uint32_t* dbCount,
                                                                      uint32_t* poolDbCount, uint32_t* elementCount,
                                                                      TvTransaction t);

/* Where an operation parameter (a row of the operation-parameter table of the
   SFC's data version) of an SFC element lives in the SFC's data block. object:
   a chart, step, transition, comparison or boolean expression (the newer form
   also a step sequence, block, named sequence or trigger); instance: 0 or a
   block of an SFC type through which a sequence's data block is found. No
   mapping of the SFC: RES_OK with kind 0. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5SfcResrcGet(TvObjectId object, int32_t row, OutY5Resrc* resource,
                                                     TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5SfcResrcGetV6_0(TvObjectId object, TvObjectId instance, int32_t row,
                                                         OutY5Resrc* resource, TvTransaction t);

/* The used runtime tasks of a Y5 CPU (tasks that run something), one per
   call, with the OB number of each and what the controller access library
   reports about the OB: offline task resources, block reference data, online
   task resources. MODE_FIRST starts over cpu (and opens the offline program
   and the online module as far as the library allows); any other mode
   continues and ignores cpu. RES_OK: a task and more follow; RES_LAST_TASK:
   the last one; RES_NO_TASK: none left. The call that ends the walk or fails
   closes the program and the module again. gld_: light read, a walk of its
   own. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Y5TaskAttrGet(int32_t mode, TvObjectId cpu, OutTaskAttr* out, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_Y5TaskAttrGet(int32_t mode, TvObjectId cpu, OutTaskAttr* out, TvTransaction t);
