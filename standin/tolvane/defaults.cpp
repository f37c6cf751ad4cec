// Every function of the library's table that the model does not provide:
// weak definitions made from the table, each logging its call and answering
// TOLVANE_NOT_PROVIDED (byte functions 0, the error handler nothing). The
// modelled functions (tolvane.cpp) take their place.
#include <tolvane.h>

#include "control.h"
#include "model.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define TV_RESULT_VALUE_WORD tolvane_model::word(TOLVANE_NOT_PROVIDED)
#define TV_RESULT_VALUE_SHORT static_cast<std::uint16_t>(TOLVANE_NOT_PROVIDED)
#define TV_RESULT_VALUE_BYTE static_cast<std::uint8_t>(0)
#define TV_DEFAULT(type, value, name, params)      \
  extern "C" __attribute__((weak)) type name params { \
    tolvaneLogCall(#name);                          \
    return value;                                   \
  }
#define TV_DEFAULT_WORD(name, params) TV_DEFAULT(std::uint32_t, TV_RESULT_VALUE_WORD, name, params)
#define TV_DEFAULT_SHORT(name, params) TV_DEFAULT(std::uint16_t, TV_RESULT_VALUE_SHORT, name, params)
#define TV_DEFAULT_BYTE(name, params) TV_DEFAULT(std::uint8_t, TV_RESULT_VALUE_BYTE, name, params)
#define TV_DEFAULT_ERRH(name, params) \
  extern "C" __attribute__((weak)) void name params { tolvaneLogCall(#name); }
#define TV_FN(result, name, params, args, traced) TV_DEFAULT_##result(name, params)
#include <tolvane_functions.def>
#undef TV_FN
#pragma GCC diagnostic pop

