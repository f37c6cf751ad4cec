// The ids of the objects given one owner, as a sorted array: 8 bytes an id
// where a tree set costs a node each.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace talvex::quassel {

// Ids in ascending order. A removed id stays in place with its top bit set (a
// hole), so a removal is a binary search and no move; the holes are squeezed
// out once they make up half the array, which keeps a walk over the array
// (that steps over holes) at a constant cost per id it delivers. Ids are below
// 2^63, so the top bit is free, and the order of the ids without it is the
// order of the array, holes included.
class OwnedIds {
 public:
  static constexpr std::uint64_t kHole = std::uint64_t{1} << 63;

  bool empty() const { return ids_.size() == holes_; }
  // Index of the first slot whose id is above id (the end: size()).
  std::size_t upperBound(std::uint64_t id) const {
    return static_cast<std::size_t>(
        std::upper_bound(ids_.begin(), ids_.end(), id, [](std::uint64_t v, std::uint64_t x) { return v < (x & ~kHole); }) -
        ids_.begin());
  }
  std::size_t size() const { return ids_.size(); }
  bool hole(std::size_t i) const { return (ids_[i] & kHole) != 0; }
  std::uint64_t at(std::size_t i) const { return ids_[i] & ~kHole; }

  void insert(std::uint64_t id) {
    if (ids_.empty() || (ids_.back() & ~kHole) < id) {  // the common case: a new object, the largest id
      if (!ids_.empty() && hole(ids_.size() - 1)) {
        ids_.back() = id;
        --holes_;
      } else {
        ids_.push_back(id);
      }
      return;
    }
    std::size_t i = lowerBound(id);
    if (i < ids_.size() && at(i) == id) {
      if (hole(i)) {
        ids_[i] = id;
        --holes_;
      }
      return;
    }
    if (i > 0 && hole(i - 1)) {  // a hole just before keeps the order when it takes the id
      ids_[i - 1] = id;
      --holes_;
      return;
    }
    ids_.insert(ids_.begin() + static_cast<std::ptrdiff_t>(i), id);
  }
  // Makes slot i a hole (it must hold an id).
  void eraseAt(std::size_t i) {
    ids_[i] |= kHole;
    ++holes_;
  }
  void erase(std::uint64_t id) {
    std::size_t i = lowerBound(id);
    if (i < ids_.size() && at(i) == id && !hole(i)) eraseAt(i);
  }
  // Squeezes the holes out once they are half the array (slot indexes change).
  void compact() {
    if (holes_ == 0 || holes_ * 2 < ids_.size()) return;
    ids_.erase(std::remove_if(ids_.begin(), ids_.end(), [](std::uint64_t v) { return (v & kHole) != 0; }),
               ids_.end());
    holes_ = 0;
    if (ids_.capacity() > 2 * ids_.size() + 8) ids_.shrink_to_fit();
  }
  // Loading: ids appended in any order, then sorted once.
  void append(std::uint64_t id) { ids_.push_back(id); }
  void sort() {
    std::sort(ids_.begin(), ids_.end());
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
  }

 private:
  std::size_t lowerBound(std::uint64_t id) const {
    return static_cast<std::size_t>(
        std::lower_bound(ids_.begin(), ids_.end(), id, [](std::uint64_t v, std::uint64_t x) { return (v & ~kHole) < x; }) -
        ids_.begin());
  }

  std::vector<std::uint64_t> ids_;
  std::size_t holes_ = 0;
};

}  // namespace talvex::quassel
