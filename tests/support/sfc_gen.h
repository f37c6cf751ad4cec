// Fixture builders for the generator's SFC readers: SFC types with their
// sequences, further sequences of an SFC body, the mapping ids of an SFC body
// and the attributes the readers report, built through the server.
#pragma once

#include <cstdint>
#include <vector>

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

// The trigger parameters "SeqDatStruct.SeqTrig.SeqTrig<number>" of an SFC
// body, SFC-type instance (parameters) or SFC type (parameter types), each
// leaf given an element at a position of a Y5 DB. Answers the leaves in order.
struct SequenceTrigger {
  unsigned number;
  std::uint64_t db;
  std::uint16_t position;
};
std::vector<std::uint64_t> makeTriggerParameters(std::uint64_t cpu, std::uint64_t owner,
                                                 const std::vector<SequenceTrigger>& triggers);

}  // namespace tvtest
