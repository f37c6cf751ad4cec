// Folders of the plant hierarchy made through the exports.
#pragma once

#include <cstdint>

namespace tvtest {

// Creates a folder of that name under parent (the project or a folder) with
// gl_HierCreate and finds it with gl_HiersGet; fails the test when refused.
std::uint64_t makeFolder(std::uint64_t parent, const char* name);

}  // namespace tvtest
