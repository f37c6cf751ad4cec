// Equipment properties: the types of a project's declaration pool with their
// display names, data types and measurement units; the properties folders of
// plant objects (made through the host's automation object model) and their
// properties with types, values and names; look-ups, iterators and the number
// range of the types.
#include <cstring>

#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <bostrel.h>
#include <morrin.h>
#include <morrin/declarations/declarations.h>
#include <morrin/client/selection.h>
#include <morrin/core/versions.h>
#include <quassel.h>
#include <records/equip_prop.h>
#include <records/equip_prop_type.h>

#include "dl_string.h"
#include "gl_declarations_steps.h"
#include "gl_error.h"
#include "text_copy.h"

namespace talvex::gl::equipment {

namespace {

constexpr std::int32_t kTypesCreate = 0x30d20;
constexpr std::int32_t kTypeCreate = 0x30d21;
constexpr std::int32_t kPropsCreate = 0x30d22;
constexpr std::int32_t kPropCreate = 0x30d23;
constexpr std::int32_t kTypeGet = 0x30d4a;
constexpr std::int32_t kTypeDisplayGet = 0x30d48;
constexpr std::int32_t kTypeDisplaySet = 0x30d49;
constexpr std::int32_t kPropDisplayGet = 0x30d52;
constexpr std::int32_t kPropDisplaySet = 0x30d56;
constexpr std::int32_t kTypeDataTypeGet = 0x30d4c;
constexpr std::int32_t kTypeDataTypeSet = 0x30d4d;
constexpr std::int32_t kPropDataTypeGet = 0x30d53;
constexpr std::int32_t kTypeUnitGet = 0x30d4e;
constexpr std::int32_t kTypeUnitSet = 0x30d4f;
constexpr std::int32_t kPropUnitGet = 0x30d54;
constexpr std::int32_t kAssign = 0x30d5c;
constexpr std::int32_t kValueGet = 0x30d66;
constexpr std::int32_t kLocationValueGet = 0x30d67;
constexpr std::int32_t kValueSet = 0x30d68;
constexpr std::int32_t kTypesIdGet = 0x30d16;
constexpr std::int32_t kTypeIdGet = 0x30d17;
constexpr std::int32_t kTypesGet = 0x30d4b;
constexpr std::int32_t kPropsIdGet = 0x30d18;
constexpr std::int32_t kPropIdGet = 0x30d19;
constexpr std::int32_t kInstanceIdsGet = 0x30d1a;
constexpr std::int32_t kPropertiesGet = 0x30d70;
constexpr std::int32_t kRangeGet = 0x30d1b;
constexpr std::int32_t kRangeSet = 0x30d1c;
constexpr std::int32_t kNameGet = 0x30d55;
constexpr std::int32_t kNameGenerate = 0x30d57;

constexpr std::size_t kName = 24;  // names and display names
constexpr std::size_t kUnit = 16;    // measurement units
constexpr std::size_t kValue = 256;  // values
constexpr std::uint16_t kLateBegin = 5;  // where three of the exports record a failed begin

constexpr std::uint32_t kUnknownType = 24;         // a type name the server does not know
constexpr std::uint32_t kNoValue = SRV_EQUIP_NO_VALUE;
constexpr std::int32_t kRefusedCode = 8;           // no data type of an equipment property type

namespace et = rec::equip_prop_type;
namespace ep = rec::equip_prop;

bool isLocation(std::int32_t code) { return code >= 9 && code <= 16; }

// The readers clear their outputs at entry, before their transaction begins:
// a call refused at its begin leaves no earlier answer in them.
template <typename T>
void clearAtEntry(T* out) {
  if (out) *out = T{};
}
void clearAtEntry(char* text, std::size_t size) {
  if (text) std::memset(text, 0, size);
}

// Begins the call's work; a writer works in a transaction nested in the
// caller's, so that a failure after a first change leaves it as it was.
bool start(Call& c, std::uint16_t beginAt = 1) {
  if (!c.begun()) return false;
  if (std::uint64_t g = c.guard(); failed(g)) {
    c.callee(g, beginAt);
    return false;
  }
  return true;
}

// Sets the location mark of every property of a type (a walk over
// LK_EQUIP_PROP_TYPE); a failure is recorded at location.
TvResult marksSet(Call& c, std::uint64_t type, std::uint8_t mark, bool nextValue, std::uint16_t location) {
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t property = 0;
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_EQUIP_PROP_TYPE, type, cursor, &property);
    std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) return RES_OK;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, location);
    if (nextValue) {
      char value[kValue + 1] = {};
      if (std::uint64_t rr = srv_EquipPropLocationNextValueGet(c.t(), property, value); failed(rr))
        return c.callee(rr, location + 1);
      if (std::uint64_t rr = srv_EquipPropValueSet(c.t(), property, value, 0); failed(rr))
        return c.callee(rr, location + 2);
    }
    void* w = nullptr;
    if (std::uint64_t rr = tms_ObjectWrite(c.t(), property, &w); failed(rr)) return c.callee(rr, location + 3);
    if (!recordHolds(property, ep::location.end())) return c.fail(RES_DB_INCONSISTENT, location + 3);
    ep::location.set(w, mark);
    if (e == TMS_LINK_LAST) return RES_OK;
  }
}

// The type a property's reader names: the type of that name in the property's
// project, or (empty name) the property's own type. Failures at location
// (unknown name 24, no type 0x201FE) and location + 1 (the callee's).
TvResult typeFor(Call& c, std::uint64_t property, const char* name, std::uint64_t* type, std::uint16_t location) {
  *type = 0;
  if (name[0]) {
    std::uint64_t r = srv_EquipPropTypeIdGet(c.t(), name, property, type);
    if (errorId(r) == SRV_NOT_FOUND) return c.fail(kUnknownType, location);
    if (failed(r)) return c.callee(r, location + 1);
    return RES_OK;
  }
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_EQUIP_PROP_TYPE, property, type);
  if (errorId(r) == TMS_NO_PARENT) {
    *type = 0;
    return c.fail(RES_EQUIP_PROP_WITHOUT_TYPE, location);
  }
  if (failed(r)) return c.callee(r, location + 1);
  return RES_OK;
}

// The name of an object through the server, its first 24 characters into a
// cleared 25-byte buffer.
TvResult nameOf(Call& c, std::uint64_t object, char* name, std::uint16_t location) {
  char buffer[SRV_OBJECT_NAME_SIZE] = {};
  if (std::uint64_t r = srv_ObjectNameGet(c.t(), object, buffer); failed(r)) return c.callee(r, location);
  std::memset(name, 0, kName + 1);
  std::memcpy(name, buffer, strnlen(buffer, kName));
  return RES_OK;
}

using Creator = std::uint64_t (*)(std::uint16_t, std::uint64_t, std::uint64_t, std::uint64_t*);

TvResult create(std::int32_t fid, std::uint64_t parent, std::uint64_t* out, Creator creator, std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  if (std::uint64_t r = creator(c.t(), parent, 0, out); failed(r)) return c.callee(r, 3);
  return c.ok();
}

TvResult displayGet(std::int32_t fid, std::uint16_t kind, std::uint64_t object, char* text, std::uint16_t t) {
  clearAtEntry(text, kName + 1);
  Call c(fid, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!text) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(object) != kind) return c.fail(RES_WRONG_KIND, 3);
  char buffer[SRV_EQUIP_NAME_SIZE] = {};
  if (std::uint64_t r = srv_EquipPropTextGet(c.t(), object, buffer); failed(r)) return c.callee(r, 4);
  std::memcpy(text, buffer, strnlen(buffer, kName));
  return c.ok();
}

TvResult displaySet(std::int32_t fid, std::uint16_t kind, std::uint64_t object, const char* text, std::uint16_t t,
                    std::uint16_t beginAt) {
  Call c(fid, t, TM_WRITE, Via::Server, beginAt);
  if (!start(c, beginAt)) return c.result();
  if (!text) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(object) != kind) return c.fail(RES_WRONG_KIND, 3);
  char buffer[kName + 1];
  if (!copyFits(buffer, text)) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t r = srv_NameCheck(c.t(), buffer, kind, object, 0, 0, 0);
  if (isAnyOf(errorId(r), {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG})) return c.fail(errorId(r), 4);
  if (failed(r)) return c.callee(r, 6);
  if (std::uint64_t rr = srv_EquipPropTextUpdate(c.t(), object, buffer); failed(rr)) return c.callee(rr, 7);
  if (std::uint64_t rr = srv_TimestampUpdate(c.t(), object, 0, 0); failed(rr)) return c.callee(rr, 8);
  return c.ok();
}

TvResult assign(bool v7012, std::uint64_t property, const char* name, std::uint16_t t) {
  Call c(kAssign, t, TM_WRITE, Via::Server);
  if (!start(c)) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(property) != OK_EQUIP_PROP) return c.fail(RES_NOT_SUPPORTED, 3);
  char buffer[kName + 1];
  if (!copyFits(buffer, name)) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t type = 0;
  if (buffer[0]) {
    std::uint64_t r = srv_EquipPropTypeIdGet(c.t(), buffer, property, &type);
    if (errorId(r) == SRV_NOT_FOUND) return c.fail(kUnknownType, 4);
    if (failed(r)) return c.callee(r, 5);
    r = v7012 ? srv_EquipPropTypeOfEquipPropCheck_V7_0_12(c.t(), buffer, property)
              : srv_EquipPropTypeOfEquipPropCheck(c.t(), buffer, property);
    if (errorId(r) == SRV_NOT_FOUND) return c.fail(kUnknownType, 6);
    if (errorId(r) == SRV_EQUIP_TYPE_REFUSED) return c.fail(SRV_EQUIP_TYPE_REFUSED, 6);
    if (failed(r)) return c.callee(r, 7);
  }
  if (std::uint64_t r = srv_EquipPropToEquipPropTypeAssign(c.t(), property, type, 0); failed(r)) return c.callee(r, 8);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), property, 0, 0); failed(r)) return c.callee(r, 9);
  return c.ok();
}

// A handle of the host's object model, released on every way out.
struct HostHandle {
  AUTOBJECT h = nullptr;
  ~HostHandle() {
    if (h) AUTReleaseObject(h);
  }
};

struct TypesCursor {
  std::uint64_t pool = 0;
  std::uint8_t keys[TMS_KEY_CURSOR] = {};
};
alignas(8) thread_local TypesCursor g_typesCursor;
alignas(8) thread_local std::uint8_t g_instanceCursor[16] = {};
alignas(8) thread_local std::uint8_t g_propertiesCursor[16] = {};

}  // namespace

extern "C" {

// ---- Creation ---------------------------------------------------------------------

TALVEX_API TvResult gl_EquipPropTypesCreate(TvObjectId pool, TvObjectId* folder, TvTransaction t) {
  return create(kTypesCreate, pool, folder, srv_EquipPropTypesCreate, t);
}

TALVEX_API TvResult gl_EquipPropTypeCreate(TvObjectId folder, TvObjectId* type, TvTransaction t) {
  return create(kTypeCreate, folder, type, srv_EquipPropTypeCreate, t);
}

TALVEX_API TvResult gl_EquipPropCreate(TvObjectId folder, TvObjectId* property, TvTransaction t) {
  Call c(kPropCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!property) return c.fail(RES_INVALID_VALUE, 2);
  if (std::uint64_t r = srv_EquipPropCreate(c.t(), folder, 0, 0, 0, property, 0, 0); failed(r)) return c.callee(r, 3);
  return c.ok();
}

TALVEX_API TvResult gl_EquipPropsCreate(const OD* plant, TvObjectId* folder, TvTransaction t) {
  Call c(kPropsCreate, t, TM_WRITE, Via::Server);
  if (!start(c)) return c.result();
  if (!plant || !folder) return c.fail(RES_INVALID_VALUE, 2);
  std::int32_t set = 0;
  if (std::uint64_t r = srv_HostObjectSetGet(c.t(), &set); failed(r)) return c.callee(r, 3);
  if (AUTSetCurrentObjectSet(set) < 0) return c.fail(RES_AUT_OBJECT_SET, 4);
  HostHandle object;
  object.h = AUTGetObject(plant->objectType, plant->objectId, plant->unitType, plant->unitId, plant->environmentType,
                          plant->environmentId);
  if (!object.h) return c.fail(RES_AUT_GET_OBJECT, 5);
  if (AUTSetCurrentObjectSet(set) < 0) return c.fail(RES_AUT_OBJECT_SET, 6);
  HostHandle made;
  made.h = AUTCreateObject(SRV_OD_TYPE_EQUIP_PROPS_FOLDER, object.h);
  if (!made.h) return c.fail(RES_AUT_CREATE_OBJECT, 7);
  OD od{AUTGetObjectType(made.h), AUTGetObjectID(made.h), AUTGetUnitType(made.h),
        AUTGetUnitID(made.h),     AUTGetEnvType(made.h),  AUTGetEnvID(made.h)};
  if (std::uint64_t r = srv_OD_2_ObjectId(c.t(), &od, folder); failed(r)) {
    *folder = 0;
    return c.callee(r, 8);
  }
  return c.ok();
}

// ---- Types of properties, display names ---------------------------------------------

TALVEX_API TvResult gl_EquipPropTypeGet(TvObjectId property, TvObjectId* type, char typeName[GL_EQUIP_NAME_SIZE], TvTransaction t) {
  clearAtEntry(typeName, kName + 1);  // its name output only
  Call c(kTypeGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!type || !typeName) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(property) != OK_EQUIP_PROP) return c.fail(RES_WRONG_KIND, 3);
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_EQUIP_PROP_TYPE, property, type);
  if (errorId(r) == TMS_NO_PARENT) {
    *type = 0;
    return c.fail(RES_EQUIP_PROP_WITHOUT_TYPE, 4);
  }
  if (failed(r)) return c.callee(r, 5);
  if (TvResult rr = nameOf(c, *type, typeName, 6); failed(rr)) return rr;
  return c.ok();
}

TALVEX_API TvResult gl_EquipPropTypeDisplayNameGet(TvObjectId type, char displayName[GL_EQUIP_NAME_SIZE], TvTransaction t) {
  return displayGet(kTypeDisplayGet, OK_EQUIP_PROP_TYPE, type, displayName, t);
}

TALVEX_API TvResult gl_EquipPropTypeDisplayNameSet(TvObjectId type, const char* displayName, TvTransaction t) {
  return displaySet(kTypeDisplaySet, OK_EQUIP_PROP_TYPE, type, displayName, t, 1);
}

TALVEX_API TvResult gl_EquipPropDisplayNameGet(TvObjectId property, const char* unused, char displayName[GL_EQUIP_NAME_SIZE],
                                               TvTransaction t) {
  (void)unused;  // kept for the callers' form; it names nothing the reader needs
  return displayGet(kPropDisplayGet, OK_EQUIP_PROP, property, displayName, t);
}

TALVEX_API TvResult gl_EquipPropDisplayNameSet(TvObjectId property, const char* displayName, TvTransaction t) {
  return displaySet(kPropDisplaySet, OK_EQUIP_PROP, property, displayName, t, kLateBegin);
}

// ---- Data types and units -------------------------------------------------------------

TALVEX_API TvResult gl_EquipPropTypeDataTypeGet(TvObjectId type, int32_t* code, TvTransaction t) {
  clearAtEntry(code);
  Call c(kTypeDataTypeGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!code) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(type) != OK_EQUIP_PROP_TYPE) return c.fail(RES_NOT_SUPPORTED, 3);
  if (std::uint64_t r = srv_EquipPropDataTypeGet(c.t(), type, code); failed(r)) return c.callee(r, 4);
  return c.ok();
}

TALVEX_API TvResult gl_EquipPropTypeDataTypeSet(TvObjectId type, int32_t code, TvTransaction t) {
  Call c(kTypeDataTypeSet, t, TM_WRITE, Via::Server);
  if (!start(c)) return c.result();
  if (kindOf(type) != OK_EQUIP_PROP_TYPE) return c.fail(RES_NOT_SUPPORTED, 2);
  const void* r = nullptr;
  if (std::uint64_t rr = tms_ObjectRead(c.t(), type, &r); failed(rr)) return c.callee(rr, 3);
  if (!recordHolds(type, et::dataType.end())) return c.fail(RES_DB_INCONSISTENT, 3);
  std::int32_t old = et::dataType.get(r);
  if (code == kRefusedCode) return c.fail(RES_VALUE_DOES_NOT_FIT, 4);
  if (std::uint64_t rr = srv_EquipPropDataTypeSet(c.t(), type, code); failed(rr)) return c.callee(rr, 5);
  if (TvResult rr = marksSet(c, type, 0, false, 6); failed(rr)) return rr;
  if (isLocation(code))
    if (TvResult rr = marksSet(c, type, 1, !isLocation(old), 10); failed(rr)) return rr;
  if (std::uint64_t rr = srv_TimestampUpdate(c.t(), type, 0, 0); failed(rr)) return c.callee(rr, 14);
  return c.ok();
}

TALVEX_API TvResult gl_EquipPropDataTypeGet(TvObjectId object, const char* typeName, int32_t* code, TvTransaction t) {
  clearAtEntry(code);
  Call c(kPropDataTypeGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!code) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t type = object;
  std::uint16_t kind = kindOf(object);
  if (kind == OK_EQUIP_PROP) {
    char name[kName + 1];
    if (!typeName || !copyFits(name, typeName)) return c.fail(RES_INVALID_VALUE, 2);
    if (TvResult r = typeFor(c, object, name, &type, 4); failed(r)) return r;
  } else if (kind != OK_EQUIP_PROP_TYPE) {
    return c.fail(RES_NOT_SUPPORTED, 3);
  }
  if (std::uint64_t r = srv_EquipPropDataTypeGet(c.t(), type, code); failed(r)) return c.callee(r, 6);
  return c.ok();
}

TALVEX_API TvResult gl_EquipPropTypeMeasurementUnitGet(TvObjectId type, char unit[GL_EQUIP_UNIT_SIZE], TvTransaction t) {
  clearAtEntry(unit, kUnit + 1);
  Call c(kTypeUnitGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!unit) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(type) != OK_EQUIP_PROP_TYPE) return c.fail(RES_NOT_SUPPORTED, 3);
  if (std::uint64_t r = srv_EquipPropMeasurementUnitGet(c.t(), type, unit); failed(r)) return c.callee(r, 4);
  unit[kUnit] = '\0';
  return c.ok();
}

TALVEX_API TvResult gl_EquipPropTypeMeasurementUnitSet(TvObjectId type, const char* unit, TvTransaction t) {
  Call c(kTypeUnitSet, t, TM_WRITE, Via::Server);
  if (!start(c)) return c.result();
  if (!unit) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(type) != OK_EQUIP_PROP_TYPE) return c.fail(RES_NOT_SUPPORTED, 3);
  char buffer[kUnit + 1];
  if (!copyFits(buffer, unit)) return c.fail(RES_INVALID_VALUE, 2);
  if (std::uint64_t r = srv_EquipPropMeasurementUnitSet(c.t(), type, buffer); failed(r)) return c.callee(r, 4);
  if (TvResult r = marksSet(c, type, 0, false, 5); failed(r)) return r;
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), type, 0, 0); failed(r)) return c.callee(r, 9);
  return c.ok();
}

TALVEX_API TvResult gl_EquipPropMeasurementUnitGet(TvObjectId property, const char* typeName, char unit[GL_EQUIP_UNIT_SIZE],
                                                   TvTransaction t) {
  clearAtEntry(unit, kUnit + 1);
  Call c(kPropUnitGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!typeName || !unit) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(property) != OK_EQUIP_PROP) return c.fail(RES_NOT_SUPPORTED, 3);
  char name[kName + 1];
  if (!copyFits(name, typeName)) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t type = 0;
  if (TvResult r = typeFor(c, property, name, &type, 4); failed(r)) return r;
  if (std::uint64_t r = srv_EquipPropMeasurementUnitGet(c.t(), type, unit); failed(r)) return c.callee(r, 6);
  unit[kUnit] = '\0';
  return c.ok();
}

TALVEX_API TvResult gl_EquipPropToEquipPropTypeAssign(TvObjectId property, const char* typeName, TvTransaction t) {
  return assign(false, property, typeName, t);
}

TALVEX_API TvResult gl_EquipPropToEquipPropTypeAssign_V7_0_12(TvObjectId property, const char* typeName,
                                                              TvTransaction t) {
  return assign(true, property, typeName, t);
}

// ---- Values -----------------------------------------------------------------------------

TALVEX_API TvResult gl_EquipPropValueGet(TvObjectId property, char value[GL_EQUIP_VALUE_SIZE], TvTransaction t) {
  clearAtEntry(value, kValue + 1);
  Call c(kValueGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!value) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(property) != OK_EQUIP_PROP) return c.fail(RES_NOT_SUPPORTED, 3);
  std::uint64_t r = srv_EquipPropValueGet(c.t(), property, value);
  if (errorId(r) == kNoValue) {
    std::int32_t location = 0;
    if (std::uint64_t rr = srv_SelectEquipPropTypeWhereDataTypeIsLocation(c.t(), property, &location); failed(rr))
      return c.callee(rr, 5);
    if (location == 1)
      if (std::uint64_t rr = srv_EquipPropLocationNextValueGet(c.t(), property, value); failed(rr))
        return c.callee(rr, 6);
    value[kValue] = '\0';
    return c.end(kNoValue, 4);
  }
  if (failed(r)) return c.callee(r, 7);
  value[kValue] = '\0';
  return c.ok();
}

TALVEX_API TvResult gl_EquipPropLocationValueGet(TvObjectId property, char value[GL_EQUIP_VALUE_SIZE], TvTransaction t) {
  clearAtEntry(value, kValue + 1);
  Call c(kLocationValueGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!value) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(property) != OK_EQUIP_PROP) return c.fail(RES_NOT_SUPPORTED, 3);
  if (std::uint64_t r = srv_EquipPropLocationNextValueGet(c.t(), property, value); failed(r)) return c.callee(r, 4);
  value[kValue] = '\0';
  return c.ok();
}

TALVEX_API TvResult gl_EquipPropValueSet(TvObjectId property, const char* value, TvTransaction t) {
  Call c(kValueSet, t, TM_WRITE, Via::Server);
  if (!start(c)) return c.result();
  if (!value) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(property) != OK_EQUIP_PROP) return c.fail(RES_NOT_SUPPORTED, 3);
  char buffer[kValue + 1];
  if (!copyFits(buffer, value)) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t r = srv_EquipPropValueSet(c.t(), property, buffer, 0);
  if (isAnyOf(errorId(r), {SRV_EQUIP_PROP_NO_TYPE, SRV_EQUIP_VALUE_SYNTAX, SRV_EQUIP_VALUE_TOO_LONG,
                           SRV_EQUIP_LOCATION_TAKEN}))
    return c.fail(errorId(r), 4);
  if (failed(r)) return c.callee(r, 5);
  if (std::uint64_t rr = srv_TimestampUpdate(c.t(), property, 0, 0); failed(rr)) return c.callee(rr, 6);
  return c.ok();
}

// ---- Look-ups ------------------------------------------------------------------------------

TALVEX_API TvResult gl_EquipPropTypesIdGet(TvObjectId object, TvObjectId* folder, TvTransaction t) {
  clearAtEntry(folder);
  Call c(kTypesIdGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  return declFolderOfObject(c, object, OK_EQUIP_PROP_TYPES_FOLDER, RES_NO_EQUIP_PROP_TYPES_FOLDER, folder);
}

TALVEX_API TvResult gl_EquipPropTypeIdGet(TvObjectId object, const char* typeName, TvObjectId* type, TvTransaction t) {
  clearAtEntry(type);
  Call c(kTypeIdGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!typeName || !type) return c.fail(RES_INVALID_VALUE, 2);
  char name[kName + 1];
  if (!copyFits(name, typeName)) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t r = srv_EquipPropTypeIdGet(c.t(), name, object, type);
  if (errorId(r) == SRV_NOT_FOUND) {
    *type = 0;
    return c.end(RES_NO_EQUIP_PROP_TYPE, 3);
  }
  if (failed(r)) return c.callee(r, 4);
  return c.ok();
}

TALVEX_API TvResult gl_EquipPropsIdGet(const OD* plant, TvObjectId* folder, TvTransaction t) {
  clearAtEntry(folder);
  Call c(kPropsIdGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!plant || !folder) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t r = srv_EquipPropsIdGet(c.t(), plant, folder);
  if (errorId(r) == SRV_NOT_FOUND) {
    *folder = 0;
    return c.end(RES_NO_EQUIP_PROPS_FOLDER, 3);
  }
  if (failed(r)) return c.callee(r, 4);
  return c.ok();
}

TALVEX_API TvResult gl_EquipPropIdGet(const OD* plant, const char* typeName, TvObjectId* property, TvTransaction t) {
  clearAtEntry(property);
  Call c(kPropIdGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!plant || !typeName || !property) return c.fail(RES_INVALID_VALUE, 2);
  char name[kName + 1];
  if (!copyFits(name, typeName)) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t folder = 0;
  std::uint64_t r = srv_EquipPropsIdGet(c.t(), plant, &folder);
  if (errorId(r) == SRV_NOT_FOUND) return c.end(RES_NO_EQUIP_PROP, 3);
  if (failed(r)) return c.callee(r, 4);
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t candidate = 0;
    std::uint64_t rr = tms_PcLinkNext(c.t(), mode, LK_EQUIP_PROPS, folder, cursor, &candidate);
    std::uint32_t e = errorId(rr);
    if (e == TMS_LINK_NONE) break;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(rr, 5);
    std::uint64_t type = 0;
    std::uint64_t pr = tms_PcLinkParentGet(c.t(), LK_EQUIP_PROP_TYPE, candidate, &type);
    if (failed(pr) && errorId(pr) != TMS_NO_PARENT) return c.callee(pr, 6);
    if (!failed(pr)) {
      char typeText[kName + 1] = {};
      if (TvResult nr = nameOf(c, type, typeText, 7); failed(nr)) return nr;
      if (dl_StringCompare(typeText, name) == 0) {
        *property = candidate;
        return c.ok();
      }
    }
    if (e == TMS_LINK_LAST) break;
  }
  *property = 0;
  return c.end(RES_NO_EQUIP_PROP, 8);
}

// ---- Iterators -------------------------------------------------------------------------------

TALVEX_API TvResult gl_EquipPropTypesGet(int32_t mode, TvObjectId object, TvObjectId* type, char typeName[GL_EQUIP_NAME_SIZE],
                                         TvTransaction t) {
  clearAtEntry(type);
  clearAtEntry(typeName, kName + 1);
  Call c(kTypesGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!type || !typeName) return c.fail(RES_INVALID_VALUE, 2);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 2);
  TypesCursor& s = g_typesCursor;
  if (mode == MODE_FIRST) {
    s = TypesCursor{};
    if (std::uint64_t r = srv_RepresentativeIdOfGlobalDeclPoolGet(c.t(), object, &s.pool); failed(r)) {
      s.pool = 0;
      return c.callee(r, 3);
    }
  }
  if (!s.pool) return c.end(RES_NO_ITEM, 4);
  std::uint64_t id = 0;
  std::uint64_t r = tms_KeyNext(c.t(), mode, s.pool, KK_EQUIP_PROP_TYPE, "", s.keys, nullptr, &id);
  std::uint32_t e = errorId(r);
  if (e == TMS_KEY_ITEM || e == TMS_KEY_LAST) {
    if (kindOf(id) != OK_EQUIP_PROP_TYPE) return c.fail(RES_DB_INCONSISTENT, 5);
    const void* rec = nullptr;
    if (std::uint64_t rr = tms_ObjectRead(c.t(), id, &rec); failed(rr)) return c.callee(rr, 6);
    if (!recordHolds(id, et::name.end())) return c.fail(RES_DB_INCONSISTENT, 6);
    *type = id;
    std::memcpy(typeName, et::name.raw(rec), et::name.width);
    return c.end(e == TMS_KEY_LAST ? RES_LAST_ITEM : RES_OK, 7);
  }
  if (e == TMS_KEY_END) return c.end(RES_NO_ITEM, 8);
  if (e == TMS_KEY_NOT_FOUND) return c.fail(RES_DB_INCONSISTENT, 9);
  return c.callee(r, 10);
}

TALVEX_API TvResult gl_EquipPropTypeInstanceIdsGet(int32_t mode, TvObjectId type, TvObjectId* property,
                                                   TvTransaction t) {
  clearAtEntry(property);
  Call c(kInstanceIdsGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!property) return c.fail(RES_INVALID_VALUE, 2);
  if (type == 0) return c.end(RES_NO_ITEM, 3);
  if (mode == MODE_FIRST && kindOf(type) != OK_EQUIP_PROP_TYPE) return c.fail(RES_WRONG_KIND, 4);
  std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_EQUIP_PROP_TYPE, type, g_instanceCursor, property);
  std::uint32_t e = errorId(r);
  if (e == TMS_LINK_CHILD) return c.end(RES_OK, 5);
  if (e == TMS_LINK_LAST) return c.end(RES_LAST_ITEM, 5);
  *property = 0;
  if (e == TMS_LINK_NONE) return c.end(RES_NO_ITEM, 5);
  return c.callee(r, 6);
}

TALVEX_API TvResult gl_EquipPropertiesGet(int32_t mode, TvObjectId folder, TvObjectId* property, char typeName[GL_EQUIP_NAME_SIZE],
                                          TvTransaction t) {
  clearAtEntry(typeName, kName + 1);  // its type name output only
  Call c(kPropertiesGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!property || !typeName) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(folder) != OK_EQUIP_PROPS_FOLDER) return c.fail(RES_INVALID_VALUE, 3);
  std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_EQUIP_PROPS, folder, g_propertiesCursor, property);
  std::uint32_t e = errorId(r);
  if (e == TMS_LINK_NONE) return c.end(RES_NO_ITEM, 4);
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 5);
  std::uint64_t type = 0;
  std::uint64_t pr = tms_PcLinkParentGet(c.t(), LK_EQUIP_PROP_TYPE, *property, &type);
  if (failed(pr) && errorId(pr) != TMS_NO_PARENT) return c.callee(pr, 6);
  if (!failed(pr))
    if (TvResult nr = nameOf(c, type, typeName, 7); failed(nr)) return nr;
  return c.end(e == TMS_LINK_LAST ? RES_LAST_ITEM : RES_OK, 8);
}

// ---- Number range and names ---------------------------------------------------------------------

TALVEX_API TvResult gl_EquipPropTypesNumberRangeGet(TvObjectId object, int32_t* range, TvTransaction t) {
  if (range) range[0] = range[1] = 0;
  Call c(kRangeGet, t, TM_WRITE, Via::Server);
  if (!start(c)) return c.result();
  if (!range) return c.fail(RES_INVALID_VALUE, 2);
  if (std::uint64_t r = srv_EquipPropTypesNumberRangeGet(c.t(), object, range); failed(r)) return c.callee(r, 3);
  if (range[0] == 0 && range[1] == 0)
    if (std::uint64_t r = srv_EquipPropTypesNumberRangeInit(c.t(), object, range); failed(r)) {
      range[0] = range[1] = 0;
      return c.callee(r, 4);
    }
  return c.ok();
}

TALVEX_API TvResult gl_EquipPropTypesNumberRangeSet(TvObjectId object, int32_t first, int32_t second,
                                                    TvTransaction t) {
  Call c(kRangeSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = srv_EquipPropTypesNumberRangeSet(c.t(), object, first, second); failed(r))
    return c.callee(r, 2);
  return c.ok();
}

TALVEX_API TvResult gl_EquipPropNameGet(TvObjectId property, char name[GL_EQUIP_NAME_SIZE], TvTransaction t) {
  clearAtEntry(name, kName + 1);
  Call c(kNameGet, t, TM_READ, Via::Server, kLateBegin);
  if (!c.begun()) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(property) != OK_EQUIP_PROP) return c.fail(RES_WRONG_KIND, 3);
  if (std::uint64_t r = srv_EquipPropNameGet(c.t(), property, name); failed(r)) return c.callee(r, 4);
  name[kName] = '\0';
  return c.ok();
}

TALVEX_API TvResult gl_EquipPropNameGenerate(TvObjectId property, char name[GL_EQUIP_NAME_SIZE], TvTransaction t) {
  Call c(kNameGenerate, t, TM_READ, Via::Server, kLateBegin);
  if (!c.begun()) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(property) != OK_EQUIP_PROP) return c.fail(RES_WRONG_KIND, 3);
  std::uint64_t folder = 0;
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_EQUIP_PROPS, property, &folder); failed(r)) return c.callee(r, 4);
  char buffer[120] = {};
  std::memcpy(buffer, name, strnlen(name, kName));
  char info[SRV_NAME_CHECK_INFO] = {};
  std::int32_t taken = 0;
  std::uint64_t r = srv_ObjectNameCheck(c.t(), folder, OK_EQUIP_PROP, buffer, info, &taken);
  if (failed(r) && errorId(r) != SRV_NAME_IN_USE) return c.callee(r, 6);
  if (taken == 1)
    if (std::uint64_t rr = srv_ObjectNameGenerate(c.t(), folder, OK_EQUIP_PROP, buffer); failed(rr))
      return c.callee(rr, 7);
  std::memset(name, 0, kName + 1);
  std::memcpy(name, buffer, strnlen(buffer, kName));
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::gl::equipment
