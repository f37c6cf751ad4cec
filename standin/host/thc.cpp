// The host's plant hierarchy as far as charts see it: Thc objects and their
// relations to charts and blocks, and the server's queries over them.
#include <morrin.h>
#include <morrin/charts/hierarchy.h>
#include <morrin/client/ods.h>
#include <quassel/deleted.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <talvex/gl_records.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include "records/block.h"
#include "records/chart.h"
#include "thc_control.h"
#include "../common/id_vector.h"

namespace {

enum : std::int32_t { F_CHARTS_OF_THC = 0xE0400, F_BLOCKS_OF_THC, F_RELATION_REMOVE, F_ROOT_RELATION, F_RELATION_ADD };

std::uint32_t thcEid(std::uint64_t r) { return static_cast<std::uint32_t>(r & 0xFFFFFFFFu); }

std::uint64_t fail(std::uint32_t e, std::int32_t fid) {
  std::uint64_t r = 0;
  if (e) rms_ResultSet(e, 1, fid, &r);
  return r;
}

// The kind of a live object (OK_NONE when none is there): 0 or the error id
// of the failed read.
std::uint32_t kindGet(std::uint64_t id, std::uint16_t* kind) {
  *kind = OK_NONE;
  if (!id) return 0;
  std::uint16_t k = OK_NONE;
  std::uint32_t e = thcEid(tms_LiveObjectTypeGet(id, &k));
  if (e) return e == RES_NOT_FOUND ? 0 : e;
  *kind = k;
  return 0;
}

// The kind of an object, OK_NONE when there is none; a failed read is noted
// on the newest open transaction, which then cannot commit.
std::uint16_t kindOf(std::uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) {
    tms_TransactionFailureNote(0xFFFF, e);
    return OK_NONE;
  }
  return k;
}

const void* readRecord(std::uint16_t t, std::uint64_t id, std::size_t size) {
  std::uint32_t have = 0;
  const void* r = nullptr;
  if (thcEid(tms_ObjectSizeGet(id, &have)) || have < size || thcEid(tms_ObjectRead(t, id, &r))) return nullptr;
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

// Relations are kept in the store, so that the transaction that makes or
// removes one takes it back when it aborts: under the Thc root (one per
// database) a key per relation (the Thc id in hex) naming the related object,
// and under the related object a key (the same text) naming the root.
std::string thcKey(std::int32_t thc) {
  char key[9];
  std::snprintf(key, sizeof key, "%08X", static_cast<unsigned>(thc));
  return key;
}

// The Thc root (0: none yet), made when create.
std::uint32_t thcRoot(std::uint16_t t, bool create, std::uint64_t* root) {
  *root = 0;
  std::uint8_t cursor[8] = {};
  std::uint32_t e = thcEid(tms_ObjectsGet(t, MODE_FIRST, 0, OK_THC_ROOT, cursor, root));
  if (e == 0) return 0;
  *root = 0;
  if (e != RES_NO_ITEM) return e;
  if (!create) return 0;
  return thcEid(tms_ObjectCreate(t, OK_THC_ROOT, 8, 0, root));
}

// The keys of an owner's key list (of a key text, or all for an empty one).
std::uint32_t keysOf(std::uint16_t t, std::uint64_t owner, std::uint16_t kind, const std::string& key,
                     std::vector<std::pair<std::string, std::uint64_t>>* out) {
  out->clear();
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  char text[TMS_KEY_MAX + 1] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t id = 0;
    std::uint32_t e = thcEid(tms_KeyNext(t, mode, owner, kind, key.c_str(), cursor, text, &id));
    if (e == TMS_KEY_END || e == TMS_KEY_NOT_FOUND) return 0;
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return e;
    if (!key.empty() && key != text) return 0;
    out->emplace_back(text, id);
    if (e == TMS_KEY_LAST) return 0;
  }
}

std::uint32_t relate(std::uint16_t t, std::int32_t thc, std::uint64_t object) {
  std::uint64_t root = 0;
  if (std::uint32_t e = thcRoot(t, true, &root)) return e;
  std::string key = thcKey(thc);
  std::uint32_t e = thcEid(tms_KeySet(t, root, KK_THC_RELATION, key.c_str(), object));
  if (e == TMS_EXISTS) return 0;  // related already
  if (e) return e;
  return thcEid(tms_KeySet(t, object, KK_THC_OF_OBJECT, key.c_str(), root));
}

// The Thc ids an object is related to, in the order of their ids.
std::uint32_t thcsOf(std::uint16_t t, std::uint64_t object, std::vector<std::int32_t>* thcs) {
  thcs->clear();
  std::vector<std::pair<std::string, std::uint64_t>> keys;
  if (std::uint32_t e = keysOf(t, object, KK_THC_OF_OBJECT, "", &keys)) return e;
  for (const auto& k : keys) thcs->push_back(static_cast<std::int32_t>(std::strtoul(k.first.c_str(), nullptr, 16)));
  return 0;
}

std::uint32_t unrelateAll(std::uint16_t t, std::uint64_t object) {
  std::vector<std::pair<std::string, std::uint64_t>> keys;
  if (std::uint32_t e = keysOf(t, object, KK_THC_OF_OBJECT, "", &keys)) return e;
  for (const auto& [key, root] : keys) {
    if (std::uint32_t e = thcEid(tms_KeyDelete(t, root, KK_THC_RELATION, key.c_str(), object))) return e;
    if (std::uint32_t e = thcEid(tms_KeyDelete(t, object, KK_THC_OF_OBJECT, key.c_str(), root))) return e;
  }
  return 0;
}

// The folder of the plant hierarchy a Thc descriptor names (0: a Thc object
// of the host's own, or a folder that is gone).
std::uint32_t folderOf(std::uint16_t t, const void* descriptor, std::uint64_t* folder) {
  *folder = 0;
  std::uint64_t id = 0;
  std::uint64_t r = srv_OD_2_ObjectId(t, descriptor, &id);
  if (thcEid(r) == DOTS_NO_REPRESENTATIVE) return 0;
  if (thcEid(r)) return thcEid(r);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(id, &kind)) return e;
  if (kind == OK_HIER_NODE) *folder = id;
  return 0;
}

// The related objects of a Thc descriptor that still exist, of one kind: the
// charts placed in a folder of the plant hierarchy it names, then those the
// host related to it.
std::uint32_t related(std::uint16_t t, const void* descriptor, std::uint16_t kind, std::vector<std::uint64_t>* out) {
  out->clear();
  tagTOD d;
  std::memcpy(&d, descriptor, sizeof d);
  std::uint64_t folder = 0;
  if (std::uint32_t e = folderOf(t, descriptor, &folder)) return e;
  if (folder) {
    std::vector<std::uint64_t> placed;
    std::uint32_t e = tmsChildren(t, LK_HIERARCHY, folder, &placed);
    if (e && e != RES_NOT_FOUND) return e;
    for (std::uint64_t child : placed) {
      std::uint16_t k = OK_NONE;
      if (std::uint32_t e = kindGet(child, &k)) return e;
      if (k == kind) out->push_back(child);
    }
  }
  std::uint64_t root = 0;
  if (std::uint32_t e = thcRoot(t, false, &root)) return e;
  if (!root) return 0;
  std::vector<std::pair<std::string, std::uint64_t>> keys;
  if (std::uint32_t e = keysOf(t, root, KK_THC_RELATION, thcKey(d.objectId), &keys)) return e;
  for (const auto& k : keys) {
    std::uint16_t found = OK_NONE;
    if (std::uint32_t e = kindGet(k.second, &found)) return e;
    if (found == kind) out->push_back(k.second);
  }
  return 0;
}

// Runs a change of the relations in a top-level transaction of its own.
template <typename Change>
// Runs a change in a transaction of its own; a failure aborts it and is
// answered.
std::uint32_t ownTransaction(Change change) {
  std::uint16_t h = 0;
  if (std::uint32_t e = thcEid(tms_TransactionBegin(0xFFFF, 2, &h))) return e;
  std::uint32_t e = change(h);
  if (e == 0) e = thcEid(tms_TransactionCommit(h));
  if (e) tms_TransactionAbort(h);
  return e;
}

bool isThc(const void* descriptor) {
  tagTOD d;
  std::memcpy(&d, descriptor, sizeof d);
  return d.objectType == TOD_TYPE_THC;
}

}  // namespace

extern "C" {

std::uint32_t host_ctl_ThcRelate(std::int32_t thc, std::uint64_t object) {
  return ownTransaction([&](std::uint16_t h) { return relate(h, thc, object); });
}
void host_ctl_ThcReset(void) {
  ownTransaction([](std::uint16_t h) {
    std::uint64_t root = 0;
    if (std::uint32_t e = thcRoot(h, false, &root)) return e;
    return root ? thcEid(tms_ObjectDelete(h, root)) : 0u;
  });
}
std::uint32_t host_ctl_ThcRelationCount(std::uint64_t object) {
  std::uint16_t h = 0;
  if (thcEid(tms_TransactionBegin(0xFFFF, 1, &h))) return 0;
  std::vector<std::int32_t> thcs;
  thcsOf(h, object, &thcs);
  tms_TransactionAbort(h);
  return static_cast<std::uint32_t>(thcs.size());
}

uint64_t srv_ChartsOfThcGet(uint16_t t, const void* descriptor, int32_t option, int32_t kinds, uint16_t* count,
                            void* ids) {
  if (!descriptor || !count || !ids) return fail(TMS_BAD_ARGUMENT, F_CHARTS_OF_THC);
  *count = 0;
  if (!isThc(descriptor)) return fail(RES_INVALID_VALUE, F_CHARTS_OF_THC);
  if (kinds < 1 || kinds > 3) return fail(RES_NOT_SUPPORTED, F_CHARTS_OF_THC);
  std::vector<std::uint64_t> charts, relatedCharts;
  if (std::uint32_t e = related(t, descriptor, OK_CHART, &relatedCharts)) return fail(e, F_CHARTS_OF_THC);
  for (std::uint64_t chart : relatedCharts) {
    charts.push_back(chart);
    if (option) chartsBelow(t, chart, &charts);
  }
  std::vector<std::uint64_t> taken;
  for (std::uint64_t chart : charts)
    if (chartKindTaken(t, chart, kinds) && std::find(taken.begin(), taken.end(), chart) == taken.end())
      taken.push_back(chart);
  if (taken.size() > 0xFFFF) return fail(RES_INVALID_VALUE, F_CHARTS_OF_THC);
  if (std::uint32_t e = talvex::standin::appendIds<SrvIdVector, 10>(static_cast<SrvIdVector*>(ids), taken))
    return fail(e, F_CHARTS_OF_THC);
  *count = static_cast<std::uint16_t>(taken.size());
  return 0;
}

uint64_t srv_BlocksOfThcGet(uint16_t t, const void* descriptor, int32_t scope, uint16_t chartNumber,
                            int32_t instanceClass, uint16_t* count, void* ids) {
  if (!descriptor || !count || !ids) return fail(TMS_BAD_ARGUMENT, F_BLOCKS_OF_THC);
  *count = 0;
  if (!isThc(descriptor)) return fail(RES_INVALID_VALUE, F_BLOCKS_OF_THC);
  if (scope < 1 || scope > 3) return fail(RES_NOT_SUPPORTED, F_BLOCKS_OF_THC);
  std::vector<std::uint64_t> blocks, relatedCharts;
  if (scope & 1)
    if (std::uint32_t e = related(t, descriptor, OK_BLOCK, &blocks)) return fail(e, F_BLOCKS_OF_THC);
  if (std::uint32_t e = related(t, descriptor, OK_CHART, &relatedCharts)) return fail(e, F_BLOCKS_OF_THC);
  if (scope & 2)
    for (std::uint64_t chart : relatedCharts) {
      std::uint64_t body = 0;
      if (thcEid(tms_InverseLinkGet(t, ILK_REPLICATION, chart, &body))) continue;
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
  if (std::uint32_t e = talvex::standin::appendIds<SrvIdVector, 10>(static_cast<SrvIdVector*>(ids), taken))
    return fail(e, F_BLOCKS_OF_THC);
  *count = static_cast<std::uint16_t>(taken.size());
  return 0;
}

uint64_t srv_ChartThcRelationRemove(uint16_t t, uint64_t chart) {
  if (kindOf(chart) != OK_CHART) return fail(kindOf(chart) == OK_NONE ? RES_NOT_FOUND : RES_NOT_CHART, F_RELATION_REMOVE);
  return fail(unrelateAll(t, chart), F_RELATION_REMOVE);
}

}  // extern "C"

extern "C" {

uint64_t srv_RootChartThcRelationGet(uint16_t t, uint64_t chart, OD* relation) {
  if (!relation) return fail(TMS_BAD_ARGUMENT, F_ROOT_RELATION);
  *relation = OD{};
  std::uint64_t root = 0;
  if (std::uint64_t r = srv_RootChartIdGet(t, chart, &root); thcEid(r)) return r;
  // A root chart placed in a folder of the plant hierarchy: that folder.
  std::uint64_t parent = 0;
  std::uint32_t pe = thcEid(tms_PcLinkParentGet(t, LK_HIERARCHY, root, &parent));
  if (pe && pe != TMS_NO_PARENT) return fail(pe, F_ROOT_RELATION);
  if (!pe) {
    std::uint16_t kind = OK_NONE;
    if (std::uint32_t e = kindGet(parent, &kind)) return fail(e, F_ROOT_RELATION);
    if (kind == OK_HIER_NODE) return srv_ObjectId_2_OD(t, parent, relation);
  }
  std::vector<std::int32_t> thcs;
  if (std::uint32_t e = thcsOf(t, root, &thcs)) return fail(e, F_ROOT_RELATION);
  if (thcs.empty()) return fail(SRV_THC_RELATION_NONE, F_ROOT_RELATION);
  relation->objectType = TOD_TYPE_THC;
  relation->objectId = thcs.front();
  return 0;
}

uint64_t srv_ChartThcRelationAdd(uint16_t t, uint64_t chart, OD relation) {
  std::uint16_t chartKind = OK_NONE;
  if (std::uint32_t e = kindGet(chart, &chartKind)) return fail(e, F_RELATION_ADD);
  if (chartKind != OK_CHART) return fail(chartKind == OK_NONE ? RES_NOT_FOUND : RES_NOT_CHART, F_RELATION_ADD);
  if (relation.objectType != TOD_TYPE_THC) return fail(RES_INVALID_VALUE, F_RELATION_ADD);
  // A folder of the plant hierarchy holds the chart itself: the chart is
  // placed in it.
  std::uint64_t folder = 0;
  if (std::uint32_t e = folderOf(t, &relation, &folder)) return fail(e, F_RELATION_ADD);
  if (folder) {
    std::uint64_t parent = 0;
    std::uint32_t pe = thcEid(tms_PcLinkParentGet(t, LK_HIERARCHY, chart, &parent));
    if (pe && pe != TMS_NO_PARENT) return fail(pe, F_RELATION_ADD);
    if (!pe && parent == folder) return 0;
    return srv_ObjectParentAssign(t, chart, folder, 0, 0);
  }
  return fail(relate(t, relation.objectId, chart), F_RELATION_ADD);
}

}  // extern "C"
