// Global variables of a program found by name: declared with the run
// sequences' programs (runtime/globalvar.h).
#pragma once

#include "../runtime/globalvar.h"  // srv_GlobalVarIdGet
