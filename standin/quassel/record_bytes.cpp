// The slabs of record bytes (record_bytes.h).
#include "record_bytes.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TALVEX_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TALVEX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TALVEX_POISON(p, n) ((void)(p), (void)(n))
#define TALVEX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace talvex::quassel {

namespace {

// Under the address sanitizer each slot is followed by a poisoned gap, and a
// slot's bytes beyond the size asked for stay poisoned, so a read past a
// record's end is caught as it would be in a block of the heap. The gap is
// wide: a field written through another kind's layout lies up to a few
// hundred bytes past a short record, and must land in the gap, not in the
// next record of the slab.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kGap = 512;
#else
constexpr std::size_t kGap = 0;
#endif

struct FreeSlot {
  FreeSlot* next;
};

struct SizeClass {
  FreeSlot* free = nullptr;
  std::uint8_t* cut = nullptr;  // the next slot never handed out in the newest slab
  std::uint8_t* end = nullptr;  // the end of the newest slab
};

struct Pool {
  SizeClass classes[RecordPool::kLargest / RecordPool::kGranule + 1];
  std::vector<void*> slabs;  // every slab cut, kept for the life of the process
};

// Never destroyed: stores that outlive static destruction still give their
// records back to it.
Pool& pool() {
  static Pool* p = new Pool;
  return *p;
}

// Which 2 MB units of the address space hold an arena's chunks (chunks are
// aligned to such units), as bits in leaves of 4096 units under a top table,
// so that a block given back is known as an arena's in a few loads.
struct ArenaMap {
  static constexpr unsigned kUnitBits = 21, kLeafBits = 12, kTopBits = 47 - kUnitBits - kLeafBits;
  std::uint64_t* top[std::size_t{1} << kTopBits] = {};  // leaves of (1 << kLeafBits) bits
  RecordArena* active = nullptr;  // the arena take() cuts from (an ArenaScope's)

  bool holds(std::uintptr_t at) const {
    const std::uintptr_t u = at >> kUnitBits;
    if (u >> (kLeafBits + kTopBits)) return false;
    const std::uint64_t* leaf = top[u >> kLeafBits];
    const std::uintptr_t bit = u & ((std::uintptr_t{1} << kLeafBits) - 1);
    return leaf && (leaf[bit >> 6] >> (bit & 63) & 1);
  }
  // Marks (clears) the units of [base, base + bytes).
  void set(std::uintptr_t base, std::size_t bytes, bool on) {
    for (std::uintptr_t u = base >> kUnitBits; u < (base + bytes) >> kUnitBits; ++u) {
      if (u >> (kLeafBits + kTopBits)) continue;  // above the map: never handed out by mmap
      std::uint64_t*& leaf = top[u >> kLeafBits];
      if (!leaf) leaf = new std::uint64_t[(std::size_t{1} << kLeafBits) / 64]();
      const std::uintptr_t bit = u & ((std::uintptr_t{1} << kLeafBits) - 1);
      if (on) leaf[bit >> 6] |= std::uint64_t{1} << (bit & 63);
      else leaf[bit >> 6] &= ~(std::uint64_t{1} << (bit & 63));
    }
  }
};
// Made with the first arena, never destroyed (a store may outlive static destruction).
ArenaMap* arenaMap = nullptr;
ArenaMap& arenas() {
  if (!arenaMap) arenaMap = new ArenaMap;
  return *arenaMap;
}

// An arena's chunks grow from kFirstChunk to kLastChunk bytes, each a
// multiple of the 2 MB of a huge page and aligned to one, so that the memory
// of a large load comes in few page faults and goes in one unmapping each.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kFirstChunk = kHugePage;
constexpr std::size_t kLastChunk = std::size_t{64} << 20;

}  // namespace

RecordArena::~RecordArena() {
  for (const Chunk& c : chunks_) {
    arenas().set(reinterpret_cast<std::uintptr_t>(c.base), c.bytes, false);
    TALVEX_UNPOISON(c.base, c.bytes);
    ::munmap(c.base, c.bytes);
  }
  if (arenas().active == this) arenas().active = nullptr;
}

std::size_t RecordArena::bytes() const {
  std::size_t n = 0;
  for (const Chunk& c : chunks_) n += c.bytes;
  return n;
}

std::uint8_t* RecordArena::take(std::size_t size) {
  const std::size_t slot = RecordPool::footprint(size);
  const std::size_t stride = (slot + kGap + RecordPool::kGranule - 1) / RecordPool::kGranule * RecordPool::kGranule;
  if (!cut_ || static_cast<std::size_t>(end_ - cut_) < stride) {
    std::size_t bytes = chunks_.empty() ? kFirstChunk : std::min(kLastChunk, 2 * chunks_.back().bytes);
    bytes = std::max(bytes, (stride + kHugePage - 1) / kHugePage * kHugePage);
    // Mapped with room to align the chunk to a huge page, the rest unmapped.
    void* m = ::mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    const auto raw = reinterpret_cast<std::uintptr_t>(m);
    const std::uintptr_t base = (raw + kHugePage - 1) / kHugePage * kHugePage;
    if (base > raw) ::munmap(m, base - raw);
    ::munmap(reinterpret_cast<void*>(base + bytes), raw + kHugePage - base);
    ::madvise(reinterpret_cast<void*>(base), bytes, MADV_HUGEPAGE);
    arenas().set(base, bytes, true);
    chunks_.push_back({reinterpret_cast<std::uint8_t*>(base), bytes});
    cut_ = chunks_.back().base;
    end_ = cut_ + bytes;
    TALVEX_POISON(cut_, bytes);
  }
  std::uint8_t* p = cut_;
  cut_ += stride;
  TALVEX_UNPOISON(p, size);
  return p;
}

RecordPool::ArenaScope::ArenaScope(RecordArena& arena) : was_(arenas().active) { arenas().active = &arena; }

RecordPool::ArenaScope::~ArenaScope() { arenas().active = was_; }

bool RecordPool::arenaActive() { return arenaMap && arenaMap->active; }

bool RecordPool::inArena(const void* p) { return arenaMap && arenaMap->holds(reinterpret_cast<std::uintptr_t>(p)); }

std::uint8_t* RecordPool::take(std::size_t size) {
  if (arenaMap && arenaMap->active) return arenaMap->active->take(size);
  if (size > kLargest) return static_cast<std::uint8_t*>(::operator new(size, std::align_val_t{kGranule}));
  std::size_t slot = footprint(size);
  SizeClass& c = pool().classes[slot / kGranule];
  std::uint8_t* p;
  if (c.free) {
    p = reinterpret_cast<std::uint8_t*>(c.free);
    TALVEX_UNPOISON(p, sizeof(FreeSlot));
    c.free = c.free->next;
    // The next slot handed out is read then (its link to the one after): a
    // store filled row by row takes slots freed in no useful order.
    if (c.free) __builtin_prefetch(c.free);
  } else {
    std::size_t stride = slot + kGap;
    if (c.cut == nullptr || static_cast<std::size_t>(c.end - c.cut) < stride) {
      std::size_t bytes = kSlabBytes / stride * stride;
      c.cut = static_cast<std::uint8_t*>(::operator new(bytes, std::align_val_t{kGranule}));
      pool().slabs.push_back(c.cut);
      c.end = c.cut + bytes;
      TALVEX_POISON(c.cut, bytes);
    }
    p = c.cut;
    c.cut += stride;
  }
  TALVEX_POISON(p, slot);
  TALVEX_UNPOISON(p, size);
  return p;
}

void RecordPool::resized(std::uint8_t* p, std::size_t from, std::size_t to) {
  if (to > kLargest) return;  // a heap block of its own: the same size only
  TALVEX_POISON(p, footprint(from));
  TALVEX_UNPOISON(p, to);
}

void RecordPool::give(std::uint8_t* p, std::size_t size) {
  if (inArena(p)) {  // goes with its arena; a use after this is still caught
    TALVEX_POISON(p, footprint(size));
    return;
  }
  if (size > kLargest) {
    ::operator delete(p, std::align_val_t{kGranule});
    return;
  }
  std::size_t slot = footprint(size);
  SizeClass& c = pool().classes[slot / kGranule];
  TALVEX_UNPOISON(p, sizeof(FreeSlot));
  auto* f = reinterpret_cast<FreeSlot*>(p);
  f->next = c.free;
  c.free = f;
  // A use after the record is freed is caught.
  TALVEX_POISON(p, slot);
}

}  // namespace talvex::quassel

#undef TALVEX_POISON
#undef TALVEX_UNPOISON
