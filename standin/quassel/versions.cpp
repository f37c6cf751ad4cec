// Version texts of the store and of stored data.
#include <quassel.h>
#include <quassel/versions.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <talvex/results.h>

#include "control.h"
#include "layouts.h"

namespace {
constexpr std::int32_t kFid = 0xE0C80;
constexpr const char* kStoreVersion = "Quassel 1.4.0";
constexpr const char* kDataVersion = "8.0.5";  // the layout generation of every record this store writes

std::uint32_t eid(std::uint64_t r) { return static_cast<std::uint32_t>(r & 0xFFFFFFFFu); }
std::uint64_t refuse(std::uint32_t code) {
  std::uint64_t w = 0;
  return rms_ResultSet(code, 1, kFid, &w);
}
// The version tms_DataVersionStringGet reports when a test stands for data of
// an older generation (empty: the store's own).
char g_reported[TMS_VERSION_TEXT - 1] = {};
}  // namespace

const char* talvex::quassel::dataVersion() { return kDataVersion; }

void quassel_ctl_DataVersionSet(const char* version) {
  std::snprintf(g_reported, sizeof g_reported, "%s", version ? version : "");
}

extern "C" {

uint64_t tms_VersionStringGet(char* text) {
  if (!text) return refuse(TMS_BAD_ARGUMENT);
  std::snprintf(text, TMS_VERSION_TEXT, "%s", kStoreVersion);
  return 0;
}

uint64_t tms_DataVersionStringGet(uint16_t t, uint64_t object, char* text) {
  if (!text) return refuse(TMS_BAD_ARGUMENT);
  if (std::uint64_t r = tms_ObjectAvail(t, object); eid(r)) return r;
  // Every object of the working set has the layout this store writes: records
  // of older layouts are brought to it as they are loaded. The text names the
  // generation with a leading "V", so that its second character is the major
  // version.
  std::snprintf(text, TMS_VERSION_TEXT, "V%s", g_reported[0] ? g_reported : kDataVersion);
  return 0;
}

}  // extern "C"
