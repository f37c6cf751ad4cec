/* Migration of a Jix chart into a control module of the host's plant view. */
#pragma once

#include <stdint.h>

#include "export.h"
#include "gl_records.h"

/* Copies chart into the plant-view folder destination (object type
   TOD_TYPE_THC; its seventh integer is not read), asks the host's service
   how the copy divides into control modules, control variables and messages,
   makes those control objects on the copy's objects (the top control module
   receives one message per alarm signal of the copy's function blocks) and
   carries the textual references of the chart's parameters over to the copy.
   newChart gets the copy. 0x1001B (nothing begun) for a chart argument that
   is no chart or a destination of another type. With the own transaction a
   failure leaves nothing behind; a host that refuses the working context
   still gives the copy with its references and success, without control
   objects. One migration at a time: the alarm list is process-wide. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_MigrateToControlModule(TvObjectId chart, tagTOD destination,
                                                              TvObjectId* newChart, TvTransaction t);
