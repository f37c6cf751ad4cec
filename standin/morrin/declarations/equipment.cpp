// Equipment properties: the types of a project's declaration pool with their
// data types, units and display names; the properties folders of plant
// objects and their properties with names, types and values; the number range
// of the types.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/declarations/equipment.h"
#include "morrin/core/host_objects.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "morrin/declarations/declarations_model.h"
#include "morrin/declarations/equipment_model.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "records/equip_prop.h"
#include "records/equip_prop_type.h"
#include "records/equip_props_folder.h"

namespace talvex::morrin {
namespace {

// Each exported function reports its errors under its own number here. The numbers count up by one
// from 0xE6300, so F_EQUIPMENT_TYPE_CREATE is 0xE6301, and a new entry put in the middle would
// shift all later ones.
enum : std::int32_t {
  F_EQUIPMENT_TYPES_CREATE = 0xE6300,
  F_EQUIPMENT_TYPE_CREATE,
  F_PROP_CREATE,
  F_DATA_TYPE_GET,
  F_DATA_TYPE_SET,
  F_UNIT_GET,
  F_UNIT_SET,
  F_EQUIPMENT_TYPE_ID,
  F_EQUIPMENT_TEXT_GET,
  F_EQUIPMENT_TEXT_SET,
  F_IS_LOCATION,
  F_TYPE_CHECK,
  F_TYPE_CHECK_712,
  F_ASSIGN,
  F_VALUE_GET,
  F_EQUIPMENT_VALUE_SET,
  F_NEXT_LOCATION,
  F_EQUIPMENT_NAME_GET,
  F_PROPS_ID,
  F_RANGE_GET,
  F_RANGE_INIT,
  F_RANGE_SET,
};

namespace equipmentEt = rec::equip_prop_type;
namespace equipmentEp = rec::equip_prop;
namespace ef = rec::equip_props_folder;

// rangeGet and rangeSet both reach the attribute by this name. Changing it would make ranges
// already stored look absent, and they would read as zeros.
constexpr const char* kRangeAttr = "EquipPropTypesNumberRange";
// The range that srv_EquipPropTypesNumberRangeInit stores, both ends included.
constexpr std::int32_t kRangeFirst = 1, kRangeLast = 32767;

// Null until srv_HostParentResolverSet is called. While it is null, equipPropsFolderOfOd can still
// find known folders but makes no new ones.
SrvHostParentResolver g_resolver = nullptr;

// Location codes run from 9 to 16, both included. Their values must be unique among the properties
// of one type, which srv_EquipPropValueSet enforces.
bool isLocation(std::int32_t code) { return code >= 9 && code <= 16; }
// Codes 6, 7 and 8 lie between the two groups and are refused, as is anything negative or above
// 16.
bool knownCode(std::int32_t code) { return (code >= 0 && code <= 5) || isLocation(code); }

// The key text of a descriptor: its six integers in hexadecimal.
std::string odKey(const std::int32_t od[6]) {
  // Six groups of eight digits and one terminator, 49 bytes.
  char text[6 * 8 + 1] = {};
  // Each call writes eight digits and a terminator, which the next group overwrites. The fixed
  // width keeps different descriptors from giving the same key: 10 becomes 0000000A and -1 becomes
  // FFFFFFFF.
  for (int i = 0; i < 6; ++i) std::snprintf(text + 8 * i, 9, "%08X", static_cast<unsigned>(od[i]));
  return text;
}

// The project a descriptor's environment names (an environment: itself); 0
// when it names none.
std::uint64_t projectOfOd(const std::int32_t od[6]) {
  // The last pair of the descriptor is tried first, for a descriptor that is itself the project.
  // Otherwise the first pair has to name it.
  std::int32_t type = od[4], id = od[5];
  if (type != SRV_OD_TYPE_PROJECT) type = od[0], id = od[1];
  // The test for a positive id comes before the cast below, because a negative number would turn
  // into a huge unsigned id.
  if (type != SRV_OD_TYPE_PROJECT || id <= 0) return 0;
  std::uint64_t project = static_cast<std::uint64_t>(id);
  return kindOf(project) == OK_PROJECT ? project : 0;
}

// Turns the kind OK_NONE into RES_NOT_FOUND, so that callers can tell an id without an object from
// an object of the wrong kind, for which they answer RES_WRONG_KIND themselves.
std::uint32_t equipmentLiveKind(std::uint64_t id, std::uint16_t* kind) {
  if (std::uint32_t e = kindGet(id, kind)) return e;
  return *kind == OK_NONE ? RES_NOT_FOUND : 0;
}

// The type of a property: 0 with the type (0: none).
std::uint32_t typeOf(std::uint16_t t, std::uint64_t property, std::uint64_t* type) {
  // The assignment is a link with the type as parent and the property as child. otherValues walks
  // the same link from the other end.
  return parentGet(t, LK_EQUIP_PROP_TYPE, property, type);
}

// Reads the data type code from a type's record. The code is cleared first, so a failed read
// leaves 0 beside the error.
std::uint32_t typeCode(std::uint16_t t, std::uint64_t type, std::int32_t* code) {
  *code = 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, type, OK_EQUIP_PROP_TYPE, equipmentEt::kSize, &r)) return e;
  *code = equipmentEt::dataType.get(r);
  return 0;
}

// The text ends at the first zero byte, so a field that was never filled comes back as an empty
// string.
std::string valueOf(const void* property) {
  char text[SRV_EQUIP_VALUE_SIZE] = {};
  equipmentEp::value.get(property, text, sizeof text);
  return text;
}

// The values the other properties of a type hold.
std::uint32_t otherValues(std::uint16_t t, std::uint64_t type, std::uint64_t except, std::set<std::string>* values) {
  std::vector<std::uint64_t> properties;
  if (std::uint32_t e = childrenGet(t, LK_EQUIP_PROP_TYPE, type, &properties)) return e;
  for (std::uint64_t p : properties) {
    // The property being asked about is left out, so its own present value never counts as taken
    // and it may be given the same location again.
    if (p == except) continue;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, p, OK_EQUIP_PROP, equipmentEp::kSize, &r)) return e;
    // Empty values land in the set too. That does no harm, since both callers look up only texts
    // that are not empty.
    values->insert(valueOf(r));
  }
  return 0;
}

// Whether the whole text is one decimal integer between low and high, both included.
bool decimalIn(const std::string& text, long long low, long long high) {
  // Without this test an empty text would pass as 0: strtoll would stop at once on the terminator
  // and report no error.
  if (text.empty()) return false;
  // strtoll sets errno on overflow but never clears it, so a value left by an earlier call would
  // make a good number fail.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // Three things can refuse a text: a number too big for long long sets errno, "12a" stops before
  // its end, and 32768 is read well but lies above a high of 32767.
  return errno == 0 && *end == '\0' && v >= low && v <= high;
}

// Whether a value is one of a data type's values.
bool fits(std::int32_t code, const std::string& value) {
  switch (code) {
    case 1: {
      std::string u;
      // Only the letters a to z are raised, by 32, so the result does not depend on the locale.
      // "True" becomes "TRUE" and passes, while "yes" does not.
      for (char ch : value) u += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
      return u == "0" || u == "1" || u == "TRUE" || u == "FALSE";
    }
    // The 16-bit range: "32768" is refused here, but passes under code 3 with its 32-bit range.
    case 2: return decimalIn(value, -32768, 32767);
    case 3: return decimalIn(value, -2147483648ll, 2147483647ll);
    case 4: {
      if (value.empty()) return false;
      errno = 0;
      char* end = nullptr;
      double d = std::strtod(value.c_str(), &end);
      // Overflow such as "1e999" shows in errno. "inf" and "nan" are read by strtod without an
      // error, so isfinite has to refuse them.
      return errno == 0 && *end == '\0' && std::isfinite(d);
    }
    default: return true;  // STRING, location data types, none
  }
}

// Looks a type up by name in the declaration pool that belongs to the object. The object only
// serves to find the pool; type stays 0 unless the key is found.
std::uint32_t typeNamed(std::uint16_t t, const char* name, std::uint64_t object, std::uint64_t* type) {
  *type = 0;
  std::uint64_t pool = 0;
  if (std::uint32_t e = poolOf(t, object, &pool)) return e;
  // The name is read no further than the width of the record's name field, so it needs no
  // terminator within that width, and a longer one is cut before the search.
  std::string text(name, strnlen(name, equipmentEt::name.width));
  // Types not yet named are keyed by the empty name, so a search for an empty text could hit one
  // of them. It is answered as not found instead.
  if (!pool || text.empty()) return SRV_NOT_FOUND;
  std::uint64_t id = 0;
  std::uint32_t e = eid(tms_KeyFind(t, pool, KK_EQUIP_PROP_TYPE, text.c_str(), nullptr, &id));
  // The store's own code for a missing key is turned into the server's; other store errors go to
  // the caller unchanged.
  if (e == TMS_KEY_NOT_FOUND) return SRV_NOT_FOUND;
  if (e) return e;
  *type = id;
  return 0;
}

// Tests whether the value a property holds now would suit the type of the given name. The type is
// sought in the property's own pool, and nothing is assigned or written.
std::uint32_t typeCheck(std::uint16_t t, const char* name, std::uint64_t property, bool locationsTakeAll) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, property, OK_EQUIP_PROP, equipmentEp::kSize, &r)) return e;
  std::string value = valueOf(r);
  std::uint64_t type = 0;
  if (std::uint32_t e = typeNamed(t, name, property, &type)) return e;
  std::int32_t code = 0;
  if (std::uint32_t e = typeCode(t, type, &code)) return e;
  // A property without a value suits any type. fits would refuse the empty text for codes 1 to 4,
  // so the case has to be settled before it is called.
  if (value.empty() || (locationsTakeAll && isLocation(code))) return 0;
  return fits(code, value) ? 0 : SRV_EQUIP_TYPE_REFUSED;
}

// Finds the lowest free location name, counting up from L1. If the other properties of the type
// hold L1 and L3, the answer is L2; if they hold none, it is L1.
std::uint32_t nextLocation(std::uint16_t t, std::uint64_t property, std::string* out) {
  std::uint64_t type = 0;
  if (std::uint32_t e = typeOf(t, property, &type)) return e;
  if (!type) return SRV_EQUIP_PROP_NO_TYPE;
  std::set<std::string> taken;
  if (std::uint32_t e = otherValues(t, type, property, &taken)) return e;
  // The loop needs no upper bound: with k values taken, at least one of the first k + 1 candidates
  // must be free.
  for (unsigned n = 1;; ++n) {
    std::string candidate = "L" + std::to_string(n);
    if (!taken.count(candidate)) {
      *out = candidate;
      return 0;
    }
  }
}

// The range kept on a pool as an attribute "first second"; zeros while none.
std::uint32_t rangeGet(std::uint16_t t, std::uint64_t object, std::uint64_t* pool, std::int32_t* range) {
  range[0] = range[1] = 0;
  if (std::uint32_t e = poolOf(t, object, pool)) return e;
  if (!*pool) return RES_NO_DECL_POOL;
  char text[64] = {};
  std::uint32_t e = eid(srv_AttrTextGet(t, *pool, kRangeAttr, text, sizeof text));
  // A pool without the attribute is no error. The range stays at zeros and the pool is already
  // set, so a first range can be stored after this call.
  if (e == SRV_ATTR_ABSENT) return 0;
  if (e) return e;
  // The format must match the one in rangeSet. Text that does not yield two numbers counts as
  // damage to the database and not as a missing range.
  if (std::sscanf(text, "%d %d", &range[0], &range[1]) != 2) return RES_DB_INCONSISTENT;
  return 0;
}

// Stores both numbers as one text, for example "1 32767". Two 32-bit numbers with signs and the
// blank take at most 23 characters, so the buffer cannot cut them. The order of the two is checked
// by the caller.
std::uint32_t rangeSet(std::uint16_t t, std::uint64_t pool, std::int32_t first, std::int32_t second) {
  char text[64] = {};
  std::snprintf(text, sizeof text, "%d %d", first, second);
  return eid(srv_AttrSet(t, pool, kRangeAttr, text));
}

}  // namespace

// Searches by the folder's own descriptor first and asks the host only when that fails. A new
// folder gets two keys, one for its own descriptor and one for its plant object, and its id is
// handed out only after the commit.
std::uint32_t equipPropsFolderOfOd(std::uint16_t t, const OD& given, std::uint64_t* folder) {
  *folder = 0;
  std::int32_t own[6];
  std::memcpy(own, &given, sizeof own);
  std::uint64_t project = projectOfOd(own);
  if (!project) return DOTS_NO_REPRESENTATIVE;
  std::string ownKey = odKey(own);
  std::uint64_t id = 0;
  std::uint32_t e = eid(tms_KeyFind(t, project, KK_EQUIP_PROPS_FOLDER_OD, ownKey.c_str(), nullptr, &id));
  if (e == 0) {
    *folder = id;
    return 0;
  }
  // Only a missing key leads on to creation. Any other error must stop here, or a failed search
  // could end in a second folder for the same descriptor.
  if (e != TMS_KEY_NOT_FOUND) return e;
  // A folder the host made and the database does not know yet: the plant
  // object is the host object's parent.
  std::int32_t set = 0;
  if (std::uint32_t se = eid(srv_HostObjectSetGet(t, &set))) return se;
  std::int32_t plant[6] = {};
  // The resolver fills in the plant object's descriptor and answers 0 on success. Without a
  // resolver or an answer there is nothing to tie a new folder to.
  if (!g_resolver || g_resolver(set, own, plant) != 0) return DOTS_NO_REPRESENTATIVE;
  std::string plantKey = odKey(plant);
  e = eid(tms_KeyFind(t, project, KK_EQUIP_PROPS_OF_PLANT, plantKey.c_str(), nullptr, &id));
  // The search by own descriptor has already failed, so a hit here means that the plant object has
  // a folder under a different descriptor.
  if (e == 0) return RES_EXISTS;  // one properties folder per plant object
  if (e != TMS_KEY_NOT_FOUND) return e;
  // Object, record and both keys are written through one nested transaction, so that a folder does
  // not become known with only one of its keys.
  Nested n(t);
  if (std::uint32_t ne = n.begun()) return ne;
  if (std::uint32_t ce = eid(tms_ObjectCreate(n.t(), OK_EQUIP_PROPS_FOLDER, ef::kSize, project, &id))) return ce;
  void* w = nullptr;
  if (std::uint32_t we = eid(tms_ObjectWrite(n.t(), id, &w))) return we;
  // Both descriptors are kept in the record as raw integers. equipPropsFolderOd later reads the
  // folder's own one back from the same offset.
  std::memcpy(static_cast<std::uint8_t*>(w) + ef::kOwnOd, own, sizeof own);
  std::memcpy(static_cast<std::uint8_t*>(w) + ef::kPlantOd, plant, sizeof plant);
  if (std::uint32_t ke = eid(tms_KeySet(n.t(), project, KK_EQUIP_PROPS_FOLDER_OD, ownKey.c_str(), id))) return ke;
  if (std::uint32_t ke = eid(tms_KeySet(n.t(), project, KK_EQUIP_PROPS_OF_PLANT, plantKey.c_str(), id))) return ke;
  if (std::uint32_t ce = n.commit()) return ce;
  *folder = id;
  return 0;
}

std::uint32_t equipPropsFolderOd(std::uint16_t t, std::uint64_t folder, OD* od) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, folder, OK_EQUIP_PROPS_FOLDER, ef::kSize, &r)) return e;
  std::memcpy(od, static_cast<const std::uint8_t*>(r) + ef::kOwnOd, sizeof(OD));
  return 0;
}

extern "C" {

// One resolver serves the whole process: a later call replaces the earlier one, and null takes it
// away.
void srv_HostParentResolverSet(SrvHostParentResolver resolver) { g_resolver = resolver; }

// ---- Creation ---------------------------------------------------------------------

uint64_t srv_EquipPropTypesCreate(uint16_t t, uint64_t pool, uint64_t second, uint64_t* folder) {
  MORRIN_INJECT("srv_EquipPropTypesCreate", F_EQUIPMENT_TYPES_CREATE);
  if (!folder) return fail(TMS_BAD_ARGUMENT, F_EQUIPMENT_TYPES_CREATE);
  *folder = 0;
  if (second != 0) return fail(RES_INVALID_VALUE, F_EQUIPMENT_TYPES_CREATE);
  // fail is also handed the 0 of success here, as in other functions that return its result
  // directly.
  return fail(declFolderCreate(t, pool, OK_EQUIP_PROP_TYPES_FOLDER, folder), F_EQUIPMENT_TYPES_CREATE);
}

// The new type is created under the pool, linked into the folder as content and entered in the
// pool's name index. The pool is reached through the folder, and type stays 0 until the commit has
// succeeded.
uint64_t srv_EquipPropTypeCreate(uint16_t t, uint64_t folder, uint64_t second, uint64_t* type) {
  MORRIN_INJECT("srv_EquipPropTypeCreate", F_EQUIPMENT_TYPE_CREATE);
  if (!type) return fail(TMS_BAD_ARGUMENT, F_EQUIPMENT_TYPE_CREATE);
  *type = 0;
  if (second != 0) return fail(RES_INVALID_VALUE, F_EQUIPMENT_TYPE_CREATE);
  if (kindOf(folder) != OK_EQUIP_PROP_TYPES_FOLDER) return fail(RES_WRONG_KIND, F_EQUIPMENT_TYPE_CREATE);
  std::uint64_t pool = 0;
  if (std::uint32_t e = parentGet(t, LK_DECL_FOLDER, folder, &pool)) return fail(e, F_EQUIPMENT_TYPE_CREATE);
  // Type names are indexed per pool, so a folder that hangs under anything else cannot take a
  // type.
  if (kindOf(pool) != OK_GLOBAL_DECL_POOL) return fail(RES_DB_INCONSISTENT, F_EQUIPMENT_TYPE_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_EQUIPMENT_TYPE_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_EQUIP_PROP_TYPE, equipmentEt::kSize, pool, &id)))
    return fail(e, F_EQUIPMENT_TYPE_CREATE);
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CONTENT, id, 0, folder, 0)))
    return fail(e, F_EQUIPMENT_TYPE_CREATE);
  // An unnamed type is keyed by the empty name until it is named.
  if (std::uint32_t e = nameIndexAdd(n.t(), OK_EQUIP_PROP_TYPE, pool, "", id)) return fail(e, F_EQUIPMENT_TYPE_CREATE);
  if (std::uint32_t e = n.commit()) return fail(e, F_EQUIPMENT_TYPE_CREATE);
  *type = id;
  return 0;
}

// The arguments second, a, b, c and d must all be 0. The property is entered in the name index of
// its folder, whereas a type is indexed in its pool.
uint64_t srv_EquipPropCreate(uint16_t t, uint64_t folder, uint64_t second, int32_t a, int32_t b, uint64_t* property,
                             int32_t c, int32_t d) {
  MORRIN_INJECT("srv_EquipPropCreate", F_PROP_CREATE);
  if (!property) return fail(TMS_BAD_ARGUMENT, F_PROP_CREATE);
  *property = 0;
  if (second != 0 || a != 0 || b != 0 || c != 0 || d != 0) return fail(RES_INVALID_VALUE, F_PROP_CREATE);
  if (kindOf(folder) != OK_EQUIP_PROPS_FOLDER) return fail(RES_WRONG_KIND, F_PROP_CREATE);
  std::vector<std::uint64_t> existing;
  if (std::uint32_t e = childrenGet(t, LK_EQUIP_PROPS, folder, &existing)) return fail(e, F_PROP_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_PROP_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_EQUIP_PROP, equipmentEp::kSize, folder, &id)))
    return fail(e, F_PROP_CREATE);
  // The new property goes behind the last existing one, so the folder keeps its order of creation.
  // In an empty folder the predecessor is 0.
  std::uint64_t after = existing.empty() ? 0 : existing.back();
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_EQUIP_PROPS, id, after, folder, 0))) return fail(e, F_PROP_CREATE);
  if (std::uint32_t e = nameIndexAdd(n.t(), OK_EQUIP_PROP, folder, "", id)) return fail(e, F_PROP_CREATE);
  if (std::uint32_t e = n.commit()) return fail(e, F_PROP_CREATE);
  *property = id;
  return 0;
}

// ---- Types ------------------------------------------------------------------------

uint64_t srv_EquipPropDataTypeGet(uint16_t t, uint64_t type, int32_t* code) {
  MORRIN_INJECT("srv_EquipPropDataTypeGet", F_DATA_TYPE_GET);
  if (!code) return fail(TMS_BAD_ARGUMENT, F_DATA_TYPE_GET);
  return fail(typeCode(t, type, code), F_DATA_TYPE_GET);
}

uint64_t srv_EquipPropDataTypeSet(uint16_t t, uint64_t type, int32_t code) {
  MORRIN_INJECT("srv_EquipPropDataTypeSet", F_DATA_TYPE_SET);
  // Checking before the write also makes the cast to one byte below lossless, since accepted codes
  // are at most 16.
  if (!knownCode(code)) return fail(RES_INVALID_VALUE, F_DATA_TYPE_SET);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, type, OK_EQUIP_PROP_TYPE, equipmentEt::kSize, &w)) return fail(e, F_DATA_TYPE_SET);
  equipmentEt::dataType.set(w, static_cast<std::uint8_t>(code));
  return 0;
}

uint64_t srv_EquipPropMeasurementUnitGet(uint16_t t, uint64_t type, char* unit) {
  MORRIN_INJECT("srv_EquipPropMeasurementUnitGet", F_UNIT_GET);
  if (!unit) return fail(TMS_BAD_ARGUMENT, F_UNIT_GET);
  // The caller's buffer must hold SRV_EQUIP_UNIT_SIZE bytes. It is cleared first, so an error
  // leaves an empty text in it.
  std::memset(unit, 0, SRV_EQUIP_UNIT_SIZE);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, type, OK_EQUIP_PROP_TYPE, equipmentEt::kSize, &r)) return fail(e, F_UNIT_GET);
  equipmentEt::unit.get(r, unit, SRV_EQUIP_UNIT_SIZE);
  return 0;
}

uint64_t srv_EquipPropMeasurementUnitSet(uint16_t t, uint64_t type, const char* unit) {
  MORRIN_INJECT("srv_EquipPropMeasurementUnitSet", F_UNIT_SET);
  if (!unit) return fail(TMS_BAD_ARGUMENT, F_UNIT_SET);
  // The terminator has to lie within the size, so a unit may have at most SRV_EQUIP_UNIT_SIZE - 1
  // characters. Longer ones are refused, not cut.
  if (strnlen(unit, SRV_EQUIP_UNIT_SIZE) >= SRV_EQUIP_UNIT_SIZE) return fail(RES_INVALID_VALUE, F_UNIT_SET);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, type, OK_EQUIP_PROP_TYPE, equipmentEt::kSize, &w)) return fail(e, F_UNIT_SET);
  equipmentEt::unit.set(w, unit);
  return 0;
}

uint64_t srv_EquipPropTypeIdGet(uint16_t t, const char* name, uint64_t object, uint64_t* type) {
  MORRIN_INJECT("srv_EquipPropTypeIdGet", F_EQUIPMENT_TYPE_ID);
  if (!name || !type) return fail(TMS_BAD_ARGUMENT, F_EQUIPMENT_TYPE_ID);
  return fail(typeNamed(t, name, object, type), F_EQUIPMENT_TYPE_ID);
}

// Serves types and properties alike. The kind of the object decides which record layout is read.
uint64_t srv_EquipPropTextGet(uint16_t t, uint64_t object, char* text) {
  MORRIN_INJECT("srv_EquipPropTextGet", F_EQUIPMENT_TEXT_GET);
  if (!text) return fail(TMS_BAD_ARGUMENT, F_EQUIPMENT_TEXT_GET);
  std::memset(text, 0, SRV_EQUIP_NAME_SIZE);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = equipmentLiveKind(object, &kind)) return fail(e, F_EQUIPMENT_TEXT_GET);
  const void* r = nullptr;
  if (kind == OK_EQUIP_PROP_TYPE) {
    if (std::uint32_t e = readRec(t, object, kind, equipmentEt::kSize, &r)) return fail(e, F_EQUIPMENT_TEXT_GET);
    // The raw field is copied whole, without stopping at a terminator, so the caller gets back
    // exactly the bytes that srv_EquipPropTextUpdate stored.
    std::memcpy(text, equipmentEt::displayName.raw(r), SRV_EQUIP_NAME_SIZE);
  } else if (kind == OK_EQUIP_PROP) {
    if (std::uint32_t e = readRec(t, object, kind, equipmentEp::kSize, &r)) return fail(e, F_EQUIPMENT_TEXT_GET);
    std::memcpy(text, equipmentEp::displayName.raw(r), SRV_EQUIP_NAME_SIZE);
  } else {
    return fail(RES_WRONG_KIND, F_EQUIPMENT_TEXT_GET);
  }
  return 0;
}

uint64_t srv_EquipPropTextUpdate(uint16_t t, uint64_t object, const char* text) {
  MORRIN_INJECT("srv_EquipPropTextUpdate", F_EQUIPMENT_TEXT_SET);
  if (!text) return fail(TMS_BAD_ARGUMENT, F_EQUIPMENT_TEXT_SET);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = equipmentLiveKind(object, &kind)) return fail(e, F_EQUIPMENT_TEXT_SET);
  if (kind != OK_EQUIP_PROP_TYPE && kind != OK_EQUIP_PROP) return fail(RES_WRONG_KIND, F_EQUIPMENT_TEXT_SET);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, object, kind, kind == OK_EQUIP_PROP ? equipmentEp::kSize : equipmentEt::kSize, &w))
    return fail(e, F_EQUIPMENT_TEXT_SET);
  // The two kinds keep the display name in different records, so the offset must come from the
  // same kind as the size passed to writeRec.
  const rec::Text& field = kind == OK_EQUIP_PROP ? equipmentEp::displayName : equipmentEt::displayName;
  // The whole 25 bytes as given, but never past the text's end.
  char whole[SRV_EQUIP_NAME_SIZE] = {};
  // The rest of the buffer stays zero, so a short text overwrites all of a longer one stored
  // before. A text without a terminator within the size fills the whole field.
  std::memcpy(whole, text, strnlen(text, SRV_EQUIP_NAME_SIZE));
  std::memcpy(static_cast<char*>(w) + field.off, whole, SRV_EQUIP_NAME_SIZE);
  return 0;
}

// Takes a property, not a type, and answers 1 when the type assigned to it has a location code.
uint64_t srv_SelectEquipPropTypeWhereDataTypeIsLocation(uint16_t t, uint64_t property, int32_t* answer) {
  MORRIN_INJECT("srv_SelectEquipPropTypeWhereDataTypeIsLocation", F_IS_LOCATION);
  if (!answer) return fail(TMS_BAD_ARGUMENT, F_IS_LOCATION);
  *answer = 0;
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = equipmentLiveKind(property, &kind)) return fail(e, F_IS_LOCATION);
  if (kind != OK_EQUIP_PROP) return fail(RES_WRONG_KIND, F_IS_LOCATION);
  std::uint64_t type = 0;
  if (std::uint32_t e = typeOf(t, property, &type)) return fail(e, F_IS_LOCATION);
  // A property without a type is no error here; the answer stays 0.
  if (!type) return 0;
  std::int32_t code = 0;
  if (std::uint32_t e = typeCode(t, type, &code)) return fail(e, F_IS_LOCATION);
  *answer = isLocation(code) ? 1 : 0;
  return 0;
}

// ---- Properties ---------------------------------------------------------------------

uint64_t srv_EquipPropTypeOfEquipPropCheck(uint16_t t, const char* name, uint64_t property) {
  MORRIN_INJECT("srv_EquipPropTypeOfEquipPropCheck", F_TYPE_CHECK);
  if (!name) return fail(TMS_BAD_ARGUMENT, F_TYPE_CHECK);
  return fail(typeCheck(t, name, property, false), F_TYPE_CHECK);
}

uint64_t srv_EquipPropTypeOfEquipPropCheck_V7_0_12(uint16_t t, const char* name, uint64_t property) {
  MORRIN_INJECT("srv_EquipPropTypeOfEquipPropCheck_V7_0_12", F_TYPE_CHECK_712);
  if (!name) return fail(TMS_BAD_ARGUMENT, F_TYPE_CHECK_712);
  return fail(typeCheck(t, name, property, true), F_TYPE_CHECK_712);
}

// Moves a property to another type. A type of 0 only removes the present assignment.
uint64_t srv_EquipPropToEquipPropTypeAssign(uint16_t t, uint64_t property, uint64_t type, int32_t flag) {
  MORRIN_INJECT("srv_EquipPropToEquipPropTypeAssign", F_ASSIGN);
  if (flag != 0) return fail(RES_INVALID_VALUE, F_ASSIGN);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = equipmentLiveKind(property, &kind)) return fail(e, F_ASSIGN);
  if (kind != OK_EQUIP_PROP) return fail(RES_WRONG_KIND, F_ASSIGN);
  if (type && kindOf(type) != OK_EQUIP_PROP_TYPE) return fail(RES_WRONG_KIND, F_ASSIGN);
  std::uint64_t old = 0;
  if (std::uint32_t e = typeOf(t, property, &old)) return fail(e, F_ASSIGN);
  // Nothing to do when the type stays the same. Going on would take the property out and put it
  // back at the end of the type's list.
  if (old == type) return 0;
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_ASSIGN);
  if (old) {
    std::uint64_t was = 0;
    // The old link goes first, because typeOf counts on a property having one type at most.
    if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_EQUIP_PROP_TYPE, property, &was))) return fail(e, F_ASSIGN);
  }
  if (type) {
    std::vector<std::uint64_t> members;
    // Read through the nested transaction, so the list reflects what has been done in it so far.
    // The property is then added behind the last member.
    if (std::uint32_t e = childrenGet(n.t(), LK_EQUIP_PROP_TYPE, type, &members)) return fail(e, F_ASSIGN);
    std::uint64_t after = members.empty() ? 0 : members.back();
    if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_EQUIP_PROP_TYPE, property, after, type, 0)))
      return fail(e, F_ASSIGN);
  }
  return fail(n.commit(), F_ASSIGN);
}

uint64_t srv_EquipPropValueGet(uint16_t t, uint64_t property, char* value) {
  MORRIN_INJECT("srv_EquipPropValueGet", F_VALUE_GET);
  if (!value) return fail(TMS_BAD_ARGUMENT, F_VALUE_GET);
  std::memset(value, 0, SRV_EQUIP_VALUE_SIZE);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, property, OK_EQUIP_PROP, equipmentEp::kSize, &r)) return fail(e, F_VALUE_GET);
  std::string text = valueOf(r);
  // An empty value is reported as an error of its own, with the buffer already cleared.
  if (text.empty()) return fail(SRV_EQUIP_NO_VALUE, F_VALUE_GET);
  std::memcpy(value, text.data(), text.size());
  return 0;
}

// Checks a value against the property's type and then stores it. With checkOnly set, the same
// checks run and give the same errors, but nothing is written.
uint64_t srv_EquipPropValueSet(uint16_t t, uint64_t property, const char* value, int32_t checkOnly) {
  MORRIN_INJECT("srv_EquipPropValueSet", F_EQUIPMENT_VALUE_SET);
  if (!value) return fail(TMS_BAD_ARGUMENT, F_EQUIPMENT_VALUE_SET);
  if (strnlen(value, SRV_EQUIP_VALUE_SIZE) >= SRV_EQUIP_VALUE_SIZE)
    return fail(SRV_EQUIP_VALUE_TOO_LONG, F_EQUIPMENT_VALUE_SET);
  const void* r = nullptr;
  // The record's content is not used. The read makes a bad property id fail here, before its type
  // is looked up.
  if (std::uint32_t e = readRec(t, property, OK_EQUIP_PROP, equipmentEp::kSize, &r))
    return fail(e, F_EQUIPMENT_VALUE_SET);
  std::uint64_t type = 0;
  if (std::uint32_t e = typeOf(t, property, &type)) return fail(e, F_EQUIPMENT_VALUE_SET);
  if (!type) return fail(SRV_EQUIP_PROP_NO_TYPE, F_EQUIPMENT_VALUE_SET);
  std::int32_t code = 0;
  if (std::uint32_t e = typeCode(t, type, &code)) return fail(e, F_EQUIPMENT_VALUE_SET);
  std::string text(value);
  // An empty text clears the value, so it skips both the syntax test and the location test.
  if (!text.empty() && !fits(code, text)) return fail(SRV_EQUIP_VALUE_SYNTAX, F_EQUIPMENT_VALUE_SET);
  if (!text.empty() && isLocation(code)) {
    std::set<std::string> taken;
    if (std::uint32_t e = otherValues(t, type, property, &taken)) return fail(e, F_EQUIPMENT_VALUE_SET);
    // The comparison is exact, so "l1" and "L1" count as different locations. Only properties of
    // the same type are compared.
    if (taken.count(text)) return fail(SRV_EQUIP_LOCATION_TAKEN, F_EQUIPMENT_VALUE_SET);
  }
  if (checkOnly) return 0;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, property, OK_EQUIP_PROP, equipmentEp::kSize, &w))
    return fail(e, F_EQUIPMENT_VALUE_SET);
  equipmentEp::value.set(w, text.c_str());
  return 0;
}

// Only proposes a location and reserves nothing: until srv_EquipPropValueSet stores it, another
// property can be offered the same one.
uint64_t srv_EquipPropLocationNextValueGet(uint16_t t, uint64_t property, char* value) {
  MORRIN_INJECT("srv_EquipPropLocationNextValueGet", F_NEXT_LOCATION);
  if (!value) return fail(TMS_BAD_ARGUMENT, F_NEXT_LOCATION);
  std::memset(value, 0, SRV_EQUIP_VALUE_SIZE);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = equipmentLiveKind(property, &kind)) return fail(e, F_NEXT_LOCATION);
  if (kind != OK_EQUIP_PROP) return fail(RES_WRONG_KIND, F_NEXT_LOCATION);
  std::string next;
  if (std::uint32_t e = nextLocation(t, property, &next)) return fail(e, F_NEXT_LOCATION);
  // Only the characters are copied; the terminator comes from clearing the buffer above.
  std::memcpy(value, next.data(), next.size());
  return 0;
}

uint64_t srv_EquipPropNameGet(uint16_t t, uint64_t property, char* name) {
  MORRIN_INJECT("srv_EquipPropNameGet", F_EQUIPMENT_NAME_GET);
  if (!name) return fail(TMS_BAD_ARGUMENT, F_EQUIPMENT_NAME_GET);
  std::memset(name, 0, SRV_EQUIP_NAME_SIZE);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, property, OK_EQUIP_PROP, equipmentEp::kSize, &r))
    return fail(e, F_EQUIPMENT_NAME_GET);
  equipmentEp::name.get(r, name, SRV_EQUIP_NAME_SIZE);
  return 0;
}

// Expects the plant object's descriptor, not the folder's own. Unlike equipPropsFolderOfOd, it
// never asks the host or creates a folder.
uint64_t srv_EquipPropsIdGet(uint16_t t, const OD* plant, uint64_t* folder) {
  MORRIN_INJECT("srv_EquipPropsIdGet", F_PROPS_ID);
  if (!plant || !folder) return fail(TMS_BAD_ARGUMENT, F_PROPS_ID);
  *folder = 0;
  std::int32_t od[6];
  std::memcpy(od, plant, sizeof od);
  std::uint64_t project = projectOfOd(od);
  if (!project) return fail(SRV_NOT_FOUND, F_PROPS_ID);
  std::uint64_t id = 0;
  std::uint32_t e = eid(tms_KeyFind(t, project, KK_EQUIP_PROPS_OF_PLANT, odKey(od).c_str(), nullptr, &id));
  if (e == TMS_KEY_NOT_FOUND) return fail(SRV_NOT_FOUND, F_PROPS_ID);
  if (e) return fail(e, F_PROPS_ID);
  *folder = id;
  return 0;
}

// ---- Number range -------------------------------------------------------------------

uint64_t srv_EquipPropTypesNumberRangeGet(uint16_t t, uint64_t object, int32_t* range) {
  MORRIN_INJECT("srv_EquipPropTypesNumberRangeGet", F_RANGE_GET);
  if (!range) return fail(TMS_BAD_ARGUMENT, F_RANGE_GET);
  std::uint64_t pool = 0;
  // rangeGet hands back the pool as well, which is of no use here.
  return fail(rangeGet(t, object, &pool, range), F_RANGE_GET);
}

uint64_t srv_EquipPropTypesNumberRangeInit(uint16_t t, uint64_t object, int32_t* range) {
  MORRIN_INJECT("srv_EquipPropTypesNumberRangeInit", F_RANGE_INIT);
  if (!range) return fail(TMS_BAD_ARGUMENT, F_RANGE_INIT);
  std::uint64_t pool = 0;
  // Finds the pool and makes sure that a range already stored can be read. Whatever it holds is
  // then replaced by the full range.
  if (std::uint32_t e = rangeGet(t, object, &pool, range)) return fail(e, F_RANGE_INIT);
  if (std::uint32_t e = rangeSet(t, pool, kRangeFirst, kRangeLast)) return fail(e, F_RANGE_INIT);
  // The caller sees the new range only once it is stored. If storing fails, the array still holds
  // the range read before.
  range[0] = kRangeFirst;
  range[1] = kRangeLast;
  return 0;
}

uint64_t srv_EquipPropTypesNumberRangeSet(uint16_t t, uint64_t object, int32_t first, int32_t second) {
  MORRIN_INJECT("srv_EquipPropTypesNumberRangeSet", F_RANGE_SET);
  // Equal ends are allowed and give a range of a single number.
  if (first > second) return fail(RES_INVALID_VALUE, F_RANGE_SET);
  std::int32_t range[2] = {};
  std::uint64_t pool = 0;
  // Called for the pool and for its errors; the old range it reads is not used.
  if (std::uint32_t e = rangeGet(t, object, &pool, range)) return fail(e, F_RANGE_SET);
  return fail(rangeSet(t, pool, first, second), F_RANGE_SET);
}

}  // extern "C"

}  // namespace talvex::morrin
