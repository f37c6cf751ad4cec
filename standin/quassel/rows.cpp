// The store as rows: what a committed change touched (from its journal), and
// the loading of stored rows into an empty store.
//
// A link row holds a child's parent and the child after it; the first child
// of a list is the one no row names as next. A commit therefore touches, beside
// the children it inserted or removed, the child before each of them: the last
// change of any child's next is either an insertion right after it (the
// inserted child still follows it, so it is the current predecessor of a
// touched child) or the removal of the child after it (the removal's journal
// entry names it).
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include <talvex/results.h>

#include "store.h"

namespace talvex::quassel {

namespace {

struct KeyRowHash {
  std::size_t operator()(const KeyRow& k) const noexcept {
    std::size_t h = std::hash<std::string>()(k.key);
    h ^= (k.owner * 0x9E3779B97F4A7C15ull) + (std::uint64_t(k.kind) << 48) + k.id * 0x632BE59BD9B4E019ull;
    return h;
  }
};
struct KeyRowEq {
  bool operator()(const KeyRow& a, const KeyRow& b) const {
    return a.owner == b.owner && a.kind == b.kind && a.id == b.id && a.key == b.key;
  }
};

}  // namespace

void Store::writeSetOf(const std::vector<JournalPart>& parts, WriteSet& rows) const {
  std::unordered_set<std::uint64_t> objects;
  std::unordered_set<PairKey, PairHash> links, inverses;
  std::unordered_set<KeyRow, KeyRowHash, KeyRowEq> keys;
  auto object = [&](std::uint64_t id) {
    if (objects.insert(id).second) rows.objects.push_back(id);
  };
  auto link = [&](std::uint16_t kind, std::uint64_t child) {
    if (child && links.insert({kind, child}).second) rows.links.emplace_back(kind, child);
  };
  auto inverse = [&](std::uint16_t kind, std::uint64_t id) {
    if (inverses.insert({kind, id}).second) rows.inverses.emplace_back(kind, id);
  };
  auto key = [&](std::uint64_t owner, std::uint16_t kind, const std::string& text, std::uint64_t id) {
    KeyRow k{owner, kind, text, id};
    if (keys.insert(k).second) rows.keys.push_back(std::move(k));
  };
  std::vector<std::pair<std::uint16_t, std::uint64_t>> moved;  // children inserted or removed
  auto entry = [&](const Undo& u) {
      std::visit(
          [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, UndoRecord> || std::is_same_v<T, UndoCreate> ||
                          std::is_same_v<T, UndoDelete> || std::is_same_v<T, UndoOwner>) {
              object(x.id);
            } else if constexpr (std::is_same_v<T, UndoLinkInsert>) {
              link(x.link, x.child);
              moved.emplace_back(x.link, x.child);
            } else if constexpr (std::is_same_v<T, UndoLinkRemove>) {
              link(x.link, x.child);
              link(x.link, x.prev);
              moved.emplace_back(x.link, x.child);
            } else if constexpr (std::is_same_v<T, UndoInverseSet> || std::is_same_v<T, UndoInverseRemove>) {
              inverse(x.kind, x.a);
              inverse(x.kind, x.b);
            } else {
              key(x->owner, x->kind, x->key, x->id);
            }
          },
          u);
  };
  auto flag = [&](const FlagUndo& f) { key(f.owner, kFlagsKind, idKey(f.id), f.id); };
  for (const JournalPart& part : parts)
    eachInOrder(*part.entries, 0, part.entries->size(), part.flags, 0, part.flagCount, entry, flag);
  for (auto [kind, child] : moved)
    if (const LinkNode* n = node(kind, child)) link(kind, n->prev);
}

std::uint32_t Store::loadObject(std::uint64_t id, std::uint16_t kind, std::uint64_t owner,
                                const std::uint8_t* bytes, std::size_t size) {
  if (id == 0 || size < 2) return TMS_BAD_ARGUMENT;
  std::uint8_t* room = loadObjectRoom(id, kind, owner, size);
  if (!room) return TMS_EXISTS;
  std::memcpy(room, bytes, size);
  return 0;
}

std::uint8_t* Store::loadObjectRoom(std::uint64_t id, std::uint16_t kind, std::uint64_t owner, std::size_t size) {
  if (id == 0 || size < 2) return nullptr;
  Object* o = objects_.insert(id);
  if (!o) return nullptr;
  o->kind = kind;
  o->owner = owner;
  std::uint8_t* room = o->record.allocate(size);
  noteHolding(o);  // a record loaded outside the arena
  if (kind != loadKind_ || !loadKindIds_) {
    loadKind_ = kind;
    loadKindIds_ = &byKind_[kind];  // a node of the map: stays where it is
  }
  loadKindIds_->insert(id);
  ++liveCount_;
  countsStale_ = true;  // loaded in any order: the counts are rebuilt when asked
  ownedStale_ = true;
  mark(id);
  loadNextId(id + 1);
  return room;
}

std::uint32_t Store::loadChildren(std::uint16_t link, std::uint64_t parent,
                                  const std::vector<std::uint64_t>& children) {
  Object* p = find(parent);
  if (!p) return RES_NOT_FOUND;
  if (children.empty()) return 0;
  if (p->head(link)) return TMS_EXISTS;  // one list per parent and link kind
  for (std::size_t i = 0; i < children.size(); ++i) {
    std::uint64_t child = children[i];
    Object* c = child == parent ? nullptr : find(child);
    if (!c) return child == parent ? TMS_EXISTS : RES_NOT_FOUND;
    if (c->node(link)) return TMS_EXISTS;
    c->addNode(link) = LinkNode{parent, i ? children[i - 1] : 0, i + 1 < children.size() ? children[i + 1] : 0};
    noteHolding(c);
    mark(child);
  }
  p->addHead(link) = ListHead{children.front(), children.back(), static_cast<std::uint32_t>(children.size())};
  noteHolding(p);
  return 0;
}

void Store::loadReserve(std::size_t objects, std::size_t links) {
  // The object table grows by pages as ids reach them; links live in the objects.
  (void)objects;
  (void)links;
}

std::uint32_t Store::loadInverse(std::uint16_t kind, std::uint64_t id, std::uint64_t other) {
  Object* o = find(id);
  if (!o || !find(other)) return RES_NOT_FOUND;
  if (id == other || !inverse_.add(kind, id, other)) return TMS_EXISTS;
  addOnce(o->more().inverseKinds, kind);
  noteHolding(o);
  ++generation_;  // an answer kept from the store before this no longer holds
  ++shape_;
  return 0;
}

std::uint32_t Store::loadKey(std::uint64_t owner, std::uint16_t kind, std::string_view key, std::uint64_t id,
                             const KeyData& data) {
  if (!find(owner) || !find(id)) return RES_NOT_FOUND;
  if (key.size() > 64) return TMS_KEY_TOO_LONG;
  if (kind == kFlagsKind) return flagsLoad(owner, id, data);
  if (!keyInsert(owner, kind, key, id, data)) return TMS_EXISTS;
  ++generation_;
  ++shape_;
  return 0;
}

void Store::loadResize(std::uint64_t id, std::size_t size) {
  if (Object* o = find(id); o && o->record.size() < size) {
    o->record.resize(size, 0);
    noteHolding(o);
    mark(id);
  }
}

}  // namespace talvex::quassel
