// The server's time stamps.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Gives an object a new time stamp (tms_TimeStampGet), written through the
// store so that an abort restores the old one. The stamp is kept on the object
// itself for projects, programs, runtime tasks, global variables, block types
// and chart bodies; a chart's stamp is its body's, a CPU's its program's
// alteration stamp; any other object passes the update to the nearest owner
// that keeps a stamp. The program the object belongs to receives a new
// alteration stamp as well, and with structure 1 also a new structure-alteration
// stamp. second is accepted for every caller's form and does not change the
// update.
uint64_t srv_TimestampUpdate(uint16_t t, uint64_t object, int32_t structure, int32_t second);

#ifdef __cplusplus
}
#endif
