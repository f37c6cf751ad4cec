// The exported tms_, rms_ and dots_ functions over the store.
#include <quassel.h>
#include <quassel/change_stamp.h>
#include <quassel/checked_read.h>
#include <quassel/counts.h>
#include <quassel/deleted.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include "../common/inject.h"
#include "answer.h"
#include "binary_keys.h"
#include "control.h"
#include "filtered_step.h"
#include "index.h"
#include "resize.h"
#include "records/attribute.h"
#include "records/para.h"
#include "records/para_type.h"
#include "probe_table.h"
#include "store.h"
#include "records/attribute.h"
#include "records/uda.h"

using talvex::quassel::KeyData;
using talvex::quassel::KeyEntry;
using talvex::quassel::KeyList;
using talvex::quassel::LinkNode;
using talvex::quassel::Object;
using talvex::quassel::checkedObject;
using talvex::quassel::store;
using talvex::quassel::FieldIndexDef;
using talvex::quassel::Store;
using talvex::quassel::keyOwnerFor;
using talvex::quassel::alterationCreated;
using talvex::quassel::alterationDeleting;
using talvex::quassel::alterationLinked;
using talvex::quassel::alterationSinkLinked;
using talvex::quassel::alterationWritten;
using talvex::quassel::elementStatesCreated;
using talvex::quassel::elementStatesDeleting;
using talvex::quassel::elementStatesLinked;
using talvex::quassel::elementStatesWritten;
using talvex::quassel::ikPartnerDeleting;
using talvex::quassel::ikPartnerGone;
using talvex::quassel::ikPartnerGoneDrop;
using talvex::quassel::ikPartnerKind;
using talvex::quassel::keyTextFor;
using talvex::quassel::binaryKeyKind;

talvex::standin::FailureInjector& talvex::quassel::injector() {
  static talvex::standin::FailureInjector i(&injectionOn);
  return i;
}
using talvex::quassel::injector;
using talvex::quassel::answer;
using talvex::quassel::damageOr0;
using talvex::quassel::word;

namespace {

// Function ids of the store's own result words.
enum : std::int32_t {
  F_BEGIN = 0xF0001, F_COMMIT, F_ABORT, F_MODE, F_CREATE, F_DELETE, F_TYPE, F_AVAIL, F_READ, F_WRITE,
  F_SIZE, F_OWNER_GET, F_OWNER_SET, F_OBJECTS, F_STAMP, F_LINK_INSERT, F_LINK_DELETE, F_PARENT, F_NEXT,
  F_NEXT_FILTER, F_NEXT_FILTER_MOD, F_ITERATOR_SET, F_PREV, F_CHILD_CHECK, F_COUNT, F_INV_SET, F_INV_GET,
  F_INV_DELETE, F_KEY_SET, F_KEY_DELETE, F_KEY_FIND, F_KEY_UPDATE, F_KEY_NEXT, F_KEY_NEXT_FILTER,
  F_KEY_NEXT_FILTER_MOD, F_REPRESENTATIVE, F_APP, F_FAILURE_NOTE, F_ATTR_READ, F_OBJECTS_COUNT
};

constexpr std::uint64_t kIdMask = 0xFFFFFFFFull;

// Texts recorded with rms_ResultSet2, kept for the newest words.
struct TextArgs {
  std::uint64_t word;
  std::string text[4];
};
std::deque<TextArgs>& textArgs() {
  static std::deque<TextArgs> d;
  return d;
}
std::string& errorLog() {
  static std::string s;
  return s;
}

std::string keyText(const char* key) { return key ? std::string(key, strnlen(key, TMS_KEY_MAX + 1)) : std::string(); }

// True when entry is key itself or a two-part key of that text.
bool keyStarts(std::string_view entry, std::string_view key) {
  if (entry.compare(0, key.size(), key) != 0) return false;
  return entry.size() == key.size() || (entry[key.size()] == TMS_KEY_SEP && key.find(TMS_KEY_SEP) == std::string_view::npos);
}

// Link cursor: the last delivered child; 0 before the first call, ~0 after the
// end, ~0 - 1 placed before the first child.
constexpr std::uint64_t kEnded = ~0ull;
constexpr std::uint64_t kBeforeFirst = ~0ull - 1;
std::uint64_t cursorGet(const void* c) {
  std::uint64_t v;
  std::memcpy(&v, c, 8);
  return v;
}
void cursorSet(void* c, std::uint64_t v) { std::memcpy(c, &v, 8); }

// Asks a walk's filter about an object: true when the walk passes over it.
// A filter that failed stops the walk: *failure gets its error id.
bool passOver(TmsFilter filter, std::uint16_t t, std::uint64_t id, std::uint32_t* failure) {
  if (!filter || *failure) return false;
  std::int32_t a = filter(t, id);
  if (a < 0) {
    *failure = static_cast<std::uint32_t>(-static_cast<std::int64_t>(a));
    return false;
  }
  return a == TMS_FILTER_SKIP;
}

// The look-ahead of a filtered link walk: after delivering a child, a step
// finds the next child the filter takes (to tell whether the delivered one is
// the last). The next step of the same walk starts from that child instead of
// asking the filter again about the children in between, as long as the store
// is unchanged since. Kept per cursor address, a few walks at a time (nested
// walks each have their own cursor).
// A filter may also depend on criteria that the server keeps outside the
// store (the selection CPU, a parameter value, a number range): the server
// reports every change of them, and a look-ahead made under other criteria is
// not used.
std::uint64_t g_filterCriteria = 0;

struct LookAhead {
  const Store* store = nullptr;
  std::uint64_t generation = 0;
  std::uint64_t criteria = 0;
  const void* cursor = nullptr;
  TmsFilter filter = nullptr;
  std::uint64_t parent = 0;
  std::uint64_t delivered = 0;
  std::uint64_t after = 0;  // the next child the filter takes, 0: none
  std::uint16_t t = 0;
  std::uint16_t link = 0;
};
constexpr std::size_t kLookAheads = 16;
// Kept at namespace scope: a function's static would be checked for its
// first use on every step.
LookAhead g_lookAheads[kLookAheads];
inline LookAhead& lookAheadSlot(const void* cursor) {
  auto at = reinterpret_cast<std::uintptr_t>(cursor);
  return g_lookAheads[(at >> 3 ^ at >> 7) % kLookAheads];
}

// delivered (may be null): the live object of the delivered child, where the
// step found it and the store is unchanged since; else null.
std::uint64_t linkNext(std::int32_t fid, bool lastIsZero, std::uint16_t t, std::int32_t mode, std::uint16_t link,
                       std::uint64_t parent, TmsFilter filter, void* cursor, std::uint64_t* child,
                       const Object** delivered = nullptr) {
  if (delivered) *delivered = nullptr;
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, fid);
  if (!cursor || !child || (mode != MODE_FIRST && mode != MODE_NEXT)) return answer(TMS_BAD_ARGUMENT, fid);
  *child = 0;
  const std::uint64_t generation = s.generation();
  std::uint64_t next;
  bool tested = false;  // next is known to be taken by the filter
  if (mode == MODE_FIRST) {
    if (!s.find(parent)) return answer(RES_NOT_FOUND, fid);
    const auto* h = s.head(link, parent);
    next = h ? h->first : 0;
  } else {
    std::uint64_t at = cursorGet(cursor);
    if (at == kEnded) return answer(TMS_LINK_NONE, fid);
    if (at == kBeforeFirst) {
      const auto* h = s.head(link, parent);
      next = h ? h->first : 0;
    } else {
      // The look-ahead of this walk, kept in the unchanged store, was found
      // from at as parent's child over link: at still is one, so the cursor
      // needs no look-up of its own.
      const LookAhead& la = lookAheadSlot(cursor);
      if (filter && la.cursor == cursor && la.delivered == at && la.store == &s && la.generation == generation &&
          la.criteria == g_filterCriteria && la.t == t && la.link == link && la.parent == parent &&
          la.filter == filter && at) {
        next = la.after;
        tested = true;
      } else {
        const auto* n = at ? s.node(link, at) : nullptr;
        if (!n || n->parent != parent) return answer(TMS_BAD_CURSOR, fid);
        next = n->next;
      }
    }
  }
  std::uint32_t failure = 0;
  // The next child over link of a child the walk passes over; a child whose
  // place cannot be read (a part of the store that could not be built) ends
  // the step with that part's failure.
  auto nextAfter = [&](std::uint64_t c) {
    const LinkNode* n = s.node(link, c);
    if (!n && !failure) failure = RES_DB_INCONSISTENT;
    return n ? n->next : 0;
  };
  if (!tested)
    while (next && passOver(filter, t, next, &failure)) next = nextAfter(next);
  if (failure) return word(failure, fid, 2);
  if (!next) {
    cursorSet(cursor, kEnded);
    return answer(TMS_LINK_NONE, fid);
  }
  *child = next;
  cursorSet(cursor, next);
  // The delivered child's place in the list: read in place for the usual
  // child of one link kind.
  const Object* d = s.find(next);
  // The caller reads the delivered child's record next, field by field: its
  // lines are fetched together now rather than one after the other then (a
  // walk over a large store would wait for each in turn).
  if (d) {
    const std::uint8_t* bytes = d->record.data();
    const std::size_t lines = std::min<std::size_t>(d->record.size(), 1024);
    for (std::size_t at = 64; at < lines; at += 64) __builtin_prefetch(bytes + at);
  }
  const LinkNode* dn = d && d->childOf.parent && d->childLink == link ? &d->childOf
                       : d                                             ? d->node(link)
                                                                       : s.node(link, next);
  if (!dn) return answer(RES_DB_INCONSISTENT, fid);
  std::uint64_t after = dn->next;
  while (after && passOver(filter, t, after, &failure)) after = nextAfter(after);
  if (failure) return word(failure, fid, 3);
  if (s.generation() == generation) {
    if (delivered) *delivered = d;
    // Kept only when the filter changed nothing in the store during this step.
    if (filter)
      lookAheadSlot(cursor) = LookAhead{&s, generation, g_filterCriteria, cursor, filter, parent, next, after, t, link};
  }
  if (after || lastIsZero) return damageOr0(fid);
  return answer(TMS_LINK_LAST, fid);
}

// Short texts (a key is at most TMS_KEY_MAX bytes, most are a few) are
// compared and copied in place, in at most two overlapping words each way,
// instead of a library call that costs more than the bytes it moves. Neither
// reads nor writes a byte outside [0, n).
inline bool sameShort(const std::uint8_t* a, const char* b, std::size_t n) {
  if (n > 16) return std::memcmp(a, b, n) == 0;
  if (n >= 8) {
    std::uint64_t a0, b0, a1, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&a1, a + n - 8, 8);
    std::memcpy(&b1, b + n - 8, 8);
    return a0 == b0 && a1 == b1;
  }
  if (n >= 4) {
    std::uint32_t a0, b0, a1, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b1, b + n - 4, 4);
    return a0 == b0 && a1 == b1;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != static_cast<std::uint8_t>(b[i])) return false;
  return true;
}
inline void copyShort(std::uint8_t* to, const char* from, std::size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    std::uint64_t w0, w1;
    std::memcpy(&w0, from, 8);
    std::memcpy(&w1, from + n - 8, 8);
    std::memcpy(to, &w0, 8);
    std::memcpy(to + n - 8, &w1, 8);
  } else if (n >= 4) {
    std::uint32_t w0, w1;
    std::memcpy(&w0, from, 4);
    std::memcpy(&w1, from + n - 4, 4);
    std::memcpy(to, &w0, 4);
    std::memcpy(to + n - 4, &w1, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = static_cast<std::uint8_t>(from[i]);
  }
}

// Key cursor: [0..7] id delivered last, [8] state (0 unset, 1 walking, 2 ended),
// [9] key length, [10..] key text.
struct KeyCursor {
  static_assert(10 + TMS_KEY_MAX <= TMS_KEY_CURSOR);
  // Inline: the walk's every step writes the cursor.
  [[gnu::always_inline]] static void set(void* c, std::uint8_t state, std::string_view key, std::uint64_t id) {
    auto* b = static_cast<std::uint8_t*>(c);
    std::memset(b, 0, TMS_KEY_CURSOR);
    std::memcpy(b, &id, 8);
    b[8] = state;
    b[9] = static_cast<std::uint8_t>(key.size());
    copyShort(b + 10, key.data(), key.size());
  }
  static std::uint8_t state(const void* c) { return static_cast<const std::uint8_t*>(c)[8]; }
  static std::pair<std::string, std::uint64_t> pos(const void* c) {
    auto* b = static_cast<const std::uint8_t*>(c);
    std::uint64_t id;
    std::memcpy(&id, b, 8);
    std::size_t n = std::min<std::size_t>(b[9], TMS_KEY_MAX);
    return {std::string(reinterpret_cast<const char*>(b + 10), n), id};
  }
};

// The look-ahead of a key walk, as the link walk's: the entry after the
// delivered one that the filter takes (without a filter: the next one; the
// list's end: none), used by
// the next step of the same walk while the store, the filter's criteria and
// the cursor's position are as they were when it was found.
struct KeyLookAhead {
  const Store* store = nullptr;
  std::uint64_t generation = 0;
  std::uint64_t criteria = 0;
  const void* cursor = nullptr;
  TmsFilter filter = nullptr;
  const KeyList* list = nullptr;  // the list of owner and kind as the walk named them
  KeyList::const_iterator delivered;
  KeyList::const_iterator after;
  std::uint64_t owner = 0;
  std::uint16_t kind = 0;
  std::uint16_t t = 0;
};
// Kept at namespace scope: a function's static would be checked for its
// first use on every step.
KeyLookAhead g_keyLookAheads[kLookAheads];
// Counts the look-aheads written whole. A step that finds it unchanged after
// asking its filter knows that no walk the filter made took its slot, so the
// slot still holds the step's own walk and only the position moves.
std::uint64_t g_keyLookAheadsWritten = 0;
inline KeyLookAhead& keyLookAheadSlot(const void* cursor) {
  auto at = reinterpret_cast<std::uintptr_t>(cursor);
  return g_keyLookAheads[(at >> 3 ^ at >> 7) % kLookAheads];
}
// True when the cursor's position is the entry at it.
[[gnu::always_inline]] inline bool cursorAt(const void* cursor, KeyList::const_iterator it) {
  auto* b = static_cast<const std::uint8_t*>(cursor);
  std::uint64_t id;
  std::memcpy(&id, b, 8);
  const std::string_view key = it->key();
  return id == it->id() && b[9] == key.size() && sameShort(b + 10, key.data(), key.size());
}

// What the next steps of a key walk read, asked for while the caller works
// between the steps: the object slot of the entry the next step delivers
// (whose entry line was asked for a step ago), and the entry after it.
[[gnu::always_inline]] inline void keyStepAhead(const Store& s, const KeyList& l, KeyList::const_iterator after) {
  if (after == l.end()) return;
  if (!talvex::quassel::keyWalkReadsEntriesOnly(&l)) s.loadPrefetch(after->id());
  if (++after != l.end()) __builtin_prefetch(&*after);
}

// Kept out of line: the usual step of a filtered walk is answered by
// keyResume below, inlined into the export; this one does every other step.
[[gnu::noinline]] std::uint64_t keyNext(std::int32_t fid, bool lastIsZero, std::uint16_t t, std::int32_t mode,
                                        std::uint64_t owner, std::uint16_t kind, const char* key, TmsFilter filter,
                                        void* cursor, char* keyOut, std::uint64_t* id) {
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, fid);
  if (!cursor || !id || (mode != MODE_FIRST && mode != MODE_NEXT)) return answer(TMS_BAD_ARGUMENT, fid);
  *id = 0;
  if (keyOut) std::memset(keyOut, 0, TMS_KEY_MAX + 1);
  const std::uint64_t generation = s.generation();
  KeyLookAhead& slot = keyLookAheadSlot(cursor);  // the walk's look-ahead, read and then replaced
  const KeyList* l = nullptr;
  KeyList::const_iterator it;
  bool tested = false;  // it is known to be taken by the filter
  if (mode == MODE_FIRST) {
    const std::uint64_t filed = keyOwnerFor(kind, owner);
    l = s.keys(filed, kind);
    if (!s.find(filed)) return answer(RES_NOT_FOUND, fid);
    // A binary key names no start: its walk begins at the first entry.
    std::string k = kind == KK_Q2_BP_ID ? std::string() : keyText(key);
    if (k.size() > TMS_KEY_MAX) return answer(TMS_KEY_TOO_LONG, fid);
    if (!k.empty()) {
      it = l ? l->lower_bound(k, 0) : KeyList::const_iterator{};
      if (!l || it == l->end() || !keyStarts(it->key(), k)) {
        KeyCursor::set(cursor, 2, {}, 0);
        return answer(TMS_KEY_NOT_FOUND, fid);
      }
    } else {
      it = l ? l->begin() : KeyList::const_iterator{};
    }
  } else {
    std::uint8_t st = KeyCursor::state(cursor);
    if (st == 2) return answer(TMS_KEY_END, fid);
    if (st != 1) return answer(TMS_BAD_CURSOR, fid);
    const KeyLookAhead& la = slot;
    if (la.cursor == cursor && la.store == &s && la.generation == generation &&
        la.criteria == g_filterCriteria && la.t == t && la.filter == filter && la.owner == owner && la.kind == kind &&
        cursorAt(cursor, la.delivered)) {
      // The same walk in the unchanged store: its list is the one the
      // look-ahead was found in (a list that walk delivered from).
      l = la.list;
      it = la.after;
      tested = true;
    } else {
      l = s.keys(keyOwnerFor(kind, owner), kind);
      if (!l) return answer(TMS_KEY_END, fid);
      const auto [posKey, posId] = KeyCursor::pos(cursor);
      it = l->upper_bound(posKey, posId);
    }
  }
  std::uint32_t failure = 0;
  if (l && !tested)
    while (it != l->end() && passOver(filter, t, it->id(), &failure)) ++it;
  if (failure) return word(failure, fid, 2);
  if (!l || it == l->end()) {
    KeyCursor::set(cursor, 2, {}, 0);
    return answer(TMS_KEY_END, fid);
  }
  *id = it->id();
  if (keyOut) std::memcpy(keyOut, it->key().data(), it->key().size());
  KeyCursor::set(cursor, 1, it->key(), it->id());
  auto after = it;
  ++after;
  while (after != l->end() && passOver(filter, t, after->id(), &failure)) ++after;
  if (failure) return word(failure, fid, 3);
  keyStepAhead(s, *l, after);
  if (s.generation() == generation) {
    // Kept only when the filter changed nothing in the store during this step
    // (a walk without a filter keeps its next entry alike: its next step
    // resumes there and does not look its place up again by key).
    slot = KeyLookAhead{&s, generation, g_filterCriteria, cursor, filter, l, it, after, owner, kind, t};
    ++g_keyLookAheadsWritten;
  }
  return after != l->end() || lastIsZero ? 0 : answer(TMS_KEY_LAST, fid);
}

// The usual step of a key walk (filtered or not), as keyNext takes it, with only the
// work that step needs: MODE_NEXT in an open transaction, the cursor walking
// and standing on the entry its look-ahead was found from, in the unchanged
// store under the same criteria, and an entry left to deliver. Then the
// look-ahead's entry is the next one the filter takes, and it is delivered
// without a look-up by key and without asking the filter about it again.
// Answers false (and changes nothing) for every other step: keyNext takes it,
// with the same checks in the same order. Inlined into the export, so the
// step makes one call fewer and keeps its arguments in registers.
[[gnu::always_inline]] inline bool keyResume(std::int32_t fid, bool lastIsZero, std::uint16_t t, std::int32_t mode,
                                             std::uint64_t owner, std::uint16_t kind, TmsFilter filter, void* cursor,
                                             char* keyOut, std::uint64_t* id, std::uint64_t* result) {
  if (mode != MODE_NEXT || !cursor || !id) return false;
  auto& s = store();
  if (s.checkRead(t) || KeyCursor::state(cursor) != 1) return false;
  KeyLookAhead& slot = keyLookAheadSlot(cursor);
  const std::uint64_t generation = s.generation();
  if (slot.cursor != cursor || slot.generation != generation || slot.store != &s ||
      slot.criteria != g_filterCriteria || slot.t != t || slot.filter != filter || slot.owner != owner ||
      slot.kind != kind)
    return false;
  const KeyList* l = slot.list;
  const KeyList::const_iterator it = slot.after;
  if (it == l->end() || !cursorAt(cursor, slot.delivered)) return false;
  if (keyOut) {
    std::memset(keyOut, 0, TMS_KEY_MAX + 1);
    std::memcpy(keyOut, it->key().data(), it->key().size());
  }
  *id = it->id();
  KeyCursor::set(cursor, 1, it->key(), it->id());
  std::uint32_t failure = 0;
  const std::uint64_t written = g_keyLookAheadsWritten;
  auto after = it;
  ++after;
  while (after != l->end() && passOver(filter, t, after->id(), &failure)) ++after;
  if (failure) {
    *result = word(failure, fid, 3);
    return true;
  }
  keyStepAhead(s, *l, after);
  if (s.generation() == generation) {
    if (written == g_keyLookAheadsWritten) {
      // The slot is this walk's as matched above: only its position moves.
      slot.criteria = g_filterCriteria;
      slot.delivered = it;
      slot.after = after;
    } else {
      // A walk the filter made took the slot: written whole.
      slot = KeyLookAhead{&s, generation, g_filterCriteria, cursor, filter, l, it, after, owner, kind, t};
      ++g_keyLookAheadsWritten;
    }
  }
  *result = after != l->end() || lastIsZero ? 0 : answer(TMS_KEY_LAST, fid);
  return true;
}

}  // namespace

static_assert(F_NEXT_FILTER == talvex::quassel::kFilteredStepFid);

std::uint64_t talvex::quassel::filteredStep(std::uint16_t t, std::int32_t mode, std::uint16_t link,
                                            std::uint64_t parent, TmsFilter filter, void* cursor,
                                            std::uint64_t* child, const Object** delivered) {
  return linkNext(F_NEXT_FILTER, false, t, mode, link, parent, filter, cursor, child, delivered);
}

// ---- control ---------------------------------------------------------------------

void quassel_ctl_FailCall(const char* function, int nth, std::uint32_t errorId) {
  injector().arm(function, nth, errorId);
}
void quassel_ctl_Reset(void) {
  injector().clear();
  quassel_ctl_FailFileWrite(0);
  quassel_ctl_FailFileSync(0);
  quassel_ctl_KillAtFileWrite(0, 0);
  quassel_ctl_SettleBoundSet(0, 0);
  quassel_ctl_DataVersionSet(nullptr);
  quassel_ctl_AlterationMarking(1);
  quassel_ctl_DataVersionsReset();
}
void quassel_ctl_CallCounting(int on) { injector().count(on != 0); }
const char* quassel_ctl_CallCounts(void) { return injector().counts().c_str(); }
std::uint64_t quassel_ctl_OpenTransactions(void) { return store().openCount(); }
std::uint16_t quassel_ctl_NewestOpenTransaction(void) { return store().newestOpen(); }
std::uint64_t quassel_ctl_NextId(void) { return store().nextId(); }
std::uint64_t quassel_ctl_ObjectCount(void) { return store().objectCount(); }
int quassel_ctl_Lazy(void) { return store().lazy() ? 1 : 0; }
std::uint64_t quassel_ctl_LazyPagesBuilt(void) { return store().lazyPagesBuilt(); }
std::uint64_t quassel_ctl_LazyListsBuilt(void) { return store().lazyListsBuilt(); }
std::uint64_t quassel_ctl_LazyFlagListsRead(void) { return store().flagListsRead(); }
std::uint64_t quassel_ctl_JournalSize(void) { return store().journalSize(); }
const char* quassel_ctl_ErrorLog(void) { return errorLog().c_str(); }

namespace {

// Text appenders for the dump: it is taken after every step of the fault
// sweep, so it avoids formatting a byte at a time.
void appendNumber(std::string& out, unsigned long long v) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  out.append(p, end);
}

void appendHex(std::string& out, const std::uint8_t* bytes, std::size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  const std::size_t at = out.size();
  out.resize(at + 2 * n);
  char* p = &out[at];
  for (std::size_t i = 0; i < n; ++i) {
    *p++ = kDigits[bytes[i] >> 4];
    *p++ = kDigits[bytes[i] & 15];
  }
}

}  // namespace

std::string quassel_ctl_Dump() {
  std::string out;
  store().forEachObject([&](const Object& o) {
    out += "object ";
    appendNumber(out, o.id);
    out += " kind ";
    appendNumber(out, o.kind);
    out += " owner ";
    appendNumber(out, o.owner);
    out += ':';
    appendHex(out, o.record.data(), o.record.size());
    out += '\n';
  });
  store().forEachLink([&](std::uint16_t link, std::uint64_t child, const talvex::quassel::LinkNode& n) {
    out += "link ";
    appendNumber(out, link);
    out += " child ";
    appendNumber(out, child);
    out += " parent ";
    appendNumber(out, n.parent);
    out += " prev ";
    appendNumber(out, n.prev);
    out += " next ";
    appendNumber(out, n.next);
    out += '\n';
  });
  store().forEachInverse([&](std::uint16_t kind, std::uint64_t id, std::uint64_t other) {
    out += "inverse ";
    appendNumber(out, kind);
    out += ' ';
    appendNumber(out, id);
    out += " -> ";
    appendNumber(out, other);
    out += '\n';
  });
  store().forEachKeyList([&](std::uint64_t owner, std::uint16_t kind, const KeyList& l) {
    for (const KeyEntry& e : l) {
      out += "key ";
      appendNumber(out, owner);
      out += '/';
      appendNumber(out, kind);
      out += " \"";
      out += e.key();
      out += "\" -> ";
      appendNumber(out, e.id());
      out += " data ";
      appendHex(out, e.data().data(), e.data().size());
      out += '\n';
    }
  });
  return out;
}

namespace {

// One item of the dump hashed on two lanes; a lane chains each word through
// a bijective step (xor or add, an odd multiply, a shift-xor), so that two
// items differing in any field differ in their hash but by chance.
class ItemHash {
 public:
  explicit ItemHash(std::uint64_t tag) : a_(0x9E3779B97F4A7C15ull ^ tag), b_(0xC2B2AE3D27D4EB4Full + tag) {}
  // One multiply per lane and word; the full mix runs once per item.
  void word(std::uint64_t w) {
    a_ = (a_ ^ w) * 0x9E3779B97F4A7C15ull;
    a_ ^= a_ >> 32;
    b_ = (b_ + w) * 0xD6E8FEB86659FD93ull;
    b_ ^= b_ >> 29;
  }
  void bytes(const std::uint8_t* p, std::size_t n) {
    word(n);
    for (; n >= 8; p += 8, n -= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      word(w);
    }
    if (n) {
      std::uint64_t w = 0;
      std::memcpy(&w, p, n);
      word(w);
    }
  }
  // Items are added up, so the digest does not depend on their order.
  void addTo(QuasselDigest& d) const {
    d.lo += talvex::quassel::mix64(a_ + 1);
    d.hi += talvex::quassel::mix64(b_ + 2);
  }

 private:
  std::uint64_t a_, b_;
};

}  // namespace

QuasselDigest quassel_ctl_DumpDigest() {
  QuasselDigest d{};
  store().forEachObject([&](const Object& o) {
    ItemHash h(1);
    h.word(o.id);
    h.word(o.kind);
    h.word(o.owner);
    h.bytes(o.record.data(), o.record.size());
    h.addTo(d);
  });
  store().forEachLinkUnordered([&](std::uint16_t link, std::uint64_t child, const talvex::quassel::LinkNode& n) {
    ItemHash h(2);
    h.word(link);
    h.word(child);
    h.word(n.parent);
    h.word(n.prev);
    h.word(n.next);
    h.addTo(d);
  });
  store().forEachInverseUnordered([&](std::uint16_t kind, std::uint64_t id, std::uint64_t other) {
    ItemHash h(3);
    h.word(kind);
    h.word(id);
    h.word(other);
    h.addTo(d);
  });
  store().forEachKeyListUnordered([&](std::uint64_t owner, std::uint16_t kind, const KeyList& l) {
    for (const KeyEntry& e : l) {
      ItemHash h(4);
      h.word(owner);
      h.word(kind);
      const std::string_view key = e.key();
      h.bytes(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
      h.word(e.id());
      h.bytes(e.data().data(), e.data().size());
      h.addTo(d);
    }
  });
  return d;
}

extern "C" {

// ---- result words ------------------------------------------------------------------

uint64_t rms_ResultSet(uint32_t code, uint16_t location, int32_t functionId, uint64_t* result) {
  if (!result) return 0;
  std::uint32_t id = code;
  if (code == RES_CALLEE_FAILED) {
    // Keep the callee's error id (and so its class); add where it was seen.
    id = static_cast<std::uint32_t>(*result & kIdMask);
    if (id == 0) id = RES_CALLEE_FAILED;
  }
  *result = word(id, functionId, location);
  return *result;
}

uint64_t rms_ResultSet2(uint32_t code, uint16_t location, int32_t functionId, uint64_t* result, const char* text1,
                        const char* text2, const char* text3, const char* text4) {
  std::uint64_t w = rms_ResultSet(code, location, functionId, result);
  if (w) {
    auto& d = textArgs();
    TextArgs a{w, {}};
    const char* texts[4] = {text1, text2, text3, text4};
    for (int i = 0; i < 4; ++i)
      if (texts[i]) a.text[i].assign(texts[i], strnlen(texts[i], 1024));
    d.push_back(std::move(a));
    if (d.size() > 64) d.pop_front();
  }
  return w;
}

const char* rms_ErrorTextArgGet(uint64_t result, int index) {
  if (index < 0 || index > 3) return nullptr;
  auto& d = textArgs();
  for (auto it = d.rbegin(); it != d.rend(); ++it)
    if (it->word == result) return it->text[index].empty() ? nullptr : it->text[index].c_str();
  return nullptr;
}

uint32_t rms_ErrorIdGet(uint64_t result) { return static_cast<std::uint32_t>(result & kIdMask); }
uint32_t rms_ErrorClassGet(uint64_t result) { return rms_ErrorIdGet(result) & 0xFFFF0000u; }
uint16_t rms_ErrorLocationGet(uint64_t result) { return static_cast<std::uint16_t>((result >> 52) & 0xFFF); }
int32_t rms_ErrorFunctionIdGet(uint64_t result) { return static_cast<std::int32_t>((result >> 32) & 0xFFFFF); }

uint64_t rms_ErrorHandler(uint64_t result) {
  if (rms_ErrorIdGet(result) == 0) return 0;
  char line[96];
  std::snprintf(line, sizeof line, "error 0x%X in function 0x%X at %u\n", rms_ErrorIdGet(result),
                rms_ErrorFunctionIdGet(result), rms_ErrorLocationGet(result));
  errorLog() += line;
  return 0;
}

uint64_t rms_CallstackInit(void) { return 0; }

// ---- client ------------------------------------------------------------------------

namespace {
std::string g_appName;
intptr_t g_appWindow = 0;
}  // namespace

uint64_t rms_AppNameSet(const char* name) {
  QUASSEL_INJECT("rms_AppNameSet", F_APP);
  if (!name) return answer(TMS_BAD_ARGUMENT, F_APP);
  g_appName.assign(name, strnlen(name, 256));
  return 0;
}
uint64_t rms_AppWindowSet(intptr_t window) {
  QUASSEL_INJECT("rms_AppWindowSet", F_APP);
  g_appWindow = window;
  return 0;
}
uint64_t rms_AppWindowGet(intptr_t* window) {
  QUASSEL_INJECT("rms_AppWindowGet", F_APP);
  if (!window) return answer(TMS_BAD_ARGUMENT, F_APP);
  *window = g_appWindow;
  return 0;
}

// ---- transactions --------------------------------------------------------------------

uint64_t tms_TransactionBegin(uint16_t outer, int32_t mode, uint16_t* t) {
  QUASSEL_INJECT("tms_TransactionBegin", F_BEGIN);
  return answer(store().begin(outer, mode, t), F_BEGIN);
}
uint64_t tms_TransactionCommit(uint16_t t) {
  QUASSEL_INJECT("tms_TransactionCommit", F_COMMIT);
  return answer(store().commit(t), F_COMMIT);
}
uint64_t tms_TransactionAbort(uint16_t t) {
  QUASSEL_INJECT("tms_TransactionAbort", F_ABORT);
  return answer(store().abort(t), F_ABORT);
}
uint64_t tms_TransactionFailureNote(uint16_t t, uint32_t errorId) {
  return answer(store().noteFailure(t, errorId), F_FAILURE_NOTE);
}
uint64_t tms_TransactionModeGet(uint16_t t, int32_t* mode) {
  QUASSEL_INJECT("tms_TransactionModeGet", F_MODE);
  const auto* tx = store().transaction(t);
  if (!tx) return answer(TMS_BAD_HANDLE, F_MODE);
  if (!mode) return answer(TMS_BAD_ARGUMENT, F_MODE);
  *mode = tx->mode;
  return 0;
}

namespace {
enum : std::int32_t { F_TRANSACTION_STAMP = 0xF0A53 };
}  // namespace
uint64_t tms_TransactionStampGet(uint16_t t, uint64_t* stamp) {
  QUASSEL_INJECT("tms_TransactionStampGet", F_TRANSACTION_STAMP);
  const auto& s = store();
  if (!s.transaction(t)) return answer(TMS_BAD_HANDLE, F_TRANSACTION_STAMP);
  if (!stamp) return answer(TMS_BAD_ARGUMENT, F_TRANSACTION_STAMP);
  // Each store's generations lie in a range of its own.
  *stamp = s.generation();
  return 0;
}

// ---- objects ---------------------------------------------------------------------------

namespace {
// The answer of a read or write of an object that is not there: by its kind
// when it was deleted, RES_NOT_FOUND when the id never named one.
std::uint32_t missing(std::uint64_t id) {
  switch (store().deletedKind(id)) {
    case 0: return RES_NOT_FOUND;
    case OK_PARA: return TMS_PARA_DELETED;
    case OK_GLOBAL_VAR: return TMS_GLOBAL_VAR_DELETED;
    case OK_BLOCK: return TMS_BLOCK_DELETED;
    case OK_AS_TASK: return TMS_TASK_DELETED;
    case OK_SCOPE: return TMS_SCOPE_DELETED;
    default: return TMS_OBJECT_DELETED;
  }
}
}  // namespace

uint64_t tms_ObjectCreate(uint16_t t, uint16_t kind, uint32_t recordSize, uint64_t owner, uint64_t* id) {
  QUASSEL_INJECT("tms_ObjectCreate", F_CREATE);
  auto& s = store();
  if (std::uint32_t e = s.checkWrite(t)) return answer(e, F_CREATE);
  const auto at = s.journalMark(t);
  std::uint32_t e = s.create(t, kind, recordSize, owner, id);
  if (!e && ((e = alterationCreated(t, *id)) || (e = elementStatesCreated(t, *id)))) {
    s.rollbackTo(t, at);
    *id = 0;
  }
  return answer(e, F_CREATE);
}
uint64_t tms_ObjectDelete(uint16_t t, uint64_t id) {
  QUASSEL_INJECT("tms_ObjectDelete", F_DELETE);
  auto& s = store();
  if (std::uint32_t e = s.checkWrite(t)) return answer(e, F_DELETE);
  const auto at = s.journalMark(t);
  std::uint32_t e = alterationDeleting(t, id);
  if (!e) e = elementStatesDeleting(t, id);
  if (!e) e = ikPartnerDeleting(t, id);
  if (!e) e = s.destroy(t, id);
  if (e) s.rollbackTo(t, at);
  return answer(e, F_DELETE);
}
uint64_t tms_ObjectTypeGet(uint64_t id, uint16_t* kind) {
  QUASSEL_INJECT("tms_ObjectTypeGet", F_TYPE);
  if (!kind) return answer(TMS_BAD_ARGUMENT, F_TYPE);
  const Object* o = store().find(id);
  // The caller asks for the kind before it reads the record: the record's
  // memory is fetched while it decides, not when it reads.
  if (o) __builtin_prefetch(o->record.data());
  *kind = o ? o->kind : store().deletedKind(id);
  return *kind ? 0 : answer(RES_NOT_FOUND, F_TYPE);
}
uint64_t tms_LiveObjectTypeGet(uint64_t id, uint16_t* kind) {
  QUASSEL_INJECT("tms_ObjectTypeGet", F_TYPE);
  if (!kind) return answer(TMS_BAD_ARGUMENT, F_TYPE);
  const Object* o = store().find(id);
  if (o) __builtin_prefetch(o->record.data());
  *kind = o ? o->kind : 0;
  return o ? 0 : answer(RES_NOT_FOUND, F_TYPE);
}
uint64_t tms_ObjectAvail(uint16_t t, uint64_t id) {
  QUASSEL_INJECT("tms_ObjectAvail", F_AVAIL);
  if (std::uint32_t e = store().checkRead(t)) return answer(e, F_AVAIL);
  if (store().find(id)) return 0;
  return answer(store().deletedKind(id) ? RES_OBJECT_GONE : RES_NOT_FOUND, F_AVAIL);
}
uint64_t tms_ObjectRead(uint16_t t, uint64_t id, const void** record) {
  QUASSEL_INJECT("tms_ObjectRead", F_READ);
  if (record) *record = nullptr;
  if (std::uint32_t e = store().checkRead(t)) return answer(e, F_READ);
  if (!record) return answer(TMS_BAD_ARGUMENT, F_READ);
  const Object* o = store().find(id);
  if (!o) return answer(missing(id), F_READ);
  *record = o->record.data();
  return 0;
}
uint64_t tms_ObjectReadChecked(uint16_t t, uint64_t id, uint16_t kind, uint32_t minSize, const void** record) {
  if (!record) return answer(TMS_BAD_ARGUMENT, F_READ);
  *record = nullptr;
  const Object* o = nullptr;
  if (std::uint32_t e = checkedObject(store(), id, kind, minSize, &o))
    return answer(e, e == RES_DB_INCONSISTENT ? F_SIZE : F_TYPE);
  // The read itself, as tms_ObjectRead does it.
  QUASSEL_INJECT("tms_ObjectRead", F_READ);
  if (std::uint32_t e = store().checkRead(t)) return answer(e, F_READ);
  *record = o->record.data();
  return 0;
}
uint64_t tms_ObjectWrite(uint16_t t, uint64_t id, void** record) {
  QUASSEL_INJECT("tms_ObjectWrite", F_WRITE);
  if (record) *record = nullptr;
  if (std::uint32_t e = store().checkWrite(t)) return answer(e, F_WRITE);
  if (!record) return answer(TMS_BAD_ARGUMENT, F_WRITE);
  Object* o = store().find(id);
  if (!o) return answer(missing(id), F_WRITE);
  const auto at = store().journalMark(t);
  std::uint32_t e = alterationWritten(t, id);
  if (!e) e = elementStatesWritten(t, id);
  if (e) {
    store().rollbackTo(t, at);
    return answer(e, F_WRITE);
  }
  *record = store().openForWrite(t, *o);
  return 0;
}
uint64_t tms_ObjectSizeGet(uint64_t id, uint32_t* size) {
  QUASSEL_INJECT("tms_ObjectSizeGet", F_SIZE);
  if (!size) return answer(TMS_BAD_ARGUMENT, F_SIZE);
  const Object* o = store().find(id);
  *size = o ? static_cast<std::uint32_t>(o->record.size()) : 0;
  return o ? 0 : answer(RES_NOT_FOUND, F_SIZE);
}
uint64_t tms_ObjectOwnerGet(uint16_t t, uint64_t id, uint64_t* owner) {
  QUASSEL_INJECT("tms_ObjectOwnerGet", F_OWNER_GET);
  if (std::uint32_t e = store().checkRead(t)) return answer(e, F_OWNER_GET);
  if (!owner) return answer(TMS_BAD_ARGUMENT, F_OWNER_GET);
  const Object* o = store().find(id);
  *owner = o ? o->owner : 0;
  return o ? 0 : answer(RES_NOT_FOUND, F_OWNER_GET);
}
uint64_t tms_ObjectOwnerSet(uint16_t t, uint64_t id, uint64_t owner) {
  QUASSEL_INJECT("tms_ObjectOwnerSet", F_OWNER_SET);
  return answer(store().setOwner(t, id, owner), F_OWNER_SET);
}

uint64_t tms_ObjectsGet(uint16_t t, int32_t mode, uint64_t container, uint16_t kind, void* cursor, uint64_t* id) {
  QUASSEL_INJECT("tms_ObjectsGet", F_OBJECTS);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_OBJECTS);
  if (!cursor || !id || (mode != MODE_FIRST && mode != MODE_NEXT)) return answer(TMS_BAD_ARGUMENT, F_OBJECTS);
  *id = 0;
  std::uint64_t from = mode == MODE_FIRST ? 0 : cursorGet(cursor);
  if (from == kEnded) return answer(RES_NO_ITEM, F_OBJECTS);
  if (mode == MODE_NEXT && from == 0) return answer(TMS_BAD_CURSOR, F_OBJECTS);
  const auto* ids = s.ofKind(kind);
  if (ids) {
    for (auto it = ids->upper_bound(from); it != ids->end(); ++it) {
      bool inside = container == 0;
      for (const Object* o = s.find(*it); o && !inside; o = o->owner ? s.find(o->owner) : nullptr)
        inside = o->owner == container;
      if (inside) {
        *id = *it;
        cursorSet(cursor, *it);
        return 0;
      }
    }
  }
  cursorSet(cursor, kEnded);
  return answer(RES_NO_ITEM, F_OBJECTS);
}

uint64_t tms_ObjectsCount(uint16_t t, uint64_t container, uint16_t kind, int32_t* count) {
  QUASSEL_INJECT("tms_ObjectsCount", F_OBJECTS_COUNT);
  auto& s = store();
  if (!count) return answer(TMS_BAD_ARGUMENT, F_OBJECTS_COUNT);
  *count = 0;
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_OBJECTS_COUNT);
  if (container && !s.find(container)) return answer(RES_NOT_FOUND, F_OBJECTS_COUNT);
  std::uint32_t n = s.countBelow(container, kind);
  *count = n > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(n);
  return damageOr0(F_OBJECTS_COUNT);
}

uint64_t tms_TimeStampGet(void* stamp6) {
  QUASSEL_INJECT("tms_TimeStampGet", F_STAMP);
  if (!stamp6) return answer(TMS_BAD_ARGUMENT, F_STAMP);
  // A counter split into the 32-bit and 16-bit parts: every stamp is later
  // than the one before and none repeats within a process.
  static std::uint64_t counter = 0;
  ++counter;
  std::uint32_t high = static_cast<std::uint32_t>(counter >> 16);
  std::uint16_t low = static_cast<std::uint16_t>(counter & 0xFFFF);
  std::memcpy(stamp6, &high, 4);
  std::memcpy(static_cast<std::uint8_t*>(stamp6) + 4, &low, 2);
  return 0;
}

// ---- links -------------------------------------------------------------------------------

uint64_t tms_PcLinkInsert(uint16_t t, uint16_t link, uint64_t child, uint64_t after, uint64_t parent,
                          uint32_t flags) {
  QUASSEL_INJECT("tms_PcLinkInsert", F_LINK_INSERT);
  (void)flags;
  auto& s = store();
  if (std::uint32_t e = s.checkWrite(t)) return answer(e, F_LINK_INSERT);
  const auto at = s.journalMark(t);
  std::uint32_t e = s.linkInsert(t, link, child, after, parent);
  if (!e && ((e = alterationLinked(t, link, child, parent, true)) || (e = elementStatesLinked(t, link, child, true))))
    s.rollbackTo(t, at);
  return answer(e, F_LINK_INSERT);
}
uint64_t tms_PcLinkDelete(uint16_t t, uint16_t link, uint64_t child, uint64_t* oldParent) {
  QUASSEL_INJECT("tms_PcLinkDelete", F_LINK_DELETE);
  if (oldParent) *oldParent = 0;
  auto& s = store();
  if (std::uint32_t e = s.checkWrite(t)) return answer(e, F_LINK_DELETE);
  const auto at = s.journalMark(t);
  std::uint64_t parent = 0;
  std::uint32_t e = s.linkRemove(t, link, child, &parent);
  if (!e && ((e = alterationLinked(t, link, child, parent, false)) || (e = elementStatesLinked(t, link, child, false)))) {
    s.rollbackTo(t, at);
    parent = 0;
  }
  if (oldParent) *oldParent = parent;
  return answer(e, F_LINK_DELETE);
}
uint64_t tms_PcLinkParentGet(uint16_t t, uint16_t link, uint64_t child, uint64_t* parent) {
  QUASSEL_INJECT("tms_PcLinkParentGet", F_PARENT);
  if (std::uint32_t e = store().checkRead(t)) return answer(e, F_PARENT);
  if (!parent) return answer(TMS_BAD_ARGUMENT, F_PARENT);
  const auto* n = store().node(link, child);
  *parent = n ? n->parent : 0;
  if (n) return 0;
  // An object that is not there (deleted, or an id never made) has no links:
  // its parent is unknown, not "none".
  return answer(child && !store().find(child) ? missing(child) : TMS_NO_PARENT, F_PARENT);
}
uint64_t tms_PcLinkNext(uint16_t t, int32_t mode, uint16_t link, uint64_t parent, void* cursor, uint64_t* child) {
  QUASSEL_INJECT("tms_PcLinkNext", F_NEXT);
  return linkNext(F_NEXT, false, t, mode, link, parent, nullptr, cursor, child);
}
uint64_t tms_PcLinkNextWithFilter(uint16_t t, int32_t mode, uint16_t link, uint64_t parent, TmsFilter filter,
                                  void* cursor, uint64_t* child) {
  QUASSEL_INJECT("tms_PcLinkNextWithFilter", F_NEXT_FILTER);
  return talvex::quassel::filteredStep(t, mode, link, parent, filter, cursor, child);
}
uint64_t tms_PcLinkNextWithFilterMod(uint16_t t, int32_t mode, uint16_t link, uint64_t parent, TmsFilter filter,
                                     void* cursor, uint64_t* child) {
  QUASSEL_INJECT("tms_PcLinkNextWithFilterMod", F_NEXT_FILTER_MOD);
  return linkNext(F_NEXT_FILTER_MOD, true, t, mode, link, parent, filter, cursor, child);
}
uint64_t tms_PcLinkIteratorSet(uint16_t t, uint16_t link, uint64_t position, uint64_t parent, void* cursor) {
  QUASSEL_INJECT("tms_PcLinkIteratorSet", F_ITERATOR_SET);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_ITERATOR_SET);
  if (!cursor) return answer(TMS_BAD_ARGUMENT, F_ITERATOR_SET);
  if (position == 0 || position == parent) {  // before the first child: MODE_NEXT delivers the first
    cursorSet(cursor, kBeforeFirst);
    return 0;
  }
  const auto* n = s.node(link, position);
  if (!n || n->parent != parent) return answer(TMS_BAD_CURSOR, F_ITERATOR_SET);
  cursorSet(cursor, position);
  return 0;
}
uint64_t tms_PcLinkPrev(uint16_t t, int32_t mode, uint16_t link, uint64_t parent, const void* cursor,
                        uint64_t* previous) {
  QUASSEL_INJECT("tms_PcLinkPrev", F_PREV);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_PREV);
  if (!previous || !cursor || mode != MODE_NEXT) return answer(TMS_BAD_ARGUMENT, F_PREV);
  *previous = 0;
  const std::uint64_t at = cursorGet(cursor);
  if (at == 0 || at == kBeforeFirst) return answer(TMS_LINK_NONE, F_PREV);
  if (at == kEnded) {  // past the end: the last child
    const auto* h = s.head(link, parent);
    *previous = h ? h->last : 0;
    return *previous ? 0 : answer(TMS_LINK_NONE, F_PREV);
  }
  const auto* n = s.node(link, at);
  if (!n || n->parent != parent) return answer(TMS_BAD_CURSOR, F_PREV);
  *previous = n->prev;
  return n->prev ? 0 : answer(TMS_LINK_NONE, F_PREV);
}
namespace {
// The check with every step in its order: the injected failure, the
// transaction, the parent's list of children of link.
__attribute__((noinline)) uint64_t childCheckFull(uint16_t t, uint16_t link, uint64_t parent) {
  QUASSEL_INJECT("tms_PcLinkChildCheck", F_CHILD_CHECK);
  if (std::uint32_t e = store().checkRead(t)) return answer(e, F_CHILD_CHECK);
  return store().head(link, parent) ? 0 : answer(TMS_LINK_NONE, F_CHILD_CHECK);
}
}  // namespace
// Walks ask this for every object they pass, so the common case (nothing
// armed or counted, a database connected, an open transaction, an answer the
// object alone gives) costs no call and nothing saved on the stack; the rest
// goes to the full check, which takes the same steps in the same order.
uint64_t tms_PcLinkChildCheck(uint16_t t, uint16_t link, uint64_t parent) {
  const Store* s = talvex::quassel::currentStore;
  if (!talvex::quassel::injectionOn && s && !s->checkRead(t)) [[likely]] {
    const int has = s->hasChildrenHere(link, parent);
    if (has > 0) return 0;
    if (has == 0) return talvex::quassel::wordAsIs(TMS_LINK_NONE, F_CHILD_CHECK, 1);
  }
  return childCheckFull(t, link, parent);
}
uint64_t tms_PcLinkCount(uint16_t t, uint16_t link, uint64_t parent, uint32_t* count) {
  QUASSEL_INJECT("tms_PcLinkCount", F_COUNT);
  if (std::uint32_t e = store().checkRead(t)) return answer(e, F_COUNT);
  if (!count) return answer(TMS_BAD_ARGUMENT, F_COUNT);
  const auto* h = store().head(link, parent);
  *count = h ? h->count : 0;
  return damageOr0(F_COUNT);
}

// ---- inverse links ---------------------------------------------------------------------------

uint64_t tms_InverseLinkSet(uint16_t t, uint16_t kind, uint64_t a, uint64_t b) {
  QUASSEL_INJECT("tms_InverseLinkSet", F_INV_SET);
  auto& s = store();
  if (std::uint32_t e = s.checkWrite(t)) return answer(e, F_INV_SET);
  const auto at = s.journalMark(t);
  std::uint32_t e = s.inverseSet(t, kind, a, b);
  if (!e) e = alterationSinkLinked(t, kind, a, b, true);
  // A new partner replaces the end that went.
  if (!e && kind == ILK_IK_PARTNER)
    if (!(e = ikPartnerGoneDrop(t, a))) e = ikPartnerGoneDrop(t, b);
  if (e) s.rollbackTo(t, at);
  return answer(e, F_INV_SET);
}
// The other end of an inverse link of id. objectFirst: the object is looked
// at before the table of links, which is asked only when the object names
// a link of the kind.
static uint64_t inverseLinkGet(uint16_t t, uint16_t kind, uint64_t id, uint64_t* other, bool objectFirst) {
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_INV_GET);
  if (!other) return answer(TMS_BAD_ARGUMENT, F_INV_GET);
  const Object* o = objectFirst && id ? s.find(id) : nullptr;
  *other = !o || s.mayHoldInverse(*o, kind) ? s.inverse(kind, id) : 0;
  if (*other) return 0;
  // An object that is not there (deleted, or an id never made) has no links:
  // what it was linked to is unknown, not "none".
  if (!id) return answer(TMS_INVERSE_NONE, F_INV_GET);
  if (!o) o = s.find(id);
  if (!o) return answer(missing(id), F_INV_GET);
  if (kind != ILK_IK_PARTNER || !ikPartnerKind(o->kind)) return answer(TMS_INVERSE_NONE, F_INV_GET);
  // An end whose partner end went still names it.
  if ((*other = ikPartnerGone(id))) return 0;
  return answer(TMS_INVERSE_NO_PARTNER, F_INV_GET);
}
uint64_t tms_InverseLinkGet(uint16_t t, uint16_t kind, uint64_t id, uint64_t* other) {
  QUASSEL_INJECT("tms_InverseLinkGet", F_INV_GET);
  return inverseLinkGet(t, kind, id, other, false);
}
uint64_t tms_InverseLinkOfReadGet(uint16_t t, uint16_t kind, uint64_t id, uint64_t* other) {
  QUASSEL_INJECT("tms_InverseLinkGet", F_INV_GET);
  return inverseLinkGet(t, kind, id, other, true);
}
uint64_t tms_InverseLinkDelete(uint16_t t, uint16_t kind, uint64_t id) {
  QUASSEL_INJECT("tms_InverseLinkDelete", F_INV_DELETE);
  auto& s = store();
  if (std::uint32_t e = s.checkWrite(t)) return answer(e, F_INV_DELETE);
  const auto at = s.journalMark(t);
  const std::uint64_t other = s.inverse(kind, id);
  // An end that names a partner end that went forgets it.
  if (!other && kind == ILK_IK_PARTNER && ikPartnerGone(id)) {
    const std::uint32_t e = ikPartnerGoneDrop(t, id);
    if (e) s.rollbackTo(t, at);
    return answer(e, F_INV_DELETE);
  }
  std::uint32_t e = s.inverseRemove(t, kind, id);
  if (!e && (e = alterationSinkLinked(t, kind, id, other, false))) s.rollbackTo(t, at);
  return answer(e, F_INV_DELETE);
}

// ---- keys ------------------------------------------------------------------------------------

uint64_t tms_KeySet(uint16_t t, uint64_t owner, uint16_t keyKind, const char* key, uint64_t id) {
  QUASSEL_INJECT("tms_KeySet", F_KEY_SET);
  if (!key) return answer(TMS_BAD_ARGUMENT, F_KEY_SET);
  return answer(store().keyAdd(t, keyOwnerFor(keyKind, owner), keyKind, keyTextFor(keyKind, key), id), F_KEY_SET);
}
uint64_t tms_KeyDelete(uint16_t t, uint64_t owner, uint16_t keyKind, const char* key, uint64_t id) {
  QUASSEL_INJECT("tms_KeyDelete", F_KEY_DELETE);
  if (!key) return answer(TMS_BAD_ARGUMENT, F_KEY_DELETE);
  const std::uint64_t filed = keyOwnerFor(keyKind, owner);
  const std::string text = keyTextFor(keyKind, key);
  if (keyKind == KK_Q2_BP_ID && id == 0) {
    // A binary key with target 0: every entry of the key, whatever it names.
    auto& s = store();
    if (std::uint32_t e = s.checkWrite(t)) return answer(e, F_KEY_DELETE);
    std::vector<std::uint64_t> named;
    if (const KeyList* l = s.keys(filed, keyKind))
      for (auto it = l->lower_bound(text, 0); it != l->end() && it->key() == text; ++it)
        named.push_back(it->id());
    if (named.empty()) return answer(TMS_KEY_NOT_FOUND, F_KEY_DELETE);
    for (std::uint64_t target : named)
      if (std::uint32_t e = s.keyRemove(t, filed, keyKind, text, target)) return answer(e, F_KEY_DELETE);
    return 0;
  }
  return answer(store().keyRemove(t, filed, keyKind, text, id), F_KEY_DELETE);
}
uint64_t tms_KeyFind(uint16_t t, uint64_t owner, uint16_t keyKind, const char* key, void* data, uint64_t* id) {
  QUASSEL_INJECT("tms_KeyFind", F_KEY_FIND);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_KEY_FIND);
  if (!key || !id) return answer(TMS_BAD_ARGUMENT, F_KEY_FIND);
  *id = 0;
  // An ordinary key is looked up in place; only a binary one is converted.
  std::string text;
  std::string_view k;
  if (binaryKeyKind(keyKind)) {
    text = keyTextFor(keyKind, key);
    k = text;
  } else {
    k = std::string_view(key, strnlen(key, TMS_KEY_MAX + 1));
  }
  std::uint64_t filed = keyOwnerFor(keyKind, owner);
  const KeyEntry* e = s.keyFirst(filed, keyKind, k);
#ifndef NDEBUG
  // Debug builds check the hash's answer against the ordered list.
  const KeyList* l = s.keys(filed, keyKind);
  auto it = l ? l->lower_bound(k, 0) : KeyList::const_iterator{};
  const KeyEntry* walked = !l || it == l->end() || it->key() != k ? nullptr : &*it;
  if (walked != e) {
    std::fprintf(stderr, "key hash: %.*s gives %p, the list %p\n", static_cast<int>(k.size()), k.data(),
                 static_cast<const void*>(e), static_cast<const void*>(walked));
    std::abort();
  }
#endif
  if (!e) return answer(TMS_KEY_NOT_FOUND, F_KEY_FIND);
  *id = e->id();
  if (data) std::memcpy(data, e->data().data(), TMS_KEY_DATA);
  return 0;
}
uint64_t tms_KeyUpdate(uint16_t t, uint64_t owner, uint16_t keyKind, const char* key, uint64_t id,
                       const void* data) {
  QUASSEL_INJECT("tms_KeyUpdate", F_KEY_UPDATE);
  if (!key || !data) return answer(TMS_BAD_ARGUMENT, F_KEY_UPDATE);
  KeyData d;
  std::memcpy(d.data(), data, TMS_KEY_DATA);
  return answer(store().keySetData(t, keyOwnerFor(keyKind, owner), keyKind, keyTextFor(keyKind, key), id, d),
                F_KEY_UPDATE);
}
uint64_t tms_KeyNext(uint16_t t, int32_t mode, uint64_t owner, uint16_t keyKind, const char* key, void* cursor,
                     char* keyOut, uint64_t* id) {
  QUASSEL_INJECT("tms_KeyNext", F_KEY_NEXT);
  if (std::uint64_t r; keyResume(F_KEY_NEXT, false, t, mode, owner, keyKind, nullptr, cursor, keyOut, id, &r)) return r;
  return keyNext(F_KEY_NEXT, false, t, mode, owner, keyKind, key, nullptr, cursor, keyOut, id);
}
uint64_t tms_KeyNextWithFilter(uint16_t t, int32_t mode, uint64_t owner, uint16_t keyKind, const char* key,
                               TmsFilter filter, void* cursor, char* keyOut, uint64_t* id) {
  QUASSEL_INJECT("tms_KeyNextWithFilter", F_KEY_NEXT_FILTER);
  if (std::uint64_t r; keyResume(F_KEY_NEXT_FILTER, false, t, mode, owner, keyKind, filter, cursor, keyOut, id, &r)) return r;
  return keyNext(F_KEY_NEXT_FILTER, false, t, mode, owner, keyKind, key, filter, cursor, keyOut, id);
}
uint64_t tms_KeyNextWithFilterMod(uint16_t t, int32_t mode, uint64_t owner, uint16_t keyKind, const char* key,
                                  TmsFilter filter, void* cursor, char* keyOut, uint64_t* id) {
  QUASSEL_INJECT("tms_KeyNextWithFilterMod", F_KEY_NEXT_FILTER_MOD);
  if (std::uint64_t r; keyResume(F_KEY_NEXT_FILTER_MOD, true, t, mode, owner, keyKind, filter, cursor, keyOut, id, &r)) return r;
  return keyNext(F_KEY_NEXT_FILTER_MOD, true, t, mode, owner, keyKind, key, filter, cursor, keyOut, id);
}

// ---- representatives ---------------------------------------------------------------------------

uint64_t dots_RepresentativeIdGet2(uint16_t t, uint64_t id, int32_t kind, uint64_t* representative) {
  QUASSEL_INJECT("dots_RepresentativeIdGet2", F_REPRESENTATIVE);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_REPRESENTATIVE);
  if (!representative) return answer(TMS_BAD_ARGUMENT, F_REPRESENTATIVE);
  *representative = 0;
  if (kind != TMS_REPRESENTATIVE_PROJECT && kind != TMS_REPRESENTATIVE_PROGRAM)
    return answer(TMS_BAD_ARGUMENT, F_REPRESENTATIVE);
  const Object* o = s.find(id);
  if (!o) return answer(RES_NOT_FOUND, F_REPRESENTATIVE);
  for (; o; o = o->owner ? s.find(o->owner) : nullptr) {
    if (kind == TMS_REPRESENTATIVE_PROJECT && o->kind == OK_PROJECT) {
      *representative = o->id;
      return 0;
    }
    if (kind == TMS_REPRESENTATIVE_PROGRAM) {
      if (o->kind == OK_PROGRAM) {
        *representative = o->id;
        return 0;
      }
      if (o->kind == OK_CPU) {
        // A CPU's program is its replication.
        *representative = s.inverse(ILK_REPLICATION, o->id);
        return *representative ? 0 : answer(DOTS_NO_REPRESENTATIVE, F_REPRESENTATIVE);
      }
    }
  }
  return answer(DOTS_NO_REPRESENTATIVE, F_REPRESENTATIVE);
}

// ---- attributes of objects ---------------------------------------------------------------------

// An attribute of an object by class and name: class 1 its named attributes
// (OK_ATTRIBUTE objects keyed KK_ATTRIBUTE under it), class 2 its user-defined
// attributes (OK_UDA keyed KK_UDA). The value text goes into value (*length
// bytes in, the text's length with its terminator out), cut to the room and
// terminated; type gets 1 (a text). 0x1028B when the object has no such
// attribute.
uint64_t dots_ObjectAttrRead2(uint16_t t, uint64_t object, int32_t attrClass, const char* name, int32_t* type,
                              char* value, uint16_t* length) {
  QUASSEL_INJECT("dots_ObjectAttrRead2", F_ATTR_READ);
  if (!name || !type || !value || !length || *length == 0) return answer(TMS_BAD_ARGUMENT, F_ATTR_READ);
  if (attrClass != 1 && attrClass != 2) return answer(TMS_BAD_ARGUMENT, F_ATTR_READ);
  std::uint16_t keyKind = attrClass == 1 ? KK_ATTRIBUTE : KK_UDA;
  std::uint16_t kind = attrClass == 1 ? OK_ATTRIBUTE : OK_UDA;
  const talvex::rec::Text field = attrClass == 1 ? talvex::rec::attribute::value : talvex::rec::uda::value;
  std::uint16_t objectKind = 0;
  if (rms_ErrorIdGet(tms_ObjectTypeGet(object, &objectKind)) != 0) return answer(RES_NOT_FOUND, F_ATTR_READ);
  std::uint64_t attr = 0;
  std::uint32_t e = rms_ErrorIdGet(tms_KeyFind(t, object, keyKind, name, nullptr, &attr));
  if (e == TMS_KEY_NOT_FOUND) return answer(DOTS_ATTR_ABSENT, F_ATTR_READ);
  if (e) return answer(e, F_ATTR_READ);
  const void* r = nullptr;
  if (std::uint32_t re = rms_ErrorIdGet(tms_ObjectRead(t, attr, &r))) return answer(re, F_ATTR_READ);
  std::uint32_t size = 0;
  if (std::uint32_t se = rms_ErrorIdGet(tms_ObjectSizeGet(attr, &size))) return answer(se, F_ATTR_READ);
  if (talvex::rec::kind.get(r) != kind || size < field.end()) return answer(0x40000u, F_ATTR_READ);
  field.get(r, value, *length);
  *type = 1;
  *length = static_cast<std::uint16_t>(std::strlen(value) + 1);
  return 0;
}

}  // extern "C"

// ---- the server's look-ups ------------------------------------------------------

int quassel_idx_FieldIndex(std::uint16_t kind, std::uint16_t link, std::uint32_t offset, std::uint32_t width,
                           std::uint32_t minSize, bool emptyToo, std::uint32_t flagOffset) {
  static_assert(QUASSEL_IDX_NO_FLAG == FieldIndexDef::kNoFlag);
  return Store::fieldIndex(FieldIndexDef{kind, link, offset, width, minSize, emptyToo, flagOffset});
}

namespace {
// A look-up that met a part of the store that could not be built answers
// that part's failure and nothing found (the children it holds are unknown).
std::uint32_t fieldDamage(std::uint64_t* first, std::size_t* count, std::uint8_t* flag) {
  const std::uint32_t e = talvex::quassel::lazyDamageMet;
  if (!e) return 0;
  talvex::quassel::lazyDamageMet = 0;
  if (first) *first = 0;
  if (count) *count = 0;
  if (flag) *flag = 0;
  return e;
}
}  // namespace

bool quassel_idx_FieldIndexKeep(int index) { return talvex::quassel::Store::fieldIndexKeep(index); }

std::uint32_t quassel_idx_FieldFind(std::uint16_t t, int index, std::uint64_t parent, const char* text,
                                    std::size_t length, std::uint64_t* first, std::size_t* count,
                                    std::uint8_t* flag) {
  *first = 0;
  *count = 0;
  if (flag) *flag = 0;
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return e;
  talvex::quassel::lazyDamageMet = 0;
  *count = s.fieldFind(index, parent, text, length, first, flag);
  return fieldDamage(first, count, flag);
}

std::uint32_t quassel_idx_FieldFilled(std::uint16_t t, int index, std::uint64_t parent, std::size_t* count) {
  *count = 0;
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return e;
  talvex::quassel::lazyDamageMet = 0;
  *count = s.fieldFilled(index, parent);
  return fieldDamage(nullptr, count, nullptr);
}

std::uint32_t quassel_idx_FieldList(std::uint16_t t, int index, std::uint64_t parent, const char* text,
                                    std::size_t length, std::vector<std::uint64_t>* ids) {
  ids->clear();
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return e;
  talvex::quassel::lazyDamageMet = 0;
  s.fieldList(index, parent, text, length, ids);
  if (std::uint32_t e = fieldDamage(nullptr, nullptr, nullptr)) {
    ids->clear();
    return e;
  }
  return 0;
}

void quassel_idx_FilterCriteriaChanged() { ++g_filterCriteria; }

void quassel_idx_Generation(const void** s, std::uint64_t* generation) {
  const Store& at = store();
  *s = &at;
  *generation = at.generation();
}

std::uint32_t quassel_ext_RecordResize(std::uint16_t t, std::uint64_t id, std::uint32_t size) {
  if (std::uint32_t e = store().checkWrite(t)) return e;
  return store().resize(t, id, size);
}

// ---- attributes as the object library reads them -----------------------------------

namespace {
enum : std::int32_t { F_ATTR_READ1 = 0xE0790 };
}  // namespace

extern "C" {

uint64_t dots_ObjectAttrRead1(uint16_t t, uint64_t object, const char* name, const void** value) {
  QUASSEL_INJECT("dots_ObjectAttrRead1", F_ATTR_READ1);
  if (value) *value = nullptr;
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_ATTR_READ1);
  if (!name || !value) return answer(TMS_BAD_ARGUMENT, F_ATTR_READ1);
  const Object* o = s.find(object);
  if (!o) return answer(RES_NOT_FOUND, F_ATTR_READ1);
  namespace rec = talvex::rec;
  if (o->kind == OK_PARA && std::strcmp(name, "paraTypeId") == 0 &&
      o->record.size() >= rec::para::paraTypeId.end()) {
    *value = o->record.data() + rec::para::paraTypeId.off;
    return 0;
  }
  if (o->kind == OK_PARA_TYPE && std::strcmp(name, "name") == 0 && o->record.size() >= rec::para_type::name.end()) {
    *value = o->record.data() + rec::para_type::name.off;
    return 0;
  }
  return answer(DOTS_ATTR_ABSENT, F_ATTR_READ1);
}

}  // extern "C"
