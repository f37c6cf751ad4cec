// A parameter held by an element of a parameter DB, read at once as the
// generator's DB element walk delivers it, and the element filter of a walk
// over a DB that has no free slots.
#pragma once

#include <stdint.h>

#include "../../quassel.h"
#include "para_info.h"

#ifdef __cplusplus
extern "C" {
#endif

// What srv_Y5ParaElementGet gives of a parameter.
typedef struct SrvY5ParaElement {
  // The place in its DB, as srv_Y5ParaOffsetGet gives it.
  int32_t dataType;
  uint16_t size;
  uint16_t offset;
  uint8_t bit;
  // The name (srv_ParaNameGet), NUL-terminated.
  char name[SRV_PARA_NAME_MAX + 1];
  // The root of its structure and the root's owner over LK_CONTENT
  // (srv_RootParaIdOfStructElemGet).
  uint64_t root;
  uint64_t rootOwner;
  // The end of the chain of passed-on inputs from the root
  // (srv_RootIdOfPassedOnInVarOrInOutVarGet) and that parameter's flag byte.
  uint64_t passedOnEnd;
  uint8_t passedOnFlags;
  // The value in the controller notation: srv_ParaValueGet, then
  // srv_ValueFromIecConvert with SRV_NOTATION_Y5. Empty for data type 35,
  // which has no value.
  char value[257];
  // On a failure: the part that failed (the SRV_Y5_PARA_PART_ codes).
  int32_t failedPart;
} SrvY5ParaElement;

#define SRV_Y5_PARA_PART_PLACE 1
#define SRV_Y5_PARA_PART_NAME 2
#define SRV_Y5_PARA_PART_ROOT 3
#define SRV_Y5_PARA_PART_PASSED_ON 4
#define SRV_Y5_PARA_PART_END 5
#define SRV_Y5_PARA_PART_VALUE 6
#define SRV_Y5_PARA_PART_CONVERT 7

// Everything above of a parameter (OK_PARA) in one call, with the answers of
// the calls it stands for: SRV_NO_Y5_RESOURCE when the parameter has no place,
// RES_NOT_PARA for another kind, a failed read's error id.
uint64_t srv_Y5ParaElementGet(uint16_t t, uint64_t para, SrvY5ParaElement* out);

// The full-mode element filter (srv_FilterNotOccupiedY5DbElems) for the
// elements of a DB other than a pool DB: every readable element is taken.
int32_t srv_FilterY5DbElemsOfNonPoolDb(uint16_t t, uint64_t id);

#ifdef __cplusplus
}
#endif
