#include "store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

namespace talvex::quassel {

namespace {

constexpr std::uint16_t kOuterNone = 0xFFFF;

bool writable(std::int32_t mode) { return mode == TM_WRITE || mode == TM_LONG || mode == TM_LONG_WRITE; }

template <typename V, typename T>
void removeOne(V& v, const T& x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end()) v.erase(it);
}

}  // namespace

// ---- building on first use: its state (the functions are at the end) ----

namespace {

constexpr std::uint8_t kUnbuilt = 0, kBuilt = 1, kFailed = 2;
constexpr std::uint64_t kSlots = std::uint64_t{1} << kLazyPageBits;
static_assert(kLazyPageBits <= ObjectTable::kPageBits, "a page of the source lies in one page of the object table");

}  // namespace

struct Store::LazyState {
  // The pairs a built part is checked against: what one object's field
  // names and what the named object must say back.
  enum Relation : std::uint8_t {
    kPrevOf,    // the child's prev: its next is the child, same parent
    kNextOf,    // the child's next: its prev is the child, same parent
    kParentOf,  // the child's parent: has the list, whose first (last) is the child when prev (next) is 0
    kFirstOf,   // the head's first: a child of it with prev 0
    kLastOf,    // the head's last: a child of it with next 0
    kPairOf     // an inverse direction's other end: its own direction of that kind comes back
  };
  // A pair whose far end lay in a page not built when the near end was:
  // checked when that page is built. n: the near end's place (child pairs).
  struct Pending {
    std::uint64_t from = 0, to = 0;
    LinkNode n;
    std::uint16_t link = 0;
    Relation relation = kPrevOf;
  };
  static constexpr std::uint32_t kNoWait = ~0u;
  std::unique_ptr<LazySource> source;
  std::vector<std::uint8_t> pages;  // by page: kUnbuilt, kBuilt, kFailed
  std::unordered_map<std::uint64_t, std::uint32_t> pageErrors;
  std::unordered_map<PairKey, std::uint32_t, PairHash> listErrors;  // (kind, owner) -> error id
  std::size_t pagesBuilt = 0, listsBuilt = 0;
  // The pairs kept for a page not built yet, chained by the far end's page
  // in one array (a slot taken out is used again).
  struct Kept {
    Pending q;
    std::uint32_t next = kNoWait;
  };
  std::vector<Kept> kept;
  std::uint32_t freeKept = kNoWait;
  std::vector<std::uint32_t> pageKept;  // by page: its first pair kept
  void keep(const Pending& q) {
    std::uint32_t& head = pageKept[q.to >> kLazyPageBits];
    std::uint32_t i = freeKept;
    if (i != kNoWait) {
      freeKept = kept[i].next;
    } else {
      i = static_cast<std::uint32_t>(kept.size());
      kept.emplace_back();
    }
    kept[i] = {q, head};
    head = i;
  }
  void dropKept(std::uint64_t p) {
    for (std::uint32_t i = pageKept[p]; i != kNoWait;) {
      const std::uint32_t next = kept[i].next;
      kept[i].next = freeKept;
      freeKept = i;
      i = next;
    }
    pageKept[p] = kNoWait;
  }
  // What a build reads its part into, kept from one build to the next: for
  // pages one per build in progress (a page's checks may build another).
  std::vector<std::unique_ptr<PageContents>> pageRoom;
  std::size_t pageDepth = 0;
  KeyListContents listRoom;
  // The part checks' waits for parts not built yet, chained per part: by
  // page, and by key list (kind, owner). A slot run or dropped is used again.
  struct Wait {
    PartWait w;
    std::uint32_t next = kNoWait;
  };
  std::vector<Wait> waits;
  std::uint32_t freeWaits = kNoWait;
  std::vector<std::uint32_t> pageWaits;  // by page: its first wait
  std::unordered_map<PairKey, std::uint32_t, PairHash> listWaits;
  // The waits noted by the parts being built (a build inside another's
  // checks notes after it), each with the part it waits for; settled when
  // the part that noted them is built whole, dropped when it fails.
  struct Staged {
    PartWait w;
    std::uint64_t at = 0;  // the page, or the list's owner
    std::uint16_t kind = 0;
    bool list = false;
  };
  std::vector<Staged> staged;
  // The source's key lists that got an entry naming an object while lazy
  // (such an entry points at no object until everything is built), by the
  // id named: what a deletion looks into besides the lists the source names.
  std::unordered_multimap<std::uint64_t, PairKey> namedSince;
};


// ---- transactions --------------------------------------------------------

std::uint16_t Store::root(std::uint16_t t) const {
  while (tx_[t].parent) t = tx_[t].parent;
  return t;
}

bool Store::anyOpen() const {
  for (const Transaction& tx : tx_)
    if (tx.open) return true;
  return false;
}

void Store::rollbackTo(std::uint16_t t, JournalMark mark) {
  if (!transaction(t)) return;
  undoAfter(t, mark);
}

void Store::undoAfter(std::uint16_t t, JournalMark mark) {
  Transaction& top = tx_[root(t)];
  std::vector<Undo>& journal = top.journal;
  std::vector<FlagUndo>& flags = top.flags;
  const std::size_t entries = std::max(mark.entries, tx_[t].journalStart);
  const std::size_t flagged = std::max(mark.flags, tx_[t].flagStart);
  for (;;) {
    const bool entry = journal.size() > entries;
    const bool flag = flags.size() > flagged;
    if (flag && (!entry || flags.back().at >= journal.size())) {
      // Made after the newest entry: undone before it.
      undoFlags(flags.back());
      flags.pop_back();
    } else if (entry) {
      undoOne(journal.back());
      journal.pop_back();
    } else {
      break;
    }
  }
}

std::size_t Store::journalSize() const {
  std::size_t n = 0;
  for (const Transaction& tx : tx_)
    if (tx.open && !tx.parent) n += tx.journal.size() + tx.flags.size();
  return n;
}

std::uint32_t Store::checkWrite(std::uint16_t t) const {
  const Transaction* tx = transaction(t);
  if (!tx) return TMS_BAD_HANDLE;
  if (!writable(tx->mode)) return TMS_READ_ONLY;
  if (tx->child) return TMS_NESTED_OPEN;
  return 0;
}

std::uint32_t Store::begin(std::uint16_t outer, std::int32_t mode, std::uint16_t* t) {
  if (!t) return TMS_BAD_ARGUMENT;
  *t = 0;
  if (mode < TM_READ_LIGHT || mode > TM_LONG_WRITE) return TMS_BAD_ARGUMENT;
  std::uint16_t parent = 0;
  if (outer != kOuterNone) {
    const Transaction* p = transaction(outer);
    if (!p) return TMS_BAD_HANDLE;
    if (p->child) return TMS_NESTED_OPEN;
    if (writable(mode) && !writable(p->mode)) return TMS_READ_ONLY;
    parent = outer;
  }
  std::uint16_t h = 1;
  while (h < kMaxHandles && tx_[h].open) ++h;
  if (h == kMaxHandles) return TMS_TOO_MANY_TRANSACTIONS;
  Transaction& tx = tx_[h];
  tx.open = true;
  tx.mode = mode;
  tx.parent = parent;
  tx.child = 0;
  tx.failure = 0;
  tx.journal.clear();
  tx.flags.clear();
  tx.dead.clear();
  tx.journalStart = parent ? tx_[root(parent)].journal.size() : 0;
  tx.flagStart = parent ? tx_[root(parent)].flags.size() : 0;
  tx.snapshotted.clear();
  if (parent) tx_[parent].child = h;
  opened_.push_back(h);
  *t = h;
  return 0;
}

void Store::closed(std::uint16_t t) {
  for (auto it = opened_.end(); it != opened_.begin();)
    if (*--it == t) {
      opened_.erase(it);
      break;
    }
}

std::uint32_t Store::noteFailure(std::uint16_t t, std::uint32_t errorId) {
  if (!errorId) return TMS_BAD_ARGUMENT;
  if (t == kOuterNone) {
    if (opened_.empty()) return TMS_BAD_HANDLE;
    t = opened_.back();
  }
  Transaction* tx = const_cast<Transaction*>(transaction(t));
  if (!tx) return TMS_BAD_HANDLE;
  if (!tx->failure) tx->failure = errorId;
  return 0;
}

std::uint32_t Store::commit(std::uint16_t t) {
  Transaction* tx = const_cast<Transaction*>(transaction(t));
  if (!tx) return TMS_BAD_HANDLE;
  if (tx->child) return TMS_NESTED_OPEN;
  if (std::uint32_t failure = tx->failure) {
    // A read inside it failed unseen: what it did may rest on a cut answer.
    abort(t);
    return failure;
  }
  if (tx->parent) {
    // The nested changes now belong to the parent: its abort undoes them.
    Transaction& p = tx_[tx->parent];
    p.child = 0;
    p.snapshotted.merge(tx->snapshotted);
  } else {
    if (sink_ && (!tx->journal.empty() || !tx->flags.empty())) {
      // (Every object and key list a change touched was built before it: the
      // rows below read only those.)
      // The change counts only once it is on disk; when it cannot be written
      // the transaction is undone and the store keeps its last written state.
      WriteSet rows;
      writeSetOf({JournalPart{&tx->journal, tx->flags.data(), tx->flags.size()}}, rows);
      if (std::uint32_t e = sink_->write(*this, rows)) {
        abort(t);
        return e;
      }
    }
    commitStep(*tx);
    if (!tx->dead.empty()) purgeDead(tx->dead);
  }
  tx->open = false;
  closed(t);
  tx->snapshotted.clear();
  return 0;
}

std::uint32_t Store::abort(std::uint16_t t) {
  Transaction* tx = const_cast<Transaction*>(transaction(t));
  if (!tx) return TMS_BAD_HANDLE;
  if (tx->child) abort(tx->child);  // nested transactions end with their parent
  undoAfter(t, JournalMark{0, 0});
  if (tx->parent) tx_[tx->parent].child = 0;
  else purgeDead(tx->dead);
  tx->open = false;
  tx->failure = 0;
  closed(t);
  tx->snapshotted.clear();
  return 0;
}

Store::~Store() {
  delete lazy_;
  if (!arenaLoaded_) return;  // everything is freed piece by piece, as it was made
  // A loaded store: what its objects hold outside the arena is freed object by
  // object for the objects noted since the load began; the pages cut from the
  // arena go with it, their other objects unvisited.
  for (std::uint64_t id : holdingIds_)
    if (Object* o = objects_.get(id)) o->releaseHeld();
  keys_.abandon(holdingLists_);
#ifndef NDEBUG
  // Every object that holds memory of its own must have been noted: one that
  // was not would leak it here.
  objects_.leaveArenaPages([](const Object& o) {
    std::fprintf(stderr, "quassel: object %llu holds memory that the store's end does not free\n",
                 static_cast<unsigned long long>(o.id));
    std::abort();
  });
#else
  objects_.leaveArenaPages(nullptr);
#endif
}

namespace {
// Whether the change u journals (or its undo) changes the store's shape: not
// a record's bytes nor a key's data (nor an alteration flag, journaled apart).
bool shapes(const Undo& u) {
  return !std::holds_alternative<UndoRecord>(u) && !std::holds_alternative<UndoKeyData>(u);
}
}  // namespace

std::uint64_t Store::firstGeneration() {
  static std::uint64_t stores = 0;
  return ++stores << 40;
}

void Store::record(std::uint16_t t, Undo u) {
  ++generation_;
  if (shapes(u)) ++shape_;
  tx_[root(t)].journal.push_back(std::move(u));
}

// Frees the listed objects that are dead and that no step of the history can
// bring back.
void Store::purgeDead(std::vector<std::uint64_t>& dead) {
  for (std::uint64_t id : dead) {
    const Object* o = objects_.get(id);
    if (o && !o->alive && !held_.count(id)) {
      freedKinds_.emplace(id, o->kind);
      below_.erase(id);
      ownedForget(o->owner, id);
      objects_.erase(id);
    }
  }
  dead.clear();
}

// ---- changes while the store builds its parts on first use -------------------
//
// A change builds what it touches, as a read does: every object whose fields
// it writes (the object, the neighbours and parent of a link, the other end
// of an inverse link) and every key list it changes, before it changes
// anything, so that a part built later is checked against the rows it was
// written with, and a part that cannot be built refuses the change untouched.

std::uint32_t Store::lazyNeed(std::uint64_t id) {
  if (!lazy_ || id == 0 || objects_.get(id)) return 0;
  const std::uint32_t met = lazyDamageMet;
  lazyDamageMet = 0;
  lazyMiss(id);
  const std::uint32_t e = lazyDamageMet;
  lazyDamageMet = met ? met : e;
  return e;
}

std::uint32_t Store::lazyNeedList(std::uint64_t owner, std::uint16_t kind) {
  if (!lazy_ || keys_.find(kind, owner)) return 0;
  const std::uint32_t met = lazyDamageMet;
  lazyDamageMet = 0;
  lazyList(owner, kind);
  const std::uint32_t e = lazyDamageMet;
  lazyDamageMet = met ? met : e;
  return e;
}

// The entries of a list the source holds get the pointers from the objects
// they name when everything is built (loadAll sets them for every entry the
// list then holds); those of a list made since, now.
bool Store::keyedLater(std::uint64_t owner, std::uint16_t kind) const {
  return lazy_ && lazy_->source->hasKeyList(owner, kind);
}

// ---- objects ---------------------------------------------------------------


std::uint16_t Store::deletedKind(std::uint64_t id) const {
  if (const Object* o = objects_.get(id)) return o->alive ? 0 : o->kind;
  auto it = freedKinds_.find(id);
  return it == freedKinds_.end() ? 0 : it->second;
}

std::uint32_t Store::create(std::uint16_t t, std::uint16_t kind, std::uint32_t size, std::uint64_t owner,
                            std::uint64_t* id) {
  if (std::uint32_t e = checkWrite(t)) return e;
  if (!id || size < 2) return TMS_BAD_ARGUMENT;
  if (std::uint32_t e = lazyNeed(owner)) return e;
  if (owner && !find(owner)) return RES_NOT_FOUND;
  // Ids are never reused, not even after an abort. While the store builds
  // its parts on first use, the next id lies past every id of its source (the
  // open set it so), as after an eager load; the page the id falls in, when
  // the source holds it, is built first, so that the slot is known free and
  // no page is ever built around an object made.
  if (std::uint32_t e = lazyNeed(nextId_)) return e;
  Object* o = objects_.insert(nextId_);
  if (!o) return TMS_DB_DAMAGED;  // the source holds the id it said comes next
  ++nextId_;
  if (lazy_) ++lazyMade_;
  o->kind = kind;
  o->owner = owner;
  ownedNote(owner, o->id);
  o->record.assign(size, 0);
  noteHolding(o);
  std::memcpy(o->record.data(), &kind, sizeof kind);
  *id = o->id;
  byKind_[kind].insert(o->id);
  ++liveCount_;
  countAdjust(owner, kind, 1);
  tx_[t].snapshotted.insert(*id);  // a new record needs no snapshot
  mark(*id);
  record(t, UndoCreate{*id});
  return 0;
}

// What a deletion while lazy changes, built before it changes anything: the
// object's page; the pages of the parent and neighbours of each place it
// holds, of every child of its own lists and of the other end of each of
// its inverse directions; the key lists that name it (the source tells
// which) and those it owns, with its alteration flags and those kept under
// it. A source that cannot tell which lists name it has every part built
// (the store is then no longer lazy). 0, or the error id of a part that
// could not be built (nothing changed).
std::uint32_t Store::lazyDestroyNeeds(std::uint64_t id, std::vector<PairKey>* naming,
                                      std::vector<std::uint16_t>* owned) {
  if (std::uint32_t e = lazyNeed(id)) return e;
  const Object* o = find(id);
  if (!o) return 0;
  LazyState& z = *lazy_;
  std::vector<std::pair<std::uint16_t, std::uint64_t>> lists;
  bool known = false;
  if (std::uint32_t e = z.source->listsNaming(id, &lists, &known)) return e;
  if (!known) return loadAll();
  std::vector<std::uint64_t> touched;
  std::vector<std::pair<std::uint16_t, ListHead>> heads;
  auto place = [&](const LinkNode& n) { touched.insert(touched.end(), {n.parent, n.prev, n.next}); };
  if (o->childOf.parent) place(o->childOf);
  if (o->parentOf.count) heads.emplace_back(o->parentLink, o->parentOf);
  if (const ObjectExtra* x = o->extra()) {
    for (const ChildSlot& c : x->moreChildOf) place(c.node);
    for (const HeadSlot& h : x->moreParentOf) heads.emplace_back(h.link, h.head);
    for (std::uint16_t kind : x->inverseKinds) touched.push_back(inverse(kind, id));
  }
  for (std::uint64_t x : touched)
    if (std::uint32_t e = lazyNeed(x)) return e;
  // Each child of its lists, in turn (the next one is known once its page
  // is); a chain that does not end at the list's last after its count is
  // damage (the pairs' checks leave that to the whole).
  for (const auto& [link, h] : heads) {
    std::uint64_t c = h.first;
    for (std::uint32_t k = 0; k < h.count && c; ++k) {
      if (std::uint32_t e = lazyNeed(c)) return e;
      const LinkNode* n = node(link, c);
      if (!n || n->parent != id) return TMS_DB_DAMAGED;
      if (!n->next && (k + 1 != h.count || c != h.last)) return TMS_DB_DAMAGED;
      c = n->next;
    }
    if (c) return TMS_DB_DAMAGED;
  }
  // The lists naming it: the source's, and those that got an entry naming
  // it since (which point at nothing yet); a flags' row read alone.
  for (const auto& [kind, owner] : lists) naming->push_back({kind, owner});
  for (auto [at, end] = z.namedSince.equal_range(id); at != end; ++at) naming->push_back(at->second);
  std::sort(naming->begin(), naming->end(), [](const PairKey& a, const PairKey& b) {
    return a.a != b.a ? a.a < b.a : a.b < b.b;
  });
  naming->erase(std::unique(naming->begin(), naming->end()), naming->end());
  for (const PairKey& k : *naming) {
    const auto kind = static_cast<std::uint16_t>(k.a);
    if (std::uint32_t e = kind == kFlagsKind ? flagNeed(k.b, id) : lazyNeedList(k.b, kind)) return e;
  }
  // The source's lists it owns (those made since are among its extras).
  z.source->listKindsOf(id, owned);
  for (std::uint16_t kind : *owned)
    if (std::uint32_t e = kind == kFlagsKind ? flagsNeed(id) : lazyNeedList(id, kind)) return e;
  return 0;
}

std::uint32_t Store::destroy(std::uint16_t t, std::uint64_t id) {
  if (std::uint32_t e = checkWrite(t)) return e;
  // A deletion takes out every key entry naming the object, and those may
  // lie in any key list (the objects point at the entries of the source's
  // lists only once everything is built): while lazy it builds what the
  // source says names the object, with everything else it changes.
  std::vector<PairKey> naming;
  std::vector<std::uint16_t> owned;
  if (lazy_)
    if (std::uint32_t e = lazyDestroyNeeds(id, &naming, &owned)) return e;
  Object* o = find(id);
  if (!o) return RES_NOT_FOUND;
  // Detach everything the object takes part in, each change journaled.
  while (o->hasChildOf()) linkRemove(t, o->lastChildLink(), id, nullptr);
  while (o->hasParentOf()) {
    std::uint16_t link = o->lastParentLink();
    while (const ListHead* h = head(link, id)) linkRemove(t, link, h->first, nullptr);
  }
  while (o->extra() && !o->extra()->inverseKinds.empty()) inverseRemove(t, o->extra()->inverseKinds.back(), id);
  while (o->hasKeyed()) {
    const KeyEntry* e = o->lastKeyed();
    keyRemove(t, e->list()->owner(), e->list()->kind(), std::string(e->key()), id);
  }
  if (lazy_) {
    // The entries of the source's lists, which point at no object yet: those
    // naming it, then every one of the lists it owns.
    std::vector<std::string> texts;
    for (const PairKey& k : naming) {
      const auto kind = static_cast<std::uint16_t>(k.a);
      const KeyList* list = kind == kFlagsKind ? nullptr : keys_.find(kind, k.b);
      if (!list) continue;
      texts.clear();
      for (const KeyEntry& e : *list)
        if (e.id() == id) texts.emplace_back(e.key());
      for (const std::string& text : texts) keyRemove(t, k.b, kind, text, id);
    }
    for (std::uint16_t kind : owned) {
      if (kind == kFlagsKind) continue;
      for (const KeyList* list = keys_.find(kind, id); list && !list->empty(); list = keys_.find(kind, id)) {
        const KeyEntry& first = *list->begin();
        keyRemove(t, id, kind, std::string(first.key()), first.id());
      }
    }
  }
  while (o->extra() && !o->extra()->ownedKeyKinds.empty()) {
    std::uint16_t kind = o->extra()->ownedKeyKinds.back();
    const KeyEntry& first = *keys(id, kind)->begin();
    keyRemove(t, id, kind, std::string(first.key()), first.id());
  }
  flagsDrop(t, id);
  o->alive = false;
  byKind_[o->kind].erase(id);
  --liveCount_;
  if (lazy_) --lazyMade_;
  countSubtree(id, o->owner, -1);
  tx_[root(t)].dead.push_back(id);
  mark(id);
  record(t, UndoDelete{id});
  return 0;
}

std::uint8_t* Store::openForWrite(std::uint16_t t, Object& o) {
  const std::uint64_t before = generation_;
  markBytes(o.id);  // the caller writes through the address it gets
  if (tx_[t].snapshotted.insert(o.id)) record(t, UndoRecord{o.id, o.record.clone()});
  noteRecordWrites(o.kind, before);
  return o.record.data();
}

std::uint32_t Store::setOwner(std::uint16_t t, std::uint64_t id, std::uint64_t owner) {
  if (std::uint32_t e = checkWrite(t)) return e;
  if (std::uint32_t e = lazyNeed(id)) return e;
  Object* o = find(id);
  if (!o) return RES_NOT_FOUND;
  // An object cannot contain itself: the new owner's chain, each step built
  // (a chain cut by a part that cannot be built is no answer).
  for (std::uint64_t up = owner; up;) {
    if (std::uint32_t e = lazyNeed(up)) return e;
    const Object* u = find(up);
    if (!u) {
      if (up == owner) return RES_NOT_FOUND;
      break;
    }
    if (u->id == id) return TMS_BAD_ARGUMENT;
    up = u->owner;
  }
  record(t, UndoOwner{id, o->owner});
  countSubtree(id, o->owner, -1);
  o->owner = owner;
  ownedNote(owner, id);
  countSubtree(id, owner, 1);
  return 0;
}

// ---- counts below objects -------------------------------------------------------

void Store::countAdjust(std::uint64_t from, std::uint16_t kind, std::int64_t delta) {
  if (countsStale_ || delta == 0) return;
  for (std::uint64_t a = from; a;) {
    const Object* o = objects_.get(a);
    if (!o) return;
    below_.add(a, kind, delta);
    if (!o->alive) return;  // the subtree of a dead object reaches no further
    a = o->owner;
  }
}

// Adds (sign 1) or takes away (-1) a live object and what lies below it from
// the counts of the chain that starts at from.
void Store::countSubtree(std::uint64_t id, std::uint64_t from, int sign) {
  if (countsStale_) return;
  const Object* o = objects_.get(id);
  if (!o) return;
  countAdjust(from, o->kind, sign);
  std::vector<std::pair<std::uint16_t, std::int64_t>> kinds;
  below_.of(id, &kinds);
  for (auto [kind, n] : kinds) countAdjust(from, kind, sign * n);
}

std::uint64_t Store::firstKept(std::uint64_t owner, std::uint64_t after) {
  auto it = owned_.find(owner);
  if (it == owned_.end()) return 0;
  OwnedIds& ids = it->second;
  std::uint64_t found = 0;
  for (std::size_t i = ids.upperBound(after); i < ids.size(); ++i) {
    if (ids.hole(i)) continue;
    const Object* o = objects_.get(ids.at(i));
    if (o && o->alive && o->owner == owner) {
      found = ids.at(i);
      break;
    }
    // Moved away or gone for good: no longer a candidate. A dead object that
    // an undo may bring back stays listed.
    if (!o || o->owner != owner) ids.eraseAt(i);
  }
  ids.compact();
  return found;
}

std::uint64_t Store::keptAfter(std::uint64_t container, std::uint64_t after) {
  if (ensureAll()) return 0;  // lazyDamageMet holds why
  if (ownedStale_) {
    owned_.clear();
    ownedStale_ = false;
    for (const auto& [kind, ids] : byKind_)
      for (std::uint64_t id : ids)
        if (const Object* o = objects_.get(id); o && o->owner) owned_[o->owner].append(id);
    for (auto& [owner, ids] : owned_) ids.sort();
  }
  auto nested = [](const Object* o) {
    return o->kind == OK_PROJECT || o->kind == OK_CPU || o->kind == OK_PROGRAM;
  };
  if (after == 0) return firstKept(container, 0);
  const Object* o = find(after);
  if (!o) return 0;  // the object last delivered is gone: the walk ends
  // Down into what the object keeps, unless it is a container of its own.
  if (!nested(o))
    if (std::uint64_t first = firstKept(after, 0)) return first;
  // Else the next object of the same owner, or of an owner further up.
  for (std::uint64_t at = after; at && at != container;) {
    const Object* here = find(at);
    if (!here) return 0;
    if (std::uint64_t next = firstKept(here->owner, at)) return next;
    at = here->owner;
  }
  return 0;
}

void Store::countsRebuild() {
  below_.clear();
  countsStale_ = false;
  for (const auto& [kind, ids] : byKind_)
    for (std::uint64_t id : ids)
      if (const Object* o = objects_.get(id)) countAdjust(o->owner, kind, 1);
  // A dead object with live objects below it keeps their counts.
  // (Those objects reach it through countAdjust, which stops there.)
}

std::uint32_t Store::countBelow(std::uint64_t container, std::uint16_t kind) {
  if (ensureAll()) return 0;  // lazyDamageMet holds why
  if (container == 0) {
    const IdBits* ids = ofKind(kind);
    return ids ? static_cast<std::uint32_t>(ids->size()) : 0;
  }
  if (countsStale_) countsRebuild();
  std::int64_t n = below_.get(container, kind);
  return n < 0 ? 0 : static_cast<std::uint32_t>(n);
}

// ---- links -------------------------------------------------------------------

void Store::linkRaw(std::uint16_t link, std::uint64_t child, std::uint64_t after, std::uint64_t parent) {
  Object* p = objects_.get(parent);
  Object* c = objects_.get(child);
  ListHead* hp = p->head(link);
  ListHead& h = hp ? *hp : p->addHead(link);
  LinkNode n{parent, 0, 0};
  if (after == 0) {  // append
    n.prev = h.last;
  } else if (after == parent) {  // first
    n.next = h.first;
  } else {
    n.prev = after;
    n.next = objects_.get(after)->node(link)->next;
  }
  if (n.prev) objects_.get(n.prev)->node(link)->next = child;
  else h.first = child;
  if (n.next) objects_.get(n.next)->node(link)->prev = child;
  else h.last = child;
  ++h.count;
  c->addNode(link) = n;
  noteHolding(p);
  noteHolding(c);
  mark(child);
}

void Store::unlinkRaw(std::uint16_t link, std::uint64_t child) {
  Object* c = objects_.get(child);
  LinkNode* at = c->node(link);
  LinkNode n = *at;
  c->dropNode(at);
  Object* p = objects_.get(n.parent);
  ListHead& h = *p->head(link);
  if (n.prev) objects_.get(n.prev)->node(link)->next = n.next;
  else h.first = n.next;
  if (n.next) objects_.get(n.next)->node(link)->prev = n.prev;
  else h.last = n.prev;
  if (--h.count == 0) p->dropHead(&h);
  mark(child);
}

std::uint32_t Store::linkInsert(std::uint16_t t, std::uint16_t link, std::uint64_t child, std::uint64_t after,
                                std::uint64_t parent) {
  if (std::uint32_t e = checkWrite(t)) return e;
  for (std::uint64_t x : {child, parent})
    if (std::uint32_t e = lazyNeed(x)) return e;
  if (!find(child) || !find(parent)) return RES_NOT_FOUND;
  if (child == parent) return TMS_BAD_ARGUMENT;
  if (node(link, child)) return TMS_EXISTS;
  if (after && after != parent) {
    if (std::uint32_t e = lazyNeed(after)) return e;
    const LinkNode* a = node(link, after);
    if (!a || a->parent != parent) return TMS_BAD_ARGUMENT;
  }
  if (lazy_) {
    // The children the new one goes between get new neighbours: built first.
    const ListHead* h = head(link, parent);
    const std::uint64_t prev = after == 0 ? (h ? h->last : 0) : after == parent ? 0 : after;
    const std::uint64_t next = after == 0 ? 0 : after == parent ? (h ? h->first : 0) : node(link, after)->next;
    for (std::uint64_t x : {prev, next})
      if (std::uint32_t e = lazyNeed(x)) return e;
  }
  linkRaw(link, child, after, parent);
  record(t, UndoLinkInsert{link, child});
  return 0;
}

std::uint32_t Store::linkRemove(std::uint16_t t, std::uint16_t link, std::uint64_t child,
                                std::uint64_t* oldParent) {
  if (std::uint32_t e = checkWrite(t)) return e;
  if (std::uint32_t e = lazyNeed(child)) return e;
  const LinkNode* n = node(link, child);
  if (!n) return TMS_NO_PARENT;
  if (lazy_) {
    // Its parent and neighbours are changed with it: built first.
    const LinkNode at = *n;
    for (std::uint64_t x : {at.parent, at.prev, at.next})
      if (std::uint32_t e = lazyNeed(x)) return e;
    n = node(link, child);
  }
  UndoLinkRemove u{link, child, n->parent, n->prev};
  if (oldParent) *oldParent = n->parent;
  unlinkRaw(link, child);
  record(t, u);
  return 0;
}

// ---- inverse links ---------------------------------------------------------------

std::uint64_t Store::inverse(std::uint16_t kind, std::uint64_t id) const {
  const std::uint64_t other = inverse_.find(kind, id);
  return other || !lazy_ ? other : lazyInverse(kind, id);
}

std::uint32_t Store::inverseSet(std::uint16_t t, std::uint16_t kind, std::uint64_t a, std::uint64_t b) {
  if (std::uint32_t e = checkWrite(t)) return e;
  for (std::uint64_t x : {a, b})
    if (std::uint32_t e = lazyNeed(x)) return e;
  Object* oa = find(a);
  Object* ob = find(b);
  if (!oa || !ob) return RES_NOT_FOUND;
  if (a == b) return TMS_BAD_ARGUMENT;
  if (inverse(kind, a) || inverse(kind, b)) return TMS_EXISTS;
  inverse_.set(kind, a, b);
  inverse_.set(kind, b, a);
  addOnce(oa->more().inverseKinds, kind);
  addOnce(ob->more().inverseKinds, kind);
  noteHolding(oa);
  noteHolding(ob);
  record(t, UndoInverseSet{kind, a, b});
  return 0;
}

std::uint32_t Store::inverseRemove(std::uint16_t t, std::uint16_t kind, std::uint64_t id) {
  if (std::uint32_t e = checkWrite(t)) return e;
  if (std::uint32_t e = lazyNeed(id)) return e;
  std::uint64_t other = inverse(kind, id);
  if (!other) return TMS_INVERSE_NONE;
  // The other end loses its direction too: built first, so that building
  // it later cannot bring the direction back.
  if (std::uint32_t e = lazyNeed(other)) return e;
  inverse_.erase(kind, id);
  inverse_.erase(kind, other);
  for (std::uint64_t x : {id, other})
    if (Object* o = find(x)) removeOne(o->more().inverseKinds, kind);
  record(t, UndoInverseRemove{kind, id, other});
  return 0;
}

// ---- keys ------------------------------------------------------------------------

const KeyList* Store::keys(std::uint64_t owner, std::uint16_t kind) const {
  if (!mayOwnKeys(owner)) return nullptr;
  const KeyList* list = keys_.find(kind, owner);
  if (!list && lazy_) list = lazyList(owner, kind);
  return list && !list->empty() ? list : nullptr;
}

std::uint64_t Store::keyHashOf(std::uint64_t owner, std::uint16_t kind, std::string_view key) {
  return mix64(std::hash<std::string_view>{}(key) ^ mix64(owner * 0x10001ull + kind + 0x9E3779B97F4A7C15ull));
}

void Store::keyHashAdd(const KeyEntry& entry) {
  const KeyList& list = *entry.list();
  if (!keyHashed_[list.kind()]) return;
  keyHash_.insert({reinterpret_cast<std::uint64_t>(&entry), keyHashOf(list.owner(), list.kind(), entry.key())});
}

void Store::keyHashRemove(const KeyEntry& entry) {
  const KeyList& list = *entry.list();
  if (!keyHashed_[list.kind()]) return;
  std::uint64_t at = reinterpret_cast<std::uint64_t>(&entry);
  std::uint64_t hash = keyHashOf(list.owner(), list.kind(), entry.key());
  if (KeySlot* s = keyHash_.find(hash, [at](const KeySlot& k) { return k.id == at; })) keyHash_.erase(s);
}

const KeyEntry* Store::keyFirst(std::uint64_t owner, std::uint16_t kind, std::string_view key) {
  if (lazy_) {
    // Only the owner's list is built, and the entry found by a search in it:
    // no list of the kind is hashed while the others are not built.
    const KeyList* list = keys(owner, kind);
    if (!list) return nullptr;
    auto it = list->lower_bound(key, 0);
    return it != list->end() && it->key() == key ? &*it : nullptr;
  }
  if (!keyHashed_[kind]) {
    // The kind's first exact look-up: its entries are hashed from now on.
    keyHashed_[kind] = true;
    keys_.forEach([&](const KeyList& list) {
      if (list.kind() == kind)
        for (const KeyEntry& entry : list) keyHashAdd(entry);
    });
  }
  if (!mayOwnKeys(owner)) return nullptr;
  const KeyList* list = keys_.find(kind, owner);
  if (!list) return nullptr;
  std::uint64_t hash = keyHashOf(owner, kind, key);
  const KeyEntry* first = nullptr;
  keyHash_.probe(hash, [&](const KeySlot& s) {
    if (s.hash != hash) return;
    const auto* e = reinterpret_cast<const KeyEntry*>(s.id);
    if (e->list() == list && e->key() == key && (!first || e->id() < first->id())) first = e;
  });
  return first;
}

const KeyEntry* Store::keyInsert(std::uint64_t owner, std::uint16_t kind, std::string_view key, std::uint64_t id,
                                 const KeyData& data) {
  if (owner < kKeyOwnerBound) keyOwners_.insert(owner);
  KeyList& list = keys_.make(kind, owner);
  const KeyEntry* e = list.insert(key, id, data);
  if (!e) return nullptr;
  noteList(list);
  keyHashAdd(*e);
  if (Object* o = find(owner)) {
    addOnce(o->more().ownedKeyKinds, kind);
    noteHolding(o);
  }
  if (!keyedLater(owner, kind)) {
    if (Object* o = find(id)) {
      o->addKeyed(e);
      noteHolding(o);
    }
  } else {
    lazy_->namedSince.emplace(id, PairKey{kind, owner});
  }
  return e;
}

void Store::keyErase(KeyList& list, const KeyEntry* entry) {
  const std::uint64_t owner = list.owner();
  const std::uint16_t kind = list.kind();
  const bool later = keyedLater(owner, kind);
  if (!later)
    if (Object* o = find(entry->id())) o->dropKeyed(entry);
  keyHashRemove(*entry);
  list.erase(entry);
  noteList(list);
  if (list.empty()) {
    // A list of the source stays while the store builds on first use, empty,
    // so that it is not built again from the source (keys() answers none).
    if (!later) keys_.erase(&list);
    if (Object* o = find(owner)) removeOne(o->more().ownedKeyKinds, kind);
  }
}

std::uint32_t Store::keyAdd(std::uint16_t t, std::uint64_t owner, std::uint16_t kind, const std::string& key,
                            std::uint64_t id) {
  if (std::uint32_t e = checkWrite(t)) return e;
  for (std::uint64_t x : {owner, id})
    if (std::uint32_t e = lazyNeed(x)) return e;
  if (!find(owner) || !find(id)) return RES_NOT_FOUND;
  if (key.size() > 64) return TMS_KEY_TOO_LONG;
  if (std::uint32_t e = lazyNeedList(owner, kind)) return e;
  if (!keyInsert(owner, kind, key, id, KeyData{})) return TMS_EXISTS;
  record(t, UndoKeyAdd{owner, kind, key, id});
  return 0;
}

std::uint32_t Store::keyRemove(std::uint16_t t, std::uint64_t owner, std::uint16_t kind, const std::string& key,
                               std::uint64_t id) {
  if (std::uint32_t e = checkWrite(t)) return e;
  if (std::uint32_t e = lazyNeedList(owner, kind)) return e;
  KeyList* list = keys_.find(kind, owner);
  if (!list) return TMS_KEY_NOT_FOUND;
  const KeyEntry* entry = list->entry(key, id);
  if (!entry) return TMS_KEY_NOT_FOUND;
  UndoKeyRemove u{owner, kind, key, id, entry->data()};
  keyErase(*list, entry);
  record(t, std::move(u));
  return 0;
}

std::uint32_t Store::keySetData(std::uint16_t t, std::uint64_t owner, std::uint16_t kind, const std::string& key,
                                std::uint64_t id, const KeyData& data) {
  if (std::uint32_t e = checkWrite(t)) return e;
  if (std::uint32_t e = lazyNeedList(owner, kind)) return e;
  KeyList* list = keys_.find(kind, owner);
  if (!list) return TMS_KEY_NOT_FOUND;
  const KeyEntry* entry = list->entry(key, id);
  if (!entry) return TMS_KEY_NOT_FOUND;
  record(t, UndoKeyData{owner, kind, key, id, entry->data()});
  list->setData(entry, data);
  noteList(*list);
  return 0;
}

// ---- undo ------------------------------------------------------------------------

void Store::undoOne(Undo& u, bool keep) {
  const std::uint64_t before = generation_;
  const auto* bytes = std::get_if<UndoRecord>(&u);
  ++generation_;
  if (shapes(u)) ++shape_;
  std::visit(
      [this, keep](auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, UndoRecord>) {
          markBytes(x.id);
          Object& o = *objects_.get(x.id);
          if (o.record.size() == x.bytes.size()) std::memcpy(o.record.data(), x.bytes.data(), x.bytes.size());
          else o.record.assignFrom(x.bytes);  // a resize is undone
          noteHolding(&o);
        } else if constexpr (std::is_same_v<T, UndoCreate>) {
          mark(x.id);
          Object* o = objects_.get(x.id);
          if (o->alive) {
            byKind_[o->kind].erase(x.id);
            --liveCount_;
            if (lazy_) --lazyMade_;
            countSubtree(x.id, o->owner, -1);
          }
          if (keep) o->alive = false;
          else {
            below_.erase(x.id);
            ownedForget(o->owner, x.id);
            objects_.erase(x.id);
          }
        } else if constexpr (std::is_same_v<T, UndoDelete>) {
          mark(x.id);
          Object& o = *objects_.get(x.id);
          o.alive = true;
          ownedNote(o.owner, x.id);
          byKind_[o.kind].insert(x.id);
          ++liveCount_;
          if (lazy_) ++lazyMade_;
          countSubtree(x.id, o.owner, 1);
        } else if constexpr (std::is_same_v<T, UndoOwner>) {
          Object* o = objects_.get(x.id);
          if (o->alive) countSubtree(x.id, o->owner, -1);
          o->owner = x.owner;
          ownedNote(x.owner, x.id);
          if (o->alive) countSubtree(x.id, x.owner, 1);
        } else if constexpr (std::is_same_v<T, UndoLinkInsert>) {
          unlinkRaw(x.link, x.child);
        } else if constexpr (std::is_same_v<T, UndoLinkRemove>) {
          linkRaw(x.link, x.child, x.prev ? x.prev : x.parent, x.parent);
        } else if constexpr (std::is_same_v<T, UndoInverseSet>) {
          inverse_.erase(x.kind, x.a);
          inverse_.erase(x.kind, x.b);
          for (std::uint64_t id : {x.a, x.b})
            if (Object* o = find(id)) removeOne(o->more().inverseKinds, x.kind);
        } else if constexpr (std::is_same_v<T, UndoInverseRemove>) {
          inverse_.set(x.kind, x.a, x.b);
          inverse_.set(x.kind, x.b, x.a);
          for (std::uint64_t id : {x.a, x.b})
            if (Object* o = find(id)) {
              addOnce(o->more().inverseKinds, x.kind);
              noteHolding(o);
            }
        } else if constexpr (std::is_same_v<T, UndoKeyAdd>) {
          KeyList& list = *keys_.find(x->kind, x->owner);
          keyErase(list, list.entry(x->key, x->id));
        } else if constexpr (std::is_same_v<T, UndoKeyRemove>) {
          keyInsert(x->owner, x->kind, x->key, x->id, x->data);
        } else {
          static_assert(std::is_same_v<T, UndoKeyData>);
          KeyList& list = *keys_.find(x->kind, x->owner);
          list.setData(list.entry(x->key, x->id), x->data);
          noteList(list);
        }
      },
      u);
  if (bytes) noteRecordWrites(objects_.get(bytes->id)->kind, before);
}

// ---- field indexes -------------------------------------------------------------

int Store::fieldIndex(const FieldIndexDef& def) {
  for (std::size_t i = 0; i < fieldDefs_.size(); ++i) {
    const FieldIndexDef& s = fieldDefs_[i];
    if (s.kind == def.kind && s.link == def.link && s.offset == def.offset && s.width == def.width &&
        s.minSize == def.minSize && s.emptyToo == def.emptyToo && s.flagOffset == def.flagOffset)
      return static_cast<int>(i);
  }
  fieldDefs_.push_back(def);
  return static_cast<int>(fieldDefs_.size() - 1);
}

bool Store::fieldIndexKeep(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= fieldDefs_.size()) return false;
  const FieldIndexDef& def = fieldDefs_[static_cast<std::size_t>(index)];
  if (def.width > 255) return false;
  for (const FieldIndexDef& k : keptDefs_)
    if (k.kind == def.kind && k.link == def.link && k.offset == def.offset && k.width == def.width &&
        k.minSize == def.minSize && k.emptyToo == def.emptyToo && k.flagOffset == def.flagOffset)
      return true;
  keptDefs_.push_back(def);
  return true;
}

bool Store::fieldText(const FieldIndexDef& def, std::uint64_t id, std::uint64_t* parent, std::string_view* text,
                      std::uint8_t* flag) const {
  const Object* o = find(id);
  if (!o || o->kind != def.kind || o->record.size() < def.minSize ||
      o->record.size() < std::size_t{def.offset} + def.width ||
      (def.flagOffset != FieldIndexDef::kNoFlag && o->record.size() <= def.flagOffset))
    return false;
  const LinkNode* n = node(def.link, id);
  if (!n) return false;
  const char* at = reinterpret_cast<const char*>(o->record.data()) + def.offset;
  std::size_t length = strnlen(at, def.width);
  if (length == 0 && !def.emptyToo) return false;
  *parent = n->parent;
  *text = std::string_view(at, length);
  *flag = def.flagOffset == FieldIndexDef::kNoFlag ? 0 : static_cast<std::uint8_t>(o->record.data()[def.flagOffset]);
  return true;
}

std::uint32_t Store::fieldHash(std::uint64_t parent, std::string_view text) {
  return static_cast<std::uint32_t>(mix64(std::hash<std::string_view>{}(text) ^ mix64(parent + 0x9E3779B97F4A7C15ull)));
}

void Store::FieldIndexData::add(std::uint64_t id, std::uint32_t hash, std::uint64_t parent, std::string_view text,
                                std::uint8_t flag) {
  const bool hasText = !text.empty();
  if (hasText) ++filled[parent];
  KeySlot key;
  key.id = id;
  key.parent = parent;
  key.hash = hash;
  key.setHead(text);
  key.flag = flag;
  byKey.insert(key);
  keyOf.insert({id, hash, hasText ? 1u : 0u});
}

void Store::FieldIndexData::remove(IdSlot* at) {
  KeySlot* key = keySlotOf(*at);
  if (at->filled) {
    auto f = filled.find(key->parent);
    if (--f->second == 0) filled.erase(f);
  }
  byKey.erase(key);
  keyOf.erase(at);
}

void Store::refreshIndexes() {
  for (std::size_t i = 0; i < fieldData_.size(); ++i) {
    FieldIndexData& d = fieldData_[i];
    if (!d.built) continue;
    const FieldIndexDef& def = fieldDefs_[i];
    for (std::uint64_t id : markedOrder_) {
      std::uint64_t parent = 0;
      std::string_view text;
      std::uint8_t flag = 0;
      bool want = fieldText(def, id, &parent, &text, &flag);
      // A partial index files no object under a parent it does not hold (it
      // files that parent's children whole when first asked for it).
      if (want && d.partial && !d.parents.count(parent)) want = false;
      std::uint32_t hash = want ? fieldHash(parent, text) : 0;
      if (FieldIndexData::IdSlot* old = d.entryOf(id)) {
        // Unchanged: it keeps its place among the ids of its key, and takes
        // the record's flag byte. (A longer text whose tail changed under the
        // same hash may keep it too: its look-ups read the record.)
        if (want && old->hash == hash && (old->filled != 0) == !text.empty()) {
          FieldIndexData::KeySlot* key = d.keySlotOf(*old);
          if (key->holds(parent, text)) {
            key->flag = flag;
            continue;
          }
        }
        d.remove(old);
      }
      if (want) d.add(id, hash, parent, text, flag);
    }
  }
  marked_.clear();
  markedOrder_.clear();
}

bool Store::fieldAddParent(const FieldIndexDef& def, FieldIndexData& d, std::uint64_t parent) {
  // The parent's list over the index's link, read as any read does: each
  // page is built on first touch, and a page that cannot be built leaves its
  // error in lazyDamageMet (this walk's own, kept apart from earlier ones).
  const std::uint32_t met = lazyDamageMet;
  lazyDamageMet = 0;
  std::vector<std::uint64_t> ids;
  if (const ListHead* h = parent ? head(def.link, parent) : nullptr) {  // no object has id 0
    std::uint64_t c = h->first;
    for (std::uint32_t steps = 0; c && steps < h->count; ++steps) {
      const LinkNode* n = node(def.link, c);
      if (!n) break;
      if (n->parent == parent) ids.push_back(c);
      c = n->next;
    }
  }
  const std::uint32_t e = lazyDamageMet;
  lazyDamageMet = met ? met : e;
  if (e) return false;
  // Filed in id order, as the whole build files them.
  std::sort(ids.begin(), ids.end());
  for (std::uint64_t id : ids) {
    std::uint64_t p = 0;
    std::string_view text;
    std::uint8_t flag = 0;
    if (fieldText(def, id, &p, &text, &flag) && p == parent) d.add(id, fieldHash(p, text), p, text, flag);
  }
  d.parents.insert(parent);
  return true;
}

int Store::fieldAddNamed(const FieldIndexDef& def, FieldIndexData& d, std::uint64_t parent) {
  LazyState& z = *lazy_;
  auto built = [&z](std::uint64_t p) { return p >= z.pages.size() || z.pages[p] != kUnbuilt; };
  NameRows rows;
  bool held = false;
  if (std::uint32_t e = z.source->nameRows(def, parent, built, &rows, &held)) {
    if (!lazyDamageMet) lazyDamageMet = e;
    return -1;
  }
  if (!held) return 0;
  // The objects judged from themselves: those the source names, those of
  // built pages (a change builds what it touches first, so every object
  // changed while lazy is among them or in lazyTouched_), those changed
  // while lazy (the children moved under parent among them).
  std::vector<std::uint64_t> judge = rows.recheck;
  IdSet stale;
  for (std::uint64_t id : rows.recheck) stale.insert(id);
  struct Filed {
    std::uint64_t id;
    std::string text;
    std::uint8_t flag;
  };
  std::vector<Filed> filed;
  for (const NameRow& r : rows.rows) {
    if (built(r.id >> kLazyPageBits)) judge.push_back(r.id);
    else if (r.keyed && !stale.contains(r.id))
      filed.push_back({r.id, std::string(rows.texts.data() + r.textAt, r.textSize), r.flag});
  }
  judge.insert(judge.end(), lazyTouchedOrder_.begin(), lazyTouchedOrder_.end());
  std::sort(judge.begin(), judge.end());
  judge.erase(std::unique(judge.begin(), judge.end()), judge.end());
  const std::uint32_t met = lazyDamageMet;
  lazyDamageMet = 0;
  for (std::uint64_t id : judge) {
    std::uint64_t p = 0;
    std::string_view text;
    std::uint8_t flag = 0;
    if (fieldText(def, id, &p, &text, &flag) && p == parent) filed.push_back({id, std::string(text), flag});
    if (lazyDamageMet) break;
  }
  const std::uint32_t e = lazyDamageMet;
  lazyDamageMet = met ? met : e;
  if (e) return -1;
  // Filed in id order, as the whole build files them.
  std::sort(filed.begin(), filed.end(), [](const Filed& a, const Filed& b) { return a.id < b.id; });
  for (const Filed& f : filed) d.add(f.id, fieldHash(parent, f.text), parent, f.text, f.flag);
  d.parents.insert(parent);
  return 1;
}

Store::FieldIndexData* Store::fieldData(int index, std::uint64_t parent) {
  if (index < 0 || static_cast<std::size_t>(index) >= fieldDefs_.size()) return nullptr;
  if (fieldData_.size() < fieldDefs_.size()) fieldData_.resize(fieldDefs_.size());
  FieldIndexData& d = fieldData_[static_cast<std::size_t>(index)];
  const FieldIndexDef& def = fieldDefs_[static_cast<std::size_t>(index)];
  if (lazy_) {
    // Only the parent's children: the marked objects are brought up to date
    // first, so the children filed now are read as they are.
    if (!markedOrder_.empty()) refreshIndexes();
    d.built = true;
    d.partial = true;
    tracking_ = true;
    if (!d.parents.count(parent)) {
      const int named = parent ? fieldAddNamed(def, d, parent) : 0;
      if (named < 0 || (named == 0 && !fieldAddParent(def, d, parent))) return nullptr;
    }
    return &d;
  }
  if (d.partial) d = FieldIndexData{};  // everything is built now: the index is built whole
  if (!d.built) {
    // Built from every object of the kind; from now on changes are marked.
    refreshIndexes();
    if (const auto* ids = ofKind(def.kind))
      for (std::uint64_t id : *ids) {
        std::uint64_t p = 0;
        std::string_view text;
        std::uint8_t flag = 0;
        if (fieldText(def, id, &p, &text, &flag)) d.add(id, fieldHash(p, text), p, text, flag);
      }
    d.built = true;
    tracking_ = true;
  } else if (!markedOrder_.empty()) {
    refreshIndexes();
  }
  return &d;
}

std::size_t Store::fieldFind(int index, std::uint64_t parent, const char* text, std::size_t length,
                             std::uint64_t* first, std::uint8_t* flag) {
  *first = 0;
  if (flag) *flag = 0;
  FieldIndexData* d = fieldData(index, parent);
  if (!d) return 0;
  std::size_t count = 0;
  fieldEach(index, *d, parent, std::string_view(text, length), [&](std::uint64_t id, std::uint8_t f) {
    if (count++ == 0 || id < *first) {
      *first = id;
      if (flag) *flag = f;
    }
  });
  return count;
}

std::size_t Store::fieldFilled(int index, std::uint64_t parent) {
  FieldIndexData* d = fieldData(index, parent);
  if (!d) return 0;
  auto it = d->filled.find(parent);
  return it == d->filled.end() ? 0 : it->second;
}

void Store::fieldList(int index, std::uint64_t parent, const char* text, std::size_t length,
                      std::vector<std::uint64_t>* ids) {
  ids->clear();
  FieldIndexData* d = fieldData(index, parent);
  if (!d) return;
  fieldEach(index, *d, parent, std::string_view(text, length), [&](std::uint64_t id, std::uint8_t) { ids->push_back(id); });
  // The order the ids were filed in follows the index's history (when it was
  // built, which parents a lazy store filed later): id order is the same
  // however the index came to be.
  std::sort(ids->begin(), ids->end());
}

}  // namespace talvex::quassel

// ---- building on first use ------------------------------------------------------

namespace talvex::quassel {

std::uint32_t Store::loadLazily(std::unique_ptr<LazySource> source) {
  if (!source || lazy_ || objects_.size() != 0 || anyOpen() || undoSteps_ != 0) return TMS_BAD_ARGUMENT;
  auto* z = new LazyState;
  z->source = std::move(source);
  z->pages.assign(z->source->pageEnd(), kUnbuilt);
  z->pageWaits.assign(z->pages.size(), LazyState::kNoWait);
  z->pageKept.assign(z->pages.size(), LazyState::kNoWait);
  // Each object built takes the next id past it as a loaded one does, and
  // the open has set the next id past every id of the source: the ids handed
  // out, while lazy or after loadAll, are those an eager load would hand out.
  arenaLoaded_ = true;
  countsStale_ = true;
  ownedStale_ = true;
  lazy_ = z;
  return 0;
}

void Store::setPartChecks(ObjectCheck objects, KeyListCheck keyLists) {
  objectCheck_ = objects;
  keyListCheck_ = keyLists;
}

std::size_t Store::lazyPagesBuilt() const { return lazy_ ? lazy_->pagesBuilt : 0; }
std::size_t Store::lazyListsBuilt() const { return lazy_ ? lazy_->listsBuilt : 0; }
std::size_t Store::lazyObjectCount() const { return lazy_->source->objectCount(); }
bool Store::lazyOwnsKeys(std::uint64_t owner) const { return lazy_->source->ownsKeyLists(owner); }

Store::PartState Store::objectState(std::uint64_t id, const Object** out) const {
  *out = nullptr;
  if (const Object* o = objects_.get(id)) {
    if (!o->alive) return PartState::kNone;
    *out = o;
    return PartState::kBuilt;
  }
  if (!lazy_) return PartState::kNone;
  const LazyState& z = *lazy_;
  const std::uint64_t p = id >> kLazyPageBits;
  if (id == 0 || p >= z.pages.size() || z.pages[p] == kBuilt) return PartState::kNone;
  return z.pages[p] == kFailed ? PartState::kFailed : PartState::kUnbuilt;
}

Store::PartState Store::listState(std::uint64_t owner, std::uint16_t kind, const KeyList** out) const {
  *out = nullptr;
  if (const KeyList* l = keys_.find(kind, owner)) {
    if (l->empty()) return PartState::kNone;
    *out = l;
    return PartState::kBuilt;
  }
  if (!lazy_) return PartState::kNone;
  if (lazy_->listErrors.count({kind, owner})) return PartState::kFailed;
  return lazy_->source->hasKeyList(owner, kind) ? PartState::kUnbuilt : PartState::kNone;
}

void Store::waitForObject(std::uint64_t id, const PartWait& w) const {
  if (lazy_) lazy_->staged.push_back({w, id >> kLazyPageBits, 0, false});
}

void Store::waitForList(std::uint64_t owner, std::uint16_t kind, const PartWait& w) const {
  if (lazy_) lazy_->staged.push_back({w, owner, kind, true});
}

// The waits the parts built since mark noted: run now where the part they
// wait for is built (built inside the same checks), dropped where it failed,
// else chained to it. 0, or the first run's error id (the rest dropped).
std::uint32_t Store::settleWaits(std::size_t mark) {
  LazyState& z = *lazy_;
  while (z.staged.size() > mark) {
    const LazyState::Staged s = z.staged.back();
    z.staged.pop_back();
    std::uint8_t state = kBuilt;
    if (s.list) state = z.listErrors.count({s.kind, s.at}) ? kFailed : keys_.find(s.kind, s.at) ? kBuilt : kUnbuilt;
    else if (s.at < z.pages.size()) state = z.pages[s.at];
    if (state == kFailed) continue;
    if (state == kBuilt) {
      if (std::uint32_t e = s.w.run(*this, s.w)) {
        z.staged.resize(mark);
        return e;
      }
      continue;
    }
    std::uint32_t i = z.freeWaits;
    if (i != LazyState::kNoWait) {
      z.freeWaits = z.waits[i].next;
    } else {
      i = static_cast<std::uint32_t>(z.waits.size());
      z.waits.emplace_back();
    }
    std::uint32_t& head = s.list ? z.listWaits.try_emplace({s.kind, s.at}, LazyState::kNoWait).first->second
                                 : z.pageWaits[s.at];
    z.waits[i] = {s.w, head};
    head = i;
  }
  return 0;
}

// Runs (run) or drops the waits chained from head, freeing their slots; 0 or
// the first run's error id (the later ones are dropped).
std::uint32_t Store::runWaits(std::uint32_t head, bool run) {
  LazyState& z = *lazy_;
  std::uint32_t e = 0;
  for (std::uint32_t i = head; i != LazyState::kNoWait;) {
    const PartWait w = z.waits[i].w;
    const std::uint32_t next = z.waits[i].next;
    z.waits[i].next = z.freeWaits;
    z.freeWaits = i;
    if (run && !e) e = w.run(*this, w);
    i = next;
  }
  return e;
}

Object* Store::lazyMiss(std::uint64_t id) const {
  LazyState& z = *lazy_;
  const std::uint64_t p = id >> kLazyPageBits;
  if (id == 0 || p >= z.pages.size() || z.pages[p] == kBuilt) return nullptr;
  if (z.pages[p] == kFailed) {
    lazyDamageMet = z.pageErrors[p];
    return nullptr;
  }
  if (std::uint32_t e = const_cast<Store*>(this)->buildPage(p)) {
    lazyDamageMet = e;
    return nullptr;
  }
  Object* o = objects_.get(id);
  return o && o->alive ? o : nullptr;
}

std::uint64_t Store::lazyInverse(std::uint16_t kind, std::uint64_t id) const {
  const std::uint64_t p = id >> kLazyPageBits;
  if (p >= lazy_->pages.size() || lazy_->pages[p] == kBuilt) return 0;
  if (!lazyMiss(id)) return 0;
  return inverse_.find(kind, id);
}

std::uint32_t Store::lazyEachKey(std::uint64_t owner, std::uint16_t kind, const KeyPut& put) {
  LazyState& z = *lazy_;
  if (!z.source->hasKeyList(owner, kind)) return 0;
  return z.source->eachKey(owner, kind, put, &z.listRoom);
}

std::uint32_t Store::lazyKeyRow(std::uint64_t owner, std::uint16_t kind, std::string_view key, std::uint64_t id,
                                bool* found, KeyData* data) {
  LazyState& z = *lazy_;
  *found = false;
  if (!z.source->hasKeyList(owner, kind)) return 0;
  return z.source->keyRow(owner, kind, key, id, found, data, &z.listRoom);
}

bool Store::lazyKeyRowReadsList(std::uint64_t owner, std::uint16_t kind) const {
  return lazy_->source->keyRowReadsList(owner, kind);
}

const KeyList* Store::lazyList(std::uint64_t owner, std::uint16_t kind) const {
  LazyState& z = *lazy_;
  if (kind == kFlagsKind) return nullptr;  // the flags' rows go into the flags (flagsNeed), never a list
  if (auto it = z.listErrors.find({kind, owner}); it != z.listErrors.end()) {
    lazyDamageMet = it->second;
    return nullptr;
  }
  if (!z.source->hasKeyList(owner, kind)) return nullptr;
  Store& s = *const_cast<Store*>(this);
  if (std::uint32_t e = s.buildList(owner, kind)) {
    lazyDamageMet = e;
    return nullptr;
  }
  return keys_.find(kind, owner);
}

// A page's rows by themselves: ids in the page, each once; ranges inside the
// page's arrays; one place and one list per link kind, one direction per
// inverse kind; no object its own parent, neighbour or other end. at: the
// page's objects by slot (-1: none), for the pairs' checks.
std::uint32_t Store::checkRows(std::uint64_t p, const PageContents& c, std::vector<std::int32_t>& at) const {
  at.assign(kSlots, -1);
  auto within = [](std::uint64_t from, std::uint64_t count, std::size_t size) {
    return from <= size && count <= size - from;
  };
  for (std::size_t i = 0; i < c.objects.size(); ++i) {
    const PartObject& o = c.objects[i];
    if (o.id == 0 || o.id >> kLazyPageBits != p || at[o.id & (kSlots - 1)] >= 0 || o.recordSize < 2 ||
        !within(o.recordAt, o.recordSize, c.records.size()) || !within(o.childAt, o.childCount, c.children.size()) ||
        !within(o.headAt, o.headCount, c.heads.size()) || !within(o.inverseAt, o.inverseCount, c.inverses.size()))
      return TMS_DB_DAMAGED;
    at[o.id & (kSlots - 1)] = static_cast<std::int32_t>(i);
    for (std::uint32_t a = 0; a < o.childCount; ++a) {
      const PartChild& x = c.children[o.childAt + a];
      if (x.parent == 0 || x.parent == o.id || x.prev == o.id || x.next == o.id) return TMS_DB_DAMAGED;
      for (std::uint32_t b = 0; b < a; ++b)
        if (c.children[o.childAt + b].link == x.link) return TMS_DB_DAMAGED;
    }
    for (std::uint32_t a = 0; a < o.headCount; ++a) {
      const PartHead& x = c.heads[o.headAt + a];
      if (x.count == 0 || x.first == 0 || x.last == 0) return TMS_DB_DAMAGED;
      for (std::uint32_t b = 0; b < a; ++b)
        if (c.heads[o.headAt + b].link == x.link) return TMS_DB_DAMAGED;
    }
    for (std::uint32_t a = 0; a < o.inverseCount; ++a) {
      const PartInverse& x = c.inverses[o.inverseAt + a];
      if (x.other == 0 || x.other == o.id) return TMS_DB_DAMAGED;
      for (std::uint32_t b = 0; b < a; ++b)
        if (c.inverses[o.inverseAt + b].kind == x.kind) return TMS_DB_DAMAGED;
    }
  }
  return 0;
}

// Whether the far end of a pair (to, a built object) says back what the near
// end (from) says of it: relation is a LazyState::Relation, n the near end's
// place (child pairs), link the link or inverse kind.
bool Store::pairHolds(std::uint8_t relation, std::uint64_t from, std::uint64_t to, const LinkNode& n,
                      std::uint16_t link) const {
  const Object* o = objects_.get(to);
  if (!o) return false;
  const LinkNode* x = nullptr;
  switch (relation) {
    case LazyState::kPrevOf:
      return (x = o->node(link)) && x->parent == n.parent && x->next == from;
    case LazyState::kNextOf:
      return (x = o->node(link)) && x->parent == n.parent && x->prev == from;
    case LazyState::kParentOf: {
      const ListHead* h = o->head(link);
      return h && (n.prev || h->first == from) && (n.next || h->last == from);
    }
    case LazyState::kFirstOf:
      return (x = o->node(link)) && x->parent == from && x->prev == 0;
    case LazyState::kLastOf:
      return (x = o->node(link)) && x->parent == from && x->next == 0;
    case LazyState::kPairOf:
      return inverse_.find(link, to) == from;
  }
  return false;
}

// The checks of a page's rows by themselves and of every pair they form
// with the pages built before (or with itself); pairs whose other end lies
// in a page not built yet are noted for that page. Reads nothing but the
// rows and the built pages: no page is built from here.
std::uint32_t Store::checkPage(std::uint64_t p, const PageContents& c) {
  LazyState& z = *lazy_;
  std::vector<std::int32_t> at;  // the page's objects by slot
  if (std::uint32_t e = checkRows(p, c, at)) return e;
  // What the far end of a pair says: read from this page's rows or from a
  // built page (null: it has no such place, list or direction, or is not there).
  auto here = [&](std::uint64_t id) -> const PartObject* {
    const std::int32_t i = at[id & (kSlots - 1)];
    return i < 0 ? nullptr : &c.objects[static_cast<std::size_t>(i)];
  };
  auto holds = [&](const LazyState::Pending& q) {
    if (q.to >> kLazyPageBits != p) return pairHolds(q.relation, q.from, q.to, q.n, q.link);
    const PartObject* o = here(q.to);
    if (!o) return false;
    const PartChild* x = nullptr;
    for (std::uint32_t a = 0; !x && a < o->childCount; ++a)
      if (c.children[o->childAt + a].link == q.link) x = &c.children[o->childAt + a];
    switch (q.relation) {
      case LazyState::kPrevOf:
        return x && x->parent == q.n.parent && x->next == q.from;
      case LazyState::kNextOf:
        return x && x->parent == q.n.parent && x->prev == q.from;
      case LazyState::kParentOf:
        for (std::uint32_t a = 0; a < o->headCount; ++a)
          if (const PartHead& h = c.heads[o->headAt + a]; h.link == q.link)
            return (q.n.prev || h.first == q.from) && (q.n.next || h.last == q.from);
        return false;
      case LazyState::kFirstOf:
        return x && x->parent == q.from && x->prev == 0;
      case LazyState::kLastOf:
        return x && x->parent == q.from && x->next == 0;
      case LazyState::kPairOf:
        for (std::uint32_t a = 0; a < o->inverseCount; ++a)
          if (const PartInverse& v = c.inverses[o->inverseAt + a]; v.kind == q.link) return v.other == q.from;
        return false;
    }
    return false;
  };
  // The pairs of this page's objects: checked now where the far end's page
  // is this one or built, kept for later where it is not built yet, passed
  // over where it failed (every read into it answers its failure).
  std::vector<LazyState::Pending> later;
  auto pair = [&](const LazyState::Pending& q) {
    const std::uint64_t far = q.to >> kLazyPageBits;
    if (far != p && far < z.pages.size() && z.pages[far] != kBuilt) {
      if (z.pages[far] == kUnbuilt) later.push_back(q);
      return true;
    }
    return holds(q);
  };
  for (const PartObject& o : c.objects) {
    for (std::uint32_t a = 0; a < o.childCount; ++a) {
      const PartChild& x = c.children[o.childAt + a];
      const LinkNode n{x.parent, x.prev, x.next};
      if (!pair({o.id, x.parent, n, x.link, LazyState::kParentOf})) return TMS_DB_DAMAGED;
      if (x.prev && !pair({o.id, x.prev, n, x.link, LazyState::kPrevOf})) return TMS_DB_DAMAGED;
      if (x.next && !pair({o.id, x.next, n, x.link, LazyState::kNextOf})) return TMS_DB_DAMAGED;
    }
    for (std::uint32_t a = 0; a < o.headCount; ++a) {
      const PartHead& x = c.heads[o.headAt + a];
      if (!pair({o.id, x.first, {}, x.link, LazyState::kFirstOf}) || !pair({o.id, x.last, {}, x.link, LazyState::kLastOf}))
        return TMS_DB_DAMAGED;
    }
    for (std::uint32_t a = 0; a < o.inverseCount; ++a) {
      const PartInverse& x = c.inverses[o.inverseAt + a];
      if (!pair({o.id, x.other, {}, x.kind, LazyState::kPairOf})) return TMS_DB_DAMAGED;
    }
  }
  // The pairs that built pages keep for this one (their near end's page
  // may have failed since: passed over).
  for (std::uint32_t i = z.pageKept[p]; i != LazyState::kNoWait; i = z.kept[i].next) {
    const LazyState::Pending& q = z.kept[i].q;
    const std::uint64_t near = q.from >> kLazyPageBits;
    if (near < z.pages.size() && z.pages[near] == kBuilt && !holds(q)) return TMS_DB_DAMAGED;
  }
  z.dropKept(p);
  for (const LazyState::Pending& q : later) z.keep(q);
  return 0;
}

// A page's objects put into the store as an eager load puts them: into the
// store's arena, nothing journaled or marked as changed.
void Store::insertPage(const PageContents& c) {
  LazyState& z = *lazy_;
  RecordPool::ArenaScope scope(loaded_);
  // The set of the kind of the object put in last (a page's objects come in
  // runs of one kind): one look-up per run, not per object.
  std::uint16_t kind = 0;
  IdBits* ofKind = nullptr;
  for (const PartObject& x : c.objects) {
    Object* o = objects_.insert(x.id);
    loadNextId(x.id + 1);
    o->kind = x.kind;
    o->owner = x.owner;
    std::memcpy(o->record.allocate(x.recordSize), c.records.data() + x.recordAt, x.recordSize);
    for (std::uint32_t a = 0; a < x.childCount; ++a) {
      const PartChild& n = c.children[x.childAt + a];
      o->addNode(n.link) = LinkNode{n.parent, n.prev, n.next};
    }
    for (std::uint32_t a = 0; a < x.headCount; ++a) {
      const PartHead& h = c.heads[x.headAt + a];
      o->addHead(h.link) = ListHead{h.first, h.last, h.count};
    }
    for (std::uint32_t a = 0; a < x.inverseCount; ++a) {
      const PartInverse& v = c.inverses[x.inverseAt + a];
      inverse_.add(v.kind, x.id, v.other);
      addOnce(o->more().inverseKinds, v.kind);
    }
    // An object that owns key lists carries extras (their kinds, set by
    // loadAll), which readers ask before they look a list up.
    if (z.source->ownsKeyLists(x.id)) o->more();
    if (!ofKind || x.kind != kind) {
      kind = x.kind;
      ofKind = &byKind_[kind];  // a node of the map: stays where it is
    }
    ofKind->insert(x.id);
    ++liveCount_;
  }
}

// Makes key list (owner, kind) from the source's entries, each put in as the
// source reads it (no copy of the list between them) and checked on the
// way: in order (text, then id), each text no longer than a key may be, an
// id, and at least one (the source said it has the list). 0 with the list
// in *out, else the error id and no list left (the room its entries took in
// the arena goes with the store).
std::uint32_t Store::readList(std::uint64_t owner, std::uint16_t kind, KeyList** out) {
  LazyState& z = *lazy_;
  RecordPool::ArenaScope scope(loaded_);
  KeyList* list = &keys_.make(kind, owner);
  struct Into {
    KeyList* list;
    static std::uint32_t put(void* to, std::string_view text, std::uint64_t id, const KeyData& data) {
      KeyList& l = *static_cast<Into*>(to)->list;
      if (id == 0 || text.size() > 64) return TMS_DB_DAMAGED;
      if (const KeyEntry* last = l.back(); last && !sortsAfter(*last, text, id)) return TMS_DB_DAMAGED;
      try {
        l.append(text, id, data);
      } catch (const std::bad_alloc&) {
        return RES_NO_MEMORY;
      }
      return 0;
    }
  } into{list};
  std::uint32_t e = z.source->eachKey(owner, kind, KeyPut{&into, Into::put}, &z.listRoom);
  if (e == kLazyReadAgain) {
    // The source met damage part way and reads the list from elsewhere now:
    // the entries it handed go, and it hands the list again from its start.
    keys_.erase(list);
    into.list = list = &keys_.make(kind, owner);
    e = z.source->eachKey(owner, kind, KeyPut{&into, Into::put}, &z.listRoom);
    if (e == kLazyReadAgain) e = TMS_DB_DAMAGED;
  }
  if (!e && list->empty()) e = TMS_DB_DAMAGED;
  if (e) {
    keys_.erase(list);
    return e;
  }
  noteList(*list);
  if (owner < kKeyOwnerBound) keyOwners_.insert(owner);
  *out = list;
  return 0;
}

std::uint32_t Store::buildPage(std::uint64_t p) {
  LazyState& z = *lazy_;
  const std::size_t mark = z.staged.size();
  auto fail = [&](std::uint32_t e) {
    z.pages[p] = kFailed;
    z.pageErrors[p] = e;
    z.dropKept(p);
    z.staged.resize(mark);
    const std::uint32_t waiting = z.pageWaits[p];
    z.pageWaits[p] = LazyState::kNoWait;
    runWaits(waiting, false);
    return e;
  };
  if (z.pageDepth == z.pageRoom.size()) z.pageRoom.push_back(std::make_unique<PageContents>());
  PageContents& c = *z.pageRoom[z.pageDepth];
  struct Depth {
    std::size_t& at;
    explicit Depth(std::size_t& d) : at(++d) {}
    ~Depth() { --at; }
  } depth(z.pageDepth);
  if (std::uint32_t e = z.source->page(p, &c)) return fail(e);
  if (std::uint32_t e = checkPage(p, c)) return fail(e);
  insertPage(c);
  z.pages[p] = kBuilt;
  ++z.pagesBuilt;
  auto refuse = [&](std::uint32_t e) {
    unbuildPage(c);
    --z.pagesBuilt;
    return fail(e);
  };
  // The part checks of its objects, then the checks that waited for them
  // (of key entries naming them, in lists built before).
  if (objectCheck_)
    for (const PartObject& x : c.objects)
      if (std::uint32_t e = objectCheck_(*this, *objects_.get(x.id))) return refuse(e);
  const std::uint32_t waiting = z.pageWaits[p];
  z.pageWaits[p] = LazyState::kNoWait;
  if (std::uint32_t e = runWaits(waiting, true)) return refuse(e);
  if (std::uint32_t e = settleWaits(mark)) return refuse(e);
  return 0;
}

// Takes a built page's objects out again (a part check refused it).
void Store::unbuildPage(const PageContents& c) {
  for (const PartObject& x : c.objects) {
    for (std::uint32_t a = 0; a < x.inverseCount; ++a) inverse_.erase(c.inverses[x.inverseAt + a].kind, x.id);
    byKind_[x.kind].erase(x.id);
    --liveCount_;
    objects_.erase(x.id);
  }
}

// The same, from what the store holds of page p.
void Store::unbuildPageAt(std::uint64_t p) {
  for (std::uint64_t s = 0; s < kSlots; ++s) {
    const std::uint64_t id = (p << kLazyPageBits) | s;
    Object* o = objects_.get(id);
    if (!o) continue;
    if (const ObjectExtra* x = o->extra())
      for (std::uint16_t kind : x->inverseKinds) inverse_.erase(kind, id);
    byKind_[o->kind].erase(id);
    --liveCount_;
    objects_.erase(id);
  }
}

std::uint32_t Store::buildList(std::uint64_t owner, std::uint16_t kind) {
  LazyState& z = *lazy_;
  const std::size_t mark = z.staged.size();
  auto fail = [&](std::uint32_t e) {
    z.listErrors[{kind, owner}] = e;
    z.staged.resize(mark);
    if (auto it = z.listWaits.find({kind, owner}); it != z.listWaits.end()) {
      const std::uint32_t waiting = it->second;
      z.listWaits.erase(it);
      runWaits(waiting, false);
    }
    return e;
  };
  // Read and put in before any check runs.
  KeyList* list = nullptr;
  if (std::uint32_t e = readList(owner, kind, &list)) return fail(e);
  ++z.listsBuilt;
  auto refuse = [&](std::uint32_t e) {
    if (KeyList* l = keys_.find(kind, owner)) keys_.erase(l);
    --z.listsBuilt;
    return fail(e);
  };
  // The list's part check (its entries against the objects built), then the
  // checks that waited for it (of objects it must name).
  if (keyListCheck_)
    if (std::uint32_t e = keyListCheck_(*this, *list)) return refuse(e);
  if (auto it = z.listWaits.find({kind, owner}); it != z.listWaits.end()) {
    const std::uint32_t waiting = it->second;
    z.listWaits.erase(it);
    if (std::uint32_t e = runWaits(waiting, true)) return refuse(e);
  }
  if (std::uint32_t e = settleWaits(mark)) return refuse(e);
  return 0;
}

namespace {

// Whether every list of children is whole once every page is built: each
// list, walked from its first child, meets as many children of its parent as
// its count says and ends at its last; and the lists together meet every
// place an object holds. The pairs' checks leave two faults open that only
// the whole shows: a count that is not the length of the chain, and
// children naming a parent that hold each other in a ring (none first or
// last, each pair sound), which reads would answer as the parent's children
// while its walk never meets them. The walk of one list stops after its
// count, so a chain that runs on ends it as well.
bool childListsWhole(const ObjectTable& objects) {
  std::uint64_t places = 0, walked = 0;
  bool whole = true;
  auto walk = [&](std::uint64_t parent, std::uint16_t link, const ListHead& h) {
    std::uint64_t at = h.first;
    for (std::uint32_t n = 1; at && n <= h.count; ++n) {
      const Object* o = objects.get(at);
      const LinkNode* x = o ? o->node(link) : nullptr;
      if (!x || x->parent != parent) return false;
      if (!x->next) return n == h.count && at == h.last;
      at = x->next;
    }
    return false;
  };
  objects.forEach([&](const Object& o) {
    if (!whole) return;
    if (o.childOf.parent) ++places;
    if (o.parentOf.count) {
      whole = walk(o.id, o.parentLink, o.parentOf);
      walked += o.parentOf.count;
    }
    if (const ObjectExtra* x = o.extra()) {
      places += x->moreChildOf.size();
      for (const HeadSlot& m : x->moreParentOf) {
        whole = whole && walk(o.id, m.link, m.head);
        walked += m.head.count;
      }
    }
  });
  return whole && walked == places;
}

}  // namespace

// Builds every part not built yet at once, as an eager load builds them:
// the pages in order, then the key lists, then each check in one pass over
// what it built, every part it reads being built by then (the pairs of each
// object built here, the part checks, and what the parts built before left
// for later: pairs and waits, run but kept until all hold). 0, or the first
// failure's error id, with nothing it built left in the store: the caller
// then builds part by part, which tells the part that fails.
std::uint32_t Store::buildRest(const std::vector<PairKey>& lists) {
  LazyState& z = *lazy_;
  std::vector<std::uint64_t> builtPages;
  std::vector<PairKey> builtLists;
  auto undo = [&](std::uint32_t e) {
    for (const PairKey& k : builtLists)
      if (KeyList* l = keys_.find(static_cast<std::uint16_t>(k.a), k.b)) {
        keys_.erase(l);
        --z.listsBuilt;
      }
    for (std::uint64_t p : builtPages) {
      unbuildPageAt(p);
      z.pages[p] = kUnbuilt;
      --z.pagesBuilt;
    }
    return e;
  };
  {
    // Read into the room the builds part by part use (nothing else is built
    // while these pages are read), so that its memory serves again.
    if (z.pageDepth == z.pageRoom.size()) z.pageRoom.push_back(std::make_unique<PageContents>());
    PageContents& c = *z.pageRoom[z.pageDepth];
    std::vector<std::int32_t> at;
    for (std::uint64_t p = 0; p < z.pages.size(); ++p) {
      if (z.pages[p] != kUnbuilt) continue;
      if (std::uint32_t e = z.source->page(p, &c)) return undo(e);
      if (std::uint32_t e = checkRows(p, c, at)) return undo(e);
      insertPage(c);
      z.pages[p] = kBuilt;
      ++z.pagesBuilt;
      builtPages.push_back(p);
    }
    c.clear();
  }
  {
    // Each list put into the store as the source hands its entries out,
    // checked as they come; one that fails part way through is taken out.
    for (const PairKey& k : lists) {
      const auto kind = static_cast<std::uint16_t>(k.a);
      if (keys_.find(kind, k.b)) continue;
      KeyList* list = nullptr;
      if (std::uint32_t e = readList(k.b, kind, &list)) return undo(e);
      ++z.listsBuilt;
      builtLists.push_back(k);
    }
  }
  // Each object built here in one pass, while it is at hand: its pairs, from
  // its side, then its part checks. Then the pairs of the pages built before
  // with these pages, from theirs. The objects of a page built here are the
  // source's alone: an object made while lazy had its page built first.
  auto checkBuilt = [&](const Object& o) -> std::uint32_t {
    const std::uint64_t id = o.id;
    auto place = [&](std::uint16_t link, const LinkNode& n) {
      return pairHolds(LazyState::kParentOf, id, n.parent, n, link) &&
             (!n.prev || pairHolds(LazyState::kPrevOf, id, n.prev, n, link)) &&
             (!n.next || pairHolds(LazyState::kNextOf, id, n.next, n, link));
    };
    auto list = [&](std::uint16_t link, const ListHead& h) {
      return pairHolds(LazyState::kFirstOf, id, h.first, {}, link) && pairHolds(LazyState::kLastOf, id, h.last, {}, link);
    };
    if (o.childOf.parent && !place(o.childLink, o.childOf)) return TMS_DB_DAMAGED;
    if (o.parentOf.count && !list(o.parentLink, o.parentOf)) return TMS_DB_DAMAGED;
    if (const ObjectExtra* x = o.extra()) {
      for (const ChildSlot& m : x->moreChildOf)
        if (!place(m.link, m.node)) return TMS_DB_DAMAGED;
      for (const auto& m : x->moreParentOf)
        if (!list(m.link, m.head)) return TMS_DB_DAMAGED;
      for (std::uint16_t kind : x->inverseKinds)
        if (!pairHolds(LazyState::kPairOf, id, inverse_.find(kind, id), {}, kind)) return TMS_DB_DAMAGED;
    }
    return objectCheck_ ? objectCheck_(*this, o) : 0;
  };
  for (std::uint64_t p : builtPages)
    for (std::uint64_t s = 0; s < kSlots; ++s)
      if (const Object* o = objects_.get((p << kLazyPageBits) | s))
        if (std::uint32_t e = checkBuilt(*o)) return undo(e);
  for (std::uint32_t head : z.pageKept)
    for (std::uint32_t i = head; i != LazyState::kNoWait; i = z.kept[i].next) {
      const LazyState::Pending& q = z.kept[i].q;
      const std::uint64_t near = q.from >> kLazyPageBits;
      if (near < z.pages.size() && z.pages[near] == kBuilt && !pairHolds(q.relation, q.from, q.to, q.n, q.link))
        return undo(TMS_DB_DAMAGED);
    }
  // The part checks of the lists built here, then the waits the parts built
  // before noted: every part is built now, so none waits again.
  if (keyListCheck_)
    for (const PairKey& k : builtLists)
      if (std::uint32_t e = keyListCheck_(*this, *keys_.find(static_cast<std::uint16_t>(k.a), k.b))) return undo(e);
  auto runKept = [&](std::uint32_t head) -> std::uint32_t {
    for (std::uint32_t i = head; i != LazyState::kNoWait; i = z.waits[i].next)
      if (std::uint32_t e = z.waits[i].w.run(*this, z.waits[i].w)) return e;
    return 0;
  };
  for (std::uint32_t head : z.pageWaits)
    if (std::uint32_t e = runKept(head)) return undo(e);
  for (const auto& waiting : z.listWaits)
    if (std::uint32_t e = runKept(waiting.second)) return undo(e);
  if (!z.staged.empty()) return undo(TMS_DB_DAMAGED);  // a wait that found a part not built: cannot be
  // Every entry names a live object, and every list's owner is one (as an
  // eager load asks of each key row); a list emptied while lazy (its owner
  // deleted, perhaps) holds no row.
  for (const PairKey& k : lists) {
    const KeyList* list = keys_.find(static_cast<std::uint16_t>(k.a), k.b);
    if (!list || (!list->empty() && !find(k.b))) return undo(TMS_DB_DAMAGED);
    for (const KeyEntry& e : *list)
      if (!find(e.id())) return undo(TMS_DB_DAMAGED);
  }
  // Each parent's lists against the children that name it, over every object.
  if (!childListsWhole(objects_)) return undo(TMS_DB_DAMAGED);
  z.kept.clear();
  z.freeKept = LazyState::kNoWait;
  z.pageKept.assign(z.pages.size(), LazyState::kNoWait);
  z.waits.clear();
  z.freeWaits = LazyState::kNoWait;
  z.pageWaits.assign(z.pages.size(), LazyState::kNoWait);
  z.listWaits.clear();
  return 0;
}

// ---- a kind's objects while lazy (ofKind) ----

std::uint32_t Store::lazyKind(std::uint16_t kind) const {
  if (kind < lazyKindsBuilt_.size() && lazyKindsBuilt_[kind]) return 0;
  std::vector<std::uint64_t> pages;
  if (!lazy_->source->pagesOfKind(kind, &pages)) return const_cast<Store*>(this)->loadAll();
  LazyState& z = *lazy_;
  for (std::uint64_t p : pages) {
    if (p >= z.pages.size()) continue;  // the source holds no page there
    if (z.pages[p] == kUnbuilt) {
      lazyMiss((p << kLazyPageBits) | 1);
      if (!lazy_) return 0;  // a check on the way built everything
    }
    if (z.pages[p] == kFailed) return lazyDamageMet = z.pageErrors[p];
  }
  if (kind >= lazyKindsBuilt_.size()) lazyKindsBuilt_.resize(std::size_t{kind} + 1);
  lazyKindsBuilt_[kind] = true;
  return 0;
}

// ---- end of a kind's objects while lazy ----

std::uint32_t Store::loadAll() {
  if (!lazy_) return 0;
  LazyState& z = *lazy_;
  std::vector<PairKey> lists;  // (kind, owner), in the source's order
  // The flags' rows go into the flags, read before anything else is built.
  std::vector<std::uint64_t> flagOwners;
  z.source->forEachKeyList([&](std::uint64_t owner, std::uint16_t kind) {
    if (kind == kFlagsKind) flagOwners.push_back(owner);
    else lists.push_back({kind, owner});
  });
  for (std::uint64_t owner : flagOwners)
    if (std::uint32_t e = flagsNeed(owner)) {
      lazyDamageMet = e;
      return e;
    }
  // At once while no part failed; part by part otherwise (or when that
  // failed), which tells every part that fails.
  const bool whole = z.pageErrors.empty() && z.listErrors.empty() && z.staged.empty() && buildRest(lists) == 0;
  std::uint32_t first = 0;
  if (!whole) {
    for (std::uint64_t p = 0; p < z.pages.size(); ++p) {
      if (z.pages[p] == kUnbuilt) buildPage(p);
      if (z.pages[p] == kFailed && !first) first = z.pageErrors[p];
    }
    for (const PairKey& k : lists) {
      const auto kind = static_cast<std::uint16_t>(k.a);
      if (!keys_.find(kind, k.b) && !z.listErrors.count(k)) buildList(k.b, kind);
      if (auto it = z.listErrors.find(k); it != z.listErrors.end() && !first) first = it->second;
    }
    // Every entry names a live object, and every list's owner is one (as an
    // eager load asks of each key row); one in a page that failed is passed
    // over (every read of it answers that failure).
    const Object* o = nullptr;
    for (const PairKey& k : lists) {
      KeyList* list = keys_.find(static_cast<std::uint16_t>(k.a), k.b);
      if (!list) continue;
      bool sound = list->empty() || objectState(k.b, &o) != PartState::kNone;
      for (auto it = list->begin(); sound && it != list->end(); ++it) sound = objectState(it->id(), &o) != PartState::kNone;
      if (!sound) {
        keys_.erase(list);
        --z.listsBuilt;
        z.listErrors[k] = TMS_DB_DAMAGED;
        if (!first) first = TMS_DB_DAMAGED;
      }
    }
    // Every part built: each parent's lists against the children that name
    // it, as the whole build checks them.
    if (!first && !childListsWhole(objects_)) first = TMS_DB_DAMAGED;
  }
  // Every object with flags, and every owner they are kept under, is a live
  // object (as an eager load asks of each key row).
  if (!first) {
    std::vector<std::pair<std::uint64_t, std::vector<std::uint64_t>>> flagged;
    flags_.each(&flagged);
    for (const auto& [owner, ids] : flagged) {
      if (!find(owner)) first = TMS_DB_DAMAGED;
      for (std::uint64_t id : ids)
        if (!find(id)) first = TMS_DB_DAMAGED;
    }
  }
  if (first) {
    lazyDamageMet = first;
    return first;
  }
  {
    // The objects' pointers to the entries naming them and their owners'
    // key kinds, in the order an eager load sets them.
    RecordPool::ArenaScope scope(loaded_);
    for (const PairKey& k : lists) {
      const auto kind = static_cast<std::uint16_t>(k.a);
      const KeyList* list = keys_.find(kind, k.b);
      Object* owner = objects_.get(k.b);
      for (const KeyEntry& e : *list) {
        addOnce(owner->more().ownedKeyKinds, kind);
        objects_.get(e.id())->addKeyed(&e);
      }
    }
  }
  delete lazy_;
  lazy_ = nullptr;
  lazyTouched_.clear();
  std::vector<std::uint64_t>().swap(lazyTouchedOrder_);
  return 0;
}

}  // namespace talvex::quassel
