// Setting the alteration flags the object library keeps per object
// (tms_AlterationFlagGet, quassel.h).
#pragma once

#include <stdint.h>

#include <talvex/platform/store.h>

#ifdef __cplusplus
extern "C" {
#endif

// tms_AlterationFlagSet: <talvex/platform/store.h>.

#ifdef __cplusplus
}
#endif
