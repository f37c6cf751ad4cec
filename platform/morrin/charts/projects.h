// Kept so that code including this path still finds what it declared: the
// declarations stand with the server's basics in ../core/projects.h.
#pragma once

#include "../core/projects.h"
