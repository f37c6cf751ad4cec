// The ids of the objects given one owner, as a sorted array: 8 bytes an id
// where a tree set costs a node each, and no allocation for a few ids.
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
  // Up to this many slots live in the object itself: most owners own a few
  // objects, and those cost no allocation of their own.
  static constexpr std::uint32_t kInline = 3;

  OwnedIds() = default;
  OwnedIds(const OwnedIds&) = delete;
  OwnedIds& operator=(const OwnedIds&) = delete;
  OwnedIds(OwnedIds&& o) noexcept { take(o); }
  OwnedIds& operator=(OwnedIds&& o) noexcept {
    if (this != &o) {
      release();
      take(o);
    }
    return *this;
  }
  ~OwnedIds() { release(); }

  bool empty() const { return size_ == holes_; }
  // Index of the first slot whose id is above id (the end: size()).
  std::size_t upperBound(std::uint64_t id) const {
    return static_cast<std::size_t>(
        std::upper_bound(data(), data() + size_, id, [](std::uint64_t v, std::uint64_t x) { return v < (x & ~kHole); }) -
        data());
  }
  std::size_t size() const { return size_; }
  bool hole(std::size_t i) const { return (data()[i] & kHole) != 0; }
  std::uint64_t at(std::size_t i) const { return data()[i] & ~kHole; }

  void insert(std::uint64_t id) {
    std::uint64_t* d = data();
    if (size_ == 0 || (d[size_ - 1] & ~kHole) < id) {  // the common case: a new object, the largest id
      if (size_ != 0 && hole(size_ - 1)) {
        d[size_ - 1] = id;
        --holes_;
      } else {
        insertAt(size_, id);
      }
      return;
    }
    std::size_t i = lowerBound(id);
    if (i < size_ && at(i) == id) {
      if (hole(i)) {
        d[i] = id;
        --holes_;
      }
      return;
    }
    if (i > 0 && hole(i - 1)) {  // a hole just before keeps the order when it takes the id
      d[i - 1] = id;
      --holes_;
      return;
    }
    insertAt(i, id);
  }
  // Makes slot i a hole (it must hold an id).
  void eraseAt(std::size_t i) {
    data()[i] |= kHole;
    ++holes_;
  }
  void erase(std::uint64_t id) {
    std::size_t i = lowerBound(id);
    if (i < size_ && at(i) == id && !hole(i)) eraseAt(i);
  }
  // Squeezes the holes out once they are half the array (slot indexes change).
  void compact() {
    if (holes_ == 0 || holes_ * 2 < size_) return;
    std::uint64_t* d = data();
    size_ = static_cast<std::uint32_t>(std::remove_if(d, d + size_, [](std::uint64_t v) { return (v & kHole) != 0; }) - d);
    holes_ = 0;
    if (cap_ > 2 * size_ + 8) reserve(size_);
  }
  // Loading: ids appended in any order, then sorted once.
  void append(std::uint64_t id) { insertAt(size_, id); }
  void sort() {
    std::uint64_t* d = data();
    std::sort(d, d + size_);
    size_ = static_cast<std::uint32_t>(std::unique(d, d + size_) - d);
  }

 private:
  std::uint64_t* data() { return cap_ ? heap_ : inline_; }
  const std::uint64_t* data() const { return cap_ ? heap_ : inline_; }
  std::size_t capacity() const { return cap_ ? cap_ : kInline; }
  std::size_t lowerBound(std::uint64_t id) const {
    return static_cast<std::size_t>(
        std::lower_bound(data(), data() + size_, id, [](std::uint64_t v, std::uint64_t x) { return (v & ~kHole) < x; }) -
        data());
  }
  // Gives the ids a block of room for n (at least size_) slots: in place when they fit.
  void reserve(std::size_t n) {
    std::uint64_t* from = data();
    if (n <= kInline) {
      if (!cap_) return;
      std::uint64_t* heap = heap_;
      std::copy(heap, heap + size_, inline_);
      delete[] heap;
      cap_ = 0;
      return;
    }
    auto* to = new std::uint64_t[n];
    std::copy(from, from + size_, to);
    if (cap_) delete[] heap_;
    heap_ = to;
    cap_ = static_cast<std::uint32_t>(n);
  }
  void insertAt(std::size_t i, std::uint64_t id) {
    if (size_ == capacity()) reserve(capacity() * 2);
    std::uint64_t* d = data();
    std::copy_backward(d + i, d + size_, d + size_ + 1);
    d[i] = id;
    ++size_;
  }
  void take(OwnedIds& o) {
    size_ = o.size_;
    holes_ = o.holes_;
    cap_ = o.cap_;
    if (cap_) heap_ = o.heap_;
    else std::copy(o.inline_, o.inline_ + size_, inline_);
    o.cap_ = 0;
    o.size_ = o.holes_ = 0;
  }
  void release() {
    if (cap_) delete[] heap_;
    cap_ = 0;
    size_ = holes_ = 0;
  }

  union {
    std::uint64_t inline_[kInline];
    std::uint64_t* heap_;
  };
  std::uint32_t size_ = 0;
  std::uint32_t holes_ = 0;
  std::uint32_t cap_ = 0;  // 0: the slots are inline
};

}  // namespace talvex::quassel
