// The alteration flags of a store's objects (alteration_flags.h): the table
// by id, and the store's changes, loads and rows of it.
#include "alteration_flags.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include <talvex/kinds.h>
#include <talvex/results.h>

#include "store.h"

namespace talvex::quassel {

static_assert(Store::kFlagsKind == KK_ALTERATION_FLAGS, "the flags' rows keep their key kind");

// ---- the table ---------------------------------------------------------------

AlterationFlags::Slot& AlterationFlags::at(std::uint64_t id) {
  const std::uint64_t p = id >> kPageBits;
  if (p >= pages_.size()) pages_.resize(p + 1);
  if (!pages_[p]) pages_[p] = std::make_unique<Slot[]>(kSlots);
  return pages_[p][id & (kSlots - 1)];
}

void AlterationFlags::putUnlisted(Slot& s, std::uint64_t owner, std::uint64_t id, std::uint64_t flags) {
  // Listed under another owner: that list keeps a stale id, which its next
  // walk drops (the slot no longer names that owner).
  const bool listed = (s.owner & kListed) && (s.owner & ~kListed) == owner;
  s.flags = flags;
  s.owner = owner | (listed ? kListed : 0);
  if (flags && owner != id && !listed) {
    if (!lastList_ || lastOwner_ != owner) {
      lastList_ = &lists_[owner];  // a node's value stays where it is until it is erased
      lastOwner_ = owner;
    }
    lastList_->push_back(id);
    s.owner |= kListed;
  }
}

void AlterationFlags::listed(std::uint64_t owner, std::vector<std::uint64_t>* ids) {
  ids->clear();
  if (of(owner, owner)) ids->push_back(owner);  // an owner's own flags are kept under itself
  auto it = lists_.find(owner);
  if (it == lists_.end()) return;
  std::vector<std::uint64_t>& v = it->second;
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  std::size_t kept = 0;
  for (std::uint64_t id : v) {
    Slot* s = const_cast<Slot*>(find(id));
    if ((s->owner & ~kListed) != owner) continue;  // moved to another owner: listed there
    if (!s->flags) {
      s->owner &= ~kListed;  // cleared: listed again when set again
      continue;
    }
    v[kept++] = id;
  }
  v.resize(kept);
  ids->insert(ids->end(), v.begin(), v.end());
  std::inplace_merge(ids->begin(), ids->begin() + (ids->size() - v.size()), ids->end());
  // An emptied list stays with its block: the ids it dropped come back one
  // by one as their objects change again, each an append within its room.
  lastList_ = &v;
  lastOwner_ = owner;
}

void AlterationFlags::each(std::vector<std::pair<std::uint64_t, std::vector<std::uint64_t>>>* out) const {
  std::map<std::uint64_t, std::vector<std::uint64_t>> byOwner;
  for (std::size_t p = 0; p < pages_.size(); ++p) {
    if (!pages_[p]) continue;
    for (std::uint64_t i = 0; i < kSlots; ++i)
      if (const Slot& s = pages_[p][i]; s.flags) byOwner[s.owner & ~kListed].push_back((p << kPageBits) | i);
  }
  out->assign(byOwner.begin(), byOwner.end());
}

// ---- the store's flags -----------------------------------------------------

namespace {
std::uint64_t flagsIn(const KeyData& data) {
  std::uint64_t flags = 0;
  std::memcpy(&flags, data.data(), sizeof flags);
  return flags;
}
KeyData dataOf(std::uint64_t flags) {
  KeyData d{};
  std::memcpy(d.data(), &flags, sizeof flags);
  return d;
}
}  // namespace

std::uint32_t Store::flagsRead(std::uint64_t owner) {
  if (flagsRead_.count(owner)) return 0;
  if (auto it = flagsFailed_.find(owner); it != flagsFailed_.end()) return it->second;
  ++flagListsRead_;
  if (std::uint32_t e = flagRows(owner)) {
    flagsFailed_[owner] = e;
    return e;
  }
  flagsRead_.insert(owner);
  // The rows read one by one are in the table now as the whole list's are.
  flagsKnown_.erase(flagsKnown_.lower_bound({owner, 0}), flagsKnown_.upper_bound({owner, ~std::uint64_t{0}}));
  return 0;
}

std::uint32_t Store::flagRead(std::uint64_t owner, std::uint64_t id) {
  if (flagsRead_.count(owner)) return 0;
  if (auto it = flagsFailed_.find(owner); it != flagsFailed_.end()) return it->second;
  if (flagsKnown_.count({owner, id})) return 0;
  // A list the source reads whole for any one row (an image written before
  // lists were cut into blocks) is read once for all its rows: else every
  // commit that changes another object's flags reads it all again.
  if (lazyKeyRowReadsList(owner, kFlagsKind)) return flagsRead(owner);
  // The row (the id as its key, the id) alone, read with the part of the
  // list that holds it, checked as that part is. A failure is the owner's
  // as the whole read's would be: every ask answers it.
  bool found = false;
  KeyData data{};
  if (std::uint32_t e = lazyKeyRow(owner, kFlagsKind, idKey(id), id, &found, &data)) {
    flagsFailed_[owner] = e;
    return e;
  }
  flagsKnown_.insert({owner, id});
  // Flags written since the open under another owner stand.
  const std::uint64_t flags = found ? flagsIn(data) : 0;
  const AlterationFlags::Slot* s = flags_.find(id);
  if (flags && !(s && s->flags)) flags_.put(owner, id, flags);
  return 0;
}

std::uint32_t Store::flagRows(std::uint64_t owner) {
  // The source's rows of the owner, each checked as a key list's are (an
  // object id, a text no longer than a key, after the entry before it).
  struct Into {
    Store* store;
    std::uint64_t owner;
    std::vector<std::uint64_t> put;
    std::string lastText;
    std::uint64_t lastId = 0;
    static std::uint32_t take(void* to, std::string_view text, std::uint64_t id, const KeyData& data) {
      Into& in = *static_cast<Into*>(to);
      if (id == 0 || text.size() > 64) return TMS_DB_DAMAGED;
      if (in.lastId) {
        const int c = textCompare(in.lastText, text);
        if (c > 0 || (c == 0 && in.lastId >= id)) return TMS_DB_DAMAGED;
      }
      in.lastText.assign(text);
      in.lastId = id;
      const std::uint64_t flags = flagsIn(data);
      // Flags written since the open under another owner stand, and so do
      // the rows read one by one before (or what a change made of them).
      const AlterationFlags::Slot* s = in.store->flags_.find(id);
      if (!flags || (s && s->flags)) return 0;
      if (in.store->flagsKnown_.count({in.owner, id})) return 0;
      in.store->flags_.put(in.owner, id, flags);
      in.put.push_back(id);
      return 0;
    }
    void drop() {
      for (std::uint64_t id : put) store->flags_.put(owner, id, 0);
      put.clear();
      lastText.clear();
      lastId = 0;
    }
  } into{this, owner, {}, {}, 0};
  std::uint32_t e = lazyEachKey(owner, kFlagsKind, KeyPut{&into, Into::take});
  if (e == kLazyReadAgain) {
    // Damage met part way, read past from elsewhere: the list again from its start.
    into.drop();
    e = lazyEachKey(owner, kFlagsKind, KeyPut{&into, Into::take});
    if (e == kLazyReadAgain) e = TMS_DB_DAMAGED;
  }
  if (e) into.drop();
  return e;
}

void Store::flagsPut(std::uint16_t t, std::uint64_t owner, std::uint64_t id, std::uint64_t flags) {
  if (!flags && !flags_.find(id)) return;  // none kept, none to clear
  flagsPut(t, flags_.slot(id), owner, id, flags);
}

void Store::flagsPut(std::uint16_t t, AlterationFlags::Slot& s, std::uint64_t owner, std::uint64_t id,
                     std::uint64_t flags) {
  std::uint64_t before = s.flags;
  if (before && (s.owner & ~AlterationFlags::kListed) != owner) {
    // Flags kept under another owner (the object moved to another program,
    // or its CPU got its program since) go with their row.
    const std::uint64_t was = s.owner & ~AlterationFlags::kListed;
    recordFlags(t, id, was, before);
    flags_.put(s, was, id, 0);
    before = 0;
  }
  if (before == flags) return;
  recordFlags(t, id, owner, before);
  flags_.put(s, owner, id, flags);
}

void Store::flagsOr(std::uint16_t t, std::uint64_t owner, std::uint64_t id, std::uint64_t bits) {
  if (!bits) return;
  AlterationFlags::Slot& s = flags_.slot(id);
  const std::uint64_t have = s.flags;
  if (have && (s.owner & ~AlterationFlags::kListed) != owner) {
    flagsPut(t, s, owner, id, bits);  // kept under another owner: they go with their row
    return;
  }
  if ((have | bits) == have) return;  // set already: no change, no journal entry
  recordFlags(t, id, owner, have);
  flags_.put(s, owner, id, have | bits);
}

void Store::flagsResetAll(std::uint16_t t, std::uint64_t owner) {
  std::vector<std::uint64_t> ids;
  flags_.listed(owner, &ids);
  for (std::uint64_t id : ids) flagsPut(t, owner, id, 0);
}

void Store::flagsDrop(std::uint16_t t, std::uint64_t id) {
  if (const AlterationFlags::Slot* s = flags_.find(id); s && s->flags)
    flagsPut(t, s->owner & ~AlterationFlags::kListed, id, 0);
  flagsResetAll(t, id);
}

std::uint32_t Store::flagsLoad(std::uint64_t owner, std::uint64_t id, const KeyData& data) {
  const std::uint64_t flags = flagsIn(data);
  if (!flags) return 0;
  // A folder written before a flag moved with its object may hold a second
  // row of the object: the one under a program stands over the one under the
  // object itself, which its readers no longer reached.
  if (const AlterationFlags::Slot* s = flags_.find(id); s && s->flags) {
    const std::uint64_t was = s->owner & ~AlterationFlags::kListed;
    if (was != id || owner == id) return 0;
  }
  flags_.put(owner, id, flags);
  ++generation_;
  return 0;
}

bool Store::keyRowData(std::uint64_t owner, std::uint16_t kind, std::string_view key, std::uint64_t id,
                       KeyData* data) const {
  if (kind == kFlagsKind) {
    const std::uint64_t flags = flags_.of(owner, id);
    if (flags) *data = dataOf(flags);
    return flags != 0;
  }
  const KeyList* l = keys(owner, kind);
  const KeyEntry* entry = l ? l->entry(key, id) : nullptr;
  if (entry) *data = entry->data();
  return entry != nullptr;
}

void Store::keyRowsOf(std::uint64_t owner, std::uint16_t kind,
                      const std::function<void(std::string_view, std::uint64_t, const KeyData&)>& f) const {
  if (kind == kFlagsKind) {
    std::vector<std::uint64_t> ids;
    const_cast<AlterationFlags&>(flags_).listed(owner, &ids);
    for (std::uint64_t id : ids) f(idKey(id), id, dataOf(flags_.of(owner, id)));
    return;
  }
  if (const KeyList* list = keys(owner, kind))
    for (const KeyEntry& e : *list) f(e.key(), e.id(), e.data());
}

void Store::flagListsEach(const std::function<void(std::uint64_t owner, const KeyList&)>& f) const {
  std::vector<std::pair<std::uint64_t, std::vector<std::uint64_t>>> all;
  flags_.each(&all);
  for (const auto& [owner, ids] : all) {
    KeyList list(owner, kFlagsKind);
    for (std::uint64_t id : ids) list.append(idKey(id), id, dataOf(flags_.of(owner, id)));
    f(owner, list);
  }
}

}  // namespace talvex::quassel
