/* es_ editors of the server opened for an object. They take no transaction
   handle (each runs in a light-read transaction of its own) and answer 0, or
   -1 after the failure was shown to the user (rms_ErrorHandler). Included by
   talvex.h. */
#pragma once

#include <stdint.h>

#include "export.h"

/* The editor of an object's parameter values. */
TALVEX_EXTERN_C TALVEX_API int32_t es_PVEdit(TvObjectId object);
/* The editor of a block's or SFC chart's alarms. */
TALVEX_EXTERN_C TALVEX_API int32_t es_AlarmEdit(TvObjectId object);
