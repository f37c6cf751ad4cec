// Upkeep of a Y5 program: the compress steps (pool DBs, DB and FC numbers,
// organisation blocks), the renumbering of a block type's FB and the
// communication capacity kept in the program record.
#include "quassel.h"
#include "morrin/runtime/watch.h"
#include "morrin/generation/y5.h"
#include "morrin/generation/y5_maint.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/program.h"
#include "records/y5_db.h"
#include "records/y5_fb.h"
#include "records/y5_fc.h"
#include "morrin/generation/y5_model.h"

namespace talvex::morrin {
namespace {

// Works on a Y5 program through its number keys: it deletes empty pool DBs, closes gaps in DB and
// FC numbers and gives a block type's FB a chosen number. Gap closing and the FB change both end
// in renumber, which keeps a block's record, its key under the program and, for a DB, the element
// keys in step. The deletions and renumberings read and check first, then write through a Nested
// whose commit comes last, so an error on the way returns without committing. The capacity calls
// touch one field of the program record.
enum : std::int32_t {
  F_POOL_COMPRESS = 0xEB100,
  F_DBS_RENUMBER,
  F_FCS_RENUMBER,
  F_OBS_UPDATE,
  F_FB_RENUMBER,
  F_CAPACITY_GET,
  F_CAPACITY_SET,
};

std::string keyText(std::uint16_t number) {
  char text[SRV_Y5_NUMBER_KEY_SIZE];
  srv_Y5NumberKeyText(number, text);
  // The length is bounded by the buffer, so a text that fills it without a terminator is not read
  // past its end.
  return std::string(text, strnlen(text, sizeof text));
}

// Moves a key of an object from one number's text to another's (element
// keys carry no data).
std::uint32_t rekey(std::uint16_t t, std::uint64_t owner, std::uint16_t keyKind, std::uint16_t from, std::uint16_t to,
                    std::uint64_t id) {
  // The old key goes first. If setting the new one then fails, the object has no key here, so the
  // caller must return without committing.
  if (std::uint32_t e = eid(tms_KeyDelete(t, owner, keyKind, keyText(from).c_str(), id))) return e;
  return eid(tms_KeySet(t, owner, keyKind, keyText(to).c_str(), id));
}

// Gives a DB or FC a new number: its record, its key under the program and,
// for a DB, the keys of its elements.
std::uint32_t renumber(std::uint16_t t, std::uint64_t program, std::uint64_t block, std::uint16_t from,
                       std::uint16_t to) {
  // The kind picks the record layout written below: a failed read or a
  // block of another kind under the number keys fails the renumbering.
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(block, &kind)) return e;
  // FB is allowed too because srv_Y5FbRenumber comes through here. The check also makes the plain
  // else below certain to mean an FB.
  if (kind != OK_Y5_DB && kind != OK_Y5_FC && kind != OK_Y5_FB) return RES_DB_INCONSISTENT;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, block, kind, y5RecordSize(kind), &w)) return e;
  if (kind == OK_Y5_DB) rec::y5_db::number.set(w, to);
  else if (kind == OK_Y5_FC) rec::y5_fc::number.set(w, to);
  else rec::y5_fb::number.set(w, to);
  // The number key under the program: removed under the old number, set anew.
  if (std::uint32_t e = eid(tms_KeyDelete(t, program, y5KeyKind(kind), keyText(from).c_str(), block))) return e;
  if (std::uint32_t e = y5NumberKeySet(t, program, y5KeyKind(kind), to, block)) return e;
  // An FC or FB is done at this point; the element keys below exist for DBs.
  if (kind != OK_Y5_DB) return 0;
  std::vector<std::uint64_t> elements;
  // The elements are listed in full before any key moves, because the loop changes the same key
  // list it was read from.
  if (std::uint32_t e = keysGet(t, block, KK_Y5_DB_ELEMENT, &elements)) return e;
  for (std::uint64_t element : elements) {
    // An element is keyed by its DB's number in two places, under the DB and under the program.
    // Both must move together, or a lookup by the new number would find the element in one and
    // miss it in the other.
    if (std::uint32_t e = rekey(t, block, KK_Y5_DB_ELEMENT, from, to, element)) return e;
    if (std::uint32_t e = rekey(t, program, KK_Y5_DB_ELEMENT, from, to, element)) return e;
  }
  return 0;
}

// Closes up the numbers of the blocks under one key kind of the program.
std::uint64_t closeUp(std::uint16_t t, std::uint64_t object, std::uint16_t keyKind, std::int32_t fid) {
  std::uint64_t program = 0;
  if (std::uint32_t e = y5ProgramGet(t, object, &program)) return fail(e, fid);
  std::vector<std::uint64_t> ids;
  if (std::uint32_t e = keysGet(t, program, keyKind, &ids)) return fail(e, fid);
  std::vector<std::pair<std::uint16_t, std::uint64_t>> blocks;
  for (std::uint64_t id : ids) {
    std::uint16_t number = 0;
    // The number comes from y5NumberGet for each block and not from the order of the keys, so the
    // sort below decides the sequence.
    if (std::uint32_t e = y5NumberGet(t, id, &number)) return fail(e, fid);
    blocks.emplace_back(number, id);
  }
  if (blocks.empty()) return 0;
  std::sort(blocks.begin(), blocks.end());
  Nested n(t);
  if (n.begun()) return fail(n.begun(), fid);
  // The lowest number in use stays and the rest follow without gaps: 5, 8, 9 become 5, 6, 7.
  std::uint16_t next = blocks.front().first;
  // Ascending order matters. With distinct numbers a block only moves down, to a number that is
  // free or was just vacated: 8 goes to 6 and 9 to 7 without meeting another block's key.
  for (const auto& [number, id] : blocks) {
    if (number != next)
      if (std::uint32_t e = renumber(n.t(), program, id, number, next)) return fail(e, fid);
    ++next;
  }
  return fail(n.commit(), fid);
}

}  // namespace

extern "C" {

uint64_t srv_Y5PoolDbsCompress(uint16_t t, uint64_t program) {
  MORRIN_INJECT("srv_Y5PoolDbsCompress", F_POOL_COMPRESS);
  std::uint64_t p = 0;
  if (std::uint32_t e = y5ProgramGet(t, program, &p)) return fail(e, F_POOL_COMPRESS);
  std::vector<std::uint64_t> dbs;
  if (std::uint32_t e = keysGet(t, p, KK_Y5_DB, &dbs)) return fail(e, F_POOL_COMPRESS);
  // DBs to delete are collected first, so the checks finish before anything is removed and no
  // transaction is opened when there are none.
  std::vector<std::uint64_t> going;
  for (std::uint64_t db : dbs) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, db, OK_Y5_DB, rec::y5_db::kSize, &r)) return fail(e, F_POOL_COMPRESS);
    const std::uint8_t usage = rec::y5_db::origin.get(r);
    if (rec::y5_db::dbKind.get(r) != 2 || (usage != 0 && usage != 3)) continue;
    std::vector<std::uint64_t> elements;
    if (std::uint32_t e = keysGet(t, db, KK_Y5_DB_ELEMENT, &elements)) return fail(e, F_POOL_COMPRESS);
    // What counts is the element keys, not the occupied field: an element released by
    // srv_PoolDbElemRecover still holds its DB while its key stands.
    if (elements.empty()) going.push_back(db);
  }
  if (going.empty()) return 0;
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_POOL_COMPRESS);
  for (std::uint64_t db : going) {
    // The key removal is given just the DB's id, so it has to run while the object still exists.
    if (std::uint32_t e = y5NumberKeyRemove(n.t(), db)) return fail(e, F_POOL_COMPRESS);
    if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), db))) return fail(e, F_POOL_COMPRESS);
  }
  return fail(n.commit(), F_POOL_COMPRESS);
}

uint64_t srv_Y5DbsRenumber(uint16_t t, uint64_t program) {
  MORRIN_INJECT("srv_Y5DbsRenumber", F_DBS_RENUMBER);
  // Covers DBs of whatever kind. Run after srv_Y5PoolDbsCompress, it also closes the gaps left by
  // the deleted DBs.
  return closeUp(t, program, KK_Y5_DB, F_DBS_RENUMBER);
}

uint64_t srv_Y5FcsRenumber(uint16_t t, uint64_t program) {
  MORRIN_INJECT("srv_Y5FcsRenumber", F_FCS_RENUMBER);
  return closeUp(t, program, KK_Y5_FC, F_FCS_RENUMBER);
}

uint64_t srv_Y5ObsUpdate(uint16_t t, uint64_t program) {
  MORRIN_INJECT("srv_Y5ObsUpdate", F_OBS_UPDATE);
  std::uint64_t p = 0, cpu = 0;
  if (std::uint32_t e = y5ProgramGet(t, program, &p)) return fail(e, F_OBS_UPDATE);
  if (std::uint32_t e = cpuGet(t, p, &cpu)) return fail(e, F_OBS_UPDATE);
  if (!cpu) return fail(RES_DB_INCONSISTENT, F_OBS_UPDATE);
  // The repair works on the CPU, not the program, and its result goes back unchanged, without this
  // call's function id.
  return srv_OBMappingRepair(t, cpu);
}

uint64_t srv_Y5FbRenumber(uint16_t t, uint64_t blockType, uint16_t number) {
  MORRIN_INJECT("srv_Y5FbRenumber", F_FB_RENUMBER);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(blockType, &kind)) return fail(e, F_FB_RENUMBER);
  if (kind != OK_BLOCK_TYPE) return fail(RES_NOT_BLOCK_TYPE, F_FB_RENUMBER);
  std::vector<std::uint64_t> resources;
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, blockType, &resources)) return fail(e, F_FB_RENUMBER);
  std::uint64_t fb = 0;
  // The loop does not stop at a hit, so with several FBs below the type the last one listed is
  // taken.
  for (std::uint64_t r : resources)
    if (kindOf(r) == OK_Y5_FB) fb = r;
  if (!fb) return fail(RES_NOT_FOUND, F_FB_RENUMBER);
  std::uint16_t current = 0;
  if (std::uint32_t e = y5NumberGet(t, fb, &current)) return fail(e, F_FB_RENUMBER);
  // This must come before the search for the number, which would otherwise find the FB itself and
  // report the number as taken.
  if (current == number) return 0;
  std::uint64_t program = 0;
  if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, fb, TMS_REPRESENTATIVE_PROGRAM, &program)))
    return fail(e, F_FB_RENUMBER);
  std::uint64_t other = 0;
  std::uint32_t e = eid(tms_KeyFind(t, program, KK_Y5_FB, keyText(number).c_str(), nullptr, &other));
  // Here a successful lookup is the failure case: the number already belongs to an FB of this
  // program. Only "not found" lets the change go on.
  if (e == 0) return fail(SRV_FB_NUMBER_TAKEN, F_FB_RENUMBER);
  if (e != TMS_KEY_NOT_FOUND) return fail(e, F_FB_RENUMBER);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_FB_RENUMBER);
  if (std::uint32_t r = renumber(n.t(), program, fb, current, number)) return fail(r, F_FB_RENUMBER);
  return fail(n.commit(), F_FB_RENUMBER);
}

uint64_t srv_CommunicationCapacityGet(uint16_t t, uint64_t program, uint8_t* percent) {
  MORRIN_INJECT("srv_CommunicationCapacityGet", F_CAPACITY_GET);
  if (!percent) return fail(TMS_BAD_ARGUMENT, F_CAPACITY_GET);
  const void* r = nullptr;
  // The id must be the program itself; unlike the compress steps, no other object is resolved to
  // its program. On failure *percent keeps the caller's value.
  if (std::uint32_t e = readRec(t, program, OK_PROGRAM, rec::program::kSize, &r)) return fail(e, F_CAPACITY_GET);
  *percent = rec::program::commPercent.get(r);
  return 0;
}

uint64_t srv_CommunicationCapacitySet(uint16_t t, uint64_t program, uint8_t percent) {
  MORRIN_INJECT("srv_CommunicationCapacitySet", F_CAPACITY_SET);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, program, OK_PROGRAM, rec::program::kSize, &w)) return fail(e, F_CAPACITY_SET);
  rec::program::commPercent.set(w, percent);
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
