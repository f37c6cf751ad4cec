// Call trace: the trace channels, trace scopes and trace output.
#include "es_log.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

#include <sarnet.h>

#include "install_dir.h"
#include "trace_scramble.h"

namespace talvex::gl::trace {
namespace {

// Copies at most kTraceChannelText - 1 characters and terminates.
void copyField(char* field, const char* text) {
  // Clearing the whole field supplies the terminator, which strncpy leaves out when the text fills
  // its limit; a null text gives an empty field.
  std::memset(field, 0, kTraceChannelText);
  if (text) std::strncpy(field, text, kTraceChannelText - 1);
}

// Expects a buffer of kTraceLineBuffer bytes. The caller keeps the duty of va_end, and args must
// not be reused after the call.
void formatLine(char* line, const char* format, std::va_list args) {
  if (!format) {
    std::snprintf(line, kTraceLineBuffer, "???");
    return;
  }
  // vsnprintf never writes past the buffer: a longer line is cut.
  std::vsnprintf(line, kTraceLineBuffer, format, args);
}

// The substitution table, built from the base on first use and kept.
unsigned char g_scrambleTable[256];
bool g_scrambleTableBuilt = false;

void buildScrambleTable() {
  for (std::size_t i = 0; i < 128; ++i) {
    g_scrambleTable[i] = kScrambleBase[i];
    // The upper half repeats the base raised by 128, kept to one byte: a base value of 5 gives
    // 133.
    g_scrambleTable[128 + i] = static_cast<unsigned char>(kScrambleBase[i] + 128);
  }
  g_scrambleTableBuilt = true;
}

}  // namespace
}  // namespace talvex::gl::trace

namespace talvex {

// Send passes this as the last argument of logEvent, so a write to its first byte lands in status,
// which Send then reads.
static_assert(offsetof(EsLogClient, status) == 0, "the event-log library writes the first byte");

EsLogClient::EsLogClient(const char* channelName, const char* channelVersion) {
  Clear();
  gl::trace::copyField(name, channelName);
  gl::trace::copyField(version, channelVersion);
}

EsLogClient::EsLogClient(const char* channelName, TraceFilter lineFilter, const char* channelVersion) {
  InitScrambled(channelName, lineFilter, channelVersion);
}

EsLogClient& EsLogClient::InitScrambled(const char* channelName, TraceFilter lineFilter, const char* channelVersion) {
  // Also re-enables a channel that had been switched off and forgets the bound function, so the
  // next line binds again.
  Clear();
  filter = lineFilter;
  gl::trace::copyField(name, channelName);
  gl::trace::copyField(version, channelVersion);
  return *this;
}

EsLogClient::~EsLogClient() {
  // The END line is sent only if the library was bound, so a channel that never logged does not
  // load it just to say goodbye.
  if (enabled && logEvent && version[0]) LogF("[END EsLogClient %s, Version %s]", name, version);
}

void EsLogClient::Clear() {
  status = 0;
  module = nullptr;
  logEvent = nullptr;
  enabled = 1;
  filter = nullptr;
  std::memset(name, 0, sizeof name);
  std::memset(version, 0, sizeof version);
}

void EsLogClient::LogF(const char* format, ...) {
  if (!enabled) return;
  char line[kTraceLineBuffer];
  std::va_list args;
  va_start(args, format);
  gl::trace::formatLine(line, format, args);
  va_end(args);
  Send(line);
}

// Loads the event-log library from the installation's library folder by its
// absolute path and binds its function; a failure disables the channel.
bool EsLogClient::Bind() {
  char path[4096];
  void* lib = nullptr;
  // RTLD_NOW resolves the library's symbols at load time, so a missing one disables the channel
  // here rather than breaking a later log call.
  if (InstallationFilePath(SARNET_MODULE_FILE, path, sizeof path)) lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    enabled = 0;
    return false;
  }
  void* fn = dlsym(lib, SARNET_LOG_EVENT);
  if (!fn) {
    dlclose(lib);  // nothing of it was used
    enabled = 0;
    return false;
  }
  module = lib;
  logEvent = reinterpret_cast<TraceLogEvent>(fn);
  return true;
}

// Binds on the first line sent, then filters and delivers. A failed bind or a line not accepted
// switches the channel off, and later calls return at once.
void EsLogClient::Send(const char* text) {
  if (!enabled) return;
  if (!logEvent) {
    if (!Bind()) return;
    if (version[0]) {
      // This goes back into Send, but logEvent is set by now, so it does not bind again. If the
      // library rejects the BEGIN line, the waiting text is dropped.
      LogF("[BEGIN EsLogClient %s, Version %s]", name, version);
      if (!enabled) return;
    }
  }
  if (!text) text = "???";
  // A library that says nothing has not accepted the line.
  status = 0;
  if (filter) {
    char out[kTraceFilterBuffer];
    out[0] = '\0';
    filter(text, out);
    out[kTraceFilterBuffer - 1] = '\0';
    logEvent(name, out, this);
  } else {
    logEvent(name, text, this);
  }
  if (status != SARNET_STATUS_ACCEPTED) enabled = 0;
}

void TraceLineScramble(const char* line, char* out) {
  if (!out) return;
  std::memcpy(out, kScrambleMarker, kScrambleMarkerLength);
  char* body = out + kScrambleMarkerLength;
  // Leaves room for the marker and the terminator within the buffer that Send provides; the rest
  // of a longer line is cut.
  constexpr std::size_t kRoom = kTraceFilterBuffer - kScrambleMarkerLength - 1;
  std::size_t n = line ? strnlen(line, kRoom) : 0;
  if (n == 0) {
    body[0] = '\0';
    return;
  }
  if (!gl::trace::g_scrambleTableBuilt) gl::trace::buildScrambleTable();
  std::size_t sum = 0;
  for (std::size_t j = 0; j < n; ++j) sum += static_cast<unsigned char>(line[j]);
  // Rotates by the byte sum and then reverses. For "abd" the sum is 295 and n is 3, so r is 1: the
  // rotation gives "dab" and the reversal "bad".
  std::size_t r = sum % n;
  for (std::size_t j = 0; j < n; ++j) body[(j + r) % n] = line[j];
  body[n] = '\0';
  for (std::size_t a = 0, b = n - 1; a < b; ++a, --b) std::swap(body[a], body[b]);
  // The shift depends on the length: 3 characters give 131, so 'b' (98) looks up entry 229. A byte
  // of 200 gives 331 and wraps to 76. As no byte of the line is 0, the index stays within 1 to
  // 255.
  std::size_t shift = (n + 128) % 255;
  for (std::size_t j = 0; j < n; ++j) {
    std::size_t t = static_cast<unsigned char>(body[j]) + shift;
    if (t > 255) t -= 255;
    body[j] = static_cast<char>(gl::trace::g_scrambleTable[t]);
  }
}

ApiTraceScope::ApiTraceScope(const char* name) : name_(name), channel_(&traceDbGlX) {
  if (channel_->IsEnabled() && name_) channel_->LogF("   BEGIN %s", name_);
}

ApiTraceScope::~ApiTraceScope() {
  // Tested anew, so no END follows if the channel was switched off since BEGIN.
  if (channel_->IsEnabled() && name_) channel_->LogF("   END %s", name_);
}

void ApiTraceScope::Output(const char* format, ...) {
  // Needs both channels: the scope's own decides whether to trace, while the text itself goes to
  // traceDbGlOutput.
  if (!channel_->IsEnabled() || !traceDbGlOutput.IsEnabled()) return;
  if (!format) {
    traceDbGlOutput.LogF("   OUTPUT: ???");
    return;
  }
  char line[kTraceLineBuffer];
  std::va_list args;
  va_start(args, format);
  gl::trace::formatLine(line, format, args);
  va_end(args);
  // The finished text goes in as an argument, so percent signs in it are not read as formats
  // again. The three leading blanks count towards the same line limit.
  traceDbGlOutput.LogF("   %s", line);
}

void ApiTraceOutput(ApiTraceScope* scope, int level, const char* format, ...) {
  (void)scope;
  EsLogClient* channel;
  // Level 4 has no channel of its own and goes to traceDbGlOutput like the other unlisted levels.
  switch (level) {
    case 0: channel = &traceDbGl; break;
    case 1: channel = &traceDbGlX; break;
    case 2: channel = &traceDbGlXX; break;
    case 3: channel = &traceDbGlErr; break;
    case 5: channel = &traceDbGlCall; break;
    default: channel = &traceDbGlOutput; break;
  }
  if (!channel->IsEnabled()) return;
  if (!format) {
    channel->LogF("   OUTPUT: ???");
    return;
  }
  char line[kTraceLineBuffer];
  std::va_list args;
  va_start(args, format);
  gl::trace::formatLine(line, format, args);
  va_end(args);
  channel->LogF("   %s", line);
}

}  // namespace talvex
