/* gen_: what a Y5 program holds, as the external code generator reads it:
   the count of a full generation, blocks by code and number, the FB of an
   instance DB, one DB's description, the system and user FCs, the OBs, the
   object a generated block was made for, the place of a named parameter, the
   blocks that match a selection, the types of a pool DB, the descriptions of
   generated blocks and the external-resource records of parameters. Plain C,
   usable from C and C++. Every record is zeroed over its whole size before it
   is filled. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "gen.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Block population and ids ----------------------------------------------------- */

/* The kind of a Y5 block as the generator names it (Y5BlockTypeCode). */
enum {
  Y5_BLOCK_DB = 0,
  Y5_BLOCK_FB = 1,
  Y5_BLOCK_FC = 2,
  Y5_BLOCK_SFB = 3,
  Y5_BLOCK_SFC = 4,
  Y5_BLOCK_OB = 5
};

/* A reference to a Y5 block (16 bytes): its code, number and id (0: not
   given). */
typedef struct Y5BlockRef {
  int32_t code;      /* +0: Y5BlockTypeCode */
  uint16_t number;   /* +4 */
  uint8_t reserved6[2];
  uint64_t id;       /* +8 */
} Y5BlockRef;
TALVEX_STATIC_CHECK(sizeof(Y5BlockRef) == 16 && offsetof(Y5BlockRef, number) == 4 && offsetof(Y5BlockRef, id) == 8,
                    "Y5BlockRef layout");

/* The objects a full generation hands over: the run-sequence objects of the
   program and its DBs (chain DBs and deleted DBs left out). Selectors 0 and 1
   count; any other selector leaves *count as it was. */
TALVEX_API uint64_t gen_Y5ObjectsCount(uint64_t cpu, int32_t selector, int32_t* count, uint16_t t);
/* The id of the block of a code and number in the program of the container
   (a chart, a CPU or any object of a CPU); 21 when there is no such block. */
TALVEX_API uint64_t gen_Y5BlockIdGet(uint64_t object, int32_t code, uint16_t number, uint64_t* block, uint16_t t);
/* The FB (id and number) of an instance DB, given by id or (db 0) by number
   in the program of object; 21 when the DB has none. */
TALVEX_API uint64_t gen_Y5FbOfInstanceDbGet(uint64_t db, uint64_t object, uint16_t dbNumber, uint64_t* fb,
                                            uint16_t* fbNumber, uint16_t t);
/* The description of one DB given by id or by number (the id is written
   back); a number without DB gives dbKind 3 and id 0. */
TALVEX_API uint64_t gen_Y5DbInfoGet(uint64_t object, Y5BlockRef* db, OutY5DbInfo* info, uint16_t t);
/* The system FC with the highest key of the program (the last one the
   selection delivers); a zero reference when there is none. */
TALVEX_API uint64_t gen_Y5SystemFcMaxGet(uint64_t cpu, Y5BlockRef* fc, uint16_t t);
/* The system FCs (numbers inside the program's system FC area) and the user
   FCs (outside it) one per call: RES_OK, RES_LAST_DEPENDENCY with the last,
   RES_NO_DEPENDENCY when there is none (more). */
TALVEX_API uint64_t gen_Y5SystemFcsGet(int32_t mode, uint64_t cpu, Y5BlockRef* fc, uint16_t t);
TALVEX_API uint64_t gen_Y5UserFcsGet(int32_t mode, uint64_t cpu, Y5BlockRef* fc, uint16_t t);
/* The object a generated block (kinds 42 to 52) was made for; a chart body
   or program is answered as its chart or CPU. */
TALVEX_API uint64_t gen_Y5ConfigObjectIdGet(uint64_t object, uint64_t* config, uint16_t t);
/* Where a named parameter of a chart, block type, block or SFC body lives:
   the instance DB's number, data type, size, byte offset and bit; 21 when it
   does not exist. A name longer than 256 characters is refused. */
TALVEX_API uint64_t gen_Y5ParaOffsetGet(uint64_t object, const char* name, uint16_t* dbNumber, int32_t* dataType,
                                        uint8_t* size, uint16_t* byteOffset, uint8_t* bit, uint16_t t);
/* The parameter type behind the first occupied element of a pool DB, and the
   data type of a pool DB. */
TALVEX_API uint64_t gen_Y5ParaTypeIdForPoolDBGet(uint64_t db, uint64_t* paraType, uint16_t t);
TALVEX_API uint64_t gen_Y5DataTypeIdForPoolDBGet(uint64_t db, uint64_t* dataType, uint16_t t);
/* The OBs of the program's tasks one per call (RES_OK, RES_LAST_DEPENDENCY,
   RES_NO_DEPENDENCY). */
TALVEX_API uint64_t gen_Y5OBsGet(int32_t mode, uint64_t cpu, Y5BlockRef* ob, uint16_t t);
/* The run-sequence record of an object under its configuration object. */
TALVEX_API uint64_t gen_Y5MappingObjectsOfConfigObjectGet(uint64_t config, uint64_t object, OutRunSeqElement* record,
                                                          uint16_t t);

/* What gen_Y5BlocksGet selects (52 bytes): the author of an FB's or FC's
   owner, the block's origin code and, for DBs, the DB kind (kinds 4 to 15
   are taken as well). */
typedef struct Y5BlockSelection {
  char author[44];    /* +0: zero-terminated */
  int32_t origin;     /* +44 */
  int32_t dbKind;     /* +48 */
} Y5BlockSelection;
TALVEX_STATIC_CHECK(sizeof(Y5BlockSelection) == 52 && offsetof(Y5BlockSelection, origin) == 44 &&
                        offsetof(Y5BlockSelection, dbKind) == 48,
                    "Y5BlockSelection layout");
/* The next DB, FB or FC (codes 0, 1, 2) of the program that matches the
   selection: its number; RES_NO_ITEM when there is none (more). Codes 3 to 5
   are not supported. */
TALVEX_API uint64_t gen_Y5BlocksGet(int32_t mode, uint64_t cpu, int32_t code, const Y5BlockSelection* selection,
                                    uint16_t* number, uint16_t t);

/* ---- Resource and block attribute records ----------------------------------------- */

/* The description of one generated block (296 bytes). */
typedef struct OutY5ResrcAttr {
  int32_t obMode;           /* +0: OB only: the OB's mode byte */
  int32_t emptyTask;        /* +4: 1 when the task the block was made for runs nothing */
  uint8_t stamp[6];         /* +8: the block's time stamp */
  uint8_t stampAgain[6];    /* +14: the same stamp */
  uint16_t number;          /* +20 */
  char name[258];           /* +22: zero-terminated; empty without configuration object */
  int32_t code;             /* +280: Y5BlockTypeCode */
  uint16_t ownerNumber;     /* +284: DB only: FB or SFB number of an instance DB's type; 300 for an SFC chart's DB */
  uint8_t reserved286[2];
  int32_t origin;           /* +288: origin byte of the block's record; 2 for SFCs and SFBs */
  int32_t blockCode;        /* +292: what kind of generated block it is */
} OutY5ResrcAttr;
TALVEX_STATIC_CHECK(sizeof(OutY5ResrcAttr) == 296 && offsetof(OutY5ResrcAttr, stamp) == 8 &&
                        offsetof(OutY5ResrcAttr, stampAgain) == 14 && offsetof(OutY5ResrcAttr, number) == 20 &&
                        offsetof(OutY5ResrcAttr, name) == 22 && offsetof(OutY5ResrcAttr, code) == 280 &&
                        offsetof(OutY5ResrcAttr, ownerNumber) == 284 && offsetof(OutY5ResrcAttr, origin) == 288 &&
                        offsetof(OutY5ResrcAttr, blockCode) == 292,
                    "OutY5ResrcAttr layout");

/* The server's external-resource record of one parameter (928 bytes). */
typedef struct OutY5ExtResrc {
  uint32_t words[2];        /* +0 */
  int32_t ioKind;           /* +8 */
  char name[24];            /* +12 */
  uint8_t reserved36[4];
  int32_t dataType;         /* +40 */
  uint16_t length;          /* +44 */
  uint8_t reserved46[2];
  int32_t value48;          /* +48 */
  int32_t value52;          /* +52 */
  int32_t resourceFlag;     /* +56 */
  OutY5Resource resource;   /* +60 */
  int32_t value924;         /* +924 */
} OutY5ExtResrc;
TALVEX_STATIC_CHECK(sizeof(OutY5ExtResrc) == 928 && offsetof(OutY5ExtResrc, ioKind) == 8 &&
                        offsetof(OutY5ExtResrc, name) == 12 && offsetof(OutY5ExtResrc, dataType) == 40 &&
                        offsetof(OutY5ExtResrc, length) == 44 && offsetof(OutY5ExtResrc, resourceFlag) == 56 &&
                        offsetof(OutY5ExtResrc, resource) == 60 && offsetof(OutY5ExtResrc, value924) == 924,
                    "OutY5ExtResrc layout");

/* The description of a block given by id (OB, FC, FB, SFC, SFB or DB of kind
   0 to 2), or by CPU, code (0 DB, 1 FB, 2 FC, 5 OB) and number (21 when there
   is no such block). */
TALVEX_API uint64_t gen_Y5ResrcAttrGet(uint64_t block, OutY5ResrcAttr* attr, uint16_t t);
TALVEX_API uint64_t gen_Y5BlockAttrGet(uint64_t cpu, int32_t code, uint16_t number, OutY5ResrcAttr* attr, uint16_t t);
/* The FC number the mapping of an object's configuration object holds;
   written only when there is a configuration object. */
TALVEX_API uint64_t gen_Y5TaskFCNumberGet(uint64_t object, uint64_t unused, uint16_t* fcNumber, uint16_t t);
/* The external-resource records of the parameters of a block or of an SFC
   chart's body one per call (RES_OK, RES_LAST_ITEM, RES_NO_ITEM), and of one
   element of an object. */
TALVEX_API uint64_t gen_Y5ExtResrcsGet(int32_t mode, uint64_t object, OutY5ExtResrc* record, uint16_t t);
TALVEX_API uint64_t gen_Y5ExtResrcsGetV7_1(uint64_t object, uint64_t element, OutY5ExtResrc* record, uint16_t t);

#ifdef __cplusplus
}
#endif
