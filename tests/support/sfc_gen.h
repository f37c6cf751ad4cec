// Fixture builders for the generator's SFC readers: SFC types with their
// sequences, further sequences of an SFC body, the mapping ids of an SFC body
// and the attributes the readers report, built through the server.
#pragma once

#include <cstdint>

namespace tvtest {

// A block type of the SFC-type class under the CPU's program.
std::uint64_t makeSfcType(std::uint64_t cpu, const char* name);
// A new named sequence (start step, transition, end step) at the end of an
// SFC body or SFC type.
std::uint64_t addSequence(std::uint64_t holder);
// The further compiled blocks an SFC body is mapped onto (srv_Y5SfcBodyMappingSet).
void setBodyMapping(std::uint64_t body, std::uint64_t at24, std::uint64_t at40, std::uint64_t at56);
// A named attribute of an object, committed.
void setAttribute(std::uint64_t object, const char* name, const char* text);

}  // namespace tvtest
