// What the chart readers and editors include: the store, kinds and results,
// the kernel's record read and bounded text copies.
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
