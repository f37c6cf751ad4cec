// The project library in the host's automation model: the way from a CPU to
// its project's library and the walk over a library tree.
#include <bostrel.h>
#include <quassel/deleted.h>
#include <clemmit.h>
#include <morrin.h>
#include <morrin/control/library.h>
#include <morrin/client/ods.h>
#include <quassel.h>

#include <array>
#include <set>

#include <talvex/kinds.h>
#include <talvex/results.h>

namespace {

// Finds the library of a CPU's project by going from the CPU's descriptor to its host object,
// environment and plant, then scanning the plant's environments for a library with the wanted
// mark. A separate entry walks a library tree along its folder and module links and hands each
// object to a visitor. The module callback is such a visitor and gathers modules into an array of
// the caller. Failures come back as results built by answer, or as the server's own result passed
// on.
enum : std::int32_t { F_PROJECT_LIBRARY = 0xE0E00, F_THC_TRAVERSE };

std::uint64_t answer(std::uint32_t e, std::int32_t fid) {
  std::uint64_t r = 0;
  if (e) rms_ResultSet(e, 1, fid, &r);
  return r;
}

std::uint32_t eid(std::uint64_t r) { return static_cast<std::uint32_t>(r & 0xFFFFFFFFu); }

using Descriptor = std::array<std::int32_t, 6>;

Descriptor descriptorOf(AUTOBJECT o) {
  return {AUTGetObjectType(o), AUTGetObjectID(o), AUTGetUnitType(o), AUTGetUnitID(o), AUTGetEnvType(o),
          AUTGetEnvID(o)};
}

using Array = AutArray;
using Handle = AutHandle;

// The database object a library's root names, 0 when none.
std::uint64_t rootObject(std::uint16_t t, AUTOBJECT library) {
  Array roots;
  // Only the first root link counts. A library without one gives 0, which srv_ProjectLibraryGet
  // passes on with a success result.
  if (!roots.get() || AUTGetLinkedObjects(library, AUT_LINK_LIBRARY_ROOT, 0, roots.get()) != 0 ||
      AUTObjectArraySize(roots.get()) < 1)
    return 0;
  tagTOD od{};
  Descriptor d = descriptorOf(AUTObjectArrayGetAt(roots.get(), 0));
  od.objectType = d[0];
  od.objectId = d[1];
  od.unitType = d[2];
  od.unitId = d[3];
  od.environmentType = d[4];
  od.environmentId = d[5];
  std::uint64_t id = 0;
  if (eid(srv_OD_2_ObjectId(t, &od, &id))) return 0;
  return id;
}

std::uint32_t walk(std::uint16_t t, AUTOBJECT object, const void* value, void* state, SrvThcVisitor visitor,
                   std::set<Descriptor>* seen) {
  // Compares descriptors, not handles, because each look-up makes new handles for the same object.
  // An object reached by two links is visited once, and a cycle of links ends here.
  if (!seen->insert(descriptorOf(object)).second) return 0;
  if (visitor(t, object, value, state) != 0) return RES_CALLEE_FAILED;
  Array below;
  if (!below.get()) return RES_AUT_ARRAY_CREATE;
  // Each call appends to the array, so the children are walked in this order of link types.
  for (std::int32_t link : {AUT_LINK_LIBRARY_FOLDERS, AUT_LINK_SUB_FOLDERS, AUT_LINK_FOLDER_MODULES})
    if (AUTGetLinkedObjects(object, link, 0, below.get()) != 0) return RES_AUT_LINKS;
  for (std::int32_t i = 0, n = AUTObjectArraySize(below.get()); i < n; ++i)
    if (std::uint32_t e = walk(t, AUTObjectArrayGetAt(below.get(), i), value, state, visitor, seen)) return e;
  return 0;
}

}  // namespace

extern "C" {

uint64_t srv_ProjectLibraryGet(uint16_t t, int32_t selector, uint64_t cpu, uint64_t* library,
                               AUTOBJECT* libraryObject) {
  if (!library) return answer(TMS_BAD_ARGUMENT, F_PROJECT_LIBRARY);
  *library = 0;
  // Cleared before the look-ups, so a failure in them leaves 0 and null in the outputs.
  if (libraryObject) *libraryObject = nullptr;
  std::uint16_t kind = OK_NONE;
  if (eid(tms_LiveObjectTypeGet(cpu, &kind)) || kind != OK_CPU) return answer(RES_NOT_CPU, F_PROJECT_LIBRARY);
  std::int32_t set = 0;
  if (std::uint64_t r = srv_HostObjectSetGet(t, &set); eid(r)) return r;
  tagTOD od{};
  if (std::uint64_t r = srv_ObjectId_2_OD(t, cpu, &od); eid(r)) return r;
  Handle self(AUTOSGetObject(set, od.objectType, od.objectId, od.unitType, od.unitId, od.environmentType, od.environmentId));
  if (!self.get()) return answer(RES_AUT_NO_OBJECT, F_PROJECT_LIBRARY);
  Handle environment(AUTGetEnvObject(self.get()));
  if (!environment.get()) return answer(RES_AUT_NO_OBJECT, F_PROJECT_LIBRARY);
  std::int32_t status = -1;
  // AUTEnvGetPlant makes a plant for a mirrored project that has none, so this look-up can add to
  // the model. host_ProjectLibraryCreate relies on that when it searches for the plant afterwards.
  Handle plant(AUTEnvGetPlant(environment.get(), &status));
  if (status < 0 || !plant.get()) return answer(RES_AUT_NO_OBJECT, F_PROJECT_LIBRARY);
  Array environments;
  if (!environments.get() || AUTPlantGetEnvs(plant.get(), environments.get()) < 0)
    return answer(RES_AUT_NO_OBJECT, F_PROJECT_LIBRARY);
  for (std::int32_t i = 0, n = AUTObjectArraySize(environments.get()); i < n; ++i) {
    AUTOBJECT e = AUTObjectArrayGetAt(environments.get(), i);
    std::int32_t mark = 0;
    if (AUTGetObjectType(e) != AUT_TYPE_LIBRARY) continue;
    // A library without the attribute counts as mark 0: selector 1 finds the one
    // host_ProjectLibraryCreate marked, selector 0 the first unmarked one.
    if (AUTGetLongAttribute(e, AUT_ATTR_PROJECT_LIBRARY, &mark) != 0) mark = 0;
    if (mark != selector) continue;
    *library = rootObject(t, e);
    if (libraryObject) {
      // The array owns e, and AUTReleaseObject refuses an array's handles, so the caller gets a
      // separate handle to release.
      Descriptor d = descriptorOf(e);
      *libraryObject = AUTOSGetObject(set, d[0], d[1], d[2], d[3], d[4], d[5]);
    }
    return 0;
  }
  // Kept apart from the other errors because host_ProjectLibraryCreate goes on only with this one.
  return answer(SRV_NO_LIBRARY, F_PROJECT_LIBRARY);
}

uint64_t srv_ThcTraversInPreorder(uint16_t t, AUTOBJECT start, const void* value, void* state,
                                  SrvThcVisitor visitor) {
  if (!visitor) return answer(TMS_BAD_ARGUMENT, F_THC_TRAVERSE);
  if (AUTGetObjectType(start) == -1) return answer(RES_AUT_NO_OBJECT, F_THC_TRAVERSE);
  std::set<Descriptor> seen;
  return answer(walk(t, start, value, state, visitor, &seen), F_THC_TRAVERSE);
}

int32_t srv_CtrlModulesInLibraryGet_Callback(uint16_t t, AUTOBJECT object, const void* value, void* state) {
  (void)t, (void)value;
  auto* collect = static_cast<SrvCtrlModuleCollect*>(state);
  if (!collect) return -1;
  // Answering 0 for other types keeps the walk going; -1 would end it with RES_CALLEE_FAILED.
  if (AUTGetObjectType(object) != AUT_TYPE_LIBRARY_MODULE) return 0;
  return AUTObjectArrayAdd(collect->modules, object) == 0 ? 0 : -1;
}

}  // extern "C"
