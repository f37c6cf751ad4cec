// A filtered key walk taken several entries per call: the entries a reader
// delivers one per call of its own, found in one pass over the list.
#include <quassel.h>
#include <quassel/key_batch.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include "answer.h"
#include "binary_keys.h"
#include "store.h"

namespace talvex::quassel::key_batch {
namespace {

enum : std::int32_t { F_KEY_BATCH = 0xF0A60 };
constexpr std::uint32_t kMaxBatch = TMS_KEY_BATCH_MAX;

// Copies n bytes (at most TMS_KEY_MAX) from src to dst without a call: a
// short text as two pieces of one width that may overlap, each read and
// written within the n bytes.
inline void copyText(std::uint8_t* dst, const char* src, std::size_t n) {
  static_assert(TMS_KEY_MAX <= 64);
  auto pair = [&](auto piece) {
    constexpr std::size_t w = sizeof piece;
    std::memcpy(&piece, src, w);
    std::memcpy(dst, &piece, w);
    std::memcpy(&piece, src + n - w, w);
    std::memcpy(dst + n - w, &piece, w);
  };
  struct Wide {
    std::uint64_t a, b;
  };
  struct Wider {
    Wide a, b;
  };
  if (n >= 32) pair(Wider{});
  else if (n >= 16) pair(Wide{});
  else if (n >= 8) pair(std::uint64_t{});
  else if (n >= 4) pair(std::uint32_t{});
  else if (n) {
    dst[0] = static_cast<std::uint8_t>(src[0]);
    dst[n / 2] = static_cast<std::uint8_t>(src[n / 2]);
    dst[n - 1] = static_cast<std::uint8_t>(src[n - 1]);
  }
}

// A cursor: [0..7] the id it stands on, [8] state (0 unset, 1 walking,
// 2 ended), [9] key length, [10..] key text, as the store's key walks keep it.
void cursorSet(std::uint8_t* c, std::uint8_t state, std::string_view key, std::uint64_t id) {
  static_assert(10 + TMS_KEY_MAX <= TMS_KEY_CURSOR);
  const std::size_t n = std::min<std::size_t>(key.size(), TMS_KEY_MAX);
  std::memset(c, 0, TMS_KEY_CURSOR);
  std::memcpy(c, &id, 8);
  c[8] = state;
  c[9] = static_cast<std::uint8_t>(n);
  copyText(c + 10, key.data(), n);  // an ended cursor has no text (and no pointer to it)
}

// True when entry is key itself or a two-part key of that text.
bool keyStarts(std::string_view entry, std::string_view key) {
  if (entry.compare(0, key.size(), key) != 0) return false;
  return entry.size() == key.size() ||
         (entry[key.size()] == TMS_KEY_SEP && key.find(TMS_KEY_SEP) == std::string_view::npos);
}

// The record line each hinted filter reads (tms_KeyBatchFilterReads), and
// whether its answer for the objects of that kind is the byte's
// (tms_KeyBatchFilterTakesUnmarked: records of at least minSize bytes).
struct FilterReads {
  TmsFilter filter = nullptr;
  std::uint16_t kind = 0;
  std::uint32_t offset = 0;
  bool rule = false;
  std::uint32_t minSize = 0;
};
FilterReads g_filterReads[TMS_FILTER_HINTS];

// Asks the walk's filter about an object: true when the walk passes over it.
// A filter that failed stops the walk: *failure gets its error id. An object
// the filter's rule answers for (its live slot o, found in the store as it
// still is) is answered by the rule.
bool passOver(TmsFilter filter, std::uint16_t t, std::uint64_t id, std::uint32_t* failure, const Object* o = nullptr,
              const FilterReads* rule = nullptr) {
  if (!filter || *failure) return false;
  if (o && rule && o->kind == rule->kind && o->record.size() >= rule->minSize && rule->offset < o->record.size())
    return o->record[rule->offset] != 0;
  std::int32_t a = filter(t, id);
  if (a < 0) {
    *failure = static_cast<std::uint32_t>(-static_cast<std::int64_t>(a));
    return false;
  }
  return a == TMS_FILTER_SKIP;
}

// The hint of filter (null: none).
const FilterReads* filterReads(TmsFilter filter) {
  if (!filter) return nullptr;
  for (const FilterReads& h : g_filterReads)
    if (h.filter == filter) return &h;
  return nullptr;
}

// The look-ahead of the pass: the processor is asked for the lines the
// filter reads before it reads them, each stage as far ahead as the stage
// before it has brought its line in. At entry i it asks for the entry i + 16
// (the pointer to it lies in the list's array, read in order) and the object
// slot of entry i + 8 (whose entry came in eight steps ago), so that a walk
// over a large store does not wait for the one and then the other. It looks
// the slot of entry i + 4 up (its line came in four steps ago) and keeps it
// for the kind the batch gives: each entry is looked up once. For a filter
// that said which byte of a record it reads, the line of that byte is asked
// for when the slot is looked up (all of a record's lines cost more than
// they saved).
class Ahead {
 public:
  static constexpr std::uint32_t kRing = 16;  // the entries ahead; a power of two
  static constexpr std::uint32_t kSlotAt = 8;
  static constexpr std::uint32_t kLookUpAt = 4;

  Ahead(const Store& s, const KeyList& l, KeyList::const_iterator from, bool eager, const FilterReads* reads)
      : s_(s), next_(from), end_(l.end()), eager_(eager), reads_(reads) {
    for (std::uint32_t j = 0; j < kRing; ++j) {
      places_[j] = next_;
      ring_[j] = take();
    }
    for (std::uint32_t j = 0; j < kSlotAt; ++j)
      if (ring_[j]) s_.loadPrefetch(ring_[j]->id());
    for (std::uint32_t j = 0; j < kLookUpAt; ++j) lookUp(j);
  }
  // Entry i (null: the list has ended), the lines of those ahead asked for.
  const KeyEntry* step(std::uint32_t i) {
    const KeyEntry* e = ring_[i % kRing];
    if (!e) return nullptr;
    slot_ = slots_[i % kRing];
    at_ = places_[i % kRing];
    places_[i % kRing] = next_;
    ring_[i % kRing] = take();
    if (const KeyEntry* x = ring_[(i + kSlotAt) % kRing]) s_.loadPrefetch(x->id());
    lookUp(i + kLookUpAt);
    return e;
  }
  // The live slot of the entry step(i) gave, as Store::find answered it when
  // the look-ahead reached it (null when the store was not asked).
  const Object* slot() const { return slot_; }
  // The place in the list of the entry step(i) gave.
  KeyList::const_iterator place() const { return at_; }

 private:
  // The next entry of the list, its line asked for (null past the end).
  const KeyEntry* take() {
    if (next_ == end_) return nullptr;
    const KeyEntry* e = &*next_;
    ++next_;
    __builtin_prefetch(e);
    return e;
  }
  // Looks up the slot of ring entry j, kept for the kind the batch gives.
  void lookUp(std::uint32_t j) {
    const KeyEntry* e = ring_[j % kRing];
    const Object* o = eager_ && e ? s_.find(e->id()) : nullptr;
    slots_[j % kRing] = o;
    if (o && reads_ && o->kind == reads_->kind && reads_->offset < o->record.size())
      __builtin_prefetch(o->record.data() + reads_->offset);
  }

  const Store& s_;
  KeyList::const_iterator next_;
  const KeyList::const_iterator end_;
  const bool eager_;
  const FilterReads* const reads_;
  const KeyEntry* ring_[kRing];
  KeyList::const_iterator places_[kRing];
  const Object* slots_[kRing] = {};
  const Object* slot_ = nullptr;
  KeyList::const_iterator at_;
};

// Where the walk goes on after the last entry a call delivered, kept while
// the store stands as it was after that call: a next call from the cursor
// on that entry resumes there instead of looking its place up by key.
struct Resume {
  const Store* store = nullptr;
  const KeyList* list = nullptr;
  std::uint64_t generation = 0;
  const KeyEntry* last = nullptr;  // the entry delivered last
  KeyList::const_iterator next;    // the place after it
};
Resume g_resume;

// The kept place after the entry cursor c stands on, when it holds for l in s.
bool resumed(const Store& s, const KeyList* l, const std::uint8_t* c, KeyList::const_iterator* it) {
  const Resume& r = g_resume;
  if (r.store != &s || r.list != l || r.generation != s.generation() || !r.last) return false;
  std::uint64_t id;
  std::memcpy(&id, c, 8);
  const std::string_view key(reinterpret_cast<const char*>(c + 10), std::min<std::size_t>(c[9], TMS_KEY_MAX));
  if (r.last->id() != id || r.last->key() != key) return false;
  *it = r.next;
  return true;
}

// Keeps a filter's hint or rule in place of its earlier one.
void filterHint(const FilterReads& hint) {
  if (!hint.filter) return;
  for (FilterReads& h : g_filterReads) {
    if (h.filter == hint.filter || !h.filter) {
      h = hint;
      return;
    }
  }
}

}  // namespace
}  // namespace talvex::quassel::key_batch

extern "C" {

uint64_t tms_KeyBatchWithFilter(uint16_t t, int32_t mode, uint64_t owner, uint16_t keyKind, const char* key,
                                TmsFilter filter, const void* from, void* cursors, uint64_t* ids, uint16_t* kinds,
                                uint32_t max, uint32_t* count) {
  using namespace talvex::quassel;
  namespace kb = talvex::quassel::key_batch;
  QUASSEL_INJECT("tms_KeyBatchWithFilter", kb::F_KEY_BATCH);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, kb::F_KEY_BATCH);
  if (!cursors || !ids || !kinds || !count || max == 0 || max > kb::kMaxBatch || (mode != MODE_FIRST && mode != MODE_NEXT) ||
      (mode == MODE_NEXT && !from))
    return answer(TMS_BAD_ARGUMENT, kb::F_KEY_BATCH);
  *count = 0;
  auto* out = static_cast<std::uint8_t*>(cursors);
  const std::uint64_t filed = keyOwnerFor(keyKind, owner);
  const KeyList* l = s.keys(filed, keyKind);
  KeyList::const_iterator it;
  if (mode == MODE_FIRST) {
    if (!s.find(filed)) return answer(RES_NOT_FOUND, kb::F_KEY_BATCH);
    // A binary key names no start: its walk begins at the first entry.
    std::string k;
    if (keyKind != KK_Q2_BP_ID && key) k.assign(key, strnlen(key, TMS_KEY_MAX + 1));
    if (k.size() > TMS_KEY_MAX) return answer(TMS_KEY_TOO_LONG, kb::F_KEY_BATCH);
    if (!k.empty()) {
      it = l ? l->lower_bound(k, 0) : KeyList::const_iterator{};
      if (!l || it == l->end() || !kb::keyStarts(it->key(), k)) {
        kb::cursorSet(out, 2, {}, 0);
        return answer(TMS_KEY_NOT_FOUND, kb::F_KEY_BATCH);
      }
    } else {
      it = l ? l->begin() : KeyList::const_iterator{};
    }
  } else {
    const auto* c = static_cast<const std::uint8_t*>(from);
    if (c[8] == 2) return answer(TMS_KEY_END, kb::F_KEY_BATCH);
    if (c[8] != 1) return answer(TMS_BAD_CURSOR, kb::F_KEY_BATCH);
    if (!l) {
      // No list (yet): the cursor keeps its place, as a key walk's does.
      std::memmove(out, c, TMS_KEY_CURSOR);
      return answer(TMS_KEY_END, kb::F_KEY_BATCH);
    }
    if (!kb::resumed(s, l, c, &it)) {
      std::uint64_t id;
      std::memcpy(&id, c, 8);
      const std::string_view at(reinterpret_cast<const char*>(c + 10), std::min<std::size_t>(c[9], TMS_KEY_MAX));
      it = l->upper_bound(at, id);
    }
  }
  // The batch is found first and written only when the whole pass went
  // well: a failed call leaves the caller's cursors as they were.
  const KeyEntry* found[kb::kMaxBatch];
  const Object* slots[kb::kMaxBatch];
  KeyList::const_iterator lastPlace;
  std::uint32_t failure = 0;
  std::uint32_t n = 0;
  bool more = false;
  // In a store that builds its parts on first use a look-up may build one,
  // and the order of the builds must stay that of the filter's reads: there
  // the look-ahead asks only for lines, never looks an object up.
  const bool eager = !s.lazy();
  const std::uint64_t generation = s.generation();
  if (l) {
    const kb::FilterReads* reads = kb::filterReads(filter);
    const kb::FilterReads* rule = reads && reads->rule ? reads : nullptr;
    kb::Ahead ahead(s, *l, it, eager, reads);
    for (std::uint32_t i = 0;; ++i) {
      const KeyEntry* e = ahead.step(i);
      if (!e) break;
      const Object* o = ahead.slot();
      // The slot answers for the object while the store is as it was when
      // the look-ahead found it (the filter changed nothing).
      const bool current = o && s.generation() == generation;
      if (kb::passOver(filter, t, e->id(), &failure, current ? o : nullptr, rule)) continue;
      if (failure) return word(failure, kb::F_KEY_BATCH, 2);
      if (n == max) {  // the first entry after the batch: there is more
        more = true;
        break;
      }
      found[n] = e;
      slots[n++] = o;
      lastPlace = ahead.place();
    }
  }
  if (n == 0) {
    kb::cursorSet(out, 2, {}, 0);
    return answer(TMS_KEY_END, kb::F_KEY_BATCH);
  }
  // The slots the look-ahead found answer for the kinds while the store is
  // as it was then (the filter changed nothing); else each is looked up anew.
  const bool slotsHold = eager && s.generation() == generation;
  for (std::uint32_t i = 0; i < n; ++i) {
    const KeyEntry* e = found[i];
    const std::uint64_t id = e->id();
    ids[i] = id;
    const Object* o = slotsHold ? slots[i] : s.find(id);
    kinds[i] = o ? o->kind : s.deletedKind(id);
    kb::cursorSet(out + std::size_t(i) * TMS_KEY_CURSOR, 1, e->key(), id);
  }
  *count = n;
  // The next call from the last cursor goes on after its entry, while the
  // store stays as the filter left it unchanged.
  kb::g_resume = {};
  if (s.generation() == generation) kb::g_resume = {&s, l, generation, found[n - 1], std::next(lastPlace)};
  return more ? 0 : answer(TMS_KEY_LAST, kb::F_KEY_BATCH);
}

void tms_KeyBatchFilterReads(TmsFilter filter, uint16_t kind, uint32_t offset) {
  talvex::quassel::key_batch::filterHint({filter, kind, offset, false, 0});
}

void tms_KeyBatchFilterTakesUnmarked(TmsFilter filter, uint16_t kind, uint32_t offset, uint32_t minSize) {
  talvex::quassel::key_batch::filterHint({filter, kind, offset, true, minSize});
}

}  // extern "C"
