// The host's service interface: a registration count, working contexts on an
// object handle and a tree of service objects: one that tests describe
// (service_control.h), else the description of the chart the context is
// opened on. A reference names its service object by its number,
// kept in the bytes of the reference the client does not read.
#include <gistrel.h>
#include <nurvell.h>
#include <quassel.h>
#include <quassel/deleted.h>

#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../common/inject.h"
#include "quassel/control.h"
#include "records/chart.h"
#include "service_control.h"

namespace {

struct ServiceObject {
  std::string typeName;
  std::string specializedName;
  std::uint16_t tag = 0;
  std::uint64_t object = 0;
  std::unique_ptr<AiServiceAddress> address;  // tag 8: the reference points here
  std::vector<std::int32_t> children;
  std::vector<std::pair<std::string, std::string>> attributes;
};

struct Service {
  std::vector<ServiceObject> objects;  // the scripted tree
  std::int32_t root = -1;
  // The tree of each open context that describes a chart of the database
  // (no scripted tree): its root is object 0.
  std::map<std::uint32_t, std::vector<ServiceObject>> described;
  std::int32_t registrations = 0;
  std::set<std::uint32_t> contexts;
  std::uint32_t nextContext = 1;
  talvex::standin::FailureInjector injector;
};

Service& service() {
  static Service* s = new Service;  // never destroyed: references may outlive the process's statics
  return *s;
}

bool refused(const char* fn) { return service().injector.hit(fn) != 0; }

void copyText(char* to, std::size_t size, const std::string& text) {
  std::memset(to, 0, size);
  std::memcpy(to, text.data(), text.size() < size ? text.size() : size - 1);
}

// The objects a context's references name.
const std::vector<ServiceObject>& objectsOf(std::uint32_t handle) {
  auto d = service().described.find(handle);
  return d == service().described.end() ? service().objects : d->second;
}

AiServiceObjectRef referenceOf(const std::vector<ServiceObject>& objects, std::int32_t number) {
  AiServiceObjectRef r;
  std::memset(&r, 0, sizeof r);
  const ServiceObject& o = objects[static_cast<std::size_t>(number)];
  r.tag = o.tag;
  if (o.tag == AI_REF_TAG_OBJECT) r.value = o.object;
  if (o.tag == AI_REF_TAG_ADDRESS) r.value = reinterpret_cast<std::uintptr_t>(o.address.get());
  std::int32_t stored = number + 1;
  std::memcpy(r.rest, &stored, sizeof stored);
  return r;
}

// The service object a reference of a live context names, or null.
const ServiceObject* objectOf(std::uint32_t handle, const AiServiceObjectRef* r) {
  if (!r || !service().contexts.count(handle)) return nullptr;
  std::int32_t stored = 0;
  std::memcpy(&stored, r->rest, sizeof stored);
  const std::vector<ServiceObject>& objects = objectsOf(handle);
  if (stored < 1 || static_cast<std::size_t>(stored) > objects.size()) return nullptr;
  return &objects[static_cast<std::size_t>(stored - 1)];
}

// Hands out count elements of size bytes in the service's memory.
bool handOut(AiArrayHead* head, const void* elements, std::size_t size, std::size_t count) {
  head->data = nullptr;
  head->capacity = 0;
  head->count = 0;
  if (count == 0) return true;
  void* block = AI_MemoryAllocate(size * count);
  if (!block) return false;
  std::memcpy(block, elements, size * count);
  head->data = block;
  head->capacity = static_cast<std::int32_t>(count);
  head->count = static_cast<std::int32_t>(count);
  return true;
}

// A chart's name from its record ("" when it cannot be read).
std::string chartName(std::uint16_t t, std::uint64_t chart) {
  const void* r = nullptr;
  std::uint32_t size = 0;
  if (rms_ErrorIdGet(tms_ObjectSizeGet(chart, &size)) || size < talvex::rec::chart::kSize ||
      rms_ErrorIdGet(tms_ObjectRead(t, chart, &r)))
    return "";
  char name[64] = {};
  talvex::rec::chart::name.get(r, name, sizeof name);
  return name;
}

// Adds a chart as a control module below parent (-1: the root) and the charts
// nested in it below that; false when the database cannot be read.
bool describeModule(std::uint16_t t, std::uint64_t chart, std::int32_t parent, std::vector<ServiceObject>* tree,
                    int depth) {
  if (depth > 64) return false;  // a loop in the hierarchy
  ServiceObject o;
  o.typeName = "PlantHierarchyFolder";
  o.specializedName = "ControlModule";
  o.tag = AI_REF_TAG_OBJECT;
  o.object = chart;
  o.attributes.emplace_back("Name", chartName(t, chart));
  tree->push_back(std::move(o));
  auto number = static_cast<std::int32_t>(tree->size() - 1);
  if (parent >= 0) (*tree)[static_cast<std::size_t>(parent)].children.push_back(number);
  std::vector<std::uint64_t> below;
  std::uint32_t e = tmsChildren(t, LK_HIERARCHY, chart, &below);
  if (e && e != RES_NOT_FOUND) return false;
  for (std::uint64_t child : below) {
    std::uint16_t kind = OK_NONE;
    if (rms_ErrorIdGet(tms_LiveObjectTypeGet(child, &kind)) || kind != OK_CHART) continue;
    if (!describeModule(t, child, number, tree, depth + 1)) return false;
  }
  return true;
}

// The service's description of a chart of the database as the plant
// hierarchy holds it: the chart is a control module, and so is each chart
// nested in it, below it. False for an object that is no live chart or a
// database that cannot be read; read in the newest open transaction (the
// caller's), whose changes it sees.
bool describeChart(std::uint64_t chart, std::vector<ServiceObject>* tree) {
  std::uint16_t kind = OK_NONE;
  if (!chart || rms_ErrorIdGet(tms_LiveObjectTypeGet(chart, &kind)) || kind != OK_CHART) return false;
  std::uint16_t outer = quassel_ctl_NewestOpenTransaction();
  std::uint16_t t = 0;
  if (rms_ErrorIdGet(tms_TransactionBegin(outer ? outer : 0xFFFF, TM_READ, &t)) &&
      rms_ErrorIdGet(tms_TransactionBegin(outer ? outer : 0xFFFF, TM_READ_LIGHT, &t)))
    return false;
  bool described = describeModule(t, chart, -1, tree, 0);
  tms_TransactionAbort(t);
  return described;
}

}  // namespace

extern "C" {

void host_ctl_ServiceReset(void) {
  Service& s = service();
  s.objects.clear();
  s.root = -1;
  s.registrations = 0;
  s.contexts.clear();
  s.described.clear();
  s.injector.clear();
}

std::int32_t host_ctl_ServiceObjectAdd(std::int32_t parent, const char* typeName, const char* specializedName,
                                       std::uint16_t tag, std::uint64_t object, const AiServiceAddress* address) {
  Service& s = service();
  ServiceObject o;
  o.typeName = typeName ? typeName : "";
  o.specializedName = specializedName ? specializedName : "";
  o.tag = tag;
  o.object = object;
  if (tag == AI_REF_TAG_ADDRESS && address) o.address = std::make_unique<AiServiceAddress>(*address);
  s.objects.push_back(std::move(o));
  auto number = static_cast<std::int32_t>(s.objects.size() - 1);
  if (parent < 0) s.root = number;
  else s.objects[static_cast<std::size_t>(parent)].children.push_back(number);
  return number;
}

void host_ctl_ServiceAttributeAdd(std::int32_t number, const char* name, const char* value) {
  Service& s = service();
  if (number < 0 || static_cast<std::size_t>(number) >= s.objects.size()) return;
  s.objects[static_cast<std::size_t>(number)].attributes.emplace_back(name ? name : "", value ? value : "");
}

void host_ctl_ServiceRefuse(const char* function, int nth) { service().injector.arm(function, nth, 1); }
std::int32_t host_ctl_ServiceRegistrations(void) { return service().registrations; }
std::int32_t host_ctl_ServiceOpenContexts(void) { return static_cast<std::int32_t>(service().contexts.size()); }

int32_t AI_RegisterService(int32_t language) {
  (void)language;
  if (refused("AI_RegisterService")) return -1;
  ++service().registrations;
  return 0;
}

int32_t AI_UnRegisterService(void) {
  if (refused("AI_UnRegisterService") || service().registrations == 0) return -1;
  --service().registrations;
  return 0;
}

int32_t AI_ObjectHandle2ObjectReferenceService(const AiObjectHandle* handle, void* reference, int32_t flags) {
  (void)flags;
  if (refused("AI_ObjectHandle2ObjectReferenceService") || !handle || !reference || handle->object == 0) return -1;
  std::memset(reference, 0, AI_WORKING_CONTEXT_REF_SIZE);
  std::memcpy(reference, &handle->object, sizeof handle->object);
  std::memcpy(static_cast<char*>(reference) + 8, &handle->kind, sizeof handle->kind);
  return 0;
}

int32_t AI_OpenAutomationWorkingContextService(const void* reference, int32_t mode, const AiServiceClient* client,
                                               int32_t flags, AiServiceObjectRef* root, uint32_t* handle,
                                               int32_t reserved) {
  (void)mode;
  (void)flags;
  (void)reserved;
  if (refused("AI_OpenAutomationWorkingContextService") || !reference || !client || !root || !handle) return -1;
  Service& s = service();
  if (s.registrations == 0) return -1;
  if (s.root >= 0) {
    *handle = s.nextContext++;
    s.contexts.insert(*handle);
    *root = referenceOf(s.objects, s.root);
    return 0;
  }
  // The chart the reference names, described from the database.
  std::uint64_t chart = 0;
  std::memcpy(&chart, reference, sizeof chart);
  std::vector<ServiceObject> tree;
  if (!describeChart(chart, &tree)) return -1;
  *handle = s.nextContext++;
  s.contexts.insert(*handle);
  *root = referenceOf(tree, 0);
  s.described[*handle] = std::move(tree);
  return 0;
}

int32_t AI_CloseAutomationWorkingContextService(uint32_t handle, int32_t flags) {
  (void)flags;
  if (refused("AI_CloseAutomationWorkingContextService")) return -1;
  service().described.erase(handle);
  return service().contexts.erase(handle) ? 0 : -1;
}

int32_t AI_GetTypeNameService(void* context, uint32_t handle, const AiServiceObjectRef* object, char* name,
                              uint8_t flag) {
  (void)flag;
  const ServiceObject* o = objectOf(handle, object);
  if (refused("AI_GetTypeNameService") || !context || !o || !name) return -1;
  copyText(name, AI_TYPE_NAME_SIZE, o->typeName);
  return 0;
}

int32_t AI_GetSpecializedTypeNameService(void* context, uint32_t handle, const AiServiceObjectRef* object,
                                         char* name, uint8_t flag) {
  (void)flag;
  const ServiceObject* o = objectOf(handle, object);
  if (refused("AI_GetSpecializedTypeNameService") || !context || !o || !name) return -1;
  copyText(name, AI_TYPE_NAME_SIZE, o->specializedName);
  return 0;
}

int32_t AI_GetChildObjectsService(void* context, uint32_t handle, const AiServiceObjectRef* object,
                                  AiArrayHead* children, uint8_t flag) {
  (void)flag;
  const ServiceObject* o = objectOf(handle, object);
  if (refused("AI_GetChildObjectsService") || !context || !o || !children) return -1;
  std::vector<AiServiceObjectRef> refs;
  for (std::int32_t c : o->children) refs.push_back(referenceOf(objectsOf(handle), c));
  return handOut(children, refs.data(), sizeof(AiServiceObjectRef), refs.size()) ? 0 : -1;
}

int32_t AI_GetAttributesService(void* context, uint32_t handle, const AiServiceObjectRef* object,
                                AiArrayHead* attributes, uint8_t flag) {
  (void)flag;
  const ServiceObject* o = objectOf(handle, object);
  if (refused("AI_GetAttributesService") || !context || !o || !attributes) return -1;
  std::vector<AiServiceAttribute> list(o->attributes.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    copyText(list[i].name, sizeof list[i].name, o->attributes[i].first);
    copyText(list[i].value, sizeof list[i].value, o->attributes[i].second);
  }
  return handOut(attributes, list.data(), sizeof(AiServiceAttribute), list.size()) ? 0 : -1;
}

}  // extern "C"
