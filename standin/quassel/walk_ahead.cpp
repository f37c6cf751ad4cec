// The look-ahead of a walk over a list: the object slots, extras, parents,
// key entries and records of the next children or entries, asked of the
// processor before the walk reads them. A walk over a large store otherwise
// waits for each of these lines in turn (the next child's slot gives the one
// after it, its extras give its parent; a key entry gives its object, whose
// slot gives its record).
#include <algorithm>
#include <iterator>

#include <quassel.h>
#include <quassel/child_links.h>
#include <quassel/walk_ahead.h>


#include "binary_keys.h"
#include "store.h"

using talvex::quassel::KeyEntry;
using talvex::quassel::KeyList;
using talvex::quassel::keyOwnerFor;
using talvex::quassel::LinkNode;
using talvex::quassel::Object;
using talvex::quassel::Store;
using talvex::quassel::store;

namespace {

// The walk the previous call followed: its list's link kind and the two
// children after the one it was given (0: none). Only addresses are derived
// from them: a stale entry costs a wasted prefetch, never a wrong answer.
struct AheadState {
  const Store* store = nullptr;
  std::uint16_t link = 0;
  std::uint64_t next = 0;
  std::uint64_t after = 0;
};
AheadState g_ahead;

// The child after o over link (0: none); the usual child of one link kind
// read in place.
inline std::uint64_t nextOf(const Object* o, std::uint16_t link) {
  if (!o) return 0;
  if (o->childOf.parent && o->childLink == link) return o->childOf.next;
  const LinkNode* n = o->node(link);
  return n ? n->next : 0;
}

// Asks for both lines an object's slot may span.
inline void slotLines(const Object* o) {
  __builtin_prefetch(o);
  __builtin_prefetch(reinterpret_cast<const char*>(o) + sizeof(Object) - 1);
}

// The entry of list that names o (null: none).
const KeyEntry* entryIn(const Object* o, const KeyList* list) {
  if (!o) return nullptr;
  if (const KeyEntry* e = o->keyed(); e && e->list() == list) return e;
  for (const KeyEntry* e : o->moreKeyed())
    if (e->list() == list) return e;
  return nullptr;
}

// The key walk the previous call followed: its list, as it stood (the
// store's generation), and the position of the entry it was given.
struct KeyAheadState {
  const Store* store = nullptr;
  std::uint64_t generation = 0;
  const KeyList* list = nullptr;
  KeyList::const_iterator at;
  bool entriesOnly = false;  // its steps read the entries alone
};
KeyAheadState g_keyAhead;

void keyWalkAhead(uint64_t owner, uint16_t keyKind, uint64_t id, uint32_t recordFrom, uint32_t recordTo, uint16_t up,
                  uint32_t upFrom, uint32_t upTo, int lead = 0, bool entriesOnly = false);

// Whether the staged look-ahead carried the list of owner and keyKind through
// every stage while the store stood as it stands.
bool stagedThrough(const Store& s, std::uint64_t owner, std::uint16_t keyKind);

}  // namespace

extern "C" {

void tms_KeyWalkAhead(uint64_t owner, uint16_t keyKind, uint64_t id, uint32_t recordOffset) {
  keyWalkAhead(owner, keyKind, id, recordOffset, recordOffset + 1, TMS_LINK_KIND_NONE, 0, 0);
}

void tms_KeyWalkAheadRecord(uint64_t owner, uint16_t keyKind, uint64_t id, uint32_t recordFrom, uint32_t recordTo) {
  keyWalkAhead(owner, keyKind, id, recordFrom, recordTo > recordFrom ? recordTo : recordFrom + 1, TMS_LINK_KIND_NONE,
               0, 0, 3);
}

void tms_KeyWalkAheadUp(uint64_t owner, uint16_t keyKind, uint64_t id, uint32_t recordOffset, uint16_t up,
                        uint32_t upFrom, uint32_t upTo) {
  keyWalkAhead(owner, keyKind, id, recordOffset, recordOffset + 1, up, upFrom, upTo);
}

void tms_KeyWalkAheadEntries(uint64_t owner, uint16_t keyKind, uint64_t id) {
  keyWalkAhead(owner, keyKind, id, 0, 1, TMS_LINK_KIND_NONE, 0, 0, 0, true);
}

}  // extern "C"

namespace {

// How many entries ahead a walk that reads the entries alone has them asked for.
constexpr int kEntriesAhead = 6;

// The key walk's look-ahead: of the object two entries ahead (lead more:
// further) its record's lines from recordFrom to recordTo (at least one).
void keyWalkAhead(uint64_t owner, uint16_t keyKind, uint64_t id, uint32_t recordFrom, uint32_t recordTo, uint16_t up,
                  uint32_t upFrom, uint32_t upTo, int lead, bool entriesOnly) {
  const Store& s = store();
  KeyAheadState& k = g_keyAhead;
  KeyList::const_iterator it;
  bool walking = false;
  if (k.store == &s && k.generation == s.generation() && k.list && k.at != k.list->end()) {
    // The walk goes on from the entry the previous call was given: one step,
    // no search (the list is unchanged, so the position still holds).
    it = k.at;
    ++it;
    walking = it != k.list->end() && it->id() == id;
  }
  if (!walking) {
    // A first step. Mostly the walk is at the list's first entry; else the
    // entry is found from the object it names (its slot and the entry were
    // just read by the walk), then its place by a search.
    k = KeyAheadState{};
    const KeyList* l = s.keys(keyOwnerFor(keyKind, owner), keyKind);
    if (!l) return;
    it = l->begin();
    if (it == l->end() || it->id() != id) {
      const KeyEntry* e = entryIn(s.find(id), l);
      if (!e) return;
      it = l->find(e->key(), id);
      if (it == l->end()) return;
    }
    k.list = l;
  }
  k.store = &s;
  k.generation = s.generation();
  k.at = it;
  k.entriesOnly = entriesOnly;
  if (entriesOnly) {
    // Going on, the entries up to the one before the furthest were asked for
    // by the calls before; at a first step, all of them now. Near the end the
    // walk's steps ask for slots again, so that no later walk of the list
    // goes without them.
    for (int i = 1; i <= kEntriesAhead; ++i) {
      if (++it == k.list->end()) {
        k.entriesOnly = false;
        return;
      }
      if (!walking || i == kEntriesAhead) __builtin_prefetch(&*it);
    }
    return;
  }
  const bool withUp = up != TMS_LINK_KIND_NONE;
  // A walk that reads the objects its entries' objects hang under fills its
  // pipeline at the first step already: the entries' objects lie side by
  // side, so reading the next two costs little.
  const bool full = walking || withUp;
  if (++it == k.list->end()) return;
  // The next entry's object was read by the walk's filter (it tells whether
  // the delivered entry is the last). Of the object it hangs under over up,
  // which the next step reads in full, the record's lines from upFrom to
  // upTo and its extras, that object's slot having been asked for by the
  // call before; at a first step, that slot.
  if (withUp)
    if (const Object* o = s.find(it->id()))
      if (const LinkNode* n = o->node(up); n && n->parent) {
        if (!walking) {
          s.loadPrefetch(n->parent);
        } else if (const Object* u = s.find(n->parent)) {
          const char* r = reinterpret_cast<const char*>(u->record.data());
          const std::size_t end = std::min<std::size_t>(upTo, u->record.size());
          for (std::size_t at = upFrom; at < end; at += 64) __builtin_prefetch(r + at);
          if (upFrom < end) __builtin_prefetch(r + end - 1);
          if (const void* x = u->extraBlock()) __builtin_prefetch(x);
        }
      }
  // A walk whose steps read whole records asks for them further ahead: each
  // stage below lead entries further on.
  for (int i = 0; i < lead; ++i)
    if (++it == k.list->end()) return;
  // The one after it is read by the next step's filter: its record's line
  // now, its slot having been asked for by the call before; and the slot of
  // the object it hangs under over up, whose id its slot holds.
  if (++it == k.list->end()) return;
  if (full) {
    if (const Object* o = s.find(it->id()); o) {
      const char* r = reinterpret_cast<const char*>(o->record.data());
      const std::size_t end = std::min<std::size_t>(recordTo, o->record.size());
      for (std::size_t at = recordFrom; at < end; at += 64) __builtin_prefetch(r + at);
      if (recordFrom + 64 < end) __builtin_prefetch(r + end - 1);
      if (withUp)
        if (const LinkNode* n = o->node(up); n && n->parent) s.loadPrefetch(n->parent);
    }
  } else {
    s.loadPrefetch(it->id());
  }
  // The slot of the object one further, whose entry's line was asked for by
  // the call before, and the line of the entry after that, now.
  if (++it == k.list->end()) return;
  if (full) {
    s.loadPrefetch(it->id());
  } else {
    __builtin_prefetch(&*it);
  }
  if (++it == k.list->end()) return;
  __builtin_prefetch(&*it);
}

}  // namespace

bool talvex::quassel::keyWalkReadsEntriesOnly(const KeyList* list) {
  const KeyAheadState& k = g_keyAhead;
  return k.entriesOnly && k.list == list;
}

extern "C" {

void tms_LinkWalkAhead(uint64_t child, uint16_t link, uint16_t up) { tms_LinkWalkAheadUp(child, link, up, 0, 0); }

void tms_LinkWalkAheadUp(uint64_t child, uint16_t link, uint16_t up, uint32_t upFrom, uint32_t upTo) {
  const Store& s = store();
  AheadState& a = g_ahead;
  if (child == 0 || a.store != &s || a.link != link || a.next != child) {
    // A first step (or a single look-up): the next child's slot only, so
    // that a caller who does not walk on pays no wait for lines it reads.
    const std::uint64_t next = nextOf(s.find(child), link);
    a = AheadState{&s, link, next, 0};
    if (next) s.loadPrefetch(next);
    return;
  }
  // Going on: the slots of the next two children were asked for by the two
  // calls before, their extras by the call before; so each read below finds
  // its line, and each hint reaches one stage further. The next child is
  // known from the call before (but on the walk's second step).
  const std::uint64_t next = a.after ? a.after : nextOf(s.find(child), link);
  a.next = next;
  a.after = 0;
  if (!next) return;
  const Object* o1 = s.find(next);
  if (!o1) return;
  const bool upRecord = up != TMS_LINK_KIND_NONE && upFrom < upTo;
  if (up != TMS_LINK_KIND_NONE)
    if (const LinkNode* u = o1->node(up); u && u->parent) {
      if (!upRecord) {
        s.loadPrefetch(u->parent);
      } else if (const Object* p = s.find(u->parent)) {
        // Its slot was asked for by the call before: the lines of its
        // record that the walk reads, and its extras, now.
        const char* r = reinterpret_cast<const char*>(p->record.data());
        const std::size_t end = std::min<std::size_t>(upTo, p->record.size());
        for (std::size_t at = upFrom; at < end; at += 64) __builtin_prefetch(r + at);
        if (upFrom < end) __builtin_prefetch(r + end - 1);
        if (const void* x = p->extraBlock()) __builtin_prefetch(x);
      }
    }
  const std::uint64_t next2 = nextOf(o1, link);
  a.after = next2;
  if (!next2) return;
  const Object* o2 = s.find(next2);
  if (!o2) return;
  slotLines(o2);
  if (const void* x = o2->extraBlock()) __builtin_prefetch(x);
  // With the record asked for one step ahead, the slot of the object the
  // child after the next hangs under is asked for two steps ahead.
  if (upRecord)
    if (const LinkNode* u = o2->node(up); u && u->parent) s.loadPrefetch(u->parent);
  if (const std::uint64_t next3 = nextOf(o2, link)) s.loadPrefetch(next3);
}

void tms_KeyListAheadUp(uint64_t owner, uint16_t keyKind, uint32_t count, uint32_t recordFrom, uint32_t recordTo,
                        uint16_t up, uint32_t upFrom, uint32_t upTo, uint16_t upAgain) {
  constexpr std::uint32_t kMost = 16;
  const Store& s = store();
  // The calls of a walk before asked for all of it, stage by stage.
  if (stagedThrough(s, owner, keyKind)) return;
  const KeyList* l = s.keys(keyOwnerFor(keyKind, owner), keyKind);
  if (!l || count == 0) return;
  count = std::min(count, kMost);
  // The entries lie side by side: their ids, and their objects' slots asked for.
  std::uint64_t ids[kMost];
  std::uint32_t n = 0;
  for (auto it = l->begin(); it != l->end() && n < count; ++it) {
    ids[n] = it->id();
    s.loadPrefetch(ids[n++]);
  }
  // Each slot read (all asked for above): its record's lines, and the slot of
  // the object it hangs under.
  std::uint64_t above[kMost];
  for (std::uint32_t i = 0; i < n; ++i) {
    above[i] = 0;
    const Object* o = s.find(ids[i]);
    if (!o) continue;
    const char* r = reinterpret_cast<const char*>(o->record.data());
    const std::size_t end = std::min<std::size_t>(recordTo, o->record.size());
    for (std::size_t at = recordFrom; at < end; at += 64) __builtin_prefetch(r + at);
    if (up == TMS_LINK_KIND_NONE) continue;
    if (const LinkNode* u = o->node(up); u && u->parent) {
      above[i] = u->parent;
      s.loadPrefetch(u->parent);
    }
  }
  if (up == TMS_LINK_KIND_NONE) return;
  // Each of those slots: its record's lines, its extras, and the slot of the
  // object it hangs under (asked for once for a run of the same one).
  std::uint64_t asked = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const Object* u = above[i] ? s.find(above[i]) : nullptr;
    if (!u) continue;
    const char* r = reinterpret_cast<const char*>(u->record.data());
    const std::size_t end = std::min<std::size_t>(upTo, u->record.size());
    for (std::size_t at = upFrom; at < end; at += 64) __builtin_prefetch(r + at);
    if (upFrom < end) __builtin_prefetch(r + end - 1);
    if (const void* x = u->extraBlock()) __builtin_prefetch(x);
    if (upAgain == TMS_LINK_KIND_NONE) continue;
    if (const LinkNode* v = u->node(upAgain); v && v->parent && v->parent != asked) s.loadPrefetch(asked = v->parent);
  }
}

}  // extern "C"

namespace {

// The staged look-ahead of one key list (tms_KeyListAheadStaged): the list it
// is for, the store and generation it was begun under, the next stage, and
// what the stages before found. What it found is read only while the store
// stands as it was begun under: its addresses then still hold.
struct StagedAhead {
  const Store* store = nullptr;
  std::uint64_t generation = 0;
  std::uint64_t owner = 0;
  std::uint16_t keyKind = 0;
  std::uint64_t then = 0;  // the owner after it, whose first stage was asked for
  int stage = 0;
  const KeyList* list = nullptr;
  KeyEntry* const* entries = nullptr;
  std::uint32_t n = 0;
  std::uint64_t ids[16] = {};
  std::uint64_t above[16] = {};
};
StagedAhead g_staged;
constexpr int kStagesDone = 8;

bool stagedThrough(const Store& s, std::uint64_t owner, std::uint16_t keyKind) {
  const StagedAhead& a = g_staged;
  return a.stage >= kStagesDone && a.list && a.store == &s && a.generation == s.generation() && a.owner == owner &&
         a.keyKind == keyKind;
}

// Asks for the lines of a record from byte from to byte to.
inline void recordLines(const Object* o, std::uint32_t from, std::uint32_t to) {
  const char* r = reinterpret_cast<const char*>(o->record.data());
  const std::size_t end = std::min<std::size_t>(to, o->record.size());
  for (std::size_t at = from; at < end; at += 64) __builtin_prefetch(r + at);
  if (from < end) __builtin_prefetch(r + end - 1);
}

}  // namespace

extern "C" {

void tms_KeyListAheadStaged(uint64_t owner, uint64_t then, uint16_t keyKind, uint32_t ownerTo, uint32_t count,
                            uint32_t recordFrom, uint32_t recordTo, uint16_t up, uint32_t upFrom, uint32_t upTo,
                            uint16_t upAgain) {
  const Store& s = store();
  StagedAhead& a = g_staged;
  if (a.store != &s || a.generation != s.generation() || a.owner != owner || a.keyKind != keyKind) {
    // The owner named as the one after by the calls before had its first
    // stage asked for then.
    const bool begun = a.store == &s && a.then == owner && a.keyKind == keyKind && owner;
    a = StagedAhead{};
    a.store = &s;
    a.generation = s.generation();
    a.owner = owner;
    a.keyKind = keyKind;
    a.stage = begun ? 1 : 0;
  }
  if (then && then != a.then) {
    s.loadPrefetch(then);
    s.keysPrefetch(keyOwnerFor(keyKind, then), keyKind);
  }
  a.then = then;
  switch (a.stage) {
    case 0:
      s.loadPrefetch(owner);
      s.keysPrefetch(keyOwnerFor(keyKind, owner), keyKind);
      break;
    case 1:
      a.list = s.keysPlace(keyOwnerFor(keyKind, owner), keyKind);
      if (!a.list) {
        a.stage = kStagesDone;
        return;
      }
      __builtin_prefetch(a.list);
      __builtin_prefetch(reinterpret_cast<const char*>(a.list) + sizeof(KeyList) - 1);
      if (const Object* o = s.find(owner)) recordLines(o, 0, ownerTo);
      break;
    case 2:
      __builtin_prefetch(a.list->arraysPlace());
      break;
    case 3: {
      std::size_t size = 0;
      a.entries = a.list->firstArray(&size);
      a.n = static_cast<std::uint32_t>(std::min<std::size_t>({size, count, std::size(a.ids)}));
      for (std::uint32_t i = 0; i < a.n; i += 8) __builtin_prefetch(a.entries + i);
      break;
    }
    case 4:
      for (std::uint32_t i = 0; i < a.n; ++i) __builtin_prefetch(a.entries[i]);
      break;
    case 5:
      for (std::uint32_t i = 0; i < a.n; ++i) {
        a.ids[i] = a.entries[i]->id();
        s.loadPrefetch(a.ids[i]);
        s.loadPrefetchEnd(a.ids[i]);
      }
      break;
    case 6:
      for (std::uint32_t i = 0; i < a.n; ++i) {
        a.above[i] = 0;
        const Object* o = s.find(a.ids[i]);
        if (!o) continue;
        recordLines(o, recordFrom, recordTo);
        if (up == TMS_LINK_KIND_NONE) continue;
        if (const LinkNode* u = o->node(up); u && u->parent) s.loadPrefetch(a.above[i] = u->parent);
      }
      break;
    case 7: {
      std::uint64_t asked = 0;
      for (std::uint32_t i = 0; i < a.n; ++i) {
        const Object* u = a.above[i] ? s.find(a.above[i]) : nullptr;
        if (!u) continue;
        recordLines(u, upFrom, upTo);
        if (const void* x = u->extraBlock()) __builtin_prefetch(x);
        if (upAgain == TMS_LINK_KIND_NONE) continue;
        if (const LinkNode* v = u->node(upAgain); v && v->parent && v->parent != asked)
          s.loadPrefetch(asked = v->parent);
      }
      break;
    }
    default: return;
  }
  ++a.stage;
}

void tms_ObjectsWalkAhead(const uint64_t* ids, uint32_t count, uint32_t recordFrom, uint32_t recordTo, uint16_t up,
                          uint32_t upFrom, uint32_t upTo) {
  if (!ids || count == 0) return;
  const Store& s = store();
  count = std::min<uint32_t>(count, 3);
  // The one furthest ahead: its slot, found from its id alone.
  s.loadPrefetch(ids[count - 1]);
  if (count < 2) return;
  // The one before it (its slot asked for by the call before): the lines of
  // its record the walk reads, and the slot of the object it hangs under.
  if (const Object* o = s.find(ids[count - 2])) {
    const char* r = reinterpret_cast<const char*>(o->record.data());
    const std::size_t end = std::min<std::size_t>(recordTo, o->record.size());
    for (std::size_t at = recordFrom; at < end; at += 64) __builtin_prefetch(r + at);
    if (up != TMS_LINK_KIND_NONE)
      if (const LinkNode* n = o->node(up); n && n->parent) s.loadPrefetch(n->parent);
  }
  if (count < 3 || up == TMS_LINK_KIND_NONE) return;
  // The next one: the lines of the record of the object it hangs under (its
  // slot asked for by the call before) and its extras.
  if (const Object* o = s.find(ids[0]))
    if (const LinkNode* n = o->node(up); n && n->parent)
      if (const Object* u = s.find(n->parent)) {
        const char* r = reinterpret_cast<const char*>(u->record.data());
        const std::size_t end = std::min<std::size_t>(upTo, u->record.size());
        for (std::size_t at = upFrom; at < end; at += 64) __builtin_prefetch(r + at);
        if (upFrom < end) __builtin_prefetch(r + end - 1);
        if (const void* x = u->extraBlock()) __builtin_prefetch(x);
      }
}

}  // extern "C"
