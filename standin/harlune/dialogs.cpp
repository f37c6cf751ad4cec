// The common utilities' confirmations, per-user settings and the
// installation folder.
#include <harlune.h>
#include <os.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "control.h"

namespace {

// Answers confirmations from a scripted list, reads per-user settings and finds the installation
// folder. The script, its position and the call count are globals that a new script resets
// together. Text results pass through one helper, which refuses a value that does not fit instead
// of cutting it.
std::vector<std::int32_t> g_answers;
std::size_t g_next = 0;
int g_calls = 0;
std::string g_installation;
bool g_installationSet = false;

// A null or empty part adds nothing, so nested calls give key\application\section with either
// level left out cleanly.
std::string keyOf(const char* key, const char* part) {
  std::string k = key ? key : "";
  if (part && *part) k += std::string("\\") + part;
  return k;
}

int32_t putText(const std::string& value, char* text, uint32_t size) {
  if (!text || size == 0) return -1;
  text[0] = '\0';
  // The terminator needs a byte as well: a value of 4 characters is refused at size 4 and fits at
  // size 5.
  if (value.size() >= size) return -1;
  std::memcpy(text, value.c_str(), value.size() + 1);
  return static_cast<int32_t>(value.size());
}

}  // namespace

extern "C" {

int32_t SfcTypeChangeBox(void) {
  ++g_calls;
  if (g_next < g_answers.size()) return g_answers[g_next++];
  return 1;
}

void harlune_ctl_ChangeBoxScript(const std::int32_t* answers, int count) {
  // A null list or a count below 1 makes the range empty, which leaves only the default answer.
  g_answers.assign(answers, answers + (answers && count > 0 ? count : 0));
  g_next = 0;
  g_calls = 0;
}

int harlune_ctl_ChangeBoxCalls(void) { return g_calls; }

int32_t RegistryProfileIntGet(const char* key, const char* section, const char* name, int32_t defaultValue,
                              const char* application) {
  if (!name) return defaultValue;
  uint32_t value = 0;
  std::string path = keyOf(keyOf(key, application).c_str(), section);
  if (os_SettingNumberGet(OS_SETTINGS_USER, path.c_str(), name, &value) != OS_SETTINGS_OK) return defaultValue;
  return static_cast<int32_t>(value);
}

int32_t RegistryApplicationStringGet(const char* key, const char* name, const char* application,
                                     const char* defaultText, char* text, uint32_t size, const char* owner) {
  if (!text || size == 0 || !name) return -1;
  // The key under application is tried before the one under owner, and any failure other than a
  // lack of room moves on to the next.
  for (const char* part : {application, owner}) {
    if (!part || !*part) continue;
    std::vector<char> buffer(size);
    uint32_t room = size;
    uint32_t r = os_SettingTextGet(OS_SETTINGS_USER, keyOf(key, part).c_str(), name, buffer.data(), &room);
    if (r == OS_SETTINGS_OK) return putText(buffer.data(), text, size);
    // A text of size characters never passes putText's check, so the caller gets -1 and an emptied
    // text rather than the default.
    if (r == OS_SETTINGS_MORE_DATA) return putText(std::string(size, 'x'), text, size);  // does not fit
  }
  std::string fallback = defaultText ? defaultText : "";
  // Only the default is shortened to fit: with size 4, "abcdef" comes back as "abc".
  if (fallback.size() >= size) fallback.resize(size - 1);
  return putText(fallback, text, size);
}

int32_t GetInstallationPath(char* path, uint32_t size) {
  std::string folder;
  if (g_installationSet) {
    folder = g_installation;
  } else {
    Dl_info info{};
    // The function's own address leads to the library file that holds it, and realpath follows
    // links so that the folder is the real file's.
    if (dladdr(reinterpret_cast<void*>(&GetInstallationPath), &info) && info.dli_fname) {
      char* real = realpath(info.dli_fname, nullptr);
      folder = real ? real : "";
      std::free(real);
      std::size_t slash = folder.rfind('/');
      folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    }
  }
  return putText(folder, path, size);
}

void harlune_ctl_InstallationPathSet(const char* path) {
  g_installationSet = path != nullptr;
  g_installation = path ? path : "";
}

}  // extern "C"
