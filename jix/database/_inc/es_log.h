// Trace channels to the engineering station's event log.
//
// A channel (EsLogClient) binds the event-log library on the first line it
// writes and switches itself off for good when the library is missing or
// refuses a line, so that tracing never fails a call. Callers test IsEnabled()
// before they build a line. ApiTraceScope writes BEGIN and END lines around a
// stretch of work; ApiTraceOutput writes one line on the channel of a level.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvex {

// A channel's line filter: turns one line into the line that is logged,
// written into out (kTraceFilterBuffer bytes, terminated).
using TraceFilter = void (*)(const char* line, char* out);
using TraceLogEvent = void (*)(const char* channel, const char* text, void* channelObject);

constexpr std::size_t kTraceLineBuffer = 1024;    // a formatted line
constexpr std::size_t kTraceFilterBuffer = 1108;  // a filtered line
constexpr std::size_t kTraceChannelText = 50;     // name and version fields

class EsLogClient {
 public:
  // A channel with a name and a version text (each cut to 49 characters).
  EsLogClient(const char* name, const char* version);
  // The same with a line filter applied to every line before it is logged
  // (through InitScrambled).
  EsLogClient(const char* name, TraceFilter filter, const char* version);
  // Writes "[END EsLogClient name, Version version]" when the channel is
  // enabled, bound and has a version. The event-log library stays loaded.
  ~EsLogClient();
  EsLogClient(const EsLogClient&) = delete;
  EsLogClient& operator=(const EsLogClient&) = delete;

  // Unbound and enabled, without filter, name or version.
  void Clear();
  // Makes this a fresh channel with a line filter: Clear, then the filter,
  // then name and version (each cut to 49 characters). Returns the channel.
  EsLogClient& InitScrambled(const char* name, TraceFilter filter, const char* version);
  // Formats into a 1,024-byte buffer (longer lines are cut) and sends it; a
  // null format sends "???". Does nothing on a disabled channel.
  void LogF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Sends one line: binds the event-log library first when needed.
  void Send(const char* text);
  bool IsEnabled() const { return enabled != 0; }

  // Fields in this order; the event-log library writes the status byte
  // through the channel's address.
  std::uint8_t status;     // 2: the last line was accepted
  void* module;            // the event-log library, once bound
  TraceLogEvent logEvent;  // its log function, once bound
  std::uint8_t enabled;    // 0 for good once binding failed or a line was refused
  TraceFilter filter;      // null: lines are logged as they are
  char name[kTraceChannelText];
  char version[kTraceChannelText];

 private:
  bool Bind();
};

// Writes "   BEGIN name" on "DB_GL_X" when it starts and "   END name" when it
// ends (nothing for a null name or while the channel is disabled).
class ApiTraceScope {
 public:
  explicit ApiTraceScope(const char* name);
  ~ApiTraceScope();
  ApiTraceScope(const ApiTraceScope&) = delete;
  ApiTraceScope& operator=(const ApiTraceScope&) = delete;

  // "   text" on "DB_GL_OUTPUT" when both channels are enabled; a null format
  // writes "   OUTPUT: ???".
  void Output(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  const char* name_;
  EsLogClient* channel_;
};

// Writes "   text" on the channel of the level: 0 "DB_GL", 1 "DB_GL_X",
// 2 "DB_GL_XX", 3 "DB_GL_ERR", 5 "DB_GL_CALL", any other "DB_GL_OUTPUT". A null
// format writes "   OUTPUT: ???". The scope is not used.
void ApiTraceOutput(ApiTraceScope* scope, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));


// The library's channels, constructed at load and destroyed at unload.
extern EsLogClient traceGenerationPerform;  // "GENERIERUNG_PERFORM"
extern EsLogClient traceDbGl;               // "DB_GL"
extern EsLogClient traceDbGlX;              // "DB_GL_X"
extern EsLogClient traceDbGlXX;             // "DB_GL_XX"
extern EsLogClient traceDbGlCall;           // "DB_GL_CALL"
extern EsLogClient traceDbGlCallEnd;        // "DB_GL_CALL_END"
extern EsLogClient traceDbGlOutput;         // "DB_GL_OUTPUT"
extern EsLogClient traceDbGlErr;            // "DB_GL_ERR"
extern EsLogClient traceDau;                // "DAU", version "V6.2"
extern EsLogClient traceDauParaTrace;       // "DAU_PARATRACE"

}  // namespace talvex
