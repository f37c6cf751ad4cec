// Helpers shared by the run-sequence editing exports.
#pragma once

#include <cstdint>

#include "gl_error.h"

namespace talvex {

// The scan-property rule: a reduction with exactly one bit set and a phase
// below it. 0, RES_REDUCTION_REFUSED or RES_PHASE_REFUSED.
std::uint32_t scanCheck(std::uint16_t phase, std::uint16_t reduction);
// The CPU of a task: its program (the representative of kind 2) turned into
// the CPU. A failure ends the call at location at.
std::uint64_t cpuOfTask(Call& c, std::uint64_t task, std::uint64_t* cpu, std::uint16_t at);
// Stamps every entry of a task's or group's run sequence (stamp kind 1).
std::uint64_t stampChildren(Call& c, std::uint64_t container, std::uint16_t at);
// The runtime-optimizer switches of a task or group, recorded under the
// readers' function id: RES_OK, RES_NOT_FOUND (gone), RES_NOT_SUPPORTED or a
// callee's failure.
std::uint64_t gl_PrivRtOptimizerSwitchesGet(std::uint16_t t, std::uint64_t object, std::int32_t* first,
                                            std::int32_t* second);

}  // namespace talvex
