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

void Store::rollbackTo(std::uint16_t t, std::size_t mark) {
  if (!transaction(t)) return;
  std::vector<Undo>& journal = tx_[root(t)].journal;
  while (journal.size() > mark && journal.size() > tx_[t].journalStart) {
    undoOne(journal.back());
    journal.pop_back();
  }
}

std::size_t Store::journalSize() const {
  std::size_t n = 0;
  for (const Transaction& tx : tx_)
    if (tx.open && !tx.parent) n += tx.journal.size();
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
  tx.dead.clear();
  tx.journalStart = parent ? tx_[root(parent)].journal.size() : 0;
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
    if (sink_ && !tx->journal.empty()) {
      // The change counts only once it is on disk; when it cannot be written
      // the transaction is undone and the store keeps its last written state.
      WriteSet rows;
      writeSetOf({&tx->journal}, rows);
      if (std::uint32_t e = sink_->write(*this, rows)) {
        abort(t);
        return e;
      }
    }
    commitStep(std::move(tx->journal));
    tx->journal.clear();
    purgeDead(tx->dead);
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
  std::vector<Undo>& journal = tx_[root(t)].journal;
  while (journal.size() > tx->journalStart) {
    undoOne(journal.back());
    journal.pop_back();
  }
  if (tx->parent) tx_[tx->parent].child = 0;
  else purgeDead(tx->dead);
  tx->open = false;
  tx->failure = 0;
  closed(t);
  tx->snapshotted.clear();
  return 0;
}

Store::~Store() {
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

std::uint64_t Store::firstGeneration() {
  static std::uint64_t stores = 0;
  return ++stores << 40;
}

void Store::record(std::uint16_t t, Undo u) {
  ++generation_;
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
  if (owner && !find(owner)) return RES_NOT_FOUND;
  Object* o = objects_.insert(nextId_++);  // ids are never reused, not even after an abort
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

std::uint32_t Store::destroy(std::uint16_t t, std::uint64_t id) {
  if (std::uint32_t e = checkWrite(t)) return e;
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
  while (o->extra() && !o->extra()->ownedKeyKinds.empty()) {
    std::uint16_t kind = o->extra()->ownedKeyKinds.back();
    const KeyEntry& first = *keys(id, kind)->begin();
    keyRemove(t, id, kind, std::string(first.key()), first.id());
  }
  o->alive = false;
  byKind_[o->kind].erase(id);
  --liveCount_;
  countSubtree(id, o->owner, -1);
  tx_[root(t)].dead.push_back(id);
  mark(id);
  record(t, UndoDelete{id});
  return 0;
}

std::uint8_t* Store::openForWrite(std::uint16_t t, Object& o) {
  mark(o.id);  // the caller writes through the address it gets
  if (tx_[t].snapshotted.insert(o.id)) record(t, UndoRecord{o.id, o.record.clone()});
  return o.record.data();
}

std::uint32_t Store::setOwner(std::uint16_t t, std::uint64_t id, std::uint64_t owner) {
  if (std::uint32_t e = checkWrite(t)) return e;
  Object* o = find(id);
  if (!o || (owner && !find(owner))) return RES_NOT_FOUND;
  for (const Object* up = find(owner); up; up = up->owner ? find(up->owner) : nullptr)
    if (up->id == id) return TMS_BAD_ARGUMENT;  // an object cannot contain itself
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
  if (!find(child) || !find(parent)) return RES_NOT_FOUND;
  if (child == parent) return TMS_BAD_ARGUMENT;
  if (node(link, child)) return TMS_EXISTS;
  if (after && after != parent) {
    const LinkNode* a = node(link, after);
    if (!a || a->parent != parent) return TMS_BAD_ARGUMENT;
  }
  linkRaw(link, child, after, parent);
  record(t, UndoLinkInsert{link, child});
  return 0;
}

std::uint32_t Store::linkRemove(std::uint16_t t, std::uint16_t link, std::uint64_t child,
                                std::uint64_t* oldParent) {
  if (std::uint32_t e = checkWrite(t)) return e;
  const LinkNode* n = node(link, child);
  if (!n) return TMS_NO_PARENT;
  UndoLinkRemove u{link, child, n->parent, n->prev};
  if (oldParent) *oldParent = n->parent;
  unlinkRaw(link, child);
  record(t, u);
  return 0;
}

// ---- inverse links ---------------------------------------------------------------

std::uint64_t Store::inverse(std::uint16_t kind, std::uint64_t id) const {
  return inverse_.find(kind, id);
}

std::uint32_t Store::inverseSet(std::uint16_t t, std::uint16_t kind, std::uint64_t a, std::uint64_t b) {
  if (std::uint32_t e = checkWrite(t)) return e;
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
  std::uint64_t other = inverse(kind, id);
  if (!other) return TMS_INVERSE_NONE;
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
  if (Object* o = find(id)) {
    o->addKeyed(e);
    noteHolding(o);
  }
  return e;
}

void Store::keyErase(KeyList& list, const KeyEntry* entry) {
  if (Object* o = find(entry->id())) o->dropKeyed(entry);
  keyHashRemove(*entry);
  list.erase(entry);
  noteList(list);
  if (list.empty()) {
    const std::uint64_t owner = list.owner();
    const std::uint16_t kind = list.kind();
    keys_.erase(&list);
    if (Object* o = find(owner)) removeOne(o->more().ownedKeyKinds, kind);
  }
}

std::uint32_t Store::keyAdd(std::uint16_t t, std::uint64_t owner, std::uint16_t kind, const std::string& key,
                            std::uint64_t id) {
  if (std::uint32_t e = checkWrite(t)) return e;
  if (!find(owner) || !find(id)) return RES_NOT_FOUND;
  if (key.size() > 64) return TMS_KEY_TOO_LONG;
  if (!keyInsert(owner, kind, key, id, KeyData{})) return TMS_EXISTS;
  record(t, UndoKeyAdd{owner, kind, key, id});
  return 0;
}

std::uint32_t Store::keyRemove(std::uint16_t t, std::uint64_t owner, std::uint16_t kind, const std::string& key,
                               std::uint64_t id) {
  if (std::uint32_t e = checkWrite(t)) return e;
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
  ++generation_;
  std::visit(
      [this, keep](auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, UndoRecord>) {
          mark(x.id);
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
        } else if constexpr (std::is_same_v<T, UndoKeyData>) {
          KeyList& list = *keys_.find(x->kind, x->owner);
          list.setData(list.entry(x->key, x->id), x->data);
          noteList(list);
        }
      },
      u);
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

Store::FieldIndexData* Store::fieldData(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= fieldDefs_.size()) return nullptr;
  if (fieldData_.size() < fieldDefs_.size()) fieldData_.resize(fieldDefs_.size());
  FieldIndexData& d = fieldData_[static_cast<std::size_t>(index)];
  if (!d.built) {
    // Built from every object of the kind; from now on changes are marked.
    refreshIndexes();
    const FieldIndexDef& def = fieldDefs_[static_cast<std::size_t>(index)];
    if (const auto* ids = ofKind(def.kind))
      for (std::uint64_t id : *ids) {
        std::uint64_t parent = 0;
        std::string_view text;
        std::uint8_t flag = 0;
        if (fieldText(def, id, &parent, &text, &flag)) d.add(id, fieldHash(parent, text), parent, text, flag);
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
  FieldIndexData* d = fieldData(index);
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
  FieldIndexData* d = fieldData(index);
  if (!d) return 0;
  auto it = d->filled.find(parent);
  return it == d->filled.end() ? 0 : it->second;
}

void Store::fieldList(int index, std::uint64_t parent, const char* text, std::size_t length,
                      std::vector<std::uint64_t>* ids) {
  ids->clear();
  FieldIndexData* d = fieldData(index);
  if (!d) return;
  fieldEach(index, *d, parent, std::string_view(text, length), [&](std::uint64_t id, std::uint8_t) { ids->push_back(id); });
}

}  // namespace talvex::quassel
