// The control object assigned to a chart object.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The control object (control module or control variable) that an object
// (a parameter, block or chart) is tied to over LK_CTRL_TIE, into assigned (0
// when none). Answers 0, or SRV_ASSIGNED_NONE (filters.h) when no control
// object is tied to it; the store's answer for an object that does not exist.
uint64_t srv_AssignedParaGet(uint16_t t, uint64_t object, uint64_t* assigned);

#ifdef __cplusplus
}
#endif
