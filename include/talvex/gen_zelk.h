/* gen_: central editing (ZELK) of a Y5 program for the generator: the ZELK
   mode the server keeps, the FBs and FCs whose records carry the ZELK flag,
   the instance DBs of an FB and the FCs related to them, the server's
   information on one instance DB, and the bit ranges of a DB that the ZELK
   copy table leaves out. Every list is a caller-owned vector with room for one
   element inline whose buffer comes from the server's memory; each function
   empties it first (count 0, buffer kept) and then appends. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A ZELK-flagged FB of a program, 16 bytes. */
typedef struct ZelkFbEntry {
  uint64_t fbId;       /* +0 */
  uint16_t fbNumber;   /* +8 */
  uint8_t reserved10[6];
} ZelkFbEntry;
TALVEX_STATIC_CHECK(sizeof(ZelkFbEntry) == 16 && offsetof(ZelkFbEntry, fbNumber) == 8, "ZelkFbEntry layout");

/* A ZELK-flagged FC of a program, 16 bytes. */
typedef struct ZelkFcEntry {
  uint64_t fcId;       /* +0 */
  uint16_t fcNumber;   /* +8 */
  uint8_t reserved10[6];
} ZelkFcEntry;
TALVEX_STATIC_CHECK(sizeof(ZelkFcEntry) == 16 && offsetof(ZelkFcEntry, fcNumber) == 8, "ZelkFcEntry layout");

/* An instance DB of an FB, 16 bytes. */
typedef struct ZelkIdbEntry {
  uint64_t dbId;       /* +0 */
  uint16_t dbNumber;   /* +8 */
  uint8_t reserved10[6];
} ZelkIdbEntry;
TALVEX_STATIC_CHECK(sizeof(ZelkIdbEntry) == 16 && offsetof(ZelkIdbEntry, dbNumber) == 8, "ZelkIdbEntry layout");

/* An FC related to the instance DBs of an FB, 16 bytes. */
typedef struct ZelkRelatedFcEntry {
  uint64_t fcId;       /* +0 */
  uint16_t fcNumber;   /* +8: the FC record's number */
  uint8_t reserved10[2];
  int32_t blockCode;   /* +12: the FC record's byte at +78, zero-extended */
} ZelkRelatedFcEntry;
TALVEX_STATIC_CHECK(sizeof(ZelkRelatedFcEntry) == 16 && offsetof(ZelkRelatedFcEntry, fcNumber) == 8 &&
                        offsetof(ZelkRelatedFcEntry, blockCode) == 12,
                    "ZelkRelatedFcEntry layout");

/* One bit range of a DB that the ZELK copy table leaves out, 12 bytes. */
typedef struct ZelkCopyTableEntry {
  int32_t bitAddress;  /* +0: the first bit, counted from bit 0 of byte 0 */
  int32_t bitLength;   /* +4 */
  int32_t ioType;      /* +8: the element's io type; 0 for an element its attribute excludes */
} ZelkCopyTableEntry;
TALVEX_STATIC_CHECK(sizeof(ZelkCopyTableEntry) == 12 && offsetof(ZelkCopyTableEntry, bitLength) == 4 &&
                        offsetof(ZelkCopyTableEntry, ioType) == 8,
                    "ZelkCopyTableEntry layout");

/* The ZELK mode of the program an object belongs to, kept by the server; the
   object goes to the server unchanged. Get sets *mode to 0 first. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5ZELKModeReset(uint64_t object, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5ZELKModeSet(uint64_t object, int32_t mode, uint16_t t);
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5ZELKModeGet(uint64_t object, int32_t* mode, uint16_t t);

/* The server's five values for an instance DB (all set to 0 first), passed on
   unchanged: the DB kind, the DB number, the block instance whose data it
   holds, the listing value of the object the DB names, the FB number of the
   instance's block type. RES_WRONG_KIND for an id that is no Y5 DB. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5IDBInfoGet(uint64_t db, int32_t* dbKind, uint16_t* dbNumber,
                                                     uint64_t* instance, int32_t* listed, uint16_t* fbNumber,
                                                     uint16_t t);

#ifdef __cplusplus
}  /* extern "C" */
#include "DlVector.h"
typedef DlVector<ZelkFbEntry, 1, gl_alloc> ZelkFbVector;
typedef DlVector<ZelkFcEntry, 1, gl_alloc> ZelkFcVector;
typedef DlVector<ZelkIdbEntry, 1, gl_alloc> ZelkIdbVector;
typedef DlVector<ZelkRelatedFcEntry, 1, gl_alloc> ZelkRelatedFcVector;
typedef DlVector<ZelkCopyTableEntry, 1, gl_alloc> ZelkCopyTableVector;

/* The ZELK-flagged FBs (FCs) of the program an object belongs to, in the
   order of their numbers. */
extern "C" TALVEX_API uint64_t gen_Y5ZELKFbsGet(uint64_t object, ZelkFbVector* fbs, uint16_t t);
extern "C" TALVEX_API uint64_t gen_Y5ZELKFcsGet(uint64_t object, ZelkFcVector* fcs, uint16_t t);
/* The instance DBs of an FB's block instances whose DB names an object that
   lists it (its u16 at +776 non-zero). RES_WRONG_KIND for an id that is no FB. */
extern "C" TALVEX_API uint64_t gen_Y5IDBsOfFbGet(uint64_t fb, ZelkIdbVector* dbs, uint16_t t);
/* The FCs the server relates to the instance DBs of an FB's block instances.
   RES_WRONG_KIND for an id that is no FB, and at 20 for a related object that
   is no FC (the entries appended before it stay). */
extern "C" TALVEX_API uint64_t gen_Y5ZELKFCsRelatedToIDBsOfFBGet(uint64_t fb, ZelkRelatedFcVector* fcs, uint16_t t);
/* The bit ranges of a DB's elements that the ZELK copy table leaves out: the
   elements whose parameter carries "tXulNoCopyTableEntry", and those with a
   value of their own (inputs, in/outs and others that are no outputs) whose
   attribute "loaded" is false. Walks the DB with gen_Y5DbElemsGet, so no
   other walk of that reader may run meanwhile. RES_INVALID_VALUE for an id
   that is no Y5 DB. */
extern "C" TALVEX_API uint64_t gen_Y5ZELKCopyTableAddressesToExcludeGet(uint64_t db, ZelkCopyTableVector* entries,
                                                                         uint16_t t);
#endif
