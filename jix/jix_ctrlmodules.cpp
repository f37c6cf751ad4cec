// Control modules in the project library: the library's folders and control
// modules as the host's automation model holds them, with the records of the
// control modules in the database.
#include <talvex/jix_tools.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <bostrel.h>
#include <clemmit.h>
#include <dorvaun.h>
#include <morrin.h>
#include <morrin/control/library.h>
#include <morrin/client/ods.h>
#include <morrin/charts/projects.h>
#include <quassel.h>
#include <records/ctrl_module.h>
#include <records/ctrl_module_parent.h>

#include "gl_error.h"

namespace talvex::jix::ctrlmodules {
namespace {

// Lists the folders and control modules of a project library, and checks whether the library holds
// any control module. For a listing, collect gathers automation objects into an array by mode, and
// walk turns each into an element, adding database fields and a has-children mark. Automation
// calls work on a current object set, so both paths select it before touching an object. The
// exported functions begin and close a transaction themselves only when given TV_OWN_TRANSACTION;
// otherwise they work in the caller's and leave it open.
constexpr std::int32_t kGet = 0x113EC;
constexpr std::int32_t kCheck = 0x113ED;

constexpr std::int32_t kKindLibrary = 0;
constexpr std::int32_t kKindFolder = 1;
constexpr std::int32_t kKindModule = 2;
constexpr std::uint32_t kUnknownType = 65563;  // an object of a type the library does not hold

// A result word of one function id.
struct Word {
  // Stamped into the word on every set, so a result names the exported function even when a helper
  // produced it.
  std::int32_t fid;
  std::uint64_t w = 0;
  explicit Word(std::int32_t f, std::uint32_t code, std::uint16_t at) : fid(f) { set(code, at); }
  // Works on the word already in w and does not clear it first; callee depends on that to keep the
  // inner failure.
  std::uint64_t set(std::uint32_t code, std::uint16_t at) {
    rms_ResultSet(code, at, fid, &w);
    return w;
  }
  // A called function's failure: its word stays, the location is added.
  std::uint64_t callee(std::uint64_t r, std::uint16_t at) {
    // The assignment must come first: the set that follows then adds its code and location to the
    // called function's word instead of this object's old one.
    w = r;
    return set(RES_CALLEE_FAILED, at);
  }
};

using Array = AutArray;
using Handle = AutHandle;

// The object returned belongs to the caller, and the callers here wrap it in a Handle at once.
AUTOBJECT objectOf(const tagTOD& od) {
  return AUTGetObject(od.objectType, od.objectId, od.unitType, od.unitId, od.environmentType, od.environmentId);
}

// The reverse of objectOf. The descriptor holds plain ids only, so it stays usable after the
// object or the array it came from is released; check relies on this for the root.
tagTOD descriptorOf(AUTOBJECT o) {
  tagTOD od{};
  od.objectType = AUTGetObjectType(o);
  od.objectId = AUTGetObjectID(o);
  od.unitType = AUTGetUnitType(o);
  od.unitId = AUTGetUnitID(o);
  od.environmentType = AUTGetEnvType(o);
  od.environmentId = AUTGetEnvID(o);
  return od;
}

// Counts an id as failed only when its upper 16 bits are not zero: 0x10012 fails, 0x0012 passes.
// This is more lenient than failed, so check goes on after a low id.
bool classFailed(std::uint64_t r) { return (errorId(r) & 0xFFFF0000u) != 0; }

// Whether a library or folder has folders or control modules below it.
std::uint64_t hasChildren(std::int32_t fid, AUTOBJECT object, std::int32_t* has) {
  Word w(fid, RES_OK, 0);
  *has = 0;
  // Declared here so that the array is released on every return below.
  Array below;
  if (!below.get()) return w.set(RES_AUT_ARRAY_CREATE, 10);
  std::int32_t type = AUTGetObjectType(object);
  std::int32_t answer = 0;
  if (type == AUT_TYPE_LIBRARY) {
    answer = AUTGetLinkedObjects(object, AUT_LINK_LIBRARY_FOLDERS, AUT_TYPE_LIBRARY_FOLDER, below.get());
  } else if (type == AUT_TYPE_LIBRARY_FOLDER) {
    // One entry is enough for the answer, so modules are asked for only when there are no
    // subfolders. A -1 from the first call skips the second and is reported below.
    answer = AUTGetLinkedObjects(object, AUT_LINK_SUB_FOLDERS, AUT_TYPE_LIBRARY_FOLDER, below.get());
    if (answer != -1 && AUTObjectArraySize(below.get()) == 0)
      answer = AUTGetLinkedObjects(object, AUT_LINK_FOLDER_MODULES, AUT_TYPE_LIBRARY_MODULE, below.get());
  } else {
    // Any other type, such as a control module, has nothing below it: the answer is 0 and no
    // error.
    return w.w;
  }
  if (answer == -1) return w.set(RES_AUT_LINKS, 20);
  *has = AUTObjectArraySize(below.get()) > 0 ? 1 : 0;
  return w.w;
}

// Fills the database part of a control module's element; skip is set for a
// module of a sub-kind the library does not list.
std::uint64_t moduleFields(Word& w, std::uint16_t t, AUTOBJECT object, CtrlModuleInfo* e, bool* skip) {
  // Goes from the automation object to its database id, checks kind and size, and only then reads
  // fields. e must arrive zeroed, since several exits leave the remaining fields untouched.
  tagTOD od = descriptorOf(object);
  std::uint64_t id = 0;
  if (std::uint64_t r = srv_OD_2_ObjectId(t, &od, &id); failed(r)) return w.callee(r, 190);
  e->objectId = id;
  // A module without a database object is still listed, with objectId 0 and empty database fields.
  if (!id) return 0;
  namespace cm = rec::ctrl_module;
  // Only a control module's record is read as one.
  std::uint16_t kind = 0;
  if (std::uint64_t r = tms_ObjectTypeGet(id, &kind); failed(r)) return w.callee(r, 200);
  if (kind != cm::kKind) return w.set(RES_WRONG_KIND, 200);
  const void* record = nullptr;
  std::uint32_t size = 0;
  if (std::uint64_t r = tms_ObjectRead(t, id, &record); failed(r)) return w.callee(r, 200);
  // The size is compared before any field is read, because the field offsets are only valid in a
  // record of at least kSize bytes.
  if (failed(tms_ObjectSizeGet(id, &size)) || size < cm::kSize) return w.set(RES_DB_INCONSISTENT, 200);
  std::uint8_t sub = cm::subKind.get(record);
  // Sub-kinds 1 to 4 are left out of the list; 0 and anything from 5 up are kept.
  if (sub >= 1 && sub <= 4) {
    *skip = true;
    return 0;
  }
  e->moduleByteA = cm::standardFunction.get(record);
  e->moduleByteB = cm::byteB.get(record);
  e->moduleByteC = cm::byteC.get(record);
  std::memcpy(e->moduleText, static_cast<const char*>(record) + cm::functionName.off, sizeof e->moduleText);
  std::uint64_t parent = 0;
  std::uint64_t r = tms_PcLinkParentGet(t, LK_CTRL_NAME_OWNER, id, &parent);
  // Having no owner is normal: parentText stays empty and the module is listed.
  if (errorId(r) == TMS_NO_PARENT) return 0;
  if (failed(r)) return w.callee(r, 202);
  namespace pr = rec::ctrl_module_parent;
  const void* above = nullptr;
  if (std::uint64_t rr = tms_ObjectRead(t, parent, &above); failed(rr)) return w.callee(rr, 201);
  // Only the part up to the end of the text has to be there, so the parent's record may be shorter
  // than its full layout.
  if (failed(tms_ObjectSizeGet(parent, &size)) || size < pr::text.end()) return w.set(RES_DB_INCONSISTENT, 201);
  std::memcpy(e->parentText, static_cast<const char*>(above) + pr::text.off, sizeof e->parentText);
  return 0;
}

// The objects to report, collected into found by mode.
std::uint64_t collect(Word& w, std::uint16_t t, const CtrlModuleInfo& start, std::int32_t mode, AUTOBJARRAY found) {
  // Mode 0 starts from the database id in start.objectId and needs no automation object; the other
  // modes find theirs through start.od.
  Handle object(mode != 0 ? objectOf(start.od) : nullptr);
  if (mode != 0 && !object.get()) return w.set(RES_AUT_NO_OBJECT, 60);
  // Mode 0 yields the library itself, mode 1 the direct children of the start, mode 2 the modules
  // at any depth below it. Another mode collects nothing, so the listing ends empty with RES_OK.
  if (mode == 0) {
    std::uint64_t cpu = 0, library = 0;
    AUTOBJECT libraryObject = nullptr;
    if (std::uint64_t r = srv_RelatedCpuIdGet(t, start.objectId, &cpu); failed(r)) return w.callee(r, 70);
    if (std::uint64_t r = srv_ProjectLibraryGet(t, 1, cpu, &library, &libraryObject); failed(r))
      return w.callee(r, 80);
    // Takes charge of the object handed out by the server call, so it is released even when the
    // add fails.
    Handle held(libraryObject);
    if (AUTObjectArrayAdd(found, libraryObject) != 0) return w.set(RES_AUT_FAILED, 90);
  } else if (mode == 1) {
    if (start.kind == kKindLibrary) {
      if (AUTGetLinkedObjects(object.get(), AUT_LINK_LIBRARY_FOLDERS, AUT_TYPE_LIBRARY_FOLDER, found) == -1)
        return w.set(RES_AUT_LINKS, 100);
    } else if (start.kind == kKindFolder) {
      // Both calls fill the same array, subfolders first and then modules. A start that is itself
      // a module matches neither branch and yields nothing.
      if (AUTGetLinkedObjects(object.get(), AUT_LINK_SUB_FOLDERS, AUT_TYPE_LIBRARY_FOLDER, found) != 0)
        return w.set(RES_AUT_LINKS, 110);
      if (AUTGetLinkedObjects(object.get(), AUT_LINK_FOLDER_MODULES, AUT_TYPE_LIBRARY_MODULE, found) != 0)
        return w.set(RES_AUT_LINKS, 120);
    }
  } else if (mode == 2) {
    // The traversal begins at folders: a library contributes each of its top folders, a folder
    // only itself. With a module as the start the array stays empty and so does the result.
    Array starts;
    if (!starts.get()) return w.set(RES_AUT_ARRAY_CREATE, 130);
    if (start.kind == kKindLibrary) {
      if (AUTGetLinkedObjects(object.get(), AUT_LINK_LIBRARY_FOLDERS, AUT_TYPE_LIBRARY_FOLDER, starts.get()) != 0)
        return w.set(RES_AUT_LINKS, 130);
    } else if (start.kind == kKindFolder) {
      if (AUTObjectArrayAdd(starts.get(), object.get()) != 0) return w.set(RES_AUT_FAILED, 140);
    }
    for (std::int32_t i = 0, n = AUTObjectArraySize(starts.get()); i < n; ++i) {
      unsigned char value[SRV_THC_VALUE_SIZE] = {};
      // Value and state are fresh for each start, but every state points to the same found array,
      // so the modules of all starts add up there.
      SrvCtrlModuleCollect state{0, 0, found, 0, 0};
      std::uint64_t r = srv_ThcTraversInPreorder(t, AUTObjectArrayGetAt(starts.get(), i), value, &state,
                                                 srv_CtrlModulesInLibraryGet_Callback);
      if (failed(r)) return w.callee(r, 150);
    }
  }
  return 0;
}

// Turns the library objects of the start and mode into the caller's elements.
std::uint64_t walk(std::uint16_t t, const CtrlModuleInfo& start, std::int32_t mode, AUTOBJARRAY found,
                   CtrlModuleVector* out) {
  // Emptied first, so elements of an earlier call never mix with the new ones. A failure halfway
  // leaves those added so far in out.
  out->Clear();
  Word w(kGet, RES_OK, 30);
  std::int32_t set = 0;
  if (std::uint64_t r = srv_HostObjectSetGet(t, &set); failed(r)) return w.callee(r, 40);
  // Must come before collect, whose automation calls depend on the selected set.
  if (AUTSetCurrentObjectSet(set) == -1) return w.set(RES_AUT_FAILED, 50);
  if (std::uint64_t r = collect(w, t, start, mode, found); failed(r)) return r;
  for (std::int32_t i = 0, n = AUTObjectArraySize(found); i < n; ++i) {
    AUTOBJECT object = AUTObjectArrayGetAt(found, i);
    if (!object) return w.set(RES_AUT_FAILED, 160);
    CBstr name, attribute;
    if (AUTGetName(object, name) != 0) return w.set(RES_AUT_FAILED, 170);
    if (AUTGetStringAttribute(object, AUT_ATTR_LIBRARY_TEXT, attribute) != 0) return w.set(RES_AUT_FAILED, 180);
    CtrlModuleInfo e;
    // The zeroing is needed by moduleFields, which leaves fields unset on its early exits, and by
    // the text copies below.
    std::memset(&e, 0, sizeof e);
    e.od = descriptorOf(object);
    // One byte less than the field is offered, so the last zero from the memset stays as
    // terminator.
    name.CopyTo(e.name, sizeof e.name - 1);
    attribute.CopyTo(e.attribute, sizeof e.attribute - 1);
    std::int32_t type = AUTGetObjectType(object);
    if (type == AUT_TYPE_LIBRARY) {
      e.kind = kKindLibrary;
    } else if (type == AUT_TYPE_LIBRARY_FOLDER) {
      e.kind = kKindFolder;
    } else if (type == AUT_TYPE_LIBRARY_MODULE) {
      e.kind = kKindModule;
      bool skip = false;
      if (std::uint64_t r = moduleFields(w, t, object, &e, &skip); failed(r)) return r;
      // Nothing is added for a skipped module, so the list can be shorter than found.
      if (skip) continue;
    } else {
      // An unexpected type ends the whole listing with an error instead of being passed over.
      return w.set(kUnknownType, 205);
    }
    if (std::uint64_t r = hasChildren(kGet, object, &e.hasChildren); failed(r)) return w.callee(r, 210);
    out->Add(e);
  }
  return w.set(RES_OK, 30);
}

// Whether the library of the object's project holds a control module.
std::uint64_t check(std::uint16_t t, std::uint64_t object, std::int32_t* found) {
  // Goes from the object to its CPU, environment and plant, finds the project library there, and
  // looks for one control module key below its root. Each missing stage ends with RES_OK and found
  // left at 0; only failing calls give an error.
  Word w(kCheck, RES_OK, 0);
  std::int32_t set = 0;
  if (std::uint64_t r = srv_HostObjectSetGet(t, &set); failed(r)) return w.callee(r, 5);
  if (AUTSetCurrentObjectSet(set) < 0) return w.set(RES_AUT_OBJECT_SET, 6);
  std::uint64_t cpu = 0;
  if (std::uint64_t r = srv_RelatedCpuIdGet(t, object, &cpu); classFailed(r)) return w.callee(r, 10);
  tagTOD od{};
  if (std::uint64_t r = srv_ObjectId_2_OD(t, cpu, &od); classFailed(r)) return w.callee(r, 20);
  Handle self(objectOf(od));
  if (!self.get()) return w.set(RES_AUT_NO_OBJECT, 30);
  Handle environment(AUTGetEnvObject(self.get()));
  if (!environment.get()) return w.set(RES_AUT_NO_OBJECT, 40);
  std::int32_t status = 0;
  Handle plant(AUTEnvGetPlant(environment.get(), &status));
  // A negative status is an error, while no plant with a good status simply means there is no
  // library to search.
  if (status < 0) return w.set(RES_AUT_NO_PLANT, 50);
  if (!plant.get()) return w.set(RES_OK, 60);
  // The project library and the first object below its root link.
  tagTOD root{};
  bool hasRoot = false;
  {
    // The inner block releases both arrays before the database part starts. library is borrowed
    // from environments and must not be used after it; only the copied root descriptor leaves the
    // block.
    Array environments;
    if (!environments.get()) return w.set(RES_AUT_ARRAY_CREATE, 70);
    AUTPlantGetEnvs(plant.get(), environments.get());
    AUTOBJECT library = nullptr;
    for (std::int32_t i = 0, n = AUTObjectArraySize(environments.get()); i < n && !library; ++i) {
      AUTOBJECT e = AUTObjectArrayGetAt(environments.get(), i);
      std::int32_t mark = 0;
      // Being a library is not enough: the attribute must be readable and equal 1. The loop stops
      // at the first match.
      if (AUTGetObjectType(e) == AUT_TYPE_LIBRARY && AUTGetLongAttribute(e, AUT_ATTR_PROJECT_LIBRARY, &mark) == 0 &&
          mark == 1)
        library = e;
    }
    if (!library) return w.set(RES_OK, 70);
    Array roots;
    if (!roots.get()) return w.set(RES_AUT_ARRAY_CREATE, 80);
    AUTGetLinkedObjects(library, AUT_LINK_LIBRARY_ROOT, 0, roots.get());
    if (AUTObjectArraySize(roots.get()) > 0) {
      root = descriptorOf(AUTObjectArrayGetAt(roots.get(), 0));
      hasRoot = true;
    }
  }
  if (!hasRoot) return w.set(RES_OK, 80);
  std::uint64_t rootId = 0, replication = 0;
  if (std::uint64_t r = srv_OD_2_ObjectId(t, &root, &rootId); failed(r)) return w.callee(r, 90);
  std::uint64_t r = srv_ReplicationIdGet(t, rootId, &replication);
  // This one failure is let through to the zero check below, where a replication id of 0 is
  // answered as nothing found.
  if (failed(r) && errorId(r) != SRV_NO_GLOBAL_RESOURCE_2) return w.callee(r, 100);
  if (replication == 0) return w.set(RES_OK, 110);
  unsigned char cursor[TMS_KEY_CURSOR] = {};
  std::uint64_t module = 0;
  // A single step is enough, since the question is only whether any key exists; the module's id is
  // not passed on.
  r = tms_KeyNext(t, MODE_FIRST, replication, KK_CTRL_MODULE, "", cursor, nullptr, &module);
  std::uint32_t e = errorId(r);
  // Both ids deliver a key, the second one being the only or last entry. TMS_KEY_END means there
  // was none.
  if (e == 0 || e == TMS_KEY_LAST) {
    *found = 1;
    return w.set(RES_OK, 120);
  }
  if (e == TMS_KEY_END) return w.set(RES_OK, 130);
  return w.callee(r, 140);
}

}  // namespace

extern "C" {

TALVEX_API TvResult jix_CtrlModulesInLibraryGet(CtrlModuleInfo start, int32_t mode, CtrlModuleVector* out,
                                                TvTransaction t) {
  const talvex::Serial serial;
  Word result(kGet, RES_OK, 220);
  if (!out) return result.set(RES_INVALID_VALUE, 220);
  // Created before the transaction begins, so this early return has no transaction to close.
  AUTOBJARRAY found = AUTObjectArrayCreate();
  if (!found) return result.set(RES_AUT_ARRAY_CREATE, 230);
  std::uint16_t h = t;
  bool own = t == TV_OWN_TRANSACTION;
  std::uint64_t r = own ? srv_TransactionBegin(TV_OWN_TRANSACTION, TM_READ, &h) : 0;
  if (failed(r)) {
    result.callee(r, 240);
  } else {
    std::uint64_t walked = walk(h, start, mode, found, out);
    if (failed(walked)) {
      result.callee(walked, 250);
      // Only a transaction begun here is aborted; the caller's stays open for the caller to
      // decide. If the abort fails too, its word replaces that of the walk.
      if (own && failed(r = abortSurely(Via::Server, h))) result.callee(r, 270);
    } else {
      result.w = walked;
      if (own && failed(r = srv_TransactionCommit(h, 0))) {
        // The abort's own answer is ignored so that the commit's failure is the one reported.
        abortSurely(Via::Server, h);
        result.callee(r, 260);
      }
    }
  }
  // All paths above meet here, including a failed begin, so the array is deleted exactly once. A
  // failing delete is written over the result even after a good walk.
  if (AUTObjectArrayDelete(found) != 0) result.set(RES_AUT_ARRAY_DELETE, 280);
  return result.w;
}

TALVEX_API TvResult jix_CtrlModulesInLibraryCheck(TvObjectId object, int32_t* found, TvTransaction t) {
  const talvex::Serial serial;
  // Lets the caller pass null for found when only the result word matters, so check can write
  // without testing.
  std::int32_t local = 0;
  if (!found) found = &local;
  *found = 0;
  Word result(kCheck, RES_OK, 0);
  std::uint16_t h = t;
  bool own = t == TV_OWN_TRANSACTION;
  if (own) {
    if (std::uint64_t r = srv_TransactionBegin(TV_OWN_TRANSACTION, TM_READ, &h); failed(r))
      return result.callee(r, 150);
  }
  std::uint64_t checked = check(h, object, found);
  if (failed(checked)) {
    result.callee(checked, 160);
    if (std::uint64_t r = own ? abortSurely(Via::Server, h) : 0; failed(r)) result.callee(r, 180);
    return result.w;
  }
  // The word of check is handed on with its location, which tells the outcomes apart: 120 for a
  // module found, 130 for a library without one.
  result.w = checked;
  if (std::uint64_t r = own ? srv_TransactionCommit(h, 0) : 0; failed(r)) {
    abortSurely(Via::Server, h);
    result.callee(r, 170);
  }
  return result.w;
}

}  // extern "C"

}  // namespace talvex::jix::ctrlmodules
