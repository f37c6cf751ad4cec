// User-defined attributes: one store for every object kind, journaled through
// the object store.
#include "quassel.h"
#include "morrin/core/udas.h"

#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/uda.h"
#include "morrin/core/uda_store.h"

namespace talvex::morrin {
namespace {

// Function ids for the error answers, counted up from the first: F_VALUE_SET is 0xE2881 and
// F_REMOVE_CHECK is 0xE288C. An entry put in the middle would shift the ids after it.
enum : std::int32_t {
  F_ADD = 0xE2880,
  F_VALUE_SET,
  F_FIND,
  F_ID_VALUE,
  F_GET,
  F_REMOVE,
  F_UDAS_WALK,
  F_REMOVE_ALL,
  F_IDS,
  F_TRUNCATE,
  F_OBJECT_UPDATE,
  F_MODIFY_CHECK,
  F_REMOVE_CHECK,
};

namespace ud = rec::uda;

// The walk's state in the caller's SRV_UDA_ITER_STATE bytes: the object, the
// store's key cursor and the attribute found ahead (so the last one is known).
struct WalkState {
  // The object given with MODE_FIRST; a MODE_NEXT call for another object is refused.
  std::uint64_t object;
  std::uint64_t pending;  // 0: none ahead
  // Set once the store has handed out its last key, after which walkNext no longer asks it.
  std::int32_t ended;
  // Both options are fixed by the MODE_FIRST call; srv_UdasGet does not look at its option
  // arguments on MODE_NEXT.
  std::int32_t option;
  std::int32_t option2;
  std::int32_t reserved;
  std::uint8_t cursor[TMS_KEY_CURSOR];
};
// The whole struct is copied into the caller's bytes, so it may not outgrow them.
static_assert(sizeof(WalkState) <= SRV_UDA_ITER_STATE);

// Looks at one character beyond the limit, which is enough to tell a name of exactly
// SRV_UDA_NAME_MAX, which passes, from a longer one.
std::uint32_t udasNameRefusal(const char* name) {
  if (!name || !*name) return SRV_UDA_NAME_EMPTY;
  if (strnlen(name, SRV_UDA_NAME_MAX + 1) > SRV_UDA_NAME_MAX) return SRV_NAME_TOO_LONG;
  return 0;
}

// A null value passes, as does one of exactly SRV_UDA_VALUE_MAX characters.
std::uint32_t valueRefusal(const char* value) {
  if (value && strnlen(value, SRV_UDA_VALUE_MAX + 1) > SRV_UDA_VALUE_MAX) return SRV_UDA_VALUE_TOO_LONG;
  return 0;
}

// An attribute of the object: its record, or 0x1028D.
std::uint32_t attributeRec(std::uint16_t t, std::uint64_t object, std::uint64_t id, const void** r) {
  // An id alone is not enough: the attribute must be owned by the object named in the call. One
  // that belongs to another object is answered like one that does not exist.
  if (kindOf(id) != OK_UDA) return SRV_UDA_NOT_FOUND;
  std::uint64_t owner = 0;
  if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, id, &owner))) return e;
  if (owner != object) return SRV_UDA_NOT_FOUND;
  return readRec(t, id, OK_UDA, ud::kSize, r);
}

// Does not test the owner or the value's length; both callers have settled these before.
std::uint32_t setValue(std::uint16_t t, std::uint64_t id, const char* value) {
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, id, OK_UDA, ud::kSize, &r)) return e;
  ud::value.set(r, value);
  return 0;
}

std::uint32_t addAttribute(std::uint16_t t, std::uint64_t object, const char* name, const char* value,
                           std::uint64_t* id) {
  // Object, key and record are written in one nested transaction, and the caller's *id is set only
  // after its commit, so it never receives the id of an attribute that was not completed.
  Nested n(t);
  if (n.begun()) return n.begun();
  std::uint64_t a = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_UDA, ud::kSize, object, &a))) return e;
  // The key under the owning object is what look-ups by name and the walks go through. An
  // attribute without it would exist but not be found, so removeAttribute has to delete both.
  if (std::uint32_t e = eid(tms_KeySet(n.t(), object, KK_UDA, name, a))) return e;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), a, OK_UDA, ud::kSize, &r)) return e;
  ud::name.set(r, name);
  ud::value.set(r, value);
  if (std::uint32_t e = n.commit()) return e;
  *id = a;
  return 0;
}

std::uint32_t removeAttribute(std::uint16_t t, std::uint64_t object, std::uint64_t id) {
  const void* r = nullptr;
  if (std::uint32_t e = attributeRec(t, object, id, &r)) return e;
  // The name is copied out before anything is deleted, because the key is removed by name and the
  // record goes with the object.
  char name[SRV_UDA_NAME_MAX + 1];
  ud::name.get(r, name, sizeof name);
  Nested n(t);
  if (n.begun()) return n.begun();
  if (std::uint32_t e = eid(tms_KeyDelete(n.t(), object, KK_UDA, name, id))) return e;
  if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), id))) return e;
  return n.commit();
}

// The attribute ids of an object in name order.
std::uint32_t attributeIds(std::uint16_t t, std::uint64_t object, std::vector<std::uint64_t>* ids) {
  // The first call starts from a zeroed cursor and the later ones continue from it. TMS_KEY_ITEM
  // brings an id with more to come, TMS_KEY_LAST brings the final id, and the end and not-found
  // answers bring none, so an object without attributes adds nothing and succeeds.
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::uint64_t id = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = eid(tms_KeyNext(t, mode, object, KK_UDA, "", cursor, nullptr, &id));
    if (e == TMS_KEY_END || e == SRV_NOT_FOUND) return 0;
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return e;
    ids->push_back(id);
    if (e == TMS_KEY_LAST) return 0;
  }
}

// Each option narrows the walk when it is 1. With option 1 a name "Y5_A" is taken and "A" or
// "y5_A" is not; with option2 1 attributes with an empty value are left out. With both set, both
// must hold.
bool takenByOptions(const void* r, std::int32_t option, std::int32_t option2) {
  if (option == 1 && std::strncmp(ud::name.raw(r), "Y5_", 3) != 0) return false;
  if (option2 == 1 && ud::value.length(r) == 0) return false;
  return true;
}

// The next attribute of the walk that the options take, or 0 at the end.
std::uint32_t walkNext(std::uint16_t t, WalkState* s, std::int32_t mode, std::uint64_t* found) {
  *found = 0;
  // After the last key the answer stays "none" without another store call.
  if (s->ended) return 0;
  std::uint64_t id = 0;
  for (;; mode = MODE_NEXT) {
    std::uint32_t e = eid(tms_KeyNext(t, mode, s->object, KK_UDA, "", s->cursor, nullptr, &id));
    if (e == TMS_KEY_END || e == SRV_NOT_FOUND) {
      s->ended = 1;
      return 0;
    }
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return e;
    const void* r = nullptr;
    if (std::uint32_t re = readRec(t, id, OK_UDA, ud::kSize, &r)) return re;
    // Noted before the options are applied: the last key may be refused by them, and the loop must
    // then stop below with *found 0 instead of asking for a key after the last.
    if (e == TMS_KEY_LAST) s->ended = 1;
    if (takenByOptions(r, s->option, s->option2)) {
      *found = id;
      return 0;
    }
    if (s->ended) return 0;
  }
}

// Protection is a matter of the name alone: a leading '$' marks the attribute.
bool isProtected(const void* r) { return ud::name.raw(r)[0] == '$'; }

// Shared by the modify and remove checks, which differ in the function id they answer with. It
// changes nothing and gives 0 when the attribute belongs to the object and is not protected.
std::uint64_t check(std::uint16_t t, std::uint64_t object, std::uint64_t id, std::int32_t fid) {
  const void* r = nullptr;
  if (std::uint32_t e = attributeRec(t, object, id, &r)) return answer(e, fid);
  return isProtected(r) ? answer(SRV_UDA_PROTECTED, fid) : 0;
}

}  // namespace

std::uint32_t udaLookup(std::uint16_t t, std::uint64_t object, const char* name, std::uint64_t* id) {
  // Not found is turned into success with id 0, so callers must test the id as well as the result.
  std::uint32_t e = eid(tms_KeyFind(t, object, KK_UDA, name, nullptr, id));
  if (e == TMS_KEY_NOT_FOUND) {
    *id = 0;
    return 0;
  }
  return e;
}

std::uint64_t udaFind(std::uint16_t t, std::uint64_t object, const char* name) {
  std::uint64_t id = 0;
  if (std::uint32_t e = udaLookup(t, object, name, &id)) {
    noteFailure(e);
    return 0;
  }
  return id;
}

std::uint32_t deleteUdas(std::uint16_t t, std::uint64_t object) {
  std::vector<std::uint64_t> ids;
  // The ids are gathered before the first removal, since each removal deletes a key from the very
  // index the cursor runs through. Every attribute goes in a nested transaction of its own;
  // srv_UdasRemoveAll puts one around them all.
  if (std::uint32_t e = attributeIds(t, object, &ids)) return e;
  for (std::uint64_t id : ids)
    if (std::uint32_t e = removeAttribute(t, object, id)) return e;
  return 0;
}

extern "C" {

uint64_t srv_UdaAdd(uint16_t t, uint64_t object, const char* name, const char* value, uint64_t* id, int32_t journal,
                    int32_t checkOnly) {
  MORRIN_INJECT("srv_UdaAdd", F_ADD);
  (void)journal;    // every change is journaled
  (void)checkOnly;  // the change is made; the caller discards it
  if (!id) return answer(TMS_BAD_ARGUMENT, F_ADD);
  *id = 0;
  if (kindOf(object) == OK_NONE) return answer(RES_NOT_FOUND, F_ADD);
  if (std::uint32_t e = udasNameRefusal(name)) return answer(e, F_ADD);
  if (std::uint32_t e = valueRefusal(value)) return answer(e, F_ADD);
  // A name already present is an error, but *id then carries the existing attribute, so the caller
  // can go on with it without another look-up.
  std::uint64_t existing = 0;
  if (std::uint32_t e = udaLookup(t, object, name, &existing)) return answer(e, F_ADD);
  if (existing) {
    *id = existing;
    return answer(SRV_UDA_EXISTS, F_ADD);
  }
  return answer(addAttribute(t, object, name, value, id), F_ADD);
}

uint64_t srv_UdaValueSet(uint16_t t, uint64_t object, uint64_t id, const char* value, int32_t journal,
                         int32_t checkOnly) {
  MORRIN_INJECT("srv_UdaValueSet", F_VALUE_SET);
  (void)journal;
  (void)checkOnly;
  const void* r = nullptr;
  // The record itself is not needed here; the call proves that the id is an attribute of this
  // object before setValue writes to it.
  if (std::uint32_t e = attributeRec(t, object, id, &r)) return answer(e, F_VALUE_SET);
  if (std::uint32_t e = valueRefusal(value)) return answer(e, F_VALUE_SET);
  return answer(setValue(t, id, value), F_VALUE_SET);
}

uint64_t srv_UdaFind(uint16_t t, uint64_t object, const char* name, uint64_t* id, int32_t flag) {
  MORRIN_INJECT("srv_UdaFind", F_FIND);
  (void)flag;
  if (!name || !id) return answer(TMS_BAD_ARGUMENT, F_FIND);
  if (std::uint32_t e = udaLookup(t, object, name, id)) return answer(e, F_FIND);
  return *id ? 0 : answer(SRV_UDA_NOT_FOUND, F_FIND);
}

uint64_t srv_UdaIdAndValueGet(uint16_t t, uint64_t object, const char* name, uint64_t* id, uint16_t valueSize,
                              char* value, int32_t flag) {
  MORRIN_INJECT("srv_UdaIdAndValueGet", F_ID_VALUE);
  (void)flag;
  if (!name || !id || !value) return answer(TMS_BAD_ARGUMENT, F_ID_VALUE);
  // The buffer must hold the longest possible value whatever the stored one is, so the answer does
  // not depend on the data. The test comes before the look-up, and *id is untouched when it fails.
  if (valueSize < SRV_UDA_VALUE_MAX + 1) return answer(SRV_UDA_BUFFER_SMALL, F_ID_VALUE);
  if (std::uint32_t e = udaLookup(t, object, name, id)) return answer(e, F_ID_VALUE);
  if (!*id) return answer(SRV_UDA_NOT_FOUND, F_ID_VALUE);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, *id, OK_UDA, ud::kSize, &r)) return answer(e, F_ID_VALUE);
  ud::value.get(r, value, valueSize);
  return 0;
}

uint64_t srv_UdaGet(uint16_t t, uint64_t object, uint64_t id, uint16_t nameSize, char* name, uint16_t valueSize,
                    char* value) {
  MORRIN_INJECT("srv_UdaGet", F_GET);
  if (!name || !value) return answer(TMS_BAD_ARGUMENT, F_GET);
  if (nameSize < SRV_UDA_NAME_MAX + 1 || valueSize < SRV_UDA_VALUE_MAX + 1)
    return answer(SRV_UDA_BUFFER_SMALL, F_GET);
  const void* r = nullptr;
  // Checks the owner too, so an id taken from another object's walk is not found here.
  if (std::uint32_t e = attributeRec(t, object, id, &r)) return answer(e, F_GET);
  ud::name.get(r, name, nameSize);
  ud::value.get(r, value, valueSize);
  return 0;
}

uint64_t srv_UdaRemove(uint16_t t, uint64_t object, uint64_t id, int32_t journal) {
  MORRIN_INJECT("srv_UdaRemove", F_REMOVE);
  (void)journal;
  return answer(removeAttribute(t, object, id), F_REMOVE);
}

// Answers one attribute per call and looks one ahead to mark the last. With attributes A and B,
// MODE_FIRST gives A and 0, MODE_NEXT gives B and SRV_UDA_LAST, and a further MODE_NEXT gives id 0
// and SRV_UDA_NONE. SRV_UDA_LAST therefore comes with valid data.
uint64_t srv_UdasGet(uint16_t t, int32_t mode, uint64_t object, int32_t option, int32_t option2, void* state,
                     uint64_t* id, uint16_t nameSize, char* name, uint16_t valueSize, char* value) {
  MORRIN_INJECT("srv_UdasGet", F_UDAS_WALK);
  if (!state || !id || !name || !value) return answer(TMS_BAD_ARGUMENT, F_UDAS_WALK);
  if (nameSize < SRV_UDA_NAME_MAX + 1 || valueSize < SRV_UDA_VALUE_MAX + 1)
    return answer(SRV_UDA_BUFFER_SMALL, F_UDAS_WALK);
  // The caller's bytes may lie anywhere: the state is copied in and out.
  WalkState walk;
  std::memcpy(&walk, state, sizeof walk);
  WalkState* s = &walk;
  // Copies the state back on each return from here on, errors included. The argument checks above
  // return earlier and leave the caller's bytes alone.
  struct Keep {
    void* to;
    WalkState* from;
    ~Keep() { std::memcpy(to, from, sizeof *from); }
  } keepState{state, s};
  if (mode == MODE_FIRST) {
    if (option < 0 || option > 1 || option2 < 0 || option2 > 1) return answer(SRV_UDA_BAD_OPTION, F_UDAS_WALK);
    if (kindOf(object) == OK_NONE) return answer(RES_NOT_FOUND, F_UDAS_WALK);
    // The caller's bytes may hold anything before the first call, so the old content is wiped once
    // the arguments are accepted.
    std::memset(s, 0, sizeof *s);
    s->object = object;
    s->option = option;
    s->option2 = option2;
    if (std::uint32_t e = walkNext(t, s, MODE_FIRST, &s->pending)) return answer(e, F_UDAS_WALK);
  } else if (mode != MODE_NEXT || s->object != object) {
    return answer(TMS_BAD_ARGUMENT, F_UDAS_WALK);
  }
  *id = s->pending;
  if (!*id) return answer(SRV_UDA_NONE, F_UDAS_WALK);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, *id, OK_UDA, ud::kSize, &r)) return answer(e, F_UDAS_WALK);
  ud::name.get(r, name, nameSize);
  ud::value.get(r, value, valueSize);
  // Runs after name and value are filled in. If looking ahead fails, the error is answered
  // although this attribute was read, and pending is 0, so the next call reports none.
  if (std::uint32_t e = walkNext(t, s, MODE_NEXT, &s->pending)) return answer(e, F_UDAS_WALK);
  return s->pending ? 0 : answer(SRV_UDA_LAST, F_UDAS_WALK);
}

uint64_t srv_UdasRemoveAll(uint16_t t, uint64_t object) {
  MORRIN_INJECT("srv_UdasRemoveAll", F_REMOVE_ALL);
  if (kindOf(object) == OK_NONE) return answer(RES_NOT_FOUND, F_REMOVE_ALL);
  // The outer transaction makes the removal one step: it is committed only when the last attribute
  // has gone.
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_REMOVE_ALL);
  if (std::uint32_t e = deleteUdas(n.t(), object)) return answer(e, F_REMOVE_ALL);
  return answer(n.commit(), F_REMOVE_ALL);
}

// Walks like srv_UdasGet but gives ids alone and leaves out the names in the keep list. The list
// is not stored in the state, so the caller passes it again with each call. With A, B and C and B
// in the list, the first call gives A and the second gives C with SRV_UDA_LAST.
uint64_t srv_UdaAttributeIDsGet(uint16_t t, int32_t mode, uint64_t object, const SrvUdaKeepList* keep, void* state,
                                uint64_t* id) {
  MORRIN_INJECT("srv_UdaAttributeIDsGet", F_IDS);
  if (!state || !id || (keep && keep->count > 0 && !keep->names)) return answer(TMS_BAD_ARGUMENT, F_IDS);
  WalkState walk;
  std::memcpy(&walk, state, sizeof walk);
  WalkState* s = &walk;
  struct Keep {
    void* to;
    WalkState* from;
    ~Keep() { std::memcpy(to, from, sizeof *from); }
  } keepState{state, s};
  // Without a list nothing is kept back. At most 24 characters of a listed name are read, so an
  // entry of that length needs no terminator.
  auto kept = [&](std::uint64_t a) {
    const void* r = nullptr;
    if (!keep || readRec(t, a, OK_UDA, ud::kSize, &r)) return false;
    for (std::int32_t i = 0; i < keep->count; ++i)
      if (ud::name.equals(r, std::string(keep->names[i], strnlen(keep->names[i], 24)).c_str())) return true;
    return false;
  };
  // Repeats walkNext past the kept names. It ends because walkNext gives 0 once the keys are used
  // up, even when the last one was a kept name.
  auto next = [&](std::int32_t m, std::uint64_t* found) -> std::uint32_t {
    for (;; m = MODE_NEXT) {
      if (std::uint32_t e = walkNext(t, s, m, found)) return e;
      if (!*found || !kept(*found)) return 0;
    }
  };
  if (mode == MODE_FIRST) {
    if (kindOf(object) == OK_NONE) return answer(RES_NOT_FOUND, F_IDS);
    // Zeroing also sets both options to 0, so walkNext takes each attribute and the keep list is
    // the sole filter.
    std::memset(s, 0, sizeof *s);
    s->object = object;
    if (std::uint32_t e = next(MODE_FIRST, &s->pending)) return answer(e, F_IDS);
  } else if (mode != MODE_NEXT || s->object != object) {
    return answer(TMS_BAD_ARGUMENT, F_IDS);
  }
  *id = s->pending;
  if (!*id) return answer(SRV_UDA_NONE, F_IDS);
  if (std::uint32_t e = next(MODE_NEXT, &s->pending)) return answer(e, F_IDS);
  return s->pending ? 0 : answer(SRV_UDA_LAST, F_IDS);
}

uint64_t srv_UdaValueTruncate(char* value) {
  MORRIN_INJECT("srv_UdaValueTruncate", F_TRUNCATE);
  if (!value) return answer(TMS_BAD_ARGUMENT, F_TRUNCATE);
  // Shortens in place. The zero is written only when the first SRV_UDA_VALUE_MAX + 1 characters
  // are all in use, so the byte it replaces is known to belong to the value; shorter buffers are
  // not written to.
  if (strnlen(value, SRV_UDA_VALUE_MAX + 1) > SRV_UDA_VALUE_MAX) value[SRV_UDA_VALUE_MAX] = '\0';
  return 0;
}

uint64_t srv_ObjectUdaUpdate(uint16_t t, uint64_t object, const char* name, const char* value, int32_t addOnly,
                             int32_t removeEmpty) {
  MORRIN_INJECT("srv_ObjectUdaUpdate", F_OBJECT_UPDATE);
  if (kindOf(object) == OK_NONE) return answer(RES_NOT_FOUND, F_OBJECT_UPDATE);
  if (std::uint32_t e = udasNameRefusal(name)) return answer(e, F_OBJECT_UPDATE);
  if (std::uint32_t e = valueRefusal(value)) return answer(e, F_OBJECT_UPDATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = udaLookup(t, object, name, &id)) return answer(e, F_OBJECT_UPDATE);
  bool empty = !value || !*value;
  // Decided before addOnly is looked at: an empty or null value with removeEmpty deletes an
  // existing attribute even when addOnly is set, and counts as success when there is none.
  if (removeEmpty && empty) return id ? answer(removeAttribute(t, object, id), F_OBJECT_UPDATE) : 0;
  // Without removeEmpty an empty value is stored like any other. A missing attribute is added
  // whatever addOnly says; an existing one is refused with addOnly and otherwise gets the new
  // value.
  if (!id) return answer(addAttribute(t, object, name, value, &id), F_OBJECT_UPDATE);
  if (addOnly) return answer(SRV_UDA_EXISTS, F_OBJECT_UPDATE);
  return answer(setValue(t, id, value), F_OBJECT_UPDATE);
}

uint64_t srv_glUdaModifyCheck(uint16_t t, uint64_t object, uint64_t id) {
  MORRIN_INJECT("srv_glUdaModifyCheck", F_MODIFY_CHECK);
  return check(t, object, id, F_MODIFY_CHECK);
}

uint64_t srv_glUdaRemoveCheck(uint16_t t, uint64_t object, uint64_t id) {
  MORRIN_INJECT("srv_glUdaRemoveCheck", F_REMOVE_CHECK);
  return check(t, object, id, F_REMOVE_CHECK);
}

}  // extern "C"

}  // namespace talvex::morrin
