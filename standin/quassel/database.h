// The databases of the process and their data folders (database.cpp).
#pragma once

#include <string>

namespace talvex::quassel {

// The data folder of the current database, an absolute path without a
// trailing separator. Created when the database is.
const std::string& dataFolder();

}  // namespace talvex::quassel
