// Reading run sequences back as a client sees them.
#pragma once

#include <cstdint>
#include <vector>

namespace tvtest {

// The entries of a task's or runtime group's run sequence in order, as the
// task-content reader names them: blocks, SFC charts and runtime groups.
std::vector<std::uint64_t> runOrder(std::uint64_t container);

}  // namespace tvtest
