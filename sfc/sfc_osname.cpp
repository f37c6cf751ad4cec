// The operator-station name builder: the server's logical path of an object,
// trimmed to the levels the operator station shows and joined by '/'. The
// texts are worked on in UTF-16 in a working text of 257 units, as the
// operator station keeps them.
#include <cstring>
#include <string>

#include <morrin.h>
#include <morrin/charts/logical_paths.h>
#include <quassel.h>
#include <talvex/results.h>

#include "dl_string.h"
#include "gl_error.h"
#include "sfc_osname.h"

namespace talvex::sfc::osname {
namespace {

constexpr std::int32_t kOsNameBuild = 0x704B1;
constexpr std::size_t kWorkUnits = 257;  // the working text, terminator included
constexpr int kPathUnits = 257;
constexpr int kNameUnits = 52;
constexpr int kExtraUnits = 513;

std::uint64_t result(std::uint32_t code, std::uint16_t location) {
  std::uint64_t w = 0;
  return rms_ResultSet(code, location, kOsNameBuild, &w);
}

// Converts an ANSI text into units (the terminator counted); false when it
// does not fit or cannot be converted.
bool toWide(const char* ansi, int units, std::u16string* out) {
  std::u16string buffer(static_cast<std::size_t>(units), u'\0');
  int n = dl_AnsiToWide(buffer.data(), ansi, units);
  if (n < 0) return false;
  out->assign(buffer.data(), static_cast<std::size_t>(n));
  return true;
}

void slashes(std::u16string* w) {
  for (char16_t& c : *w)
    if (c == u'\\') c = u'/';
}

// Form 1 with the marker: keeps the level before the first marked level (a
// level ending in '/', or one followed by a double backslash) and everything
// after the marked one; every separator becomes '/'.
void trimAtMarker(std::u16string* w) {
  std::u16string& W = *w;
  std::size_t start = 0, prevStart = 0, mark = 0;
  std::size_t i = 0;
  while (i < W.size()) {
    const bool back = W[i] == u'\\';
    if (i > 0 && back && W[i - 1] != u'/' && (i + 1 >= W.size() || W[i + 1] != u'\\')) {
      prevStart = start;
      start = i + 1;
    }
    if (mark == 0 && i > 0 && back && W[i - 1] == u'/') {
      // Separators already walked are '/' by now, so both a level ending in
      // '/' and a double backslash arrive here.
      W.erase(start, i - start + 1);
      if (prevStart != 0) W.erase(0, prevStart);
      mark = i;
      i = start - prevStart;
      continue;
    }
    if (back) W[i] = u'/';
    ++i;
  }
}

// Form 2: a separator right after a '/' goes, the others become '/'.
void joinForm2(std::u16string* w) {
  std::u16string& W = *w;
  for (std::size_t i = 0; i < W.size(); ++i) {
    if (i > 0 && W[i] == u'\\' && W[i - 1] == u'/') W.erase(i, 1);
    if (i < W.size() && W[i] == u'\\') W[i] = u'/';
  }
}

// Form 1 without the marker: the last levels of the path.
std::u16string lastLevels(const std::u16string& path, const std::u16string& name, const std::u16string& extra,
                          bool appendName, bool appendText) {
  std::size_t last = 0, second = 0, third = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != u'\\') continue;
    if (i + 1 < path.size() && path[i + 1] == u'\\') ++i;  // a double backslash counts once
    third = second;
    second = last;
    last = i;
    if (i + 1 >= path.size()) break;
  }
  auto span = [&](std::size_t from, std::size_t to) {
    return to > from ? path.substr(from, to - from) : std::u16string();
  };
  std::u16string W;
  if (appendName || appendText) {
    W = span(third ? third + 1 : 0, second) + u"/" + (appendName ? name : extra);
    if (appendText) slashes(&W);
    return W;
  }
  W = span(second ? second + 1 : 0, last);
  if (!extra.empty()) {
    W += u"/" + extra;
    slashes(&W);
  }
  return W;
}

}  // namespace
}  // namespace talvex::sfc::osname

namespace talvex::sfc {

std::uint64_t sfc_OsNameBuild(std::uint16_t t, std::uint64_t object, std::int32_t* pathForm, std::int32_t newForm,
                              std::int32_t appendName, std::int32_t appendText, const char* extra, char* osName) {
  using namespace osname;
  result(RES_OK, 0);
  if (!pathForm || !osName) return result(RES_INVALID_VALUE, 1);
  std::memset(osName, 0, kOsNameSize);
  if (appendName && appendText) return result(RES_INVALID_VALUE, 1);
  char scratch[28] = {};
  char path[SRV_LOGICAL_PATH_SIZE] = {};
  char name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
  std::uint8_t flag = 0;
  // The marker form and form 2 follow the levels above the object with its
  // name; the last levels of form 1 end with the object's own level (a CPU's
  // own name, a chart's own name; a block stands at its chart's level).
  const std::int32_t shape = newForm || *pathForm == 2 ? SRV_LOGICAL_PATH_PARENTS : SRV_LOGICAL_PATH_OWN_LEVEL;
  if (std::uint64_t r = srv_LogicalPathGet(t, object, pathForm, scratch, path, name, &flag, 0, shape); failed(r)) {
    std::uint64_t w = r;
    return rms_ResultSet(RES_CALLEE_FAILED, 2, kOsNameBuild, &w);
  }
  std::u16string P, N, X;
  if (!toWide(path, kPathUnits, &P)) return result(RES_TEXT_CONVERSION_FAILED, 3);
  if (!toWide(name, kNameUnits, &N)) return result(RES_TEXT_CONVERSION_FAILED, 4);
  if (extra && *extra && !toWide(extra, kExtraUnits, &X)) return result(RES_TEXT_CONVERSION_FAILED, 5);
  const std::int32_t form = *pathForm;
  if (form == 0) return result(RES_INVALID_VALUE, newForm ? 6 : 8);
  if (form != 1 && form != 2) return result(RES_INVALID_VALUE, newForm ? 7 : 9);
  std::u16string W;
  if (form == 2) {
    W = P + (appendName ? N : u"") + (appendText && !newForm ? X : u"");
    if (W.size() >= kWorkUnits) return result(RES_TEXT_CONVERSION_FAILED, 12);
    joinForm2(&W);
  } else if (newForm) {
    W = P + (appendName ? N : u"");
    if (W.size() >= kWorkUnits) return result(RES_TEXT_CONVERSION_FAILED, 12);
    trimAtMarker(&W);
  } else {
    W = lastLevels(P, N, X, appendName != 0, appendText != 0);
    if (W.size() >= kWorkUnits) return result(RES_TEXT_CONVERSION_FAILED, 12);
  }
  if (dl_WideToAnsi(osName, W.c_str(), kOsNameSize) < 0) {
    std::memset(osName, 0, kOsNameSize);
    return result(RES_TEXT_CONVERSION_FAILED, 10);
  }
  return result(RES_OK, 11);
}

}  // namespace talvex::sfc
