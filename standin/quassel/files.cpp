// Files of the current database's data folder, and the swap drives.
//
// A caller's file name never leaves the data folder: only a plain file name,
// or an absolute path naming a file directly in the folder, is accepted, and
// the last component is opened without following a symbolic link.
#include <quassel.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include <talvex/results.h>

#include "answer.h"
#include "database.h"
#include "durable.h"

using talvex::quassel::answer;

namespace {

enum : std::int32_t {
  F_FILE_CREATE = 0xE0710, F_FILE_DELETE, F_FILE_OPEN, F_FILE_CLOSE, F_FILE_READ, F_FILE_WRITE,
  F_SWAP_SET, F_SWAP_GET, F_SWAP_LIST
};

constexpr std::size_t kNameMax = 255;
constexpr std::size_t kMaxFiles = 32;

// The full path of a caller's file name inside the data folder, or empty when
// the name is refused.
std::string confined(const char* name) {
  if (!name) return {};
  std::size_t n = strnlen(name, kNameMax + 1);
  if (n == 0 || n > kNameMax) return {};
  std::string_view text(name, n);
  const std::string& folder = talvex::quassel::dataFolder();
  if (text.front() == '/') {
    if (text.size() <= folder.size() + 1 || text.compare(0, folder.size(), folder) != 0 ||
        text[folder.size()] != '/')
      return {};
    text.remove_prefix(folder.size() + 1);
  }
  if (text == "." || text == ".." || talvex::quassel::databaseFileName(text)) return {};
  for (char c : text)
    if (c == '/' || c == '\\' || c == ':') return {};
  return folder + "/" + std::string(text);
}

std::uint32_t fromErrno(int e) {
  switch (e) {
    case ENOENT: return TMS_FILE_NOT_FOUND;
    case EEXIST: return TMS_FILE_EXISTS;
    case ELOOP:
    case EISDIR:
    case ENAMETOOLONG: return TMS_BAD_FILE_NAME;
    default: return TMS_FILE_IO;
  }
}

// Open files; a handle is its slot's index plus 1.
std::array<int, kMaxFiles>& files() {
  static std::array<int, kMaxFiles> f = [] {
    std::array<int, kMaxFiles> a;
    a.fill(-1);
    return a;
  }();
  return f;
}
int* slot(std::uint16_t handle) {
  if (handle == 0 || handle > kMaxFiles) return nullptr;
  int* fd = &files()[handle - 1];
  return *fd < 0 ? nullptr : fd;
}

// Swap drives: the letters the store may swap to and the one configured.
struct Swap {
  std::string drives = "T";  // the temporary folder's drive
  std::uint8_t configured = 0;
};
Swap& swap() {
  static Swap s;
  return s;
}

}  // namespace

extern "C" {

// Test control: replaces the list of swap drives (letters A to Z); the
// configured drive falls back to 0 when it is no longer listed.
void quassel_ctl_SwapDrivesSet(const char* letters) {
  std::string list;
  for (const char* p = letters; p && *p && list.size() < 26; ++p)
    if (*p >= 'A' && *p <= 'Z' && list.find(*p) == std::string::npos) list += *p;
  swap().drives = list;
  if (list.find(static_cast<char>(swap().configured)) == std::string::npos) swap().configured = 0;
}

uint64_t rms_FileCreate(const char* name) {
  std::string path = confined(name);
  if (path.empty()) return answer(TMS_BAD_FILE_NAME, F_FILE_CREATE);
  int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return answer(fromErrno(errno), F_FILE_CREATE);
  ::close(fd);
  return 0;
}

uint64_t rms_FileDelete(const char* name) {
  std::string path = confined(name);
  if (path.empty()) return answer(TMS_BAD_FILE_NAME, F_FILE_DELETE);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return answer(fromErrno(errno), F_FILE_DELETE);
  if (!S_ISREG(st.st_mode)) return answer(TMS_BAD_FILE_NAME, F_FILE_DELETE);
  if (::unlink(path.c_str()) != 0) return answer(fromErrno(errno), F_FILE_DELETE);
  return 0;
}

uint64_t rms_FileOpen(const char* name, uint16_t mode, uint16_t* handle) {
  if (!handle) return answer(TMS_BAD_ARGUMENT, F_FILE_OPEN);
  *handle = 0;
  int flags = 0;
  switch (mode) {
    case TMS_FILE_READ: flags = O_RDONLY; break;
    case TMS_FILE_WRITE: flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case TMS_FILE_READ_WRITE: flags = O_RDWR; break;
    case TMS_FILE_APPEND: flags = O_WRONLY | O_CREAT | O_APPEND; break;
    default: return answer(TMS_BAD_ARGUMENT, F_FILE_OPEN);
  }
  std::string path = confined(name);
  if (path.empty()) return answer(TMS_BAD_FILE_NAME, F_FILE_OPEN);
  auto& table = files();
  std::size_t free = 0;
  while (free < kMaxFiles && table[free] >= 0) ++free;
  if (free == kMaxFiles) return answer(TMS_TOO_MANY_FILES, F_FILE_OPEN);
  int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return answer(fromErrno(errno), F_FILE_OPEN);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return answer(TMS_BAD_FILE_NAME, F_FILE_OPEN);
  }
  table[free] = fd;
  *handle = static_cast<std::uint16_t>(free + 1);
  return 0;
}

uint64_t rms_FileClose(uint16_t handle) {
  int* fd = slot(handle);
  if (!fd) return answer(TMS_BAD_FILE_HANDLE, F_FILE_CLOSE);
  ::close(*fd);
  *fd = -1;
  return 0;
}

uint64_t rms_FileRead(uint16_t handle, void* buffer, uint32_t* size) {
  int* fd = slot(handle);
  if (!fd) return answer(TMS_BAD_FILE_HANDLE, F_FILE_READ);
  if (!size || (!buffer && *size)) return answer(TMS_BAD_ARGUMENT, F_FILE_READ);
  ssize_t n = ::read(*fd, buffer, *size);
  if (n < 0) return answer(fromErrno(errno), F_FILE_READ);
  *size = static_cast<std::uint32_t>(n);
  return 0;
}

uint64_t rms_FileWrite(uint16_t handle, const void* buffer, uint32_t* size) {
  int* fd = slot(handle);
  if (!fd) return answer(TMS_BAD_FILE_HANDLE, F_FILE_WRITE);
  if (!size || (!buffer && *size)) return answer(TMS_BAD_ARGUMENT, F_FILE_WRITE);
  std::uint32_t done = 0;
  while (done < *size) {
    ssize_t n = ::write(*fd, static_cast<const char*>(buffer) + done, *size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      *size = done;
      return answer(fromErrno(errno), F_FILE_WRITE);
    }
    done += static_cast<std::uint32_t>(n);
  }
  return 0;
}

uint64_t rms_SwapDriveConfigurationSet(uint8_t drive) {
  if (drive != 0 && swap().drives.find(static_cast<char>(drive)) == std::string::npos)
    return answer(TMS_NO_SUCH_DRIVE, F_SWAP_SET);
  swap().configured = drive;
  return 0;
}

uint64_t rms_SwapDriveConfigurationGet(uint8_t* drive) {
  if (!drive) return answer(TMS_BAD_ARGUMENT, F_SWAP_GET);
  *drive = swap().configured;
  return 0;
}

uint64_t rms_SwapDriveListGet(char* buffer, uint32_t size, uint32_t* length) {
  if (!length) return answer(TMS_BAD_ARGUMENT, F_SWAP_LIST);
  const std::string& d = swap().drives;
  *length = static_cast<std::uint32_t>(d.size());
  if (buffer && size >= d.size()) std::memcpy(buffer, d.data(), d.size());
  return 0;
}

}  // extern "C"
