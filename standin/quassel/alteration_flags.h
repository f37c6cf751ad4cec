// The alteration flags of a store's objects (alteration_flags.cpp): per id
// the 64 flags and the owner they are kept under (the object's program, or
// the object itself when it belongs to none), in pages of ids, so that a
// change's flags are read and written in one step by id, with no text key
// and no search; and per owner other than the object itself, the ids whose
// flags it keeps, for the walks over a program's altered objects and for
// clearing them all.
//
// On disk the flags stay what they were: one key row (owner,
// KK_ALTERATION_FLAGS, the id as 20 decimal digits, id) with the flags as
// the row's data. The store reads such rows into this table and hands them
// out again as key lists wherever it hands out its key lists as rows (the
// image, the tables, the dump and the digest).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace talvex::quassel {

class AlterationFlags {
 public:
  // One object's flags and the owner they are kept under.
  struct Slot {
    std::uint64_t flags = 0;
    std::uint64_t owner = 0;  // the top bit: the id stands in the owner's list
  };
  static constexpr std::uint64_t kListed = std::uint64_t{1} << 63;

  AlterationFlags() = default;
  AlterationFlags(const AlterationFlags&) = delete;
  AlterationFlags& operator=(const AlterationFlags&) = delete;

  // The flags of id kept under owner (0: none, or kept under another owner).
  std::uint64_t of(std::uint64_t owner, std::uint64_t id) const {
    const Slot* s = find(id);
    return s && (s->owner & ~kListed) == owner ? s->flags : 0;
  }
  // The slot of id (null: no flags were ever kept for an id of its page).
  const Slot* find(std::uint64_t id) const {
    const std::uint64_t p = id >> kPageBits;
    return p < pages_.size() && pages_[p] ? &pages_[p][id & (kSlots - 1)] : nullptr;
  }
  Slot* find(std::uint64_t id) { return const_cast<Slot*>(static_cast<const AlterationFlags*>(this)->find(id)); }
  // Sets the flags of id under owner (the slot's former owner is replaced),
  // and lists the id under owner when they are set and owner is not id.
  void put(std::uint64_t owner, std::uint64_t id, std::uint64_t flags) {
    if (!flags && !find(id)) return;  // nothing kept, nothing to clear
    put(at(id), owner, id, flags);
  }
  void put(Slot& s, std::uint64_t owner, std::uint64_t id, std::uint64_t flags) {
    if (s.owner == (owner | kListed)) {
      s.flags = flags;  // listed under owner already: its list stays as it is
      return;
    }
    putUnlisted(s, owner, id, flags);
  }
  // Whether id's slot s, not listed under owner, names owner and lets a
  // change of its flags be made with no look-up: either owner is id (an
  // object's own flags are in no list), or owner's list is the one at hand
  // (a walk dropped the id when a reset had cleared its flags: the first
  // change after the next reset lists it again).
  bool putsUnlisted(const Slot& s, std::uint64_t owner, std::uint64_t id) const {
    return s.owner == owner && (owner == id || owner == lastOwner_);
  }
  // The change putsUnlisted answered for: s's flags set, and id appended to
  // the list at hand when they are set and owner is not id.
  void putUnlistedHere(Slot& s, std::uint64_t owner, std::uint64_t id, std::uint64_t flags) {
    s.flags = flags;
    if (owner == id || !flags) return;
    lastList_->push_back(id);
    s.owner = owner | kListed;
  }
  // The slot of id, its page made when it has none.
  Slot& slot(std::uint64_t id) {
    const std::uint64_t p = id >> kPageBits;
    if (p < pages_.size() && pages_[p]) [[likely]]
      return pages_[p][id & (kSlots - 1)];
    return at(id);
  }
  // The ids with flags kept under owner, ascending; the owner's list drops
  // the ids that no longer have any, and keeps its room (the ids cleared by a
  // reset are mostly set again next) as the list added to next.
  void listed(std::uint64_t owner, std::vector<std::uint64_t>* ids);
  // Every owner's ids with flags, by owner ascending and each ascending (a
  // walk over every page: for writing every row and for the dump).
  void each(std::vector<std::pair<std::uint64_t, std::vector<std::uint64_t>>>* out) const;

 private:
  static constexpr unsigned kPageBits = 10;
  static constexpr std::uint64_t kSlots = std::uint64_t{1} << kPageBits;
  Slot& at(std::uint64_t id);
  void putUnlisted(Slot& s, std::uint64_t owner, std::uint64_t id, std::uint64_t flags);
  std::vector<std::unique_ptr<Slot[]>> pages_;
  // Per owner other than the object itself: a superset of the ids whose
  // flags it keeps, each once while its slot says it is listed. The list
  // added to or walked last is kept at hand (a change sets flags of one
  // program after another of its objects).
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> lists_;
  std::uint64_t lastOwner_ = 0;
  std::vector<std::uint64_t>* lastList_ = nullptr;
};

}  // namespace talvex::quassel
