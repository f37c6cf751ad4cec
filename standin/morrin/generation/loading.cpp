// The load bookkeeping of a Y5 program: the program's DB load list, network
// relations between Y5 blocks (dependencies on loading), globally declared
// blocks, the SFC abort information of a DB, the change marks of a block, the
// special load state of an OB and the block type of a Y5 block.
#include "quassel.h"
#include "morrin/generation/loading.h"
#include "morrin/generation/y5.h"
#include "morrin/generation/y5_elements.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/block.h"
#include "records/mapped_objects.h"
#include "records/y5_db.h"
#include "records/y5_db_elem.h"
#include "records/y5_ob.h"
#include "morrin/generation/y5_model.h"

namespace talvex::morrin {
namespace {

// The ids count up from the first one, so F_LIST_FIND is 0xEB111 and F_SPECIAL_LOAD is 0xEB11B. A
// new id in the middle would shift those after it and change the function id reported with their
// errors.
enum : std::int32_t {
  F_LIST_SET = 0xEB110,
  F_LIST_FIND,
  F_LIST_DELETE,
  F_RELATION_NEXT,
  F_RELATION_INSERT,
  F_DEPENDENCIES_DELETE,
  F_GLOBAL_CREATE,
  F_BLOCK_TYPE,
  F_ABORT_SAVE,
  F_ABORT_GET,
  F_CHANGES_RESET,
  F_SPECIAL_LOAD,
};

namespace nr = rec::network_relation;

// Key of an extra entry on a program's load list. It names the program itself instead of a DB, so
// a list that was built without finding any DB still has an entry.
constexpr char kListMark[] = SRV_Y5_DB_LOAD_LIST_MARK;
// The one key under which a DB keeps its abort information; saving and reading must use the same
// text.
constexpr char kAbortKey[] = "abort";

using Entries = std::vector<std::pair<std::string, std::uint64_t>>;

// The key texts and ids of a key list in key order.
std::uint32_t entriesGet(std::uint16_t t, std::uint64_t owner, std::uint16_t keyKind, Entries* out) {
  out->clear();
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    char key[TMS_KEY_MAX + 1] = {};
    std::uint64_t id = 0;
    std::uint32_t e = eid(tms_KeyNext(t, mode, owner, keyKind, "", cursor, key, &id));
    if (e == TMS_KEY_END) return 0;
    // TMS_KEY_ITEM and TMS_KEY_LAST both deliver an entry. The second also says that nothing
    // follows, so its entry is stored before the loop ends.
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return e;
    out->emplace_back(key, id);
    if (e == TMS_KEY_LAST) return 0;
  }
}

// Collects the entries first and deletes them afterwards, so the key cursor does not walk a list
// that is shrinking under it. A failure part way leaves earlier deletions made, which is why the
// callers run this inside their own Nested.
std::uint32_t entriesDelete(std::uint16_t t, std::uint64_t owner, std::uint16_t keyKind) {
  Entries entries;
  if (std::uint32_t e = entriesGet(t, owner, keyKind, &entries)) return e;
  for (const auto& [key, id] : entries)
    if (std::uint32_t e = eid(tms_KeyDelete(t, owner, keyKind, key.c_str(), id))) return e;
  return 0;
}

// Whether an owner has an entry of a key text naming id: 0 or the error id.
std::uint32_t hasEntry(std::uint16_t t, std::uint64_t owner, std::uint16_t keyKind, const char* key,
                       std::uint64_t id, bool* found) {
  *found = false;
  std::uint64_t there = 0;
  std::uint32_t e = eid(tms_KeyFind(t, owner, keyKind, key, nullptr, &there));
  // A missing key is the answer "not found" and no error. A key that exists but names another id
  // also leaves found false.
  if (e == TMS_KEY_NOT_FOUND) return 0;
  if (e) return e;
  *found = there == id;
  return 0;
}

// Key of a DB on the program's load list, built from its number. srv_Y5DbLoadListSet and
// srv_Y5DbLoadListDbFind must both use it, or entries written by the one are missed by the other.
std::string dbEntryKey(std::uint16_t number) {
  char text[SRV_Y5_NUMBER_KEY_SIZE];
  srv_Y5NumberKeyText(number, text);
  return std::string("d") + text;
}

// The element states that put a DB on the load list and that srv_Y5SfcAbortInfoSave counts.
bool isChange(std::uint8_t state) {
  return state == SRV_Y5_ELEM_NEW || state == SRV_Y5_ELEM_ALTERED || state == SRV_Y5_ELEM_DELETED;
}

// The elements of a DB, in the order made.
std::uint32_t elementsOf(std::uint16_t t, std::uint64_t db, std::vector<std::uint64_t>* elements) {
  return keysGet(t, db, KK_Y5_DB_ELEMENT, elements);
}

std::uint32_t programOfDb(std::uint16_t t, std::uint64_t db, std::uint64_t* program) {
  *program = 0;
  if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, db, program))) return e;
  // A DB owned by something other than a program yields program 0 with no error. The caller has to
  // test for 0 before it looks into a program's list.
  if (kindOf(*program) != OK_PROGRAM) *program = 0;
  return 0;
}

// ---- Network relations ---------------------------------------------------------

std::string relationKey(std::uint64_t relation) {
  // The text is "r" and 20 digits, 21 characters plus the terminator. Twenty digits hold the
  // largest 64-bit id, and the leading zeros make text order equal to number order: id 9 sorts
  // before id 10. nextEntry relies on this when it compares key texts.
  char text[24];
  std::snprintf(text, sizeof text, "r%020llu", static_cast<unsigned long long>(relation));
  return text;
}

// The relation a key text names (0 for a text of another form).
std::uint64_t relationOfKey(const std::string& key) {
  // Must match the form relationKey writes. A text of the right length without digits after the
  // "r" parses to 0 and so also counts as no relation.
  if (key.size() != 21 || key[0] != 'r') return 0;
  return std::strtoull(key.c_str() + 1, nullptr, 10);
}

// Kinds that may stand at either end of a network relation; the functions on relations refuse
// other blocks with RES_WRONG_KIND.
bool isRelationBlock(std::uint16_t kind) {
  return kind == OK_Y5_OB || kind == OK_Y5_FC || kind == OK_Y5_FB || kind == OK_Y5_SFB || kind == OK_Y5_SFC ||
         kind == OK_Y5_DB;
}

// One relation of a block as its key names it.
struct Relation {
  std::uint64_t id = 0;     // 0: a dependency kept without relation object
  std::uint64_t other = 0;
  std::uint8_t state = 0;
  std::uint8_t side = 1;    // 1: the block is the first, 2: the second
};

std::uint32_t relationGet(std::uint16_t t, std::uint64_t block, const std::string& key, std::uint64_t other,
                          Relation* out) {
  *out = Relation{};
  out->other = other;
  std::uint64_t id = relationOfKey(key);
  // A key of another form, or one whose relation object no longer exists, is no error: out keeps
  // id 0, state 0 and side 1. Callers have to look at id before they treat the result as a
  // relation.
  if (!id || kindOf(id) != nr::kKind) return 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, id, nr::kKind, nr::kSize, &r)) return e;
  out->id = id;
  out->state = nr::state.get(r);
  // The record is stored once for both blocks, so the side depends on which block asks: the same
  // relation is side 1 for its first block and side 2 for the other.
  out->side = nr::first.get(r) == block ? 1 : 2;
  return 0;
}

// Selector 0 takes both sides, 1 and 2 just that side. A dependency without relation object has
// side 1 by default and so passes for 0 and 1, but not for 2.
bool selected(std::int32_t selector, const Relation& r) { return selector == 0 || selector == r.side; }

// The cursor of srv_NetworkRelationNext in the caller's 16 bytes: the
// relation delivered last (its key text is where the walk resumes) and
// whether the walk ended.
struct RelationCursor {
  std::uint64_t lastKey;  // relation id of the last delivered key; 0 none yet
  // Set together with lastKey when a relation is taken for delivery.
  std::uint32_t started;
  // Once set, further MODE_NEXT calls answer TMS_LINK_NONE without reading the keys again.
  std::uint32_t ended;
};
// The struct is copied byte for byte to and from the caller's buffer, so its size is part of the
// interface: 8 + 4 + 4 bytes.
static_assert(sizeof(RelationCursor) == SRV_RELATION_CURSOR);

// Where a walk resumes: the entries of the block after the key text last
// delivered (from the start when none was).
std::uint32_t nextEntry(std::uint16_t t, std::uint64_t block, std::uint8_t* keyCursor, bool* first,
                        const std::string& after, std::string* key, std::uint64_t* other, bool* found) {
  *found = false;
  for (;;) {
    char text[TMS_KEY_MAX + 1] = {};
    std::uint64_t id = 0;
    std::uint32_t e = 0;
    // The first step tries to start at the key delivered last. If that key has been deleted since,
    // the walk starts at the beginning instead, and the comparison below skips what was already
    // passed.
    if (*first) {
      e = eid(tms_KeyNext(t, MODE_FIRST, block, KK_Y5_DEPENDENCY, after.c_str(), keyCursor, text, &id));
      if (e == TMS_KEY_NOT_FOUND && !after.empty())
        e = eid(tms_KeyNext(t, MODE_FIRST, block, KK_Y5_DEPENDENCY, "", keyCursor, text, &id));
      *first = false;
    } else {
      e = eid(tms_KeyNext(t, MODE_NEXT, block, KK_Y5_DEPENDENCY, "", keyCursor, text, &id));
    }
    if (e == TMS_KEY_END) return 0;
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return e;
    // Strictly greater, so the key delivered last does not come again. With the walk at relation
    // 5, now deleted, and relations 3 and 7 left, the restart passes over 3 and delivers 7.
    if (after.empty() || std::string(text) > after) {
      *key = text;
      *other = id;
      *found = true;
      return 0;
    }
    if (e == TMS_KEY_LAST) return 0;
  }
}

// The key text a walk resumes after (empty: from the start).
std::string cursorKey(const RelationCursor& c) {
  // A zero id means nothing has been delivered yet, so the walk begins at the first key.
  if (!c.started || !c.lastKey) return std::string();
  return relationKey(c.lastKey);
}

}  // namespace

extern "C" {

// ---- DB load list ----------------------------------------------------------------

uint64_t srv_Y5DbLoadListSet(uint16_t t, uint64_t program) {
  MORRIN_INJECT("srv_Y5DbLoadListSet", F_LIST_SET);
  if (kindOf(program) != OK_PROGRAM) return fail(kindOf(program) == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_LIST_SET);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_LIST_SET);
  // The list is built anew: old entries go first, otherwise a DB that no longer qualifies would
  // stay on it. This clears the program's list including its mark, but not the lists kept at the
  // DBs.
  if (std::uint32_t e = entriesDelete(n.t(), program, SRV_KK_Y5_DB_LOAD_LIST)) return fail(e, F_LIST_SET);
  std::vector<std::uint64_t> dbs;
  if (std::uint32_t e = keysGet(n.t(), program, KK_Y5_DB, &dbs)) return fail(e, F_LIST_SET);
  for (std::uint64_t db : dbs) {
    const void* d = nullptr;
    if (std::uint32_t e = readRec(n.t(), db, OK_Y5_DB, rec::y5_db::kSize, &d)) return fail(e, F_LIST_SET);
    const std::uint16_t number = rec::y5_db::number.get(d);
    std::int32_t state = 0;
    if (std::uint32_t e = eid(srv_StatesGet(n.t(), db, &state))) return fail(e, F_LIST_SET);
    // Two things put a DB on the list: a state other than 0, or at least one changed element. A DB
    // with state 0 and no changed element gets no entry.
    bool onList = state != 0;
    std::vector<std::uint64_t> elements;
    if (std::uint32_t e = elementsOf(n.t(), db, &elements)) return fail(e, F_LIST_SET);
    for (std::uint64_t element : elements) {
      const void* r = nullptr;
      if (std::uint32_t e = readRec(n.t(), element, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &r))
        return fail(e, F_LIST_SET);
      // The loop goes on after the first change because every changed element is handed to
      // srv_Y5DbLoadListAdd, not just the one that qualifies the DB.
      if (!isChange(rec::y5_db_elem::alteration.get(r))) continue;
      onList = true;
      if (std::uint32_t e = eid(srv_Y5DbLoadListAdd(n.t(), db, element))) return fail(e, F_LIST_SET);
    }
    if (onList)
      if (std::uint32_t e = eid(tms_KeySet(n.t(), program, SRV_KK_Y5_DB_LOAD_LIST, dbEntryKey(number).c_str(), db)))
        return fail(e, F_LIST_SET);
  }
  // Written last and regardless of how many DBs were entered, in the same Nested as the entries.
  if (std::uint32_t e = eid(tms_KeySet(n.t(), program, SRV_KK_Y5_DB_LOAD_LIST, kListMark, program)))
    return fail(e, F_LIST_SET);
  return fail(n.commit(), F_LIST_SET);
}

// Answers from two places: the program's list, where the entry under the DB's number must also
// name this DB, and then the DB's own list. It reads without opening a Nested and changes nothing.
uint64_t srv_Y5DbLoadListDbFind(uint16_t t, uint64_t db, int32_t* found) {
  MORRIN_INJECT("srv_Y5DbLoadListDbFind", F_LIST_FIND);
  if (!found) return fail(TMS_BAD_ARGUMENT, F_LIST_FIND);
  *found = 0;
  const void* d = nullptr;
  if (std::uint32_t e = readRec(t, db, OK_Y5_DB, rec::y5_db::kSize, &d)) return fail(e, F_LIST_FIND);
  std::uint64_t program = 0;
  if (std::uint32_t e = programOfDb(t, db, &program)) return fail(e, F_LIST_FIND);
  bool on = false;
  // Without a program there is no list to search, and the DB's own list alone decides.
  if (program)
    if (std::uint32_t e = hasEntry(t, program, SRV_KK_Y5_DB_LOAD_LIST,
                                   dbEntryKey(rec::y5_db::number.get(d)).c_str(), db, &on))
      return fail(e, F_LIST_FIND);
  if (!on) {
    // Elements of the DB on its own list put it on the load list as well.
    std::uint8_t cursor[TMS_KEY_CURSOR] = {};
    std::uint64_t first = 0;
    // One step is enough, since it only matters whether there is an entry. The key text is not
    // wanted, so no buffer is passed; a result other than TMS_KEY_END means the list has at least
    // one.
    std::uint32_t e = eid(tms_KeyNext(t, MODE_FIRST, db, KK_Y5_LOAD_LIST, "", cursor, nullptr, &first));
    if (e != TMS_KEY_END && e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return fail(e, F_LIST_FIND);
    on = e != TMS_KEY_END;
  }
  *found = on ? 1 : 0;
  return 0;
}

// Clears both levels. srv_Y5DbLoadListDbFind falls back to a DB's own list, so removing just the
// program's entries would leave such DBs reported as still on the list.
uint64_t srv_Y5DbLoadListDelete(uint16_t t, uint64_t program) {
  MORRIN_INJECT("srv_Y5DbLoadListDelete", F_LIST_DELETE);
  if (kindOf(program) != OK_PROGRAM)
    return fail(kindOf(program) == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_LIST_DELETE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_LIST_DELETE);
  if (std::uint32_t e = entriesDelete(n.t(), program, SRV_KK_Y5_DB_LOAD_LIST)) return fail(e, F_LIST_DELETE);
  std::vector<std::uint64_t> dbs;
  if (std::uint32_t e = keysGet(n.t(), program, KK_Y5_DB, &dbs)) return fail(e, F_LIST_DELETE);
  for (std::uint64_t db : dbs)
    if (std::uint32_t e = entriesDelete(n.t(), db, KK_Y5_LOAD_LIST)) return fail(e, F_LIST_DELETE);
  return fail(n.commit(), F_LIST_DELETE);
}

// ---- Network relations -------------------------------------------------------------

uint64_t srv_NetworkRelationNext(uint16_t t, int32_t mode, int32_t selector, uint64_t block, void* cursor,
                                 uint64_t* other, uint64_t* relation, int32_t* state, uint8_t* side) {
  // The walk looks one relation ahead so that it can tell the caller which one is last. With
  // relations 5 and 9, MODE_FIRST delivers 5 with 0, MODE_NEXT delivers 9 with TMS_LINK_LAST, and
  // another MODE_NEXT answers TMS_LINK_NONE. The cursor stores neither block nor selector, so the
  // caller has to pass the same ones throughout a walk.
  MORRIN_INJECT("srv_NetworkRelationNext", F_RELATION_NEXT);
  if (!cursor || !other || !relation || !state || !side) return fail(TMS_BAD_ARGUMENT, F_RELATION_NEXT);
  *other = 0;
  *relation = 0;
  *state = 0;
  *side = 0;
  if (mode != MODE_FIRST && mode != MODE_NEXT) return fail(RES_INVALID_VALUE, F_RELATION_NEXT);
  if (selector < 0 || selector > 2) return fail(RES_INVALID_VALUE, F_RELATION_NEXT);
  const std::uint16_t kind = kindOf(block);
  if (kind == OK_NONE) return fail(RES_NOT_FOUND, F_RELATION_NEXT);
  if (!isRelationBlock(kind)) return fail(RES_WRONG_KIND, F_RELATION_NEXT);
  RelationCursor c{};
  // MODE_FIRST does not read the caller's cursor, which may therefore be uninitialised. MODE_NEXT
  // needs the bytes left by the previous call.
  if (mode == MODE_NEXT) std::memcpy(&c, cursor, sizeof c);
  if (c.ended) return fail(TMS_LINK_NONE, F_RELATION_NEXT);
  const std::string after = cursorKey(c);
  // The key cursor lives for this call alone. Each call finds its place again from the key text in
  // after, so relations may be added or deleted between calls.
  std::uint8_t keyCursor[TMS_KEY_CURSOR] = {};
  bool first = true;
  Relation found{};
  bool have = false;
  for (;;) {
    std::string key;
    std::uint64_t id = 0;
    bool more = false;
    if (std::uint32_t e = nextEntry(t, block, keyCursor, &first, after, &key, &id, &more)) return fail(e, F_RELATION_NEXT);
    if (!more) break;
    Relation r{};
    if (std::uint32_t e = relationGet(t, block, key, id, &r)) return fail(e, F_RELATION_NEXT);
    // Only relations count; a key without relation object is no relation.
    if (!r.id || !selected(selector, r)) continue;
    // Reaching a second match proves that found is not the last. The cursor still names found and
    // not r, so the next call delivers r.
    if (have) {
      // Another relation follows the one found: it was not the last.
      std::memcpy(cursor, &c, sizeof c);
      *other = found.other;
      *relation = found.id;
      *state = found.state;
      *side = found.side;
      return 0;
    }
    found = r;
    have = true;
    c.started = 1;
    c.lastKey = r.id;
  }
  // No match after the resume point, or none at all: the outputs stay zero and the walk is marked
  // as ended.
  if (!have) {
    c.ended = 1;
    std::memcpy(cursor, &c, sizeof c);
    return fail(TMS_LINK_NONE, F_RELATION_NEXT);
  }
  // The entries ran out behind found, so it is the last one. The outputs are filled although the
  // answer is not 0; a caller that takes TMS_LINK_LAST for a failure would lose this relation.
  c.ended = 1;
  std::memcpy(cursor, &c, sizeof c);
  *other = found.other;
  *relation = found.id;
  *state = found.state;
  *side = found.side;
  return fail(TMS_LINK_LAST, F_RELATION_NEXT);
}

uint64_t srv_NetworkRelationInsert(uint16_t t, int32_t kind, uint64_t first, uint64_t second, uint64_t* relation) {
  MORRIN_INJECT("srv_NetworkRelationInsert", F_RELATION_INSERT);
  if (!relation) return fail(TMS_BAD_ARGUMENT, F_RELATION_INSERT);
  *relation = 0;
  // The one relation kind accepted is 1, and a block cannot be related to itself.
  if (kind != 1 || first == second) return fail(RES_INVALID_VALUE, F_RELATION_INSERT);
  for (std::uint64_t block : {first, second}) {
    const std::uint16_t k = kindOf(block);
    if (k == OK_NONE) return fail(RES_NOT_FOUND, F_RELATION_INSERT);
    if (!isRelationBlock(k)) return fail(RES_WRONG_KIND, F_RELATION_INSERT);
  }
  // Looks for the same relation among the first block's entries before anything is written.
  Entries entries;
  if (std::uint32_t e = entriesGet(t, first, KK_Y5_DEPENDENCY, &entries)) return fail(e, F_RELATION_INSERT);
  for (const auto& [key, other] : entries) {
    if (other != second) continue;
    Relation r{};
    if (std::uint32_t e = relationGet(t, first, key, other, &r)) return fail(e, F_RELATION_INSERT);
    // Direction counts: a relation from A to B does not stand in the way of one from B to A, since
    // A is on side 2 there. A plain dependency without relation object is no obstacle either. For
    // a real duplicate the caller gets the existing id together with SRV_RELATION_EXISTS.
    if (r.id && r.side == 1) {
      *relation = r.id;
      return fail(SRV_RELATION_EXISTS, F_RELATION_INSERT);
    }
  }
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_RELATION_INSERT);
  std::uint64_t id = 0;
  // The object has to be created before the keys, because its id is part of the key text.
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), nr::kKind, nr::kSize, first, &id))) return fail(e, F_RELATION_INSERT);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, nr::kKind, nr::kSize, &r)) return fail(e, F_RELATION_INSERT);
  nr::first.set(r, first);
  nr::second.set(r, second);
  nr::state.set(r, 0);
  // Both blocks get an entry with the same key text, each naming the other block. This lets a walk
  // start from either end, and lets a deletion at one block find the entry at the other.
  const std::string key = relationKey(id);
  if (std::uint32_t e = eid(tms_KeySet(n.t(), first, KK_Y5_DEPENDENCY, key.c_str(), second)))
    return fail(e, F_RELATION_INSERT);
  if (std::uint32_t e = eid(tms_KeySet(n.t(), second, KK_Y5_DEPENDENCY, key.c_str(), first)))
    return fail(e, F_RELATION_INSERT);
  // The new id is handed out after the commit succeeded; on an error the output stays 0.
  if (std::uint32_t e = n.commit()) return fail(e, F_RELATION_INSERT);
  *relation = id;
  return 0;
}

uint64_t srv_Y5DependenciesOnLoadingDelete(uint16_t t, int32_t selector, uint64_t block) {
  MORRIN_INJECT("srv_Y5DependenciesOnLoadingDelete", F_DEPENDENCIES_DELETE);
  if (selector < 0 || selector > 2) return fail(RES_INVALID_VALUE, F_DEPENDENCIES_DELETE);
  const std::uint16_t kind = kindOf(block);
  if (kind == OK_NONE) return fail(RES_NOT_FOUND, F_DEPENDENCIES_DELETE);
  if (!isRelationBlock(kind)) return fail(RES_WRONG_KIND, F_DEPENDENCIES_DELETE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_DEPENDENCIES_DELETE);
  Entries entries;
  // A copy of the entries is walked, since the loop deletes from the list itself.
  if (std::uint32_t e = entriesGet(n.t(), block, KK_Y5_DEPENDENCY, &entries)) return fail(e, F_DEPENDENCIES_DELETE);
  for (const auto& [key, other] : entries) {
    Relation r{};
    if (std::uint32_t e = relationGet(n.t(), block, key, other, &r)) return fail(e, F_DEPENDENCIES_DELETE);
    // Dependencies without relation object count as side 1 here, so they are deleted for selectors
    // 0 and 1 and kept for 2.
    if (!selected(selector, r)) continue;
    if (std::uint32_t e = eid(tms_KeyDelete(n.t(), block, KK_Y5_DEPENDENCY, key.c_str(), other)))
      return fail(e, F_DEPENDENCIES_DELETE);
    // A dependency without relation object ends with its own key: there is no object to delete,
    // and no entry is looked for at the other block.
    if (!r.id) continue;
    // The other block may already have been deleted, and its entry may be missing; neither stops
    // the clean-up. Other errors do.
    if (kindOf(other) != OK_NONE) {
      std::uint32_t e = eid(tms_KeyDelete(n.t(), other, KK_Y5_DEPENDENCY, key.c_str(), block));
      if (e && e != TMS_KEY_NOT_FOUND) return fail(e, F_DEPENDENCIES_DELETE);
    }
    // The relation object goes last, after the keys that name it.
    if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), r.id))) return fail(e, F_DEPENDENCIES_DELETE);
  }
  return fail(n.commit(), F_DEPENDENCIES_DELETE);
}

// ---- Blocks ------------------------------------------------------------------------

uint64_t srv_Y5GlobalDeclaredY5BlockCreate(uint16_t t, uint64_t container, int32_t code, uint16_t number,
                                           uint64_t* block) {
  MORRIN_INJECT("srv_Y5GlobalDeclaredY5BlockCreate", F_GLOBAL_CREATE);
  if (!block) return fail(TMS_BAD_ARGUMENT, F_GLOBAL_CREATE);
  *block = 0;
  // Indexed by the caller's code: 0 makes a DB, 3 an SFB, 5 an OB. The range check below has to
  // stay ahead of the access and match the table's length.
  static constexpr std::uint16_t kinds[] = {OK_Y5_DB, OK_Y5_FB, OK_Y5_FC, OK_Y5_SFB, OK_Y5_SFC, OK_Y5_OB};
  if (code < 0 || code > 5) return fail(RES_INVALID_VALUE, F_GLOBAL_CREATE);
  const std::uint16_t kind = kinds[code];
  std::uint64_t program = container;
  // The container may be a CPU, which is replaced by its program; any other container must be a
  // program itself.
  if (kindOf(container) == OK_CPU)
    if (std::uint64_t r = srv_ReplicationIdGet(t, container, &program); eid(r)) return r;
  if (kindOf(program) != OK_PROGRAM) return fail(RES_WRONG_KIND, F_GLOBAL_CREATE);
  std::uint64_t there = 0;
  if (std::uint64_t r = srv_Y5BlockIdGet(t, kind, number, program, &there); eid(r)) return r;
  // A number can be used once per kind within a program; an existing block is not handed back, its
  // presence is an error.
  if (there) return fail(RES_EXISTS, F_GLOBAL_CREATE);
  // DBs have a creation function of their own; the other five kinds share srv_Y5BlockCreate.
  if (kind == OK_Y5_DB) return srv_Y5DbCreate(t, program, number, 0, 0, block);
  return srv_Y5BlockCreate(t, program, kind, number, 0, block);
}

uint64_t srv_Y5BlockTypeIdGet(uint16_t t, int32_t group, uint64_t block, int32_t flag, uint64_t* type) {
  MORRIN_INJECT("srv_Y5BlockTypeIdGet", F_BLOCK_TYPE);
  if (!type) return fail(TMS_BAD_ARGUMENT, F_BLOCK_TYPE);
  *type = 0;
  if (group != 300 || (flag != 0 && flag != 1)) return fail(RES_INVALID_VALUE, F_BLOCK_TYPE);
  const std::uint16_t kind = kindOf(block);
  if (kind == OK_NONE) return fail(RES_NOT_FOUND, F_BLOCK_TYPE);
  // Relies on the block kinds from OK_Y5_OB to OK_Y5_DB being numbered without a break.
  if (kind < OK_Y5_OB || kind > OK_Y5_DB) return fail(RES_WRONG_KIND, F_BLOCK_TYPE);
  std::uint64_t config = 0;
  // What the block hangs under decides the answer: a block type is returned directly, and a block
  // leads on to its own type if the caller allows that with flag 1.
  if (std::uint32_t e = parentGet(t, LK_RESOURCE_OWNER, block, &config)) return fail(e, F_BLOCK_TYPE);
  const std::uint16_t configKind = kindOf(config);
  if (configKind == OK_BLOCK_TYPE) {
    *type = config;
    return 0;
  }
  if (configKind == OK_BLOCK && flag == 1) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, config, OK_BLOCK, rec::block::kSize, &r)) return fail(e, F_BLOCK_TYPE);
    // The stored id is checked before it is returned; one that does not name a block type ends in
    // SRV_NOT_FOUND like a block without a type.
    if (std::uint64_t found = rec::block::blockTypeId.get(r); kindOf(found) == OK_BLOCK_TYPE) {
      *type = found;
      return 0;
    }
  }
  return fail(SRV_NOT_FOUND, F_BLOCK_TYPE);
}

uint64_t srv_Y5SfcAbortInfoSave(uint16_t t, uint64_t db, int32_t mode) {
  MORRIN_INJECT("srv_Y5SfcAbortInfoSave", F_ABORT_SAVE);
  const void* d = nullptr;
  if (std::uint32_t e = readRec(t, db, OK_Y5_DB, rec::y5_db::kSize, &d)) return fail(e, F_ABORT_SAVE);
  std::vector<std::uint64_t> elements;
  if (std::uint32_t e = elementsOf(t, db, &elements)) return fail(e, F_ABORT_SAVE);
  // Number of elements with a change at the moment of saving. It is stored as a figure, so later
  // changes to the elements do not alter it.
  std::int32_t altered = 0;
  for (std::uint64_t element : elements) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, element, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &r)) return fail(e, F_ABORT_SAVE);
    if (isChange(rec::y5_db_elem::alteration.get(r))) ++altered;
  }
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_ABORT_SAVE);
  std::uint64_t there = 0;
  std::uint32_t e = eid(tms_KeyFind(n.t(), db, SRV_KK_Y5_ABORT_INFO, kAbortKey, nullptr, &there));
  // tms_KeyUpdate below needs an entry to write to, so the first save for a DB creates it. Later
  // saves overwrite the data of the same entry.
  if (e == TMS_KEY_NOT_FOUND) e = eid(tms_KeySet(n.t(), db, SRV_KK_Y5_ABORT_INFO, kAbortKey, db));
  // Layout shared with srv_Y5SfcAbortInfoGet: saved at byte 0, mode at 4, altered at 8, four bytes
  // each, the rest zero. Saving with mode 2 and three changed elements stores 1, 2, 3, and the
  // reader returns just these. A change here needs the same change there.
  std::uint8_t data[TMS_KEY_DATA] = {};
  const std::int32_t saved = 1;
  std::memcpy(data, &saved, 4);
  std::memcpy(data + 4, &mode, 4);
  std::memcpy(data + 8, &altered, 4);
  // Each step runs only if e is still 0, so the first error skips the commit and is the one
  // returned.
  if (!e) e = eid(tms_KeyUpdate(n.t(), db, SRV_KK_Y5_ABORT_INFO, kAbortKey, db, data));
  if (!e) e = n.commit();
  return fail(e, F_ABORT_SAVE);
}

uint64_t srv_Y5SfcAbortInfoGet(uint16_t t, uint64_t db, int32_t* saved, int32_t* mode, int32_t* altered) {
  MORRIN_INJECT("srv_Y5SfcAbortInfoGet", F_ABORT_GET);
  if (!saved || !mode || !altered) return fail(TMS_BAD_ARGUMENT, F_ABORT_GET);
  *saved = *mode = *altered = 0;
  const void* d = nullptr;
  if (std::uint32_t e = readRec(t, db, OK_Y5_DB, rec::y5_db::kSize, &d)) return fail(e, F_ABORT_GET);
  std::uint8_t data[TMS_KEY_DATA] = {};
  std::uint64_t there = 0;
  std::uint32_t e = eid(tms_KeyFind(t, db, SRV_KK_Y5_ABORT_INFO, kAbortKey, data, &there));
  // Nothing saved is a normal answer: success with all three outputs 0. As a save writes 1 to the
  // first field, saved tells the two cases apart.
  if (e == TMS_KEY_NOT_FOUND) return 0;
  if (e) return fail(e, F_ABORT_GET);
  std::memcpy(saved, data, 4);
  std::memcpy(mode, data + 4, 4);
  std::memcpy(altered, data + 8, 4);
  return 0;
}

uint64_t srv_Y5BlocksChangesReset(uint16_t t, uint64_t block) {
  MORRIN_INJECT("srv_Y5BlocksChangesReset", F_CHANGES_RESET);
  const std::uint16_t kind = kindOf(block);
  if (kind == OK_NONE) return fail(RES_NOT_FOUND, F_CHANGES_RESET);
  // The range reaches one kind further than in srv_Y5BlockTypeIdGet, so that a single DB element
  // can be reset as well.
  if (kind < OK_Y5_OB || kind > OK_Y5_DB_ELEMENT) return fail(RES_WRONG_KIND, F_CHANGES_RESET);
  // An element resets itself and a DB resets all its elements. For the other kinds the list stays
  // empty, and the call succeeds without changing a record.
  std::vector<std::uint64_t> elements;
  if (kind == OK_Y5_DB_ELEMENT) elements.push_back(block);
  if (kind == OK_Y5_DB)
    if (std::uint32_t e = elementsOf(t, block, &elements)) return fail(e, F_CHANGES_RESET);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_CHANGES_RESET);
  for (std::uint64_t element : elements) {
    void* r = nullptr;
    if (std::uint32_t e = writeRec(n.t(), element, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &r))
      return fail(e, F_CHANGES_RESET);
    // Clears the mark in the element record alone; entries already on the load lists stay there.
    rec::y5_db_elem::alteration.set(r, 0);
  }
  return fail(n.commit(), F_CHANGES_RESET);
}

uint64_t srv_Y5ObSpecialLoadStateSet(uint16_t t, uint64_t ob, int32_t state) {
  MORRIN_INJECT("srv_Y5ObSpecialLoadStateSet", F_SPECIAL_LOAD);
  void* r = nullptr;
  // Writes directly under the caller's t, without a Nested, as a single record is touched.
  if (std::uint32_t e = writeRec(t, ob, OK_Y5_OB, rec::y5_ob::kSize, &r)) return fail(e, F_SPECIAL_LOAD);
  // The record keeps one byte, so just the low eight bits of state count: 0x101 is stored as 1.
  rec::y5_ob::specialLoad.set(r, static_cast<std::uint8_t>(state & 0xFF));
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
