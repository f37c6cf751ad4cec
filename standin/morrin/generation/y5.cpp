// The Y5 program of a CPU: compiled blocks and DBs made and keyed by number
// under the program, held by their configuration objects.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/generation/y5.h"
#include "morrin/client/ods.h"
#include "morrin/core/projects.h"
#include "morrin/runtime/mapping.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/mapped_objects.h"
#include "records/y5_db.h"
#include "records/y5_db_elem.h"
#include "records/y5_fb.h"
#include "records/y5_fc.h"
#include "records/y5_ob.h"
#include "records/y5_sfb.h"
#include "records/y5_sfc.h"
#include "morrin/generation/y5_model.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t {
  F_Y5_BLOCK_CREATE = 0xE3300,
  F_DB_CREATE = 0xE3301,
  F_Y5_ELEMENT_CREATE = 0xE3302,
  F_RELATED_RESOURCE = 0xE3306,
  F_OFFLINE_CONTAINERS = 0xE3307,
  F_DB_SEQUENCE_SET = 0xE3308,
  F_CONFIG_OBJECT = 0xE2841,
};

}  // namespace

// Accepts a program, which is handed back as it is, or a CPU, which is followed to its program.
// The second kindGet keeps a failed look-up apart from an object that can be read but is no
// program, which gives RES_DB_INCONSISTENT.
std::uint32_t y5ProgramGet(std::uint16_t t, std::uint64_t object, std::uint64_t* program) {
  *program = 0;
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(object, &kind)) return e;
  if (kind == OK_PROGRAM) {
    *program = object;
    return 0;
  }
  if (kind != OK_CPU) return RES_WRONG_KIND;
  if (std::uint32_t e = eid(srv_ReplicationIdGet(t, object, program))) return e;
  if (std::uint32_t e = kindGet(*program, &kind)) return e;
  return kind == OK_PROGRAM ? 0 : RES_DB_INCONSISTENT;
}

std::uint32_t y5NumberKeySet(std::uint16_t t, std::uint64_t program, std::uint16_t keyKind, std::uint16_t number,
                             std::uint64_t block) {
  char text[SRV_Y5_NUMBER_KEY_SIZE];
  srv_Y5NumberKeyText(number, text);
  // The entry is made first, because tms_KeyUpdate then puts the data on it, named by the same
  // owner, kind, text and block.
  if (std::uint32_t e = eid(tms_KeySet(t, program, keyKind, text, block))) return e;
  std::uint8_t data[TMS_KEY_DATA] = {};
  // The number's two bytes go in as they lie in memory and the rest stays 0: 300 becomes 0x2C,
  // 0x01 on a little-endian machine. A reader must copy them back the same way.
  std::memcpy(data, &number, sizeof number);
  return eid(tms_KeyUpdate(t, program, keyKind, text, block, data));
}

// Rebuilds the key text from the block's stored number, so it has to run while the block still
// exists and before its number is changed. A kind without number keys, a block without a program
// and a key already gone each count as done and give 0.
std::uint32_t y5NumberKeyRemove(std::uint16_t t, std::uint64_t block) {
  std::uint16_t keyKind = y5KeyKind(kindOf(block));
  if (!keyKind) return 0;
  std::uint64_t program = 0;
  std::uint32_t e = eid(dots_RepresentativeIdGet2(t, block, TMS_REPRESENTATIVE_PROGRAM, &program));
  if (e) return isNone(e) ? 0 : e;
  std::uint16_t number = 0;
  if (std::uint32_t g = y5NumberGet(t, block, &number)) return g;
  char text[SRV_Y5_NUMBER_KEY_SIZE];
  srv_Y5NumberKeyText(number, text);
  e = eid(tms_KeyDelete(t, program, keyKind, text, block));
  return e == TMS_KEY_NOT_FOUND ? 0 : e;
}

std::uint32_t keysGet(std::uint16_t t, std::uint64_t owner, std::uint16_t keyKind, std::vector<std::uint64_t>* ids) {
  ids->clear();
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  // The cursor carries the place from one call to the next and so lives outside the loop. An owner
  // without entries gives TMS_KEY_END at once, which means 0 and an empty list. TMS_KEY_LAST still
  // brings an id, so that is stored before the loop ends.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t id = 0;
    std::uint32_t e = eid(tms_KeyNext(t, mode, owner, keyKind, "", cursor, nullptr, &id));
    if (e == TMS_KEY_END) return 0;
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return e;
    ids->push_back(id);
    if (e == TMS_KEY_LAST) return 0;
  }
}

namespace {

// Makes the object under the program, links it to its configuration object, writes its number and
// keys it. Both callers run it inside their own Nested and pass n.t(), so removing a task's former
// OB and making the new one are committed together. *record lets srv_Y5DbCreate fill in further
// fields.
std::uint32_t createBlock(std::uint16_t t, std::uint64_t program, std::uint16_t kind, std::uint16_t number,
                          std::uint64_t configObject, std::uint64_t* block, void** record) {
  // A task runs as one OB: an OB made for a task takes the place of the one
  // it had (a new Y5 CPU's tasks come with theirs).
  if (kind == OK_Y5_OB && configObject && kindOf(configObject) == OK_AS_TASK) {
    // The list is complete before the first deletion, so removing an OB does not disturb the walk
    // through the task's links.
    std::vector<std::uint64_t> mappings;
    if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, configObject, &mappings)) return e;
    for (std::uint64_t old : mappings)
      if (kindOf(old) == OK_Y5_OB)
        if (std::uint32_t e = eid(tms_ObjectDelete(t, old))) return e;
  }
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(t, kind, static_cast<std::uint32_t>(y5RecordSize(kind)), program, &id)))
    return e;
  // The block is the child and the configuration object the parent. srv_ConfigObjectIdGet follows
  // this link upwards, and taskFind in sysblocks.cpp follows it down from a task to its OB.
  if (configObject)
    if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_RESOURCE_OWNER, id, 0, configObject, 0))) return e;
  if (std::uint32_t e = writeRec(t, id, kind, y5RecordSize(kind), record)) return e;
  // Each record type has its own accessor for the number, so the kind picks it. The default stands
  // for a DB: a further kind given a record size needs a case here, or its number would be written
  // through the DB layout.
  switch (kind) {
    case OK_Y5_OB: rec::y5_ob::number.set(*record, number); break;
    case OK_Y5_FC: rec::y5_fc::number.set(*record, number); break;
    case OK_Y5_FB: rec::y5_fb::number.set(*record, number); break;
    case OK_Y5_SFB: rec::y5_sfb::number.set(*record, number); break;
    case OK_Y5_SFC: rec::y5_sfc::number.set(*record, number); break;
    default: rec::y5_db::number.set(*record, number); break;
  }
  if (std::uint16_t keyKind = y5KeyKind(kind))
    if (std::uint32_t e = y5NumberKeySet(t, program, keyKind, number, id)) return e;
  *block = id;
  return 0;
}

// The configuration object must exist when one is named.
bool configFits(std::uint64_t configObject) { return !configObject || kindOf(configObject) != OK_NONE; }

}  // namespace

extern "C" {

uint64_t srv_Y5BlockCreate(uint16_t t, uint64_t program, uint16_t kind, uint16_t number, uint64_t configObject,
                           uint64_t* block) {
  MORRIN_INJECT("srv_Y5BlockCreate", F_Y5_BLOCK_CREATE);
  if (!block) return fail(TMS_BAD_ARGUMENT, F_Y5_BLOCK_CREATE);
  *block = 0;
  if (kindOf(program) != OK_PROGRAM) return fail(RES_WRONG_KIND, F_Y5_BLOCK_CREATE);
  // DBs are refused because they need a dbKind, which srv_Y5DbCreate takes. A record size of 0
  // marks a kind that createBlock cannot make.
  if (kind == OK_Y5_DB || !y5RecordSize(kind) || !configFits(configObject))
    return fail(RES_INVALID_VALUE, F_Y5_BLOCK_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_Y5_BLOCK_CREATE);
  std::uint64_t id = 0;
  void* r = nullptr;
  if (std::uint32_t e = createBlock(n.t(), program, kind, number, configObject, &id, &r))
    return fail(e, F_Y5_BLOCK_CREATE);
  if (std::uint32_t e = n.commit()) return fail(e, F_Y5_BLOCK_CREATE);
  *block = id;
  return 0;
}

uint64_t srv_Y5DbCreate(uint16_t t, uint64_t program, uint16_t number, uint8_t dbKind, uint64_t configObject,
                        uint64_t* db) {
  MORRIN_INJECT("srv_Y5DbCreate", F_DB_CREATE);
  if (!db) return fail(TMS_BAD_ARGUMENT, F_DB_CREATE);
  *db = 0;
  if (kindOf(program) != OK_PROGRAM) return fail(RES_WRONG_KIND, F_DB_CREATE);
  if (dbKind > 15 || !configFits(configObject)) return fail(RES_INVALID_VALUE, F_DB_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_DB_CREATE);
  std::uint64_t id = 0;
  void* r = nullptr;
  if (std::uint32_t e = createBlock(n.t(), program, OK_Y5_DB, number, configObject, &id, &r))
    return fail(e, F_DB_CREATE);
  rec::y5_db::dbKind.set(r, dbKind);
  rec::y5_db::objectId.set(r, configObject);
  // A DB of kind 2 is a pool DB and gets a second key with the same number under KK_Y5_POOL_DB, so
  // pool DBs can be found apart from the others.
  if (dbKind == 2)
    if (std::uint32_t e = y5NumberKeySet(n.t(), program, KK_Y5_POOL_DB, number, id)) return fail(e, F_DB_CREATE);
  if (std::uint32_t e = n.commit()) return fail(e, F_DB_CREATE);
  *db = id;
  return 0;
}

uint64_t srv_Y5DbSequenceSet(uint16_t t, uint64_t db, uint64_t sequence) {
  MORRIN_INJECT("srv_Y5DbSequenceSet", F_DB_SEQUENCE_SET);
  if (kindOf(db) != OK_Y5_DB) return fail(RES_NOT_Y5_DB, F_DB_SEQUENCE_SET);
  if (kindOf(sequence) != OK_SEQ) return fail(RES_NOT_SEQ, F_DB_SEQUENCE_SET);
  const void* d = nullptr;
  if (std::uint32_t e = readRec(t, db, OK_Y5_DB, rec::y5_db::kSize, &d)) return fail(e, F_DB_SEQUENCE_SET);
  // A DB has to be of kind 1 to take a sequence. This is read before the nested transaction
  // begins, so a refused call writes nothing.
  if (rec::y5_db::dbKind.get(d) != 1) return fail(RES_INVALID_VALUE, F_DB_SEQUENCE_SET);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_DB_SEQUENCE_SET);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), db, OK_Y5_DB, rec::y5_db::kSize, &w)) return fail(e, F_DB_SEQUENCE_SET);
  rec::y5_db::seqId.set(w, sequence);
  return answer(n.commit(), F_DB_SEQUENCE_SET);
}

uint64_t srv_Y5DbElementCreate(uint16_t t, uint64_t db, uint64_t configObject, uint16_t position,
                               uint64_t* element) {
  MORRIN_INJECT("srv_Y5DbElementCreate", F_Y5_ELEMENT_CREATE);
  if (!element) return fail(TMS_BAD_ARGUMENT, F_Y5_ELEMENT_CREATE);
  *element = 0;
  const void* d = nullptr;
  if (std::uint32_t e = readRec(t, db, OK_Y5_DB, rec::y5_db::kSize, &d)) return fail(e, F_Y5_ELEMENT_CREATE);
  if (!configFits(configObject)) return fail(RES_INVALID_VALUE, F_Y5_ELEMENT_CREATE);
  std::uint16_t number = rec::y5_db::number.get(d);
  std::uint64_t program = 0;
  if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, db, &program))) return fail(e, F_Y5_ELEMENT_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_Y5_ELEMENT_CREATE);
  std::uint64_t id = 0;
  // From here on e guards each step: after the first error the rest is skipped, the commit
  // included, and the error leaves through the one check at the end.
  std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, db, &id));
  // The link to the configured object first: an object keeps the first link
  // it is a child in beside its own fields and the others a step further, and
  // the generator's walks read this one for every element.
  if (!e && configObject) e = eid(tms_PcLinkInsert(n.t(), LK_RESOURCE_OWNER, id, 0, configObject, 0));
  if (!e) e = eid(tms_PcLinkInsert(n.t(), LK_CONTENT, id, 0, db, 0));
  void* r = nullptr;
  if (!e) e = writeRec(n.t(), id, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &r);
  if (!e) {
    rec::y5_db_elem::position.set(r, position);
    // A pool slot given to an object is occupied.
    if (rec::y5_db::dbKind.get(d) == 2 && configObject) rec::y5_db_elem::occupied.set(r, 1);
    // The text comes from the DB's number, not from the position: the elements of DB 20 all share
    // the text for 20, and the id tells their entries apart.
    char text[SRV_Y5_NUMBER_KEY_SIZE];
    srv_Y5NumberKeyText(number, text);
    e = eid(tms_KeySet(n.t(), program, KK_Y5_DB_ELEMENT, text, id));
    // Under the DB as well, where its element walk finds it: in the order made.
    if (!e) e = eid(tms_KeySet(n.t(), db, KK_Y5_DB_ELEMENT, text, id));
  }
  if (!e) e = n.commit();
  if (e) return fail(e, F_Y5_ELEMENT_CREATE);
  *element = id;
  return 0;
}

uint64_t srv_RelatedResrcId_CpuId_ResODGet(uint16_t t, uint64_t object, uint64_t* resource, uint64_t* cpu,
                                           void* od) {
  MORRIN_INJECT("srv_RelatedResrcId_CpuId_ResODGet", F_RELATED_RESOURCE);
  if (!resource || !cpu || !od) return fail(TMS_BAD_ARGUMENT, F_RELATED_RESOURCE);
  *resource = 0;
  *cpu = 0;
  std::memset(od, 0, sizeof(OD));
  std::uint64_t c = 0, program = 0;
  // Errors of the three inner calls are returned as they come and not through fail, so the caller
  // sees the result the inner call made.
  if (std::uint64_t r = srv_RelatedCpuIdGet(t, object, &c); eid(r)) return r;
  if (!c) return fail(0x50046u, F_RELATED_RESOURCE);
  if (std::uint64_t r = srv_ReplicationIdGet(t, c, &program); eid(r)) return r;
  // Filled in a local first, so od stays zeroed and both ids stay 0 if a step fails.
  OD d{};
  if (std::uint64_t r = srv_ODGet(t, c, &d); eid(r)) return r;
  *resource = program;
  *cpu = c;
  std::memcpy(od, &d, sizeof d);
  return 0;
}

uint64_t srv_Y5ResourceOfflineContainersGet(uint16_t t, uint64_t cpu, uint32_t* obs, uint32_t* fcs, uint32_t* fbs,
                                            uint32_t* sfbs, uint32_t* sfcs, uint32_t* dbs, uint32_t* poolDbs,
                                            uint32_t* elements) {
  MORRIN_INJECT("srv_Y5ResourceOfflineContainersGet", F_OFFLINE_CONTAINERS);
  // outs and counts share one order: places 0 to 4 follow kinds, 5 holds the DBs, 6 the pool DBs
  // and 7 the elements. A change to that order has to be made in the walk below as well.
  std::uint32_t* outs[8] = {obs, fcs, fbs, sfbs, sfcs, dbs, poolDbs, elements};
  for (std::uint32_t* o : outs)
    if (!o) return fail(TMS_BAD_ARGUMENT, F_OFFLINE_CONTAINERS);
  for (std::uint32_t* o : outs) *o = 0;
  if (kindOf(cpu) != OK_CPU) return fail(RES_NOT_CPU, F_OFFLINE_CONTAINERS);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, cpu, &program); eid(r)) return r;
  std::uint32_t counts[8] = {};
  const std::uint16_t kinds[6] = {OK_Y5_OB, OK_Y5_FC, OK_Y5_FB, OK_Y5_SFB, OK_Y5_SFC, OK_Y5_DB};
  for (int k = 0; k < 6; ++k) {
    std::uint8_t cursor[8] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t id = 0;
      std::uint32_t e = eid(tms_ObjectsGet(t, mode, program, kinds[k], cursor, &id));
      if (e == SRV_WALK_END) break;
      if (e) return fail(e, F_OFFLINE_CONTAINERS);
      if (kinds[k] != OK_Y5_DB) {
        ++counts[k];
        continue;
      }
      const void* d = nullptr;
      if (std::uint32_t g = readRec(t, id, OK_Y5_DB, rec::y5_db::kSize, &d)) return fail(g, F_OFFLINE_CONTAINERS);
      // One DB of kind 1 and one of kind 2 with three elements each give dbs 1, poolDbs 1 and
      // elements 6.
      ++counts[rec::y5_db::dbKind.get(d) == 2 ? 6 : 5];
      std::uint8_t inner[8] = {};
      for (std::int32_t m = MODE_FIRST;; m = MODE_NEXT) {
        std::uint64_t el = 0;
        std::uint32_t g = eid(tms_ObjectsGet(t, m, id, OK_Y5_DB_ELEMENT, inner, &el));
        if (g == SRV_WALK_END) break;
        if (g) return fail(g, F_OFFLINE_CONTAINERS);
        ++counts[7];
      }
    }
  }
  // Written after the whole walk, so an error midway leaves zeros and no partial counts.
  for (int k = 0; k < 8; ++k) *outs[k] = counts[k];
  return 0;
}

uint64_t srv_ConfigObjectIdGet(uint16_t t, uint64_t resource, uint64_t* object) {
  MORRIN_INJECT("srv_ConfigObjectIdGet", F_CONFIG_OBJECT);
  if (!object) return answer(TMS_BAD_ARGUMENT, F_CONFIG_OBJECT);
  *object = resource;
  std::uint16_t kind = kindOf(resource);
  const bool q2Map = kind == OK_Q2_TASK_MAP || kind == OK_Q2_BLOCK_MAP || kind == OK_KIND_56;
  // An object of another kind is its own configuration object: the output is already preset to it.
  // resourceKindOf covers FB, FC, SFB and SFC but gives 0 for an OB or a DB, so those are named
  // here.
  if (!resourceKindOf(kind) && kind != OK_Y5_OB && kind != OK_Y5_DB && kind != OK_Y5_DB_ELEMENT && !q2Map) return 0;
  // A compiled block or DB element, or a mapping object of a Q2 program: the
  // object it is mapped from.
  std::uint64_t config = 0;
  if (std::uint32_t e = parentGet(t, LK_RESOURCE_OWNER, resource, &config)) return answer(e, F_CONFIG_OBJECT);
  // *object still holds the resource itself at this point, so the error must be checked before the
  // id is used.
  if (!config) return answer(SRV_NOT_FOUND, F_CONFIG_OBJECT);
  *object = config;
  return 0;
}

}  // extern "C"

std::int32_t resourceKindOf(std::uint16_t objectKind) {
  switch (objectKind) {
    case OK_Y5_FB: return SRV_RESOURCE_FB;
    case OK_Y5_FC: return SRV_RESOURCE_FC;
    case OK_Y5_SFB: return SRV_RESOURCE_SFB;
    case OK_Y5_SFC: return SRV_RESOURCE_SFC;
    default: return 0;
  }
}

// The three ids of an SFC body's mapping (0 where none is set).
std::uint32_t sfcBodyMappingIds(std::uint16_t t, std::uint64_t body, std::uint64_t ids[3]) {
  for (int i = 0; i < 3; ++i) {
    ids[i] = 0;
    char text[32] = {};
    std::uint32_t e = eid(srv_AttrTextGet(t, body, kBodyMapNames[i], text, sizeof text));
    // An absent attribute leaves its id at 0 and the next one is read; another error stops at
    // once, with the later ids not yet set.
    if (e == SRV_ATTR_ABSENT) continue;
    if (e) return e;
    // The ids are kept as decimal text. A 64-bit id has at most 20 digits, so 32 characters hold
    // it; a text without a number at its start gives 0.
    ids[i] = std::strtoull(text, nullptr, 10);
  }
  return 0;
}

}  // namespace talvex::morrin
