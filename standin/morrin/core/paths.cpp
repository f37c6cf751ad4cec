// Object paths of charts and folders, the chart at a path, and the finders by
// name of CPUs, families, blocks, runtime tasks and runtime groups.
#include "quassel.h"
#include "morrin/core/filters.h"
#include "morrin/core/names.h"
#include "morrin/core/chart_by_path.h"
#include "morrin/core/paths.h"
#include "quassel/parent_chain.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#ifndef NDEBUG
#include <cstdio>
#include <cstdlib>
#endif

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "quassel/index.h"
#include "records/block.h"
#include "records/chart.h"
#include "records/cpu.h"
#include "records/family.h"
#include "records/hier_element.h"
#include "records/hier_node.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t {
  F_HIER_PATH = 0xE0A20,
  F_CHART_ID,
  F_CPU_ID,
  F_FAMILY_ID,
  F_BLOCK_ID,
  F_TASK_ID,
  F_GROUP_ID,
  F_SYMBOL,
};

constexpr std::size_t kChartPathMax = 256;  // characters of a chart path that are read
constexpr int kMaxLevels = 4096;            // guard against a damaged hierarchy

// The name of a hierarchy level as it stands in a path (as hierarchyName
// gives it, at most 24 characters): a chart's, a folder's or a CPU's, seen in
// its record; empty for other kinds and for a record too short to hold it.
std::string_view levelName(const TmsChainLevel& level) {
  const rec::Text* field = nullptr;
  switch (level.kind) {
    case OK_CHART:
      if (level.size >= rec::chart::kSize) field = &rec::chart::name;
      break;
    case OK_HIER_NODE:
      if (level.size >= rec::hier_node::kSize) field = &rec::hier_node::name;
      break;
    case OK_CPU:
      if (level.size >= rec::cpu::kSize) field = &rec::cpu::name;
      break;
    default:
      break;
  }
  if (!field) return {};
  return std::string_view(field->raw(level.record), std::min<std::size_t>(field->length(level.record), 24));
}

// Walks the object's hierarchy parents up to its CPU or project, passing each
// level's name and id (nearest first) to each(name, id), which answers false to stop
// the walk. *whole tells a walk that reached the CPU or project from one
// stopped or one whose hierarchy ends elsewhere. Answers 0 or the store's
// failure (noted on the running call).
template <typename Each>
std::uint32_t eachParentName(std::uint16_t t, std::uint64_t object, Each each, bool* whole) {
  *whole = false;
  constexpr std::uint32_t kBatch = 8;  // levels read per store call; paths are seldom deeper
  TmsChainLevel levels[kBatch];
  std::uint64_t from = object;
  for (int level = 0;;) {
    std::uint32_t count = 0;
    if (std::uint32_t e = eid(tms_ParentChainGet(t, LK_HIERARCHY, from, OK_PROJECT, OK_CPU, levels, kBatch, &count))) {
      noteFailure(e);
      return e;
    }
    for (std::uint32_t i = 0; i < count; ++i, ++level) {
      const TmsChainLevel& l = levels[i];
      if (l.kind == OK_PROJECT) return *whole = true, 0;
      if (level >= kMaxLevels) return 0;
      if (!each(levelName(l), l.id)) return 0;
      if (l.kind == OK_CPU) return *whole = true, 0;  // CPUs hang under the project over another link
    }
    if (count < kBatch) return 0;  // a level without a parent
    from = levels[kBatch - 1].id;
  }
}

// The path of the object's hierarchy parents (see srv_HierPathGet), written
// into path[0..size) from its end as the levels come (nearest first), then
// moved to the front and NUL-padded. *length is its length, which may exceed
// size - 1 (then nothing is written). Answers 0 or the store's failure.
std::uint32_t parentsPath(std::uint16_t t, std::uint64_t object, char* path, std::size_t size, std::size_t* length,
                          bool* whole) {
  std::size_t total = 0, at = size - 1;  // path[at..size-1) holds the levels so far
  std::uint32_t e = eachParentName(
      t, object,
      [&](std::string_view name, std::uint64_t) {
        total += name.size() + 1;
        if (total <= size - 1) {
          at -= name.size() + 1;
          std::memcpy(path + at, name.data(), name.size());
          path[at + name.size()] = '\\';
        }
        return true;
      },
      whole);
  *length = total;
  if (e || !*whole || total > size - 1) {
    std::memset(path, 0, size);
    return e;
  }
  std::memmove(path, path + at, total);
  std::memset(path + total, 0, size - 1 - total);
  return 0;
}

// Whether the path of the object's hierarchy parents is prefix: compared level
// by level from the end, without making the path, and given up at the first
// level that differs. *parent: the nearest of them (0: none). Answers 0 or the
// store's failure.
std::uint32_t parentsPathIs(std::uint16_t t, std::uint64_t object, std::string_view prefix, bool* is,
                            std::uint64_t* parent) {
  std::size_t end = prefix.size();
  bool whole = false;
  *parent = 0;
  std::uint32_t e = eachParentName(
      t, object,
      [&](std::string_view name, std::uint64_t id) {
        if (!*parent) *parent = id;
        if (end < name.size() + 1 || prefix[end - 1] != '\\' ||
            prefix.compare(end - 1 - name.size(), name.size(), name) != 0)
          return false;
        end -= name.size() + 1;
        return true;
      },
      &whole);
  *is = !e && whole && end == 0;
  return e;
}

// The paths srv_HierPathGet answered, by the object asked about, kept while
// the store is unchanged: a path is made of the names and links of the object's
// chart and its hierarchy parents, and every change of a record, link or object
// (an undo and an abort too) moves the store's generation on, as does a switch
// to another store (each starts a generation range of its own). Only complete
// answers are kept; the memo is emptied at the first call that sees another
// store or generation, and when it grows past kMaxKept paths.
struct PathMemo {
  static constexpr std::size_t kMaxKept = 1 << 16;
  const void* store = nullptr;
  std::uint64_t generation = 0;
  std::unordered_map<std::uint64_t, std::string> paths;

  // The kept path of object, or null; forgets everything kept for an earlier state.
  const std::string* find(std::uint64_t object) {
    const void* s = nullptr;
    std::uint64_t g = 0;
    quassel_idx_Generation(&s, &g);
    if (s != store || g != generation) {
      paths.clear();
      store = s;
      generation = g;
      return nullptr;
    }
    auto it = paths.find(object);
    return it == paths.end() ? nullptr : &it->second;
  }
  // Keeps a path made in the state find saw last.
  void keep(std::uint64_t object, const char* path, std::size_t length) {
    const void* s = nullptr;
    std::uint64_t g = 0;
    quassel_idx_Generation(&s, &g);
    if (s != store || g != generation) return;  // the store changed on the way (it does not for a read)
    if (paths.size() >= kMaxKept) paths.clear();
    paths.insert_or_assign(object, std::string(path, length));
  }
};
PathMemo g_pathMemo;

// The hierarchy parents that chart look-ups found at a path (the path's text
// before the chart's name), by that text, kept while the store is unchanged
// (as PathMemo keeps its paths). Whether a chart lies at a path depends only on
// its parent and on what lies above it, so a chart whose hierarchy parent is
// the parent kept for the text lies at that path, without a walk up.
struct ParentMemo {
  static constexpr std::size_t kMaxKept = 1 << 12;
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  QuasselGeneration seen{nullptr, 0};
  std::unordered_map<std::string, std::uint64_t, TextHash, std::equal_to<>> parents;

  bool current() {
    const QuasselGeneration now = quassel_idx_GenerationNow();
    return now.store == seen.store && now.generation == seen.generation;
  }
  // The parent kept for prefix, or 0; forgets everything kept for an earlier state.
  std::uint64_t find(std::string_view prefix) {
    if (!current()) {
      parents.clear();
      seen = quassel_idx_GenerationNow();
      return 0;
    }
    auto it = parents.find(prefix);
    return it == parents.end() ? 0 : it->second;
  }
  // Keeps a parent found in the state find saw last.
  void keep(std::string_view prefix, std::uint64_t parent) {
    if (!current() || !parent) return;
    if (parents.size() >= kMaxKept) parents.clear();
    parents.insert_or_assign(std::string(prefix), parent);
  }
};
ParentMemo g_parentMemo;

// Whether the chart id (found by its key name) lies at prefix. Where the
// parent at prefix is kept, the chart's own hierarchy parent answers (one
// look-up of the chart, nothing of its siblings: a store that builds its
// parts on first use builds the chart's part alone); else the chart's
// parents are walked. Answers 0 or the failure of a read.
std::uint32_t chartAt(std::uint16_t t, std::uint64_t id, std::string_view prefix, bool* is) {
  *is = false;
  if (const std::uint64_t parent = g_parentMemo.find(prefix)) {
    std::uint64_t above = 0;
    const std::uint32_t e = eid(tms_PcLinkParentGet(t, LK_HIERARCHY, id, &above));
    if (e && e != TMS_NO_PARENT) {
      noteFailure(e);
      return e;
    }
    if (!e && above == parent) {
#ifndef NDEBUG
      // Debug builds check the answer against the walk; the check's own
      // failed reads (an injected fault) decide nothing.
      FailureScope checkScope;
      bool walked = false;
      std::uint64_t first = 0;
      if (parentsPathIs(t, id, prefix, &walked, &first) == 0 && !checkScope.failure() && (!walked || first != parent)) {
        std::fprintf(stderr, "kept parent: %llu under %llu, the walk %d under %llu\n",
                     static_cast<unsigned long long>(id), static_cast<unsigned long long>(parent), walked,
                     static_cast<unsigned long long>(first));
        std::abort();
      }
#endif
      *is = true;
      return 0;
    }
  }
  std::uint64_t parent = 0;
  if (std::uint32_t e = parentsPathIs(t, id, prefix, is, &parent)) return e;
  if (*is) g_parentMemo.keep(prefix, parent);
  return 0;
}

// A finder's answer: 0 with the id, or 21 with 0.
std::uint64_t found(std::uint64_t id, std::uint64_t* out, std::int32_t fid) {
  *out = id;
  return id ? 0 : answer(SRV_NOT_FOUND, fid);
}

// A name looked up in the server's name index below a container.
std::uint64_t indexFind(std::uint16_t t, const char* name, std::uint16_t kind, std::uint64_t container,
                        std::uint64_t* id, std::int32_t fid) {
  if (!name || !id) return answer(TMS_BAD_ARGUMENT, fid);
  *id = 0;
  std::uint64_t holder = 0;
  std::uint64_t r = srv_ObjectNameExist(t, name, kind, container, &holder);
  std::uint32_t e = eid(r);
  if (e == SRV_NAME_FREE || e == SRV_NAME_THIRD) return answer(SRV_NOT_FOUND, fid);
  if (e) return r;
  return found(holder, id, fid);
}

// srv_RootChartIdGet's function id, numbered among the charts' (charts/charts.cpp).
constexpr std::int32_t F_ROOT_CHART = 0xE0204;

}  // namespace

extern "C" {

uint64_t srv_HierPathGet(uint16_t t, uint64_t object, char* path, uint32_t size, uint32_t* length) {
  MORRIN_INJECT("srv_HierPathGet", F_HIER_PATH);
  if (!path || size == 0) return answer(TMS_BAD_ARGUMENT, F_HIER_PATH);
  std::memset(path, 0, size);
  if (length) *length = 0;
  if (const std::string* kept = g_pathMemo.find(object)) {
    // The handle is checked as the reads of the path would check it: a
    // refused one takes the way below, which answers as it always did; any
    // other failure of the check is the answer.
    std::int32_t mode = 0;
    std::uint32_t e = eid(tms_TransactionModeGet(t, &mode));
    if (e && e != TMS_BAD_HANDLE) return answer(e, F_HIER_PATH);
    if (!e) {
      if (kept->size() + 1 > size) return answer(RES_INVALID_VALUE, F_HIER_PATH);
      std::memcpy(path, kept->data(), kept->size());
      if (length) *length = static_cast<std::uint32_t>(kept->size());
      return 0;
    }
  }
  std::uint64_t id = object;
  switch (kindOf(object)) {
    case OK_JIX_BODY:
    case OK_SFC_BODY:
      id = chartOf(t, object);
      break;
    case OK_CHART:
    case OK_HIER_NODE:
    case OK_HIER_ELEMENT:
      break;
    case OK_NONE:
      return answer(RES_NOT_FOUND, F_HIER_PATH);
    default:
      return answer(RES_WRONG_KIND, F_HIER_PATH);
  }
  if (!id) return answer(RES_DB_INCONSISTENT, F_HIER_PATH);
  std::size_t n = 0;
  bool whole = false;
  if (std::uint32_t e = parentsPath(t, id, path, size, &n, &whole)) return answer(e, F_HIER_PATH);
  if (!whole) return answer(RES_DB_INCONSISTENT, F_HIER_PATH);
  if (n + 1 > size) return answer(RES_INVALID_VALUE, F_HIER_PATH);
  if (length) *length = static_cast<std::uint32_t>(n);
  g_pathMemo.keep(object, path, n);
  return 0;
}

uint64_t srv_ChartIdGet(uint16_t t, const char* path, uint64_t project, uint64_t* chart) {
  return srv_RealChartIdGet(t, path, project, chart, nullptr);
}

uint64_t srv_RealChartIdGet(uint16_t t, const char* path, uint64_t project, uint64_t* chart, int32_t* real) {
  MORRIN_INJECT("srv_ChartIdGet", F_CHART_ID);
  if (real) *real = TMS_FILTER_SKIP;
  if (!path || !chart) return answer(TMS_BAD_ARGUMENT, F_CHART_ID);
  *chart = 0;
  std::uint16_t ownerKind = kindOf(project);
  if (ownerKind != OK_CPU && ownerKind != OK_PROJECT && ownerKind != OK_NONE) {
    // Any other object of a project: the CPU it belongs to (a bare chart name
    // among that CPU's charts), else its project (a chart path).
    std::uint64_t cpu = 0;
    if (cpuGet(t, project, &cpu) == 0 && cpu) {
      project = cpu;
    } else {
      std::uint64_t owner = 0;
      if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, project, TMS_REPRESENTATIVE_PROJECT, &owner)))
        return answer(e, F_CHART_ID);
      project = owner;
    }
    ownerKind = kindOf(project);
  }
  if (ownerKind == OK_CPU) {
    // A CPU with a bare chart name: the chart of that name on the CPU.
    std::uint64_t cpu = project;
    std::uint64_t owner = 0;
    if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, cpu, TMS_REPRESENTATIVE_PROJECT, &owner)))
      return answer(e, F_CHART_ID);
    std::string name(path, strnlen(path, kChartPathMax));
    if (nameRefusal(name.c_str(), OK_CHART)) return answer(SRV_NOT_FOUND, F_CHART_ID);
    std::uint64_t id = 0;
    std::uint32_t e = eid(tms_KeyFind(t, owner, KK_CHART, name.c_str(), nullptr, &id));
    if (e == TMS_KEY_NOT_FOUND) return answer(SRV_NOT_FOUND, F_CHART_ID);
    if (e) return answer(e, F_CHART_ID);
    std::uint64_t home = 0;
    if (std::uint32_t f = cpuGet(t, id, &home)) return answer(f, F_CHART_ID);
    if (home != cpu) return answer(SRV_NOT_FOUND, F_CHART_ID);
    *chart = id;
    if (real) *real = srv_FilterVirtualObjects(t, id);
    return 0;
  }
  if (ownerKind != OK_PROJECT) return answer(RES_NOT_PROJECT, F_CHART_ID);
  const std::string_view text(path, strnlen(path, kChartPathMax));
  std::size_t cut = text.rfind('\\');
  if (cut == std::string_view::npos) return answer(SRV_NOT_FOUND, F_CHART_ID);
  const std::string_view prefix = text.substr(0, cut + 1), last = text.substr(cut + 1);
  char name[kChartPathMax + 1];
  std::memcpy(name, last.data(), last.size());
  name[last.size()] = '\0';
  std::uint32_t refused = nameRefusal(name, OK_CHART);
  if (refused == SRV_NAME_REFUSED_B || refused == SRV_NAME_TOO_LONG) return answer(refused, F_CHART_ID);
  if (refused) return answer(SRV_NOT_FOUND, F_CHART_ID);
  std::uint64_t id = 0;
  std::uint32_t e = eid(tms_KeyFind(t, project, KK_CHART, name, nullptr, &id));
  if (e == TMS_KEY_NOT_FOUND) return answer(SRV_NOT_FOUND, F_CHART_ID);
  if (e) return answer(e, F_CHART_ID);
  bool is = false;
  if (std::uint32_t f = chartAt(t, id, prefix, &is)) return answer(f, F_CHART_ID);
  if (!is) return answer(SRV_NOT_FOUND, F_CHART_ID);
  *chart = id;
  if (real) *real = srv_FilterVirtualObjects(t, id);
  return 0;
}

uint64_t srv_CpuIdGet(uint16_t t, const char* name, uint64_t project, uint64_t* cpu) {
  MORRIN_INJECT("srv_CpuIdGet", F_CPU_ID);
  if (kindOf(project) != OK_PROJECT) return answer(RES_NOT_PROJECT, F_CPU_ID);
  return indexFind(t, name, OK_CPU, project, cpu, F_CPU_ID);
}

uint64_t srv_FamilyIdGet(uint16_t t, const char* name, uint64_t program, uint64_t* family) {
  MORRIN_INJECT("srv_FamilyIdGet", F_FAMILY_ID);
  if (!name || !family) return answer(TMS_BAD_ARGUMENT, F_FAMILY_ID);
  *family = 0;
  // A family as the scope: the program it belongs to.
  if (kindOf(program) == OK_FAMILY) {
    std::uint64_t own = 0;
    if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, program, &own))) return answer(e, F_FAMILY_ID);
    program = own;
  }
  if (kindOf(program) != OK_PROGRAM) return answer(RES_WRONG_KIND, F_FAMILY_ID);
  std::string text(name, strnlen(name, rec::family::name.width));
  for (std::uint64_t member : childrenOf(t, LK_TYPE_MEMBER, program)) {
    const void* r = nullptr;
    if (kindOf(member) == OK_FAMILY && readRec(t, member, OK_FAMILY, rec::family::kSize, &r) == 0 &&
        rec::family::name.equals(r, text.c_str()))
      return found(member, family, F_FAMILY_ID);
  }
  return found(0, family, F_FAMILY_ID);
}

uint64_t srv_BlockIdGet(uint16_t t, const char* name, uint64_t chart, uint64_t* block) {
  return srv_RealBlockIdGet(t, name, chart, block, nullptr);
}

uint64_t srv_RealBlockIdGet(uint16_t t, const char* name, uint64_t chart, uint64_t* block, int32_t* real) {
  MORRIN_INJECT("srv_BlockIdGet", F_BLOCK_ID);
  if (real) *real = TMS_FILTER_SKIP;
  if (!name || !block) return answer(TMS_BAD_ARGUMENT, F_BLOCK_ID);
  *block = 0;
  std::uint64_t body = kindOf(chart) == OK_CHART ? bodyOf(t, chart) : chart;
  if (kindOf(body) != OK_JIX_BODY) return answer(RES_NOT_CHART, F_BLOCK_ID);
  std::string text(name, strnlen(name, rec::block::name.width));
  int marker = -1;
  std::uint64_t r = found(blockNamed(t, body, text, real ? &marker : nullptr), block, F_BLOCK_ID);
  if (real && *block) {
    // The index's mark is the record's marker byte, which the filter reads.
    if (marker >= 0) *real = marker != 0 ? TMS_FILTER_SKIP : TMS_FILTER_TAKE;
    else *real = srv_FilterVirtualObjects(t, *block);
  }
  return r;
}

uint64_t srv_AsTaskIdGet(uint16_t t, const char* name, uint64_t program, uint64_t* task) {
  MORRIN_INJECT("srv_AsTaskIdGet", F_TASK_ID);
  // A task as the scope: the program it belongs to.
  if (kindOf(program) == OK_AS_TASK) {
    std::uint64_t own = 0;
    if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, program, &own))) return answer(e, F_TASK_ID);
    program = own;
  }
  return indexFind(t, name, OK_AS_TASK, program, task, F_TASK_ID);
}

uint64_t srv_ProcGroupIdGet(uint16_t t, const char* name, uint64_t program, uint64_t* group) {
  MORRIN_INJECT("srv_ProcGroupIdGet", F_GROUP_ID);
  return indexFind(t, name, OK_PROC_GROUP, program, group, F_GROUP_ID);
}

uint64_t srv_GlobalVarSymbolGet(uint16_t t, uint64_t variable, char* name) {
  MORRIN_INJECT("srv_GlobalVarSymbolGet", F_SYMBOL);
  if (!name) return answer(TMS_BAD_ARGUMENT, F_SYMBOL);
  std::memset(name, 0, 52);
  if (kindOf(variable) != OK_GLOBAL_VAR) return answer(RES_NOT_GLOBAL_VAR, F_SYMBOL);
  std::uint64_t program = 0;
  if (std::uint64_t r = dots_RepresentativeIdGet2(t, variable, TMS_REPRESENTATIVE_PROGRAM, &program); eid(r))
    return r;
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  char key[TMS_KEY_MAX + 1];
  std::uint64_t id = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = eid(tms_KeyNext(t, mode, program, KK_GLOBAL_VAR, "", cursor, key, &id));
    // An empty list finds nothing; a failed walk is the store's failure.
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return answer(isNone(e) ? SRV_NOT_FOUND : e, F_SYMBOL);
    if (id == variable) {
      std::memcpy(name, key, strnlen(key, 51));
      return 0;
    }
    if (e == TMS_KEY_LAST) return answer(SRV_NOT_FOUND, F_SYMBOL);
  }
}

uint64_t srv_RootChartIdGet(uint16_t t, uint64_t chart, uint64_t* root) {
  MORRIN_INJECT("srv_RootChartIdGet", F_ROOT_CHART);
  if (!root) return fail(TMS_BAD_ARGUMENT, F_ROOT_CHART);
  *root = 0;
  // A chart body stands for its chart.
  std::uint16_t k = kindOf(chart);
  if (k == OK_JIX_BODY || k == OK_SFC_BODY) {
    std::uint64_t owner = 0;
    if (std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_REPLICATION, chart, &owner))) return fail(e, F_ROOT_CHART);
    chart = owner;
  }
  if (kindOf(chart) != OK_CHART) return fail(RES_NOT_CHART, F_ROOT_CHART);
  std::uint64_t top = chart;
  for (std::uint64_t up = parentOf(t, LK_HIERARCHY, top); kindOf(up) == OK_CHART; up = parentOf(t, LK_HIERARCHY, up))
    top = up;
  *root = top;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
