// Texts of result words: the meaning of the error id, where it was recorded
// and the message texts recorded with it.
#include "quassel.h"
#include "morrin/core/errortext.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "talvex/results.h"

#include "morrin/core/inject.h"

namespace {

constexpr std::int32_t F_TEXT = 0xE0620;

struct CodeText {
  std::uint32_t id;
  const char* text;
};

// Every code of the numbering headers with its meaning, generated at build
// time from their comments.
constexpr CodeText kTexts[] = {
#include "errortexts.inc"
};

const char* meaning(std::uint32_t id) {
  for (const CodeText& c : kTexts)
    if (c.id == id) return c.text;
  return nullptr;
}

// For a code without a text of its own: what its class tells.
const char* classMeaning(std::uint32_t id) {
  switch (id & 0xFFFF0000u) {
    case 0x00000: return "information";
    case 0x10000: return "refused by the chart database server";
    case 0x20000: return "a system resource failed";
    case 0x40000: return "the stored data are inconsistent";
    case 0x50000: return "invalid call";
    case 0x60000: return "the object store refused the operation";
    default: return "error";
  }
}

}  // namespace

extern "C" uint64_t srv_ErrorTextGet(uint64_t result, char* text, uint32_t size) {
  MORRIN_INJECT("srv_ErrorTextGet", F_TEXT);
  if (!text || size == 0) return talvex::morrin::answer(RES_INVALID_VALUE, F_TEXT);
  text[0] = '\0';
  const std::uint32_t id = rms_ErrorIdGet(result);
  std::string out;
  if (id == 0) {
    out = "no error";
  } else {
    const char* m = meaning(id);
    out = m ? m : classMeaning(id);
    char where[96];
    std::snprintf(where, sizeof where, " (error 0x%X, function 0x%X, location %u)", id,
                  static_cast<unsigned>(rms_ErrorFunctionIdGet(result)), rms_ErrorLocationGet(result));
    out += where;
    for (int i = 0; i < 4; ++i) {
      const char* arg = rms_ErrorTextArgGet(result, i);
      if (!arg) continue;
      out += i == 0 ? ": " : ", ";
      out += arg;
    }
  }
  if (out.size() >= size) return talvex::morrin::answer(RES_INVALID_VALUE, F_TEXT);
  std::memcpy(text, out.c_str(), out.size() + 1);
  return 0;
}
