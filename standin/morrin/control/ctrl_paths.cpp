// Control paths both ways, the tie readers with paths and the process-tag type
// names of a control module.
#include "quassel.h"
#include "morrin/core/filters.h"
#include "morrin/core/value_types.h"
#include "morrin/control/ctrl_paths.h"
#include "morrin/core/names.h"

#include <cstring>
#include <string>
#include <vector>

#include "records/block.h"
#include "records/ctrl_module.h"
#include "records/para.h"
#include "records/para_type.h"

#include "morrin/control/ctrl_store.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"

namespace talvex::morrin {
namespace {

// Turns control objects into slash-separated paths and back, follows the ties between control and
// chart objects, and reads type names from control modules. The entry points check their pointers,
// clear their outputs, call the helpers before them and pass an error to answer with their own
// number from this enum. Outgoing paths go through pathOf, which chooses by object kind; an
// incoming path is cut at its slashes and followed child by child. The tie reader keeps its
// position per thread, so a walk must begin with MODE_FIRST and stay with one control object.
enum : std::int32_t {
  F_CTRL_PATHS_PATH_GET = 0xE1400,
  F_PATH_RESOLVE,
  F_OBJECT_PATH,
  F_ASSIGNED_CTRL,
  F_ASSIGNED_OBJECTS,
  F_PROC_TAG,
  F_EM_NAME,
  F_EM_CONVERT
};

// Codes 1 to 5 index the first table and 17 to 34 the second, so 19 gives kFurther[2], "DWORD".
// Codes 6 to 16 and others outside give null, which the caller must test.
const char* emDataTypeName(std::int32_t code) {
  static const char* const kBasic[] = {"BOOL", "INT", "DINT", "REAL", "STRING"};
  static const char* const kFurther[] = {"BYTE", "WORD",  "DWORD", "UINT",  "UDINT", "LREAL",
                                         "TIME", "DATE",  "TOD",   "DT",    "SINT",  "USINT",
                                         "LINT", "ULINT", "LWORD", "CHAR",  "WSTRING", "ANY"};
  if (code >= 1 && code <= 5) return kBasic[code - 1];
  if (code >= 17 && code <= 34) return kFurther[code - 17];
  return nullptr;
}

// Having a record size in the control store is what makes a kind a control kind here.
bool isCtrl(std::uint16_t kind) { return ctrlRecordSize(kind) != 0; }

// The names from the root (or from below base) down to a control object.
std::uint32_t ctrlPath(std::uint16_t t, std::uint64_t object, std::uint64_t base, std::string* path) {
  std::vector<std::string> names;
  bool relative = false;
  // Climbs from the object to the root, so the names are collected leaf first and have to be
  // reversed below.
  for (std::uint64_t at = object; at; at = parentOf(t, LK_CTRL_HIERARCHY, at)) {
    // The base's own name is left out. When the object is the base itself, or the base is no
    // ancestor, the climb reaches the root and the path becomes absolute.
    if (at == base && at != object) {
      relative = true;
      break;
    }
    std::string n;
    if (std::uint32_t e = ctrlNameGet(t, at, &n)) return e;
    names.push_back(n);
    // Ends the climb when the parent links run in a circle.
    if (names.size() > 4096) return RES_DB_INCONSISTENT;
  }
  path->clear();
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    // Only an absolute path starts with a slash: C below B below A gives "/A/B/C", but "B/C" with
    // A as the base.
    if (!relative || it != names.rbegin()) *path += "/";
    *path += *it;
  }
  return 0;
}

// Names objects outside the control hierarchy. Kinds without a case answer SRV_CTRL_PATH_NONE,
// which some callers turn into an empty path.
std::uint32_t chartObjectPath(std::uint16_t t, std::uint64_t object, std::uint16_t kind, std::string* path) {
  path->clear();
  switch (kind) {
    case OK_JIX_BODY:
      // A body has no name of its own here; it answers with the name of its chart.
      return hierarchyNameGet(t, chartOf(t, object), path);
    case OK_CHART:
      return hierarchyNameGet(t, object, path);
    case OK_BLOCK: {
      const void* b = nullptr;
      if (std::uint32_t e = readRec(t, object, OK_BLOCK, rec::block::kSize, &b)) return e;
      char name[65] = {};
      rec::block::name.get(b, name, sizeof name);
      *path = name;
      return 0;
    }
    case OK_PARA: {
      std::uint64_t owner = 0;
      if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, object, &owner))) return e;
      std::string ownerPath;
      std::uint16_t ownerKind = OK_NONE;
      if (std::uint32_t e = kindGet(owner, &ownerKind)) return e;
      // The call recurses once at most, since neither a block nor a body recurses further. With
      // another kind of owner ownerPath stays empty and the result starts with the dot; parameter
      // IN of block Pump gives "Pump.IN".
      if (ownerKind == OK_BLOCK || ownerKind == OK_JIX_BODY)
        if (std::uint32_t e = chartObjectPath(t, owner, ownerKind, &ownerPath)) return e;
      const void* p = nullptr;
      if (std::uint32_t e = readRec(t, object, OK_PARA, rec::para::kSize, &p)) return e;
      const void* pt = nullptr;
      // The name comes from the parameter type; the parameter's record only refers to it.
      if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &pt))
        return e;
      char name[25] = {};
      rec::para_type::name.get(pt, name, sizeof name);
      *path = ownerPath + "." + name;
      return 0;
    }
    case OK_GLOBAL_VAR: {
      char name[SRV_OBJECT_NAME_SIZE + 1] = {};
      if (std::uint64_t e = srv_ObjectNameGet(t, object, name); eid(e)) return eid(e);
      *path = name;
      return 0;
    }
    default:
      return SRV_CTRL_PATH_NONE;
  }
}

// The base counts for control objects alone. An id without a kind becomes RES_NOT_FOUND before a
// record is read.
std::uint32_t pathOf(std::uint16_t t, std::uint64_t object, std::uint64_t base, std::string* path) {
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(object, &kind)) return e;
  if (kind == OK_NONE) return RES_NOT_FOUND;
  if (isCtrl(kind)) return ctrlPath(t, object, base, path);
  return chartObjectPath(t, object, kind, path);
}

// Copies at most size - 1 bytes into a zeroed buffer, so the result is terminated and a longer
// text is cut without an error. The size must be at least 1, or size - 1 wraps round.
void fill(char* out, std::size_t size, const std::string& text) {
  std::memset(out, 0, size);
  std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

// The control child of a parent with a name (0: none).
std::uint32_t childNamed(std::uint16_t t, std::uint64_t parent, const std::string& name, std::uint64_t* child) {
  *child = 0;
  // Compares names exactly, case included, and takes the first match. No match is still a 0
  // answer, so callers have to test *child.
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_CTRL_HIERARCHY, parent, &children)) return e;
  for (std::uint64_t c : children) {
    std::string n;
    if (std::uint32_t e = ctrlNameGet(t, c, &n)) return e;
    if (n == name) {
      *child = c;
      return 0;
    }
  }
  return 0;
}

// The position of the tie reader the server keeps.
struct TieWalk {
  // The control object the running walk belongs to; a continuing call that names another one is
  // refused.
  std::uint64_t ctrl = 0;
  // The index of the next tie to deliver.
  std::size_t next = 0;
};
// Each thread has one walk, so starting a second on the same thread drops the first.
alignas(8) thread_local TieWalk g_tieWalk;

}  // namespace

extern "C" {

uint64_t srv_CtrlPathGet(uint16_t t, uint64_t object, uint64_t base, char* path) {
  MORRIN_INJECT("srv_CtrlPathGet", F_CTRL_PATHS_PATH_GET);
  if (!path) return answer(TMS_BAD_ARGUMENT, F_CTRL_PATHS_PATH_GET);
  std::memset(path, 0, SRV_CTRL_PATH_SIZE);
  std::string text;
  if (std::uint32_t e = pathOf(t, object, base, &text)) return answer(e, F_CTRL_PATHS_PATH_GET);
  fill(path, SRV_CTRL_PATH_SIZE, text);
  return 0;
}

// An absolute path, or any path that starts from a chart, must begin with the root's name. From a
// control object, a path without a leading slash starts at that object's children.
uint64_t srv_CtrlPathAbsoluteResolve(uint16_t t, const char* path, uint64_t start, uint64_t* id) {
  MORRIN_INJECT("srv_CtrlPathAbsoluteResolve", F_PATH_RESOLVE);
  if (!path || !id) return answer(TMS_BAD_ARGUMENT, F_PATH_RESOLVE);
  *id = 0;
  std::string text(path, strnlen(path, SRV_CTRL_PATH_SIZE - 1));
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(start, &kind)) return answer(e, F_PATH_RESOLVE);
  std::uint64_t root = 0;
  if (kind == OK_CHART) {
    if (std::uint32_t e = parentGet(t, LK_CTRL_TIE, start, &root)) return answer(e, F_PATH_RESOLVE);
    // Leaves root at the last object that still had an id. A chart without a tie keeps root at 0
    // and is answered as an unknown path below.
    for (std::uint64_t up = root; up; up = parentOf(t, LK_CTRL_HIERARCHY, up)) root = up;
  } else if (isCtrl(kind)) {
    root = start;
    for (std::uint64_t up = start; up; up = parentOf(t, LK_CTRL_HIERARCHY, up)) root = up;
  } else {
    return answer(RES_WRONG_KIND, F_PATH_RESOLVE);
  }
  if (!root || text.empty()) return answer(SRV_CTRL_PATH_UNKNOWN, F_PATH_RESOLVE);
  std::vector<std::string> parts;
  std::size_t from = 0;
  bool absolute = text[0] == '/';
  if (absolute) from = 1;
  // "/A/B" gives "A" and "B". Because the test is <=, a trailing slash adds an empty last part,
  // which is then looked up as a child's name.
  while (from <= text.size()) {
    std::size_t slash = text.find('/', from);
    if (slash == std::string::npos) slash = text.size();
    parts.push_back(text.substr(from, slash - from));
    from = slash + 1;
  }
  std::uint64_t at = 0;
  std::size_t i = 0;
  if (absolute || kind == OK_CHART) {
    std::string rootName;
    if (std::uint32_t e = ctrlNameGet(t, root, &rootName)) return answer(e, F_PATH_RESOLVE);
    if (parts.empty() || parts[0] != rootName) return answer(SRV_CTRL_PATH_UNKNOWN, F_PATH_RESOLVE);
    at = root;
    i = 1;
  } else {
    at = start;
  }
  for (; i < parts.size(); ++i) {
    std::uint64_t child = 0;
    if (std::uint32_t e = childNamed(t, at, parts[i], &child)) return answer(e, F_PATH_RESOLVE);
    if (!child) return answer(SRV_CTRL_PATH_UNKNOWN, F_PATH_RESOLVE);
    at = child;
  }
  *id = at;
  return 0;
}

uint64_t srv_ObjectPathGetV8_0(uint16_t t, uint64_t object, char* path, int32_t* length, int32_t flags) {
  MORRIN_INJECT("srv_ObjectPathGetV8_0", F_OBJECT_PATH);
  (void)flags;
  if (!path || !length) return answer(TMS_BAD_ARGUMENT, F_OBJECT_PATH);
  std::memset(path, 0, SRV_CTRL_PATH_SIZE);
  *length = 0;
  std::string text;
  // Base 0 never matches an object on the climb, so a control object gets its absolute path.
  std::uint32_t e = pathOf(t, object, 0, &text);
  if (e == SRV_CTRL_PATH_NONE) e = 0;  // other objects have an empty path here
  if (e) return answer(e, F_OBJECT_PATH);
  fill(path, SRV_CTRL_PATH_SIZE, text);
  *length = static_cast<std::int32_t>(std::strlen(path));
  return 0;
}

uint64_t srv_AssignedCtrlObjectGet(uint16_t t, uint64_t chartObject, uint64_t* ctrl, char* text) {
  MORRIN_INJECT("srv_AssignedCtrlObjectGet", F_ASSIGNED_CTRL);
  if (!ctrl || !text) return answer(TMS_BAD_ARGUMENT, F_ASSIGNED_CTRL);
  *ctrl = 0;
  std::memset(text, 0, SRV_CTRL_PATH_SIZE - 1);
  std::uint64_t tied = 0;
  // The chart object is the child end of the tie, hence the parent is asked for.
  if (std::uint32_t e = parentGet(t, LK_CTRL_TIE, chartObject, &tied)) return answer(e, F_ASSIGNED_CTRL);
  if (!tied) return answer(SRV_ASSIGNED_NONE, F_ASSIGNED_CTRL);
  std::string path;
  if (std::uint32_t e = pathOf(t, tied, 0, &path)) return answer(e, F_ASSIGNED_CTRL);
  *ctrl = tied;
  std::memcpy(text, path.data(), std::min(path.size(), std::size_t{SRV_CTRL_PATH_SIZE - 1}));
  return 0;
}

uint64_t srv_AssignedObjectsGet(uint16_t t, int32_t mode, uint64_t ctrl, uint64_t* object, char* text) {
  MORRIN_INJECT("srv_AssignedObjectsGet", F_ASSIGNED_OBJECTS);
  if (!object || !text) return answer(TMS_BAD_ARGUMENT, F_ASSIGNED_OBJECTS);
  *object = 0;
  std::memset(text, 0, SRV_CTRL_PATH_SIZE - 1);
  if (mode == MODE_FIRST) g_tieWalk = TieWalk{ctrl, 0};
  if (g_tieWalk.ctrl != ctrl) return answer(RES_INVALID_VALUE, F_ASSIGNED_OBJECTS);
  std::vector<std::uint64_t> tied;
  // The list is read again on each call, and the kept index is applied to the current list.
  if (std::uint32_t e = childrenGet(t, LK_CTRL_TIE, ctrl, &tied)) return answer(e, F_ASSIGNED_OBJECTS);
  // An empty list and a finished walk have different answers: SRV_ASSIGNED_NONE on the first call,
  // TMS_LINK_NONE later.
  if (g_tieWalk.next >= tied.size())
    return answer(mode == MODE_FIRST ? SRV_ASSIGNED_NONE : TMS_LINK_NONE, F_ASSIGNED_OBJECTS);
  std::uint64_t at = tied[g_tieWalk.next];
  std::string path;
  if (std::uint32_t e = pathOf(t, at, 0, &path); e && e != SRV_CTRL_PATH_NONE) return answer(e, F_ASSIGNED_OBJECTS);
  // Moves on only after the path was read, so a failed call can be repeated for the same tie.
  ++g_tieWalk.next;
  *object = at;
  std::memcpy(text, path.data(), std::min(path.size(), std::size_t{SRV_CTRL_PATH_SIZE - 1}));
  // The last tie comes with its data and RES_LAST_ITEM. Three ties answer 0, 0, RES_LAST_ITEM and
  // then TMS_LINK_NONE.
  return g_tieWalk.next == tied.size() ? answer(RES_LAST_ITEM, F_ASSIGNED_OBJECTS) : 0;
}

uint64_t srv_ProcTagTypeNameAttrGet(uint16_t t, int32_t mode, uint64_t ctrl, void* cursor, int32_t selector,
                                    void* buffer) {
  MORRIN_INJECT("srv_ProcTagTypeNameAttrGet", F_PROC_TAG);
  namespace cm = talvex::rec::ctrl_module;
  if (!cursor || !buffer) return answer(TMS_BAD_ARGUMENT, F_PROC_TAG);
  std::memset(buffer, 0, SRV_PROC_TAG_BUFFER);
  if (kindOf(ctrl) != OK_CTRL_MODULE) return answer(RES_WRONG_KIND, F_PROC_TAG);
  std::uint64_t pos = 0;
  if (mode != MODE_FIRST) std::memcpy(&pos, cursor, sizeof pos);
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_CTRL_HIERARCHY, ctrl, &children)) return answer(e, F_PROC_TAG);
  // The children that carry a type name, from the position on.
  std::vector<std::pair<std::int32_t, std::string>> found;
  std::size_t takenAt = 0;
  // Looks for two matches: the first is delivered, the second only shows whether more will follow.
  for (std::size_t i = static_cast<std::size_t>(pos); i < children.size() && found.size() < 2; ++i) {
    if (kindOf(children[i]) != OK_CTRL_MODULE) continue;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, children[i], OK_CTRL_MODULE, cm::kSize, &r)) return answer(e, F_PROC_TAG);
    std::int32_t subKind = cm::subKind.get(r);
    if (selector == 1 && subKind != CMS_CTRL_MODULE) continue;
    const char* name = reinterpret_cast<const char*>(cm::attributes.get(r) + 972);
    std::string text(name, strnlen(name, 64));
    if (text.empty()) continue;
    if (found.empty()) takenAt = i;
    found.emplace_back(subKind, text);
  }
  if (found.empty()) return answer(TMS_LINK_NONE, F_PROC_TAG);
  std::memcpy(buffer, &found[0].first, 4);
  std::memcpy(static_cast<char*>(buffer) + 4, found[0].second.data(), found[0].second.size());
  // Continues after the delivered child, not after the second match, which the next call finds
  // again. With matches at 1 and 4 the cursor becomes 2, then 5, and the second call answers
  // TMS_LINK_LAST.
  pos = takenAt + 1;
  std::memcpy(cursor, &pos, sizeof pos);
  return found.size() == 2 ? 0 : answer(TMS_LINK_LAST, F_PROC_TAG);
}

uint64_t srv_EmDataTypeConvertToString(uint16_t t, int32_t code, char* name) {
  MORRIN_INJECT("srv_EmDataTypeConvertToString", F_EM_NAME);
  (void)t;
  if (!name) return answer(TMS_BAD_ARGUMENT, F_EM_NAME);
  std::memset(name, 0, 17);
  const char* text = emDataTypeName(code);
  if (!text) return answer(RES_INVALID_VALUE, F_EM_NAME);
  std::memcpy(name, text, std::strlen(text));
  return 0;
}

uint64_t srv_EmDataTypeToDataTypeConvert(int32_t form, int32_t emCode, const char* text, int32_t* code) {
  MORRIN_INJECT("srv_EmDataTypeToDataTypeConvert", F_EM_CONVERT);
  (void)form;
  (void)text;
  if (!code) return answer(TMS_BAD_ARGUMENT, F_EM_CONVERT);
  static constexpr std::int32_t kCodes[] = {SRV_DT_BOOL, SRV_DT_INT, SRV_DT_DINT, SRV_DT_REAL, SRV_DT_STRING};
  *code = 0;
  // Narrower than the name conversion: codes 17 to 34 have a name but are refused here.
  if (emCode < 1 || emCode > 5) return answer(RES_INVALID_VALUE, F_EM_CONVERT);
  *code = kCodes[emCode - 1];
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
