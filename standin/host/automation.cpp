// The host's automation object model: object sets holding objects named by
// their descriptors, with names, attributes and typed links; handles and
// arrays of handles that callers hold and release.
#include <bostrel.h>
#include <clemmit.h>
#include <morrin.h>
#include <morrin/charts/charts.h>
#include <morrin/control/library.h>
#include <morrin/charts/eleset.h>
#include <morrin/client/ods.h>
#include <morrin/client/selection.h>
#include <quassel.h>
#include <quassel/deleted.h>

#include <talvex/host.h>
#include <talvex/kinds.h>
#include <talvex/results.h>
#include <talvex/modes.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "../common/inject.h"
#include "quassel/control.h"
#include "automation_control.h"
#include "records/cpu.h"

namespace {

using Descriptor = std::array<std::int32_t, 6>;  // type, id, unit type, unit id, environment type, environment id

struct Link {
  std::int32_t type;
  Descriptor to;
};

struct Object {
  std::string name;
  bool created = false;  // made by AUTCreateObject below parent
  // An object of the chart database the host holds because its plant
  // database holds every such object: it lasts while the database object
  // (of that id and kind) lives.
  std::uint64_t mirrors = 0;
  std::uint16_t mirroredKind = 0;
  std::array<std::int32_t, 6> parent{};
  std::map<std::int32_t, std::int32_t> numbers;
  std::map<std::int32_t, std::string> texts;
  std::vector<Link> links;
};

struct ObjectSet {
  std::map<Descriptor, Object> objects;
};

}  // namespace

// A handle: the object set and the descriptor of its object.
struct AutObject {
  std::int32_t set;
  Descriptor od;
};
struct AutObjectArray {
  std::vector<AutObject*> items;
};

namespace {

struct Model {
  std::map<std::int32_t, ObjectSet> sets;
  std::int32_t current = 1;
  std::int32_t nextId = 0x10000;  // ids of the objects the host creates itself
  std::unordered_set<AutObject*> handles;         // handed to callers
  std::unordered_set<AutObject*> arrayHandles;    // held by arrays
  std::unordered_set<AutObjectArray*> arrays;
  talvex::standin::FailureInjector injector;
  Model() { sets[1]; }
};

// Never destroyed: callers may release handles while the process ends.
Model& model() {
  static Model* m = new Model;
  return *m;
}

bool failing(const char* fn) { return model().injector.hit(fn) != 0; }

// The object of a descriptor the model holds (null: none).
Object* held(std::int32_t set, const Descriptor& od) {
  auto s = model().sets.find(set);
  if (s == model().sets.end()) return nullptr;
  auto o = s->second.objects.find(od);
  return o == s->second.objects.end() ? nullptr : &o->second;
}

std::uint16_t liveKind(std::uint64_t id) {
  std::uint16_t kind = OK_NONE;
  if (!id || rms_ErrorIdGet(tms_LiveObjectTypeGet(id, &kind))) return OK_NONE;
  return kind;
}

// Runs a look-up of the chart database in a read transaction: nested in the
// newest open one (the caller's, whose changes it sees), else a top-level
// one. False when no transaction could be begun.
template <typename LookUp>
bool inReadTransaction(LookUp lookUp) {
  std::uint16_t outer = quassel_ctl_NewestOpenTransaction();
  std::uint16_t t = 0;
  // A light reader's transaction takes light readers only.
  if (rms_ErrorIdGet(tms_TransactionBegin(outer ? outer : 0xFFFF, TM_READ, &t)) &&
      rms_ErrorIdGet(tms_TransactionBegin(outer ? outer : 0xFFFF, TM_READ_LIGHT, &t)))
    return false;
  lookUp(t);
  tms_TransactionAbort(t);
  return true;
}

// The live database object a descriptor of the server's object set names
// (0: none).
std::uint64_t databaseObject(std::int32_t set, const Descriptor& od) {
  std::uint64_t id = 0;
  inReadTransaction([&](std::uint16_t t) {
    std::int32_t serverSet = 0;
    if (rms_ErrorIdGet(srv_HostObjectSetGet(t, &serverSet)) || serverSet != set) return;
    OD d{od[0], od[1], od[2], od[3], od[4], od[5]};
    if (rms_ErrorIdGet(srv_OD_2_ObjectId(t, &d, &id))) id = 0;
  });
  return liveKind(id) == OK_NONE ? 0 : id;
}

// The object of a descriptor: one the model holds, else the database object
// it names, which the model then holds as its mirror. A mirror whose database
// object is gone is forgotten.
Object* find(std::int32_t set, const Descriptor& od) {
  if (Object* o = held(set, od)) {
    if (!o->mirrors || liveKind(o->mirrors) == o->mirroredKind) return o;
    model().sets[set].objects.erase(od);
  }
  std::uint64_t id = databaseObject(set, od);
  if (!id) return nullptr;
  Object& o = model().sets[set].objects[od];
  o.mirrors = id;
  o.mirroredKind = liveKind(id);
  return &o;
}

// The handle's object, or null for a handle that is not live.
Object* resolve(const AutObject* h) {
  auto& m = model();
  auto* mh = const_cast<AutObject*>(h);
  if (!h || (!m.handles.count(mh) && !m.arrayHandles.count(mh))) return nullptr;
  return find(h->set, h->od);
}

AutObject* newHandle(std::int32_t set, const Descriptor& od, bool forArray) {
  auto* h = new AutObject{set, od};
  (forArray ? model().arrayHandles : model().handles).insert(h);
  return h;
}

AUTOBJECT getIn(std::int32_t set, const Descriptor& od) {
  if (!find(set, od)) return nullptr;
  return newHandle(set, od, false);
}

std::int32_t field(AUTOBJECT object, int index) {
  if (!resolve(object)) return -1;
  return object->od[static_cast<std::size_t>(index)];
}

bool isEnvironment(const Descriptor& od) { return od[0] == od[4] && od[1] == od[5]; }

std::int32_t copyText(const std::string& text, char* buffer, std::int32_t size) {
  if (!buffer || size <= 0 || text.size() + 1 > static_cast<std::size_t>(size)) return -1;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<std::int32_t>(text.size());
}

void releaseArrayItems(AutObjectArray* a) {
  for (AutObject* h : a->items) {
    model().arrayHandles.erase(h);
    delete h;
  }
  a->items.clear();
}

bool liveArray(AUTOBJARRAY a) { return a && model().arrays.count(a); }

}  // namespace

extern "C" {

// ---- object sets and objects ----------------------------------------------------

int32_t AUTSetCurrentObjectSet(int32_t objectSet) {
  if (failing("AUTSetCurrentObjectSet") || !model().sets.count(objectSet)) return -1;
  model().current = objectSet;
  return 0;
}
int32_t AUTGetCurrentObjectSet(void) { return model().current; }

AUTOBJECT AUTGetObject(int32_t objectType, int32_t objectId, int32_t unitType, int32_t unitId, int32_t envType,
                       int32_t envId) {
  if (failing("AUTGetObject")) return nullptr;
  return getIn(model().current, {objectType, objectId, unitType, unitId, envType, envId});
}

AUTOBJECT AUTOSGetObject(int32_t objectSet, int32_t objectType, int32_t objectId, int32_t unitType, int32_t unitId,
                         int32_t envType, int32_t envId) {
  if (failing("AUTOSGetObject")) return nullptr;
  return getIn(objectSet, {objectType, objectId, unitType, unitId, envType, envId});
}

AUTOBJECT AUTCreateObject(int32_t objectType, AUTOBJECT parent) {
  Object* p = resolve(parent);
  if (failing("AUTCreateObject") || !p || objectType == 0) return nullptr;
  auto& m = model();
  std::int32_t id = m.nextId++;
  Descriptor od = {objectType, id, parent->od[2], parent->od[3], parent->od[4], parent->od[5]};
  if (objectType == AUT_TYPE_ENVIRONMENT) {
    od = {objectType, id, 0, 0, objectType, id};
  } else if (isEnvironment(parent->od)) {
    od[4] = parent->od[0];
    od[5] = parent->od[1];
  }
  Object& made = m.sets[parent->set].objects[od];  // inserting keeps p valid
  made.created = true;
  made.parent = parent->od;
  std::int32_t link = parent->od[0] == AUT_TYPE_PLANT && objectType == AUT_TYPE_ENVIRONMENT
                          ? AUT_LINK_PLANT_ENVIRONMENT
                          : AUT_LINK_CONTAINS;
  p->links.push_back({link, od});
  return newHandle(parent->set, od, false);
}

int32_t AUTReleaseObject(AUTOBJECT object) {
  auto& m = model();
  if (!object || !m.handles.erase(object)) return -1;
  delete object;
  return 0;
}

int32_t AUTGetObjectType(AUTOBJECT object) { return field(object, 0); }
int32_t AUTGetObjectID(AUTOBJECT object) { return field(object, 1); }
int32_t AUTGetUnitType(AUTOBJECT object) { return field(object, 2); }
int32_t AUTGetUnitID(AUTOBJECT object) { return field(object, 3); }
int32_t AUTGetEnvType(AUTOBJECT object) { return field(object, 4); }
int32_t AUTGetEnvID(AUTOBJECT object) { return field(object, 5); }

// ---- links -------------------------------------------------------------------------

int32_t AUTAddLink(AUTOBJECT from, int32_t linkType, AUTOBJECT to) {
  Object* f = resolve(from);
  if (failing("AUTAddLink") || !f || !resolve(to) || from->set != to->set) return -1;
  f->links.push_back({linkType, to->od});
  return 0;
}

int32_t AUTGetLinkedObjects(AUTOBJECT from, int32_t linkType, int32_t targetType, AUTOBJARRAY array) {
  Object* f = resolve(from);
  if (failing("AUTGetLinkedObjects") || !f || !liveArray(array)) return -1;
  for (const Link& l : f->links) {
    if ((linkType && l.type != linkType) || (targetType && l.to[0] != targetType)) continue;
    if (!find(from->set, l.to)) continue;  // the target is gone
    array->items.push_back(newHandle(from->set, l.to, true));
  }
  return 0;
}

// ---- names and attributes ------------------------------------------------------------

int32_t AUTSetName(AUTOBJECT object, const char* name) {
  Object* o = resolve(object);
  if (!o || !name) return -1;
  o->name = name;
  return 0;
}
int32_t AUTGetName(AUTOBJECT object, char* buffer, int32_t size) {
  Object* o = resolve(object);
  return o ? copyText(o->name, buffer, size) : -1;
}
int32_t AUTSetLongAttribute(AUTOBJECT object, int32_t attribute, int32_t value) {
  Object* o = resolve(object);
  if (!o) return -1;
  o->numbers[attribute] = value;
  return 0;
}
int32_t AUTGetLongAttribute(AUTOBJECT object, int32_t attribute, int32_t* value) {
  Object* o = resolve(object);
  if (!o || !value) return -1;
  auto it = o->numbers.find(attribute);
  if (it == o->numbers.end()) return -1;
  *value = it->second;
  return 0;
}
int32_t AUTSetStringAttribute(AUTOBJECT object, int32_t attribute, const char* value) {
  Object* o = resolve(object);
  if (!o || !value) return -1;
  o->texts[attribute] = value;
  return 0;
}
int32_t AUTGetStringAttribute(AUTOBJECT object, int32_t attribute, char* buffer, int32_t size) {
  Object* o = resolve(object);
  if (!o) return -1;
  auto it = o->texts.find(attribute);
  return it == o->texts.end() ? -1 : copyText(it->second, buffer, size);
}

// ---- environments and plants ------------------------------------------------------------

AUTOBJECT AUTGetEnvObject(AUTOBJECT object) {
  if (!resolve(object)) return nullptr;
  const Descriptor& od = object->od;
  return getIn(object->set, {od[4], od[5], 0, 0, od[4], od[5]});
}

AUTOBJECT AUTEnvGetPlant(AUTOBJECT environment, int32_t* status) {
  if (status) *status = -1;
  Object* e = resolve(environment);
  if (!e || !isEnvironment(environment->od)) return nullptr;
  auto& objects = model().sets[environment->set].objects;
  for (auto& [od, o] : objects) {
    if (od[0] != AUT_TYPE_PLANT) continue;
    for (const Link& l : o.links)
      if (l.type == AUT_LINK_PLANT_ENVIRONMENT && l.to == environment->od) {
        if (status) *status = 0;
        return newHandle(environment->set, od, false);
      }
  }
  if (!e->mirrors) return nullptr;
  // A project of the chart database lies in a plant of its own until the
  // host places it in another.
  Descriptor plant = {AUT_TYPE_PLANT, model().nextId++, 0, 0, 0, 0};
  objects[plant].links.push_back({AUT_LINK_PLANT_ENVIRONMENT, environment->od});
  if (status) *status = 0;
  return newHandle(environment->set, plant, false);
}

int32_t AUTPlantGetEnvs(AUTOBJECT plant, AUTOBJARRAY array) {
  if (!resolve(plant) || plant->od[0] != AUT_TYPE_PLANT) return -1;
  // Every environment the plant links to: projects and libraries alike.
  return AUTGetLinkedObjects(plant, AUT_LINK_PLANT_ENVIRONMENT, 0, array);
}

// ---- arrays ---------------------------------------------------------------------------------

AUTOBJARRAY AUTObjectArrayCreate(void) {
  if (failing("AUTObjectArrayCreate")) return nullptr;
  auto* a = new AutObjectArray;
  model().arrays.insert(a);
  return a;
}

int32_t AUTObjectArrayDelete(AUTOBJARRAY array) {
  if (failing("AUTObjectArrayDelete") || !liveArray(array)) return -1;
  releaseArrayItems(array);
  model().arrays.erase(array);
  delete array;
  return 0;
}

int32_t AUTObjectArrayAdd(AUTOBJARRAY array, AUTOBJECT object) {
  if (!liveArray(array) || !resolve(object)) return -1;
  array->items.push_back(newHandle(object->set, object->od, true));
  return 0;
}

int32_t AUTObjectArraySize(AUTOBJARRAY array) {
  return liveArray(array) ? static_cast<std::int32_t>(array->items.size()) : -1;
}

AUTOBJECT AUTObjectArrayGetAt(AUTOBJARRAY array, int32_t index) {
  if (!liveArray(array) || index < 0 || static_cast<std::size_t>(index) >= array->items.size()) return nullptr;
  return array->items[static_cast<std::size_t>(index)];
}

int32_t AUTObjectArrayRemoveAll(AUTOBJARRAY array) {
  if (!liveArray(array)) return -1;
  releaseArrayItems(array);
  return 0;
}

// ---- control ------------------------------------------------------------------------------

std::int32_t host_ctl_ObjectPut(std::int32_t objectSet, const std::int32_t od[6], const char* name) {
  if (objectSet <= 0 || !od) return -1;
  Descriptor d;
  std::memcpy(d.data(), od, sizeof(std::int32_t) * 6);
  Object& o = model().sets[objectSet].objects[d];
  o.mirrors = 0;  // the test's own object from now on
  if (name) o.name = name;
  return 0;
}
std::uint64_t host_ctl_LiveHandles(void) { return model().handles.size(); }
std::uint64_t host_ctl_LiveArrays(void) { return model().arrays.size(); }
void host_ctl_FailCall(const char* function, int nth) { model().injector.arm(function, nth, 1); }
void host_ctl_Reset(void) {
  model().injector.clear();
  model().current = 1;
}

}  // extern "C"

namespace {

// Tells the chart database server the parent of an object this model created.
std::int32_t parentOf(std::int32_t objectSet, const std::int32_t child[6], std::int32_t parent[6]) {
  Descriptor d;
  std::memcpy(d.data(), child, sizeof(std::int32_t) * 6);
  const Object* o = held(objectSet, d);
  if (!o || !o->created) return -1;
  std::memcpy(parent, o->parent.data(), sizeof(std::int32_t) * 6);
  return 0;
}

[[maybe_unused]] const bool registered = [] {
  srv_HostParentResolverSet(&parentOf);
  return true;
}();

}  // namespace

// ---- copies --------------------------------------------------------------------

extern "C" const int32_t* AUTCopyObject(AUTOBJECT object, int32_t mode, AUTOBJECT destination) {
  (void)mode;
  static std::array<std::int32_t, 7> made{};
  made.fill(0);
  if (failing("AUTCopyObject") || !resolve(object) || !resolve(destination)) return nullptr;
  std::uint16_t outer = quassel_ctl_NewestOpenTransaction();
  if (!outer) return nullptr;
  std::uint16_t t = 0;
  if (rms_ErrorIdGet(srv_TransactionBegin(outer, TM_WRITE, &t))) return nullptr;
  auto failed = [&] {
    srv_TransactionAbort(t);
    return nullptr;
  };
  const Descriptor& from = object->od;
  const Descriptor& to = destination->od;
  OD source{from[0], from[1], from[2], from[3], from[4], from[5]};
  OD folder{to[0], to[1], to[2], to[3], to[4], to[5]};
  std::uint64_t chart = 0, copy = 0;
  if (rms_ErrorIdGet(srv_OD_2_ObjectId(t, &source, &chart)) || !chart) return failed();
  if (rms_ErrorIdGet(srv_ChartCopyForHost(t, chart, &copy))) return failed();
  if (rms_ErrorIdGet(srv_ChartThcRelationAdd(t, copy, folder))) return failed();
  OD od{};
  if (rms_ErrorIdGet(srv_ObjectId_2_OD(t, copy, &od))) return failed();
  // The host objects of the copied objects are copied with them: name,
  // attributes and links.
  auto& objects = model().sets[object->set].objects;
  std::vector<std::pair<Descriptor, Object>> hostCopies;
  for (const auto& [d, o] : objects) {
    if (o.mirrors) continue;  // a copy's mirror is made when it is asked for
    OD original{d[0], d[1], d[2], d[3], d[4], d[5]};
    std::uint64_t id = 0, itsCopy = 0;
    std::uint32_t e = rms_ErrorIdGet(srv_OD_2_ObjectId(t, &original, &id));
    if (e == DOTS_NO_REPRESENTATIVE || (e == 0 && id == 0)) continue;  // no object of the chart database
    if (e) return failed();
    std::int32_t found = 0;
    e = rms_ErrorIdGet(srv_ObjectCopyLinkGet(t, id, &itsCopy, &found));
    if (e == RES_NO_ITEM || (e == 0 && !found)) continue;  // not copied
    if (e) return failed();
    OD copied{};
    if (rms_ErrorIdGet(srv_ObjectId_2_OD(t, itsCopy, &copied))) return failed();
    hostCopies.emplace_back(Descriptor{copied.objectType, copied.objectId, copied.unitType, copied.unitId,
                                  copied.environmentType, copied.environmentId},
                       o);
  }
  if (rms_ErrorIdGet(srv_TransactionCommit(t, 0))) return nullptr;
  Descriptor d = {od.objectType, od.objectId, od.unitType, od.unitId, od.environmentType, od.environmentId};
  objects[d];  // the host now holds the copy too
  for (auto& [copied, o] : hostCopies) objects[copied] = o;
  std::copy(d.begin(), d.end(), made.begin());
  return made.data();
}

// ---- the project library ---------------------------------------------------------

namespace {

enum : std::int32_t { F_PROJECT_LIBRARY_CREATE = 0xE0E10 };

std::uint64_t libraryAnswer(std::uint32_t e, std::uint64_t callee = 0) {
  std::uint64_t r = callee;
  if (e) rms_ResultSet(e, 1, F_PROJECT_LIBRARY_CREATE, &r);
  return r;
}

}  // namespace

extern "C" TvResult host_ProjectLibraryCreate(TvObjectId cpu) {
  std::uint16_t t = 0;
  if (std::uint64_t r = tms_TransactionBegin(0xFFFF, TM_WRITE, &t); rms_ErrorIdGet(r))
    return libraryAnswer(RES_CALLEE_FAILED, r);
  auto refuse = [&](std::uint32_t e, std::uint64_t callee = 0) {
    tms_TransactionAbort(t);
    return libraryAnswer(e, callee);
  };
  if (liveKind(cpu) != OK_CPU) return refuse(RES_NOT_CPU);
  // Only one project library in a project.
  std::uint64_t library = 0;
  std::uint64_t r = srv_ProjectLibraryGet(t, 1, cpu, &library, nullptr);
  if (rms_ErrorIdGet(r) == 0) return refuse(RES_EXISTS);
  if (rms_ErrorIdGet(r) != SRV_NO_LIBRARY) return refuse(RES_CALLEE_FAILED, r);
  std::int32_t set = 0;
  if (r = srv_HostObjectSetGet(t, &set); rms_ErrorIdGet(r)) return refuse(RES_CALLEE_FAILED, r);
  OD od{};
  if (r = srv_ObjectId_2_OD(t, cpu, &od); rms_ErrorIdGet(r)) return refuse(RES_CALLEE_FAILED, r);
  void* w = nullptr;
  if (r = tms_ObjectWrite(t, cpu, &w); rms_ErrorIdGet(r)) return refuse(RES_CALLEE_FAILED, r);
  talvex::rec::cpu::library.set(w, 1);
  // The plant that holds the CPU's project (srv_ProjectLibraryGet found it).
  Descriptor self = {od.objectType, od.objectId, od.unitType, od.unitId, od.environmentType, od.environmentId};
  Descriptor environment = {od.environmentType, od.environmentId, 0, 0, od.environmentType, od.environmentId};
  auto& objects = model().sets[set].objects;
  Descriptor plant{};
  for (auto& [d, o] : objects)
    if (d[0] == AUT_TYPE_PLANT)
      for (const Link& l : o.links)
        if (l.type == AUT_LINK_PLANT_ENVIRONMENT && l.to == environment) plant = d;
  if (plant[0] != AUT_TYPE_PLANT || !find(set, self)) return refuse(RES_AUT_NO_OBJECT);
  if (r = tms_TransactionCommit(t); rms_ErrorIdGet(r)) return libraryAnswer(RES_CALLEE_FAILED, r);
  std::int32_t id = model().nextId++;
  Descriptor made = {AUT_TYPE_LIBRARY, id, 0, 0, AUT_TYPE_LIBRARY, id};
  Object& o = objects[made];
  o.name = "Library";
  o.numbers[AUT_ATTR_PROJECT_LIBRARY] = 1;
  // Every object of a library carries its text; a new library's is empty.
  o.texts[AUT_ATTR_LIBRARY_TEXT] = "";
  o.links.push_back({AUT_LINK_LIBRARY_ROOT, self});
  objects[plant].links.push_back({AUT_LINK_PLANT_ENVIRONMENT, made});
  return 0;
}
