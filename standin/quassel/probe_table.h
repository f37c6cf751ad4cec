// An open-addressing hash table of small fixed slots in one array (linear
// probing, removal by shifting back): no node and no allocation per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <utility>
#include <vector>

namespace talvex::quassel {

inline std::uint64_t mix64(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  x ^= x >> 33;
  return x;
}

// Slot: a struct with a member id (0: the slot is empty). Home: a function
// object giving the hash a slot is found by.
//
// The array grows by half once it is three quarters full, so that it stays
// between half and three quarters full (a table doubled would drop to three
// eighths): a hash is taken to its home slot by a multiplication (its high
// bits scaled to the array's size), not by a mask, so that any size will do.
//
// Entries with the same hash keep the order in which they were added: a new
// entry goes to the first free slot after its home, which lies beyond every
// entry of that home; a removal shifts later entries back without passing
// one of the same home over another; growing re-adds them cluster by cluster
// in order.
template <typename Slot, typename Home>
class ProbeTable {
 public:
  ProbeTable() = default;
  ProbeTable(const ProbeTable&) = default;
  ProbeTable& operator=(const ProbeTable&) = default;
  // A table moved from is left empty, its size with it.
  ProbeTable(ProbeTable&& o) noexcept
      : slots_(std::move(o.slots_)), n_(std::exchange(o.n_, 0)), used_(std::exchange(o.used_, 0)) {}
  ProbeTable& operator=(ProbeTable&& o) noexcept {
    if (this == &o) return *this;
    slots_ = std::move(o.slots_);
    o.slots_.clear();
    n_ = std::exchange(o.n_, 0);
    used_ = std::exchange(o.used_, 0);
    return *this;
  }

  std::size_t size() const { return used_; }

  // Adds s (its id not 0).
  void insert(const Slot& s) {
    if ((used_ + 1) * 4 > n_ * 3) grow();
    place(s);
    ++used_;
  }
  // The slot of the first entry from hash on for which match(slot) holds, or null.
  template <typename Match>
  const Slot* find(std::uint64_t hash, Match match) const {
    if (!n_) return nullptr;  // no slots yet (a table has at least 16 once it has any)
    const Slot* slots = slots_.data();
    for (std::size_t i = homeOf(hash, n_); slots[i].id; i = after(i))
      if (match(slots[i])) return &slots[i];
    return nullptr;
  }
  template <typename Match>
  Slot* find(std::uint64_t hash, Match match) {
    return const_cast<Slot*>(static_cast<const ProbeTable*>(this)->find(hash, match));
  }
  // Asks the processor for the slot where find(hash, ...) begins.
  void prefetch(std::uint64_t hash) const {
    if (n_) __builtin_prefetch(slots_.data() + homeOf(hash, n_));
  }
  // Calls f(slot) for every entry, in no particular order.
  template <typename F>
  void forEach(F f) const {
    for (const Slot& s : slots_)
      if (s.id) f(s);
  }
  // Calls f(slot) for every entry met in the probe from hash (the caller
  // picks those that are its own), in the order they were added.
  template <typename F>
  void probe(std::uint64_t hash, F f) const {
    if (!n_) return;
    for (std::size_t i = homeOf(hash, n_); slots_[i].id; i = after(i)) f(slots_[i]);
  }
  // Removes the entry at s (from find).
  void erase(Slot* s) {
    std::size_t hole = static_cast<std::size_t>(s - slots_.data());
    for (std::size_t j = after(hole); slots_[j].id; j = after(j)) {
      std::size_t home = homeOf(Home{}(slots_[j]), n_);
      // j may move to the hole when its home does not lie in (hole, j].
      bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
      if (stays) continue;
      slots_[hole] = slots_[j];
      hole = j;
    }
    slots_[hole] = Slot{};
    --used_;
  }

 private:
  // The home slot of hash in an array of n slots: the hash spread over 64
  // bits (a hash of 32 bits has its high bits zero), then scaled to [0, n).
  static std::size_t homeOf(std::uint64_t hash, std::size_t n) {
    const std::uint64_t spread = hash * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>((static_cast<unsigned __int128>(spread) * n) >> 64);
  }
  // The slot after i, round the array.
  std::size_t after(std::size_t i) const { return i + 1 == n_ ? 0 : i + 1; }
  void place(const Slot& s) {
    std::size_t i = homeOf(Home{}(s), n_);
    while (slots_[i].id) i = after(i);
    slots_[i] = s;
  }
  void grow() {
    std::vector<Slot> old(n_ == 0 ? 16 : n_ + n_ / 2);
    old.swap(slots_);
    n_ = slots_.size();
    if (old.empty()) return;
    // From an empty slot on, round the array: each cluster in its order.
    std::size_t start = 0;
    while (old[start].id) ++start;
    for (std::size_t k = 0, at = start; k < old.size(); ++k, at = at + 1 == old.size() ? 0 : at + 1)
      if (old[at].id) place(old[at]);
  }

  std::vector<Slot> slots_;
  std::size_t n_ = 0;  // the array's size, kept beside it (0 while it has none)
  std::size_t used_ = 0;
};

// A set of ids (not 0) in one open-addressing array: no node and no
// allocation per id. A slot holds an id only while its stamp is the set's
// current one, so clear() costs nothing while the array is small (it only
// moves to a new stamp) and gives a large one back, so that a set that once
// held many ids costs nothing later and one that is filled and cleared again
// and again allocates nothing.
class IdSet {
 public:
  static constexpr std::size_t kKeptSlots = 1024;

  // Adds id; true when it was not there yet.
  bool insert(std::uint64_t id) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    std::size_t i = mix64(id) & mask();
    for (; slots_[i].stamp == stamp_; i = (i + 1) & mask())
      if (slots_[i].id == id) return false;
    slots_[i] = {id, stamp_};
    ++used_;
    return true;
  }
  bool contains(std::uint64_t id) const {
    if (slots_.empty()) return false;
    for (std::size_t i = mix64(id) & mask(); slots_[i].stamp == stamp_; i = (i + 1) & mask())
      if (slots_[i].id == id) return true;
    return false;
  }
  // Adds every id of other.
  void merge(const IdSet& other) {
    for (const Slot& s : other.slots_)
      if (s.stamp == other.stamp_) insert(s.id);
  }
  void clear() {
    if (slots_.size() > kKeptSlots) {
      std::vector<Slot>().swap(slots_);
    } else if (used_ && ++stamp_ == 0) {  // the stamps went round: every slot is made free again
      std::fill(slots_.begin(), slots_.end(), Slot{});
      stamp_ = 1;
    }
    used_ = 0;
  }
  std::size_t size() const { return used_; }
  bool empty() const { return used_ == 0; }
  // The slots the set holds now (tests: a large set is given back on clear).
  std::size_t capacity() const { return slots_.size(); }

 private:
  struct Slot {
    std::uint64_t id = 0;
    std::uint32_t stamp = 0;  // the slot holds id while this is the set's stamp
  };
  std::size_t mask() const { return slots_.size() - 1; }
  void grow() {
    std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
    old.swap(slots_);
    std::uint32_t was = stamp_;
    stamp_ = 1;
    used_ = 0;
    for (const Slot& s : old)
      if (s.stamp == was) insert(s.id);
  }

  std::vector<Slot> slots_;
  std::uint32_t stamp_ = 1;
  std::size_t used_ = 0;
};

}  // namespace talvex::quassel
