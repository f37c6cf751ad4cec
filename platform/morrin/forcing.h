// Forcing of a Y5 program's parameters on the server's side: the active force
// pool DB, load states of compiled objects, the selection of function-block
// variables and the SCD switch of an object.
//
// Where they live: a pool DB is an OK_Y5_DB of the program (y5_db.h, kind 2)
// keyed under the program with KK_Y5_POOL_DB by its number as decimal text;
// its slots are OK_Y5_DB_ELEMENT objects owned by it, keyed under the program
// with KK_Y5_DB_ELEMENT by the same text and marked occupied (+107 = 1); a
// slot that forces a parameter hangs under it over LK_RESOURCE_OWNER
// (srv_ConfigObjectIdGet, types.h).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Filter over the pool DBs: takes a pool DB (kind 2) that is in use (its
// usage state +80 neither 0 nor 3).
int32_t srv_SelectY5ActivePoolDb(uint16_t t, uint64_t id);
// Sets the load state of a compiled object (journaled with the transaction);
// state 1 to 3 (3: to be loaded anew), RES_INVALID_VALUE otherwise.
uint64_t srv_StatesSet(uint16_t t, uint64_t object, int32_t state);
// The load state set last (0 when none).
uint64_t srv_Y5LoadStateGet(uint16_t t, uint64_t object, int32_t* state);
// Filter over parameters: takes a parameter whose root parameter belongs to a
// block of a function-block type (BlockTypeRecord +442 = 1).
int32_t srv_SelectFunctionBlockVars(uint16_t t, uint64_t id);
// The SCD switch of an object (0 or 1; 0 until set).
uint64_t srv_ScdEnabledGet(uint16_t t, uint64_t object, int32_t* enabled);
uint64_t srv_ScdEnabledSet(uint16_t t, uint64_t object, int32_t enabled);

#ifdef __cplusplus
}
#endif
