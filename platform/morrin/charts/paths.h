// Kept so that code including this path still finds what it declared: the
// declarations stand with the server's basics in ../core/paths.h.
#pragma once

#include "../core/paths.h"
