// Parameters by name and in order, their short information, names and stored
// values, the source of a chart's interface item and the simulation mapping.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/value_types.h"
#include "morrin/params/para_info.h"
#include "morrin/params/parawrite.h"
#include "morrin/params/values.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/para_records.h"
#include "morrin/sfc/sfc_store.h"
#include "records/connection.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

// Gives a parameter's short record, sets and resets stored values, and reads or changes the
// simulation and forcing mappings of an object. The value functions pass the work on and put their
// own function id on its errors. A mapping is SRV_SIM_MAPPING_SIZE bytes held as hex text in an
// attribute, which hex writes and unhex reads back. Steps and similar chart objects go through
// sfcSimMapping in a nested transaction instead.
enum : std::int32_t {
  F_SHORT_INFO = 0xE1712,
  F_PARA_INFO_VALUE_SET = 0xE1715,
  F_VALUE_RESET,
  F_SIM_MAPPING = 0xE1718,
};

namespace pt = rec::para_type;

// Two upper case digits a byte, high half first: 63 becomes "3F".
void hex(const std::uint8_t* bytes, std::size_t n, std::string* out) {
  static const char digits[] = "0123456789ABCDEF";
  out->clear();
  for (std::size_t i = 0; i < n; ++i) {
    out->push_back(digits[bytes[i] >> 4]);
    out->push_back(digits[bytes[i] & 15]);
  }
}

// Takes only what hex writes, so lower case digits fail. A text that ends early stops at its
// terminator, before anything behind it is read, but the bytes converted up to there stay written.
bool unhex(const char* text, std::uint8_t* bytes, std::size_t n) {
  auto value = [](char ch) { return ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : ch >= '0' && ch <= '9' ? ch - '0' : -1; };
  for (std::size_t i = 0; i < n; ++i) {
    int hi = value(text[2 * i]), lo = hi < 0 ? -1 : value(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return true;
}

constexpr const char* kSimMapping = "simMapping";
constexpr const char* kForceMapping = "forceMapping";  // mode 5: the forcing request of a parameter

}  // namespace

extern "C" {

uint64_t srv_ParaShortInfoGet(uint16_t t, uint64_t para, void* info) {
  MORRIN_INJECT("srv_ParaShortInfoGet", F_SHORT_INFO);
  if (!info) return fail(TMS_BAD_ARGUMENT, F_SHORT_INFO);
  std::memset(info, 0, SRV_PARA_SHORT_INFO_SIZE);
  const void* type = nullptr;
  if (std::uint32_t e = typeRecordOf(t, para, &type)) return fail(e, F_SHORT_INFO);
  auto* b = static_cast<std::uint8_t*>(info);
  std::int32_t direction = pt::direction.get(type), dataType = pt::dataType.get(type);
  // Only strings carry a length; other data types show 0.
  std::uint16_t length = dataType == SRV_DT_STRING ? static_cast<std::uint16_t>(pt::length.get(type)) : 0;
  std::memcpy(b + 0, &direction, 4);
  std::memcpy(b + 4, &dataType, 4);
  std::memcpy(b + 8, &length, 2);
  std::string name = nameOf(type);
  // The name is copied without a terminator and relies on the record having been cleared above.
  std::memcpy(b + SRV_PARA_SHORT_INFO_NAME_AT, name.data(), name.size());
  char comment[81] = {};
  if (std::uint64_t r = srv_ParaCommGet(t, para, comment); eid(r)) return fail(eid(r), F_SHORT_INFO);
  std::memcpy(b + SRV_PARA_SHORT_INFO_COMMENT_AT, comment, sizeof comment);
  return 0;
}

uint64_t srv_ParaValueSet(uint16_t t, uint64_t object, const char* text) {
  MORRIN_INJECT("srv_ParaValueSet", F_PARA_INFO_VALUE_SET);
  std::uint64_t r = srv_ValueSet(t, 0, object, text, nullptr, 0, 0, nullptr);
  return eid(r) ? fail(eid(r), F_PARA_INFO_VALUE_SET) : 0;
}

uint64_t srv_ParaValueReset(uint16_t t, uint64_t object) {
  MORRIN_INJECT("srv_ParaValueReset", F_VALUE_RESET);
  std::uint64_t r = srv_ValueReset(t, object, 0);
  return eid(r) ? fail(eid(r), F_VALUE_RESET) : 0;
}

// Mode 1 reads the simulation mapping, 2 removes it, 3 stores it and 5 stores the forcing request.
// With previous given, the old mapping is handed out before any change. The two buffers must be
// separate, since previous is cleared before request is read.
uint64_t srv_SimMapping(uint16_t t, uint64_t para, int32_t mode, const void* request, void* previous) {
  MORRIN_INJECT("srv_SimMapping", F_SIM_MAPPING);
  if (mode != 1 && mode != 2 && mode != 3 && mode != 5) return fail(RES_INVALID_VALUE, F_SIM_MAPPING);
  if (((mode == 3 || mode == 5) && !request) || (mode == 1 && !previous)) return fail(TMS_BAD_ARGUMENT, F_SIM_MAPPING);
  const std::uint16_t kind = kindOf(para);
  // Steps, transitions, sequences, SFC bodies and runtime groups keep each
  // notice they
  // receive.
  if (mode != 5 && (kind == OK_STEP || kind == OK_TRANSITION || kind == OK_SEQ || kind == OK_SFC_BODY ||
                    kind == OK_PROC_GROUP)) {
    Nested n(t);
    if (n.begun()) return fail(n.begun(), F_SIM_MAPPING);
    // A failure here returns before the commit.
    if (std::uint32_t e = sfcSimMapping(n.t(), para, mode, request, previous)) return fail(e, F_SIM_MAPPING);
    return fail(n.commit(), F_SIM_MAPPING);
  }
  // Parameters keep both mappings; a block keeps its own simulation mapping.
  if (kind != OK_PARA && (kind != OK_BLOCK || mode == 5))
    return fail(kind == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_SIM_MAPPING);
  const char* key = mode == 5 ? kForceMapping : kSimMapping;
  if (previous) {
    std::memset(previous, 0, SRV_SIM_MAPPING_SIZE);
    // Two digits for each byte and the terminator.
    char text[2 * SRV_SIM_MAPPING_SIZE + 1] = {};
    std::uint32_t e = eid(srv_AttrTextGet(t, para, key, text, sizeof text));
    if (e == 0 && !unhex(text, static_cast<std::uint8_t*>(previous), SRV_SIM_MAPPING_SIZE))
      return fail(RES_DB_INCONSISTENT, F_SIM_MAPPING);
    // An absent attribute is no error: previous stays all zero.
    if (e != 0 && e != SRV_ATTR_ABSENT) return fail(e, F_SIM_MAPPING);
  }
  if (mode == 1) return 0;
  if (mode == 2) {
    std::uint32_t e = eid(srv_AttrSet(t, para, kSimMapping, nullptr));
    // Removing a mapping that is not there succeeds, so mode 2 can be repeated.
    return e == SRV_ATTR_ABSENT ? 0 : fail(e, F_SIM_MAPPING);
  }
  std::string text;
  hex(static_cast<const std::uint8_t*>(request), SRV_SIM_MAPPING_SIZE, &text);
  return fail(eid(srv_AttrSet(t, para, key, text.c_str())), F_SIM_MAPPING);
}

}  // extern "C"

}  // namespace talvex::morrin
