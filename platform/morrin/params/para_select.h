// Parameters selected by name and value, and whether a parameter's value is
// accessed from outside its block.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A text of 257 bytes passed by value.
typedef struct SrvSelectionText {
  char text[257];
} SrvSelectionText;

// Criterion: a parameter name and a value text that
// srv_SelectRealBlocksWithSpecifiedValueForSpecifiedPara compares with. Like
// the selection CPU it is no database content: it stays until the next call.
// RES_INVALID_VALUE for an empty name.
uint64_t srv_SetParaNameAndValueForSelection(uint16_t t, SrvSelectionText name, SrvSelectionText value);
// Takes real blocks (not virtual) having a parameter of the criterion's name
// whose value text, as srv_ParaGet shows it, equals the criterion's value.
// Nothing is taken while no criterion is set.
int32_t srv_SelectRealBlocksWithSpecifiedValueForSpecifiedPara(uint16_t t, uint64_t id);

// Whether a parameter's value is accessed from outside its block: flag 1
// when a connection feeds it or it feeds one, else 0. RES_NOT_PARA for
// another object.
uint64_t srv_VarAccessCheck(uint16_t t, uint64_t para, int32_t* flag);

#ifdef __cplusplus
}
#endif
