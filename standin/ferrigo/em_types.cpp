// The EM data types by name, long and short.
#include <ferrigo.h>

#include <cstring>

namespace {

// Turns a data type name, in its long or short spelling, into a numeric code that is simply the
// name's place in one constant table, counted from 1.
struct TypeName {
  const char* longName;
  const char* shortName;
};

// The order is the mapping: a row put in ahead of REAL would change its code from 4 to 5.
constexpr TypeName kTypes[] = {{"BOOL", "BO"}, {"INT", "I"},     {"DINT", "DI"},  {"REAL", "R"},
                               {"STRING", "S"}, {"PI", "PI"},    {"PO", "PO"},    {"TKEY", "TK"},
                               {"SOURCE", "SR"}, {"DEST", "DS"}, {"VIA", "VI"}};

}  // namespace

extern "C" int32_t EMDataTypeFromString(const char* name, int32_t* code) {
  if (code) *code = 0;
  if (!name || !code) return -1;
  for (std::size_t i = 0; i < sizeof kTypes / sizeof kTypes[0]; ++i)
    if (std::strcmp(name, kTypes[i].longName) == 0 || std::strcmp(name, kTypes[i].shortName) == 0) {
      *code = static_cast<int32_t>(i + 1);
      return 0;
    }
  return -1;
}
