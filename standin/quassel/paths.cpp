// Paths: the object at a path of the form "project" or "project\cpu", and its
// representatives.
#include <quassel.h>

#include <cstring>
#include <string>
#include <string_view>

#include <talvex/kinds.h>
#include <talvex/results.h>

#include "records/cpu.h"
#include "records/project.h"
#include "store.h"

using talvex::quassel::Object;
using talvex::quassel::store;

namespace {

constexpr std::int32_t F_REPRESENTATIVE_PATH = 0xF0080;
constexpr std::size_t kPathMax = 512;  // longer texts are no path of this store

std::uint64_t pathAnswer(std::uint32_t id) {
  std::uint64_t r = 0;
  if (id) rms_ResultSet(id, 1, F_REPRESENTATIVE_PATH, &r);
  return r;
}

// Whether a stored name field holds exactly the text (the field is NUL-padded
// and may be full without a NUL).
bool nameIs(const Object& o, const talvex::rec::Text& field, std::string_view text) {
  if (o.record.size() < field.end()) return false;
  return field.length(o.record.data()) == text.size() &&
         std::memcmp(field.raw(o.record.data()), text.data(), text.size()) == 0;
}

}  // namespace

extern "C" uint64_t dots_RepresentativeIdGet1(uint16_t t, const char* path, int32_t kind,
                                              uint64_t* representative) {
  auto& s = store();
  talvex::quassel::lazyDamageMet = 0;  // the damaged parts this call meets
  if (std::uint32_t e = s.checkRead(t)) return pathAnswer(e);
  if (!path || !representative) return pathAnswer(TMS_BAD_ARGUMENT);
  *representative = 0;
  if (kind != TMS_REPRESENTATIVE_PROJECT && kind != TMS_REPRESENTATIVE_PROGRAM) return pathAnswer(TMS_BAD_ARGUMENT);
  std::size_t n = strnlen(path, kPathMax + 1);
  if (n > kPathMax) return pathAnswer(DOTS_PATH_NOT_REGISTERED_2);
  std::string_view whole(path, n);
  std::size_t sep = whole.find_first_of("\\/");
  std::string_view projectName = whole.substr(0, sep);

  // The projects of a store that builds its parts on first use: only the
  // pages that hold one are built.
  std::uint64_t project = 0;
  if (const auto* projects = s.ofKind(OK_PROJECT)) {
    for (std::uint64_t id : *projects) {
      const Object* o = s.find(id);
      if (o && !projectName.empty() && nameIs(*o, talvex::rec::project::name, projectName)) {
        project = id;
        break;
      }
    }
  }
  if (!project && talvex::quassel::lazyDamageMet) return pathAnswer(talvex::quassel::lazyDamageMet);
  if (!project) return pathAnswer(DOTS_PATH_NOT_REGISTERED_2);

  std::uint64_t object = project;
  if (sep != std::string_view::npos) {
    std::string_view cpuName = whole.substr(sep + 1);
    object = 0;
    const auto* head = s.head(LK_PROJECT_CPU, project);
    for (std::uint64_t c = head ? head->first : 0; c;) {
      const auto* n = s.node(LK_PROJECT_CPU, c);
      if (!n) break;  // a part that could not be built: its failure is answered
      const Object* o = s.find(c);
      if (o && !cpuName.empty() && nameIs(*o, talvex::rec::cpu::name, cpuName)) {
        object = c;
        break;
      }
      c = n->next;
    }
    if (!object && talvex::quassel::lazyDamageMet) return pathAnswer(talvex::quassel::lazyDamageMet);
    if (!object) {
      // An object registered under the rest of the path stands for itself.
      std::uint64_t registered = 0;
      std::string rest(cpuName);
      if (rest.size() <= TMS_KEY_MAX &&
          rms_ErrorIdGet(tms_KeyFind(t, project, KK_REGISTERED_PATH, rest.c_str(), nullptr, &registered)) == 0) {
        if (kind == TMS_REPRESENTATIVE_PROJECT) {
          *representative = registered;
          return 0;
        }
        return dots_RepresentativeIdGet2(t, registered, kind, representative);
      }
      return pathAnswer(cpuName.find_first_of("\\/") != std::string_view::npos ? DOTS_PATH_NOT_REGISTERED
                                                                             : DOTS_PATH_NO_CPU);
    }
  }
  return dots_RepresentativeIdGet2(t, object, kind, representative);
}

extern "C" uint64_t dots_RepresentativePathSet(uint16_t t, const char* path, uint64_t object) {
  if (!path || !object) return pathAnswer(TMS_BAD_ARGUMENT);
  std::size_t n = strnlen(path, kPathMax + 1);
  if (n > kPathMax) return pathAnswer(TMS_BAD_ARGUMENT);
  std::string_view whole(path, n);
  std::size_t sep = whole.find_first_of("\\/");
  if (sep == std::string_view::npos || sep + 1 >= whole.size()) return pathAnswer(TMS_BAD_ARGUMENT);
  std::string projectName(whole.substr(0, sep));
  std::string rest(whole.substr(sep + 1));
  if (rest.size() > TMS_KEY_MAX) return pathAnswer(TMS_BAD_ARGUMENT);
  std::uint64_t project = 0;
  if (std::uint64_t r = dots_RepresentativeIdGet1(t, projectName.c_str(), TMS_REPRESENTATIVE_PROJECT, &project);
      rms_ErrorIdGet(r))
    return r;
  std::uint64_t held = 0;
  if (rms_ErrorIdGet(tms_KeyFind(t, project, KK_REGISTERED_PATH, rest.c_str(), nullptr, &held)) == 0)
    return pathAnswer(held == object ? 0 : RES_EXISTS);
  return tms_KeySet(t, project, KK_REGISTERED_PATH, rest.c_str(), object);
}
