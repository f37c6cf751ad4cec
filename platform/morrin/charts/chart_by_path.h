// Kept so that code including this path still finds what it declared: the
// declarations stand with the server's basics in ../core/chart_by_path.h.
#pragma once

#include "../core/chart_by_path.h"
