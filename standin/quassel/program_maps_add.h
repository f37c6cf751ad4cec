// The mapping objects that programs written before lack, added when a project
// file is opened (program_maps.cpp).
#pragma once

#include <cstdint>
#include <vector>

namespace talvex::quassel {

class Store;

// Adds, in a store just loaded from its file with the file as its commit sink,
// the mapping objects its programs lack, in one committed change that is no
// step of the undo history. 0, or the error id of the failure; the store is
// then as it was loaded and the file unchanged.
std::uint32_t addProgramMaps(Store& store);
// The same for the programs of the CPUs given (every CPU of the store): a
// store that builds its parts on first use reads only those of the CPUs,
// their programs and tasks, and builds everything only when a map is added.
// A CPU that cannot be read is damage.
std::uint32_t addProgramMaps(Store& store, const std::vector<std::uint64_t>& cpus);

}  // namespace talvex::quassel
