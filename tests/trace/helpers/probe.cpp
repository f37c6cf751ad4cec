// A loadable module built from the library's own trace, start-up and frame
// sources, with a few entry points that drive them. The trace tests load it
// into a child process (the host program) from a folder of their choosing, with
// or without the event-log module beside it, and read the log it leaves.
#include <cstdint>
#include <cstring>
#include <string>

#include <quassel.h>
#include <talvex/kinds.h>

#include "es_log.h"
#include "gl_dh_error.h"
#include "gl_statics.h"
#include "tolvane_binding.h"

#define PROBE extern "C" __attribute__((visibility("default")))

namespace {

talvex::EsLogClient* channel(const char* name) {
  talvex::EsLogClient* all[] = {&talvex::traceGenerationPerform, &talvex::traceDbGl,       &talvex::traceDbGlX,
                                &talvex::traceDbGlXX,            &talvex::traceDbGlCall,   &talvex::traceDbGlCallEnd,
                                &talvex::traceDbGlOutput,        &talvex::traceDbGlErr,    &talvex::traceDau,
                                &talvex::traceDauParaTrace};
  for (auto* c : all)
    if (name && std::strcmp(c->name, name) == 0) return c;
  return nullptr;
}

const char* const kNoFormat = nullptr;

}  // namespace

PROBE void probe_Scope(const char* name) { talvex::ApiTraceScope scope(name); }

PROBE void probe_ScopeOutput(const char* name, const char* text) {
  talvex::ApiTraceScope scope(name);
  if (text) scope.Output("%s", text);
  else scope.Output(kNoFormat);
}

PROBE void probe_Output(int level, const char* text) {
  if (text) talvex::ApiTraceOutput(nullptr, level, "%s", text);
  else talvex::ApiTraceOutput(nullptr, level, kNoFormat);
}

PROBE int probe_LogF(const char* name, const char* text) {
  talvex::EsLogClient* c = channel(name);
  if (!c) return -1;
  if (text) c->LogF("%s", text);
  else c->LogF(kNoFormat);
  return 0;
}

PROBE int probe_LongLine(const char* name, int length) {
  talvex::EsLogClient* c = channel(name);
  if (!c || length < 0) return -1;
  std::string text(static_cast<std::size_t>(length), 'x');
  c->LogF("<%s>", text.c_str());
  return 0;
}

PROBE int probe_Enabled(const char* name) {
  talvex::EsLogClient* c = channel(name);
  return c ? c->IsEnabled() : -1;
}

// An exception-frame function: begins its transaction through the server
// (kind 1) or the store, fails with code (0: success) raised with the given
// action.
PROBE std::uint64_t probe_Frame(std::int32_t mode, std::uint32_t code, std::int32_t action, std::int32_t kind) {
  return talvex::ExceptionFrame(0x3FFF0, 0xFFFF, mode, kind,
                                [&](talvex::ApiResultContext& ctx, std::uint16_t) {
                                  if (code) ctx.ThrowCode("probe", __LINE__, code, 9, action);
                                });
}

PROBE std::uint32_t probe_WindowMessage(void) { return talvex::autNotifyMessage; }

// Binds every slot of the controller access wrappers, reporting failures;
// answers how many were bound and the number of slots in total.
PROBE int probe_TolvaneBindAll(int* total) {
  std::size_t count = 0;
  const talvex::WrapSlot* slots = talvex::WrapSlots(&count);
  int bound = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (talvex::WrapFunctionBind(slots[i].slot, slots[i].name, true) == 0) ++bound;
  *total = static_cast<int>(count);
  return bound;
}

PROBE std::uint32_t probe_TolvaneSupported(const char* name, std::int32_t* supported) {
  return y5off_isSupported(name, supported);
}
