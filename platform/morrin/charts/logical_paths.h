// The form of srv_LogicalPathGet's path (charts.h) that the operator station's
// short names read.
#pragma once

#include <morrin/charts/charts.h>

// shape SRV_LOGICAL_PATH_OWN_LEVEL of srv_LogicalPathGet: the levels down to
// the object's own level, each followed by '\' ("Cpu\A\B\" for chart B in
// chart A, "Cpu\" for the CPU itself); a block has no level of its own and
// stands at its chart's ("Cpu\A\B\" for a block of chart B). The name is the
// object's own, as in the other shapes.
#define SRV_LOGICAL_PATH_OWN_LEVEL 2
