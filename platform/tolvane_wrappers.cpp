// The wrappers of the controller access library, made from its function
// table: each binds its function on first use, traces the call and passes
// its arguments on unchanged. A wrapper that cannot call its function returns
// the not-available result: the failure word for a result word, the code
// WRAP_NOT_AVAIL for a 16-bit result, 0 for a byte result.
#include <tolvane.h>

#include "es_log.h"
#include "tolvane_binding.h"
#include "tolvane_trace.h"

namespace talvex {

// One parameter line per traced argument, "IN:" before the call and "OUT:"
// after it, while the channel is enabled.
#define TV_T(kind, arg) WrapTraceParam_##kind(#arg, arg, direction);
#define TV_PARAMS(dir, traced)                      \
  if (traceDauParaTrace.IsEnabled()) {              \
    [[maybe_unused]] const int direction = dir;     \
    traced                                          \
  }

#define TV_WRAP(type, bind, preset, endLine, name, params, args, traced)           \
  extern "C" type name params {                                                    \
    void** const slot = &wrapslot::name;                                           \
    if (traceDau.IsEnabled()) WrapTraceBegin(#name);                               \
    TV_PARAMS(0, traced)                                                           \
    type answer = preset;                                                          \
    if (bind(slot, #name, &answer)) answer = reinterpret_cast<decltype(&name)>(*slot) args; \
    TV_PARAMS(1, traced)                                                           \
    if (traceDau.IsEnabled()) endLine;                                             \
    return answer;                                                                 \
  }

#define TV_WRAP_WORD(name, params, args, traced) \
  TV_WRAP(std::uint32_t, WrapBindForResult, 0, WrapTraceEnd(#name, answer), name, params, args, traced)
#define TV_WRAP_SHORT(name, params, args, traced) \
  TV_WRAP(std::uint16_t, WrapBindForShort, 0, WrapTraceEndPlain(#name), name, params, args, traced)
#define TV_WRAP_BYTE(name, params, args, traced) \
  TV_WRAP(std::uint8_t, WrapBindForByte, 1, WrapTraceEndPlain(#name), name, params, args, traced)
// The error handler has a rule of its own (below).
#define TV_WRAP_ERRH(name, params, args, traced)

#define TV_FN(result, name, params, args, traced) TV_WRAP_##result(name, params, args, traced)
#include <tolvane_functions.def>
#undef TV_FN
#undef TV_WRAP_ERRH
#undef TV_WRAP_BYTE
#undef TV_WRAP_SHORT
#undef TV_WRAP_WORD
#undef TV_WRAP
#undef TV_PARAMS
#undef TV_T

// A result whose code says "not available" is not handed to the library's
// handler: nothing is bound or called, only BEGIN and END are written.
// Otherwise the handler is bound like a 16-bit wrapper and called when bound.
extern "C" void y5off_ErrorHandler(std::intptr_t context, std::intptr_t info, std::uint32_t result) {
  void** const slot = &wrapslot::y5off_ErrorHandler;
  if (traceDau.IsEnabled()) WrapTraceBegin("y5off_ErrorHandler");
  if ((result & Y5_RESULT_CODE_MASK) != WRAP_NOT_AVAIL) {
    std::uint16_t code = 0;
    if (WrapBindForShort(slot, "y5off_ErrorHandler", &code))
      reinterpret_cast<decltype(&y5off_ErrorHandler)>(*slot)(context, info, result);
  }
  if (traceDau.IsEnabled()) WrapTraceEndPlain("y5off_ErrorHandler");
}

}  // namespace talvex
