// The common utilities' settings reader over one key (CRegistryAccess).
#include <harlune.h>
#include <os.h>

#include <cstdio>
#include <cstring>
#include <string>

// Builds a key path once and reads numbers below it, each read adding the application and section
// levels that are not empty. Roots other than HKEY_LOCAL_MACHINE select the user's settings.
// subKey is appended as it stands, so a separating backslash has to come with it.
CRegistryAccess::CRegistryAccess(const char* key, const char* subKey, HarluneSettingsRoot root)
    : path_{}, scope_(root == HKEY_LOCAL_MACHINE ? OS_SETTINGS_MACHINE : OS_SETTINGS_USER) {
  std::snprintf(path_, sizeof path_, "%s%s", key ? key : "", subKey ? subKey : "");
}

int32_t CRegistryAccess::ProfileIntGet(const char* section, const char* name, int32_t defaultValue,
                                       const char* application) const {
  if (!name) return defaultValue;
  std::string path = path_;
  for (const char* part : {application, section})
    if (part && *part) path += std::string("\\") + part;
  uint32_t value = 0;
  if (os_SettingNumberGet(scope_, path.c_str(), name, &value) != OS_SETTINGS_OK) return defaultValue;
  return static_cast<int32_t>(value);
}
