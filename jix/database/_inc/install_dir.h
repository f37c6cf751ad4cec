// The installation's library folder: the folder the Talvex library itself was
// loaded from. Modules bound at run time are taken from there by absolute
// path, never looked up through the search path.
#pragma once

#include <cstddef>

namespace talvex {

// Writes the absolute path of fileName inside the library folder into path
// (size bytes, terminated). False when the folder cannot be found or the path
// does not fit; path is then the empty text.
bool InstallationFilePath(const char* fileName, char* path, std::size_t size);

}  // namespace talvex
