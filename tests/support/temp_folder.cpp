/*
 * Finds the temporary folder and makes uniquely named folders in it; a folder that cannot be made
 * comes back as an empty string.
 */
#include "temp_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace tvtest {

std::string tempBase() {
  std::error_code ec;
  std::string base = std::filesystem::temp_directory_path(ec).string();
  return ec || base.empty() ? std::string("/tmp") : base;
}

std::string makeTempFolder(const char* prefix) {
  std::string pattern = tempBase() + "/" + prefix + "-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace tvtest
