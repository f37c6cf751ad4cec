// The mapping objects that programs written before lack, added when a project
// file is opened (program_maps.cpp).
#pragma once

#include <cstdint>

namespace talvex::quassel {

class Store;

// Adds, in a store just loaded from its file with the file as its commit sink,
// the mapping objects its programs lack, in one committed change that is no
// step of the undo history. 0, or the error id of the failure; the store is
// then as it was loaded and the file unchanged.
std::uint32_t addProgramMaps(Store& store);

}  // namespace talvex::quassel
