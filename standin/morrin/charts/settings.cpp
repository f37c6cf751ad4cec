// Chart settings: SFC block types, chart replacement and its messages and the
// chart numbers in use.
#include "quassel.h"
#include "morrin/charts/charts.h"
#include "morrin/core/projects.h"
#include "morrin/charts/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/cpu.h"
#include "records/jix_body.h"
#include "records/text_block.h"

namespace talvex::morrin {
namespace {

// Replaces one chart by another of the same CPU and answers look-ups on block types, resources and
// chart numbers. A replacement first notes where both charts stand, then unlinks the new chart,
// deletes the old one and puts the new one in the vacated place, so the places must be read before
// the first unlink. All of this runs in one Nested transaction, and differing interfaces are
// reported as a remark only after the commit.
enum : std::int32_t {
  F_REPLACE = 0xE0C20,
  F_RESOURCE_FAMILY,
  F_USED_CHART_NUMBERS,
};

namespace ch = rec::chart;
namespace jb = rec::jix_body;

// The parameter count of a Jix chart's interface.
std::uint16_t interfaceParas(std::uint16_t t, std::uint64_t body) {
  // Goes from the body record over its interfaceId to the block type that holds the count. If
  // either record cannot be read the result is 0, the same as for an interface without parameters.
  const void* b = nullptr;
  if (readRec(t, body, OK_JIX_BODY, jb::kSize, &b)) return 0;
  const void* i = nullptr;
  if (readRec(t, jb::interfaceId.get(b), OK_BLOCK_TYPE, rec::block_type::kSize, &i)) return 0;
  return rec::block_type::paraCount.get(i);
}

// Climbs through chart parents only and starts with object itself, so a chart counts as below
// itself. Through this, replace also refuses to replace a chart by itself.
bool below(std::uint16_t t, std::uint64_t object, std::uint64_t chart) {
  for (std::uint64_t c = object; kindOf(c) == OK_CHART; c = parentOf(t, LK_HIERARCHY, c))
    if (c == chart) return true;
  return false;
}

std::string settingsChartName(std::uint16_t t, std::uint64_t chart) {
  const void* c = nullptr;
  char name[23] = {};
  if (readRec(t, chart, OK_CHART, ch::kSize, &c) == 0) ch::name.get(c, name, sizeof name);
  return name;
}

// Snapshot of one chart's place, taken before any link changes. parentBody is 0 for a chart that
// is not nested, and after is 0 if no predecessor was found.
struct Place {
  std::uint64_t hierParent = 0, after = 0, parentBody = 0;
  std::uint16_t posX = 0, posY = 0, chartNumber = 0;
  bool unplaced = false;
};

// Where a chart stands: its hierarchy parent and predecessor, and as a nested
// chart its parent body, position and chart number.
std::uint32_t placeOf(std::uint16_t t, std::uint64_t chart, std::uint64_t body, Place* p) {
  p->hierParent = parentOf(t, LK_HIERARCHY, chart);
  std::uint64_t prev = 0;
  if (eid(tmsPrevSibling(t, LK_HIERARCHY, chart, &prev)) == 0) p->after = prev;
  p->parentBody = parentOf(t, LK_CONTENT, body);
  const void* c = nullptr;
  if (std::uint32_t e = readRec(t, chart, OK_CHART, ch::kSize, &c)) return e;
  // The flag counts only together with a parent body, as there is no unplaced count to correct
  // otherwise.
  p->unplaced = p->parentBody && ch::posUndefined.get(c);
  const void* b = nullptr;
  if (std::uint32_t e = readRec(t, body, OK_JIX_BODY, jb::kSize, &b)) return e;
  p->posX = jb::posX.get(b);
  p->posY = jb::posY.get(b);
  p->chartNumber = jb::chartNumber.get(b);
  return 0;
}

// Expects to run inside the caller's transaction, as an error may come after the first links are
// cut. message must have room for 257 bytes and is written only if *remarks ends up true.
std::uint32_t replace(std::uint16_t t, std::uint64_t chart, std::uint64_t replacement, bool takeName, char* message,
                      bool* remarks) {
  std::uint64_t body = bodyOf(t, chart), newBody = bodyOf(t, replacement);
  if (kindOf(chart) != OK_CHART || kindOf(body) != OK_JIX_BODY) return RES_NOT_CHART;
  if (kindOf(replacement) != OK_CHART || kindOf(newBody) != OK_JIX_BODY) return RES_NOT_CHART;
  if (cpuOf(t, chart) != cpuOf(t, replacement)) return RES_WRONG_CONTAINER;
  // Neither chart may contain the other: deleting or relinking one would affect the place or the
  // contents of the other.
  if (below(t, replacement, chart) || below(t, chart, replacement)) return RES_INVALID_VALUE;

  // Both names are fetched now, because the old chart is deleted and the new one possibly renamed
  // before the message is written.
  std::string name = settingsChartName(t, chart);
  std::string newName = settingsChartName(t, replacement);
  *remarks = interfaceParas(t, body) != interfaceParas(t, newBody);
  Place old, was;
  if (std::uint32_t e = placeOf(t, chart, body, &old)) return e;
  if (std::uint32_t e = placeOf(t, replacement, newBody, &was)) return e;
  // If the replacement stands directly before the chart, it cannot be its own predecessor. With
  // siblings A, R, C and R replacing C, old.after is R and becomes A, so the result is A, R.
  if (old.after == replacement) old.after = was.after;

  // The replacement leaves its place.
  if (std::uint32_t e = eid(tms_PcLinkDelete(t, LK_HIERARCHY, replacement, nullptr))) return e;
  if (was.parentBody) {
    if (std::uint32_t e = eid(tms_PcLinkDelete(t, LK_CONTENT, newBody, nullptr))) return e;
    if (was.unplaced)
      if (std::uint32_t e = addUnplaced(t, was.parentBody, -1)) return e;
  }
  // Deleting the chart before the replacement moves in also frees its name for the rename further
  // down.
  if (std::uint32_t e = eid(srv_ChartWithReplicationDelete(t, chart, 1))) return e;

  // ... and takes the chart's.
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_HIERARCHY, replacement, old.after, old.hierParent, 0))) return e;
  void* c = nullptr;
  if (std::uint32_t e = writeRec(t, replacement, OK_CHART, ch::kSize, &c)) return e;
  ch::posUndefined.set(c, old.unplaced ? 1 : 0);
  // The chart number is written to both the chart and the body record, so the two agree; outside a
  // parent body it is 0.
  ch::contentChartNumber.set(c, old.parentBody ? old.chartNumber : 0);
  void* b = nullptr;
  if (std::uint32_t e = writeRec(t, newBody, OK_JIX_BODY, jb::kSize, &b)) return e;
  jb::posX.set(b, old.parentBody ? old.posX : 0);
  jb::posY.set(b, old.parentBody ? old.posY : 0);
  jb::chartNumber.set(b, old.parentBody ? old.chartNumber : 0);
  if (old.parentBody) {
    if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_CONTENT, newBody, 0, old.parentBody, 0))) return e;
    // The replacement takes over the unplaced state as well: the count of its former parent body
    // was lowered above, and the count of the new one rises here.
    if (old.unplaced)
      if (std::uint32_t e = addUnplaced(t, old.parentBody, 1)) return e;
  }
  if (takeName && name != newName)
    if (std::uint32_t e = eid(srv_ChartWithReplicationCompleteRename(t, replacement, name.c_str()))) return e;

  if (*remarks) {
    char line[257];
    std::snprintf(line, sizeof line, "%s: the interface of %s differs; connections to it need checking", name.c_str(),
                  newName.c_str());
    std::snprintf(message, 257, "%s", line);
  }
  return 0;
}

// Extends the range lo to hi by n. any marks whether a number has been seen, as the starting 0
// would otherwise stay the minimum: 5, 3 and 9 give 3 to 9, not 0 to 9.
void widen(std::uint16_t n, std::uint16_t* lo, std::uint16_t* hi, bool* any) {
  if (!*any || n < *lo) *lo = n;
  if (!*any || n > *hi) *hi = n;
  *any = true;
}

}  // namespace

extern "C" {

int32_t srv_SelectBlockTypesWithSfcBody(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    const void* r = nullptr;
    if (readRec(t, id, OK_BLOCK_TYPE, rec::block_type::kSize, &r)) return false;
    if (rec::block_type::typeClass.get(r) == 1) return true;
    // For other type classes the owner decides. Having no owner is a plain "no", while any other
    // failure is noted before the filter rejects the object.
    std::uint64_t owner = 0;
    std::uint32_t e = eid(tms_ObjectOwnerGet(t, id, &owner));
    if (e && !isNone(e)) noteFailure(e);
    return e == 0 && kindOf(owner) == OK_SFC_BODY;
  });
}

// *replacement is read as input and stays unchanged; flag 1 lets the replacement take the old
// chart's name, 0 keeps its own.
uint64_t srv_SingleChartReplace(uint16_t t, uint64_t chart, char* message, uint64_t* replacement, int32_t flag) {
  MORRIN_INJECT("srv_SingleChartReplace", F_REPLACE);
  if (!message || !replacement || (flag != 0 && flag != 1)) return fail(TMS_BAD_ARGUMENT, F_REPLACE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_REPLACE);
  bool remarks = false;
  if (std::uint32_t e = replace(n.t(), chart, *replacement, flag == 1, message, &remarks)) return fail(e, F_REPLACE);
  if (std::uint32_t e = n.commit()) return fail(e, F_REPLACE);
  // The commit has already succeeded here, so SRV_REPLACE_WITH_REMARKS reports a completed
  // replacement and the text is in message.
  return remarks ? fail(SRV_REPLACE_WITH_REMARKS, F_REPLACE) : 0;
}

uint64_t srv_ResrcIdFromNeighbourIdAndCpuFamilyGet(uint16_t t, uint64_t object, uint64_t* resource,
                                                    int32_t* family) {
  MORRIN_INJECT("srv_ResrcIdFromNeighbourIdAndCpuFamilyGet", F_RESOURCE_FAMILY);
  if (!resource || !family) return fail(TMS_BAD_ARGUMENT, F_RESOURCE_FAMILY);
  *family = -1;
  // An error from the first look-up is returned unchanged, and *family stays at -1.
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(t, object, resource); eid(r)) return r;
  return srv_CPUFamilyGet(t, object, family);
}

// Gives the lowest and highest chart number among the blocks, nested charts and text blocks of a
// Jix chart, named by its chart or its body. With none of these, both results are 0.
uint64_t srv_UsedMinMaxChartNumberGet(uint16_t t, uint64_t body, uint16_t* lowest, uint16_t* highest) {
  MORRIN_INJECT("srv_UsedMinMaxChartNumberGet", F_USED_CHART_NUMBERS);
  if (!lowest || !highest) return fail(TMS_BAD_ARGUMENT, F_USED_CHART_NUMBERS);
  *lowest = *highest = 0;
  if (kindOf(body) == OK_CHART) body = bodyOf(t, body);
  if (kindOf(body) != OK_JIX_BODY) return fail(RES_NOT_CHART, F_USED_CHART_NUMBERS);
  std::uint16_t lo = 0, hi = 0;
  bool any = false;
  for (std::uint64_t child : childrenOf(t, LK_CONTENT, body)) {
    const void* r = nullptr;
    if (kindOf(child) == OK_BLOCK && readRec(t, child, OK_BLOCK, rec::block::kSize, &r) == 0)
      widen(rec::block::chartNumber.get(r), &lo, &hi, &any);
    else if (kindOf(child) == OK_JIX_BODY && readRec(t, child, OK_JIX_BODY, jb::kSize, &r) == 0)
      widen(jb::chartNumber.get(r), &lo, &hi, &any);
  }
  // Text blocks hang from the body over a link of their own, so the loop over LK_CONTENT does not
  // reach them.
  for (std::uint64_t text : childrenOf(t, LK_TEXT_BLOCK, body)) {
    const void* r = nullptr;
    if (readRec(t, text, OK_TEXT_BLOCK, rec::text_block::kSize, &r) == 0)
      widen(rec::text_block::chartNumber.get(r), &lo, &hi, &any);
  }
  *lowest = lo;
  *highest = hi;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
