// Forcing of a Y5 program's parameters on the server's side: the active force
// pool DB, load states of compiled objects, the selection of function-block
// variables and the SCD switch of an object.
//
// The pool DBs and their slots are the program's Y5 DBs of kind 2 and their
// elements (y5.h): a slot that forces a parameter is held by it over
// LK_RESOURCE_OWNER (srv_ConfigObjectIdGet, types.h).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Filter over the pool DBs: takes a pool DB (kind 2) that is in use (its
// usage state +80 neither 0 nor 3).
int32_t srv_SelectY5ActivePoolDb(uint16_t t, uint64_t id);
// The load state set last on an object (srv_StatesSet, core/load_states.h); 0
// while none.
uint64_t srv_Y5LoadStateGet(uint16_t t, uint64_t object, int32_t* state);
// Filter over parameters: takes a parameter whose root parameter belongs to a
// block of a function-block type (BlockTypeRecord +442 = 1).
int32_t srv_SelectFunctionBlockVars(uint16_t t, uint64_t id);
// Filter over parameters: an element whose parameter type qualifies for
// forcing (ParaTypeRecord +171 = 1), of an in/out structure (+167 = 3) that
// is connected (fed by a connection or feeding one).
int32_t srv_SelectForceEnableFlagsOnFbConnectedInOutStruct(uint16_t t, uint64_t id);
// Filter over parameters: a connected STRUCT parameter (data type 43) that is
// an input or an in/out.
int32_t srv_SelectConnectedCastInAndInoutStructVar(uint16_t t, uint64_t id);
// The SCD switch of an object (0 or 1; 0 until set).
uint64_t srv_ScdEnabledGet(uint16_t t, uint64_t object, int32_t* enabled);
uint64_t srv_ScdEnabledSet(uint16_t t, uint64_t object, int32_t enabled);

#ifdef __cplusplus
}
#endif
