// The pools of data blocks of SFC types and their instances: the pool object
// of an instance's DB and the entries of pools.
#include "quassel.h"
#include "morrin/sfc/sfc_pools.h"

#include <cstring>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/pool_entry.h"

namespace talvex::morrin {
namespace {

// Finds or creates the pool object of an instance's DB and adds entries to pools. Pool objects and
// entries are the same kind of record, an OK_Y5_DB object of pool entry size, and ILK_POOL ties
// such a record to a DB. The tie is read from both ends: from the DB to find its pool, and from a
// pool to check that it belongs to a DB. Both calls do their changes in a nested transaction and
// hand out the new id only after the commit.
enum : std::int32_t { F_INSTANCE_POOL = 0xED100, F_POOL_ENTRY };

namespace sfcPoolsPe = rec::pool_entry;

// A new pool record owned by owner.
std::uint32_t poolRecordCreate(std::uint16_t t, std::uint64_t owner, std::uint64_t* id, void** record) {
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_Y5_DB, sfcPoolsPe::kSize, owner, id))) return e;
  return eid(tms_ObjectWrite(t, *id, record));
}

// The object tied over ILK_POOL to an object (0: none).
std::uint32_t poolPartnerGet(std::uint16_t t, std::uint64_t id, std::uint64_t* partner) {
  *partner = 0;
  // A missing tie is an ordinary answer, turned into success with partner 0, so callers test the
  // partner as well as the error.
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_POOL, id, partner));
  if (e && isNone(e)) {
    *partner = 0;
    return 0;
  }
  return e;
}

}  // namespace

extern "C" {

// Despite being a getter this writes on first use: with no pool tied yet, it creates one and ties
// it, and later calls return that same object.
uint64_t srv_SfcInstancePoolGet(uint16_t t, uint64_t instanceDb, uint64_t* pool) {
  MORRIN_INJECT("srv_SfcInstancePoolGet", F_INSTANCE_POOL);
  if (!pool) return answer(TMS_BAD_ARGUMENT, F_INSTANCE_POOL);
  *pool = 0;
  if (kindOf(instanceDb) != OK_Y5_DB) return answer(RES_NOT_Y5_DB, F_INSTANCE_POOL, 2);
  std::uint64_t tied = 0;
  if (std::uint32_t e = poolPartnerGet(t, instanceDb, &tied)) return answer(e, F_INSTANCE_POOL, 3);
  if (tied) {
    if (kindOf(tied) != OK_Y5_DB) return answer(RES_INVALID_VALUE, F_INSTANCE_POOL, 4);
    *pool = tied;
    return 0;
  }
  std::uint64_t owner = 0;
  // The new pool gets the same owner as the instance DB, not the DB itself as owner.
  if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, instanceDb, &owner))) return answer(e, F_INSTANCE_POOL, 5);
  Nested n(t);
  if (std::uint32_t e = n.begun()) return answer(e, F_INSTANCE_POOL, 6);
  std::uint64_t id = 0;
  void* w = nullptr;
  if (std::uint32_t e = poolRecordCreate(n.t(), owner, &id, &w)) return answer(e, F_INSTANCE_POOL, 7);
  if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_POOL, instanceDb, id))) return answer(e, F_INSTANCE_POOL, 8);
  if (std::uint32_t e = n.commit()) return answer(e, F_INSTANCE_POOL, 9);
  *pool = id;
  return 0;
}

uint64_t srv_PoolEntryCreate(uint16_t t, uint64_t parent, const char* name, uint16_t index, uint64_t db,
                             uint64_t* entry) {
  MORRIN_INJECT("srv_PoolEntryCreate", F_POOL_ENTRY);
  if (!entry) return answer(TMS_BAD_ARGUMENT, F_POOL_ENTRY);
  *entry = 0;
  // A parent of kind OK_Y5_FB takes entries over LK_POOL_FB; a pool tied to a DB takes them over
  // LK_POOL_DB.
  std::uint16_t link = LK_POOL_FB;
  if (kindOf(parent) != OK_Y5_FB) {
    // An instance's pool object: tied over ILK_POOL to the instance's DB.
    std::uint64_t instanceDb = 0;
    if (kindOf(parent) == OK_Y5_DB)
      if (std::uint32_t e = poolPartnerGet(t, parent, &instanceDb)) return answer(e, F_POOL_ENTRY, 2);
    if (!instanceDb || kindOf(instanceDb) != OK_Y5_DB) return answer(RES_WRONG_KIND, F_POOL_ENTRY, 3);
    link = LK_POOL_DB;
  }
  // Reading one character past the maximum is enough to tell a name that just fits from one that
  // is too long. A null name counts as empty and is refused.
  const std::size_t length = name ? strnlen(name, SRV_POOL_ENTRY_NAME_MAX + 1) : 0;
  if (length == 0 || length > SRV_POOL_ENTRY_NAME_MAX) return answer(RES_INVALID_VALUE, F_POOL_ENTRY, 4);
  // An entry may have no DB; 0 is then stored as its dbId.
  if (db && kindOf(db) != OK_Y5_DB) return answer(RES_INVALID_VALUE, F_POOL_ENTRY, 5);
  std::uint64_t dbTied = 0;
  if (db && link == LK_POOL_DB)
    if (std::uint32_t e = poolPartnerGet(t, db, &dbTied)) return answer(e, F_POOL_ENTRY, 6);
  Nested n(t);
  if (std::uint32_t e = n.begun()) return answer(e, F_POOL_ENTRY, 7);
  std::uint64_t id = 0;
  void* w = nullptr;
  if (std::uint32_t e = poolRecordCreate(n.t(), parent, &id, &w)) return answer(e, F_POOL_ENTRY, 8);
  sfcPoolsPe::name.set(w, name);
  sfcPoolsPe::dbId.set(w, db);
  sfcPoolsPe::slot.set(w, index);
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), link, id, 0, parent, 0))) return answer(e, F_POOL_ENTRY, 9);
  // Below an instance's pool, the entry also becomes the pool object of its DB, so
  // srv_SfcInstancePoolGet on that DB returns this entry and the entry can itself be a parent. A
  // DB that already has a tie keeps it.
  if (db && link == LK_POOL_DB && !dbTied)
    if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_POOL, db, id))) return answer(e, F_POOL_ENTRY, 10);
  if (std::uint32_t e = n.commit()) return answer(e, F_POOL_ENTRY, 11);
  *entry = id;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
