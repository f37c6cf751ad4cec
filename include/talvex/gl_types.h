/* Exports of the gl_ family: families and the block-type catalogue, type
   checks, deletion and renaming, and the user-defined attributes of objects. */
#pragma once

#include "export.h"
#include "gl_records.h"

#include <stddef.h>

/* The size of the family name gl_FamilyGet writes, in bytes (zero-filled).
   The caller's buffer must hold that many bytes. */
#define GL_FAMILY_NAME_SIZE 52

#ifdef __cplusplus
#define TALVEX_TYPES_CHECK(c, m) static_assert(c, m)
#else
#define TALVEX_TYPES_CHECK(c, m) _Static_assert(c, m)
#endif

/* ---- Records ---------------------------------------------------------------- */

/* A block-type family. hasTypes: 1 when the family holds at least one block
   type that is not a system type. */
typedef struct OutFamily {
  char name[25];    /* 24 characters; byte 24 stays 0 */
  char comment[80]; /* not terminated when it fills the field */
  uint8_t zero[3];
  int32_t hasTypes;
} OutFamily;
TALVEX_TYPES_CHECK(sizeof(OutFamily) == 112, "OutFamily is 112 bytes");
TALVEX_TYPES_CHECK(offsetof(OutFamily, comment) == 25 && offsetof(OutFamily, hasTypes) == 108, "OutFamily layout");

/* A block type as gl_BlockTypesGet reports it. */
typedef struct OutBlockType {
  int32_t typeKind;  /* 1 function block, 2 function */
  char name[25];     /* 24 characters; the next byte stays 0 */
  char comment[80];
  uint8_t zero[3];
  int32_t typeByte446;
  int32_t operatorFlag; /* 1: a function type whose blocks are named "BOP..."; no resource name */
  uint8_t paraTypeLen;  /* the longest input or in/out parameter-type name */
  uint8_t zero2[3];
  int32_t noAuthorObject;    /* 1 when the type has no author object of its own (byte +447 is 0) */
  int32_t fBehaviour;   /* the fail-safe flag of the server's check */
  char resource[12];    /* "FB12", "FC3", "SFB5", "SFC7"; empty when none */
} OutBlockType;
TALVEX_TYPES_CHECK(sizeof(OutBlockType) == 144, "OutBlockType is 144 bytes");
TALVEX_TYPES_CHECK(offsetof(OutBlockType, comment) == 29 && offsetof(OutBlockType, typeByte446) == 112 &&
                       offsetof(OutBlockType, paraTypeLen) == 120 && offsetof(OutBlockType, noAuthorObject) == 124 &&
                       offsetof(OutBlockType, resource) == 132,
                   "OutBlockType layout");

/* The same with the type-body byte (1 for an SFC type) at 4. */
typedef struct OutBlockTypeV6_0 {
  int32_t typeKind;
  int32_t typeBody;
  char name[25];
  char comment[80];
  uint8_t zero[3];
  int32_t typeByte446;
  int32_t operatorFlag;
  uint8_t paraTypeLen;
  uint8_t zero2[3];
  int32_t noAuthorObject;
  int32_t fBehaviour;
  char resource[12];
} OutBlockTypeV6_0;
TALVEX_TYPES_CHECK(sizeof(OutBlockTypeV6_0) == 148, "OutBlockTypeV6_0 is 148 bytes");
TALVEX_TYPES_CHECK(offsetof(OutBlockTypeV6_0, name) == 8 && offsetof(OutBlockTypeV6_0, comment) == 33 &&
                       offsetof(OutBlockTypeV6_0, typeByte446) == 116 && offsetof(OutBlockTypeV6_0, paraTypeLen) == 124 &&
                       offsetof(OutBlockTypeV6_0, fBehaviour) == 132 && offsetof(OutBlockTypeV6_0, resource) == 136,
                   "OutBlockTypeV6_0 layout");

/* The comparison of two SFC types. */
typedef struct OutBlockTypesCompare {
  int32_t sameStamps;     /* 1: both modification stamps and both alarm stamps are equal */
  uint8_t stampA[6];      /* modification stamps */
  uint8_t stampB[6];
  int32_t identical;      /* 1: the server found the types identical */
  uint8_t alarmStampA[6]; /* alarm modification stamps, read only when the stamps are equal */
  uint8_t alarmStampB[6];
} OutBlockTypesCompare;
TALVEX_TYPES_CHECK(sizeof(OutBlockTypesCompare) == 32, "OutBlockTypesCompare is 32 bytes");
TALVEX_TYPES_CHECK(offsetof(OutBlockTypesCompare, stampB) == 10 && offsetof(OutBlockTypesCompare, identical) == 16 &&
                       offsetof(OutBlockTypesCompare, alarmStampA) == 20 &&
                       offsetof(OutBlockTypesCompare, alarmStampB) == 26,
                   "OutBlockTypesCompare layout");

/* One user-defined attribute: a name of at most 24 and a value of at most 254
   characters, each NUL-terminated in its field. */
typedef struct OutUda {
  char name[25];
  char value[255];
} OutUda;
TALVEX_TYPES_CHECK(sizeof(OutUda) == 280, "OutUda is 280 bytes");

/* Selection mask of the V6_0, V6_1 and V8_04 block-type readers: 0 selects
   nothing, 0xFFFF every type; otherwise a type is taken when one of the
   filters of the set bits accepts it. */
#define BTS_OTHER_BODY 0x0001u     /* types with neither a Jix nor an SFC body */
#define BTS_SFC_BODY 0x0002u       /* SFC types */
#define BTS_JIX_BODY 0x0004u       /* V6_0: types with a Jix body; V6_1, V8_04: importable types */
#define BTS_Y5_MACRO 0x0008u       /* Y5 macros */
#define BTS_EM_FUNCTION 0x0010u    /* equipment-module function-block types */
#define BTS_Y5_TAGCOLLECT 0x0020u  /* types carrying the attribute "Y5_tagcollect" */
#define BTS_Y5_CONTACT 0x0040u     /* types carrying the attribute "Y5_contact" */
#define BTS_BATCH_CATEGORY 0x0080u /* types with a batch category */
#define BTS_FAMILY_BATCH 0x0100u   /* V6_1, V8_04: types of the family "BATCH" */

/* ---- Families and the block-type catalogue ------------------------------------ */

/* The families of a CPU's program that hold a block type which is not a system
   type, one per call: RES_OK, RES_LAST_ITEM (the last family), RES_NO_ITEM. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_FamiliesGet(int32_t mode, TvObjectId cpu, OutFamily* record,
                                                   TvObjectId* family, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_FamiliesGet(int32_t mode, TvObjectId cpu, OutFamily* record,
                                                    TvObjectId* family, TvTransaction t);
/* The block types of a container (0: the types of no family; a family; the
   CPU itself: every type), one per call, unfiltered: RES_OK, RES_LAST_TYPE for
   the last, RES_NO_TYPE at the end (cursor 0). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypesGet(int32_t mode, TvObjectId cpu, TvObjectId container,
                                                     OutBlockType* record, TvObjectId* type, TvTransaction t);
/* The same through a selection mask (BTS_...): RES_OK per type, RES_NO_TYPE at
   the end. V8_04 also takes a control module in place of the CPU. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypesGetV6_0(int32_t mode, TvObjectId cpu, TvObjectId container,
                                                         uint16_t mask, OutBlockTypeV6_0* record, TvObjectId* type,
                                                         TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_BlockTypesGetV6_0(int32_t mode, TvObjectId cpu, TvObjectId container,
                                                          uint16_t mask, OutBlockTypeV6_0* record, TvObjectId* type,
                                                          TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypesGetV6_1(int32_t mode, TvObjectId cpu, TvObjectId container,
                                                         uint16_t mask, OutBlockTypeV6_0* record, TvObjectId* type,
                                                         TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypesGetV8_04(int32_t mode, TvObjectId cpuOrModule, TvObjectId container,
                                                          uint16_t mask, OutBlockTypeV6_0* record, TvObjectId* type,
                                                          TvTransaction t);
/* The process objects all blocks of a type need (the type may be given as its
   Y5 resource object). A count above 65535 is refused with RES_INVALID_VALUE. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypePoCountGet(TvObjectId cpu, TvObjectId type, uint16_t* count,
                                                           TvTransaction t);
/* The sum of the process objects over the importable types of the object's
   CPU; a failure of an inner count is reported (RES_CALLEE_FAILED). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UxaBlocksPoCountGet(TvObjectId object, uint16_t* count, TvTransaction t);
/* The block type of a block. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypeGet(TvObjectId block, TvObjectId* type, TvTransaction t);
/* The family of a block type or of a block's type, its name in the first 24
   bytes of name (52 bytes, zero-filled). A type of no family answers 27 with
   family 0. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_FamilyGet(TvObjectId typeOrBlock, TvObjectId* family, char name[GL_FAMILY_NAME_SIZE],
                                                 TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_FamilyGet(TvObjectId typeOrBlock, TvObjectId* family, char name[GL_FAMILY_NAME_SIZE],
                                                  TvTransaction t);
/* Whether the CPU's program holds a block type identical to a description. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypeIdentityCheck(TvObjectId cpu, int32_t description, TvTransaction t);
/* Compares two SFC types (RES_NOT_SUPPORTED for other types). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypesCompare(TvObjectId typeA, TvObjectId typeB,
                                                         OutBlockTypesCompare* record, TvTransaction t);

/* ---- Type checks, deletion and renaming --------------------------------------- */

/* Fail-safe behaviour of an object: flag nonzero when it has it. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_FBehaviourCheck(TvObjectId object, int32_t* flag, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_FBehaviourCheck(TvObjectId object, int32_t* flag, TvTransaction t);
/* The same, block types included. Inside the library: with a live handle it
   neither begins nor ends a transaction; it writes 0 into the flag first; an
   unlisted kind answers success with 0; error id 0 exactly on success. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_FBehaviourCheckV7_1(TvObjectId object, int32_t* flag, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_FBehaviourCheckV7_1(TvObjectId object, int32_t* flag, TvTransaction t);
/* The same for any object; the server decides. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_FBehaviourCheckV8_2(TvObjectId object, int32_t* flag, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_FBehaviourCheckV8_2(TvObjectId object, int32_t* flag, TvTransaction t);
/* Retired: kept in the interface, reads no argument, changes nothing and
   answers RES_OK. Data types are not deleted through this call. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_DataTypeDelete(void);
/* Deletes a block type with its parameter types, keys and family link; 0x1000C
   while blocks of it exist. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypeDelete(TvObjectId type, TvTransaction t);
/* Deletes an operator block type only (RES_NOT_SUPPORTED for others). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BopDelete(TvObjectId type, TvTransaction t);
/* 10 when blocks of the type exist, RES_NO_BLOCK (31) when none. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypeBlockCheck(TvObjectId type, TvTransaction t);
/* The server's renaming run for the CPU of a chart, block type or CPU. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Renaming(TvObjectId object, TvTransaction t);
/* Whether a global variable may be renamed: answer preset to 1. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_RenamingCheck(TvObjectId variable, int32_t* answer, TvTransaction t);

/* ---- User-defined attributes ----------------------------------------------------- */

/* Adds or changes an attribute (a chart means its body): RES_UDA_ADDED for a
   new one, RES_OK for a changed one, 0x1028E when it exists and addOnly is
   set. checkOnly 1: answers as a real update would and keeps nothing. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UdaUpdate(TvObjectId object, int32_t addOnly, const OutUda* attribute,
                                                 TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_UdaUpdateV6_1(int32_t checkOnly, TvObjectId object, int32_t addOnly,
                                                     const OutUda* attribute, TvTransaction t);
/* Reads one attribute by name (name in, value out): 0x1028D when absent. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UdaGet(TvObjectId object, OutUda* attribute, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_UdaGet(TvObjectId object, OutUda* attribute, TvTransaction t);
/* Removes one attribute: 0x1028D when absent (nothing changes). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UdaRemove(TvObjectId object, const char* name, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_UdaRemoveV6_1(int32_t checkOnly, TvObjectId object, const char* name,
                                                     TvTransaction t);
/* The attributes of an object, one per call: RES_OK, RES_LAST_ITEM (the last),
   RES_NO_ITEM. The options are passed to the server. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UdasGet(int32_t mode, TvObjectId object, int32_t option, OutUda* attribute,
                                               TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_UdasGet(int32_t mode, TvObjectId object, int32_t option, OutUda* attribute,
                                                TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_UdasGetV7_1(int32_t mode, TvObjectId object, int32_t option, int32_t option2,
                                                   OutUda* attribute, TvTransaction t);
/* Removes every attribute of an object, after each one passed the removal
   check; a refusal removes nothing. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UdasRemoveAll(TvObjectId object, TvTransaction t);
