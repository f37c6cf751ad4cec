// An element of a parameter DB together with the parameter it is mapped
// from, read in one call for the generator's DB element walk.
#pragma once

#include <stdint.h>

#include "../../quassel.h"
#include "y5_para_element.h"

#ifdef __cplusplus
extern "C" {
#endif

// What srv_Y5DbParaElementGet gives of an element.
typedef struct SrvY5DbParaElement {
  // The element's alteration state (its record's +111).
  uint8_t state;
  // The object the element is mapped from, as srv_ConfigObjectIdGet names it
  // (0: none), and its kind.
  uint64_t config;
  uint16_t configKind;
  // When that object is a parameter: what srv_Y5ParaElementGet gives of it.
  // para.failedPart names the part that failed: SRV_Y5_DB_PARA_PART_ELEMENT
  // the element's record, SRV_Y5_DB_PARA_PART_CONFIG the look-up of the
  // object.
  SrvY5ParaElement para;
} SrvY5DbParaElement;

#define SRV_Y5_DB_PARA_PART_CONFIG 8
#define SRV_Y5_DB_PARA_PART_ELEMENT 9

// The state and mapped object of an element (OK_Y5_DB_ELEMENT) and, for a parameter,
// its place, name, root, passed-on end and value, with the answers of the
// calls it stands for.
uint64_t srv_Y5DbParaElementGet(uint16_t t, uint64_t element, SrvY5DbParaElement* out);

#ifdef __cplusplus
}
#endif
