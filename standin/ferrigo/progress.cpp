// The progress display: shown by Init, moved on by Step, closed when it is
// destroyed. Every event is written to the display log.
#include <ferrigo.h>

#include <cstring>
#include <string>

#include "control.h"

// Counts the steps of a display and appends its showing, steps and closing to one log shared by
// all bars. A bar is created, shown once by Init, stepped and then destroyed; Step is refused
// before Init. Destroy frees the bar and logs a close only if it was shown.
struct FerrigoProgressBar {
  bool shown = false;
  std::uint32_t steps = 0;
};

namespace {
std::string g_log;
std::string g_copy;
int g_live = 0;

// strnlen bounds the read too, so a text without an end in its first 63 bytes is still handled.
std::string cut(const char* text) { return text ? std::string(text, strnlen(text, 63)) : std::string(); }
}  // namespace

extern "C" {

FerrigoProgressBar* CThreadProgressBar_Create(void) {
  ++g_live;
  return new FerrigoProgressBar;
}

int32_t CThreadProgressBar_Init(FerrigoProgressBar* bar, uint64_t cpu, const char* header, const char* action,
                                intptr_t window, uint16_t t) {
  (void)window;
  (void)t;
  if (!bar || bar->shown) return -1;
  bar->shown = true;
  g_log += "show " + std::to_string(cpu) + ' ' + cut(header) + '|' + cut(action) + '\n';
  return 0;
}

int32_t CThreadProgressBar_Step(FerrigoProgressBar* bar) {
  if (!bar || !bar->shown) return -1;
  ++bar->steps;
  g_log += "step " + std::to_string(bar->steps) + '\n';
  return 0;
}

void CThreadProgressBar_Destroy(FerrigoProgressBar* bar) {
  if (!bar) return;
  if (bar->shown) g_log += "close " + std::to_string(bar->steps) + '\n';
  --g_live;
  delete bar;
}

const char* ferrigo_ctl_Log(void) {
  // The copy keeps the returned text unchanged while later events extend the log, until this
  // function is called again.
  g_copy = g_log;
  return g_copy.c_str();
}

void ferrigo_ctl_Reset(void) { g_log.clear(); }

int ferrigo_ctl_Live(void) { return g_live; }

}  // extern "C"
