// What the generator's walks over a Y5 program ask of the server: the filters
// and number-area selections of the DB and FC key walks, the count of altered
// blocks and the pool DB of an SFC type that a pool DB stands for.
#include <morrin.h>
#include <morrin/para_info.h>
#include <morrin/paths.h>
#include <morrin/selection.h>
#include <morrin/y5_walks.h>

#include <cstring>
#include <vector>

#include "inject.h"
#include "model.h"
#include "records/y5_db.h"
#include "records/global_var.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/y5_db_elem.h"
#include "records/y5_fc.h"
#include "y5_model.h"

namespace talvex::morrin {
namespace {

// Picks DBs and FCs for key walks, finds a related pool DB, and fills a fixed-layout record that
// says which Y5 resource an object has. For the range filters, the caller first sets a number area
// and then runs the walk; the area stays in a file-wide variable until it is set again. The
// filters test records inside guardedFilter, and failed reads are reported through noteFailure.
// srv_Y5ResourceGet clears the record, and its helpers write into it at byte offsets, with the
// form number at +264 telling how to read the rest.
enum : std::int32_t {
  F_DB_RANGE = 0xE7340,
  F_FC_RANGE,
  F_POOL_DB,
  F_RESOURCE,
};

std::uint64_t fail(std::uint32_t e, std::int32_t fid) { return answer(e, fid); }

// The number areas of the next selections (both ends included).
struct Range {
  // The defaults cover every 16-bit number, so a walk started before any area is set is not
  // limited. An area whose first is above its last, such as 10 to 5, holds nothing.
  std::uint16_t first = 0;
  std::uint16_t last = 0xFFFF;
  bool holds(std::uint16_t n) const { return n >= first && n <= last; }
};
// The areas do not depend on t: a new setting applies to every later walk.
Range g_dbRange;
// Both FC filters read this one area, so it has to be set again between two walks that look at
// different number areas.
Range g_fcRange;

// A DB's record, or null (a failed read is noted by the filter's scope).
const void* dbRecord(std::uint16_t t, std::uint64_t id) {
  const void* r = nullptr;
  // An object of another kind gives null without a noted failure, so the filter simply passes it
  // over.
  if (kindOf(id) != OK_Y5_DB) return nullptr;
  if (std::uint32_t e = readRec(t, id, OK_Y5_DB, rec::y5_db::kSize, &r)) {
    noteFailure(e);
    return nullptr;
  }
  return r;
}

// Works as dbRecord does, for FCs: null for another kind, and a noted failure when the read goes
// wrong.
const void* fcRecord(std::uint16_t t, std::uint64_t id) {
  const void* r = nullptr;
  if (kindOf(id) != OK_Y5_FC) return nullptr;
  if (std::uint32_t e = readRec(t, id, OK_Y5_FC, rec::y5_fc::kSize, &r)) {
    noteFailure(e);
    return nullptr;
  }
  return r;
}

// The byte size of a value of a data type (0 for a bit).
std::uint8_t sizeOfType(std::uint16_t dataType, std::int16_t length) {
  switch (dataType) {
    case SRV_DT_BOOL: return 0;
    case SRV_DT_INT: return 2;
    case SRV_DT_DINT:
    case SRV_DT_REAL: return 4;
    // Other types use their declared length if it fits the one-byte result: 16 gives 16, while 0,
    // negative lengths and 300 give 0. A size of 0 therefore does not prove that the type is a
    // bit.
    default: return length > 0 && length < 256 ? static_cast<std::uint8_t>(length) : 0;
  }
}

// Form 1: the DB element configured for the object.
std::uint32_t elementResource(std::uint16_t t, std::uint64_t object, std::uint64_t element, std::uint8_t* r) {
  const void* e = nullptr;
  if (std::uint32_t x = readRec(t, element, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &e)) return x;
  std::uint64_t db = 0;
  // The element record supplies only position and bit; the DB number comes from the object that
  // owns the element.
  if (std::uint32_t x = eid(tms_ObjectOwnerGet(t, element, &db))) return x;
  std::uint16_t number = 0;
  if (std::uint32_t x = y5NumberGet(t, db, &number)) return x;
  std::int32_t form = 1, dataType = 0;
  std::uint8_t size = 0;
  char name[24] = {};
  // Only parameters supply a data type, size and name. For any other object these fields stay 0
  // and empty.
  if (kindOf(object) == OK_PARA) {
    const void* p = nullptr;
    const void* pt = nullptr;
    if (std::uint32_t x = readRec(t, object, OK_PARA, rec::para::kSize, &p)) return x;
    if (std::uint32_t x = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &pt))
      return x;
    dataType = rec::para_type::dataType.get(pt);
    size = sizeOfType(rec::para_type::dataType.get(pt), rec::para_type::length.get(pt));
    char full[SRV_PARA_NAME_MAX + 1] = {};
    if (std::uint32_t x = eid(srv_ParaNameGet(t, object, full))) return x;
    // A name of 24 or more characters fills the field with no terminator, so a reader must stop
    // after 24 bytes.
    std::memcpy(name, full, strnlen(full, sizeof name));
  }
  std::uint16_t offset = rec::y5_db_elem::position.get(e);
  std::uint8_t bit = rec::y5_db_elem::bit.get(e);
  // Nothing is written until every read has succeeded. The fields are copied bytewise because the
  // record is a plain byte buffer, and the name starts at the odd offset 287.
  std::memcpy(r + 264, &form, 4);
  std::memcpy(r + 268, &dataType, 4);
  std::memcpy(r + 272, &object, 8);
  std::memcpy(r + 280, &number, 2);
  r[282] = size;
  std::memcpy(r + 284, &offset, 2);
  r[286] = bit;
  std::memcpy(r + 287, name, sizeof name);
  return 0;
}

// Form 0, a symbol of the program: a global variable that names no DB
// element (GlobalVarRecord +210 is 0), or the program itself. +268 the data
// type, +272 the symbol, +544 the data type's length, +552 the address
// attribute (empty when it has none). SRV_NO_Y5_RESOURCE for other objects.
std::uint32_t symbolicResource(std::uint16_t t, std::uint64_t object, std::uint16_t kind, std::uint8_t* r) {
  std::int32_t dataType = 0, length = 0;
  if (kind == OK_GLOBAL_VAR) {
    const void* g = nullptr;
    if (std::uint32_t e = readRec(t, object, OK_GLOBAL_VAR, rec::global_var::kSize, &g)) return e;
    if (rec::global_var::representation.get(g) != 0) return SRV_NO_Y5_RESOURCE;
    dataType = rec::global_var::dataType.get(g);
    // Both values stay 0 for the program itself, which has no data type.
    length = rec::global_var::typeDetail.get(g);
  } else if (kind != OK_PROGRAM) {
    return SRV_NO_Y5_RESOURCE;
  }
  char name[SRV_OBJECT_NAME_SIZE + 1] = {};
  if (kind == OK_GLOBAL_VAR) {
    std::uint32_t e = eid(srv_GlobalVarSymbolGet(t, object, name));
    // A variable without a symbol is accepted and leaves the name empty; for the program, a
    // missing name is an error.
    if (e && e != SRV_NOT_FOUND) return e;
  } else if (std::uint32_t e = eid(srv_ObjectNameGet(t, object, name))) {
    return e;
  }
  char address[257] = {};
  std::uint32_t e = eid(srv_AttrTextGet(t, object, "address", address, sizeof address));
  if (e && e != SRV_ATTR_ABSENT) return e;
  std::int32_t form = 0;
  std::memcpy(r + 264, &form, 4);
  std::memcpy(r + 268, &dataType, 4);
  std::memcpy(r + 272, name, strnlen(name, SRV_OBJECT_NAME_SIZE));
  std::memcpy(r + 544, &length, 4);
  // Only the characters are copied, here and for the name; the zeros that srv_Y5ResourceGet put
  // there end shorter texts.
  std::memcpy(r + 552, address, strnlen(address, 256));
  return 0;
}

bool isCompiledBlock(std::uint16_t k) {
  return k == OK_Y5_OB || k == OK_Y5_FC || k == OK_Y5_FB || k == OK_Y5_SFB || k == OK_Y5_SFC || k == OK_Y5_DB;
}

}  // namespace
}  // namespace talvex::morrin

using namespace talvex::morrin;
namespace rec = talvex::rec;

extern "C" {

int32_t srv_FilterY5ChainDbsAndDeletedY5Dbs(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    const void* r = dbRecord(t, id);
    // True keeps the DB. Kind 1, the deleted origin, and objects that are no DB at all are left
    // out.
    return r && rec::y5_db::dbKind.get(r) != 1 && rec::y5_db::origin.get(r) != SRV_Y5_ORIGIN_DELETED;
  });
}

uint64_t srv_SetRangeOfY5DbNumbersForSelection(uint16_t t, uint16_t first, uint16_t last) {
  MORRIN_INJECT("srv_SetRangeOfY5DbNumbersForSelection", F_DB_RANGE);
  (void)t;
  g_dbRange = Range{first, last};
  return 0;
}

uint64_t srv_SetRangeOfY5FcNumbersForSelection(uint16_t t, uint16_t first, uint16_t last) {
  MORRIN_INJECT("srv_SetRangeOfY5FcNumbersForSelection", F_FC_RANGE);
  (void)t;
  g_fcRange = Range{first, last};
  return 0;
}

int32_t srv_SelectSystemY5DbsInUserArea(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    const void* r = dbRecord(t, id);
    return r && rec::y5_db::origin.get(r) == SRV_Y5_ORIGIN_SYSTEM && g_dbRange.holds(rec::y5_db::number.get(r));
  });
}

int32_t srv_SelectSystemY5FcsInUserArea(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    const void* r = fcRecord(t, id);
    return r && rec::y5_fc::origin.get(r) == SRV_Y5_ORIGIN_SYSTEM && g_fcRange.holds(rec::y5_fc::number.get(r));
  });
}

int32_t srv_SelectUserY5FcsInSystemArea(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    const void* r = fcRecord(t, id);
    // Every origin other than the system one counts as user here.
    return r && rec::y5_fc::origin.get(r) != SRV_Y5_ORIGIN_SYSTEM && g_fcRange.holds(rec::y5_fc::number.get(r));
  });
}

uint64_t srv_CorrespondingY5SfcTypePoolDbDetermine(uint16_t t, uint64_t db, uint64_t* poolDb) {
  MORRIN_INJECT("srv_CorrespondingY5SfcTypePoolDbDetermine", F_POOL_DB);
  if (!poolDb) return fail(TMS_BAD_ARGUMENT, F_POOL_DB);
  *poolDb = 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, db, OK_Y5_DB, rec::y5_db::kSize, &r)) return fail(e, F_POOL_DB);
  std::uint64_t pool = rec::y5_db::objectId.get(r);
  // Only a DB of kind 2 with an object id can lead to a pool DB. For others the call succeeds with
  // poolDb 0, so callers must check the value as well as the answer.
  if (rec::y5_db::dbKind.get(r) != 2 || !pool) return 0;
  std::uint64_t other = 0;
  // Follows the pool link backwards, from the pool object to the object that refers to it. Finding
  // none is a normal result, and so is finding something other than a DB.
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_POOL, pool, &other));
  if (e) return isNone(e) ? 0 : fail(e, F_POOL_DB);
  if (kindOf(other) == OK_Y5_DB) *poolDb = other;
  return 0;
}

uint64_t srv_Y5ResourceGet(uint16_t t, uint64_t object, void* record, int32_t flag) {
  MORRIN_INJECT("srv_Y5ResourceGet", F_RESOURCE);
  (void)flag;
  if (!record) return fail(TMS_BAD_ARGUMENT, F_RESOURCE);
  auto* r = static_cast<std::uint8_t*>(record);
  // The caller must supply SRV_Y5_RESOURCE_SIZE bytes. Clearing them first matters because each
  // form writes only its own fields.
  std::memset(r, 0, SRV_Y5_RESOURCE_SIZE);
  std::uint16_t k = 0;
  if (std::uint32_t e = kindGet(object, &k)) return fail(e, F_RESOURCE);
  if (k == OK_NONE) return fail(RES_NOT_FOUND, F_RESOURCE);
  std::vector<std::uint64_t> resources;
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, object, &resources)) return fail(e, F_RESOURCE);
  std::uint16_t numbers[2] = {};
  int found = 0;
  for (std::uint64_t child : resources) {
    std::uint16_t ck = kindOf(child);
    // A DB element decides at once, even after compiled blocks: their numbers are still in a local
    // array, so nothing of them is in the record.
    if (ck == OK_Y5_DB_ELEMENT) {
      if (std::uint32_t e = elementResource(t, object, child, r)) {
        std::memset(r, 0, SRV_Y5_RESOURCE_SIZE);
        return fail(e, F_RESOURCE);
      }
      return 0;
    }
    // Only the first two blocks are kept. The loop still runs on past them, since a DB element may
    // follow.
    if (isCompiledBlock(ck) && found < 2) {
      if (std::uint32_t e = y5NumberGet(t, child, &numbers[found])) return fail(e, F_RESOURCE);
      ++found;
    }
  }
  // With neither a DB element nor a compiled block, the object can only be described by its
  // symbol.
  if (!found) {
    if (std::uint32_t e = symbolicResource(t, object, k, r)) {
      std::memset(r, 0, SRV_Y5_RESOURCE_SIZE);
      return fail(e, F_RESOURCE);
    }
    return 0;
  }
  // Form 2 holds up to two block numbers in the order of the children: blocks 12 and 40 give 12 at
  // +272 and 40 at +274, and a single block leaves 0 at +274.
  std::int32_t form = 2;
  std::memcpy(r + 264, &form, 4);
  std::memcpy(r + 272, &numbers[0], 2);
  std::memcpy(r + 274, &numbers[1], 2);
  return 0;
}

}  // extern "C"
