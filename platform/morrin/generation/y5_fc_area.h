// The FC selections of the generator's block lists over the FC number range
// that srv_SetRangeOfY5FcNumbersForSelection (y5_walks.h) set last.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// System FCs: FCs whose number lies inside the FC range. User FCs: outside it.
int32_t srv_SelectSystemY5Fcs(uint16_t t, uint64_t id);
int32_t srv_SelectUserY5Fcs(uint16_t t, uint64_t id);

#ifdef __cplusplus
}
#endif
