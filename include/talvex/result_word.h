/* The parts of a result word, read through the object library that records
   them (libtalvex_quassel, linked with Talvex::talvex and by talvex.pc).

   Every failing call leaves in its result word the error id of the first code
   recorded (a callee's code stays when the caller adds RES_CALLEE_FAILED), and
   the function id and location of the last function that recorded it: the
   place inside the library where the call was refused. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The error id: 0 on success, otherwise one of the codes of results.h (the
   same value as gl_ErrorIdGet). */
uint32_t rms_ErrorIdGet(uint64_t result);
/* The class: the high part of the error id (id & 0xFFFF0000); 0 for success
   and informations, 0x10000 and up for refusals (as gl_ErrorClassGet). */
uint32_t rms_ErrorClassGet(uint64_t result);
/* The location within the function that recorded the code last. */
uint16_t rms_ErrorLocationGet(uint64_t result);
/* The id of the function that recorded the code last. */
int32_t rms_ErrorFunctionIdGet(uint64_t result);

#ifdef __cplusplus
}
#endif
