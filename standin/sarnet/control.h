// Test control of the event-log library.
//
// Where lines go: the per-machine setting "LogFile" under the key
// SARNET_SETTINGS_KEY (see standin/os/control.h for the settings file) names
// the log file. Each accepted line is appended as "channel<TAB>text\n", a line
// feed in the text written as \n, a carriage return as \r and a backslash as
// \\. Without the setting (or with an empty one) every line is refused, so each
// channel falls silent after its first line. The setting is read once, at the
// first line; a log file that cannot be opened or written refuses the lines.
#pragma once

#define SARNET_SETTINGS_KEY "Software\\Vendrel\\Tervik\\2.0\\Sarnet"
#define SARNET_SETTINGS_LOG_FILE "LogFile"

extern "C" {
// The nth line offered from now on (1 = the next) is refused.
void sarnet_ctl_RefuseLine(int nth);
// Lines offered and lines accepted so far.
int sarnet_ctl_LinesOffered(void);
int sarnet_ctl_LinesAccepted(void);
}
