// Values of parameters and parameter types, their notations and checks
// (core/values.h), and the named attributes of objects (core/attributes.h).
#pragma once

#include "../core/attributes.h"
#include "../core/values.h"
