// Several named attributes of one object read in one call (core/attributes.h
// declares them beside the single reads).
#pragma once

#include "../core/attributes.h"
