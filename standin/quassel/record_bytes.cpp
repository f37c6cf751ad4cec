// The slabs of record bytes (record_bytes.h).
#include "record_bytes.h"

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

}  // namespace

std::uint8_t* RecordPool::take(std::size_t size) {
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
