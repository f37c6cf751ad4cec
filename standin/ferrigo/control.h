// Test control of the display utilities: the log of progress displays.
#pragma once

#include <cstdint>

extern "C" {
// The display events since the last reset, one line each:
//   "show <cpu> <header>|<action>\n", "step <n>\n" (n: steps so far), "close <steps>\n".
const char* ferrigo_ctl_Log(void);
void ferrigo_ctl_Reset(void);
// Displays made and not yet destroyed.
int ferrigo_ctl_Live(void);
}
