// What a code generation writes back on the server's side: the forcing
// selection of pooled parameters, and the services of the upload of values
// read back from the controller.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Whether a parameter is selected as force-enabled: selected 1 when its
// attribute "forceEnable" is 1, else 0. Answers 0; RES_NOT_PARA for another
// object.
uint64_t srv_SelectParasWithForceEnable(uint16_t t, uint64_t para, int32_t* selected);

// The SFC access to a parameter, over all its SFC accesses
// (srv_VarSfcAccessesGet): 0 none, 1 read only, 2 written only, 3 both.
uint64_t srv_VarSfcAccessCheck(uint16_t t, uint64_t para, int32_t* access);

// The load bookkeeping of a mapped object (a compiled block or DB element)
// after it was loaded or a value of it was taken over from the controller:
// its load state becomes a (0: 3, to be loaded), its DB's for a DB element b
// (0: the same as the element's), and it counts among the load objects of
// its program (quassel/load_objects.h). a and b: 0 to 255.
uint64_t srv_MappingLoad(uint16_t t, uint64_t mapped, int32_t a, int32_t b);

// Whether the parameters of an object changed after they were last taken
// over: a parameter whose change counter (ParaRecord +167) is not 0; a block,
// Jix chart, chart body or SFC body any of whose parameters (elements
// included) has changed. changed 0 or 1. RES_WRONG_KIND for other objects.
uint64_t srv_Y5ParaChangedGet(uint16_t t, uint64_t object, int32_t* changed);

#ifdef __cplusplus
}
#endif
