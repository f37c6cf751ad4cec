// The pools of data blocks of SFC types and their instances.
//
// An SFC type mapped onto a Y5 FB (its pool FB) holds its pool entries as
// children of that FB over LK_POOL_FB; an SFC-type instance's Y5 DB is tied
// over ILK_POOL to the instance's pool object, whose children over
// LK_POOL_DB are the instance's entries. Entries of a type and of its
// instances correspond by their index. Pool objects and entries are records
// of kind OK_Y5_DB in the layout of records/pool_entry.h (name +779, DB
// +867, index +875), owned by their parent and not keyed.
#pragma once

#include <stdint.h>

#include <talvex/platform/server.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SRV_POOL_ENTRY_NAME_MAX 24

// The pool object of an SFC-type instance's DB (an OK_Y5_DB): the one tied
// to it over ILK_POOL, made and tied when there is none. Answers 0;
// RES_NOT_Y5_DB for another object; RES_INVALID_VALUE when the DB is tied to
// an object of another kind.
uint64_t srv_SfcInstancePoolGet(uint16_t t, uint64_t instanceDb, uint64_t* pool);

// Pool entries are appended with srv_PoolEntryCreate (<talvex/platform/server.h>).

#ifdef __cplusplus
}
#endif
