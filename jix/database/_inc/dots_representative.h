// The representative of an object: its project (kind 1) or its program
// (kind 2), as the object library finds it.
#pragma once

#include <cstdint>

namespace talvex {

// Forwards to the object library's dots_RepresentativeIdGet2 and answers its
// word unchanged: kind 1 gives the object's project, kind 2 its program (a
// CPU's program is its replication). Callers that need the CPU take it from
// the program with srv_RelatedCpuIdGet. The library's 0x50046 says the object
// has no representative of that kind; what that means is the caller's to say.
std::uint64_t dots_RepresentativeIdGet(std::uint16_t t, std::uint64_t id, std::int32_t kind,
                                       std::uint64_t* representative);

}  // namespace talvex
