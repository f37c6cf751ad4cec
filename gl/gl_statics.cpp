// The library's static objects, defined in this one file so that they are
// constructed at load in exactly this order and destroyed at unload in the
// reverse order. Construction does no input or output: a channel binds the
// event-log library only when it writes its first line.
#include <cstdint>

#include <os.h>

#include "es_log.h"
#include "gl_statics.h"
#include "trace_scramble.h"

namespace talvex {

std::uint32_t autNotifyMessage = RegisterWindowMessageA("AUT_NOTIFY_MESSAGE");

EsLogClient traceGenerationPerform("GENERIERUNG_PERFORM", "");

}  // namespace talvex

// Two further registrations of the same message, each kept and never read.
namespace talvex::gl::statics {

std::uint32_t autNotifyMessageCopy1 = RegisterWindowMessageA("AUT_NOTIFY_MESSAGE");
std::uint32_t autNotifyMessageCopy2 = RegisterWindowMessageA("AUT_NOTIFY_MESSAGE");

}  // namespace talvex::gl::statics

namespace talvex {

OrderedIndexScd scdCheckIndexA;
OrderedIndexScd scdCheckIndexB;

EsLogClient traceDbGl("DB_GL", "");
EsLogClient traceDbGlX("DB_GL_X", "");
EsLogClient traceDbGlXX("DB_GL_XX", "");
EsLogClient traceDbGlCall("DB_GL_CALL", "");
EsLogClient traceDbGlCallEnd("DB_GL_CALL_END", "");
EsLogClient traceDbGlOutput("DB_GL_OUTPUT", "");
EsLogClient traceDbGlErr("DB_GL_ERR", "");

// The controller access wrappers' channels: every line is scrambled before it
// is logged.
EsLogClient traceDau("DAU", TraceLineScramble, "V6.2");
EsLogClient traceDauParaTrace("DAU_PARATRACE", TraceLineScramble, "");

}  // namespace talvex
