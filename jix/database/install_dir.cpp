#include "install_dir.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstring>

namespace talvex {

bool InstallationFilePath(const char* fileName, char* path, std::size_t size) {
  if (!path || size == 0) return false;
  path[0] = '\0';
  if (!fileName || !*fileName || std::strchr(fileName, '/')) return false;
  // The object this function lives in is the library; its file, with links
  // resolved, names the folder.
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&InstallationFilePath), &info) || !info.dli_fname || !*info.dli_fname)
    return false;
  char self[PATH_MAX];
  if (!realpath(info.dli_fname, self)) return false;
  const char* slash = std::strrchr(self, '/');
  if (!slash) return false;
  std::size_t folder = static_cast<std::size_t>(slash - self) + 1;  // with the '/'
  std::size_t name = std::strlen(fileName);
  if (folder + name + 1 > size) return false;
  std::memcpy(path, self, folder);
  std::memcpy(path + folder, fileName, name + 1);
  return true;
}

}  // namespace talvex
