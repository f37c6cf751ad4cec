// DlVector and its allocators.
#include "support/fixture.h"

#include <cstddef>

#include "DlVector.h"
#include "ai_alloc.h"
#include "host/control.h"
#include <nurvell.h>

namespace dlvector_test {
namespace {

using IdVector = DlVector<std::uint64_t, 10, gl_alloc>;

// The element type decides the tail of the layout: after an 8-byte pointer, two 4-byte counts and
// the allocator at 16, the inline room starts at the next multiple of the element's alignment. For
// 8-byte elements that is 24, and ten of them add 80.
TEST(DlVectorLayout, FieldsAreInTheirOrderWithNaturalAlignment) {
  EXPECT_EQ(offsetof(IdVector, data), 0u);
  EXPECT_EQ(offsetof(IdVector, capacity), 8u);
  EXPECT_EQ(offsetof(IdVector, count), 12u);
  EXPECT_EQ(offsetof(IdVector, alloc), 16u);
  EXPECT_EQ(offsetof(IdVector, inlineRoom), 24u);
  EXPECT_EQ(sizeof(IdVector), 24u + 80u);
  using Chars = DlVector<char, 10, gl_alloc>;
  using Words = DlVector<std::uint16_t, 2, gl_alloc>;
  using Ints = DlVector<std::int32_t, 10, gl_alloc>;
  // The allocator takes one byte, so char elements start right at 17, while uint16_t is padded to
  // 18 and int32_t to 20.
  EXPECT_EQ(offsetof(Chars, inlineRoom), 17u);
  EXPECT_EQ(offsetof(Words, inlineRoom), 18u);
  EXPECT_EQ(offsetof(Ints, inlineRoom), 20u);
}

TEST(DlVector, GrowsOnceToTwiceTheNeededCountInServerMemory) {
  const std::uint64_t allocations = morrin_ctl_Allocations();
  const std::uint64_t live = morrin_ctl_LiveBlocks();
  {
    IdVector v;
    for (std::uint64_t i = 1; i <= 10; ++i) v.Add(i * 100);
    EXPECT_EQ(v.capacity, 10);
    EXPECT_EQ(v.data, v.inlineRoom);
    EXPECT_EQ(morrin_ctl_Allocations(), allocations);
    // The eleventh element no longer fits the inline ten, so one block for 2 * 11 = 22 elements is
    // taken. Add returns the new count.
    EXPECT_EQ(v.Add(1100), 11);
    EXPECT_EQ(v.capacity, 22);
    EXPECT_EQ(morrin_ctl_Allocations(), allocations + 1);
    EXPECT_EQ(morrin_ctl_LiveBlocks(), live + 1);
    for (std::int32_t i = 0; i < 11; ++i) EXPECT_EQ(v.At(i), std::uint64_t(i + 1) * 100);
    // Clear keeps the block: adding again allocates nothing.
    v.Clear();
    v.Add(7);
    EXPECT_EQ(morrin_ctl_Allocations(), allocations + 1);
    EXPECT_EQ(v.capacity, 22);
  }
  EXPECT_EQ(morrin_ctl_LiveBlocks(), live);  // the destructor freed the block
}

TEST(DlVector, GrowthDoublesTheNeededCountNotTheCapacity) {
  DlVector<std::uint64_t, 1, gl_alloc> v;
  v.Add(1);
  v.Add(2);
  // The second Add needs 2 places and takes 4; doubling the old capacity of 1 would have given 2.
  EXPECT_EQ(v.capacity, 4);
}

TEST(DlVector, OutOfRangeAccessRaisesValueThree) {
  IdVector v;
  v.Add(5);
  // With a count of 1, index 1 is refused although the inline room has ten places: the bound is
  // the count, not the capacity.
  for (std::int32_t bad : {-1, 1, 99}) {
    try {
      v.At(bad);
      ADD_FAILURE() << "no exception for " << bad;
    } catch (const talvex::DLGlobalError& e) {
      EXPECT_EQ(e.Value(), 3);
      EXPECT_EQ(e.Line(), 239);
      EXPECT_STREQ(e.File(), "DlVector");
    }
  }
  const IdVector& cv = v;
  try {
    cv.At(1);
    ADD_FAILURE();
  } catch (const talvex::DLGlobalError& e) {
    EXPECT_EQ(e.Line(), 228);
  }
  EXPECT_EQ(v[0], 5u);
}

TEST(DlVector, RemoveAtMovesTheTailOrRaisesValueTwo) {
  IdVector v;
  for (std::uint64_t i = 0; i < 5; ++i) v.Add(i);
  // The arguments are an index and a number of elements: 0 1 2 3 4 loses 1 and 2, and the last two
  // move down.
  v.RemoveAt(1, 2);
  ASSERT_EQ(v.Size(), 3);
  EXPECT_EQ(v[0], 0u);
  EXPECT_EQ(v[1], 3u);
  EXPECT_EQ(v[2], 4u);
  v.RemoveAt(1, 2);  // the tail: nothing to move
  EXPECT_EQ(v.Size(), 1);
  try {
    // One element is left, so two from index 0 run past the count.
    v.RemoveAt(0, 2);
    ADD_FAILURE();
  } catch (const talvex::DLGlobalError& e) {
    EXPECT_EQ(e.Value(), 2);
    EXPECT_EQ(e.Line(), 210);
  }
}

TEST(DlVector, AZeroFilledObjectIsValid) {
  // No constructor runs on these bytes, so data is null and capacity 0; the first Add has to set
  // up the inline room itself.
  alignas(IdVector) unsigned char raw[sizeof(IdVector)] = {};
  auto* v = reinterpret_cast<IdVector*>(raw);
  EXPECT_EQ(v->Size(), 0);
  EXPECT_TRUE(v->IsEmpty());
  v->Add(42);
  EXPECT_EQ(v->data, v->inlineRoom);
  EXPECT_EQ(v->capacity, 10);
  EXPECT_EQ(v->At(0), 42u);
  // Raw bytes get no destructor call either, so the release is made by hand.
  v->Release();
}

TEST(DlVector, CopyAssignAndIterate) {
  IdVector a;
  for (std::uint64_t i = 1; i <= 12; ++i) a.Add(i);
  IdVector b(a);
  EXPECT_EQ(b.Size(), 12);
  EXPECT_EQ(b.capacity, 12);  // exactly the count
  std::uint64_t sum = 0;
  for (std::uint64_t x : b) sum += x;
  EXPECT_EQ(sum, 78u);
}

TEST(DlVector, FailedAllocationRaisesValueOne) {
  // The first ten Adds stay in the inline room and do not reach the allocator, so the injected
  // failure is met by the eleventh.
  morrin_ctl_FailCall("srv_MemoryAllocate", 1, 1);
  IdVector v;
  for (std::uint64_t i = 0; i < 10; ++i) v.Add(i);
  try {
    v.Add(10);
    ADD_FAILURE();
  } catch (const talvex::DLGlobalError& e) {
    EXPECT_EQ(e.Value(), 1);
    EXPECT_STREQ(e.File(), "gl_alloc");
    EXPECT_EQ(e.Line(), 50);
  }
  EXPECT_EQ(v.Size(), 10);  // nothing lost
  EXPECT_EQ(v.At(9), 9u);
  morrin_ctl_Reset();
}

TEST(DlVector, HeapAndServiceAllocatorsFreeTheirOwnBlocks) {
  {
    DlVector<char, 10, dlAllocBase> chars;
    for (int i = 0; i < 30; ++i) chars.Add(static_cast<char>('a' + i % 26));
    EXPECT_EQ(chars.capacity, 46);  // 22 at the 11th, 46 at the 23rd
    EXPECT_EQ(chars.At(29), 'd');
  }
  const std::uint64_t live = host_ctl_LiveBlocks();
  {
    // A vector holding an array the automation service handed out.
    DlVector<std::uint64_t, 1, ai_alloc> held;
    held.data = static_cast<std::uint64_t*>(AI_MemoryAllocate(4 * sizeof(std::uint64_t)));
    // Capacity must match the block handed over: with 4 places free, the Add below writes into it
    // instead of growing into another one.
    held.capacity = 4;
    held.count = 0;
    held.Add(3);
    EXPECT_EQ(host_ctl_LiveBlocks(), live + 1);
  }
  EXPECT_EQ(host_ctl_LiveBlocks(), live);
}

TEST(MemoryExports, AllocateAndFreeInServerMemory) {
  const std::uint64_t live = morrin_ctl_LiveBlocks();
  void* p = _gl_MemoryAllocate(64);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(morrin_ctl_LiveBlocks(), live + 1);
  EXPECT_EQ(_gl_MemoryDeallocate(p), 0u);
  EXPECT_EQ(morrin_ctl_LiveBlocks(), live);
  int notOurs = 0;
  EXPECT_NE(rms_ErrorIdGet(_gl_MemoryDeallocate(&notOurs)), 0u);  // refused, not freed
  EXPECT_EQ(_gl_MemoryDeallocate(nullptr), 0u);
}

}  // namespace
}  // namespace dlvector_test
