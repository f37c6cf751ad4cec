// Helpers shared by the chart readers (jix_blocks_read.cpp, jix_paras_read.cpp,
// jix_para_values.cpp, jix_connections_read.cpp).
#pragma once

#include <quassel.h>
#include <talvex/kinds.h>
#include <talvex/results.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "gl_error.h"
#include "record_read.h"
#include "text_copy.h"

namespace talvex::jix {

using talvex::isAnyOf;
using talvex::kindOf;

}  // namespace talvex::jix
