// The load objects of a program as the store keeps them, and the number of
// the database that holds an object.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The objects loaded (srv_MappingLoad) since the program's load objects were
// last reset, kept under the program (key kind TMS_KK_LOAD_OBJECT). StateGet
// answers 0 when there are any, TMS_NO_LOAD_OBJECTS (36) when there are none;
// ResetAll drops them. Add registers one object with its program.
// The number of the database that holds an object: a project is the top of a
// database, and the projects of the store are numbered from 1 in the order
// they were made; an object that lies in no project answers 0. RES_NOT_FOUND
// for no object.
#define TMS_KK_LOAD_OBJECT 266
#define TMS_NO_LOAD_OBJECTS 36u
uint64_t tms_LoadObjectsStateGet(uint16_t t, uint64_t program);
uint64_t tms_LoadObjectsResetAll(uint16_t t, uint64_t program);
uint64_t tms_LoadObjectAdd(uint16_t t, uint64_t program, uint64_t object);
uint64_t tms_DatabaseIdGet(uint64_t object, uint16_t* database);

#ifdef __cplusplus
}
#endif
