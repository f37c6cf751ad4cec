// What the report lists ask of the server: the instance DBs of a Y5 program,
// walked with a position the server keeps; the SFC charts of the selection
// CPU; the reference-list state of a block type.
#pragma once

#include <stdint.h>

#include <quassel.h>

#ifdef __cplusplus
extern "C" {
#endif

// Filter over Y5 DBs: takes an instance DB (OK_Y5_DB of DB kind 0, the DB of
// a block's or an SFC chart's data), whether or not an owner holds it.
int32_t srv_SelectY5InstanceDbs(uint16_t t, uint64_t id);

// Walks the compiled objects of a program that it keys by number (its DBs,
// then its FBs, then its FCs, each kind in number order) and delivers those
// the filter takes, one per call. MODE_FIRST starts a walk over the program
// and filter given; MODE_NEXT goes on from the position the server keeps
// (the program and filter given then are those of the walk; another program
// is RES_INVALID_VALUE). 0 with an object; RES_NO_ITEM (36) when none is
// left; RES_WRONG_KIND when the container is no program; RES_INVALID_VALUE
// for MODE_NEXT without a walk; a filter's or the store's failure as it is.
uint64_t srv_ObjectsGetAllWithFilter(uint16_t t, int32_t mode, uint64_t program, TmsFilter filter, uint64_t* id);

// Filter over charts: takes an SFC chart (real or not) of the selection CPU
// (srv_SetCpuForSelection, filters.h).
int32_t srv_SelectSfcsFromCpu(uint16_t t, uint64_t id);

// The reference list of a block type: the blocks that use it (its
// KK_BLOCK_OF_TYPE keys). info 1 while blocks of the type exist, 0 when none
// does. SRV_NO_REFLIST when the type is mapped to no controller resource (it
// keeps no list); RES_NOT_BLOCK_TYPE for another object.
#define SRV_NO_REFLIST 61u
uint64_t srv_BlockTypeReflistInfoGet(uint16_t t, uint64_t blockType, int32_t* info);

#ifdef __cplusplus
}
#endif
