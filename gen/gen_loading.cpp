// The load bookkeeping of a Y5 program as the generator keeps it: the DB load
// list and the modification check of a DB, the descriptors of DBs, the
// dependencies on loading between Y5 blocks, the load and modify marks of a
// block, the special load state and mode of an OB, and the loading-control
// information of a block's block type.
#include <talvex/gen_loading.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/blocks/blocks.h>
#include <morrin/core/filters.h>
#include <morrin/generation/loading.h>
#include <morrin/client/ods.h>
#include <morrin/charts/projects.h>
#include <morrin/runtime/task_create.h>
#include <morrin/blocks/types.h>
#include <morrin/generation/writeback.h>
#include <morrin/generation/y5.h>
#include <morrin/generation/y5_elements.h>
#include <quassel.h>
#include <quassel/load_objects.h>
#include <records/block.h>
#include <records/mapped_objects.h>
#include <records/y5_db.h>
#include <records/y5_fb.h>
#include <records/y5_fc.h>
#include <records/y5_ob.h>

#include "gen_program_scope.h"
#include "gl_error.h"

namespace talvex::gen::loading {
namespace {

// Exports the calls that read and change load state, in one shape: a Call is opened with the
// function's code from this table, begun() is tested, arguments are checked, and the function
// leaves through fail (its own result), callee (a called function's result) or ok. The number
// beside a failure tells which step it came from. The load list spans several calls: Init builds
// it for a program, ModificationCheck consults it, Exit removes it. The dependency calls that take
// a block reference share resolve, while the reading call keeps its position per thread between
// calls.
constexpr std::int32_t kModificationCheck = 0x200C9, kLoadListInit = 0x200CA, kLoadListExit = 0x200CB,
                       kODGet = 0x206A5, kDbODGet = 0x200D2, kODSet = 0x206A4, kDependenciesGet = 0x20B55,
                       kDependenceSet = 0x20B5E, kDependenciesDelete = 0x20B54, kBlockLoad = 0x203E8,
                       kBlockModify = 0x203E9, kSpecialLoadGet = 0x20320, kSpecialLoadSet = 0x20321,
                       kOBModusGet = 0x2032A, kOBModusSet = 0x2032B, kLoadingCtrlInfo = 0x20398;

// Null output or reference pointers are reported at 90, well above the step numbers used below, so
// a caller's mistake can be told from a failed step.
constexpr std::uint16_t kBadArgumentAt = 90;
constexpr std::uint32_t kNone = SRV_NOT_FOUND;  // 21: no such block or key

// The object kind of a Y5BlockTypeCode (0 for a code outside 0..5).
std::uint16_t blockKindOf(std::int32_t code) {
  // The array order is the code order: 0 gives a DB, 3 and 4 give the SFB and SFC, 5 gives an OB.
  // Reordering it would silently change which block a reference names.
  static constexpr std::uint16_t kinds[] = {OK_Y5_DB, OK_Y5_FB, OK_Y5_FC, OK_Y5_SFB, OK_Y5_SFC, OK_Y5_OB};
  return code >= 0 && code <= 5 ? kinds[code] : 0;
}

// The blocks that take part in dependencies on loading.
bool isDependencyBlock(std::uint16_t kind) { return isAnyOf(kind, {OK_Y5_OB, OK_Y5_FC, OK_Y5_FB, OK_Y5_DB}); }

// ---- Block references ------------------------------------------------------------

// Where the resolution of one block reference records its failures.
struct RefAt {
  // The caller supplies the locations so that two references resolved in one call stay
  // distinguishable; for example {6, 7, 8} for the first and {9, 10, 11} for the second.
  std::uint16_t create, lookup, wrongKind;
};

// Completes a reference: an id of kind 43, 44, 45 or 50 is taken as it is;
// for id 0 (or an id of no object) the block of the code and number is looked
// up in the container and, when there is none, created there (create true) or
// refused with RES_WRONG_KIND at at.create (create false). The id found is
// written into the reference.
std::uint64_t resolve(Call& c, std::uint64_t container, Y5BlockRef* ref, bool create, const RefAt& at) {
  // A reference with a usable id stops here: its code and number are neither read nor adjusted to
  // the block the id names.
  if (const std::uint16_t given = kindOf(ref->id); given != OK_NONE) {
    if (!isDependencyBlock(given)) return c.fail(RES_WRONG_KIND, at.wrongKind);
    return 0;
  }
  const std::uint16_t kind = blockKindOf(ref->code);
  // Codes 3 and 4 do yield a kind, but SFB and SFC are not dependency blocks, so they are refused
  // here together with codes outside the table.
  if (!isDependencyBlock(kind)) return c.fail(RES_WRONG_KIND, at.wrongKind);
  std::uint64_t block = 0;
  std::uint64_t r = srv_Y5BlockIdGet(c.t(), kind, ref->number, container, &block);
  // Absence shows in two ways, as the not-found result or as success with id 0. It is worked out
  // before the general failure test, so that a not-found result leads on to the create branch
  // instead of being returned as an error.
  const bool none = errorId(r) == kNone || (!failed(r) && block == 0);
  if (!none && failed(r)) return c.callee(r, at.lookup);
  if (none) {
    if (!create) return c.fail(RES_WRONG_KIND, at.create);
    // Creation changes the project, so a caller passing create true must hold a write transaction;
    // gen_Y5DependenceOnLoadingSet opens one and checks the guard first.
    if (std::uint64_t w = srv_Y5GlobalDeclaredY5BlockCreate(c.t(), container, ref->code, ref->number, &block);
        failed(w))
      return c.callee(w, at.create);
  }
  ref->id = block;
  return 0;
}

// ---- DB modification -------------------------------------------------------------

// Without a load list: a DB with at least one element counts as modified.
std::uint64_t anyElement(Call& c, std::uint64_t db, std::int32_t* modified) {
  // The cursor is local and zeroed, so a walk covers one call and leaves nothing behind for the
  // next.
  alignas(8) std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  // Every element entry under the DB carries the DB's number as its key; the
  // walk starts at the first of them (an empty DB ends at once).
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t element = 0;
    std::uint64_t r =
        tms_KeyNextWithFilterMod(c.t(), mode, db, KK_Y5_DB_ELEMENT, "", srv_NoFilter, cursor, nullptr, &element);
    const std::uint32_t e = errorId(r);
    // The end of the keys is the normal way out. *modified then still holds the caller's 0 if no
    // element was met, or 1 if at least one was.
    if (e == TMS_KEY_END) return 0;
    if (e == TMS_KEY_NOT_FOUND) return c.fail(RES_DB_INCONSISTENT, 43);
    if (e != TMS_KEY_ITEM) return c.callee(r, 44);
    *modified = 1;
    const void* record = nullptr;
    // The content is not used; the read proves that the element can be read. The walk also goes on
    // after the first element, so an unreadable later one fails the call at 11 although *modified
    // is already 1.
    if (std::uint64_t w = tms_ObjectRead(c.t(), element, &record); failed(w)) return c.callee(w, 11);
  }
}

}  // namespace

extern "C" {

// The answer depends on difference: a value other than 1 gives 0 once the DB's record has been
// checked. With 1, the load list decides if there is one, and otherwise the presence of elements
// does. So an empty DB without a list gives 0, and a DB with one element gives 1.
TALVEX_API uint64_t gen_Y5DbModificationCheck(uint64_t db, int32_t* modified, int32_t difference, uint16_t t) {
  Call c(kModificationCheck, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!modified) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  *modified = 0;
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_NOT_Y5_DB, 2);
  const void* record = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), db, &record); failed(r)) return c.callee(r, 3);
  // A record too short to reach the end of the number field is reported as inconsistent, at the
  // same location as a failed read.
  if (!recordHolds(db, rec::y5_db::number.end())) return c.fail(RES_DB_INCONSISTENT, 3);
  if (difference != 1) return c.ok();
  std::int32_t listed = 0;
  if (std::uint64_t r = srv_Y5DbLoadListAvail(c.t(), db, &listed); failed(r)) return c.callee(r, 5);
  if (listed == 1) {
    // The server writes its answer straight into *modified, replacing the 0 set above.
    if (std::uint64_t r = srv_Y5DbLoadListDbFind(c.t(), db, modified); failed(r)) return c.callee(r, 10);
    return c.ok();
  }
  if (std::uint64_t r = anyElement(c, db, modified)) return r;
  return c.ok();
}

// The load list is built and removed in a write transaction: building and
// removing it are changes.
TALVEX_API uint64_t gen_Y5DbLoadListInit(uint64_t object, uint16_t t) {
  Call c(kLoadListInit, t, TM_WRITE, Via::Store);
  if (!c.begun()) return c.result();
  std::uint64_t program = 0;
  // The caller may pass an object other than the program itself; the list is kept for the program
  // the server finds from it.
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(c.t(), object, &program); failed(r)) return c.callee(r, 5);
  // The state arrives as a result code, so it is judged by its error id and not by failed(): 0
  // leads to building the list, two other ids are accepted, and the rest are errors.
  const std::uint64_t state = tms_LoadObjectsStateGet(c.t(), program);
  const std::uint32_t e = errorId(state);
  if (e == 0) {
    // The list is built in this branch alone. For the two accepted ids the call succeeds without
    // one, and a later modification check that finds no list falls back to looking for elements.
    if (std::uint64_t r = srv_Y5DbLoadListSet(c.t(), program); failed(r)) return c.callee(r, 11);
  } else if (!isAnyOf(e, {TMS_NO_LOAD_OBJECTS, 0x100BE})) {
    return c.callee(state, 12);
  }
  return c.ok();
}

// Counterpart of gen_Y5DbLoadListInit, finding the program in the same way. Besides deleting the
// list it resets the load objects whose state Init asks for, so Exit ends both parts of the
// bookkeeping.
TALVEX_API uint64_t gen_Y5DbLoadListExit(uint64_t object, uint16_t t) {
  Call c(kLoadListExit, t, TM_WRITE, Via::Store);
  if (!c.begun()) return c.result();
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(c.t(), object, &program); failed(r)) return c.callee(r, 5);
  // The guard comes before the first change, so a refusal leaves both the list and the load
  // objects as they were. It shares location 11 with the deletion.
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 11);
  if (std::uint64_t r = srv_Y5DbLoadListDelete(c.t(), program); failed(r)) return c.callee(r, 11);
  if (std::uint64_t r = tms_LoadObjectsResetAll(c.t(), program); failed(r)) return c.callee(r, 12);
  return c.ok();
}

TALVEX_API uint64_t gen_Y5ODGet(uint64_t db, OD* od, uint16_t t) {
  Call c(kODGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!od) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_WRONG_KIND, 2);
  if (std::uint64_t r = srv_ODGet(c.t(), db, od); failed(r)) return c.callee(r, 3);
  return c.ok();
}

// Reaches the descriptor by number instead of by id: from the CPU to its program, from there by
// key to the DB, and then through the same server call as gen_Y5ODGet.
TALVEX_API uint64_t gen_Y5DbODGet(uint64_t cpu, int32_t number, OD* od, uint16_t t) {
  Call c(kDbODGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!od) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 3);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 4);
  char key[SRV_Y5_NUMBER_KEY_SIZE];
  // The low 16 bits of the number form the key, so 65537 (0x10001) looks for DB 1 and -1 looks for
  // DB 65535.
  srv_Y5NumberKeyText(static_cast<std::uint16_t>(number & 0xFFFF), key);
  std::uint64_t db = 0;
  std::uint64_t r = tms_KeyFind(c.t(), program, KK_Y5_DB, key, nullptr, &db);
  // A missing DB is turned into the not-found result at 6, so a caller can tell it from a lookup
  // that failed, which is passed on at 7.
  if (errorId(r) == TMS_KEY_NOT_FOUND) return c.fail(kNone, 6);
  if (failed(r)) return c.callee(r, 7);
  if (std::uint64_t w = srv_ODGet(c.t(), db, od); failed(w)) return c.callee(w, 5);
  return c.ok();
}

TALVEX_API uint64_t gen_Y5ODSet(uint64_t db, const OD* od, uint16_t t) {
  Call c(kODSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!od) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_WRONG_KIND, 2);
  // A guard refusal and a failed descriptor write are both reported at 3; the result itself tells
  // them apart.
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 3);
  if (std::uint64_t r = srv_ODSet(c.t(), db, od); failed(r)) return c.callee(r, 3);
  return c.ok();
}

// ---- Dependencies on loading ----------------------------------------------------------

namespace {
// The cursor of gen_Y5DependenciesOnLoadingGet: the server walks on it.
alignas(8) thread_local std::uint8_t g_dependencyCursor[SRV_RELATION_CURSOR] = {};
}  // namespace

// Delivers one partner per call, with mode choosing the step of the walk. The position lies in the
// thread's single cursor, so a walk must stay on one thread, and two walks interleaved on the same
// thread would disturb each other.
TALVEX_API uint64_t gen_Y5DependenciesOnLoadingGet(int32_t mode, uint64_t block, Y5BlockRef* partner,
                                                   int32_t* state, uint16_t t) {
  Call c(kDependenciesGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!partner || !state) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  *partner = Y5BlockRef{-1, 0, {0, 0}, 0};
  *state = 0;
  if (!isDependencyBlock(kindOf(block))) return c.fail(RES_WRONG_KIND, 2);
  std::uint64_t other = 0, relation = 0;
  std::int32_t unusedState = 0;
  std::uint8_t unusedSide = 0;
  // Of the outputs, the partner and the relation are used; the state handed to the caller is read
  // from the relation's record further down.
  std::uint64_t r = srv_NetworkRelationNext(c.t(), mode, 0, block, g_dependencyCursor, &other, &relation,
                                            &unusedState, &unusedSide);
  const std::uint32_t e = errorId(r);
  // With no relation the caller gets the preset partner, id 0 and code -1, which is outside the
  // valid block codes.
  if (e == TMS_LINK_NONE) return c.end(RES_NO_DEPENDENCY, 7);
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 8);
  // The last-link result still carries a partner. It is filled in like the others and differs in
  // the final return, so a caller must use the partner before stopping on RES_LAST_DEPENDENCY.
  const bool last = e == TMS_LINK_LAST;
  partner->id = other;
  const void* rel = nullptr;
  if (std::uint64_t w = tms_ObjectRead(c.t(), relation, &rel); failed(w)) return c.callee(w, 3);
  if (!recordHolds(relation, rec::network_relation::state.end())) return c.fail(RES_DB_INCONSISTENT, 3);
  *state = rec::network_relation::state.get(rel);
  const void* p = nullptr;
  // One read serves the four kinds below. Each case then checks the record's length against its
  // own layout, because the number field is defined separately for each kind.
  if (std::uint64_t w = tms_ObjectRead(c.t(), other, &p); failed(w)) return c.callee(w, 4);
  switch (kindOf(other)) {
    case OK_Y5_OB:
      if (!recordHolds(other, rec::y5_ob::number.end())) return c.fail(RES_DB_INCONSISTENT, 4);
      partner->code = Y5_BLOCK_OB;
      partner->number = rec::y5_ob::number.get(p);
      break;
    case OK_Y5_FC:
      if (!recordHolds(other, rec::y5_fc::number.end())) return c.fail(RES_DB_INCONSISTENT, 4);
      partner->code = Y5_BLOCK_FC;
      partner->number = rec::y5_fc::number.get(p);
      break;
    case OK_Y5_FB:
      if (!recordHolds(other, rec::y5_fb::number.end())) return c.fail(RES_DB_INCONSISTENT, 4);
      partner->code = Y5_BLOCK_FB;
      partner->number = rec::y5_fb::number.get(p);
      break;
    case OK_Y5_DB:
      if (!recordHolds(other, rec::y5_db::number.end())) return c.fail(RES_DB_INCONSISTENT, 4);
      partner->code = Y5_BLOCK_DB;
      partner->number = rec::y5_db::number.get(p);
      break;
    // The id is already in the partner at this point, but its code is still -1 and its number 0.
    default: return c.fail(RES_INVALID_VALUE, 5);
  }
  return last ? c.end(RES_LAST_DEPENDENCY, 6) : c.ok();
}

// Resolves both references, creating blocks that are missing, then links first to second and sets
// the relation's state to 0. The argument order matters, since it is the order in which the ids go
// to the insert.
TALVEX_API uint64_t gen_Y5DependenceOnLoadingSet(uint64_t object, Y5BlockRef* first, Y5BlockRef* second,
                                                 uint16_t t) {
  Call c(kDependenceSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!first || !second) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 2);
  std::uint64_t container = 0;
  if (std::uint64_t r = gen::containerOf(c, object, gen::kContainerAt, &container)) return r;
  // The references are written back only when the whole call succeeds.
  Y5BlockRef a = *first, b = *second;
  if (std::uint64_t r = resolve(c, container, &a, true, RefAt{6, 7, 8})) return r;
  if (std::uint64_t r = resolve(c, container, &b, true, RefAt{9, 10, 11})) return r;
  std::uint16_t dbA = 0, dbB = 0;
  if (std::uint64_t r = tms_DatabaseIdGet(a.id, &dbA); failed(r)) return c.callee(r, 12);
  if (std::uint64_t r = tms_DatabaseIdGet(b.id, &dbB); failed(r)) return c.callee(r, 12);
  // Both ends must lie in one database. This can be tested only after both references are
  // resolved, as one given by code and number has no id before that.
  if (dbA != dbB) return c.fail(RES_INVALID_VALUE, 12);
  std::uint64_t relation = 0;
  std::uint64_t r = srv_NetworkRelationInsert(c.t(), 1, a.id, b.id, &relation);
  // A relation that exists already is not an error: the call goes on to set state 0, so making the
  // same dependency twice succeeds.
  if (failed(r) && errorId(r) != SRV_RELATION_EXISTS) return c.callee(r, 14);
  if (std::uint64_t w = srv_StatesSet(c.t(), relation, 0); failed(w)) return c.callee(w, 13);
  // ok() can itself return a failure, so the ids are handed out after it; otherwise the caller
  // could keep ids from a call that did not succeed.
  std::uint64_t done = c.ok();
  if (!failed(done)) {
    first->id = a.id;
    second->id = b.id;
  }
  return done;
}

TALVEX_API uint64_t gen_Y5DependenciesOnLoadingDelete(uint64_t object, int32_t selector, Y5BlockRef* block,
                                                      uint16_t t) {
  Call c(kDependenciesDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!block) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 2);
  std::uint64_t container = 0;
  if (std::uint64_t r = gen::containerOf(c, object, gen::kContainerAt, &container)) return r;
  Y5BlockRef ref = *block;
  // Nothing is created here: a block that does not exist ends the call with RES_WRONG_KIND at 6.
  if (std::uint64_t r = resolve(c, container, &ref, false, RefAt{6, 7, 8})) return r;
  // The selector goes to the server unchecked, so an unsuitable value shows up as a server result
  // at 9.
  if (std::uint64_t r = srv_Y5DependenciesOnLoadingDelete(c.t(), selector, ref.id); failed(r)) return c.callee(r, 9);
  std::uint64_t done = c.ok();
  if (!failed(done)) block->id = ref.id;
  return done;
}

// ---- Load and modify marks ---------------------------------------------------------

namespace {
// Wider than the dependency kinds by the DB element, which can be marked on its own.
bool isLoadable(std::uint16_t kind) {
  return isAnyOf(kind, {OK_Y5_OB, OK_Y5_FC, OK_Y5_FB, OK_Y5_DB, OK_Y5_DB_ELEMENT});
}

// Shared body of both exported load calls; the older form passes 0 for load1 and load2. The kind
// is tested before the guard, so a wrong object is reported at 2 whatever the guard would say.
std::uint64_t blockLoad(std::uint64_t block, std::int32_t load1, std::int32_t load2, std::uint16_t t) {
  Call c(kBlockLoad, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  const std::uint16_t kind = kindOf(block);
  if (!isLoadable(kind)) return c.fail(RES_WRONG_KIND, 2);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 3);
  if (std::uint64_t r = srv_MappingLoad(c.t(), block, load1, load2); failed(r)) return c.callee(r, 3);
  // This step applies to the DB itself; a DB element skips it although it is loadable.
  if (kind == OK_Y5_DB)
    if (std::uint64_t r = srv_Y5SfcAbortInfoSave(c.t(), block, 2); failed(r)) return c.callee(r, 4);
  // The changes are reset last, so a failure in an earlier step returns before this call has
  // cleared the block's record of changes.
  if (std::uint64_t r = srv_Y5BlocksChangesReset(c.t(), block); failed(r)) return c.callee(r, 5);
  return c.ok();
}
}  // namespace

TALVEX_API uint64_t gen_Y5BlockLoad(uint64_t block, uint16_t t) { return blockLoad(block, 0, 0, t); }

TALVEX_API uint64_t gen_Y5BlockLoad_V8_1(uint64_t block, int32_t load1, int32_t load2, uint16_t t) {
  return blockLoad(block, load1, load2, t);
}

TALVEX_API uint64_t gen_Y5BlockModify(uint64_t block, uint16_t t) {
  Call c(kBlockModify, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!isLoadable(kindOf(block))) return c.fail(RES_WRONG_KIND, 2);
  // Sets state 3 on the block, using the same server call that puts a new dependency relation to
  // state 0.
  if (std::uint64_t r = srv_StatesSet(c.t(), block, 3); failed(r)) return c.callee(r, 3);
  return c.ok();
}

// ---- OB bytes ----------------------------------------------------------------------

namespace {
// The record of an OB read (or opened for change): RES_WRONG_KIND at 2 for
// another object, the read's failure at 3, RES_INVALID_VALUE at 4 for a
// record whose own kind is not an OB's.
std::uint64_t obRecord(Call& c, std::uint64_t ob, bool write, const void** record) {
  *record = nullptr;
  if (kindOf(ob) != OK_Y5_OB) return c.fail(RES_WRONG_KIND, 2);
  std::uint64_t r = 0;
  // Both ways deliver a const pointer. A caller may write through it only after passing write
  // true, because only then was the record opened for change.
  if (write) {
    void* w = nullptr;
    r = tms_ObjectWrite(c.t(), ob, &w);
    *record = w;
  } else {
    r = tms_ObjectRead(c.t(), ob, record);
  }
  if (failed(r)) return c.callee(r, 3);
  std::uint16_t kind = 0;
  // The first two bytes of the record hold its kind. They are compared as well as the kind taken
  // from the id, so a record that does not match its id is refused.
  std::memcpy(&kind, *record, 2);
  if (kind != OK_Y5_OB || !recordHolds(ob, rec::y5_ob::number.end())) return c.fail(RES_INVALID_VALUE, 4);
  return 0;
}
}  // namespace

TALVEX_API uint64_t gen_Y5ObSpecialLoadStateGet(uint64_t ob, int32_t* state, uint16_t t) {
  Call c(kSpecialLoadGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!state) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  const void* record = nullptr;
  // obRecord has already recorded the failure on c, so it is returned unchanged; wrapping it in
  // callee would replace its location.
  if (std::uint64_t r = obRecord(c, ob, false, &record)) return r;
  *state = rec::y5_ob::specialLoad.get(record);
  return c.ok();
}

TALVEX_API uint64_t gen_Y5ObSpecialLoadStateSet(uint64_t ob, int32_t state, uint16_t t) {
  Call c(kSpecialLoadSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // The kind of ob is not tested here, so what the server refuses comes back at 3 and not at 2 as
  // in the reading call.
  if (std::uint64_t r = srv_Y5ObSpecialLoadStateSet(c.t(), ob, state); failed(r)) return c.callee(r, 3);
  return c.ok();
}

TALVEX_API uint64_t gen_Y5OBModusGet(uint64_t ob, int32_t* mode, uint16_t t) {
  Call c(kOBModusGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!mode) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  // Makes the same checks at the same locations as obRecord. *mode stays untouched on failures at
  // 2 and 3, and is 0 on a failure at 4.
  if (kindOf(ob) != OK_Y5_OB) return c.fail(RES_WRONG_KIND, 2);
  const void* record = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), ob, &record); failed(r)) return c.callee(r, 3);
  *mode = 0;
  std::uint16_t kind = 0;
  std::memcpy(&kind, record, 2);
  if (kind != OK_Y5_OB || !recordHolds(ob, rec::y5_ob::number.end())) return c.fail(RES_INVALID_VALUE, 4);
  *mode = rec::y5_ob::obMode.get(record);
  return c.ok();
}

TALVEX_API uint64_t gen_Y5OBModusSet(uint64_t ob, int32_t mode, uint16_t t) {
  Call c(kOBModusSet, t, TM_WRITE, Via::Store);
  if (!c.begun()) return c.result();
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 3);
  const void* record = nullptr;
  if (std::uint64_t r = obRecord(c, ob, true, &record)) return r;
  // The field takes one byte, so the low 8 bits are stored: 257 becomes 1 and -1 becomes 255. The
  // cast is valid because obRecord was called with write true.
  rec::y5_ob::obMode.set(const_cast<void*>(record), static_cast<std::uint8_t>(mode & 0xFF));
  return c.ok();
}

// ---- Loading-control information ---------------------------------------------------

TALVEX_API uint64_t gen_LoadingCtrlInfoOfY5BlockGet(uint64_t block, int32_t* present, Y5LoadingCtrlInfo* info,
                                                    uint16_t t) {
  Call c(kLoadingCtrlInfo, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!present || !info) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  *present = 0;
  // Cleared before the checks, so a caller sees zeros with *present 0 both on failure and when the
  // type has no such information.
  std::memset(info, 0, sizeof *info);
  if (!isAnyOf(kindOf(block), {OK_Y5_FC, OK_Y5_FB, OK_Y5_SFC, OK_Y5_SFB, OK_Y5_DB})) return c.fail(RES_WRONG_KIND, 2);
  std::uint64_t config = 0;
  if (std::uint64_t r = srv_ConfigObjectIdGet(c.t(), block, &config); failed(r)) return c.callee(r, 3);
  // Starts from the configured object itself, so a block type found directly needs no further
  // step. An object of another kind, not handled below, ends in success with *present 0.
  std::uint64_t found = config;
  if (kindOf(config) == OK_BLOCK) {
    const void* record = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), config, &record); failed(r)) return c.callee(r, 4);
    if (!recordHolds(config, rec::block::blockTypeId.end())) return c.fail(RES_DB_INCONSISTENT, 4);
    found = rec::block::blockTypeId.get(record);
  } else if (kindOf(config) == OK_SFC_BODY) {
    std::uint64_t r = srv_Y5BlockTypeIdGet(c.t(), 300, block, 1, &found);
    // A missing type for an SFC body is an invalid value here, unlike the plain absence of
    // loading-control data, which is a success.
    if (errorId(r) == kNone) return c.fail(RES_INVALID_VALUE, 5);
    if (failed(r)) return c.callee(r, 6);
  }
  if (kindOf(found) == OK_BLOCK_TYPE) {
    SrvMappingResults m{};
    if (std::uint64_t r = srv_MappingResultsGet(c.t(), found, &m, 0); failed(r)) return c.callee(r, 7);
    // Both conditions are needed: a type that is unmapped, or mapped without a DB element, leaves
    // *present at 0.
    if (m.mapped != 0 && m.part.blockType.dbElementId != 0) {
      // Loading-control results name a DB element of the type.
      if (kindOf(m.part.blockType.dbElementId) != OK_Y5_DB_ELEMENT) return c.fail(RES_INVALID_VALUE, 8);
      info->value0 = m.part.blockType.value44;
      info->value2 = m.part.blockType.value54;
      info->value4 = m.part.blockType.byte56;
      *present = 1;
    }
  }
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::gen::loading
