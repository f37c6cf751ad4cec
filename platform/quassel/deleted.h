// The object library's answers for a deleted object.
//
// An object that was deleted (its deletion took effect in this database, or
// the undo of its creation did) keeps its kind: tms_ObjectTypeGet answers it
// with success, so a caller's kind check passes and the read that follows
// tells the object is gone. tms_ObjectRead and tms_ObjectWrite answer by kind:
// a parameter TMS_PARA_DELETED, a global variable TMS_GLOBAL_VAR_DELETED, a
// block TMS_BLOCK_DELETED, a task TMS_TASK_DELETED, a scope TMS_SCOPE_DELETED,
// any other object TMS_OBJECT_DELETED. tms_ObjectAvail answers RES_OBJECT_GONE.
// tms_PcLinkParentGet and tms_InverseLinkGet of it answer as its read does
// (an id never made: RES_NOT_FOUND), not "none".
// An id that never named an object (or whose creation was aborted) keeps the
// answers of a missing object: RES_NOT_FOUND everywhere, kind 0.
//
// The kinds are kept for the life of the database in memory; a project
// folder opened again knows only its live objects.
#pragma once

#define TMS_OBJECT_DELETED     0x20190u
#define TMS_PARA_DELETED       0x2019Du
#define TMS_TASK_DELETED       0x201A2u
#define TMS_GLOBAL_VAR_DELETED 0x201A3u
#define TMS_BLOCK_DELETED      0x201A7u
#define TMS_SCOPE_DELETED      0x201B5u

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// tms_ObjectTypeGet of live objects only: a deleted object answers like an
// id never made (RES_NOT_FOUND, kind 0). The chart database server asks
// this: what it keeps and walks are the live objects.
uint64_t tms_LiveObjectTypeGet(uint64_t id, uint16_t* kind);

#ifdef __cplusplus
}
#endif
