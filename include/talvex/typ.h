/* Exports of the typ_ family: controller block types described by a code
   generator as a type-interface list, compared with the stored type, created
   and updated so that every block of the type follows.

   A type-interface list is a singly linked list of fixed-size entries owned by
   the caller: one header entry (the type), then its parameters in order (a
   structure, data type 43, is followed by its members and closed by an entry of
   data type 44), user-defined attributes, task entries and stamp and version
   entries. The functions read the list and leave it as it is, except that the
   identity checks trim task names in place. A list is walked at most
   TYP_LIST_MAX entries far: a longer (or cyclic) chain is refused with
   RES_INVALID_VALUE. */
#pragma once

#include "export.h"
#include "gl_types.h"
#include "messages.h"
#include "modes.h"

#include <stddef.h>
#include <stdint.h>

/* Entry kinds (field kind of every entry): TypeEntryKind of modes.h. A UDA
   entry (TEK_UDA) keeps a user-defined attribute: name (24) at +4, value
   (254) at +29; a stamp entry 6 bytes at +4; a task entry a task name (22) at
   +4; a version entry 6 characters at +4. Kinds 7 and 8 are refused by the
   updates; kinds outside 1..11 by every function. */

/* Entries of one list at most (parameters, members, attributes, tasks). */
#define TYP_LIST_MAX 65536
/* A UDA entry (kind 9) keeps its value in the 255 bytes from this offset, over
   the fields that follow the name. */
#define TYP_UDA_VALUE_OFFSET 29
#define TYP_UDA_VALUE_MAX 254

#if defined(__cplusplus)
#define TYP_CHECK(c, m) static_assert(c, m)
#else
#define TYP_CHECK(c, m) _Static_assert(c, m)
#endif

#pragma pack(push, 4)

/* Header part of a Y5 entry (both Y5 layouts), from +116. */
typedef struct TypeEntryY5Header {
  char text8[9];      /* +116 */
  char text40[41];    /* +125 */
  uint8_t pad0[2];
  int32_t resKind;    /* +168: 1 "FB", 2 "FC", 3 "SFB", 4 "SFC" */
  uint16_t resNumber; /* +172 */
  uint8_t pad1[2];
  int32_t typeMc;     /* +176: the type attribute "Y5_m_c" */
  int32_t flag446;    /* +180 */
  uint8_t pair[2];    /* +184: compared when flag446 is 1 */
  uint8_t pad2[2];
  int32_t operatorFlag; /* +188 */
  int32_t flag444;      /* +192 */
  int32_t flag465;      /* +196 */
  uint8_t pad3[9];
  uint8_t poPerInstance; /* +209 */
} TypeEntryY5Header;

/* Parameter part of a 440-byte Y5 entry, from +116. */
typedef struct TypeEntryY5Para {
  uint8_t pad0[28];
  uint8_t mc;          /* +144: "Y5_m_c" */
  uint8_t pad1[3];
  uint8_t flag173;     /* +148 */
  uint8_t pad2[3];
  uint8_t flag176;     /* +152 */
  uint8_t pad3[3];
  uint8_t dynamic;     /* +156: "Y5_dynamic" */
  uint8_t pad4[3];
  uint16_t address;    /* +160 */
  uint8_t bit;         /* +162 */
  uint8_t pad5;
  uint16_t subType;    /* +164 */
  char value[256];     /* +166: controller notation; data type 64: first byte the sub-type */
  uint8_t pad6[2];
} TypeEntryY5Para;

/* One entry of a Y5 list (440 bytes plus the native width of next). */
typedef struct TypeInterfaceEntry {
  int32_t kind;       /* +0: TypeEntryKind */
  char name[25];      /* +4 */
  char comment[81];   /* +29 */
  uint8_t pad0[2];
  int32_t dataType;   /* +112: header: compared with the type's byte +447 */
  union {             /* +116 */
    TypeEntryY5Header header;
    TypeEntryY5Para para;
  } u;
  int32_t flag170;    /* +424 */
  int32_t flag171;    /* +428 */
  int32_t flag118;    /* +432: on a function block's input, non-zero marks a fail-safe input */
  struct TypeInterfaceEntry* next; /* +436 */
} TypeInterfaceEntry;

/* Parameter part of a V8_1 entry, from +116. */
typedef struct TypeEntryV81Para {
  uint8_t pad0[26];
  uint16_t address;   /* +142 */
  uint8_t bit;        /* +144 */
  uint8_t pad1;
  uint16_t subType;   /* +146 */
  char value[256];    /* +148 */
  uint8_t pad2[8];
} TypeEntryV81Para;

/* One entry of a V8_1 list (452 bytes plus the native width of next). */
typedef struct TypeInterfaceEntryV8_1 {
  int32_t kind;
  char name[25];
  char comment[81];
  uint8_t pad0[2];
  int32_t dataType;   /* +112 */
  union {             /* +116 */
    TypeEntryY5Header header;
    TypeEntryV81Para para;
  } u;
  int32_t mc;         /* +412 */
  int32_t flag173;    /* +416 */
  int32_t flag176;    /* +420 */
  int32_t dynamic;    /* +424 */
  int32_t jump;       /* +428: low byte of "BLK_Jump" */
  int32_t opLevel;    /* +432 */
  int32_t flag170;    /* +436 */
  int32_t flag171;    /* +440 */
  int32_t flag118;    /* +444 */
  struct TypeInterfaceEntryV8_1* next; /* +448 */
} TypeInterfaceEntryV8_1;

typedef struct TypeEntryQ2Header {
  int32_t resKind;    /* +116: 1 or 2, also the type class */
  uint8_t typeMc;     /* +120 */
  uint8_t pad0[3];
  uint8_t flag446;    /* +124 */
  uint8_t pad1[3];
  uint8_t pair[2];    /* +128 */
  uint8_t pad2[2];
  uint8_t operatorFlag; /* +132 */
  uint8_t pad3[3];
  uint8_t flag444;    /* +136 */
  uint8_t pad4[3];
  int32_t flag465;    /* +140 */
} TypeEntryQ2Header;

typedef struct TypeEntryQ2Para {
  uint8_t pad0[28];
  uint8_t mc;         /* +144 */
  uint8_t pad1[3];
  uint8_t flag173;    /* +148 */
  uint8_t pad2[3];
  uint8_t flag176;    /* +152 */
  uint8_t pad3[3];
  uint8_t dynamic;    /* +156 */
  uint8_t pad4[3];
  int32_t address;    /* +160 */
  uint8_t pad5[2];
  char value[256];    /* +166: Q2 notation */
  uint8_t pad6[2];
  uint8_t flag170;    /* +424 */
  uint8_t pad7[3];
  uint8_t flag171;    /* +428 */
  uint8_t pad8[3];
} TypeEntryQ2Para;

/* One entry of a Q2 list (436 bytes plus the native width of next). */
typedef struct Q2TypeInterfaceEntry {
  int32_t kind;
  char name[25];
  char comment[81];
  uint8_t pad0[2];
  int32_t dataType;   /* +112 */
  union {
    TypeEntryQ2Header header;
    TypeEntryQ2Para para;
  } u;
  struct Q2TypeInterfaceEntry* next; /* +432 */
} Q2TypeInterfaceEntry;

#pragma pack(pop)

TYP_CHECK(offsetof(TypeInterfaceEntry, dataType) == 112 && offsetof(TypeInterfaceEntry, flag170) == 424 &&
              offsetof(TypeInterfaceEntry, flag118) == 432 && offsetof(TypeInterfaceEntry, next) == 436 &&
              sizeof(TypeInterfaceEntry) == 436 + sizeof(void*),
          "TypeInterfaceEntry layout");
TYP_CHECK(offsetof(TypeInterfaceEntry, u.header.text40) == 125 && offsetof(TypeInterfaceEntry, u.header.resKind) == 168 &&
              offsetof(TypeInterfaceEntry, u.header.resNumber) == 172 &&
              offsetof(TypeInterfaceEntry, u.header.typeMc) == 176 &&
              offsetof(TypeInterfaceEntry, u.header.pair) == 184 &&
              offsetof(TypeInterfaceEntry, u.header.operatorFlag) == 188 &&
              offsetof(TypeInterfaceEntry, u.header.flag465) == 196 &&
              offsetof(TypeInterfaceEntry, u.header.poPerInstance) == 209,
          "TypeInterfaceEntry header fields");
TYP_CHECK(offsetof(TypeInterfaceEntry, u.para.mc) == 144 && offsetof(TypeInterfaceEntry, u.para.flag173) == 148 &&
              offsetof(TypeInterfaceEntry, u.para.flag176) == 152 &&
              offsetof(TypeInterfaceEntry, u.para.dynamic) == 156 &&
              offsetof(TypeInterfaceEntry, u.para.address) == 160 && offsetof(TypeInterfaceEntry, u.para.bit) == 162 &&
              offsetof(TypeInterfaceEntry, u.para.subType) == 164 &&
              offsetof(TypeInterfaceEntry, u.para.value) == 166,
          "TypeInterfaceEntry parameter fields");
TYP_CHECK(offsetof(TypeInterfaceEntryV8_1, u.para.address) == 142 &&
              offsetof(TypeInterfaceEntryV8_1, u.para.bit) == 144 &&
              offsetof(TypeInterfaceEntryV8_1, u.para.subType) == 146 &&
              offsetof(TypeInterfaceEntryV8_1, u.para.value) == 148 && offsetof(TypeInterfaceEntryV8_1, mc) == 412 &&
              offsetof(TypeInterfaceEntryV8_1, jump) == 428 && offsetof(TypeInterfaceEntryV8_1, flag118) == 444 &&
              offsetof(TypeInterfaceEntryV8_1, next) == 448 && sizeof(TypeInterfaceEntryV8_1) == 448 + sizeof(void*),
          "TypeInterfaceEntryV8_1 layout");
TYP_CHECK(offsetof(Q2TypeInterfaceEntry, u.header.typeMc) == 120 &&
              offsetof(Q2TypeInterfaceEntry, u.header.flag446) == 124 &&
              offsetof(Q2TypeInterfaceEntry, u.header.pair) == 128 &&
              offsetof(Q2TypeInterfaceEntry, u.header.operatorFlag) == 132 &&
              offsetof(Q2TypeInterfaceEntry, u.header.flag444) == 136 &&
              offsetof(Q2TypeInterfaceEntry, u.header.flag465) == 140 &&
              offsetof(Q2TypeInterfaceEntry, u.para.mc) == 144 && offsetof(Q2TypeInterfaceEntry, u.para.address) == 160 &&
              offsetof(Q2TypeInterfaceEntry, u.para.value) == 166 &&
              offsetof(Q2TypeInterfaceEntry, u.para.flag170) == 424 &&
              offsetof(Q2TypeInterfaceEntry, u.para.flag171) == 428 && offsetof(Q2TypeInterfaceEntry, next) == 432 &&
              sizeof(Q2TypeInterfaceEntry) == 432 + sizeof(void*),
          "Q2TypeInterfaceEntry layout");

/* ---- Identity checks ---------------------------------------------------------
   Compare a list with the stored type of the CPU's program: RES_OK,
   RES_TYPE_ATTR_DIFFERS, RES_TYPE_MC_DIFFERS, RES_TYPE_INTERFACE_DIFFERS, or
   RES_TYPE_NOT_FOUND when the program has no type of the header's name. They
   run in a read transaction of their own inside the caller's. V8_1: flags gets
   bit 0 when the type has fail-safe behaviour or a fail-safe input's name
   differs. */
TALVEX_EXTERN_C TALVEX_API TvResult typ_Y5BlockTypeIdentityCheck(TvObjectId cpu, TypeInterfaceEntry* list,
                                                                 TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult typ_Y5BlockTypeIdentityCheckV8_1(TvObjectId cpu, TypeInterfaceEntryV8_1* list,
                                                                     int32_t* flags, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult typ_Y5BlockTypeIdentityCheckV6_0(TvObjectId cpu, TypeInterfaceEntryV8_1* list,
                                                                     TvTransaction t);

/* ---- Creation ------------------------------------------------------------------
   The server creates the type from the list; type gets its id. */
TALVEX_EXTERN_C TALVEX_API TvResult typ_Y5BlockTypeCreate(TvObjectId cpu, OutFamily family, TypeInterfaceEntry* list,
                                                          TvObjectId* type, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult typ_Y5BlockTypeCreateV6_0(TvObjectId cpu, OutFamily family,
                                                              TypeInterfaceEntry* list, TvObjectId* type,
                                                              TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult typ_Q2BlockTypeCreate(TvObjectId cpu, OutFamily family, Q2TypeInterfaceEntry* list,
                                                          TvObjectId* type, TvTransaction t);
/* Structured data types: list is the structure-begin entry of a list (its
   name the data type's name); structType gets the new type's id. */
TALVEX_EXTERN_C TALVEX_API TvResult typ_Y5StructDataTypeCreate(TvObjectId cpu, TypeInterfaceEntry* list,
                                                               TvObjectId* structType, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult typ_Y5StructDataTypeCreateV6_0(TvObjectId cpu, TypeInterfaceEntry* list,
                                                                   TvObjectId* structType, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult typ_Q2StructDataTypeCreate(TvObjectId cpu, Q2TypeInterfaceEntry* list,
                                                               TvObjectId* structType, TvTransaction t);
/* Copies the SFC type source into the program of target (a CPU); skip
   non-zero copies nothing. */
TALVEX_EXTERN_C TALVEX_API TvResult typ_SfcBlockTypeCopy(TvObjectId source, TvObjectId target, int32_t skip,
                                                         int32_t option, TvTransaction t);
/* The loading mode of a Y5 program: flag non-zero sets the normal mode. */
TALVEX_EXTERN_C TALVEX_API TvResult typ_Y5LoadingModeSet(TvObjectId cpu, int32_t flag, TvTransaction t);

/* ---- Updates ---------------------------------------------------------------------
   Bring the stored type named by the header into line with the list and have
   every block of the type follow. Only the family's name is read. type gets
   the type's id; messages (0 on entry) the server's messages about the
   blocks that followed (<talvex/messages.h>: TvMessage entries up to one
   with an empty text, in server memory, which the caller frees with
   _gl_MemoryDeallocate) or 0 when there are none, handed over on success
   only. */
TALVEX_EXTERN_C TALVEX_API TvResult typ_Y5BlockTypeUpdate(TvObjectId cpu, OutFamily family, TypeInterfaceEntry* list,
                                                          TvObjectId* type, intptr_t* messages, TvTransaction t);
/* The Q2 update: inputs and outputs only (an in/out entry gives
   RES_NOT_SUPPORTED); values in the Q2 notation. */
TALVEX_EXTERN_C TALVEX_API TvResult typ_Q2BlockTypeUpdate(TvObjectId cpu, OutFamily family, Q2TypeInterfaceEntry* list,
                                                          TvObjectId* type, intptr_t* messages, TvTransaction t);
/* The server's own update; *type (0 or the type's id) is read first. */
TALVEX_EXTERN_C TALVEX_API TvResult typ_Y5BlockTypeUpdateV6_0(TvObjectId cpu, OutFamily family,
                                                              TypeInterfaceEntry* list, TvObjectId* type,
                                                              intptr_t* messages, TvTransaction t);
