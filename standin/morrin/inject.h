// The server's failure injection, shared by its source files.
#pragma once

#include <cstdint>

#include "../common/inject.h"

namespace talvex::morrin {

talvex::standin::FailureInjector& injector();

// Builds the server's result word for an error id (0: success).
std::uint64_t answer(std::uint32_t errorId, std::int32_t functionId, std::uint16_t location = 1);

}  // namespace talvex::morrin

#define MORRIN_INJECT(name, fid)                                              \
  do {                                                                        \
    if (std::uint32_t injected_ = ::talvex::morrin::injector().hit(name))     \
      return ::talvex::morrin::answer(injected_, fid);                        \
  } while (0)
