// Test control of the operating-system services.
//
// Settings come from a text file whose path the environment variable
// TALVEX_SETTINGS names; without it (or when the file cannot be read) every
// value is absent and callers keep their defaults. The file is read on every
// query. Its form:
//
//   ; a comment
//   [machine\Software\Vendrel\Tervik\2.0\General\Languages]
//   Current=GERMAN
//   [user\Software\Vendrel\Tervik\2.0\Ferrigo\Brannock]
//   FForce=0
//
// A section names the scope ("user" or "machine") and the key path; each line
// below it is name=value. Text values run to the end of the line.
#pragma once

#include <cstdint>

#define OS_SETTINGS_FILE_VARIABLE "TALVEX_SETTINGS"

extern "C" {
// Message boxes shown so far, one line each: "caption|text|style|answer",
// style in hexadecimal.
const char* os_ctl_MessageBoxLog(void);
void os_ctl_MessageBoxLogClear(void);
// How often a window message name was registered (any letter case).
std::uint32_t os_ctl_WindowMessageRegistrations(const char* name);
}
