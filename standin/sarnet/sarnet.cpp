// The event-log library: a loadable module with one function that appends each
// line, with its channel's name, to the log file a setting names. Without a
// log file it refuses every line: a channel whose line is refused falls
// silent for the process, so a client that logs nowhere pays for one line
// per channel, not for a line per call.
//
// All state is plain data: the module is never unloaded, and lines written
// while the process ends (the closing lines of versioned channels) must still
// find it intact.
#include <sarnet.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <os.h>

#include "control.h"

#define SARNET_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

enum class Sink { Unknown, None, File, Broken };

Sink g_sink = Sink::Unknown;
int g_fd = -1;
int g_refuseIn = 0;  // refuse the line when this counts down to 0
int g_offered = 0;
int g_accepted = 0;

constexpr std::size_t kPathMax = 4096;
constexpr std::size_t kLineMax = 4096;  // channel, tab, escaped text and newline; longer texts are cut

void openSink() {
  char path[kPathMax];
  std::uint32_t size = sizeof path;
  std::uint32_t r = os_SettingTextGet(OS_SETTINGS_MACHINE, SARNET_SETTINGS_KEY, SARNET_SETTINGS_LOG_FILE, path, &size);
  if (r == OS_SETTINGS_NOT_FOUND || (r == OS_SETTINGS_OK && path[0] == '\0')) {
    g_sink = Sink::None;
    return;
  }
  if (r != OS_SETTINGS_OK) {
    g_sink = Sink::Broken;
    return;
  }
  g_fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  g_sink = g_fd < 0 ? Sink::Broken : Sink::File;
}

// Appends "channel<TAB>text\n" in one write, so that lines of several
// processes sharing a file stay whole.
bool append(const char* channel, const char* text) {
  char line[kLineMax];
  std::size_t n = 0;
  auto put = [&](const char* s, std::size_t limit) {
    while (*s && n < limit) line[n++] = *s++;
  };
  put(channel, 64);
  line[n++] = '\t';
  // The text with its line breaks and backslashes escaped, so that each line
  // stays one line of the file whatever bytes it holds (scrambled lines hold
  // any byte).
  for (const char* s = text; *s && n + 2 < sizeof line; ++s) {
    char c = *s;
    if (c == '\n' || c == '\r' || c == '\\') {
      line[n++] = '\\';
      c = c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
    }
    line[n++] = c;
  }
  line[n++] = '\n';
  std::size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(g_fd, line + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

SARNET_EXPORT void eslog_logEventV2(const char* channel, const char* text, void* channelObject) {
  if (!channelObject) return;  // nowhere to give the verdict
  auto* status = static_cast<unsigned char*>(channelObject);
  ++g_offered;
  bool refuse = g_refuseIn > 0 && --g_refuseIn == 0;
  if (refuse || !channel || !text) {
    *status = SARNET_STATUS_REFUSED;
    return;
  }
  if (g_sink == Sink::Unknown) openSink();
  bool ok = g_sink == Sink::File && append(channel, text);
  if (ok) ++g_accepted;
  *status = ok ? SARNET_STATUS_ACCEPTED : SARNET_STATUS_REFUSED;
}

SARNET_EXPORT void sarnet_ctl_RefuseLine(int nth) { g_refuseIn = nth > 0 ? nth : 0; }
SARNET_EXPORT int sarnet_ctl_LinesOffered(void) { return g_offered; }
SARNET_EXPORT int sarnet_ctl_LinesAccepted(void) { return g_accepted; }
