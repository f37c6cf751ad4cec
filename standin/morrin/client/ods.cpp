// Descriptors of database objects in the host's object model, host links,
// control-object roots and the project's folder and file.
#include "quassel.h"
#include "morrin/declarations/equipment.h"
#include "morrin/runtime/task_create.h"
#include "morrin/client/ods.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "talvex/kinds.h"
#include "talvex/modes.h"
#include "talvex/results.h"

#include "morrin/core/control.h"
#include "morrin/declarations/equipment_model.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/ctrl_variable.h"
#include "records/project.h"
#include "records/q2_task_map.h"
#include "records/q2_var_map.h"

namespace {

using talvex::morrin::answer;
using talvex::morrin::checkTransaction;
using talvex::morrin::childrenOf;
using talvex::morrin::cpuOf;
using talvex::morrin::eid;
using talvex::morrin::kindOf;
using talvex::morrin::parentOf;
using talvex::morrin::readRec;
namespace rec = talvex::rec;

// Numbers the services for answer, which pairs one with an error code found here, while failures
// of the store's calls are often handed on as they came. The explicit value leaves 0xE0508 unused:
// counting on from F_LINKS_GET, 0xE0507, would give it to F_PROJECT_PATH.
enum : std::int32_t {
  F_ID_2_OD = 0xE0500, F_OD_2_ID, F_OD_GET, F_OFFLINE_2_CPU, F_ROOT_CTRL, F_JIX_FROM_CTRL, F_LINK_ADD, F_LINKS_GET,
  F_PROJECT_PATH = 0xE0509, F_PROJECT_FILE, F_LINK_REMOVE, F_RESOURCE_OD_GET, F_OD_2_TOD
};

constexpr std::uint16_t kCtrlSubObject = 111;  // a control object below a control variable
// Ids in a descriptor are signed 32-bit integers, so describe refuses a larger database id instead
// of cutting it.
constexpr std::uint64_t kMaxHostId = 0x7FFFFFFF;
// Bounds the upward walks, so a cycle in the hierarchy ends instead of looping for good.
constexpr int kMaxLevels = 4096;               // deeper control hierarchies are broken ones

// Decides which objects the two control services accept and whether ctrlParent follows the module
// named in a variable's record.
bool isCtrlObject(std::uint16_t kind) {
  return kind == OK_CTRL_MODULE || kind == OK_CTRL_VARIABLE || kind == kCtrlSubObject || kind == OK_MESSAGE ||
         kind == OK_CTRL_MODULE_ASSIGNMENT;
}

// Four kinds have a type number of their own; the others add the kind to SRV_OD_TYPE_BASE.
// kindOfType undoes this, so a kind given its own type here needs its case there too.
std::int32_t typeOfKind(std::uint16_t kind) {
  switch (kind) {
    case OK_PROJECT: return SRV_OD_TYPE_PROJECT;
    case OK_CPU: return SRV_OD_TYPE_CPU;
    case OK_CTRL_MODULE: return SRV_OD_TYPE_CTRL_MODULE;
    case OK_HIER_NODE: return TOD_TYPE_THC;  // a folder of the plant hierarchy is the host's Thc object
    default: return SRV_OD_TYPE_BASE + kind;
  }
}

// The kind a descriptor type stands for; false for a type of no database object.
bool kindOfType(std::int32_t type, std::uint16_t* kind) {
  switch (type) {
    case SRV_OD_TYPE_PROJECT: *kind = OK_PROJECT; return true;
    case SRV_OD_TYPE_CPU: *kind = OK_CPU; return true;
    case SRV_OD_TYPE_CTRL_MODULE: *kind = OK_CTRL_MODULE; return true;
    case TOD_TYPE_THC: *kind = OK_HIER_NODE; return true;
    default: break;
  }
  // The bounds keep the difference within 1 to 0xFFFF, so the cast to 16 bits loses nothing.
  if (type <= SRV_OD_TYPE_BASE || type > SRV_OD_TYPE_BASE + 0xFFFF) return false;
  std::uint16_t k = static_cast<std::uint16_t>(type - SRV_OD_TYPE_BASE);
  // Translating back shows whether the number is the one typeOfKind gives: SRV_OD_TYPE_BASE +
  // OK_CPU is refused, because a CPU is described as SRV_OD_TYPE_CPU.
  if (typeOfKind(k) != type) return false;  // a kind with a type of its own
  *kind = k;
  return true;
}

// Answers 0 for a failed lookup as well; describe then leaves the environment fields 0 and reports
// no error.
std::uint64_t projectOf(std::uint16_t t, std::uint64_t id) {
  std::uint64_t project = 0;
  if (eid(dots_RepresentativeIdGet2(t, id, TMS_REPRESENTATIVE_PROJECT, &project))) return 0;
  return project;
}

// The descriptor of a live object; RES_INVALID_VALUE when an id does not fit.
std::uint32_t describe(std::uint16_t t, std::uint64_t id, std::uint16_t kind, OD* od) {
  std::uint64_t cpu = cpuOf(t, id);
  std::uint64_t project = projectOf(t, id);
  // Tested before *od is written, so a refusal leaves the caller's descriptor as it was.
  if (id > kMaxHostId || cpu > kMaxHostId || project > kMaxHostId) return RES_INVALID_VALUE;
  *od = OD{};
  od->objectType = typeOfKind(kind);
  od->objectId = static_cast<std::int32_t>(id);
  if (cpu) {
    od->unitType = SRV_OD_TYPE_CPU;
    od->unitId = static_cast<std::int32_t>(cpu);
  }
  if (project) {
    od->environmentType = SRV_OD_TYPE_PROJECT;
    od->environmentId = static_cast<std::int32_t>(project);
  }
  return 0;
}

// Compares the bytes of the six integers, so a descriptor with the right object but another CPU or
// project does not match.
bool sameOd(const OD& a, const OD& b) { return std::memcmp(&a, &b, sizeof(OD)) == 0; }

// The six integers of a caller's descriptor (an OD or the start of a tagTOD).
OD readOd(const void* p) {
  OD od;
  std::memcpy(&od, p, sizeof od);
  return od;
}

// The chart an object tied to a control object stands in: a chart itself, a
// chart body's chart, a block's chart (through its body); 0 for others.
std::uint64_t chartOfTied(std::uint16_t t, std::uint64_t object) {
  std::uint16_t kind = kindOf(object);
  if (kind == OK_CHART) return object;
  if (kind == OK_BLOCK) {
    std::uint64_t body = 0;
    if (eid(tms_ObjectOwnerGet(t, object, &body))) return 0;
    object = body;
    kind = kindOf(body);
  }
  if (kind == OK_JIX_BODY || kind == OK_SFC_BODY) {
    std::uint64_t chart = talvex::morrin::chartOf(t, object);
    return kindOf(chart) == OK_CHART ? chart : 0;
  }
  return 0;
}

// The control object above one: its parent over LK_CTRL_HIERARCHY, or for a
// control variable without one the module its record names.
std::uint64_t ctrlParent(std::uint16_t t, std::uint64_t object) {
  if (std::uint64_t parent = parentOf(t, LK_CTRL_HIERARCHY, object)) return parent;
  if (kindOf(object) != OK_CTRL_VARIABLE) return 0;
  const void* r = nullptr;
  if (eid(tms_ObjectRead(t, object, &r))) return 0;
  std::uint32_t size = 0;
  if (eid(tms_ObjectSizeGet(object, &size))) return 0;
  // A record that ends before moduleId must not be read at that offset; it counts as naming no
  // module.
  if (size < rec::ctrl_variable::moduleId.end()) return 0;
  std::uint64_t module = rec::ctrl_variable::moduleId.get(r);
  // The id in the record may belong to nothing or to another kind of object; the variable then has
  // no parent.
  return isCtrlObject(kindOf(module)) ? module : 0;
}

// Host links: key "%08X" (the order of adding) under the object; entry data:
// the target's descriptor, then the link type.
constexpr std::size_t kLinkTypeAt = sizeof(OD);
// Six 32-bit integers and the type make 28 bytes, which must fit into the data of one key.
static_assert(sizeof(OD) + sizeof(std::int32_t) <= TMS_KEY_DATA);
// srv_LinksGet copies TMS_KEY_CURSOR bytes out of the caller's cursor, so the size promised to
// callers must not be smaller.
static_assert(SRV_LINKS_CURSOR >= TMS_KEY_CURSOR);

struct Link {
  OD target;
  std::int32_t type;
  // The key's hexadecimal text as a number, which stays the same when other links are removed.
  std::int32_t index;
};

// The next key of the object's host links from the cursor that matches;
// answers 0 (found), or the store's end (29) or failure.
std::uint32_t nextLink(std::uint16_t t, std::int32_t mode, std::uint64_t object, std::int32_t linkType,
                       std::int32_t targetType, void* cursor, Link* link, std::uint64_t* failure) {
  // Goes on past links that do not match, with the caller's mode for the first step and MODE_NEXT
  // after it. The cursor ends on the link found, so a later call with MODE_NEXT continues behind
  // it.
  for (;; mode = MODE_NEXT) {
    char key[TMS_KEY_MAX + 1] = {};
    std::uint64_t id = 0;
    std::uint64_t r = tms_KeyNext(t, mode, object, KK_HOST_LINK, "", cursor, key, &id);
    std::uint32_t e = eid(r);
    if (e == TMS_KEY_END) return e;
    // TMS_KEY_LAST still delivers a key, so it is examined like TMS_KEY_ITEM; the end is answered
    // once that key has failed the filter.
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) {
      *failure = r;
      return e;
    }
    std::uint8_t data[TMS_KEY_DATA] = {};
    r = tms_KeyFind(t, object, KK_HOST_LINK, key, data, &id);
    if (eid(r)) {
      *failure = r;
      return eid(r);
    }
    Link l{};
    std::memcpy(&l.target, data, sizeof(OD));
    std::memcpy(&l.type, data + kLinkTypeAt, sizeof l.type);
    l.index = static_cast<std::int32_t>(std::strtol(key, nullptr, 16));
    // A filter of 0 sets no restriction; if both are given, both must match.
    if ((linkType == 0 || l.type == linkType) && (targetType == 0 || l.target.objectType == targetType)) {
      *link = l;
      return 0;
    }
    if (e == TMS_KEY_LAST) return TMS_KEY_END;
  }
}

}  // namespace

extern "C" {

// Clears od first, so after an error the caller finds zeros and not an old descriptor. The object
// read serves to fail on an id that cannot be read; its record is not used.
uint64_t srv_ObjectId_2_OD(uint16_t t, uint64_t id, void* od) {
  MORRIN_INJECT("srv_ObjectId_2_OD", F_ID_2_OD);
  if (!od) return answer(TMS_BAD_ARGUMENT, F_ID_2_OD);
  OD out{};
  std::memcpy(od, &out, sizeof out);
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(t, id, &r); eid(e)) return e;
  if (kindOf(id) == OK_EQUIP_PROPS_FOLDER) {
    // A properties folder is a host object: the descriptor it was made for.
    if (std::uint32_t e = talvex::morrin::equipPropsFolderOd(t, id, &out)) return answer(e, F_ID_2_OD);
    std::memcpy(od, &out, sizeof out);
    return 0;
  }
  if (std::uint32_t e = describe(t, id, kindOf(id), &out)) return answer(e, F_ID_2_OD);
  std::memcpy(od, &out, sizeof out);
  return 0;
}

uint64_t srv_OD_2_ObjectId(uint16_t t, const void* od, uint64_t* id) {
  MORRIN_INJECT("srv_OD_2_ObjectId", F_OD_2_ID);
  if (!od || !id) return answer(TMS_BAD_ARGUMENT, F_OD_2_ID);
  *id = 0;
  if (std::uint32_t e = checkTransaction(t)) return answer(e, F_OD_2_ID);
  OD given = readOd(od);
  if (given.objectType == SRV_OD_TYPE_EQUIP_PROPS_FOLDER)
    return answer(talvex::morrin::equipPropsFolderOfOd(t, given, id), F_OD_2_ID);
  std::uint16_t kind = 0;
  if (!kindOfType(given.objectType, &kind) || given.objectId <= 0) return answer(DOTS_NO_REPRESENTATIVE, F_OD_2_ID);
  // The host keeps Thc objects of its own beside the folders of the database:
  // a descriptor without the project's environment names none of ours.
  if (kind == OK_HIER_NODE && (given.environmentType != SRV_OD_TYPE_PROJECT || given.environmentId <= 0))
    return answer(DOTS_NO_REPRESENTATIVE, F_OD_2_ID);
  std::uint64_t object = static_cast<std::uint64_t>(given.objectId);
  std::uint16_t live = kindOf(object);
  // A live object must have the given kind and yield the same descriptor in full, so a wrong CPU
  // or project is refused. An id without a live object is answered as it is, so success does not
  // prove that the object exists.
  if (live != OK_NONE) {
    OD actual{};
    if (live != kind || describe(t, object, live, &actual) || !sameOd(actual, given))
      return answer(DOTS_NO_REPRESENTATIVE, F_OD_2_ID);
  }
  *id = object;
  return 0;
}

// Serves more than CPUs, whatever the parameter is called: the two Q2 maps carry a descriptor in
// their record, a Y5 DB may have one stored under a key, and a CPU's is built from its ids.
uint64_t srv_ODGet(uint16_t t, uint64_t cpu, OD* od) {
  MORRIN_INJECT("srv_ODGet", F_OD_GET);
  if (!od) return answer(TMS_BAD_ARGUMENT, F_OD_GET);
  *od = OD{};
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(t, cpu, &r); eid(e)) return e;
  if (kindOf(cpu) == OK_Q2_TASK_MAP) {
    // A Q2 task's mapping object: the descriptor kept with it (srv_ODSet).
    if (std::uint32_t e = readRec(t, cpu, OK_Q2_TASK_MAP, rec::q2_task_map::kSize, &r)) return answer(e, F_OD_GET);
    std::memcpy(od, static_cast<const std::uint8_t*>(r) + rec::q2_task_map::od.off, sizeof *od);
    return 0;
  }
  if (kindOf(cpu) == OK_Y5_DB) {
    // A Y5 DB: the descriptor set for it (srv_ODSet), else its own.
    std::uint8_t data[TMS_KEY_DATA] = {};
    std::uint64_t holder = 0;
    std::uint32_t e = eid(tms_KeyFind(t, cpu, SRV_KK_Y5_DB_OD, "od", data, &holder));
    if (e == 0) {
      std::memcpy(od, data, sizeof *od);
      return 0;
    }
    // A missing key is the normal case of a DB for which no descriptor was set; another error must
    // not be covered up by the built one.
    if (e != TMS_KEY_NOT_FOUND) return answer(e, F_OD_GET);
    return answer(describe(t, cpu, OK_Y5_DB, od), F_OD_GET);
  }
  if (kindOf(cpu) == OK_KIND_56) {
    // A Q2 program's variable map: the descriptor kept with it.
    if (std::uint32_t e = readRec(t, cpu, OK_KIND_56, rec::q2_var_map::kSize, &r)) return answer(e, F_OD_GET);
    std::memcpy(od, static_cast<const std::uint8_t*>(r) + rec::q2_var_map::od.off, sizeof *od);
    return 0;
  }
  if (kindOf(cpu) != OK_CPU) return answer(RES_NOT_CPU, F_OD_GET);
  if (std::uint32_t e = describe(t, cpu, OK_CPU, od)) return answer(e, F_OD_GET);
  // describe has put the CPU type in; with this one the descriptor has the form that
  // srv_ResourceOfflineOD2CpuId turns back into the id.
  od->objectType = SRV_OD_TYPE_OFFLINE_RESOURCE;
  return 0;
}

// Gives the same descriptor as srv_ODGet for a CPU but refuses the other kinds with RES_NOT_CPU.
uint64_t srv_ResourceODGet(uint16_t t, uint64_t cpu, OD* od) {
  MORRIN_INJECT("srv_ResourceODGet", F_RESOURCE_OD_GET);
  if (!od) return answer(TMS_BAD_ARGUMENT, F_RESOURCE_OD_GET);
  *od = OD{};
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(t, cpu, &r); eid(e)) return e;
  if (kindOf(cpu) != OK_CPU) return answer(RES_NOT_CPU, F_RESOURCE_OD_GET);
  if (std::uint32_t e = describe(t, cpu, OK_CPU, od)) return answer(e, F_RESOURCE_OD_GET);
  od->objectType = SRV_OD_TYPE_OFFLINE_RESOURCE;
  return 0;
}

// The six fields carry over in order and the seventh is set to 0; no transaction is needed, as
// nothing is looked up.
uint64_t srv_T_Od2TOdConvert(const OD* od, tagTOD* tod) {
  MORRIN_INJECT("srv_T_Od2TOdConvert", F_OD_2_TOD);
  if (!od || !tod) return answer(TMS_BAD_ARGUMENT, F_OD_2_TOD);
  OD given = readOd(od);
  *tod = tagTOD{given.objectType, given.objectId,        given.unitType, given.unitId,
                given.environmentType, given.environmentId, 0};
  return 0;
}

// Rebuilds the descriptor of the CPU named by objectId and compares it in full. A wrong type, an
// id of no CPU and a differing project or unit share the answer RES_NO_CPU.
uint64_t srv_ResourceOfflineOD2CpuId(uint16_t t, const OD* od, uint64_t* cpu) {
  MORRIN_INJECT("srv_ResourceOfflineOD2CpuId", F_OFFLINE_2_CPU);
  if (!od || !cpu) return answer(TMS_BAD_ARGUMENT, F_OFFLINE_2_CPU);
  *cpu = 0;
  if (std::uint32_t e = checkTransaction(t)) return answer(e, F_OFFLINE_2_CPU);
  OD given = readOd(od);
  // A negative id would turn into a huge unsigned one, so it becomes 0 before the kind is asked.
  std::uint64_t candidate = given.objectId > 0 ? static_cast<std::uint64_t>(given.objectId) : 0;
  OD actual{};
  if (given.objectType != SRV_OD_TYPE_OFFLINE_RESOURCE || kindOf(candidate) != OK_CPU ||
      describe(t, candidate, OK_CPU, &actual))
    return answer(RES_NO_CPU, F_OFFLINE_2_CPU);
  // Needed before the comparison: describe fills in SRV_OD_TYPE_CPU, which would not match the
  // offline type required of the given descriptor.
  actual.objectType = SRV_OD_TYPE_OFFLINE_RESOURCE;
  if (!sameOd(actual, given)) return answer(RES_NO_CPU, F_OFFLINE_2_CPU);
  *cpu = candidate;
  return 0;
}

// Climbs with ctrlParent until there is no parent. An object without one is its own root with 0
// levels; a variable in a module inside another module gives the outer module and 2.
uint64_t srv_RootCtrlIdGet(uint16_t t, uint64_t object, uint64_t* root, uint64_t* levels, int32_t flags) {
  MORRIN_INJECT("srv_RootCtrlIdGet", F_ROOT_CTRL);
  (void)flags;
  if (!root) return answer(TMS_BAD_ARGUMENT, F_ROOT_CTRL);
  *root = 0;
  if (levels) *levels = 0;
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(t, object, &r); eid(e)) return e;
  if (!isCtrlObject(kindOf(object))) return answer(RES_WRONG_KIND, F_ROOT_CTRL);
  std::uint64_t at = object;
  int steps = 0;
  for (std::uint64_t up = ctrlParent(t, at); up; up = ctrlParent(t, at)) {
    // The 4097th step up is refused as an inconsistent database, with *root still 0.
    if (++steps > kMaxLevels) return answer(RES_DB_INCONSISTENT, F_ROOT_CTRL);
    at = up;
  }
  *root = at;
  if (levels) *levels = static_cast<std::uint64_t>(steps);
  return 0;
}

// Looks at the object itself first and then upwards, so the nearest tie that leads to a chart
// wins. tied receives the tied object, for instance a block, and chart the chart it stands in.
uint64_t srv_JixIdFromCtrlObjectIdGet(uint16_t t, uint64_t object, uint64_t* tied, uint64_t* chart) {
  MORRIN_INJECT("srv_JixIdFromCtrlObjectIdGet", F_JIX_FROM_CTRL);
  if (!chart) return answer(TMS_BAD_ARGUMENT, F_JIX_FROM_CTRL);
  *chart = 0;
  if (tied) *tied = 0;
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(t, object, &r); eid(e)) return e;
  if (!isCtrlObject(kindOf(object))) return answer(RES_WRONG_KIND, F_JIX_FROM_CTRL);
  int steps = 0;
  // Past the level limit the walk just ends and the answer is RES_NOT_FOUND, other than in
  // srv_RootCtrlIdGet.
  for (std::uint64_t at = object; at && steps <= kMaxLevels; at = ctrlParent(t, at), ++steps) {
    for (std::uint64_t child : childrenOf(t, LK_CTRL_TIE, at)) {
      if (std::uint64_t c = chartOfTied(t, child)) {
        if (tied) *tied = child;
        *chart = c;
        return 0;
      }
    }
  }
  return answer(RES_NOT_FOUND, F_JIX_FROM_CTRL);
}

// The index is the number in the key. The first link has index 0, the same value as after most
// failures, so callers have to go by the return value. With SRV_LINK_EXISTS the index is that of
// the link already there.
uint64_t srv_LinkAdd(uint16_t t, uint64_t object, uint64_t source, int32_t linkType, const OD* target, int32_t* index,
                     int32_t once) {
  MORRIN_INJECT("srv_LinkAdd", F_LINK_ADD);
  if (!target) return answer(TMS_BAD_ARGUMENT, F_LINK_ADD);
  if (index) *index = 0;
  // The new link goes after the last one; with once, a link of the same type
  // and descriptor answers SRV_LINK_EXISTS with its place instead.
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  char key[TMS_KEY_MAX + 1] = {};
  char last[TMS_KEY_MAX + 1] = {};
  std::uint64_t id = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t r = tms_KeyNext(t, mode, object, KK_HOST_LINK, "", cursor, key, &id);
    std::uint32_t e = eid(r);
    if (e == TMS_KEY_END) break;
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return r;
    std::memcpy(last, key, sizeof last);
    if (once) {
      std::uint8_t data[TMS_KEY_DATA] = {};
      if (std::uint64_t f = tms_KeyFind(t, object, KK_HOST_LINK, key, data, &id); eid(f)) return f;
      std::int32_t type = 0;
      std::memcpy(&type, data + kLinkTypeAt, sizeof type);
      if (type == linkType && std::memcmp(data, target, sizeof(OD)) == 0) {
        if (index) *index = static_cast<std::int32_t>(std::strtol(key, nullptr, 16));
        return answer(SRV_LINK_EXISTS, F_LINK_ADD);
      }
    }
    if (e == TMS_KEY_LAST) break;
  }
  // One past the last key still there: after 0, 1 and 2 the next is 3, which holds if 1 is
  // removed, but 2 is given again if 2 is removed. Without links it starts at 0.
  unsigned long next = last[0] ? std::strtoul(last, nullptr, 16) + 1 : 0;
  // The index goes out as a signed 32-bit integer, so a number above 0x7FFFFFFF is refused.
  if (next > 0x7FFFFFFFul) return answer(RES_INVALID_VALUE, F_LINK_ADD);
  // Eight digits with leading zeros keep the order of the texts equal to that of the numbers:
  // 0000000A follows 00000009.
  std::snprintf(key, sizeof key, "%08lX", next);
  std::uint8_t data[TMS_KEY_DATA] = {};
  std::memcpy(data, target, sizeof(OD));
  std::memcpy(data + kLinkTypeAt, &linkType, sizeof linkType);
  // Setting the key and writing its data belong together, so both run in a nested transaction that
  // is committed after the second.
  talvex::morrin::Nested n(t);
  if (n.begun()) return answer(n.begun(), F_LINK_ADD);
  if (std::uint64_t r = tms_KeySet(n.t(), object, KK_HOST_LINK, key, source ? source : object); eid(r)) return r;
  if (std::uint64_t r = tms_KeyUpdate(n.t(), object, KK_HOST_LINK, key, source ? source : object, data); eid(r))
    return r;
  if (std::uint32_t e = n.commit()) return answer(e, F_LINK_ADD);
  if (index) *index = static_cast<std::int32_t>(next);
  return 0;
}

// Deletes the first link with this type and descriptor and stops; an equal one added without once
// stays until another call. index receives the number of the deleted link.
uint64_t srv_LinkRemove(uint16_t t, uint64_t object, int32_t linkType, const OD* target, int32_t* index) {
  MORRIN_INJECT("srv_LinkRemove", F_LINK_REMOVE);
  if (!target) return answer(TMS_BAD_ARGUMENT, F_LINK_REMOVE);
  if (index) *index = 0;
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    char key[TMS_KEY_MAX + 1] = {};
    std::uint64_t id = 0;
    std::uint64_t r = tms_KeyNext(t, mode, object, KK_HOST_LINK, "", cursor, key, &id);
    std::uint32_t e = eid(r);
    if (e == TMS_KEY_END) break;
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return r;
    std::uint8_t data[TMS_KEY_DATA] = {};
    if (std::uint64_t f = tms_KeyFind(t, object, KK_HOST_LINK, key, data, &id); eid(f)) return f;
    std::int32_t type = 0;
    std::memcpy(&type, data + kLinkTypeAt, sizeof type);
    if (type == linkType && std::memcmp(data, target, sizeof(OD)) == 0) {
      if (std::uint64_t d = tms_KeyDelete(t, object, KK_HOST_LINK, key, id); eid(d)) return d;
      if (index) *index = static_cast<std::int32_t>(std::strtol(key, nullptr, 16));
      return 0;
    }
    if (e == TMS_KEY_LAST) break;
  }
  return answer(SRV_LINK_NONE, F_LINK_REMOVE);
}

// Steps through the matching links, one for a call. With three matches the calls answer 0, 0 and
// SRV_LINKS_ONE, which still delivers a link and says that no other follows; SRV_LINKS_NONE
// delivers none.
uint64_t srv_LinksGet(uint16_t t, int32_t mode, uint64_t object, int32_t linkType, int32_t targetType, void* cursor,
                      int32_t* linkTypeOut, int32_t* index, OD* target) {
  MORRIN_INJECT("srv_LinksGet", F_LINKS_GET);
  if (!cursor || !target || (mode != MODE_FIRST && mode != MODE_NEXT)) return answer(TMS_BAD_ARGUMENT, F_LINKS_GET);
  *target = OD{};
  if (linkTypeOut) *linkTypeOut = 0;
  if (index) *index = 0;
  Link link{};
  std::uint64_t failure = 0;
  std::uint32_t e = nextLink(t, mode, object, linkType, targetType, cursor, &link, &failure);
  if (e == TMS_KEY_END) return answer(SRV_LINKS_NONE, F_LINKS_GET);
  if (e) return failure;
  *target = link.target;
  if (linkTypeOut) *linkTypeOut = link.type;
  if (index) *index = link.index;
  // Look ahead on a copy of the cursor: is there another one?
  std::uint8_t ahead[TMS_KEY_CURSOR];
  // Looking ahead moves the cursor it is given; on the caller's own, the next call would miss a
  // link.
  std::memcpy(ahead, cursor, sizeof ahead);
  Link more{};
  e = nextLink(t, MODE_NEXT, object, linkType, targetType, ahead, &more, &failure);
  if (e == TMS_KEY_END) return answer(SRV_LINKS_ONE, F_LINKS_GET);
  if (e) return failure;
  return 0;
}

// The project is checked for its kind but does not enter the result, as the folder comes from
// rms_DataFolderGet alone. path must hold SRV_PROJECT_PATH_SIZE bytes.
uint64_t srv_ProjectPathGet(uint16_t t, uint64_t project, char* path) {
  MORRIN_INJECT("srv_ProjectPathGet", F_PROJECT_PATH);
  if (!path) return answer(TMS_BAD_ARGUMENT, F_PROJECT_PATH);
  path[0] = '\0';
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(t, project, &r); eid(e)) return e;
  if (kindOf(project) != OK_PROJECT) return answer(RES_NOT_PROJECT, F_PROJECT_PATH);
  char folder[SRV_PROJECT_PATH_SIZE];
  if (std::uint64_t e = rms_DataFolderGet(folder, sizeof folder); eid(e)) return e;
  std::memcpy(path, folder, std::strlen(folder) + 1);
  return 0;
}

// file receives the name without the folder, so a project "Plant" gives "Plant.tvp"; the folder
// serves just for the look at the disk.
uint64_t srv_ProjectFileGet(uint16_t t, uint64_t project, char* file) {
  MORRIN_INJECT("srv_ProjectFileGet", F_PROJECT_FILE);
  if (!file) return answer(TMS_BAD_ARGUMENT, F_PROJECT_FILE);
  file[0] = '\0';
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(t, project, &r); eid(e)) return e;
  if (kindOf(project) != OK_PROJECT) return answer(RES_NOT_PROJECT, F_PROJECT_FILE);
  std::uint32_t size = 0;
  if (std::uint64_t e = tms_ObjectSizeGet(project, &size); eid(e)) return e;
  // A record that ends before its name field does is refused, so the read below stays inside it.
  if (size < rec::project::name.end()) return answer(RES_DB_INCONSISTENT, F_PROJECT_FILE);
  char name[rec::project::name.width + 1];
  rec::project::name.get(r, name, sizeof name);
  std::string text = std::string(name) + ".tvp";
  char folder[SRV_PROJECT_PATH_SIZE];
  if (std::uint64_t e = rms_DataFolderGet(folder, sizeof folder); eid(e)) return e;
  std::memcpy(file, text.c_str(), text.size() + 1);  // at most 24 + 4 characters
  std::string full = std::string(folder) + "/" + text;
  // file is filled by now, so with SRV_PROJECT_NO_FILE the caller still has the name that was
  // looked for.
  return ::access(full.c_str(), F_OK) == 0 ? 0 : answer(SRV_PROJECT_NO_FILE, F_PROJECT_FILE);
}

}  // extern "C"
