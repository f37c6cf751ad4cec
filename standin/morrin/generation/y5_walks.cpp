// What the generator's walks over a Y5 program ask of the server: the filters
// and number-area selections of the DB and FC key walks, the count of altered
// blocks, the pool DB of an SFC type that a pool DB stands for, and where an
// object lives in the compiled program (its resource record).
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/conn_types.h"
#include "morrin/core/value_types.h"
#include "morrin/generation/y5_fc_area.h"
#include "morrin/generation/y5_walks.h"
#include "morrin/core/names.h"
#include "morrin/core/connection_reads.h"
#include "morrin/core/para_names.h"
#include "morrin/runtime/globalvar.h"
#include "morrin/core/paths.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "quassel/index.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/connection.h"
#include "records/y5_db.h"
#include "records/global_var.h"
#include "records/operand_object.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/y5_db_elem.h"
#include "records/y5_fc.h"
#include "morrin/runtime/runseq_store.h"
#include "morrin/generation/y5_model.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t {
  F_DB_RANGE = 0xE7350,
  F_FC_RANGE,
  F_POOL_DB,
  F_RESOURCE,
  F_OPERAND_CREATE,
};

// The number areas of the next selections (both ends included).
struct Range {
  std::uint16_t first = 0;
  std::uint16_t last = 0xFFFF;
  bool holds(std::uint16_t n) const { return n >= first && n <= last; }
};
alignas(8) thread_local Range g_dbRange;
alignas(8) thread_local Range g_fcRange;

// A DB's record, or null (a failed read is noted by the filter's scope).
const void* dbRecord(std::uint16_t t, std::uint64_t id) {
  const void* r = nullptr;
  if (kindOf(id) != OK_Y5_DB) return nullptr;
  if (std::uint32_t e = readRec(t, id, OK_Y5_DB, rec::y5_db::kSize, &r)) {
    noteFailure(e);
    return nullptr;
  }
  return r;
}

const void* fcRecord(std::uint16_t t, std::uint64_t id) {
  const void* r = nullptr;
  if (kindOf(id) != OK_Y5_FC) return nullptr;
  if (std::uint32_t e = readRec(t, id, OK_Y5_FC, rec::y5_fc::kSize, &r)) {
    noteFailure(e);
    return nullptr;
  }
  return r;
}

// The additional value the code generator keeps with an object (its
// attribute "Y5_additional"; 0 without it).
std::uint32_t additionalValue(std::uint16_t t, std::uint64_t object, std::int32_t* value) {
  *value = 0;
  std::uint32_t e = eid(srv_AttrGet(t, object, "Y5_additional", value));
  if (e == SRV_ATTR_ABSENT) {
    *value = 0;
    return 0;
  }
  return e;
}

// Form 1: the DB element configured for the object.
std::uint32_t elementResource(std::uint16_t t, std::uint64_t object, std::uint64_t element, std::uint8_t* r,
                              bool texts) {
  const void* e = nullptr;
  if (std::uint32_t x = readRec(t, element, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &e)) return x;
  std::uint64_t db = 0;
  if (std::uint32_t x = eid(tms_ObjectOwnerGet(t, element, &db))) return x;
  std::uint16_t number = 0;
  if (std::uint32_t x = y5NumberGet(t, db, &number)) return x;
  const void* d = nullptr;
  if (std::uint32_t x = readRec(t, db, OK_Y5_DB, rec::y5_db::kSize, &d)) return x;
  std::int32_t additional = 0;
  if (std::uint32_t x = additionalValue(t, object, &additional)) return x;
  std::int32_t form = 1, dataType = 0;
  std::uint8_t size = 0;
  char name[24] = {};
  if (kindOf(object) == OK_PARA) {
    const void* p = nullptr;
    const void* pt = nullptr;
    if (std::uint32_t x = readRec(t, object, OK_PARA, rec::para::kSize, &p)) return x;
    if (std::uint32_t x = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &pt))
      return x;
    dataType = rec::para_type::dataType.get(pt);
    size = sizeOfType(rec::para_type::dataType.get(pt), rec::para_type::length.get(pt));
    // The name only goes into the texts.
    if (texts) {
      char full[SRV_PARA_NAME_MAX + 1] = {};
      if (std::uint32_t x = eid(srv_ParaNameGet(t, object, full))) return x;
      std::memcpy(name, full, strnlen(full, sizeof name));
    }
  }
  std::uint16_t offset = rec::y5_db_elem::position.get(e);
  std::uint8_t bit = rec::y5_db_elem::bit.get(e);
  std::memcpy(r + 264, &form, 4);
  std::memcpy(r + 268, &dataType, 4);
  std::memcpy(r + 272, &object, 8);
  std::memcpy(r + 280, &number, 2);
  r[282] = size;
  std::memcpy(r + 284, &offset, 2);
  r[286] = bit;
  if (texts) std::memcpy(r + 287, name, sizeof name);
  std::memcpy(r + 544, &additional, 4);
  std::memcpy(r + 552, &db, 8);
  // An element of a deleted DB is no usable address.
  if (rec::y5_db::origin.get(d) == SRV_Y5_ORIGIN_DELETED) {
    const std::int32_t none = 1;
    std::memcpy(r, &none, 4);
    if (texts) std::snprintf(reinterpret_cast<char*>(r + 4), 257, "DB %u is deleted", static_cast<unsigned>(number));
  }
  return 0;
}

// Whether a runtime group or SFC body stands in a run sequence: a group has a
// task or group above it over LK_RUN_SEQ, an SFC body an element that does.
std::uint32_t inRunSequence(std::uint16_t t, std::uint64_t object, std::uint16_t kind, bool* yes) {
  *yes = false;
  std::uint64_t above = 0;
  if (kind == OK_PROC_GROUP) {
    if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, object, &above)) return e;
    *yes = above != 0;
    return 0;
  }
  std::vector<std::uint64_t> elements;
  if (std::uint32_t e = childrenGet(t, LK_PROC_SEQ_ELEM, object, &elements)) return e;
  for (std::uint64_t element : elements) {
    if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, element, &above)) return e;
    if (above) {
      *yes = true;
      return 0;
    }
  }
  return 0;
}

// Form 0, a symbol of the program: a global variable that names no DB
// element (GlobalVarRecord +210 is 0), the program itself, or a runtime group
// or SFC body that stands in a run sequence and has no compiled block yet
// (its run sequence is called by its symbol). +268 the data type (0 for a
// group or SFC body), +272 the symbol, +544 the data type's length, +552 the
// address attribute (empty when it has none). SRV_NO_Y5_RESOURCE for other
// objects.
std::uint32_t symbolicResource(std::uint16_t t, std::uint64_t object, std::uint16_t kind, std::uint64_t operand,
                               std::uint8_t* r, bool texts) {
  std::int32_t dataType = 0, length = 0;
  if (kind == OK_GLOBAL_VAR) {
    const void* g = nullptr;
    if (std::uint32_t e = readRec(t, object, OK_GLOBAL_VAR, rec::global_var::kSize, &g)) return e;
    if (rec::global_var::representation.get(g) != 0 && !operand) return SRV_NO_Y5_RESOURCE;
    dataType = rec::global_var::dataType.get(g);
    length = rec::global_var::typeDetail.get(g);
  } else if ((kind == OK_PROC_GROUP || kind == OK_SFC_BODY) && !operand) {
    bool running = false;
    if (std::uint32_t e = inRunSequence(t, object, kind, &running)) return e;
    if (!running) return SRV_NO_Y5_RESOURCE;
  } else if (kind != OK_PROGRAM && !operand) {
    return SRV_NO_Y5_RESOURCE;
  }
  std::int32_t additional = 0;
  if (std::uint32_t e = additionalValue(t, object, &additional)) return e;
  if (operand) {
    namespace oo = rec::operand_object;
    const void* o = nullptr;
    if (std::uint32_t e = readRec(t, operand, OK_Y5_OPERAND, oo::kSize, &o)) return e;
    std::memcpy(r + 536, &operand, 8);
    if (oo::area.get(o) == 4) {
      const std::int32_t type = oo::areaWord2.get(o);
      const std::uint16_t offset = oo::areaWord3.get(o);
      std::memcpy(r + 864, &type, 4);
      r[868] = oo::areaByte1.get(o);
      std::memcpy(r + 870, &offset, 2);
      r[872] = oo::areaByte3.get(o);
    }
  }
  std::memcpy(r + 876, &additional, 4);
  const std::int32_t form = 0;
  std::memcpy(r + 264, &form, 4);
  std::memcpy(r + 268, &dataType, 4);
  std::memcpy(r + 544, &length, 4);
  if (!texts) return 0;
  char name[SRV_OBJECT_NAME_SIZE + 1] = {};
  if (kind == OK_GLOBAL_VAR) {
    std::uint32_t e = eid(srv_GlobalVarSymbolGet(t, object, name));
    if (e && e != SRV_NOT_FOUND) return e;
  } else if (std::uint32_t e = eid(srv_ObjectNameGet(t, object, name))) {
    return e;
  }
  char address[257] = {};
  std::uint32_t e = eid(srv_AttrTextGet(t, object, "address", address, sizeof address));
  if (e && e != SRV_ATTR_ABSENT) return e;
  std::memcpy(r + 272, name, strnlen(name, SRV_OBJECT_NAME_SIZE));
  std::memcpy(r + 552, address, strnlen(address, 256));
  return 0;
}

// The global variable a textual reference's text names in its sink's
// program; 0 when it names none.
std::uint32_t textualRefTarget(std::uint16_t t, std::uint64_t connection, std::uint64_t* variable) {
  *variable = 0;
  char text[513] = {};
  if (std::uint32_t e = eid(srv_TextualRefGet(t, connection, text))) return e;
  std::uint64_t sink = 0;
  if (std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, connection, &sink)))
    return isNone(e) ? 0 : e;
  std::uint64_t found = 0;
  std::uint32_t e = eid(srv_GlobalVarNameCheck(t, sink, text, 0, nullptr, nullptr, &found));
  if (e == SRV_GLOBAL_VAR_NEW) return 0;
  if (e) return isNone(e) || e == RES_INVALID_VALUE ? 0 : e;
  *variable = found;
  return 0;
}

bool isCompiledBlock(std::uint16_t k) {
  return k == OK_Y5_OB || k == OK_Y5_FC || k == OK_Y5_FB || k == OK_Y5_SFB || k == OK_Y5_SFC || k == OK_Y5_DB;
}

}  // namespace

std::uint8_t sizeOfType(std::uint16_t dataType, std::int16_t length) {
  switch (dataType) {
    case SRV_DT_BOOL: return 0;
    case 5:   // BYTE
    case 20:  // SINT
    case 49:  // USINT
      return 1;
    case SRV_DT_INT:
    case 6:   // WORD
    case 50:  // UINT
      return 2;
    case SRV_DT_DINT:
    case SRV_DT_REAL:
    case 7:   // DWORD
    case 51:  // UDINT
    case 16:  // TIME
    case 17:  // DATE
    case 18:  // TIME_OF_DAY
      return 4;
    case 22:  // LREAL
    case 19:  // DATE_AND_TIME
    case 21:  // LINT
    case 52:  // ULINT
      return 8;
    default: return length > 0 && length < 256 ? static_cast<std::uint8_t>(length) : 0;
  }
}

extern "C" {

int32_t srv_FilterY5ChainDbsAndDeletedY5Dbs(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    const void* r = dbRecord(t, id);
    if (!r || rec::y5_db::dbKind.get(r) == 1 || rec::y5_db::origin.get(r) == SRV_Y5_ORIGIN_DELETED) return false;
    if (rec::y5_db::dbKind.get(r) != 0) return true;
    // A parameter DB is held by its configuration object; one the program
    // declares for itself (a dependency on loading) has none and is no
    // parameter DB of a block or SFC chart: it is left out.
    std::uint64_t holder = 0;
    if (std::uint32_t e = parentGet(t, LK_RESOURCE_OWNER, id, &holder)) {
      noteFailure(e);
      return false;
    }
    return holder != 0;
  });
}

uint64_t srv_SetRangeOfY5DbNumbersForSelection(uint16_t t, uint16_t first, uint16_t last) {
  MORRIN_INJECT("srv_SetRangeOfY5DbNumbersForSelection", F_DB_RANGE);
  (void)t;
  quassel_idx_FilterCriteriaChanged();
  g_dbRange = Range{first, last};
  return 0;
}

uint64_t srv_SetRangeOfY5FcNumbersForSelection(uint16_t t, uint16_t first, uint16_t last) {
  MORRIN_INJECT("srv_SetRangeOfY5FcNumbersForSelection", F_FC_RANGE);
  (void)t;
  quassel_idx_FilterCriteriaChanged();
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
    return r && rec::y5_fc::origin.get(r) != SRV_Y5_ORIGIN_SYSTEM && g_fcRange.holds(rec::y5_fc::number.get(r));
  });
}

int32_t srv_SelectSystemY5Fcs(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    const void* r = fcRecord(t, id);
    return r && g_fcRange.holds(rec::y5_fc::number.get(r));
  });
}

int32_t srv_SelectUserY5Fcs(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    const void* r = fcRecord(t, id);
    return r && !g_fcRange.holds(rec::y5_fc::number.get(r));
  });
}

uint64_t srv_CorrespondingY5SfcTypePoolDbDetermine(uint16_t t, uint64_t db, uint64_t* poolDb) {
  MORRIN_INJECT("srv_CorrespondingY5SfcTypePoolDbDetermine", F_POOL_DB);
  if (!poolDb) return fail(TMS_BAD_ARGUMENT, F_POOL_DB);
  *poolDb = 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, db, OK_Y5_DB, rec::y5_db::kSize, &r)) return fail(e, F_POOL_DB);
  std::uint64_t pool = rec::y5_db::objectId.get(r);
  if (rec::y5_db::dbKind.get(r) != 2 || !pool) return 0;
  std::uint64_t other = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_POOL, pool, &other));
  if (e) return isNone(e) ? 0 : fail(e, F_POOL_DB);
  if (kindOf(other) == OK_Y5_DB) *poolDb = other;
  return 0;
}

uint64_t srv_Y5ResourceGet(uint16_t t, uint64_t object, void* record, int32_t flag) {
  MORRIN_INJECT("srv_Y5ResourceGet", F_RESOURCE);
  if (!record) return fail(TMS_BAD_ARGUMENT, F_RESOURCE);
  auto* r = static_cast<std::uint8_t*>(record);
  std::memset(r, 0, SRV_Y5_RESOURCE_SIZE);
  if (flag != 0 && flag != 1) return fail(RES_INVALID_VALUE, F_RESOURCE);
  const bool texts = flag == 1;
  std::uint16_t k = 0;
  if (std::uint32_t e = kindGet(object, &k)) return fail(e, F_RESOURCE);
  if (k == OK_NONE) return fail(RES_NOT_FOUND, F_RESOURCE);
  if (k == OK_CONNECTION) {
    // A textual reference stands for the variable its text names.
    const void* c = nullptr;
    if (std::uint32_t e = readRec(t, object, OK_CONNECTION, rec::connection::kSize, &c)) return fail(e, F_RESOURCE);
    if ((rec::connection::connType.get(c) & 0x7F) != SRV_CONN_TEXTUAL_REF) return fail(SRV_NO_Y5_RESOURCE, F_RESOURCE);
    std::uint64_t variable = 0;
    if (std::uint32_t e = textualRefTarget(t, object, &variable)) return fail(e, F_RESOURCE);
    if (!variable) return fail(SRV_NO_Y5_RESOURCE, F_RESOURCE);
    return srv_Y5ResourceGet(t, variable, record, flag);
  }
  // The list's buffer is kept for the thread's next call: the list is read
  // only by the loop below, which returns at the first call it makes.
  thread_local std::vector<std::uint64_t> resources;
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, object, &resources)) return fail(e, F_RESOURCE);
  std::uint64_t blocks[2] = {};
  std::uint64_t operand = 0;
  int found = 0;
  for (std::uint64_t child : resources) {
    std::uint16_t ck = kindOf(child);
    if (ck == OK_Y5_DB_ELEMENT) {
      if (std::uint32_t e = elementResource(t, object, child, r, texts)) {
        std::memset(r, 0, SRV_Y5_RESOURCE_SIZE);
        return fail(e, F_RESOURCE);
      }
      return 0;
    }
    if (ck == OK_Y5_OPERAND && !operand) operand = child;
    if (isCompiledBlock(ck) && found < 2) blocks[found++] = child;
  }
  if (!found) {
    if (std::uint32_t e = symbolicResource(t, object, k, operand, r, texts)) {
      std::memset(r, 0, SRV_Y5_RESOURCE_SIZE);
      return fail(e, F_RESOURCE);
    }
    return 0;
  }
  std::uint16_t numbers[2] = {};
  for (int i = 0; i < found; ++i)
    if (std::uint32_t e = y5NumberGet(t, blocks[i], &numbers[i])) return fail(e, F_RESOURCE);
  std::int32_t additional = 0;
  if (std::uint32_t e = additionalValue(t, object, &additional)) return fail(e, F_RESOURCE);
  // A global variable compiled into a block of its own holds the whole block:
  // its data type and length.
  std::int32_t dataType = 0;
  if (k == OK_GLOBAL_VAR) {
    const void* g = nullptr;
    if (std::uint32_t e = readRec(t, object, OK_GLOBAL_VAR, rec::global_var::kSize, &g)) return fail(e, F_RESOURCE);
    dataType = rec::global_var::dataType.get(g);
    r[276] = sizeOfType(rec::global_var::dataType.get(g), rec::global_var::typeDetail.get(g));
  }
  std::int32_t form = 2;
  std::memcpy(r + 264, &form, 4);
  std::memcpy(r + 268, &dataType, 4);
  std::memcpy(r + 272, &numbers[0], 2);
  std::memcpy(r + 274, &numbers[1], 2);
  std::memcpy(r + 540, &additional, 4);
  std::memcpy(r + 544, &blocks[0], 8);
  return 0;
}

uint64_t srv_Y5OperandCreate(uint16_t t, uint64_t object, uint8_t area, uint64_t* operand) {
  MORRIN_INJECT("srv_Y5OperandCreate", F_OPERAND_CREATE);
  if (!operand) return fail(TMS_BAD_ARGUMENT, F_OPERAND_CREATE);
  *operand = 0;
  if (kindOf(object) == OK_NONE) return fail(RES_NOT_FOUND, F_OPERAND_CREATE);
  if (area > 12) return fail(RES_INVALID_VALUE, F_OPERAND_CREATE);
  std::uint64_t program = 0;
  if (std::uint32_t e = programOfGet(t, object, &program)) return fail(e, F_OPERAND_CREATE);
  if (kindOf(program) != OK_PROGRAM) return fail(RES_INVALID_VALUE, F_OPERAND_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_OPERAND_CREATE);
  std::uint64_t id = 0;
  std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_Y5_OPERAND, rec::operand_object::kSize, program, &id));
  if (!e) e = eid(tms_PcLinkInsert(n.t(), LK_RESOURCE_OWNER, id, 0, object, 0));
  void* w = nullptr;
  if (!e) e = writeRec(n.t(), id, OK_Y5_OPERAND, rec::operand_object::kSize, &w);
  if (!e) rec::operand_object::area.set(w, area);
  if (!e) e = n.commit();
  if (e) return fail(e, F_OPERAND_CREATE);
  *operand = id;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
