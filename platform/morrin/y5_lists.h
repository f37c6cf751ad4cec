// What the report lists ask of the server about a Y5 program: its instance
// DBs, walked with a position the server keeps.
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

#ifdef __cplusplus
}
#endif
