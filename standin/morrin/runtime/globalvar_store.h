// What the parameter writers share with the global-variable look-ups: the
// program a parameter belongs to and the check of a symbol against the global
// variables of a program.
#pragma once

#include <cstdint>

// Shared inside the server library only: kept out of its exported symbols.
#pragma GCC visibility push(hidden)
namespace talvex::morrin {

// The program an object belongs to (its representative), 0 when none.
std::uint64_t parawriteProgramOf(std::uint16_t t, std::uint64_t object);
// The global variable of a symbol in a program (variable 0 and
// SRV_GLOBAL_VAR_NEW when there is none; the name check's codes for a
// malformed symbol).
std::uint32_t globalCheckIn(std::uint16_t t, std::uint64_t program, const char* symbol, std::uint64_t* variable);
// The same for a sink, a parameter whose program is searched
// (SRV_CONN_REFUSED for anything else).
std::uint32_t globalCheck(std::uint16_t t, std::uint64_t sink, const char* symbol, std::uint64_t* variable);

}  // namespace talvex::morrin
#pragma GCC visibility pop
