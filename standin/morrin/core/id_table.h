// A table from object ids to small values, kept in one flat array: what a
// walk asks of each object it meets (its place in a list, its neighbours in a
// flow) is found in one probe of memory instead of a hash node and the
// vectors it points at.
//
// Slots are found by the id's low bits and open addressing: the ids of the
// objects one list holds mostly lie close together, so the slots of
// neighbouring objects lie in the same lines and a walk in list order reads
// the table in order. Ids that fall on few slots (a stride of a power of
// two) make the table scatter them by a multiplicative hash instead, found
// while it is filled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace talvex::morrin {

template <typename V>
class IdTable {
 public:
  // Room for n entries without growing.
  void reserve(std::size_t n) {
    if (2 * n > slots_.size()) rebuild(2 * n, spread_);
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // The value of id (null: none). Id 0 is never held.
  const V* find(std::uint64_t id) const {
    if (slots_.empty() || id == 0) return nullptr;
    for (std::size_t i = home(id);; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.id == id) return &s.value;
      if (s.id == 0) return nullptr;
    }
  }
  V* find(std::uint64_t id) { return const_cast<V*>(static_cast<const IdTable&>(*this).find(id)); }

  // The value of id, made from V{} when it had none (*made tells which).
  V& insert(std::uint64_t id, bool* made = nullptr) {
    if (2 * (size_ + 1) > slots_.size()) rebuild(2 * (size_ + 1), spread_);
    std::size_t probes = 0;
    for (std::size_t i = home(id);; i = (i + 1) & mask_, ++probes) {
      Slot& s = slots_[i];
      if (s.id == id) {
        if (made) *made = false;
        return s.value;
      }
      if (s.id != 0) continue;
      // A long run of taken slots: the ids crowd together on few homes.
      if (probes > kLongRun && !spread_) {
        rebuild(slots_.size(), true);
        return insert(id, made);
      }
      s.id = id;
      s.value = V{};
      ++size_;
      if (made) *made = true;
      return s.value;
    }
  }

  void clear() {
    slots_.clear();
    mask_ = 0;
    size_ = 0;
    spread_ = false;
  }

 private:
  struct Slot {
    std::uint64_t id = 0;
    V value{};
  };
  static constexpr std::size_t kLongRun = 32;

  std::size_t home(std::uint64_t id) const {
    const std::uint64_t h = spread_ ? (id * 0x9E3779B97F4A7C15ull) >> 20 : id;
    return static_cast<std::size_t>(h) & mask_;
  }
  // Moves every entry into a table of at least n slots (a power of two).
  void rebuild(std::size_t n, bool spread) {
    std::size_t size = 16;
    while (size < n) size *= 2;
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    spread_ = spread;
    size_ = 0;
    for (const Slot& s : old)
      if (s.id) insert(s.id) = s.value;
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
  bool spread_ = false;
};

}  // namespace talvex::morrin
