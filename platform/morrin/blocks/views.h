// What the views of a block (its plugs, signals and alarms) ask of the
// server: the walk filters and the block a parameter belongs to.
// (Supplementary attributes: typewrite.h; a global variable's address and
// symbol split: exchange.h.)
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Walk filters: alarm parameters (their parameter type bears the alarm mark,
// ParaTypeRecord byte +118, as srv_AlarmInputsGet reads it); connection ends
// that are not SFC operands (OK_PRIM_EXPR). The plug filters and
// srv_SelectGlobalVars, srv_FilterTextualRefs: exchange.h.
int32_t srv_SelectAlarms(uint16_t t, uint64_t id);
int32_t srv_FilterPrimExprs(uint16_t t, uint64_t id);

// The block (or chart body) a parameter belongs to, through the structures
// it may lie in. RES_NOT_PARA for another object.
uint64_t srv_VarParentIdGet(uint16_t t, uint64_t para, uint64_t* parent);

#ifdef __cplusplus
}
#endif
