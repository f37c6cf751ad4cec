// The central editing (ZELK) services of a Y5 program on the server: the
// program's ZELK mode, the information the server keeps on one instance DB,
// the FCs that use the instance DBs of a set of block instances, and named
// Boolean attributes.
#pragma once

#include <stdint.h>

#include "../core/id_vectors.h"  // SrvIdVector1

#ifdef __cplusplus
extern "C" {
#endif

// The ZELK mode of the program an object belongs to (the program itself, its
// CPU or any object srv_ResrcIdFromNeighbourIdGet leads to a program): a byte
// of the program's record, 0 = off; the other values belong to the caller.
// Get sets *mode to 0 first. Set refuses a mode outside 0..255 with
// RES_INVALID_VALUE (nothing changes); Reset sets 0. An object that belongs to
// no program gets srv_ResrcIdFromNeighbourIdGet's answer.
uint64_t srv_Y5ZELKModeGet(uint16_t t, uint64_t object, int32_t* mode);
uint64_t srv_Y5ZELKModeSet(uint16_t t, uint64_t object, int32_t mode);
uint64_t srv_Y5ZELKModeReset(uint16_t t, uint64_t object);

// What the server knows of an instance DB (OK_Y5_DB), every output set to 0
// first: *dbKind the DB kind (Y5DbRecord +77); *dbNumber its number (+78);
// *instance the block instance whose data it holds (its configuration object,
// 0 when it has none or that is no block); *listed the u16 at +776 of the
// object the DB record names at +50 (0 when it names none); *fbNumber the FB
// number of the instance's block type (0 when the type is mapped onto no FB).
// RES_WRONG_KIND for an object that is no Y5 DB; TMS_BAD_ARGUMENT for a null
// output.
uint64_t srv_Y5IDBInfoGet(uint16_t t, uint64_t db, int32_t* dbKind, uint16_t* dbNumber, uint64_t* instance,
                          int32_t* listed, uint16_t* fbNumber);

// The FCs that use the instance DBs of block instances. instances is the
// caller's copy of an id list (SrvIdVector1 layout, core/id_vectors.h) handed over to
// the server: whatever the answer, the server frees its buffer (when it is not
// the inline room) exactly once and leaves it empty at its inline room, so
// the caller frees nothing more. For each instance in order that has an
// instance DB (an OK_Y5_DB child over LK_RESOURCE_OWNER), each task or
// runtime group that runs it (the LK_RUN_SEQ parent of each of its
// run-sequence elements) and each FC mapped onto that task or group (its
// OK_Y5_FC children over LK_RESOURCE_OWNER): the FC is appended to related
// (SrvIdVector1, not emptied), once, in the order first met. An id in
// instances that is no block: RES_WRONG_KIND. TMS_BAD_ARGUMENT for a null
// vector or one whose count does not fit its capacity; RES_NO_MEMORY when
// related cannot grow.
uint64_t srv_Y5ZELKFCsRelatedToIDBsOfFBGet(uint16_t t, void* instances, void* related);

// A named Boolean attribute of an object as srv_AttrBoolSet keeps it
// (instances.h): *value 1 when the attribute's text reads as a non-zero
// number, 0 otherwise and when the object has no such attribute; a parameter
// without the attribute takes its parameter type's. *value is set to 0 first.
// RES_NOT_FOUND for an object that does not exist; TMS_BAD_ARGUMENT for a
// null name or value.
uint64_t srv_AttrBoolGet(uint16_t t, uint64_t object, const char* name, int32_t* value);

#ifdef __cplusplus
}
#endif
