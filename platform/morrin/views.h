// What the views of a block (its plugs, signals and alarms) ask of the
// server: the walk filters, the address and DB split of a global variable, and
// the block a parameter belongs to. (Supplementary attributes: typewrite.h.)
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Walk filters over a block's (or chart body's) parameters. Pins are
// parameters of an input, output or in/out parameter type; srv_SelectAllPlugs
// takes every pin, srv_SelectPlugs the visible ones (as srv_SelectVisibleParas),
// srv_SelectPlugsEdit the visible ones whose value can be set (not a wired
// input). srv_SelectAlarms takes parameters of data type ALARM (71).
#define SRV_DT_ALARM 71
int32_t srv_SelectAllPlugs(uint16_t t, uint64_t id);
int32_t srv_SelectPlugs(uint16_t t, uint64_t id);
int32_t srv_SelectPlugsEdit(uint16_t t, uint64_t id);
int32_t srv_SelectAlarms(uint16_t t, uint64_t id);
// Connection ends: every end but SFC operands (OK_PRIM_EXPR); global
// variables only; every source but a textual reference's connection.
int32_t srv_FilterPrimExprs(uint16_t t, uint64_t id);
int32_t srv_SelectGlobalVars(uint16_t t, uint64_t id);
int32_t srv_FilterTextualRefs(uint16_t t, uint64_t id);

// The address text of a global variable (its attribute "Y5_address") into
// address (50 bytes, NUL-terminated). flag must be 0. SRV_NOT_FOUND (21) when
// it has none.
uint64_t srv_GlobalVarAddressGet(uint16_t t, uint64_t variable, int32_t flag, char* address);
// Splits a symbol "first.second" at its first dot into out
// (SRV_DB_SPLIT_SIZE bytes, zeroed first): the first part at +0 and the second
// at +50 (49 characters each at most), an int32 at +100: 1 when the first part
// is an absolute data-block name ("DB" followed by digits only), 0 for a
// symbolic one. SRV_NOT_FOUND (21) when the symbol holds no dot, a part is
// empty or too long.
#define SRV_DB_SPLIT_SIZE 104
uint64_t srv_GlobalVarNameDbElementExtract(uint16_t t, const char* symbol, void* out);
// The block (or chart body) a parameter belongs to, through the structures
// it may lie in. RES_NOT_PARA for another object.
uint64_t srv_VarParentIdGet(uint16_t t, uint64_t para, uint64_t* parent);

#ifdef __cplusplus
}
#endif
