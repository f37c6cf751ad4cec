// Identifier conversions: surrogates, host object descriptors (OD, tagTOD),
// existence checks, and an object's project, controller resource, document and
// block type descriptors.
#include <talvex/gl.h>

#include <cstring>

#include <bostrel.h>
#include <clemmit.h>
#include <morrin.h>
#include <quassel.h>
#include <quassel/deleted.h>

#include "gl_error.h"
#include "record_read.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/chart.h"

namespace talvex::gl::conversions {
namespace {

// The gl_ and gld_ forms of a conversion share one function id and differ in the access mode they
// pass. F_OD_TO_ID also serves the forms that deliver an element type.
enum : std::int32_t {
  F_ID_TO_SURROGATE = 0x313EC,
  F_SURROGATE_TO_ID = 0x313ED,
  F_ID_TO_OD = 0x31388,
  F_OD_TO_ID = 0x31392,
  F_OD_CHECK = 0x313BA,
  F_ID_CHECK = 0x313CE,
  F_CHART_OF_CTRL = 0x313CF,
  F_OFFLINE_OD = 0x30163,
  F_OFFLINE_OD_TO_CPU = 0x3015E,
  F_PROJECT_OD = 0x300CB,
  F_PROJECT_ID = 0x300CA,
  F_PROJECT_ID_V8_0 = 0x300CD,
  F_PROJECT_PATH = 0x300CC,
  F_DOCUMENT_OD_GET = 0x314B4,
  F_DOCUMENT_OD_SET = 0x314B5,
  F_BLOCK_TYPE_OD = 0x3139C,
};

constexpr std::uint16_t kCtrlSubObject = 111;        // a control object below a control variable
constexpr std::int32_t kHostLinkThcMembers = 0x1101086;  // Thc object -> the objects it holds
constexpr std::uint8_t kOperatorType = 1;

// Shared-declaration kinds: the declaration pool's folders, types and values.
bool isDeclaration(std::uint16_t kind, std::uint16_t last) { return kind >= OK_ENUM_TYPES_FOLDER && kind <= last; }

// A record of at least size bytes, or null (the failure's word in *failure).
const void* recordOrNull(std::uint16_t t, std::uint64_t id, std::size_t size, std::uint64_t* failure) {
  // Callers pass the end offset of the field they want as size, so a non-null pointer covers that
  // field. *failure is written on both outcomes and matters when null comes back.
  const void* r = nullptr;
  *failure = talvex::recordRead(t, id, 0, size, &r);
  return failed(*failure) ? nullptr : r;
}

// Covers the kinds that settle the element type by themselves. OK_CHART is not among them and
// comes out as OET_OTHER; gl_PrivOD2ObjectIdAndType replaces that answer with one taken from the
// chart's record.
OBJECT_ELE_TYPE elementTypeOfKind(std::uint16_t kind) {
  switch (kind) {
    case OK_HIER_NODE: return OET_HIER_NODE;
    case OK_AS_TASK: return OET_AS_TASK;
    case OK_GLOBAL_VAR: return OET_GLOBAL_VAR;
    case OK_BLOCK_TYPE: return OET_BLOCK_TYPE;
    case OK_BLOCK: return OET_BLOCK;
    case OK_PROC_GROUP: return OET_PROC_GROUP;
    case OK_PROJECT: return OET_PROJECT;
    case OK_CPU: return OET_CPU;
    case OK_JIX_BODY: return OET_JIX_CHART;
    case OK_SFC_BODY: return OET_SFC_CHART;
    case OK_HIER_ELEMENT: return OET_HIER_ELEMENT;
    case OK_FAMILY: return OET_FAMILY;
    case OK_PARA: return OET_PARA;
    case OK_STEP: return OET_STEP;
    case OK_TRANSITION: return OET_TRANSITION;
    default: return OET_OTHER;
  }
}

// ---- workers shared by the gl_ and gld_ forms ----------------------------------------

TvResult idToSurrogate(TvObjectId id, char* surrogate, std::int32_t mode, TvTransaction t) {
  Call c(F_ID_TO_SURROGATE, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  if (!surrogate) return c.fail(RES_INVALID_VALUE, 4);
  tms_ObjectIdToSurrogate(id, surrogate);
  return c.end(RES_OK, 5);
}

TvResult surrogateToId(TvObjectId context, const char* surrogate, TvObjectId* id, std::int32_t mode,
                       TvTransaction t) {
  Call c(F_SURROGATE_TO_ID, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  if (!surrogate || !id) return c.fail(RES_INVALID_VALUE, 4);
  std::uint16_t kind = kindOf(context);
  // A chart or CPU as context selects the CPU scope; a context of another kind, a block for
  // instance, selects the project scope. The context id itself is passed on unchanged in both
  // cases.
  std::int32_t scope = kind == OK_CHART || kind == OK_CPU ? TMS_SURROGATE_SCOPE_CPU : TMS_SURROGATE_SCOPE_PROJECT;
  if (std::uint64_t r = tms_SurrogateToObjectId(c.t(), surrogate, scope, context, id); failed(r))
    return c.callee(r, 2);
  return c.end(RES_OK, 3);
}

TvResult idToOd(TvObjectId id, OD* od, std::int32_t mode, TvTransaction t) {
  Call c(F_ID_TO_OD, t, mode, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = srv_ObjectId_2_OD(c.t(), id, od); failed(r)) return c.callee(r, 2);
  return c.end(RES_OK, 3);
}

TvResult odToId(const tagTOD& tod, TvObjectId* id, std::int32_t mode, TvTransaction t) {
  Call c(F_OD_TO_ID, t, mode, Via::Server);
  if (!c.begun()) return c.result();
  if (!id) return c.fail(RES_INVALID_VALUE, 4);
  // The server writes straight into the caller's id, which is why the null test has to come first.
  if (std::uint64_t r = srv_OD_2_ObjectId(c.t(), &tod, id); failed(r)) return c.callee(r, 2);
  return c.end(RES_OK, 3);
}

// The object and its element type; records under the conversion's function id.
TvResult gl_PrivOD2ObjectIdAndType(tagTOD tod, TvObjectId* id, OBJECT_ELE_TYPE* type, TvTransaction t) {
  std::uint64_t result = 0;
  // No Call is opened here. The transaction is used as the caller hands it in, and the result word
  // is carried through rms_ResultSet by hand, starting from a plain RES_OK at location 0.
  rms_ResultSet(RES_OK, 0, F_OD_TO_ID, &result);
  // Puts the callee's word into result before RES_CALLEE_FAILED is recorded over it, so
  // rms_ResultSet is handed the inner failure together with the new one.
  auto callee = [&](std::uint64_t r, std::uint16_t location) {
    result = r;
    rms_ResultSet(RES_CALLEE_FAILED, location, F_OD_TO_ID, &result);
    return result;
  };
  std::uint64_t object = 0;
  if (std::uint64_t r = srv_OD_2_ObjectId(t, &tod, &object); failed(r)) return callee(r, 2);
  // Delivered before the chart and type steps, so a failure at 10, 11 or 21 still leaves the
  // translated id with the caller.
  if (id) *id = object;
  std::uint16_t kind = kindOf(object);
  OBJECT_ELE_TYPE element = elementTypeOfKind(kind);
  // A chart's kind alone does not tell its language, so the record decides: chartKind 1 gives
  // OET_JIX_CHART, 2 gives OET_SFC_CHART, and a value such as 0 or 3 ends with RES_INVALID_VALUE
  // at 11.
  if (kind == OK_CHART) {
    std::uint64_t failure = 0;
    const void* chart = recordOrNull(t, object, rec::chart::chartKind.end(), &failure);
    if (!chart) return callee(failure, 10);
    std::uint8_t chartKind = rec::chart::chartKind.get(chart);
    if (chartKind != 1 && chartKind != 2) return rms_ResultSet(RES_INVALID_VALUE, 11, F_OD_TO_ID, &result);
    element = chartKind == 1 ? OET_JIX_CHART : OET_SFC_CHART;
  }
  // Tested last: a null type fails the call, but only after the id has gone out. Location 21 is
  // shared with success, so the error id tells the two apart.
  if (!type) return rms_ResultSet(RES_INVALID_VALUE, 21, F_OD_TO_ID, &result);
  *type = element;
  return rms_ResultSet(RES_OK, 21, F_OD_TO_ID, &result);
}

TvResult odToIdAndType(const tagTOD& tod, TvObjectId* id, OBJECT_ELE_TYPE* type, std::int32_t mode,
                       TvTransaction t) {
  Call c(F_OD_TO_ID, t, mode, Via::Server);
  if (!c.begun()) return c.result();
  // Stricter than the function called below, which accepts a null id; here both outputs are
  // required before any look-up starts.
  if (!id || !type) return c.fail(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = gl_PrivOD2ObjectIdAndType(tod, id, type, c.t()); failed(r)) return c.callee(r, 20);
  return c.ok();
}

// An existence check: the store's answers 0 and RES_NOT_FOUND are the result,
// committed; a deleted object is not found either; any other is a failure.
TvResult existence(Call& c, std::uint64_t object) {
  const void* record = nullptr;
  // The read is made for its answer alone; the record itself is not looked at.
  std::uint64_t r = tms_ObjectRead(c.t(), object, &record);
  std::uint32_t e = errorId(r);
  // The store has a separate answer for each sort of deleted object. They are folded into
  // RES_NOT_FOUND first, so that the test below sees one value for them all.
  if (isAnyOf(e, {TMS_OBJECT_DELETED, TMS_PARA_DELETED, TMS_TASK_DELETED, TMS_GLOBAL_VAR_DELETED, TMS_BLOCK_DELETED,
                  TMS_SCOPE_DELETED}))
    e = RES_NOT_FOUND;
  if (e == 0 || e == RES_NOT_FOUND) return c.end(e, 3);
  return c.callee(r, 4);
}

// The kind-1 representative (the project); 0x50046 is RES_WRONG_KIND.
TvResult projectStep(Call& c, std::uint64_t object, TvObjectId* project, std::uint16_t wrongKind,
                     std::uint16_t other) {
  // The answer goes to a local first, so *project keeps its old value when the step fails.
  std::uint64_t found = 0;
  std::uint64_t r = dots_RepresentativeIdGet2(c.t(), object, TMS_REPRESENTATIVE_PROJECT, &found);
  // Has to precede the general failure check, which would otherwise report a missing
  // representative as a callee failure instead of RES_WRONG_KIND.
  if (errorId(r) == DOTS_NO_REPRESENTATIVE) return c.fail(RES_WRONG_KIND, wrongKind);
  if (failed(r)) return c.callee(r, other);
  *project = found;
  // Success does not end the call: the caller still has to do that, and may take further steps
  // before it.
  return 0;
}

// The CPU through the object's program (kind-2 representative) and its
// replication.
TvResult cpuStep(Call& c, std::uint64_t* object, std::uint16_t wrongKind, std::uint16_t other,
                 std::uint16_t replication) {
  // object is both input and output. It enters as the object asked about and leaves as the CPU,
  // which callers then hand to projectStep; the two locations for the representative and the one
  // for the replication come from the caller.
  std::uint64_t program = 0;
  std::uint64_t r = dots_RepresentativeIdGet2(c.t(), *object, TMS_REPRESENTATIVE_PROGRAM, &program);
  if (errorId(r) == DOTS_NO_REPRESENTATIVE) return c.fail(RES_WRONG_KIND, wrongKind);
  if (failed(r)) return c.callee(r, other);
  if (std::uint64_t r2 = srv_ReplicationIdGet(c.t(), program, object); failed(r2)) return c.callee(r2, replication);
  return 0;
}

// Handles of the automation interface, released on every way out.
struct HostObject {
  // Owns the handle from the moment AUTGetObject's answer is stored in it; null means there is
  // nothing to release. It must not be copied, since both copies would release the same handle.
  AUTOBJECT h = nullptr;
  ~HostObject() {
    if (h) AUTReleaseObject(h);
  }
};
struct HostArray {
  // Owned in the same way as the host object's handle. Where both are local, the array is declared
  // second and therefore deleted first, while the host object is still held.
  AUTOBJARRAY a = nullptr;
  ~HostArray() {
    if (a) AUTObjectArrayDelete(a);
  }
};

// The project of a control object: through the host object its root control
// object is linked to, and the first object that host object holds. done gets
// true when the call has ended here (a failure, or no host link at all).
TvResult ctrlObjectProject(Call& c, std::uint64_t object, TvObjectId* project, bool* done) {
  *done = true;
  // done is true from the start, so each early return below counts as the end of the call without
  // having to say so; it turns false just before the final project step.
  std::int32_t objectSet = 0;
  if (std::uint64_t r = srv_HostObjectSetGet(c.t(), &objectSet); failed(r)) return c.callee(r, 21);
  if (objectSet == 0) return c.fail(RES_AUT_OBJECT_SET, 22);
  std::uint64_t root = 0;
  std::uint64_t levels = 0;
  // The host link hangs on the root control object, not on the object asked about, so the root has
  // to be found before the links are read.
  if (std::uint64_t r = srv_RootCtrlIdGet(c.t(), object, &root, &levels, 0); failed(r)) return c.callee(r, 23);
  std::uint8_t cursor[SRV_LINKS_CURSOR] = {};
  std::int32_t linkType = 0;
  std::int32_t index = 0;
  OD linked{};
  // Asks from the first link on with a zeroed cursor. The answer's error id carries how many links
  // there are, and linked is used only when there is exactly one.
  std::uint64_t r = srv_LinksGet(c.t(), MODE_FIRST, root, 0, TOD_TYPE_THC, cursor, &linkType, &index, &linked);
  switch (errorId(r)) {
    case SRV_LINKS_ONE: break;
    // Several host objects leave no way to choose between them, so the call fails rather than
    // taking the first.
    case SRV_LINKS_MANY: return c.fail(RES_INVALID_VALUE, 38);
    case SRV_LINKS_NONE: return c.end(RES_OK, 61);  // no host object: success, no project
    default: return c.callee(r, 39);
  }
  // The handle calls below name no object set themselves, so the server's set has to be made
  // current before them.
  if (AUTSetCurrentObjectSet(objectSet) < 0) return c.fail(RES_AUT_OBJECT_SET, 31);
  HostObject host;
  // The descriptor's six parts go in as type and id pairs: object, unit, environment. The
  // descriptor built further down from the first member follows the same order.
  host.h = AUTGetObject(linked.objectType, linked.objectId, linked.unitType, linked.unitId, linked.environmentType,
                        linked.environmentId);
  if (!host.h) return c.fail(RES_AUT_GET_OBJECT, 32);
  HostArray members;
  members.a = AUTObjectArrayCreate();
  if (!members.a) return c.fail(RES_AUT_ARRAY_CREATE, 33);
  if (AUTGetLinkedObjects(host.h, kHostLinkThcMembers, 0, members.a) < 0) return c.fail(RES_AUT_LINKS, 34);
  // The first member stands for the control object when there is one. A host object that holds
  // nothing falls back on the root control object, so both branches leave an id for the project
  // step.
  if (AUTObjectArraySize(members.a) >= 1) {
    AUTOBJECT first = AUTObjectArrayGetAt(members.a, 0);
    OD od{AUTGetObjectType(first), AUTGetObjectID(first), AUTGetUnitType(first),
          AUTGetUnitID(first),     AUTGetEnvType(first),  AUTGetEnvID(first)};
    // object is this function's own copy, so overwriting it with the translated member does not
    // reach the caller's id.
    if (std::uint64_t r2 = srv_OD_2_ObjectId(c.t(), &od, &object); failed(r2)) return c.callee(r2, 35);
  } else {
    object = root;
  }
  *done = false;
  // The call is still open here. If this step fails, the caller notices by the result, not by
  // done.
  return projectStep(c, object, project, 36, 37);
}

}  // namespace

extern "C" {

// ---- surrogates ----------------------------------------------------------------------

TALVEX_API TvResult gl_ObjectIdToSurrogate(TvObjectId id, char surrogate[GL_SURROGATE_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return idToSurrogate(id, surrogate, TM_READ, t);
}
TALVEX_API TvResult gld_ObjectIdToSurrogate(TvObjectId id, char surrogate[GL_SURROGATE_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  // Same worker as the gl_ form; only the mode differs, TM_READ_LIGHT in place of TM_READ. The
  // other gld_ forms here are paired in the same way.
  return idToSurrogate(id, surrogate, TM_READ_LIGHT, t);
}
TALVEX_API TvResult gl_SurrogateToObjectId(TvObjectId context, const char* surrogate, TvObjectId* id,
                                           TvTransaction t) {
  const talvex::Serial serial;
  return surrogateToId(context, surrogate, id, TM_READ, t);
}
TALVEX_API TvResult gld_SurrogateToObjectId(TvObjectId context, const char* surrogate, TvObjectId* id,
                                            TvTransaction t) {
  const talvex::Serial serial;
  return surrogateToId(context, surrogate, id, TM_READ_LIGHT, t);
}

// ---- descriptors ------------------------------------------------------------------------

TALVEX_API TvResult gl_ObjectId_2_OD(TvObjectId id, OD* od, TvTransaction t) { const talvex::Serial serial; return idToOd(id, od, TM_READ, t); }
TALVEX_API TvResult gld_ObjectId_2_OD(TvObjectId id, OD* od, TvTransaction t) {
  const talvex::Serial serial;
  return idToOd(id, od, TM_READ_LIGHT, t);
}
TALVEX_API TvResult gld_OD_2_ObjectId(tagTOD tod, TvObjectId* id, TvTransaction t) {
  const talvex::Serial serial;
  return odToId(tod, id, TM_READ_LIGHT, t);
}
TALVEX_API TvResult gld_OD_2_ObjectId2(tagTOD tod, TvObjectId* id, OBJECT_ELE_TYPE* type, TvTransaction t) {
  const talvex::Serial serial;
  return odToIdAndType(tod, id, type, TM_READ_LIGHT, t);
}

TALVEX_API TvResult gl_ODCheck(tagTOD tod, TvTransaction t) {
  Call c(F_OD_CHECK, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t object = 0;
  // A descriptor that cannot be translated is a callee failure at 2. RES_NOT_FOUND from the
  // existence check thus speaks of an object whose id was obtained.
  if (std::uint64_t r = srv_OD_2_ObjectId(c.t(), &tod, &object); failed(r)) return c.callee(r, 2);
  return existence(c, object);
}

TALVEX_API TvResult gl_ObjectIdCheck(TvObjectId id, TvTransaction t) {
  Call c(F_ID_CHECK, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  return existence(c, id);
}

TALVEX_API TvResult gl_ChartIdFromCtrlObjectIdGet(TvObjectId ctrlObject, TvObjectId* chart, TvTransaction t) {
  Call c(F_CHART_OF_CTRL, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!chart) return c.fail(RES_INVALID_VALUE, 10);
  // The server call delivers two ids. The first is needed only to satisfy it and is dropped; the
  // chart goes directly to the caller.
  std::uint64_t tied = 0;
  if (std::uint64_t r = srv_JixIdFromCtrlObjectIdGet(c.t(), ctrlObject, &tied, chart); failed(r))
    return c.callee(r, 11);
  return c.ok();
}

// ---- the controller's offline resource -----------------------------------------------------

TALVEX_API TvResult gl_ResourceOfflineODGet(TvObjectId id, OD* od, TvTransaction t) {
  Call c(F_OFFLINE_OD, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!od) return c.fail(RES_INVALID_VALUE, 7);
  // Cleared before the first look-up, so a failure on the way to the CPU leaves a zeroed
  // descriptor and not the caller's old one.
  if (od) *od = OD{};
  std::uint64_t object = id;
  std::uint16_t kind = kindOf(object);
  // A CPU is used as it is. Other objects go to their program and from there, by its replication,
  // to the CPU; a chart takes one step more, being replaced by its own replication before the
  // program is asked for.
  if (kind != OK_CPU) {
    if (kind == OK_CHART) {
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), id, &object); failed(r)) return c.callee(r, 2);
    }
    std::uint64_t program = 0;
    if (std::uint64_t r = dots_RepresentativeIdGet2(c.t(), object, TMS_REPRESENTATIVE_PROGRAM, &program); failed(r))
      return c.callee(r, 3);
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), program, &object); failed(r)) return c.callee(r, 4);
  }
  if (std::uint64_t r = srv_ODGet(c.t(), object, od); failed(r)) return c.callee(r, 5);
  return c.end(RES_OK, 6);
}

TALVEX_API TvResult gl_ResourceOfflineOD2CpuId(const OD* od, TvObjectId* cpu, TvTransaction t) {
  Call c(F_OFFLINE_OD_TO_CPU, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!od || !cpu) return c.fail(RES_INVALID_VALUE, 5);
  std::uint64_t r = srv_ResourceOfflineOD2CpuId(c.t(), od, cpu);
  if (errorId(r) == 0) return c.end(RES_OK, 2);
  // An offline resource without a CPU is an answer of its own: the call is ended with RES_NO_CPU
  // at 3, while other errors go out as callee failures at 4.
  if (errorId(r) == RES_NO_CPU) return c.end(RES_NO_CPU, 3);
  return c.callee(r, 4);
}

// ---- project identity ------------------------------------------------------------------------

TALVEX_API TvResult gl_ProjectODGet(TvObjectId id, OD* od, TvTransaction t) {
  Call c(F_PROJECT_OD, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  std::uint16_t kind = kindOf(id);
  // Collects the full descriptor, of which the caller gets only the environment pair, moved into
  // the object's place. With object 1/20, unit 7/30 and environment 8/40, *od becomes 8/40
  // followed by four zeros.
  OD local{};
  // The declaration pool and its kinds up to OK_UNIT are translated directly; the rest are first
  // taken to their related CPU, whose descriptor supplies the environment.
  if (kind == OK_GLOBAL_DECL_POOL || isDeclaration(kind, OK_UNIT)) {
    if (std::uint64_t r = srv_ObjectId_2_OD(c.t(), id, &local); failed(r)) return c.callee(r, 2);
  } else {
    std::uint64_t cpu = 0;
    if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), id, &cpu); failed(r)) return c.callee(r, 3);
    if (std::uint64_t r = srv_ObjectId_2_OD(c.t(), cpu, &local); failed(r)) return c.callee(r, 4);
  }
  // A null od is noticed only after the look-ups, so a bad id is reported first, at 2, 3 or 4.
  if (!od) return c.fail(RES_INVALID_VALUE, 5);
  *od = OD{local.environmentType, local.environmentId, 0, 0, 0, 0};
  return c.end(RES_OK, 5);
}

TALVEX_API TvResult gl_ProjectIdGetV8_0(TvObjectId id, TvObjectId* project, TvTransaction t) {
  Call c(F_PROJECT_ID_V8_0, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!project) return c.fail(RES_INVALID_VALUE, 61);
  std::uint16_t kind = kindOf(id);
  std::uint64_t object = id;
  // These kinds are given to the project step as they are; the last branch below has to find the
  // CPU first.
  if (kind == OK_CHART || kind == OK_PROJECT || kind == OK_CPU) {
    if (TvResult r = projectStep(c, object, project, 54, 55); failed(r)) return r;
  } else if (kind == OK_GLOBAL_DECL_POOL || isDeclaration(kind, OK_EQUIP_PROP_TYPE)) {
    // The global pool's objects stand for the project of the same name in
    // which "ES_GLOB" reads "ES_LOC".
    char path[2049] = {};
    if (std::uint64_t r = tms_ObjectPathGet(c.t(), object, path, sizeof path); failed(r)) return c.callee(r, 11);
    // The replacement is one character shorter than the text it replaces, so the path cannot
    // outgrow its buffer.
    rms_SubStringExchange(path, "ES_GLOB", "ES_LOC", 0);
    std::uint64_t found = 0;
    // Here the representative is asked for by path and not by id, because the exchanged path names
    // a different object from the one passed in.
    std::uint64_t r = dots_RepresentativeIdGet1(c.t(), path, TMS_REPRESENTATIVE_PROJECT, &found);
    if (errorId(r) == DOTS_NO_REPRESENTATIVE) return c.fail(RES_WRONG_KIND, 12);
    if (failed(r)) return c.callee(r, 13);
    *project = found;
  } else if (kind == OK_CTRL_MODULE || kind == OK_CTRL_VARIABLE || kind == kCtrlSubObject) {
    bool done = false;
    TvResult r = ctrlObjectProject(c, object, project, &done);
    // done has to be tested as well as failure: a control object without a host link has already
    // ended the call with success, and going on would end it a second time.
    if (done || failed(r)) return r;
  } else {
    // Replaces object by its CPU, so the project step that follows starts from the CPU and not
    // from the id passed in.
    if (TvResult r = cpuStep(c, &object, 51, 52, 53); failed(r)) return r;
    if (TvResult r = projectStep(c, object, project, 54, 55); failed(r)) return r;
  }
  return c.end(RES_OK, 61);
}

TALVEX_API TvResult gl_ProjectPathGet(TvObjectId project, char path[GL_PROJECT_PATH_SIZE], char file[GL_PROJECT_PATH_SIZE],
                                      TvTransaction t) {
  Call c(F_PROJECT_PATH, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!path || !file) return c.fail(RES_INVALID_VALUE, 10);
  // The path is written before the file is asked for, so a failure at 22 leaves path filled.
  if (std::uint64_t r = srv_ProjectPathGet(c.t(), project, path); failed(r)) return c.callee(r, 11);
  std::uint64_t r = srv_ProjectFileGet(c.t(), project, file);
  if (errorId(r) == SRV_PROJECT_NO_FILE) {
    c.record(RES_PROJECT_NO_FILE, 21);  // recorded, then success: the file text is the name it will have
  } else if (failed(r)) {
    return c.callee(r, 22);
  }
  return c.end(RES_OK, 31);
}

// ---- documents and block types --------------------------------------------------------------

TALVEX_API TvResult gl_DocumentODGet(TvObjectId id, OD* od, TvTransaction t) {
  Call c(F_DOCUMENT_OD_GET, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  // Cleared ahead of the kind test, so an unsupported kind leaves a zeroed descriptor. The
  // translation goes to a local, which keeps it zeroed on a failure there too.
  if (od) *od = OD{};
  std::uint16_t kind = kindOf(id);
  if (kind != OK_CHART && kind != OK_BLOCK_TYPE && kind != OK_BLOCK && kind != OK_CPU)
    return c.fail(RES_NOT_SUPPORTED, 3);
  OD local{};
  if (std::uint64_t r = srv_ObjectId_2_OD(c.t(), id, &local); failed(r)) return c.callee(r, 2);
  // A null od is reported last; an unsupported kind or a failed translation takes precedence over
  // it.
  if (!od) return c.fail(RES_INVALID_VALUE, 4);
  *od = local;
  return c.end(RES_OK, 4);
}

TALVEX_API TvResult gl_DocumentODSet(TvObjectId id, const OD* od, TvTransaction t) {
  const talvex::Serial serial;
  (void)id;
  (void)od;
  (void)t;
  std::uint64_t result = 0;
  rms_ResultSet(RES_OK, 0, F_DOCUMENT_OD_SET, &result);
  return rms_ResultSet(RES_OK, 9, F_DOCUMENT_OD_SET, &result);
}

TALVEX_API TvResult gl_BlockId_2_BlockTypeOD(TvObjectId block, tagTOD* tod, TvTransaction t) {
  Call c(F_BLOCK_TYPE_OD, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!tod) return c.fail(RES_INVALID_VALUE, 3);
  // Cleared before the kind test, so an object that is no block, or a type without a descriptor,
  // leaves zeros behind.
  std::memset(static_cast<void*>(tod), 0, sizeof(tagTOD));
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_WRONG_KIND, 2);
  std::uint64_t failure = 0;
  // Two records are read in turn, the block's for its type id and then the type's for its operator
  // flag. Separate locations, 11 and 12, tell which one failed.
  const void* b = recordOrNull(c.t(), block, rec::block::blockTypeId.end(), &failure);
  if (!b) return c.callee(failure, 11);
  std::uint64_t type = rec::block::blockTypeId.get(b);
  const void* bt = recordOrNull(c.t(), type, rec::block_type::operatorFlag.end(), &failure);
  if (!bt) return c.callee(failure, 12);
  // Operator types are turned away here with an error of their own, before the server is asked to
  // translate the type.
  if (rec::block_type::operatorFlag.get(bt) == kOperatorType) return c.fail(RES_BLOCK_TYPE_WITHOUT_OD, 13);
  if (std::uint64_t r = srv_ObjectId_2_OD(c.t(), type, tod); failed(r)) return c.callee(r, 21);
  return c.end(RES_OK, 31);
}

}  // extern "C"

}  // namespace talvex::gl::conversions

// ---- overloads -------------------------------------------------------------------------------

TALVEX_API TvResult gl_OD_2_ObjectId(tagTOD tod, TvObjectId* id, TvTransaction t) {
  // The two overloads stand outside the extern "C" block because C linkage allows only one
  // function of a given name.
  const talvex::Serial serial;
  return talvex::gl::conversions::odToId(tod, id, TM_READ, t);
}

TALVEX_API TvResult gl_OD_2_ObjectId(tagTOD tod, TvObjectId* id, OBJECT_ELE_TYPE* type, TvTransaction t) {
  const talvex::Serial serial;
  return talvex::gl::conversions::odToIdAndType(tod, id, type, TM_READ, t);
}

TALVEX_API TvResult gl_ProjectIdGet(TvObjectId id, TvObjectId& project, TvTransaction t) {
  using namespace talvex;
  using namespace talvex::gl::conversions;
  Call c(F_PROJECT_ID, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  std::uint16_t kind = kindOf(id);
  std::uint64_t object = id;
  // Unlike gl_ProjectIdGetV8_0, declarations go to the project step by their own id without a
  // change of path, and control objects get no branch of their own but take the way through the
  // CPU.
  bool direct = kind == OK_CHART || kind == OK_PROJECT || kind == OK_CPU || kind == OK_GLOBAL_DECL_POOL ||
                isDeclaration(kind, OK_EQUIP_PROP_TYPE);
  if (!direct)
    if (TvResult r = cpuStep(c, &object, 2, 3, 4); failed(r)) return r;
  // The caller's reference is assigned only after the last step has succeeded, so a failure leaves
  // it unchanged.
  TvObjectId found = 0;
  if (TvResult r = projectStep(c, object, &found, 5, 6); failed(r)) return r;
  project = found;
  return c.end(RES_OK, 7);
}
