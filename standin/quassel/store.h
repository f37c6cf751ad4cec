// The object store behind the tms_ functions: objects with byte records,
// ordered parent/child links, inverse links, keys, nested transactions and the
// undo journal that makes an abort restore the exact earlier state.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <tuple>
#include <type_traits>
#include <utility>

#include <talvex/results.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include <talvex/results.h>

#include "alteration_flags.h"
#include "inverse_links.h"
#include "key_list.h"
#include "kind_counts.h"
#include "lazy_source.h"
#include "owned_ids.h"
#include "probe_table.h"
#include "record_bytes.h"

namespace talvex::standin {
class FailureInjector;
}

namespace talvex::quassel {

// The store's failure injection (control.h), asked by every store function.
talvex::standin::FailureInjector& injector();

// The error id of a damaged part (a page of objects or a key list the store
// could not build) that a read of the current store call met, 0: none. A
// store call clears it at its entry; its result word answers it in place of
// its own failure (answer.h), so that a look-up that met damage never reads
// as "not there".
__attribute__((visibility("hidden"))) inline std::uint32_t lazyDamageMet = 0;


struct PairKey {
  std::uint64_t a;
  std::uint64_t b;
  bool operator==(const PairKey&) const = default;
};
struct PairHash {
  std::size_t operator()(const PairKey& k) const noexcept {
    std::uint64_t h = k.a * 0x9E3779B97F4A7C15ull ^ (k.b + 0x632BE59BD9B4E019ull + (k.a << 6));
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

// A set of object ids as bits in pages of 1024 ids, walked in id order.
// Ids are dense, so a set that holds many of them costs about a bit each; a
// page goes when its last id does.
class IdBits {
 public:
  static constexpr std::uint64_t kPageBits = 10;
  static constexpr std::uint64_t kPageSize = std::uint64_t{1} << kPageBits;

  void insert(std::uint64_t id) {
    std::uint64_t p = id >> kPageBits;
    if (p >= pages_.size()) pages_.resize(p + 1);
    if (!pages_[p]) pages_[p].reset(new (RecordPool::take(sizeof(Page))) Page);
    std::uint64_t& w = pages_[p]->words[(id & (kPageSize - 1)) >> 6];
    std::uint64_t bit = std::uint64_t{1} << (id & 63);
    if (w & bit) return;
    w |= bit;
    ++pages_[p]->used;
    ++size_;
  }
  void erase(std::uint64_t id) {
    std::uint64_t p = id >> kPageBits;
    if (p >= pages_.size() || !pages_[p]) return;
    std::uint64_t& w = pages_[p]->words[(id & (kPageSize - 1)) >> 6];
    std::uint64_t bit = std::uint64_t{1} << (id & 63);
    if (!(w & bit)) return;
    w &= ~bit;
    --size_;
    if (--pages_[p]->used == 0) {
      pages_[p].reset();
      while (!pages_.empty() && !pages_.back()) pages_.pop_back();
    }
  }
  bool contains(std::uint64_t id) const {
    std::uint64_t p = id >> kPageBits;
    return p < pages_.size() && pages_[p] &&
           (pages_[p]->words[(id & (kPageSize - 1)) >> 6] >> (id & 63) & 1);
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The first id above after; 0 when there is none.
  std::uint64_t next(std::uint64_t after) const {
    if (after == ~std::uint64_t{0}) return 0;
    std::uint64_t id = after + 1;
    for (std::uint64_t p = id >> kPageBits; p < pages_.size(); ++p, id = p << kPageBits) {
      const Page* page = pages_[p].get();
      if (!page) continue;
      for (std::uint64_t w = (id & (kPageSize - 1)) >> 6; w < kPageSize / 64; ++w) {
        std::uint64_t bits = page->words[w];
        if (w == ((id & (kPageSize - 1)) >> 6)) bits &= ~std::uint64_t{0} << (id & 63);
        if (bits) return (p << kPageBits) + w * 64 + static_cast<std::uint64_t>(__builtin_ctzll(bits));
      }
    }
    return 0;
  }

  class iterator {
   public:
    iterator(const IdBits* set, std::uint64_t at) : set_(set), at_(at) {}
    std::uint64_t operator*() const { return at_; }
    iterator& operator++() {
      at_ = set_->next(at_);
      return *this;
    }
    bool operator==(const iterator& o) const { return at_ == o.at_; }
    bool operator!=(const iterator& o) const { return at_ != o.at_; }

   private:
    const IdBits* set_;
    std::uint64_t at_;  // 0: the end
  };
  iterator begin() const { return {this, next(0)}; }
  iterator end() const { return {this, 0}; }
  // The first id above id.
  iterator upper_bound(std::uint64_t id) const { return {this, next(id)}; }

 private:
  struct Page {
    std::uint64_t words[kPageSize / 64] = {};
    std::uint32_t used = 0;
  };
  // Pages are blocks of the record pool (a loaded store's go with its arena).
  struct PageFree {
    void operator()(Page* p) const { RecordPool::give(reinterpret_cast<std::uint8_t*>(p), sizeof(Page)); }
  };
  static_assert(std::is_trivially_destructible_v<Page>, "a page is given back without a destructor");
  std::vector<std::unique_ptr<Page, PageFree>> pages_;
  std::size_t size_ = 0;
};

struct LinkNode {
  std::uint64_t parent = 0;
  std::uint64_t prev = 0;
  std::uint64_t next = 0;
};
// (Its member initialisers make it a non-POD type, whose spare bytes at the end
// an Object may use for other fields.)
struct ListHead {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint32_t count = 0;
};

// An object's place as the child of one more link kind.
struct ChildSlot {
  LinkNode node;
  std::uint16_t link = 0;
};
// The list of an object's children of one more link kind.
struct HeadSlot {
  ListHead head;
  std::uint16_t link = 0;
};
// Key lists by (kind, owner): one open-addressing array of small slots, each
// naming its list, which is a block of the record pool (cut from a loaded
// store's arena while it loads). No node per list, so that the table goes
// in one piece.
class KeyLists {
 public:
  KeyLists() = default;
  KeyLists(const KeyLists&) = delete;
  KeyLists& operator=(const KeyLists&) = delete;
  ~KeyLists() {
    if (!abandoned_) table_.forEach([](const Slot& s) { free(s.list()); });
  }

  KeyList* find(std::uint16_t kind, std::uint64_t owner) const {
    const Slot* s = table_.find(hashOf(kind, owner), [kind, owner](const Slot& x) { return x.owner == owner && x.kind == kind; });
    return s ? s->list() : nullptr;
  }
  // Asks the processor for the slot where find(kind, owner) begins.
  void prefetch(std::uint16_t kind, std::uint64_t owner) const { table_.prefetch(hashOf(kind, owner)); }
  // The list of (kind, owner), made empty when there is none.
  KeyList& make(std::uint16_t kind, std::uint64_t owner) {
    if (KeyList* l = find(kind, owner)) return *l;
    auto* l = new (RecordPool::take(sizeof(KeyList))) KeyList(owner, kind);
    table_.insert({reinterpret_cast<std::uint64_t>(l), owner, kind});
    return *l;
  }
  // Removes the list and frees it.
  void erase(KeyList* list) {
    const std::uint16_t kind = list->kind();
    const std::uint64_t owner = list->owner();
    const std::uint64_t at = reinterpret_cast<std::uint64_t>(list);
    if (Slot* s = table_.find(hashOf(kind, owner), [at](const Slot& x) { return x.id == at; })) table_.erase(s);
    free(list);
  }
  // Calls f(list) for every list, in no particular order.
  template <typename F>
  void forEach(F f) const {
    table_.forEach([&](const Slot& s) { f(*s.list()); });
  }
  // The end of a loaded store: frees the lists that hold memory outside the
  // arena (those noted since the load began), and lets go of the others,
  // whose blocks, arrays and entries all lie in it.
  void abandon(const std::vector<PairKey>& holding) {
    for (const PairKey& k : holding)
      if (KeyList* l = find(static_cast<std::uint16_t>(k.a), k.b)) erase(l);
    abandoned_ = true;
  }

 private:
  struct Slot {
    std::uint64_t id = 0;  // the list's address (0: the slot is empty)
    std::uint64_t owner = 0;
    std::uint16_t kind = 0;
    KeyList* list() const { return reinterpret_cast<KeyList*>(id); }
  };
  static std::uint64_t hashOf(std::uint16_t kind, std::uint64_t owner) {
    return mix64(owner ^ (std::uint64_t{kind} << 48));
  }
  struct Home {
    std::uint64_t operator()(const Slot& s) const { return hashOf(s.kind, s.owner); }
  };
  static void free(KeyList* l) {
    l->~KeyList();
    RecordPool::give(reinterpret_cast<std::uint8_t*>(l), sizeof(KeyList));
  }
  ProbeTable<Slot, Home> table_;
  bool abandoned_ = false;
};

// The few entries of one of an object's extra lists: up to N kept in place,
// more in an array of their own, so that the usual few cost no look-up
// further (the second link kind of a run-sequence element; a block's lists
// of run-sequence elements and DBs beside its parameters). Entries lie in one
// run either way; an addition or removal may move them.
template <typename T, std::size_t N>
class FewSlots {
 public:
  FewSlots() = default;
  FewSlots(const FewSlots&) = delete;
  FewSlots& operator=(const FewSlots&) = delete;
  ~FewSlots() { freeMany(); }

  T* begin() { return many_ ? many_ : few_; }
  T* end() { return begin() + size_; }
  const T* begin() const { return many_ ? many_ : few_; }
  const T* end() const { return begin() + size_; }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  T& front() { return *begin(); }
  T& back() { return begin()[size_ - 1]; }
  const T& back() const { return begin()[size_ - 1]; }

  void push_back(const T& v) {
    if (!many_ && size_ < N) {
      few_[size_] = v;
    } else {
      if (!many_ || size_ == capacity_) {
        const std::uint32_t grown = 2 * size_;
        T* fresh = PoolAllocator<T>().allocate(grown);
        std::uninitialized_copy(begin(), end(), fresh);
        freeMany();
        many_ = fresh;
        capacity_ = grown;
      }
      new (&many_[size_]) T(v);
    }
    ++size_;
  }
  void erase(T* at) {
    std::copy(at + 1, end(), at);
    --size_;
  }
  // Whether its entries lie in a block of their own outside any arena.
  bool holdsOutside() const { return many_ && !RecordPool::inArena(many_); }

 private:
  static_assert(std::is_trivially_destructible_v<T>, "entries are given back without a destructor");
  void freeMany() {
    if (many_) PoolAllocator<T>().deallocate(many_, capacity_);
    many_ = nullptr;
  }
  T few_[N] = {};
  T* many_ = nullptr;  // null while at most N entries, kept in few_
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
};

// What few objects have: more than one parent or child list, more than one
// key entry naming them, inverse links and key lists of their own. Kept apart
// so that the common object stays small.
//
// It and its arrays are blocks of the record pool: those made while a store
// loads lie in its arena and go with it.
struct ObjectExtra {
  template <typename T>
  using Array = std::vector<T, PoolAllocator<T>>;
  const KeyEntry* keyed = nullptr;  // the first key entry naming the object (first, as in KeyedPair)
  FewSlots<ChildSlot, 1> moreChildOf;
  FewSlots<HeadSlot, 2> moreParentOf;
  Array<const KeyEntry*> moreKeyedAs;
  Array<std::uint16_t> inverseKinds;  // inverse link kinds it has
  Array<std::uint16_t> ownedKeyKinds; // key kinds of the key lists it owns

  static ObjectExtra* make() { return new (RecordPool::take(sizeof(ObjectExtra))) ObjectExtra; }
  static void free(ObjectExtra* x) {
    x->~ObjectExtra();
    RecordPool::give(reinterpret_cast<std::uint8_t*>(x), sizeof(ObjectExtra));
  }
  // Whether it, or one of its arrays, lies outside any arena.
  bool holdsOutside() const {
    auto outside = [](const auto& v) { return v.capacity() && !RecordPool::inArena(v.data()); };
    return !RecordPool::inArena(this) || moreChildOf.holdsOutside() || moreParentOf.holdsOutside() ||
           outside(moreKeyedAs) || outside(inverseKinds) || outside(ownedKeyKinds);
  }
};

// The extras of an object that has nothing more than a second key entry
// naming it (a block: named under its program and filed under its type): the
// two entries in 16 bytes instead of a whole ObjectExtra. It turns into one
// as soon as the object needs anything else. The first entry lies where
// ObjectExtra keeps it, so that it is read the same way from either.
struct KeyedPair {
  const KeyEntry* keyed[2] = {};

  static KeyedPair* make(const KeyEntry* first, const KeyEntry* second) {
    return new (RecordPool::take(sizeof(KeyedPair))) KeyedPair{{first, second}};
  }
  static void free(KeyedPair* p) { RecordPool::give(reinterpret_cast<std::uint8_t*>(p), sizeof(KeyedPair)); }
};
static_assert(offsetof(ObjectExtra, keyed) == 0 && offsetof(KeyedPair, keyed) == 0,
              "the first key entry lies at the start of either kind of extras");
static_assert(std::is_trivially_destructible_v<KeyedPair>, "a pair is given back without a destructor");

// The key entries naming an object after its first one, in the order they were added.
struct KeyedRange {
  const KeyEntry* const* first = nullptr;
  const KeyEntry* const* last = nullptr;
  const KeyEntry* const* begin() const { return first; }
  const KeyEntry* const* end() const { return last; }
  bool empty() const { return first == last; }
};

// The fields of an object. Every object of a store has them, so they are
// packed: the small ones sit in the spare bytes at the end of the record's
// and the list head's fields ([[no_unique_address]] lets them; an assignment
// to such a field leaves those bytes alone).
//
// What a look-up by id reads (id, the record's address and size, kind,
// alive) comes first, in 24 bytes, so that finding an object and asking its
// kind mostly costs one line of memory.
struct ObjectFields {
  std::uint64_t id = 0;  // 0: the slot is free
  [[no_unique_address]] RecordBytes record;  // its address stays valid until it is resized or freed
  std::uint16_t kind = 0;
  bool alive = true;
  bool hasExtra = false;  // keyedOrExtra holds its extras (an ObjectExtra or a KeyedPair)
  std::uint64_t owner = 0;
  LinkNode childOf;       // parent 0: a child of no link kind
  [[no_unique_address]] ListHead parentOf;  // count 0: children of no link kind
  std::uint16_t childLink = 0;              // the link kind of childOf
  std::uint16_t parentLink = 0;             // the link kind of parentOf
  // The first key entry naming it; while it has extras (hasExtra), their
  // address instead, and the first key entry is kept in them. So what few
  // objects have costs the common object no field of its own, and is found
  // without a look-up. The address of a KeyedPair has its lowest bit set
  // (blocks of the pool lie on 8 bytes).
  const void* keyedOrExtra = nullptr;
};

// An object with its links in place: the link nodes live in the child and
// the list heads in the parent, so a walk step reads the object it is at and
// nothing else. The link kinds in which it is a child (has children), and the
// key entries naming it, each form one sequence in the order they were added:
// the inline one first, then those in extra().
struct Object : ObjectFields {
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  Object(Object&& o) noexcept : ObjectFields(std::move(o)) { o.leaveExtra(); }
  Object& operator=(Object&& o) noexcept {
    if (this != &o) {
      dropExtra();
      ObjectFields::operator=(std::move(o));
      o.leaveExtra();
    }
    return *this;
  }
  ~Object() { dropExtra(); }

  // What few objects have (null: nothing, or only a second key entry).
  ObjectExtra* extra() const {
    return hasExtra && !pairBit() ? const_cast<ObjectExtra*>(static_cast<const ObjectExtra*>(keyedOrExtra)) : nullptr;
  }
  // The block of its extras of either kind (null: none), for a look-ahead.
  const void* extraBlock() const { return hasExtra ? extraAt() : nullptr; }
  ObjectExtra& more() {
    if (ObjectExtra* x = extra()) return *x;
    auto* x = ObjectExtra::make();
    if (KeyedPair* p = pair()) {
      x->keyed = p->keyed[0];
      x->moreKeyedAs.push_back(p->keyed[1]);
      KeyedPair::free(p);
    } else {
      x->keyed = static_cast<const KeyEntry*>(keyedOrExtra);
    }
    keyedOrExtra = x;
    hasExtra = true;
    return *x;
  }
  // The first key entry naming it (null: none).
  const KeyEntry* keyed() const {
    return hasExtra ? *static_cast<const KeyEntry* const*>(extraAt()) : static_cast<const KeyEntry*>(keyedOrExtra);
  }
  // The key entries naming it after the first, in the order they were added.
  KeyedRange moreKeyed() const {
    if (const KeyedPair* p = pair()) return {p->keyed + 1, p->keyed + 2};
    if (const ObjectExtra* x = extra()) return {x->moreKeyedAs.data(), x->moreKeyedAs.data() + x->moreKeyedAs.size()};
    return {};
  }
  const LinkNode* node(std::uint16_t link) const {
    if (!childOf.parent) return nullptr;
    if (childLink == link) return &childOf;
    if (const ObjectExtra* x = extra())
      for (const ChildSlot& c : x->moreChildOf)
        if (c.link == link) return &c.node;
    return nullptr;
  }
  const ListHead* head(std::uint16_t link) const {
    if (!parentOf.count) return nullptr;
    if (parentLink == link) return &parentOf;
    if (const ObjectExtra* x = extra())
      for (const HeadSlot& h : x->moreParentOf)
        if (h.link == link) return &h.head;
    return nullptr;
  }
  LinkNode* node(std::uint16_t link) { return const_cast<LinkNode*>(std::as_const(*this).node(link)); }
  ListHead* head(std::uint16_t link) { return const_cast<ListHead*>(std::as_const(*this).head(link)); }
  bool hasChildOf() const { return childOf.parent != 0; }
  bool hasParentOf() const { return parentOf.count != 0; }
  bool hasKeyed() const { return keyed() != nullptr; }
  std::uint16_t lastChildLink() const {
    const ObjectExtra* x = extra();
    return x && !x->moreChildOf.empty() ? x->moreChildOf.back().link : childLink;
  }
  std::uint16_t lastParentLink() const {
    const ObjectExtra* x = extra();
    return x && !x->moreParentOf.empty() ? x->moreParentOf.back().link : parentLink;
  }
  const KeyEntry* lastKeyed() const {
    if (const KeyedPair* p = pair()) return p->keyed[1];
    const ObjectExtra* x = extra();
    return x && !x->moreKeyedAs.empty() ? x->moreKeyedAs.back() : keyed();
  }
  // Frees its extras and its record (the end of a loaded store, which lets
  // go of the object's slot without a destructor).
  void releaseHeld() {
    dropExtra();
    record = RecordBytes{};
  }
  // Whether it holds memory outside any arena: extras or a record of the heap or the pool.
  bool holdsOutside() const {
    if (record.data() && !RecordPool::inArena(record.data())) return true;
    if (const KeyedPair* p = pair()) return !RecordPool::inArena(p);
    const ObjectExtra* x = extra();
    return x && x->holdsOutside();
  }
  // A node or head of a link kind it has none of yet, at the end of the sequence.
  LinkNode& addNode(std::uint16_t link) {
    if (!childOf.parent) {
      childLink = link;
      return childOf;
    }
    ObjectExtra& x = more();
    x.moreChildOf.push_back({{}, link});
    return x.moreChildOf.back().node;
  }
  ListHead& addHead(std::uint16_t link) {
    if (!parentOf.count) {
      parentLink = link;
      return parentOf;
    }
    ObjectExtra& x = more();
    x.moreParentOf.push_back({{}, link});
    return x.moreParentOf.back().head;
  }
  void addKeyed(const KeyEntry* e) {
    if (!keyed()) {
      setKeyed(e);
    } else if (!hasExtra) {  // a second entry and nothing else: the small block
      const KeyedPair* p = KeyedPair::make(static_cast<const KeyEntry*>(keyedOrExtra), e);
      keyedOrExtra = reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) | kPairBit);
      hasExtra = true;
    } else {
      more().moreKeyedAs.push_back(e);
    }
  }
  // Removes the node (head, key entry) at n from its sequence, keeping the others' order.
  void dropNode(const LinkNode* n) {
    ObjectExtra* x = extra();
    if (n == &childOf) {
      if (x && !x->moreChildOf.empty()) {
        childOf = x->moreChildOf.front().node;
        childLink = x->moreChildOf.front().link;
        x->moreChildOf.erase(x->moreChildOf.begin());
      } else {
        childOf = {};
        childLink = 0;
      }
      return;
    }
    if (x) eraseWhere(x->moreChildOf, [n](const ChildSlot& c) { return &c.node == n; });
  }
  void dropHead(const ListHead* h) {
    ObjectExtra* x = extra();
    if (h == &parentOf) {
      if (x && !x->moreParentOf.empty()) {
        parentOf = x->moreParentOf.front().head;
        parentLink = x->moreParentOf.front().link;
        x->moreParentOf.erase(x->moreParentOf.begin());
      } else {
        parentOf = {};
        parentLink = 0;
      }
      return;
    }
    if (x) eraseWhere(x->moreParentOf, [h](const HeadSlot& e) { return &e.head == h; });
  }
  void dropKeyed(const KeyEntry* e) {
    if (KeyedPair* p = pair()) {  // back to no extras, the other entry kept
      if (p->keyed[0] != e && p->keyed[1] != e) return;
      const KeyEntry* stays = p->keyed[0] == e ? p->keyed[1] : p->keyed[0];
      KeyedPair::free(p);
      hasExtra = false;
      keyedOrExtra = stays;
      return;
    }
    ObjectExtra* x = extra();
    if (keyed() == e) {
      if (x && !x->moreKeyedAs.empty()) {
        setKeyed(x->moreKeyedAs.front());
        x->moreKeyedAs.erase(x->moreKeyedAs.begin());
      } else {
        setKeyed(nullptr);
      }
      return;
    }
    if (x) eraseWhere(x->moreKeyedAs, [e](const KeyEntry* r) { return r == e; });
  }

 private:
  static constexpr std::uintptr_t kPairBit = 1;
  bool pairBit() const { return (reinterpret_cast<std::uintptr_t>(keyedOrExtra) & kPairBit) != 0; }
  // The address of its extras, of either kind (hasExtra).
  void* extraAt() const {
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(keyedOrExtra) & ~kPairBit);
  }
  KeyedPair* pair() const { return hasExtra && pairBit() ? static_cast<KeyedPair*>(extraAt()) : nullptr; }
  void setKeyed(const KeyEntry* e) {
    if (hasExtra) *static_cast<const KeyEntry**>(extraAt()) = e;
    else keyedOrExtra = e;
  }
  // Frees its extras; the first key entry stays.
  void dropExtra() {
    if (!hasExtra) return;
    const KeyEntry* first = keyed();
    if (KeyedPair* p = pair()) KeyedPair::free(p);
    else ObjectExtra::free(extra());
    hasExtra = false;
    keyedOrExtra = first;
  }
  // After its fields moved to another object, which took its extras along:
  // it keeps the first key entry, as it would without extras.
  void leaveExtra() {
    if (!hasExtra) return;
    keyedOrExtra = keyed();
    hasExtra = false;
  }
  template <typename V, typename P>
  static void eraseWhere(V& v, P p) {
    for (auto it = v.begin(); it != v.end(); ++it)
      if (p(*it)) {
        v.erase(it);
        return;
      }
  }
};

static_assert(sizeof(Object) <= 88, "the fixed part of an object grew");
static_assert(offsetof(ObjectFields, alive) < 24 && offsetof(ObjectFields, kind) < 24 &&
                  offsetof(ObjectFields, owner) == 24,
              "what a look-up by id reads lies in the first 24 bytes of an object");

// Objects by id. Ids are handed out densely (process-wide), so the table is a
// paged array indexed by id holding the objects themselves: one step from id
// to object, no hash, no allocation per entry, and a walk in id order for
// free. Pages are made as ids reach them and freed when their last object goes.
class ObjectTable {
 public:
  static constexpr std::uint64_t kPageBits = 10;
  static constexpr std::uint64_t kPageSize = std::uint64_t{1} << kPageBits;

  Object* get(std::uint64_t id) const {
    // The page's entry is compared with the array's end by address: that is
    // one load, where the array's size would be two and a shift. With pages
    // of 2^10 objects the offset of any id's entry stays below 2^57, so the
    // sum cannot wrap past the end.
    static_assert(kPageBits >= 4, "an entry's offset must not wrap the address space");
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(pages_.data()) + (id >> kPageBits) * sizeof(PagePtr);
    if (at >= reinterpret_cast<std::uintptr_t>(pages_.data() + pages_.size())) return nullptr;
    Page* page = reinterpret_cast<const PagePtr*>(at)->get();
    if (!page) return nullptr;
    Object& o = page->slot[id & (kPageSize - 1)];
    return o.id ? &o : nullptr;
  }
  // Asks the processor to bring an object's slot into the cache ahead of its
  // use (a load that reaches objects in no particular order).
  void prefetch(std::uint64_t id, std::size_t at = 0) const {
    const std::uint64_t p = id >> kPageBits;
    if (p < pages_.size() && pages_[p])
      __builtin_prefetch(reinterpret_cast<const char*>(&pages_[p]->slot[id & (kPageSize - 1)]) + at);
  }
  // A new object with its id (not 0); null when the id is taken.
  Object* insert(std::uint64_t id) {
    std::uint64_t p = id >> kPageBits;
    if (p >= pages_.size()) pages_.resize(p + 1);
    if (!pages_[p]) pages_[p].reset(new (RecordPool::take(sizeof(Page))) Page);
    Object& at = pages_[p]->slot[id & (kPageSize - 1)];
    if (at.id) return nullptr;
    at.id = id;
    ++pages_[p]->used;
    ++size_;
    return &at;
  }
  void erase(std::uint64_t id) {
    std::uint64_t p = id >> kPageBits;
    if (p >= pages_.size() || !pages_[p]) return;
    Object& at = pages_[p]->slot[id & (kPageSize - 1)];
    if (!at.id) return;
    at = Object{};
    at.id = 0;
    --size_;
    if (--pages_[p]->used == 0) pages_[p].reset();
  }
  std::size_t size() const { return size_; }
  // Every object (live or dead) in id order.
  template <typename F>
  void forEach(F f) const {
    for (const auto& page : pages_)
      if (page)
        for (const Object& o : page->slot)
          if (o.id) f(o);
  }
  // Lets go of the pages that lie in an arena without a step per object: the
  // caller has freed whatever their objects hold outside it (the end of a
  // loaded store). Pages made after the load are freed as usual. fault, when
  // given, is called with each object of such a page that still holds memory
  // of its own (extras, or a record outside the arena), before anything goes.
  template <typename F>
  void leaveArenaPages(F fault) {
    for (PagePtr& page : pages_) {
      if (!page || !RecordPool::inArena(page.get())) continue;
      if constexpr (!std::is_same_v<F, std::nullptr_t>)
        for (Object& o : page->slot)
          if (o.id && o.holdsOutside()) fault(o);
      (void)page.release();  // its bytes go with the arena
    }
  }

 private:
  struct Page {
    Object slot[kPageSize];
    std::size_t used = 0;
  };
  // A page is a block of the record pool: cut from the store's arena while a
  // load stands (and then freed whole with it), else a heap block of its own.
  struct PageFree {
    void operator()(Page* p) const {
      p->~Page();
      RecordPool::give(reinterpret_cast<std::uint8_t*>(p), sizeof(Page));
    }
  };
  using PagePtr = std::unique_ptr<Page, PageFree>;
  std::vector<PagePtr> pages_;
  std::size_t size_ = 0;
};


// Journal entries: each undoes one change.
// The saved bytes sit in a slot of the record pool, so that saving a record
// costs no heap block and the slot just freed by an abort is the next one used.
struct UndoRecord { std::uint64_t id; RecordBytes bytes; };
struct UndoCreate { std::uint64_t id; };
struct UndoDelete { std::uint64_t id; };
struct UndoOwner { std::uint64_t id; std::uint64_t owner; };
struct UndoLinkInsert { std::uint16_t link; std::uint64_t child; };
struct UndoLinkRemove { std::uint16_t link; std::uint64_t child; std::uint64_t parent; std::uint64_t prev; };
struct UndoInverseSet { std::uint16_t kind; std::uint64_t a; std::uint64_t b; };
struct UndoInverseRemove { std::uint16_t kind; std::uint64_t a; std::uint64_t b; };
// A key entry as a journal entry names it: one heap block with the entry's
// text and, when not all zero, its data after the fixed fields, shared by the
// copies of the journal entry (a count in the block), so that every journal
// entry stays small and a named entry costs about its text (one block, not
// a shared object, a string and data of their own). A heap block and not a
// slot of the record pool: the history lets go of many at once when its old
// steps go, and the heap can use that room for anything.
struct KeyChange {
  // The text, read as a string_view (or copied into a string) where a text is asked.
  struct Text {
    const char* at = nullptr;
    std::uint32_t size = 0;
    std::string_view view() const { return {at, size}; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
  };
  // The data, read as KeyData where data is asked (no bytes kept: all zero).
  struct Data {
    const std::uint8_t* at = nullptr;
    operator KeyData() const {
      KeyData d{};
      if (at) std::memcpy(d.data(), at, d.size());
      return d;
    }
  };
  std::uint64_t owner = 0;
  std::uint64_t id = 0;
  Text key;
  Data data;
  std::uint16_t kind = 0;
  std::uint32_t refs = 1;  // the journal entries that name it

  static KeyChange* make(std::uint64_t owner, std::uint16_t kind, std::string_view key, std::uint64_t id,
                         const KeyData& data) {
    const bool withData = data != KeyData{};
    auto* c = new (::operator new(bytesFor(key.size(), withData))) KeyChange;
    char* text = reinterpret_cast<char*>(c + 1);
    if (!key.empty()) std::memcpy(text, key.data(), key.size());
    if (withData) std::memcpy(text + key.size(), data.data(), data.size());
    c->owner = owner;
    c->id = id;
    c->kind = kind;
    c->key = {text, static_cast<std::uint32_t>(key.size())};
    c->data.at = withData ? reinterpret_cast<const std::uint8_t*>(text + key.size()) : nullptr;
    return c;
  }
  static void free(KeyChange* c) { ::operator delete(c); }

 private:
  static std::size_t bytesFor(std::size_t text, bool withData) {
    return sizeof(KeyChange) + text + (withData ? sizeof(KeyData) : 0);
  }
};
static_assert(std::is_trivially_destructible_v<KeyChange>, "a key change is given back without a destructor");
struct KeyChangeRef {
  KeyChangeRef(std::uint64_t owner, std::uint16_t kind, std::string_view key, std::uint64_t id,
               const KeyData& data = {})
      : change(KeyChange::make(owner, kind, key, id, data)) {}
  KeyChangeRef(const KeyChangeRef& o) : change(o.change) {
    if (change) ++change->refs;
  }
  KeyChangeRef(KeyChangeRef&& o) noexcept : change(std::exchange(o.change, nullptr)) {}
  KeyChangeRef& operator=(const KeyChangeRef& o) {
    KeyChange* taken = o.change;  // read before release(), which clears o.change when o is this
    if (taken) ++taken->refs;
    release();
    change = taken;
    return *this;
  }
  KeyChangeRef& operator=(KeyChangeRef&& o) noexcept {
    if (this != &o) {
      release();
      change = std::exchange(o.change, nullptr);
    }
    return *this;
  }
  ~KeyChangeRef() { release(); }
  const KeyChange* operator->() const { return change; }
  KeyChange* change;  // null only once moved from

 private:
  void release() {
    if (change && --change->refs == 0) KeyChange::free(change);
    change = nullptr;
  }
};
struct UndoKeyAdd : KeyChangeRef { using KeyChangeRef::KeyChangeRef; };
struct UndoKeyRemove : KeyChangeRef { using KeyChangeRef::KeyChangeRef; };  // data: the entry's data
struct UndoKeyData : KeyChangeRef { using KeyChangeRef::KeyChangeRef; };    // data: the data before
using Undo = std::variant<UndoRecord, UndoCreate, UndoDelete, UndoOwner, UndoLinkInsert, UndoLinkRemove,
                          UndoInverseSet, UndoInverseRemove, UndoKeyAdd, UndoKeyRemove, UndoKeyData>;

// A change of alteration flags, journaled apart from the entries above as
// plain words (nothing to construct, move or destroy): the flags of id kept
// under owner before the change (0: none), and its place among the entries
// of its journal: the number of entries made before it, so that the two
// journals are undone, redone and read as the one sequence of changes they
// were made as (a change of flags comes after entry at - 1, before entry at).
struct FlagUndo {
  std::uint64_t id;
  std::uint64_t owner;
  std::uint64_t before;
  std::uint64_t at;
};
static_assert(std::is_trivially_copyable_v<FlagUndo>, "flag changes are copied as words");

struct Transaction {
  bool open = false;
  std::int32_t mode = 0;
  std::uint16_t parent = 0;  // 0: top level
  std::uint16_t child = 0;   // open nested transaction, 0: none
  std::uint32_t failure = 0;  // a failed read noted inside it: it cannot commit
  std::size_t journalStart = 0;  // where this level's entries begin in its top level's journal
  std::size_t flagStart = 0;     // and where its flag changes begin in its top level's
  IdSet snapshotted;  // records already saved at this level
  // Top level only: the journal of the whole transaction tree, and the objects
  // it deleted (freed when nothing can bring them back).
  std::vector<Undo> journal;
  std::vector<FlagUndo> flags;
  std::vector<std::uint64_t> dead;
};

// One committed top-level transaction, as the journal entries and the flag
// changes that undo it, and whether any entry creates or deletes an object
// (an object a later undo or redo may have to bring back).
struct Step {
  std::vector<Undo> entries;
  std::vector<FlagUndo> flags;
  bool holds = false;
  bool empty() const { return entries.empty() && flags.empty(); }
};

// A part of a journal as the rows it touched are read from it: entries and
// their flag changes.
struct JournalPart {
  const std::vector<Undo>* entries;
  const FlagUndo* flags;
  std::size_t flagCount;
};

// Calls entry(u) for entries [from, to) and flag(f) for flag changes
// [flagFrom, flagTo) of one journal in the order they were made.
template <typename Entry, typename Flag>
void eachInOrder(const std::vector<Undo>& entries, std::size_t from, std::size_t to, const FlagUndo* flags,
                 std::size_t flagFrom, std::size_t flagTo, Entry entry, Flag flag) {
  std::size_t k = flagFrom;
  for (std::size_t i = from; i < to; ++i) {
    for (; k < flagTo && flags[k].at <= i; ++k) flag(flags[k]);
    entry(entries[i]);
  }
  for (; k < flagTo; ++k) flag(flags[k]);
}

// The rows a committed change touched (a top-level commit, an undo or a redo).
// Whoever keeps the store on disk reads each row's state after the change
// through find, node, inverse and keys: a row that is there is written, a row
// that is gone is deleted. Each row is named once.
struct KeyRow {
  std::uint64_t owner;
  std::uint16_t kind;
  std::string key;
  std::uint64_t id;
};
struct WriteSet {
  std::vector<std::uint64_t> objects;                             // kind, owner, record
  std::vector<std::pair<std::uint16_t, std::uint64_t>> links;     // (link kind, child): parent and next
  std::vector<std::pair<std::uint16_t, std::uint64_t>> inverses;  // (kind, id): the other end
  std::vector<KeyRow> keys;                                       // entry data
  bool empty() const { return objects.empty() && links.empty() && inverses.empty() && keys.empty(); }
};

class Store;
// Receives the write set of every committed change before the change counts
// as done. A non-zero answer (an error id) fails the change: the store then
// puts back the state it had before it.
class CommitSink {
 public:
  virtual ~CommitSink() = default;
  virtual std::uint32_t write(const Store& store, const WriteSet& rows) = 0;
};

class Store {
 public:
  static constexpr int kMaxHandles = 70;  // handles 1..69

  Store() = default;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store();

  // Transactions; answers are error ids (0 success).
  std::uint32_t begin(std::uint16_t outer, std::int32_t mode, std::uint16_t* t);
  std::uint32_t commit(std::uint16_t t);
  std::uint32_t abort(std::uint16_t t);
  // The three below are asked by nearly every store call: kept inline.
  std::uint32_t checkRead(std::uint16_t t) const { return transaction(t) ? 0 : TMS_BAD_HANDLE; }
  std::uint32_t checkWrite(std::uint16_t t) const;
  const Transaction* transaction(std::uint16_t t) const {
    if (t == 0 || t >= kMaxHandles || !tx_[t].open) return nullptr;
    return &tx_[t];
  }
  std::size_t openCount() const { return opened_.size(); }
  // The transaction opened last and still open (0: none).
  std::uint16_t newestOpen() const { return opened_.empty() ? 0 : opened_.back(); }
  // Notes a failed read in t (kOuterNone: the newest open transaction); the
  // first note stays and makes the commit abort.
  std::uint32_t noteFailure(std::uint16_t t, std::uint32_t errorId);

  // Objects.
  std::uint32_t create(std::uint16_t t, std::uint16_t kind, std::uint32_t size, std::uint64_t owner,
                       std::uint64_t* id);
  std::uint32_t destroy(std::uint16_t t, std::uint64_t id);
  Object* find(std::uint64_t id) {  // live objects only
    Object* o = objects_.get(id);
    if (o) [[likely]]
      return o->alive ? o : nullptr;
    return lazy_ ? lazyMiss(id) : nullptr;
  }
  const Object* find(std::uint64_t id) const { return const_cast<Store*>(this)->find(id); }
  // The kind of a deleted object: one whose deletion (or the undo of whose
  // creation) took effect in this database. 0 for a live object, an id never
  // made, and an object whose creation was aborted.
  std::uint16_t deletedKind(std::uint64_t id) const;
  // The record's address for a write in t (o was found: its page is built).
  std::uint8_t* openForWrite(std::uint16_t t, Object& o);
  std::uint32_t setOwner(std::uint16_t t, std::uint64_t id, std::uint64_t owner);
  // The live objects of a kind below a container (its owner chain reaches the
  // container through live objects; container 0: all), from counts kept as
  // objects are made, deleted, moved and brought back, so no walk is needed.
  std::uint32_t countBelow(std::uint64_t container, std::uint16_t kind);
  // The walk over the live objects kept in a container (below it through
  // live owners, not inside a nested container: a project's CPUs, a CPU's
  // program are delivered, what they keep is not), depth first, each owner's
  // objects in id order: the object after `after` (0: the first), 0 at the
  // end. Each step costs the objects it passes over, not the store's size.
  std::uint64_t keptAfter(std::uint64_t container, std::uint64_t after);

  // Links.
  std::uint32_t linkInsert(std::uint16_t t, std::uint16_t link, std::uint64_t child, std::uint64_t after,
                           std::uint64_t parent);
  std::uint32_t linkRemove(std::uint16_t t, std::uint16_t link, std::uint64_t child, std::uint64_t* oldParent);
  const LinkNode* node(std::uint16_t link, std::uint64_t child) const {
    const Object* o = objects_.get(child);
    if (!o && !(lazy_ && (o = lazyMiss(child)))) return nullptr;
    return o->node(link);
  }
  const ListHead* head(std::uint16_t link, std::uint64_t parent) const {
    const Object* o = objects_.get(parent);
    if (!o && !(lazy_ && (o = lazyMiss(parent)))) return nullptr;
    return o->head(link);
  }
  // Whether head(link, parent) is there, as far as the object alone tells:
  // 1 it is, 0 it is not, -1 only its extras (a call away) can tell (or the
  // object lies in a part the store could not build, which head answers).
  int hasChildrenHere(std::uint16_t link, std::uint64_t parent) const {
    const Object* o = objects_.get(parent);
    if (!o && lazy_ && !(o = lazyMiss(parent)) && lazyDamageMet) return -1;
    if (!o || !o->parentOf.count) return 0;
    if (o->parentLink == link) return 1;
    return o->hasExtra ? -1 : 0;
  }

  // Inverse links.
  std::uint32_t inverseSet(std::uint16_t t, std::uint16_t kind, std::uint64_t a, std::uint64_t b);
  std::uint32_t inverseRemove(std::uint16_t t, std::uint16_t kind, std::uint64_t id);
  std::uint64_t inverse(std::uint16_t kind, std::uint64_t id) const;
  // Whether the live object o may have an inverse link of kind: every kind
  // it has one of is named in its extras, so an object without that name
  // has none and the table of links need not be asked. A lazily opened
  // store files an object's links as it builds parts: there it may.
  bool mayHoldInverse(const Object& o, std::uint16_t kind) const {
    if (lazy_) return true;
    const ObjectExtra* x = o.extra();
    return x && std::find(x->inverseKinds.begin(), x->inverseKinds.end(), kind) != x->inverseKinds.end();
  }

  // Keys.
  std::uint32_t keyAdd(std::uint16_t t, std::uint64_t owner, std::uint16_t kind, const std::string& key,
                       std::uint64_t id);
  std::uint32_t keyRemove(std::uint16_t t, std::uint64_t owner, std::uint16_t kind, const std::string& key,
                          std::uint64_t id);
  std::uint32_t keySetData(std::uint16_t t, std::uint64_t owner, std::uint16_t kind, const std::string& key,
                           std::uint64_t id, const KeyData& data);
  const KeyList* keys(std::uint64_t owner, std::uint16_t kind) const;
  // The entry of a key list with the text key and the lowest id (the one that
  // lower_bound({key, 0}) meets first), or null: found through a hash of
  // (kind, owner, text) kept beside the ordered lists, with no walk down a list
  // (the kind's first look-up hashes its entries).
  const KeyEntry* keyFirst(std::uint64_t owner, std::uint16_t kind, std::string_view key);

  // Field indexes. The store derives them from the records and links: every
  // change of a record, a link or an object's life marks the object, and a
  // look-up first brings the marked objects up to date (so an abort or undo
  // costs only what it touched). An index is built on its first look-up in a
  // store. While the store is lazy an index holds only the parents asked so
  // far, each filed from its own children when first asked (building only the
  // pages they lie in); once everything is built it is built whole on the
  // next look-up. A look-up that meets a part the store could not build
  // answers nothing, with lazyDamageMet holding why.
  // fieldIndex registers an index once per process and answers its number.
  static int fieldIndex(const FieldIndexDef& def);
  // Asks that the images written from then on keep index `index` (an image
  // keeps its children by parent and text), so that a store built on first
  // use from such an image files a parent's children from it, not from the
  // pages they lie on. False for an index that is not registered or whose
  // text is wider than an image keeps (255 bytes).
  static bool fieldIndexKeep(int index);
  // The indexes images keep, in the order they were asked for.
  static const std::vector<FieldIndexDef>& keptFieldDefs() { return keptDefs_; }
  // The parent and the text that index def files an object under; false
  // when the index does not hold it.
  // flag: the index's flag byte of the record (0 when it keeps none).
  bool fieldText(const FieldIndexDef& def, std::uint64_t id, std::uint64_t* parent, std::string_view* text,
                 std::uint8_t* flag) const;
  // The objects keyed (parent, text): their number, and the first of them by
  // id (with its flag byte where flag is given).
  std::size_t fieldFind(int index, std::uint64_t parent, const char* text, std::size_t length,
                        std::uint64_t* first, std::uint8_t* flag = nullptr);
  // The objects under parent whose text is not empty: their number.
  std::size_t fieldFilled(int index, std::uint64_t parent);
  // The objects keyed (parent, text), in id order.
  void fieldList(int index, std::uint64_t parent, const char* text, std::size_t length,
                 std::vector<std::uint64_t>* ids);

  // Grows with every change of the store's content (records, links, keys,
  // objects, also by undo): equal generations mean an unchanged store. Each
  // store starts in a range of its own, so that a store made later at the
  // address of a closed one never repeats a generation that the closed one
  // had (an answer kept for that pair stays unmatched).
  std::uint64_t generation() const { return generation_; }
  // Where generation() is read (for the exported state record): fixed for the
  // store's life.
  const std::uint64_t* generationAt() const { return &generation_; }
  // Grows with every change of generation() but one of a record's bytes, a
  // key's data or an alteration flag (bookkeeping of the writes themselves):
  // equal shape generations mean the same objects in the same lists under the
  // same keys, so that an answer read from links and kinds alone outlives the
  // writes of records. Starts in the store's own range.
  std::uint64_t shapeGeneration() const { return shape_; }
  // Grows with every change of generation() but a write of an alteration
  // flag or of the record bytes of an object whose kind is not among kinds
  // (count of them): equal stamps mean that a reader of the records of those
  // kinds, of links, kinds and keys reads as it did. Starts in the store's
  // own range.
  std::uint64_t recordsGeneration(const std::uint16_t* kinds, std::size_t count) const {
    std::uint64_t g = generation_ - recordWrites_ - flagWrites_ + kindWrites_[kKindSlots - 1];
    for (std::size_t i = 0; i < count; ++i) g += kinds[i] < kKindSlots - 1 ? kindWrites_[kinds[i]] : 0;
    return g;
  }

  // Walks every live object in id order (the control interface's dump).
  template <typename F>
  void forEachObject(F f) const {
    allBuilt();
    objects_.forEach([&](const Object& o) {
      if (o.alive) f(o);
    });
  }
  template <typename F>
  void forEachLink(F f) const {
    allBuilt();
    std::vector<std::tuple<std::uint16_t, std::uint64_t, const LinkNode*>> sorted;
    objects_.forEach([&](const Object& o) {
      if (o.childOf.parent) sorted.emplace_back(o.childLink, o.id, &o.childOf);
      if (const ObjectExtra* x = o.extra())
        for (const ChildSlot& c : x->moreChildOf) sorted.emplace_back(c.link, o.id, &c.node);
    });
    std::sort(sorted.begin(), sorted.end());
    for (auto& [link, child, n] : sorted) f(link, child, *n);
  }
  // The same links in no particular order (for an order-free digest).
  template <typename F>
  void forEachLinkUnordered(F f) const {
    allBuilt();
    objects_.forEach([&](const Object& o) {
      if (o.childOf.parent) f(o.childLink, o.id, o.childOf);
      if (const ObjectExtra* x = o.extra())
        for (const ChildSlot& c : x->moreChildOf) f(c.link, o.id, c.node);
    });
  }
  template <typename F>
  void forEachInverse(F f) const {
    allBuilt();
    inverse_.forEachSorted(f);
  }
  // Every key list, the alteration flags' among them (as their rows hold
  // them), by kind and owner.
  template <typename F>
  void forEachKeyList(F f) const {
    allBuilt();
    std::map<std::pair<std::uint64_t, std::uint64_t>, const KeyList*> sorted;
    keys_.forEach([&](const KeyList& l) {
      if (!l.empty()) sorted.emplace(std::make_pair(std::uint64_t{l.kind()}, l.owner()), &l);
    });
    bool flagsDone = false;
    auto flagLists = [&] {
      flagsDone = true;
      flagListsEach([&](std::uint64_t owner, const KeyList& l) { f(owner, kFlagsKind, l); });
    };
    for (auto& [k, l] : sorted) {
      if (!flagsDone && k.first > kFlagsKind) flagLists();
      f(k.second, static_cast<std::uint16_t>(k.first), *l);
    }
    if (!flagsDone) flagLists();
  }
  template <typename F>
  void forEachInverseUnordered(F f) const {
    allBuilt();
    inverse_.forEachUnordered(f);
  }
  template <typename F>
  void forEachKeyListUnordered(F f) const {
    allBuilt();
    keys_.forEach([&](const KeyList& l) {
      if (!l.empty()) f(l.owner(), l.kind(), l);
    });
    flagListsEach([&](std::uint64_t owner, const KeyList& l) { f(owner, kFlagsKind, l); });
  }

  // Alteration flags (alteration_flags.cpp): per object, kept under an owner
  // (its program, or the object itself), journaled like every change. While
  // the store builds its parts on first use, flagsNeed reads the flags an
  // owner keeps from the source the first time they are asked (0, or the
  // error id of a read that failed: then every ask answers it); flagNeed
  // reads only the one row of id under owner, for a change or a look-up of
  // one object's flags (the walks over an owner's flags need them all).
  static constexpr std::uint16_t kFlagsKind = 206;  // KK_ALTERATION_FLAGS: the key kind of their rows
  std::uint64_t flagsOf(std::uint64_t owner, std::uint64_t id) const { return flags_.of(owner, id); }
  // The owner id's flags are kept under (0: it has none in the table).
  std::uint64_t flagsOwnerOf(std::uint64_t id) const {
    const AlterationFlags::Slot* s = flags_.find(id);
    return s && s->flags ? s->owner & ~AlterationFlags::kListed : 0;
  }
  std::uint32_t flagsNeed(std::uint64_t owner) { return lazy_ ? flagsRead(owner) : 0; }
  std::uint32_t flagNeed(std::uint64_t owner, std::uint64_t id) { return lazy_ ? flagRead(owner, id) : 0; }
  // The times an owner's whole flag list was read from the source (tests).
  std::size_t flagListsRead() const { return flagListsRead_; }
  // Sets id's flags under owner; flags it kept under another owner go.
  void flagsPut(std::uint16_t t, std::uint64_t owner, std::uint64_t id, std::uint64_t flags);
  // ORs bits into id's flags under owner (nothing when they are all set
  // there already): flagsPut of flagsOf | bits with one look-up of the slot.
  void flagsOr(std::uint16_t t, std::uint64_t owner, std::uint64_t id, std::uint64_t bits);
  // The same made inline for the common change: every flag in the table (no
  // source to read a row from), id listed under owner already (its flags
  // kept there, or cleared since), and room in the flag journal. false: not
  // so, and nothing done (flagsOr does it).
  [[gnu::always_inline]] bool flagsOrKept(std::uint16_t t, std::uint64_t owner, std::uint64_t id,
                                          std::uint64_t bits) {
    if (lazy_) return false;
    AlterationFlags::Slot* s = flags_.find(id);
    if (!s) return false;
    if (s->owner != (owner | AlterationFlags::kListed)) [[unlikely]]
      return flagsOrUnlisted(t, *s, owner, id, bits);
    const std::uint64_t have = s->flags;
    if ((have | bits) == have) return true;  // set already: no change, no journal entry
    Transaction& top = tx_[tx_[t].parent ? root(t) : t];
    if (top.flags.size() == top.flags.capacity()) return false;
    recordFlags(top, id, owner, have);
    s->flags = have | bits;  // listed: the flags alone change
    return true;
  }
  // The same for a slot s that names owner but is not listed under it
  // (AlterationFlags::putsUnlisted). false: not so, and nothing done.
  [[gnu::noinline]] bool flagsOrUnlisted(std::uint16_t t, AlterationFlags::Slot& s, std::uint64_t owner,
                                         std::uint64_t id, std::uint64_t bits) {
    if (!flags_.putsUnlisted(s, owner, id)) return false;
    const std::uint64_t have = s.flags;
    if ((have | bits) == have) return true;
    Transaction& top = tx_[root(t)];
    if (top.flags.size() == top.flags.capacity()) return false;
    recordFlags(top, id, owner, have);
    flags_.putUnlistedHere(s, owner, id, have | bits);
    return true;
  }
  // Clears the flags of every object whose flags owner keeps.
  void flagsResetAll(std::uint16_t t, std::uint64_t owner);
  // The objects whose flags owner keeps, ascending.
  void flagged(std::uint64_t owner, std::vector<std::uint64_t>* ids) { flags_.listed(owner, ids); }
  // A key row's data after a change: false when the row is gone (the
  // alteration flags' rows from the flags, every other from its key list).
  bool keyRowData(std::uint64_t owner, std::uint16_t kind, std::string_view key, std::uint64_t id,
                  KeyData* data) const;
  // The entries of key list (owner, kind) as rows: f(text, id, data) in order.
  void keyRowsOf(std::uint64_t owner, std::uint16_t kind,
                 const std::function<void(std::string_view, std::uint64_t, const KeyData&)>& f) const;
  // The alteration flags as key lists, one per owner, ascending.
  void flagListsEach(const std::function<void(std::uint64_t owner, const KeyList&)>& f) const;
  // While the store builds its parts on first use: the source's count, and
  // the objects made since.
  std::size_t objectCount() const {
    return lazy_ ? static_cast<std::size_t>(static_cast<std::int64_t>(lazyObjectCount()) + lazyMade_) : liveCount_;
  }
  std::size_t journalSize() const;  // entries and flag changes of all open transactions
  // The length of t's journal, and the undo of every change journaled in t
  // after such a length: a store call that fails half-way keeps nothing.
  struct JournalMark {
    std::size_t entries;
    std::size_t flags;
  };
  JournalMark journalMark(std::uint16_t t) const {
    const Transaction& top = tx_[root(t)];
    return {top.journal.size(), top.flags.size()};
  }
  void rollbackTo(std::uint16_t t, JournalMark mark);
  std::uint64_t nextId() const { return nextId_; }
  bool anyOpen() const;

  // Undo and redo of committed top-level transactions (undo.cpp). Each
  // committed top-level transaction that changed something is one step; a new
  // one clears the steps that could be redone. Only outside any transaction.
  static constexpr std::size_t kMaxHistory = 100;
  // The room a top-level transaction's journal keeps after its commit (entries).
  static constexpr std::size_t kJournalKept = 64;
  std::size_t historySteps(bool redo) const { return redo ? redoSteps_ : undoSteps_; }
  std::uint32_t undoRedo(bool redo, std::uint32_t steps, std::uint32_t* done);
  // Drops every step of the history (nothing can be undone or redone after).
  void forgetHistory();
  // The objects changed by transaction t (own level only, or its whole
  // outermost transaction), or by the newest step for t = 0xFFFF.
  std::uint32_t changedObjects(std::uint16_t t, bool ownLevel, std::vector<std::uint64_t>& ids) const;

  // Gives an object's record a new size (zero-filled when it grows), journaled.
  // The one change that moves a record: addresses handed out before are stale.
  std::uint32_t resize(std::uint16_t t, std::uint64_t id, std::uint32_t size);

  // The receiver of committed changes (null: none, the store lives in memory only).
  void setCommitSink(CommitSink* sink) { sink_ = sink; }

  // Loading a stored database into an empty store, before any transaction:
  // objects first, then each parent's children in order, inverse links (each
  // direction by itself) and key entries. Nothing is journaled. The loaders
  // answer TMS_EXISTS or RES_NOT_FOUND for rows that do not fit together; the
  // store is then thrown away.
  std::uint32_t loadObject(std::uint64_t id, std::uint16_t kind, std::uint64_t owner, const std::uint8_t* bytes,
                           std::size_t size);
  std::uint32_t loadChildren(std::uint16_t link, std::uint64_t parent, const std::vector<std::uint64_t>& children);
  std::uint32_t loadInverse(std::uint16_t kind, std::uint64_t id, std::uint64_t other);
  std::uint32_t loadKey(std::uint64_t owner, std::uint16_t kind, std::string_view key, std::uint64_t id,
                        const KeyData& data);
  // The same, the record's size bytes left for the caller to write (their
  // contents undefined until then); null where loadObject refuses the row.
  std::uint8_t* loadObjectRoom(std::uint64_t id, std::uint16_t kind, std::uint64_t owner, std::size_t size);
  // While the answer stands, the records and key entries loaded go into the
  // store's own arena, freed whole with the store.
  // Such a store's end (~Store) costs what was made or changed since the
  // load, not the number of objects: it frees what the objects noted since
  // then hold, and lets go of the rest with the arena.
  RecordPool::ArenaScope loadScope() {
    arenaLoaded_ = true;
    return RecordPool::ArenaScope(loaded_);
  }
  // Room for the rows about to be loaded.
  void loadReserve(std::size_t objects, std::size_t links);
  // The object about to be named by a loaded row, brought into the cache.
  void loadPrefetch(std::uint64_t id) const { objects_.prefetch(id); }
  // The last line of that object's slot (a slot may span two).
  void loadPrefetchEnd(std::uint64_t id) const { objects_.prefetch(id, sizeof(Object) - 1); }
  // Asks the processor for where keys(owner, kind) looks an owned list up.
  void keysPrefetch(std::uint64_t owner, std::uint16_t kind) const { keys_.prefetch(kind, owner); }
  // Where the list keys(owner, kind) lies, found without reading it (null:
  // none made, or not built yet in a lazy store): an address to ask the
  // processor for, to be read only while the store stands as it was.
  const KeyList* keysPlace(std::uint64_t owner, std::uint16_t kind) const {
    return owner >= kKeyOwnerBound || keyOwners_.contains(owner) ? keys_.find(kind, owner) : nullptr;
  }
  // Grows a loaded record to size, the new bytes zero (the conversion of older data).
  void loadResize(std::uint64_t id, std::size_t size);
  // Ids handed out from now on are at least next.
  static void loadNextId(std::uint64_t next) {
    if (next > nextId_) nextId_ = next;
  }

  // Building on first use. From loadLazily on (on an empty store, before any
  // transaction) the store builds a page of objects (ids >> kLazyPageBits)
  // from the source the first time a read needs an object of it, and a key
  // list the first time a read needs that list; each checked as it is built
  // (its pairs with the parts built before, and the part checks). A part
  // that fails stays unbuilt and answers its error id to every read that
  // needs it. loadAll builds every part not built yet and everything the
  // store keeps over all objects, and ends the lazy mode: the store is then
  // the one an eager load of the same rows gives. Every read over all
  // objects runs it first, and so does a deletion whose source cannot tell
  // which key lists name the object (other changes build what they touch);
  // 0 or the error id of the first part that failed (the store then stays as
  // it is, lazy).
  // loadLazily answers TMS_BAD_ARGUMENT (and does nothing) on a store that
  // is not empty or has a transaction open.
  std::uint32_t loadLazily(std::unique_ptr<LazySource> source);
  std::uint32_t loadAll();
  std::uint32_t ensureAll() { return lazy_ ? loadAll() : 0; }
  bool lazy() const { return lazy_ != nullptr; }
  // Checks of one built part (0 or an error id; null: none), called after
  // each object of a page and each key list is built; they may read other
  // parts (which builds them).
  using ObjectCheck = std::uint32_t (*)(const Store&, const Object&);
  using KeyListCheck = std::uint32_t (*)(const Store&, const KeyList&);
  void setPartChecks(ObjectCheck objects, KeyListCheck keyLists);
  // The pages and key lists built from the source so far (tests).
  std::size_t lazyPagesBuilt() const;
  std::size_t lazyListsBuilt() const;
  // What a part check asks before it reads another part, so that it builds
  // none: kBuilt (out: the live object, the list), kNone (the part is built
  // or there is none, and the object or list is not there), kUnbuilt (not
  // built yet: the check waits for it, below), kFailed (every read of it
  // answers its failure). A store that is not lazy answers kBuilt or kNone.
  enum class PartState : std::uint8_t { kBuilt, kNone, kUnbuilt, kFailed };
  PartState objectState(std::uint64_t id, const Object** out) const;
  PartState listState(std::uint64_t owner, std::uint16_t kind, const KeyList** out) const;
  // The rest of a part check that needs a part not built yet: run(store,
  // wait) once that part is built, in its build (an error id refuses it), or
  // by loadAll. What a part notes while it is built counts only when it is
  // built whole: the waits of a part that fails are dropped.
  struct PartWait {
    std::uint32_t (*run)(const Store&, const PartWait&) = nullptr;
    std::uint64_t a = 0, b = 0;
  };
  void waitForObject(std::uint64_t id, const PartWait& w) const;  // the page of id
  void waitForList(std::uint64_t owner, std::uint16_t kind, const PartWait& w) const;

  // Live objects of a kind, ordered by id (for the kind walks); null when
  // there is none, or when the store could not build every page that holds
  // one (lazyDamageMet holds why). While lazy it builds only those pages.
  const IdBits* ofKind(std::uint16_t kind) const {
    if (lazy_ && lazyKind(kind)) return nullptr;
    auto it = byKind_.find(kind);
    return it == byKind_.end() ? nullptr : &it->second;
  }

 private:
  // ---- a kind's objects while lazy (ofKind) ----
  // Builds the pages the source names for the kind (every part, when it
  // cannot tell), once per kind: from then on the kind's set is whole, as
  // objects made or deleted while lazy go in and out of it. 0 or the error
  // id of a page that failed (lazyDamageMet holds it too). A store is lazy
  // at most once (it must be empty to become so), so the marks never go stale.
  [[gnu::noinline, gnu::cold]] std::uint32_t lazyKind(std::uint16_t kind) const;
  mutable std::vector<bool> lazyKindsBuilt_;  // by kind
  // ---- end of a kind's objects while lazy ----

 private:
  // The lazy mode's state (store.cpp); null once everything is built.
  struct LazyState;
  LazyState* lazy_ = nullptr;
  ObjectCheck objectCheck_ = nullptr;
  KeyListCheck keyListCheck_ = nullptr;
  // The miss path of a look-up by id while lazy: builds the id's page when
  // not built yet and answers the live object (null: none, or its page is
  // damaged: lazyDamageMet then holds the error id).
  [[gnu::noinline, gnu::cold]] Object* lazyMiss(std::uint64_t id) const;
  [[gnu::noinline, gnu::cold]] const KeyList* lazyList(std::uint64_t owner, std::uint16_t kind) const;
  [[gnu::noinline, gnu::cold]] std::uint64_t lazyInverse(std::uint16_t kind, std::uint64_t id) const;
  bool lazyOwnsKeys(std::uint64_t owner) const;
  // Changes while lazy (store.cpp, before the objects): what a change
  // touches, built first. lazyNeed builds id's page, lazyNeedList the key
  // list (owner, kind), when not built yet: 0, or the error id of the part
  // that could not be built. keyedLater: the list's entries get the pointers
  // from the objects they name at loadAll (a list of the source), not now.
  // lazyMade_: the live objects made (less those unmade) while lazy.
  std::uint32_t lazyNeed(std::uint64_t id);
  std::uint32_t lazyNeedList(std::uint64_t owner, std::uint16_t kind);
  bool keyedLater(std::uint64_t owner, std::uint16_t kind) const;
  // A deletion's parts while lazy (store.cpp): the source's lists naming id
  // (naming, (kind, owner)) and the kinds of those it owns (owned), found.
  std::uint32_t lazyDestroyNeeds(std::uint64_t id, std::vector<PairKey>* naming, std::vector<std::uint16_t>* owned);
  std::int64_t lazyMade_ = 0;
  std::size_t lazyObjectCount() const;
  void allBuilt() const {
    if (lazy_) const_cast<Store*>(this)->loadAll();
  }
  std::uint32_t buildPage(std::uint64_t p);
  std::uint32_t buildList(std::uint64_t owner, std::uint16_t kind);
  std::uint32_t checkPage(std::uint64_t p, const PageContents& c);
  void unbuildPage(const PageContents& c);
  std::uint32_t checkRows(std::uint64_t p, const PageContents& c, std::vector<std::int32_t>& at) const;
  void insertPage(const PageContents& c);
  void unbuildPageAt(std::uint64_t p);
  std::uint32_t runWaits(std::uint32_t head, bool run);
  std::uint32_t settleWaits(std::size_t mark);
  std::uint32_t buildRest(const std::vector<PairKey>& lists);
  std::uint32_t readList(std::uint64_t owner, std::uint16_t kind, KeyList** out);
  bool pairHolds(std::uint8_t relation, std::uint64_t from, std::uint64_t to, const LinkNode& n,
                 std::uint16_t link) const;

  std::uint16_t root(std::uint16_t t) const;
  void record(std::uint16_t t, Undo u);
  // The same for a change of alteration flags: the flags of id kept under
  // owner before it, in the flag journal.
  void recordFlags(std::uint16_t t, std::uint64_t id, std::uint64_t owner, std::uint64_t before) {
    recordFlags(tx_[root(t)], id, owner, before);
  }
  // The same in the top-level transaction top.
  [[gnu::always_inline]] void recordFlags(Transaction& top, std::uint64_t id, std::uint64_t owner,
                                          std::uint64_t before) {
    ++generation_;
    ++flagWrites_;
    top.flags.push_back(FlagUndo{id, owner, before, top.journal.size()});
  }
  // Undoes one entry. keep: the entry belongs to a committed step, so an
  // object whose creation it undoes is kept (dead) for a redo, not erased.
  void undoOne(Undo& u, bool keep = false);
  void undoFlags(const FlagUndo& f) {
    ++generation_;
    ++flagWrites_;
    flags_.put(f.owner, f.id, f.before);
  }
  // Undoes the changes of t's top-level journal made after mark, newest
  // first, but none made before t began.
  void undoAfter(std::uint16_t t, JournalMark mark);
  void unlinkRaw(std::uint16_t link, std::uint64_t child);
  void linkRaw(std::uint16_t link, std::uint64_t child, std::uint64_t after, std::uint64_t parent);
  void purgeDead(std::vector<std::uint64_t>& dead);
  // undo.cpp: the history of committed steps.
  // Makes top-level transaction tx's journal the newest step (tx keeps the
  // room of a slot let go).
  void commitStep(Transaction& tx);
  // The step at position i of the history, 0 the oldest that can be undone.
  // (Both below kMaxHistory: one subtraction wraps their sum.)
  Step& stepAt(std::size_t i) {
    const std::size_t at = firstStep_ + i;
    return steps_[at < kMaxHistory ? at : at - kMaxHistory];
  }
  const Step& stepAt(std::size_t i) const { return const_cast<Store*>(this)->stepAt(i); }
  // Empties a step that leaves the history, keeping a small room for reuse.
  void releaseStep(Step& step, std::vector<std::uint64_t>& released);
  Undo inverseOf(const Undo& u) const;
  void holdStep(const Step& step, int delta, std::vector<std::uint64_t>& released);
  // writeset.cpp: the rows that the changes journaled in the given entries touched.
  void writeSetOf(const std::vector<JournalPart>& parts, WriteSet& rows) const;

  // What the load put in the store (loadScope); declared first, so that it
  // goes after everything that names its blocks.
  RecordArena loaded_;
  // Whether the store loaded its rows into loaded_ (loadScope), and the
  // objects that may since hold memory outside it: extras (made at the load
  // too) or a record of their own, each id once. Only these are visited
  // when the store goes.
  bool arenaLoaded_ = false;
  IdSet holding_;
  std::vector<std::uint64_t> holdingIds_;
  // (While the load stands, everything lands in the arena: nothing to note.)
  void noteHolding(const Object* o) {
    if (!arenaLoaded_ || !o || RecordPool::arenaActive()) return;
    if (o->holdsOutside() && holding_.insert(o->id)) holdingIds_.push_back(o->id);
  }
  CommitSink* sink_ = nullptr;
  // The kind of the object loaded last and its set of live objects (loadObjectRoom).
  std::uint16_t loadKind_ = 0;
  IdBits* loadKindIds_ = nullptr;

  void mark(std::uint64_t id) {
    ++shape_;
    markBytes(id);
  }
  // The last steps of generation() since before were writes of the record
  // bytes of an object of kind (recordsGeneration).
  void noteRecordWrites(std::uint16_t kind, std::uint64_t before) {
    recordWrites_ += generation_ - before;
    kindWrites_[kind < kKindSlots - 1 ? kind : kKindSlots - 1] += generation_ - before;
  }
  // A change of a record's bytes only: the shape stays.
  void markBytes(std::uint64_t id) {
    ++generation_;
    if (tracking_ && marked_.insert(id)) markedOrder_.push_back(id);
    if (lazy_ && lazyTouched_.insert(id)) lazyTouchedOrder_.push_back(id);
  }

  void refreshIndexes();
  static std::uint32_t fieldHash(std::uint64_t parent, std::string_view text);

  // One index: its entries in two flat tables, so that an indexed object
  // costs two small slots and no node or key copy. The key (parent, text) is
  // kept as 32 bits of its hash beside the parent and the text's first kHead
  // bytes (and the index's flag byte), which the refresh before every look-up has brought in line with
  // the records: a hit on a text of at most kHead bytes is confirmed by its
  // slot alone, so such a look-up reads no record (a random look-up in a
  // large store would miss the cache on it); a longer text is confirmed
  // against the record.
  struct FieldIndexData {
    bool built = false;
    // Built while the store was lazy: it holds the children of the parents
    // in `parents` only (a change files an object only under one of them).
    bool partial = false;
    std::unordered_set<std::uint64_t> parents;
    static constexpr std::size_t kHead = 11;
    struct KeySlot {
      std::uint64_t id = 0;
      std::uint64_t parent = 0;
      std::uint32_t hash = 0;
      char head[kHead] = {};  // the text's first bytes, the rest NUL (a text holds no NUL)
      std::uint8_t flag = 0;  // the record's flag byte where the index keeps one
      // Whether the slot's parent and head equal the key's (the whole text when it fits).
      bool holds(std::uint64_t p, std::string_view text) const {
        if (parent != p) return false;
        const std::size_t n = text.size() < kHead ? text.size() : kHead;
        return std::memcmp(head, text.data(), n) == 0 && (n == kHead || head[n] == '\0');
      }
      void setHead(std::string_view text) {
        std::memset(head, 0, kHead);
        std::memcpy(head, text.data(), text.size() < kHead ? text.size() : kHead);
      }
    };
    struct KeyHome {
      std::uint64_t operator()(const KeySlot& s) const { return s.hash; }
    };
    struct IdSlot {
      std::uint64_t id = 0;
      std::uint32_t hash = 0;    // of its key, to find its key slot
      std::uint32_t filled = 0;  // 1: its text is not empty
    };
    struct IdHome {
      std::uint64_t operator()(const IdSlot& s) const { return mix64(s.id); }
    };
    ProbeTable<KeySlot, KeyHome> byKey;  // the ids by the hash of their key; one key's ids in the order added
    ProbeTable<IdSlot, IdHome> keyOf;    // per id the hash of its key
    std::unordered_map<std::uint64_t, std::size_t> filled;  // parent -> entries with text
    IdSlot* entryOf(std::uint64_t id) {
      return keyOf.find(mix64(id), [id](const IdSlot& s) { return s.id == id; });
    }
    KeySlot* keySlotOf(const IdSlot& at) {
      const std::uint64_t id = at.id;
      return byKey.find(at.hash, [id](const KeySlot& k) { return k.id == id; });
    }
    void add(std::uint64_t id, std::uint32_t hash, std::uint64_t parent, std::string_view text, std::uint8_t flag);
    void remove(IdSlot* at);
  };
  // Calls f(id, flag) for each object that index keys (parent, text), in the order they were added.
  template <typename F>
  void fieldEach(int index, FieldIndexData& d, std::uint64_t parent, std::string_view text, F f) const {
    const FieldIndexDef& def = fieldDefs_[static_cast<std::size_t>(index)];
    const std::uint32_t hash = fieldHash(parent, text);
    d.byKey.probe(hash, [&](const FieldIndexData::KeySlot& s) {
      if (s.hash != hash || !s.holds(parent, text)) return;
      if (text.size() <= FieldIndexData::kHead) return f(s.id, s.flag);
      std::uint64_t p = 0;
      std::string_view t;
      std::uint8_t flag = 0;
      if (fieldText(def, s.id, &p, &t, &flag) && p == parent && t == text) f(s.id, s.flag);
    });
  }
  // The index, up to date and holding parent's children; null when a part it
  // needs could not be built (lazyDamageMet holds why).
  FieldIndexData* fieldData(int index, std::uint64_t parent);
  // Files parent's children in the partial index d; false when a part they
  // lie in could not be built (d then unchanged).
  bool fieldAddParent(const FieldIndexDef& def, FieldIndexData& d, std::uint64_t parent);
  // The same from the source's name index for def, each child judged from
  // its object where the source's rows may not tell it as it is now (the log,
  // a standing rewrite or a change while lazy touched it, or its page is
  // built): 1 filed, 0 the source keeps no such index (d unchanged), -1 a
  // part it needs could not be read or built (d unchanged, lazyDamageMet
  // holding why).
  int fieldAddNamed(const FieldIndexDef& def, FieldIndexData& d, std::uint64_t parent);
  inline static std::vector<FieldIndexDef> fieldDefs_;
  inline static std::vector<FieldIndexDef> keptDefs_;
  // While lazy: every object changed since the store began to build on
  // first use (record, link, made, deleted, and what undo or abort put
  // back), which the source's name indexes do not know of.
  IdSet lazyTouched_;
  std::vector<std::uint64_t> lazyTouchedOrder_;
  std::vector<FieldIndexData> fieldData_;
  bool tracking_ = false;  // some field index is built: changes are marked
  IdSet marked_;
  std::vector<std::uint64_t> markedOrder_;
  static std::uint64_t firstGeneration();
  std::uint64_t generation_ = firstGeneration();
  std::uint64_t shape_ = generation_;
  // The steps of generation_ that wrote record bytes: all, and by the kind of
  // the object written (the last slot: kinds beyond the others, counted in
  // every recordsGeneration); those that wrote alteration flags.
  static constexpr std::size_t kKindSlots = 128;
  std::uint64_t recordWrites_ = 0, flagWrites_ = 0;
  std::uint64_t kindWrites_[kKindSlots] = {};

  Transaction tx_[kMaxHandles];
  std::vector<std::uint16_t> opened_;  // open handles, oldest first
  void closed(std::uint16_t t);
  ObjectTable objects_;
  std::unordered_map<std::uint16_t, IdBits> byKind_;  // live objects by kind
  // Per object, the live objects below it by kind (see countBelow). A dead
  // object keeps the counts of its subtree, which no longer reach its owners.
  KindCountTable below_;
  bool countsStale_ = true;  // built on the first count (and again after a load), kept up from then on
  void countAdjust(std::uint64_t from, std::uint16_t kind, std::int64_t delta);
  void countSubtree(std::uint64_t id, std::uint64_t from, int sign);
  void countsRebuild();
  // Per owner the objects that were given that owner, kept as candidates: an
  // object that has moved away or died stays listed until a walk passes it,
  // so that each place that sets an owner only adds (ownedNote).
  OwnedMap owned_;
  bool ownedStale_ = true;  // built on the first walk (and again after a load), kept up from then on
  void ownedNote(std::uint64_t owner, std::uint64_t id) {
    if (owner && !ownedStale_) owned_[owner].insert(id);
  }
  // An object gone for good: out of its owner's list, and its own list gone.
  void ownedForget(std::uint64_t owner, std::uint64_t id) {
    if (auto it = owned_.find(owner); it != owned_.end()) {
      it->second.erase(id);
      if (it->second.empty()) owned_.erase(it);
      else it->second.compact();
    }
    owned_.erase(id);
  }
  std::uint64_t firstKept(std::uint64_t owner, std::uint64_t after);
  std::size_t liveCount_ = 0;
  // Ids are unique across every database of the process.
  inline static std::uint64_t nextId_ = 1;
  // The history: a ring of slots that keep their storage when reused, so
  // that a commit in the steady state takes no block. From firstStep_ on,
  // undoSteps_ steps that can be undone, oldest first, then redoSteps_ that
  // can be redone, the step undone last first. A step undone or redone is
  // built in spare_ and trades places with the step it inverts.
  std::array<Step, kMaxHistory> steps_;
  std::size_t firstStep_ = 0;
  std::size_t undoSteps_ = 0;
  std::size_t redoSteps_ = 0;
  Step spare_;
  // Dead objects that a step of the history can bring back, with the number
  // of steps naming them.
  std::unordered_map<std::uint64_t, std::uint32_t> held_;
  // The kinds of the deleted objects that have been freed (see deletedKind).
  std::unordered_map<std::uint64_t, std::uint16_t> freedKinds_;
  // (kind, id) -> other end
  InverseLinks inverse_;
  // (kind, owner) -> key list
  KeyLists keys_;
  // The alteration flags by id; while lazy, the owners whose flags were read
  // from the source, and those whose read failed (with its error id).
  AlterationFlags flags_;
  std::unordered_set<std::uint64_t> flagsRead_;
  std::unordered_map<std::uint64_t, std::uint32_t> flagsFailed_;
  // While lazy, the (owner, id) rows read one by one from the source (of
  // owners not read whole): their slot holds the row as read, or a change
  // made since, which a later read of the whole list leaves standing.
  std::set<std::pair<std::uint64_t, std::uint64_t>> flagsKnown_;
  std::size_t flagListsRead_ = 0;
  // A stored flags row put in (an eager load); the flags of an object going
  // (its deletion), and of every object whose flags it keeps.
  std::uint32_t flagsLoad(std::uint64_t owner, std::uint64_t id, const KeyData& data);
  std::uint32_t flagsRead(std::uint64_t owner);
  void flagsPut(std::uint16_t t, AlterationFlags::Slot& s, std::uint64_t owner, std::uint64_t id, std::uint64_t flags);
  std::uint32_t flagRead(std::uint64_t owner, std::uint64_t id);
  // The source's flag rows of owner, checked as a key list's are, handed to the table.
  std::uint32_t flagRows(std::uint64_t owner);
  void flagsDrop(std::uint16_t t, std::uint64_t id);
  // While lazy: the source's entries of key list (owner, kind) handed to put
  // (0 when the source holds no such list; else as LazySource::eachKey).
  std::uint32_t lazyEachKey(std::uint64_t owner, std::uint16_t kind, const KeyPut& put);
  // While lazy: the source's entry (key, id) of key list (owner, kind), as LazySource::keyRow.
  std::uint32_t lazyKeyRow(std::uint64_t owner, std::uint16_t kind, std::string_view key, std::uint64_t id,
                           bool* found, KeyData* data);
  // While lazy: whether lazyKeyRow reads about the whole list (as LazySource::keyRowReadsList).
  bool lazyKeyRowReadsList(std::uint64_t owner, std::uint16_t kind) const;
  // The entries of the key lists of the hashed key kinds, by the hash of
  // (kind, owner, text): the exact look-ups of keyFirst. A key kind is hashed
  // from its first exact look-up in this store on (kinds nobody looks up
  // exactly, such as the blocks filed under their type, cost nothing). From
  // then on each place that adds an entry of that kind to a list or takes one
  // out (keyAdd, keyRemove, their undo, loadKey) adds or removes its slot with
  // it, so the table always holds exactly the entries of those kinds in keys_.
  // An entry stays where it is until it is removed, so a slot names it by address.
  struct KeySlot {
    std::uint64_t id = 0;  // the entry's address (0: the slot is empty)
    std::uint64_t hash = 0;
  };
  struct KeySlotHome {
    std::uint64_t operator()(const KeySlot& s) const { return s.hash; }
  };
  ProbeTable<KeySlot, KeySlotHome> keyHash_;
  std::vector<bool> keyHashed_ = std::vector<bool>(std::size_t{1} << 16);  // by key kind
  // The owners below kKeyOwnerBound that have had a key list in this store
  // (set as a list is made, never cleared: a superset). A look-up for an
  // owner not in it has no list to find, and is answered without a probe of
  // keys_, whose miss costs a cache line in a large store (most objects own
  // no key list; attributes, for one, are asked of objects that have none).
  // Owners at or above the bound are always looked up.
  static constexpr std::uint64_t kKeyOwnerBound = std::uint64_t{1} << 40;
  IdBits keyOwners_;
  bool mayOwnKeys(std::uint64_t owner) const {
    return owner >= kKeyOwnerBound || keyOwners_.contains(owner) || (lazy_ && lazyOwnsKeys(owner));
  }
  static std::uint64_t keyHashOf(std::uint64_t owner, std::uint16_t kind, std::string_view key);
  void keyHashAdd(const KeyEntry& entry);
  void keyHashRemove(const KeyEntry& entry);
  // An entry added to (taken out of) its list with everything that names it:
  // the hash of exact look-ups, the object it names and the owner's list of
  // key kinds. keyInsert answers null when the entry is there already.
  const KeyEntry* keyInsert(std::uint64_t owner, std::uint16_t kind, std::string_view key, std::uint64_t id,
                            const KeyData& data);
  void keyErase(KeyList& list, const KeyEntry* entry);
  // The key lists that may hold memory outside a loaded store's arena (a
  // list changed since the load, or one with entry data), each once.
  std::vector<PairKey> holdingLists_;
  void noteList(KeyList& list) {
    if (!arenaLoaded_ || list.noted()) return;
    if (RecordPool::arenaActive() && !list.hasDataTable()) return;  // loading: everything lands in the arena
    list.setNoted();
    holdingLists_.push_back({list.kind(), list.owner()});
  }
};

// The store of the database the process is connected to (database.cpp).
// Nearly every store call asks, so the answer is kept where a read finds it:
// currentStore follows every change of the current database (null until the
// databases are made, and after they are gone).
extern Store* currentStore;
Store& connectedStore();
inline Store& store() {
  Store* s = currentStore;
  return s ? *s : connectedStore();
}

// The checks of a checked record read, in their order: a live object (kind 0
// is no kind), of kind (0: any), with a record of at least minSize bytes.
// Answers 0 with the object in *found, else RES_NOT_FOUND, RES_WRONG_KIND or
// RES_DB_INCONSISTENT (*found null).
inline std::uint32_t checkedObject(const Store& s, std::uint64_t id, std::uint16_t kind, std::uint32_t minSize,
                                   const Object** found) {
  *found = nullptr;
  const Object* o = id ? s.find(id) : nullptr;
  if (!o || o->kind == 0) return RES_NOT_FOUND;
  if (kind && o->kind != kind) return RES_WRONG_KIND;
  if (o->record.size() < minSize) return RES_DB_INCONSISTENT;
  *found = o;
  return 0;
}

// The text of a key entry that names an object: its id in 20 decimal digits,
// so that such entries sort in the order of their ids.
// The alteration flags a change sets (alteration.cpp): each answers 0 or the
// error id of a failed flag write; the caller then undoes its change.
std::uint32_t alterationCreated(std::uint16_t t, std::uint64_t id);
std::uint32_t alterationWritten(std::uint16_t t, std::uint64_t id);
std::uint32_t alterationLinked(std::uint16_t t, std::uint16_t link, std::uint64_t child, std::uint64_t parent,
                               bool made);
std::uint32_t alterationSinkLinked(std::uint16_t t, std::uint16_t kind, std::uint64_t a, std::uint64_t b, bool made);
std::uint32_t alterationDeleting(std::uint16_t t, std::uint64_t id);
// The states of the DB elements a change concerns (element_states.cpp): each
// answers 0 or the error id of a failed state write; the caller then undoes
// its change.
std::uint32_t elementStatesCreated(std::uint16_t t, std::uint64_t id);
std::uint32_t elementStatesWritten(std::uint16_t t, std::uint64_t id);
std::uint32_t elementStatesLinked(std::uint16_t t, std::uint16_t link, std::uint64_t child, bool made);
std::uint32_t elementStatesDeleting(std::uint16_t t, std::uint64_t id);
// The partner link of inter-controller connections (ik_partners.cpp): the
// kinds that answer TMS_INVERSE_NO_PARTNER when they have no partner; the
// partner end a surviving end keeps naming (0: none); the drop of that name;
// and what deleting an object leaves its partner end (0 or the error id of a
// failed write, the caller then undoes its change).
bool ikPartnerKind(std::uint16_t kind);
std::uint64_t ikPartnerGone(std::uint64_t end);
std::uint32_t ikPartnerGoneDrop(std::uint16_t t, std::uint64_t end);
std::uint32_t ikPartnerDeleting(std::uint16_t t, std::uint64_t id);

inline std::string idKey(std::uint64_t id) {
  char text[24];
  std::snprintf(text, sizeof text, "%020llu", static_cast<unsigned long long>(id));
  return text;
}

// Appends x to the short list v unless v holds it already.
template <typename V, typename T>
void addOnce(V& v, T x) {
  if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}

}  // namespace talvex::quassel
