// The host's plant hierarchy as far as charts see it: Thc objects and their
// relations to charts and blocks, and the server's queries over them.
#include <morrin.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include <talvex/gl_records.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include "records/block.h"
#include "records/chart.h"
#include "thc_control.h"

namespace {

enum : std::int32_t { F_CHARTS_OF_THC = 0xE0400, F_BLOCKS_OF_THC, F_RELATION_REMOVE, F_ROOT_RELATION, F_RELATION_ADD };

// Relations by Thc object, in the order they were made.
std::map<std::int32_t, std::vector<std::uint64_t>>& relations() {
  static std::map<std::int32_t, std::vector<std::uint64_t>> r;
  return r;
}

std::uint32_t eid(std::uint64_t r) { return static_cast<std::uint32_t>(r & 0xFFFFFFFFu); }

std::uint64_t fail(std::uint32_t e, std::int32_t fid) {
  std::uint64_t r = 0;
  if (e) rms_ResultSet(e, 1, fid, &r);
  return r;
}

std::uint16_t kindOf(std::uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (!id || eid(tms_ObjectTypeGet(id, &k))) return OK_NONE;
  return k;
}

const void* readRecord(std::uint16_t t, std::uint64_t id, std::size_t size) {
  std::uint32_t have = 0;
  const void* r = nullptr;
  if (eid(tms_ObjectSizeGet(id, &have)) || have < size || eid(tms_ObjectRead(t, id, &r))) return nullptr;
  return r;
}

// The children of a parent; a failed walk gives an empty list and is noted
// on the transaction, which then cannot commit.
std::vector<std::uint64_t> children(std::uint16_t t, std::uint16_t link, std::uint64_t parent) {
  std::vector<std::uint64_t> out;
  std::uint32_t e = tmsChildren(t, link, parent, &out);
  if (e && e != RES_NOT_FOUND) {
    tms_TransactionFailureNote(t, e);
    out.clear();
  }
  return out;
}

// Appends ids to a caller's SrvIdVector in server memory.
std::uint32_t append(void* vector, const std::vector<std::uint64_t>& ids) {
  auto* v = static_cast<SrvIdVector*>(vector);
  if (v->data == nullptr) {
    v->data = v->inlineRoom;
    v->capacity = 10;
    v->count = 0;
  }
  if (v->count < 0 || v->capacity < v->count) return TMS_BAD_ARGUMENT;
  std::size_t need = static_cast<std::size_t>(v->count) + ids.size();
  if (need > static_cast<std::size_t>(v->capacity)) {
    std::size_t grown = 2 * need;
    auto* block = static_cast<std::uint64_t*>(srv_MemoryAllocate(grown * sizeof(std::uint64_t)));
    if (!block) return RES_NO_MEMORY;
    std::memset(block, 0, grown * sizeof(std::uint64_t));
    std::memcpy(block, v->data, static_cast<std::size_t>(v->count) * sizeof(std::uint64_t));
    if (v->data != v->inlineRoom) srv_MemoryDeallocate(v->data);
    v->data = block;
    v->capacity = static_cast<std::int32_t>(grown);
  }
  for (std::uint64_t id : ids) v->data[v->count++] = id;
  return 0;
}

bool chartKindTaken(std::uint16_t t, std::uint64_t chart, std::int32_t kinds) {
  const void* r = readRecord(t, chart, talvex::rec::chart::kSize);
  if (!r) return false;
  std::uint8_t k = talvex::rec::chart::chartKind.get(r);
  return (kinds & k) != 0;
}

void chartsBelow(std::uint16_t t, std::uint64_t chart, std::vector<std::uint64_t>* out) {
  for (std::uint64_t sub : children(t, LK_HIERARCHY, chart))
    if (kindOf(sub) == OK_CHART) {
      out->push_back(sub);
      chartsBelow(t, sub, out);
    }
}

// The related objects of a Thc descriptor that still exist, of one kind.
std::vector<std::uint64_t> related(const void* descriptor, std::uint16_t kind) {
  tagTOD d;
  std::memcpy(&d, descriptor, sizeof d);
  std::vector<std::uint64_t> out;
  auto it = relations().find(d.objectId);
  if (it == relations().end()) return out;
  for (std::uint64_t id : it->second)
    if (kindOf(id) == kind) out.push_back(id);
  return out;
}

bool isThc(const void* descriptor) {
  tagTOD d;
  std::memcpy(&d, descriptor, sizeof d);
  return d.objectType == TOD_TYPE_THC;
}

}  // namespace

extern "C" {

void host_ctl_ThcRelate(std::int32_t thc, std::uint64_t object) {
  auto& list = relations()[thc];
  if (std::find(list.begin(), list.end(), object) == list.end()) list.push_back(object);
}
void host_ctl_ThcReset(void) { relations().clear(); }
std::uint32_t host_ctl_ThcRelationCount(std::uint64_t object) {
  std::uint32_t n = 0;
  for (auto& [thc, list] : relations()) n += static_cast<std::uint32_t>(std::count(list.begin(), list.end(), object));
  return n;
}

uint64_t srv_ChartsOfThcGet(uint16_t t, const void* descriptor, int32_t option, int32_t kinds, uint16_t* count,
                            void* ids) {
  if (!descriptor || !count || !ids) return fail(TMS_BAD_ARGUMENT, F_CHARTS_OF_THC);
  *count = 0;
  if (!isThc(descriptor)) return fail(RES_INVALID_VALUE, F_CHARTS_OF_THC);
  if (kinds < 1 || kinds > 3) return fail(RES_NOT_SUPPORTED, F_CHARTS_OF_THC);
  std::vector<std::uint64_t> charts;
  for (std::uint64_t chart : related(descriptor, OK_CHART)) {
    charts.push_back(chart);
    if (option) chartsBelow(t, chart, &charts);
  }
  std::vector<std::uint64_t> taken;
  for (std::uint64_t chart : charts)
    if (chartKindTaken(t, chart, kinds) && std::find(taken.begin(), taken.end(), chart) == taken.end())
      taken.push_back(chart);
  if (taken.size() > 0xFFFF) return fail(RES_INVALID_VALUE, F_CHARTS_OF_THC);
  if (std::uint32_t e = append(ids, taken)) return fail(e, F_CHARTS_OF_THC);
  *count = static_cast<std::uint16_t>(taken.size());
  return 0;
}

uint64_t srv_BlocksOfThcGet(uint16_t t, const void* descriptor, int32_t scope, uint16_t chartNumber,
                            int32_t instanceClass, uint16_t* count, void* ids) {
  if (!descriptor || !count || !ids) return fail(TMS_BAD_ARGUMENT, F_BLOCKS_OF_THC);
  *count = 0;
  if (!isThc(descriptor)) return fail(RES_INVALID_VALUE, F_BLOCKS_OF_THC);
  if (scope < 1 || scope > 3) return fail(RES_NOT_SUPPORTED, F_BLOCKS_OF_THC);
  std::vector<std::uint64_t> blocks;
  if (scope & 1) blocks = related(descriptor, OK_BLOCK);
  if (scope & 2)
    for (std::uint64_t chart : related(descriptor, OK_CHART)) {
      std::uint64_t body = 0;
      if (eid(tms_InverseLinkGet(t, ILK_REPLICATION, chart, &body))) continue;
      for (std::uint64_t child : children(t, LK_CONTENT, body))
        if (kindOf(child) == OK_BLOCK) blocks.push_back(child);
    }
  std::vector<std::uint64_t> taken;
  namespace bl = talvex::rec::block;
  for (std::uint64_t block : blocks) {
    const void* r = readRecord(t, block, bl::kSize);
    if (!r) continue;
    if (chartNumber != 0xFFFF && bl::chartNumber.get(r) != chartNumber) continue;
    if (instanceClass != 0 && bl::instanceClass.get(r) != instanceClass) continue;
    if (std::find(taken.begin(), taken.end(), block) == taken.end()) taken.push_back(block);
  }
  if (taken.size() > 0xFFFF) return fail(RES_INVALID_VALUE, F_BLOCKS_OF_THC);
  if (std::uint32_t e = append(ids, taken)) return fail(e, F_BLOCKS_OF_THC);
  *count = static_cast<std::uint16_t>(taken.size());
  return 0;
}

uint64_t srv_ChartThcRelationRemove(uint16_t t, uint64_t chart) {
  (void)t;
  if (kindOf(chart) != OK_CHART) return fail(kindOf(chart) == OK_NONE ? RES_NOT_FOUND : RES_NOT_CHART, F_RELATION_REMOVE);
  for (auto& [thc, list] : relations()) list.erase(std::remove(list.begin(), list.end(), chart), list.end());
  return 0;
}

}  // extern "C"

extern "C" {

uint64_t srv_RootChartThcRelationGet(uint16_t t, uint64_t chart, OD* relation) {
  if (!relation) return fail(TMS_BAD_ARGUMENT, F_ROOT_RELATION);
  *relation = OD{};
  std::uint64_t root = 0;
  if (std::uint64_t r = srv_RootChartIdGet(t, chart, &root); eid(r)) return r;
  for (auto& [thc, list] : relations())
    if (std::find(list.begin(), list.end(), root) != list.end()) {
      relation->objectType = TOD_TYPE_THC;
      relation->objectId = thc;
      return 0;
    }
  return fail(SRV_THC_RELATION_NONE, F_ROOT_RELATION);
}

uint64_t srv_ChartThcRelationAdd(uint16_t t, uint64_t chart, OD relation) {
  (void)t;
  if (kindOf(chart) != OK_CHART) return fail(kindOf(chart) == OK_NONE ? RES_NOT_FOUND : RES_NOT_CHART, F_RELATION_ADD);
  if (relation.objectType != TOD_TYPE_THC) return fail(RES_INVALID_VALUE, F_RELATION_ADD);
  host_ctl_ThcRelate(relation.objectId, chart);
  return 0;
}

}  // extern "C"
