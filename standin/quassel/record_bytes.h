// The bytes of an object's record: one pointer and a size, the bytes taken
// from slabs of equal-sized slots, so that a record costs its size rounded to
// 8 bytes (at least 16) and no allocation header of its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace talvex::quassel {

class RecordArena;

// Slots of record bytes by size class (16 bytes, then multiples of 8, 8-aligned).
// Larger blocks come from the heap directly. A freed slot goes back to the
// free list of its class and is handed out again before a new one is cut.
// The pool is shared by every store of the process (the library serialises
// its calls) and lives as long as the process.
class RecordPool {
 public:
  static constexpr std::size_t kGranule = 8;
  static constexpr std::size_t kSmallest = 16;  // the smallest slot
  static constexpr std::size_t kLargest = 4096;  // above: the heap's own blocks
  static constexpr std::size_t kSlabBytes = 32 * 1024;

  // A block of at least size bytes, contents undefined.
  static std::uint8_t* take(std::size_t size);
  // Gives back a block that take(size) handed out, with the same size.
  static void give(std::uint8_t* p, std::size_t size);
  // A block of size now used for size `to` of the same footprint (the address sanitizer's view).
  static void resized(std::uint8_t* p, std::size_t from, std::size_t to);
  // Whether p lies in an arena (RecordArena): its slot is not given back
  // one by one, it goes with its arena.
  static bool inArena(const void* p);
  // Whether take() cuts from an arena now (a store is loading its rows).
  static bool arenaActive();

  // While a scope stands, take() cuts blocks from the arena instead (a store
  // loading its rows: what it loads goes when the store goes, in one piece).
  class ArenaScope {
   public:
    explicit ArenaScope(RecordArena& arena);
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;
    ~ArenaScope();

   private:
    RecordArena* was_;
  };

  // The bytes a block of size occupies in the pool (tests and accounting).
  static std::size_t footprint(std::size_t size) {
    if (size > kLargest) return size;
    return size <= kSmallest ? kSmallest : (size + kGranule - 1) / kGranule * kGranule;
  }
};

// Room for the records and key entries a store loads from its file, cut in
// order from large chunks of its own (each slot the size the pool's would
// have, so that a record resized within its slot stays in it), and given back
// whole with the arena: neither the load nor the end of the store costs a
// heap block or a step per record. A slot that its record leaves (a record
// moved to another size class, an object deleted) stays unused until then.
class RecordArena {
 public:
  RecordArena() = default;
  RecordArena(const RecordArena&) = delete;
  RecordArena& operator=(const RecordArena&) = delete;
  ~RecordArena();

  // A block of at least size bytes, contents undefined.
  std::uint8_t* take(std::size_t size);
  // The bytes of its chunks.
  std::size_t bytes() const;

 private:
  struct Chunk {
    std::uint8_t* base;
    std::size_t bytes;
  };
  std::vector<Chunk> chunks_;
  std::uint8_t* cut_ = nullptr;  // the next free byte of the newest chunk
  std::uint8_t* end_ = nullptr;
};

// An allocator over the record pool, for the arrays of the store's
// structures: while a load stands their blocks come from the store's arena
// (and go with it), else from the pool's slots.
template <typename T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <typename U>
  PoolAllocator(const PoolAllocator<U>&) {}
  T* allocate(std::size_t n) { return reinterpret_cast<T*>(RecordPool::take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { RecordPool::give(reinterpret_cast<std::uint8_t*>(p), n * sizeof(T)); }
  template <typename U>
  bool operator==(const PoolAllocator<U>&) const { return true; }
  template <typename U>
  bool operator!=(const PoolAllocator<U>&) const { return false; }
};

// An array of the pool equals an ordinary one of the same elements.
template <typename T>
bool operator==(const std::vector<T, PoolAllocator<T>>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// An object's record. Its address stays the same until the record is freed
// or given a size that needs a slot of another size class.
class RecordBytes {
 public:
  RecordBytes() = default;
  RecordBytes(const RecordBytes&) = delete;
  RecordBytes& operator=(const RecordBytes&) = delete;
  RecordBytes(RecordBytes&& o) noexcept : data_(o.data_), size_(o.size_) {
    o.data_ = nullptr;
    o.size_ = 0;
  }
  RecordBytes& operator=(RecordBytes&& o) noexcept {
    if (this != &o) {
      release();
      data_ = o.data_;
      size_ = o.size_;
      o.data_ = nullptr;
      o.size_ = 0;
    }
    return *this;
  }
  ~RecordBytes() { release(); }

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const std::uint8_t* begin() const { return data_; }
  const std::uint8_t* end() const { return data_ + size_; }
  std::uint8_t operator[](std::size_t i) const { return data_[i]; }

  // n bytes of value v (a new block unless the size stays).
  void assign(std::size_t n, std::uint8_t v) {
    reshape(n, false);
    if (n) std::memset(data_, v, n);
  }
  // n bytes whose contents the caller writes (a new block unless the size stays).
  std::uint8_t* allocate(std::size_t n) {
    reshape(n, false);
    return data_;
  }
  // A copy of [first, last).
  void assign(const std::uint8_t* first, const std::uint8_t* last) {
    std::size_t n = static_cast<std::size_t>(last - first);
    reshape(n, false);
    if (n) std::memcpy(data_, first, n);
  }
  // Takes the size and the bytes of another record.
  void assignFrom(const RecordBytes& o) {
    if (this != &o) assign(o.begin(), o.end());
  }
  RecordBytes& operator=(const std::vector<std::uint8_t>& v) {
    assign(v.data(), v.data() + v.size());
    return *this;
  }
  // n bytes: the first ones kept, new ones v. A size of another class moves the record.
  void resize(std::size_t n, std::uint8_t v = 0) {
    std::size_t old = size_;
    reshape(n, true);
    if (n > old) std::memset(data_ + old, v, n - old);
  }
  std::vector<std::uint8_t> copy() const { return std::vector<std::uint8_t>(begin(), end()); }
  // A copy in a slot of its own (the journal's saved records: no heap block each).
  RecordBytes clone() const {
    RecordBytes r;
    r.assign(begin(), end());
    return r;
  }
  bool operator==(const std::vector<std::uint8_t>& v) const {
    return v.size() == size_ && (size_ == 0 || std::memcmp(v.data(), data_, size_) == 0);
  }

 private:
  // Gives the record n bytes; keep: the common prefix is kept.
  void reshape(std::size_t n, bool keep) {
    if (n == size_) return;
    if (data_ && n && RecordPool::footprint(n) == RecordPool::footprint(size_)) {  // the same slot holds it
      RecordPool::resized(data_, size_, n);
      size_ = static_cast<std::uint32_t>(n);
      return;
    }
    std::uint8_t* fresh = n ? RecordPool::take(n) : nullptr;
    if (keep && fresh && data_) std::memcpy(fresh, data_, n < size_ ? n : size_);
    release();
    data_ = fresh;
    size_ = static_cast<std::uint32_t>(n);
  }
  void release() {
    if (data_) RecordPool::give(data_, size_);
    data_ = nullptr;
    size_ = 0;
  }

  std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;
};

}  // namespace talvex::quassel
