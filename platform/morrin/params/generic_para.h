// The pin count of a block's generic parameter (srv_GenericParaIdGet and the
// other generic-parameter calls are in parawrite.h).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The pin count of a generic parameter into value; scratch
// (SRV_GENERIC_PARA_SCRATCH bytes) gets the four counts of srv_GenericParaCheck
// as uint16 values. SRV_GENERIC_PARA_NONE for a parameter that is not generic.
#define SRV_GENERIC_PARA_SCRATCH 16
uint64_t srv_GenericParaGet(uint16_t t, uint64_t generic, void* scratch, uint16_t* value);

#ifdef __cplusplus
}
#endif
