// Placement of chart objects: the counts of a Jix chart body kept true, the
// filters of the placement readers and the chart-object record.
#include "quassel.h"
#include "morrin/core/versions.h"
#include "morrin/core/placement.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "quassel/index.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/cpu.h"
#include "records/jix_body.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/project.h"

namespace talvex::morrin {
namespace {

// Keeps the counts and flags of unplaced and virtual objects in a Jix chart body and its chart in
// step with the body's children, and answers questions about single objects. placementOf reads an
// object's two flags, and the recount, both filters and the object record rest on it. The recount
// asks the store's indexes first and walks the children only when they do not answer, then writes
// the body's record and after it the chart's. Path building goes through srv_ObjectPathGet, which
// hands a parameter to paraPath; paraPath calls it back once with the chart body for the front
// part.
enum : std::int32_t { F_RECOUNT = 0xE0880, F_OBJECT_GET, F_PATH_GET };

namespace placementBl = rec::block;
namespace ch = rec::chart;
namespace jb = rec::jix_body;

// With counted false the object is neither a block nor a nested chart, or its record could not be
// read; the struct does not tell these cases apart.
struct Placement {
  bool unplaced = false;
  bool isVirtual = false;
  bool counted = false;  // a block or nested chart
};

// Takes the flags from the block's own record, or for a chart body from the record of its chart. A
// failed read returns the defaults and no error, so a caller that must notice it needs a
// FailureScope around the call, as srv_PlacementRecount has.
Placement placementOf(std::uint16_t t, std::uint64_t id) {
  Placement p;
  const void* r = nullptr;
  if (kindOf(id) == OK_BLOCK) {
    if (readRec(t, id, OK_BLOCK, placementBl::kSize, &r)) return p;
    p.counted = true;
    p.unplaced = placementBl::posUndefined.get(r) != 0;
    p.isVirtual = placementBl::marker.get(r) != 0;
  } else if (kindOf(id) == OK_JIX_BODY || kindOf(id) == OK_SFC_BODY) {
    std::uint64_t chart = chartOf(t, id);
    if (!chart || readRec(t, chart, OK_CHART, ch::kSize, &r)) return p;
    p.counted = true;
    p.unplaced = ch::posUndefined.get(r) != 0;
    p.isVirtual = ch::virtualFlag.get(r) != 0;
  }
  return p;
}

// The counts of a body's children: unplaced and virtual ones.
void countByWalk(std::uint16_t t, std::uint64_t body, std::uint32_t* unplaced, std::uint32_t* virtuals) {
  *unplaced = *virtuals = 0;
  // An object that is both unplaced and virtual adds one to each count, so the two may sum to more
  // than the number of children. Children of other kinds add nothing.
  for (std::uint64_t child : childrenOf(t, LK_CONTENT, body)) {
    Placement p = placementOf(t, child);
    *unplaced += p.unplaced ? 1 : 0;
    *virtuals += p.isVirtual ? 1 : 0;
  }
}

// The same counts from the store's indexes: the blocks by their two flags and
// the nested charts' bodies, whose flags stand in their charts. False when
// the store does not answer (the walk answers then).
bool countByIndex(std::uint16_t t, std::uint64_t body, std::uint32_t* unplaced, std::uint32_t* virtuals) {
  auto flagIndex = [](std::size_t offset) {
    return quassel_idx_FieldIndex(OK_BLOCK, LK_CONTENT, static_cast<std::uint32_t>(offset), 1,
                                  static_cast<std::uint32_t>(placementBl::kSize), false);
  };
  // These statics are set up on the first call only; later calls reuse the index numbers.
  static const int unplacedBlocks = flagIndex(placementBl::posUndefined.off);
  static const int virtualBlocks = flagIndex(placementBl::marker.off);
  static const int bodies[] = {quassel_idx_FieldIndex(OK_JIX_BODY, LK_CONTENT, 0, 0, 0, true),
                               quassel_idx_FieldIndex(OK_SFC_BODY, LK_CONTENT, 0, 0, 0, true)};
  // The totals stay in locals until everything has been answered, so a false return leaves the
  // caller's counts untouched.
  std::size_t u = 0, v = 0;
  if (quassel_idx_FieldFilled(t, unplacedBlocks, body, &u) || quassel_idx_FieldFilled(t, virtualBlocks, body, &v))
    return false;
  std::vector<std::uint64_t> nested;
  for (int index : bodies) {
    if (quassel_idx_FieldList(t, index, body, "", 0, &nested)) return false;
    for (std::uint64_t child : nested) {
      Placement p = placementOf(t, child);
      u += p.unplaced ? 1 : 0;
      v += p.isVirtual ? 1 : 0;
    }
  }
  *unplaced = static_cast<std::uint32_t>(u);
  *virtuals = static_cast<std::uint32_t>(v);
  return true;
}

// Copies at most width bytes and adds no NUL: a 5-character name in a 22-byte field writes 5 bytes
// and relies on the record having been zeroed for the other 17. A text of 22 or more characters
// fills the field without a terminator.
void copyText(void* record, std::size_t at, std::size_t width, const std::string& s) {
  std::memcpy(static_cast<char*>(record) + at, s.data(), s.size() < width ? s.size() : width);
}

std::string textOf(const void* r, const rec::Text& field) {
  char buf[300] = {};
  field.get(r, buf, sizeof buf);
  return buf;
}

// The name of a parameter: its parameter type's name.
std::uint32_t paraName(std::uint16_t t, std::uint64_t para, std::string* name) {
  const void* p = nullptr;
  const void* type = nullptr;
  if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &p)) return e;
  if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &type)) return e;
  char text[25] = {};
  rec::para_type::name.get(type, text, sizeof text);
  *name = text;
  return 0;
}

// The object path of a parameter: its chart body's path, '\', the block's
// name and '.' (not for a chart's interface item), then the parameter's name
// and those of the structure elements down to it, joined by '.'. pathObject
// gets the topmost parameter (the parameter itself when it is no element).
std::uint32_t paraPath(std::uint16_t t, std::uint64_t para, char* path, std::uint64_t* pathObject) {
  // The caller's buffer must hold SRV_PATH_SIZE bytes. It is cleared before the first look-up, so
  // every error return leaves an empty path and a zero pathObject.
  std::memset(path, 0, SRV_PATH_SIZE);
  *pathObject = 0;
  // The parent over LK_CONTENT: 0 when there is none; a failed look-up is passed on.
  auto parent = [t](std::uint64_t child, std::uint64_t* up) -> std::uint32_t {
    *up = 0;
    std::uint32_t e = eid(tms_PcLinkParentGet(t, LK_CONTENT, child, up));
    if (e == TMS_NO_PARENT) *up = 0;
    return e == TMS_NO_PARENT ? 0 : e;
  };
  std::string tail;
  std::uint64_t root = para, owner = 0;
  // Climbs from the element to the topmost parameter, putting each name in front. For element C in
  // B in parameter A the tail grows from C to B.C to A.B.C, and root ends as A. The loop stops
  // with owner at the first parent that is not a parameter.
  for (std::uint64_t p = para; kindOf(p) == OK_PARA; p = owner) {
    std::string name;
    if (std::uint32_t e = paraName(t, p, &name)) return e;
    tail = tail.empty() ? name : name + "." + tail;
    root = p;
    if (std::uint32_t e = parent(p, &owner)) return e;
  }
  if (kindOf(owner) == OK_BLOCK) {
    const void* b = nullptr;
    if (std::uint32_t e = readRec(t, owner, OK_BLOCK, placementBl::kSize, &b)) return e;
    char name[17] = {};
    placementBl::name.get(b, name, sizeof name);
    tail = std::string(name) + "." + tail;
    // The child is passed by value, so owner can be input and result at once even though parent
    // zeroes the result first.
    if (std::uint32_t e = parent(owner, &owner)) return e;
  }
  if (kindOf(owner) != OK_JIX_BODY && kindOf(owner) != OK_SFC_BODY) return RES_DB_INCONSISTENT;
  char base[256] = {};
  std::uint64_t chart = 0;
  // The owner is a chart body here, so this call takes the body branch and does not come back to
  // paraPath. That branch writes up to 256 bytes, the size of base. The chart it reports is
  // dropped, since pathObject answers the topmost parameter.
  if (std::uint32_t e = eid(srv_ObjectPathGet(t, owner, base, &chart))) return e;
  std::string full = std::string(base) + "\\" + tail;
  // A length equal to SRV_PATH_SIZE is refused too, because the last byte has to stay zero as the
  // terminator.
  if (full.size() >= SRV_PATH_SIZE) return RES_INVALID_VALUE;
  std::memcpy(path, full.data(), full.size());
  *pathObject = root;
  return 0;
}

}  // namespace

extern "C" {

// Accepts Jix bodies only; an SFC body is refused with RES_NOT_CHART. When the stored values
// already match, no record is opened for writing.
uint64_t srv_PlacementRecount(uint16_t t, uint64_t body) {
  MORRIN_INJECT("srv_PlacementRecount", F_RECOUNT);
  if (kindOf(body) != OK_JIX_BODY) return answer(RES_NOT_CHART, F_RECOUNT);
  std::uint32_t unplaced = 0, virtuals = 0;
  bool byIndex = false;
  {
    // A read that fails while counting fails the recount: no count from a
    // cut walk is stored.
    FailureScope counting;
    byIndex = countByIndex(t, body, &unplaced, &virtuals);
    if (!byIndex) countByWalk(t, body, &unplaced, &virtuals);
    if (counting.failure()) return answer(counting.failure(), F_RECOUNT, 2);
  }
#ifndef NDEBUG
  // Debug builds count again by walking and abort when the indexes disagree, so a stale index
  // shows up here and not as a wrong stored count.
  if (byIndex) {
    std::uint32_t walkedUnplaced = 0, walkedVirtuals = 0;
    FailureScope checkScope;  // the check walk's own failed reads decide nothing
    countByWalk(t, body, &walkedUnplaced, &walkedVirtuals);
    if (!checkScope.failure() && (walkedUnplaced != unplaced || walkedVirtuals != virtuals)) {
      std::fprintf(stderr, "placement index: %llu counts %u/%u, the walk %u/%u\n",
                   static_cast<unsigned long long>(body), unplaced, virtuals, walkedUnplaced, walkedVirtuals);
      std::abort();
    }
  }
#endif
  // The stored counts are 16 bits wide. Without this check 65536 would be cut to 0 by the casts
  // below and the body would look fully placed.
  if (unplaced > 0xFFFF || virtuals > 0xFFFF) return answer(RES_DB_INCONSISTENT, F_RECOUNT);
  const void* cur = nullptr;
  if (std::uint32_t e = readRec(t, body, OK_JIX_BODY, rec::jix_body::kSize, &cur)) return answer(e, F_RECOUNT);
  if (rec::jix_body::unplacedCount.get(cur) != unplaced || rec::jix_body::virtualCount.get(cur) != virtuals) {
    void* b = nullptr;
    if (std::uint32_t e = writeRec(t, body, OK_JIX_BODY, rec::jix_body::kSize, &b)) return answer(e, F_RECOUNT);
    rec::jix_body::unplacedCount.set(b, static_cast<std::uint16_t>(unplaced));
    rec::jix_body::virtualCount.set(b, static_cast<std::uint16_t>(virtuals));
  }
  // The chart is compared even when the body's counts were already right, so flags that differ are
  // still corrected. Counts of 3 unplaced and 0 virtual give 1 for unplaced and 0 for walkVisit.
  std::uint64_t chart = chartOf(t, body);
  const void* c = nullptr;
  // The chart's flags tell the walks for unplaced and virtual objects which
  // charts to visit: the unplaced-objects flag, and the visit byte for a chart
  // that holds virtual objects.
  if (chart && readRec(t, chart, OK_CHART, rec::chart::kSize, &c) == 0 &&
      (rec::chart::unplaced.get(c) != (unplaced ? 1 : 0) || rec::chart::walkVisit.get(c) != (virtuals ? 1 : 0))) {
    void* w = nullptr;
    if (std::uint32_t e = writeRec(t, chart, OK_CHART, rec::chart::kSize, &w)) return answer(e, F_RECOUNT);
    rec::chart::unplaced.set(w, unplaced ? 1 : 0);
    rec::chart::walkVisit.set(w, virtuals ? 1 : 0);
  }
  return 0;
}

int32_t srv_SelectJixObjectsWithoutPositionOrVirtual(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    Placement p = placementOf(t, id);
    return p.counted && (p.unplaced || p.isVirtual);
  });
}

// Nested charts are left out here by the kind test, while
// srv_SelectJixObjectsWithoutPositionOrVirtual accepts them as well.
int32_t srv_SelectBlocksWithoutPositionOrVirtual(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    if (kindOf(id) != OK_BLOCK) return false;
    Placement p = placementOf(t, id);
    return p.counted && (p.unplaced || p.isVirtual);
  });
}

// Fills a fixed-layout record of SRV_JIX_OBJECT_SIZE bytes for one direct child of the body. The
// record is zeroed first and filled step by step, so a late error can leave it partly filled; its
// content counts only when the answer is 0.
uint64_t srv_JixObjectGet(uint16_t t, uint64_t body, uint64_t object, void* record) {
  MORRIN_INJECT("srv_JixObjectGet", F_OBJECT_GET);
  if (!record) return answer(TMS_BAD_ARGUMENT, F_OBJECT_GET);
  std::memset(record, 0, SRV_JIX_OBJECT_SIZE);
  if (kindOf(body) != OK_JIX_BODY) return answer(RES_NOT_CHART, F_OBJECT_GET);
  if (parentOf(t, LK_CONTENT, object) != body) return answer(RES_NOT_FOUND, F_OBJECT_GET);
  auto* out = static_cast<std::uint8_t*>(record);
  std::memcpy(out + SRV_JIX_OBJECT_ID, &object, sizeof object);
  std::uint16_t kind = kindOf(object);
  Placement p = placementOf(t, object);
  std::uint16_t posX = 0, posY = 0;
  const void* r = nullptr;
  if (kind == OK_BLOCK) {
    if (std::uint32_t e = readRec(t, object, OK_BLOCK, placementBl::kSize, &r)) return answer(e, F_OBJECT_GET);
    copyText(record, SRV_JIX_OBJECT_NAME, 22, textOf(r, placementBl::name));
    copyText(record, SRV_JIX_OBJECT_COMMENT, 256, textOf(r, placementBl::comment));
    posX = placementBl::posX.get(r);
    posY = placementBl::posY.get(r);
    const void* type = nullptr;
    // The type name is optional: if the block type cannot be read, the field stays empty and the
    // call goes on.
    if (readRec(t, placementBl::blockTypeId.get(r), OK_BLOCK_TYPE, rec::block_type::kSize, &type) == 0)
      copyText(record, SRV_JIX_OBJECT_TYPE_NAME, 24, textOf(type, rec::block_type::name));
  } else if (kind == OK_JIX_BODY || kind == OK_SFC_BODY) {
    const void* c = nullptr;
    // A nested chart's name stands in its chart record, but its position is in the body's record,
    // hence the two reads.
    if (std::uint32_t e = readRec(t, chartOf(t, object), OK_CHART, ch::kSize, &c)) return answer(e, F_OBJECT_GET);
    copyText(record, SRV_JIX_OBJECT_NAME, 22, textOf(c, ch::name));
    // Only a Jix body supplies a position here; for an SFC body both coordinates stay 0.
    if (kind == OK_JIX_BODY && readRec(t, object, OK_JIX_BODY, jb::kSize, &r) == 0) {
      posX = jb::posX.get(r);
      posY = jb::posY.get(r);
    }
  } else {
    return answer(RES_WRONG_KIND, F_OBJECT_GET);
  }
  const void* own = nullptr;
  // The names of the chart, the CPU and the project are extras: each one that cannot be found
  // stays empty without failing the call.
  if (readRec(t, chartOf(t, body), OK_CHART, ch::kSize, &own) == 0)
    copyText(record, SRV_JIX_OBJECT_CHART_NAME, 22, textOf(own, ch::name));
  std::uint64_t cpu = cpuOf(t, body), project = 0;
  const void* cr = nullptr;
  if (cpu && readRec(t, cpu, OK_CPU, rec::cpu::kSize, &cr) == 0)
    copyText(record, SRV_JIX_OBJECT_CPU_NAME, 22, textOf(cr, rec::cpu::name));
  const void* pr = nullptr;
  if (eid(dots_RepresentativeIdGet2(t, body, TMS_REPRESENTATIVE_PROJECT, &project)) == 0 &&
      readRec(t, project, OK_PROJECT, rec::project::kSize, &pr) == 0)
    copyText(record, SRV_JIX_OBJECT_PROJECT, 22, textOf(pr, rec::project::name));
  // The numbers are copied bytewise, so their offsets in the caller's buffer need no alignment.
  std::memcpy(out + SRV_JIX_OBJECT_KIND, &kind, sizeof kind);
  std::memcpy(out + SRV_JIX_OBJECT_POS_X, &posX, sizeof posX);
  std::memcpy(out + SRV_JIX_OBJECT_POS_Y, &posY, sizeof posY);
  // Bit 0 means unplaced and bit 1 virtual, so an object that is both gives 3.
  std::uint32_t flags = (p.unplaced ? 1u : 0u) | (p.isVirtual ? 2u : 0u);
  std::memcpy(out + SRV_JIX_OBJECT_FLAGS, &flags, sizeof flags);
  return 0;
}

// The buffer size depends on the kind of object: SRV_PATH_SIZE bytes for a parameter, 256 for
// anything else. pathObject receives the topmost parameter or the chart.
uint64_t srv_ObjectPathGet(uint16_t t, uint64_t body, char* path, uint64_t* pathObject) {
  MORRIN_INJECT("srv_ObjectPathGet", F_PATH_GET);
  if (!path || !pathObject) return answer(TMS_BAD_ARGUMENT, F_PATH_GET);
  if (kindOf(body) == OK_PARA) return answer(paraPath(t, body, path, pathObject), F_PATH_GET);
  std::memset(path, 0, 256);
  *pathObject = 0;
  std::uint64_t chart = chartOf(t, body);
  if (!chart) return answer(RES_NOT_CHART, F_PATH_GET);
  char base[256] = {};
  // A failure of the store's own path call is returned unchanged, without this function's id.
  if (std::uint64_t r = tms_ObjectPathGet(t, body, base, sizeof base); eid(r)) return r;
  std::string charts;
  // Climbs the chart hierarchy and inserts each level in front: for chart C inside chart B the
  // text is \C, then \B\C. It ends at the first parent that is not a chart.
  for (std::uint64_t c = chart; kindOf(c) == OK_CHART; c = parentOf(t, LK_HIERARCHY, c)) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, c, OK_CHART, ch::kSize, &r)) return answer(e, F_PATH_GET);
    std::string level(1, '\\');
    level += textOf(r, ch::name);
    charts.insert(0, level);
  }
  std::string full = base + charts;
  // At most 255 characters fit, which leaves the last of the 256 cleared bytes as the terminator.
  if (full.size() > 255) return answer(RES_INVALID_VALUE, F_PATH_GET);
  std::memcpy(path, full.c_str(), full.size());
  *pathObject = chart;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
