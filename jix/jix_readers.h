// Helpers shared by the chart readers (jix_blocks_read.cpp, jix_paras_read.cpp,
// jix_para_values.cpp, jix_connections_read.cpp).
#pragma once

#include <quassel.h>
#include <talvex/kinds.h>
#include <talvex/results.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "../gl/gl_08.h"
#include "gl_error.h"
#include "record_read.h"

namespace talvex::jix {

using talvex::isAnyOf;
using talvex::kindOf;

// Reads the record of an object of an expected kind (0: any) that is at least
// size bytes long (RES_DB_INCONSISTENT otherwise): the look-ups' reader, so
// that sources using either share one function.
using lookup::readRecord;

// Copies at most n bytes of a text into a field of size bytes (n < size) and
// ends it there.
inline void copyText(char* field, std::size_t size, const char* text, std::size_t n) {
  std::memset(field, 0, size);
  if (!text) return;
  if (n >= size) n = size - 1;
  std::memcpy(field, text, strnlen(text, n));
}

}  // namespace talvex::jix
