// The ids of the objects given one owner, as a sorted array in one block of
// the record pool (no allocation header, and a capacity that grows by two,
// then by half), and the owners' arrays by owner in one open-addressing table
// of 16-byte slots: no node per owner.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "probe_table.h"
#include "record_bytes.h"

namespace talvex::quassel {

// Ids in ascending order. A removed id stays in place with its top bit set (a
// hole), so a removal is a binary search and no move; the holes are squeezed
// out once they make up half the array, which keeps a walk over the array
// (that steps over holes) at a constant cost per id it delivers. Ids are below
// 2^63, so the top bit is free, and the order of the ids without it is the
// order of the array, holes included.
//
// The array and its counts share one block (none while it has no id), so
// that the handle is one pointer.
class OwnedIds {
 public:
  static constexpr std::uint64_t kHole = std::uint64_t{1} << 63;

  OwnedIds() = default;
  OwnedIds(const OwnedIds&) = delete;
  OwnedIds& operator=(const OwnedIds&) = delete;
  OwnedIds(OwnedIds&& o) noexcept : block_(std::exchange(o.block_, nullptr)) {}
  OwnedIds& operator=(OwnedIds&& o) noexcept {
    if (this != &o) {
      release();
      block_ = std::exchange(o.block_, nullptr);
    }
    return *this;
  }
  ~OwnedIds() { release(); }

  bool empty() const { return !block_ || block_->size == block_->holes; }
  // Index of the first slot whose id is above id (the end: size()).
  std::size_t upperBound(std::uint64_t id) const {
    return static_cast<std::size_t>(
        std::upper_bound(data(), data() + size(), id, [](std::uint64_t v, std::uint64_t x) { return v < (x & ~kHole); }) -
        data());
  }
  std::size_t size() const { return block_ ? block_->size : 0; }
  bool hole(std::size_t i) const { return (data()[i] & kHole) != 0; }
  std::uint64_t at(std::size_t i) const { return data()[i] & ~kHole; }

  void insert(std::uint64_t id) {
    const std::size_t n = size();
    std::uint64_t* d = data();
    if (n == 0 || (d[n - 1] & ~kHole) < id) {  // the common case: a new object, the largest id
      if (n != 0 && hole(n - 1)) {
        d[n - 1] = id;
        --block_->holes;
      } else {
        insertAt(n, id);
      }
      return;
    }
    std::size_t i = lowerBound(id);
    if (i < n && at(i) == id) {
      if (hole(i)) {
        d[i] = id;
        --block_->holes;
      }
      return;
    }
    if (i > 0 && hole(i - 1)) {  // a hole just before keeps the order when it takes the id
      d[i - 1] = id;
      --block_->holes;
      return;
    }
    insertAt(i, id);
  }
  // Makes slot i a hole (it must hold an id).
  void eraseAt(std::size_t i) {
    data()[i] |= kHole;
    ++block_->holes;
  }
  void erase(std::uint64_t id) {
    std::size_t i = lowerBound(id);
    if (i < size() && at(i) == id && !hole(i)) eraseAt(i);
  }
  // Squeezes the holes out once they are half the array (slot indexes
  // change); an array left with no id gives its block back.
  void compact() {
    if (!block_ || block_->holes == 0 || block_->holes * 2 < block_->size) return;
    std::uint64_t* d = data();
    block_->size = static_cast<std::uint32_t>(
        std::remove_if(d, d + block_->size, [](std::uint64_t v) { return (v & kHole) != 0; }) - d);
    block_->holes = 0;
    if (block_->size == 0) release();
    else if (block_->cap > 2 * block_->size + 8) reserve(block_->size);
  }
  // Loading: ids appended in any order, then sorted once.
  void append(std::uint64_t id) { insertAt(size(), id); }
  void sort() {
    std::uint64_t* d = data();
    std::sort(d, d + size());
    if (block_) block_->size = static_cast<std::uint32_t>(std::unique(d, d + size()) - d);
  }

 private:
  // The block: the counts, then cap ids (16 + 8 * cap bytes, cap even, so
  // that the block fills its size class of the pool).
  struct Block {
    std::uint32_t size;
    std::uint32_t holes;
    std::uint32_t cap;
    std::uint32_t spare;
  };
  static_assert(sizeof(Block) == 16, "the ids start on 16 bytes");
  static std::size_t bytesFor(std::size_t cap) { return sizeof(Block) + cap * sizeof(std::uint64_t); }
  std::uint64_t* data() const { return block_ ? reinterpret_cast<std::uint64_t*>(block_ + 1) : nullptr; }
  std::size_t lowerBound(std::uint64_t id) const {
    return static_cast<std::size_t>(
        std::lower_bound(data(), data() + size(), id, [](std::uint64_t v, std::uint64_t x) { return (v & ~kHole) < x; }) -
        data());
  }
  // Gives the ids a block of room for n (at least size()) ids, n rounded up to even.
  void reserve(std::size_t n) {
    n = (n + 1) & ~std::size_t{1};
    auto* to = reinterpret_cast<Block*>(RecordPool::take(bytesFor(n)));
    const std::size_t have = size();
    to->size = static_cast<std::uint32_t>(have);
    to->holes = block_ ? block_->holes : 0;
    to->cap = static_cast<std::uint32_t>(n);
    to->spare = 0;
    if (have) std::memcpy(reinterpret_cast<std::uint64_t*>(to + 1), data(), have * sizeof(std::uint64_t));
    release();
    block_ = to;
  }
  void insertAt(std::size_t i, std::uint64_t id) {
    const std::size_t n = size();
    // Two more at a time up to 8 (an owner most often holds a handful), then by half.
    if (!block_ || n == block_->cap) reserve(n < 8 ? n + 2 : n + n / 2);
    std::uint64_t* d = data();
    std::copy_backward(d + i, d + n, d + n + 1);
    d[i] = id;
    ++block_->size;
  }
  void release() {
    if (block_) RecordPool::give(reinterpret_cast<std::uint8_t*>(block_), bytesFor(block_->cap));
    block_ = nullptr;
  }

  Block* block_ = nullptr;
};

// The owners' id arrays by owner (not 0): linear probing in one array of
// 16-byte slots, removal by shifting back. Answers find, operator[] and the
// walk over every entry as a map would; an entry's address holds until the
// next addition or removal.
class OwnedMap {
 public:
  struct Entry {
    std::uint64_t first = 0;  // the owner (0: the slot is empty)
    OwnedIds second;
  };
  class iterator {
   public:
    iterator(Entry* at, Entry* stop) : at_(at), stop_(stop) { skip(); }
    Entry& operator*() const { return *at_; }
    Entry* operator->() const { return at_; }
    iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    bool operator==(const iterator& o) const { return at_ == o.at_; }
    bool operator!=(const iterator& o) const { return at_ != o.at_; }

   private:
    friend class OwnedMap;
    void skip() {
      while (at_ != stop_ && !at_->first) ++at_;
    }
    Entry* at_;
    Entry* stop_;
  };

  OwnedMap() = default;
  OwnedMap(const OwnedMap&) = delete;
  OwnedMap& operator=(const OwnedMap&) = delete;

  std::size_t size() const { return used_; }
  iterator begin() { return {slots_.data(), stop()}; }
  iterator end() { return {stop(), stop()}; }
  iterator find(std::uint64_t owner) {
    if (slots_.empty()) return end();
    std::size_t i = home(owner);
    while (slots_[i].first && slots_[i].first != owner) i = (i + 1) & mask();
    return slots_[i].first ? iterator(&slots_[i], stop()) : end();
  }
  // The ids of owner, made empty when it has none.
  OwnedIds& operator[](std::uint64_t owner) {
    if (iterator it = find(owner); it != end()) return it->second;
    if ((used_ + 1) * 4 > slots_.size() * 3) grow();
    std::size_t i = home(owner);
    while (slots_[i].first) i = (i + 1) & mask();
    slots_[i].first = owner;
    ++used_;
    return slots_[i].second;
  }
  void erase(iterator it) {
    std::size_t hole = static_cast<std::size_t>(it.at_ - slots_.data());
    slots_[hole].second = OwnedIds{};
    for (std::size_t j = (hole + 1) & mask(); slots_[j].first; j = (j + 1) & mask()) {
      const std::size_t h = home(slots_[j].first);
      // j may move to the hole when its home does not lie in (hole, j].
      const bool stays = hole <= j ? (hole < h && h <= j) : (hole < h || h <= j);
      if (stays) continue;
      slots_[hole].first = slots_[j].first;
      slots_[hole].second = std::move(slots_[j].second);
      hole = j;
    }
    slots_[hole].first = 0;
    --used_;
  }
  void erase(std::uint64_t owner) {
    if (iterator it = find(owner); it != end()) erase(it);
  }
  void clear() {
    std::vector<Entry>().swap(slots_);
    used_ = 0;
  }

 private:
  Entry* stop() { return slots_.data() + slots_.size(); }
  std::size_t mask() const { return slots_.size() - 1; }
  std::size_t home(std::uint64_t owner) const { return mix64(owner) & mask(); }
  void grow() {
    std::vector<Entry> old(slots_.empty() ? 16 : slots_.size() * 2);
    old.swap(slots_);
    for (Entry& e : old) {
      if (!e.first) continue;
      std::size_t i = home(e.first);
      while (slots_[i].first) i = (i + 1) & mask();
      slots_[i].first = e.first;
      slots_[i].second = std::move(e.second);
    }
  }

  std::vector<Entry> slots_;
  std::size_t used_ = 0;
};

}  // namespace talvex::quassel
