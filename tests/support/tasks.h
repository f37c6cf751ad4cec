// Fixture builders for what runs in tasks: blocks and SFC charts placed in a
// task's or runtime group's run sequence, runtime groups and the groups of a
// managed Jix chart, all made through the server as the run-sequence
// editors make them. Each fails the running test when it is refused.
#pragma once

#include <cstdint>

namespace tvtest {

// The program of a CPU.
std::uint64_t programOfCpu(std::uint64_t cpu);
// The task of a CPU that bears a name (found through gl_AsTaskIdGet).
std::uint64_t taskOfCpu(std::uint64_t cpu, const char* name);
// Runs a block (or, for an SFC chart, its body) at the end of a task's or
// runtime group's run sequence; the new element. An SFC element gets the
// phase and reduction given.
std::uint64_t runBlock(std::uint64_t container, std::uint64_t block);
std::uint64_t runSfc(std::uint64_t container, std::uint64_t sfcChart, std::uint16_t phase = 0,
                     std::uint16_t reduction = 1);
// A runtime group made by the server with a name, comment, phase and
// reduction and placed at the end of a task's run sequence.
std::uint64_t makeRunGroup(std::uint64_t task, const char* name, const char* comment = "", std::uint16_t phase = 0,
                           std::uint16_t reduction = 1);
// Marks a Jix chart managed (through gl_ManagedJixAttrSet) and has the server
// add its group in a task (parent: 0, or a group of the chart for a group
// below it); the group.
std::uint64_t managedGroup(std::uint64_t chart, std::uint64_t task, std::uint64_t parent = 0);
// The last entry of a run sequence, or 0.
std::uint64_t lastEntry(std::uint64_t container);

}  // namespace tvtest
