// Test control of the common utilities.
#pragma once

#include <cstdint>

extern "C" {
// Scripts the answers of SfcTypeChangeBox: each call takes the next answer of
// the list; when the list is used up (or none was given) the box answers 1,
// the default button. Clears the call count.
void harlune_ctl_ChangeBoxScript(const std::int32_t* answers, int count);
// How often SfcTypeChangeBox was asked since the last script.
int harlune_ctl_ChangeBoxCalls(void);
// Makes GetInstallationPath answer path (null: the library's own folder again).
void harlune_ctl_InstallationPathSet(const char* path);
}
