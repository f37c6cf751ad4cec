// Window messages and message boxes. There is no screen: a message box is
// written to the message log that tests read and answered with its default
// button.
#include <os.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "control.h"

namespace {

struct WindowMessage {
  std::string name;  // as first registered
  std::uint32_t registrations;
};

// Process-wide state. Allocated once and never destroyed, so that calls made
// while other libraries unload still find it.
struct State {
  std::vector<WindowMessage> messages;
  std::string boxLog;
};
State& state() {
  static State* s = new State;
  return *s;
}

constexpr std::uint32_t kFirstMessage = 0xC000;
constexpr std::uint32_t kLastMessage = 0xFFFF;

bool sameName(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && b[i] == '\0';
}

WindowMessage* findMessage(const char* name, std::uint32_t* id) {
  auto& m = state().messages;
  for (std::size_t i = 0; i < m.size(); ++i)
    if (sameName(m[i].name, name)) {
      *id = kFirstMessage + static_cast<std::uint32_t>(i);
      return &m[i];
    }
  return nullptr;
}

// The default answer: the button that the default-button bits choose among
// the buttons of the style.
std::int32_t defaultAnswer(std::uint32_t type) {
  static const std::int32_t buttons[][3] = {
      {IDOK, 0, 0},                    // MB_OK
      {IDOK, IDCANCEL, 0},             // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},    // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},         // MB_YESNOCANCEL
      {IDYES, IDNO, 0},                // MB_YESNO
      {IDRETRY, IDCANCEL, 0},          // MB_RETRYCANCEL
  };
  std::uint32_t style = type & 0xFu;
  if (style >= sizeof buttons / sizeof buttons[0]) return 0;
  std::uint32_t which = (type & 0xF00u) >> 8;  // 0 first, 1 second, 2 third
  if (which > 2 || buttons[style][which] == 0) which = 0;
  return buttons[style][which];
}

}  // namespace

extern "C" {

uint32_t RegisterWindowMessageA(const char* name) {
  if (!name || !*name) return 0;
  std::uint32_t id = 0;
  if (WindowMessage* m = findMessage(name, &id)) {
    ++m->registrations;
    return id;
  }
  auto& all = state().messages;
  if (kFirstMessage + all.size() > kLastMessage) return 0;  // the id space is used up
  all.push_back({name, 1});
  return kFirstMessage + static_cast<std::uint32_t>(all.size() - 1);
}

int32_t MessageBoxA(intptr_t owner, const char* text, const char* caption, uint32_t type) {
  (void)owner;
  std::int32_t answer = defaultAnswer(type);
  char style[16];
  std::snprintf(style, sizeof style, "%X", type);
  std::string& log = state().boxLog;
  log += caption ? caption : "";
  log += '|';
  log += text ? text : "";
  log += '|';
  log += style;
  log += '|';
  log += std::to_string(answer);
  log += '\n';
  return answer;
}

const char* os_ctl_MessageBoxLog(void) { return state().boxLog.c_str(); }
void os_ctl_MessageBoxLogClear(void) { state().boxLog.clear(); }

std::uint32_t os_ctl_WindowMessageRegistrations(const char* name) {
  std::uint32_t id = 0;
  const WindowMessage* m = name ? findMessage(name, &id) : nullptr;
  return m ? m->registrations : 0;
}

}  // extern "C"
