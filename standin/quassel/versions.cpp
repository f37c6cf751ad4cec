// Version texts of the store and of stored data.
#include <quassel.h>
#include <quassel/versions.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <talvex/kinds.h>
#include <talvex/results.h>

#include "control.h"
#include "layouts.h"
#include "records/program.h"
#include "store.h"

#include <unordered_map>

namespace {
constexpr std::int32_t kFid = 0xE0C80;
constexpr const char* kStoreVersion = "Quassel 1.4.0";
constexpr const char* kDataVersion = "8.0.5";  // the layout generation of every record this store writes

// Data versions of programs other than the one this store writes (set through
// the control interface): program id -> version number (8005 is "8.0.5").
std::unordered_map<std::uint64_t, std::uint16_t>& programVersions() {
  static std::unordered_map<std::uint64_t, std::uint16_t> versions;
  return versions;
}

// The program an object's data belongs to (the object itself, the program of
// a CPU, or the first program among its owners); 0 when there is none.
std::uint64_t programOf(std::uint64_t id) {
  using talvex::quassel::Object;
  auto& s = talvex::quassel::store();
  for (const Object* o = s.find(id); o; o = o->owner ? s.find(o->owner) : nullptr) {
    if (o->kind == OK_PROGRAM) return o->id;
    if (o->kind == OK_CPU) return s.inverse(ILK_REPLICATION, o->id);
  }
  return 0;
}

std::uint32_t versionsEid(std::uint64_t r) { return static_cast<std::uint32_t>(r & 0xFFFFFFFFu); }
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
  if (std::uint64_t r = tms_ObjectAvail(t, object); versionsEid(r)) return r;
  // Every object of the working set has the layout this store writes: records
  // of older layouts are brought to it as they are loaded. A program may keep
  // the data version it was made with; the objects below it answer that one.
  // The text names the generation with a leading "V", so that its second
  // character is the major version.
  // The program's record keeps the version it was given (0: none).
  const std::uint64_t program = programOf(object);
  std::uint16_t kept = 0;
  if (const talvex::quassel::Object* p = program ? talvex::quassel::store().find(program) : nullptr;
      p && p->record.size() >= talvex::rec::program::dataVersion.end())
    kept = talvex::rec::program::dataVersion.get(p->record.data());
  auto& versions = programVersions();
  auto found = kept || versions.empty() ? versions.end() : versions.find(program);
  if (kept || found != versions.end()) {
    unsigned v = kept ? kept : found->second;
    std::snprintf(text, TMS_VERSION_TEXT, "V%u.%u.%u", v / 1000, v / 100 % 10, v % 100);
  } else {
    std::snprintf(text, TMS_VERSION_TEXT, "V%s", g_reported[0] ? g_reported : kDataVersion);
  }
  return 0;
}

void quassel_ctl_ProgramDataVersionSet(uint64_t program, uint16_t version) {
  if (version == 8005 || version < 1000 || version > 9999) {
    programVersions().erase(program);
  } else {
    programVersions()[program] = version;
  }
}
void quassel_ctl_DataVersionsReset(void) { programVersions().clear(); }

}  // extern "C"
