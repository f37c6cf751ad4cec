// OrderedIndex: node shape, splits, look-ups, answers and allocation failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "OrderedIndex.h"

namespace ordered_index_test {
namespace {

using Index = OrderedIndex356;  // 64-bit keys, 356-byte values, 21 slots

OrderedIndexPayload356 payload(std::uint64_t key, std::uint8_t salt = 0) {
  OrderedIndexPayload356 p{};
  for (std::size_t i = 0; i < sizeof p.bytes; ++i) p.bytes[i] = static_cast<std::uint8_t>(key * 31 + i + salt);
  return p;
}

template <typename Node>
std::vector<std::uint64_t> keysOf(const Node* n) {
  std::vector<std::uint64_t> keys;
  for (int i = 1; i <= n->count; ++i) keys.push_back(n->slots[i].key);
  return keys;
}

std::vector<std::uint64_t> range(std::uint64_t from, std::uint64_t to, std::uint64_t step = 1) {
  std::vector<std::uint64_t> v;
  for (std::uint64_t k = from; k <= to; k += step) v.push_back(k);
  return v;
}

// Checks the tree's shape: keys ascending in order, every node but the root
// holds between half and all of its keys, all leaves at one depth, inner nodes
// have every child. Collects the keys in order.
template <typename Ix>
void checkTree(const typename Ix::Node* n, bool isRoot, int depth, int* leafDepth, std::vector<std::uint64_t>* keys) {
  ASSERT_LE(n->count, Ix::kMaxKeys);
  if (!isRoot) {
    ASSERT_GE(n->count, Ix::kHalf);
  }
  if (n->IsLeaf()) {
    for (int i = 0; i <= n->count; ++i) ASSERT_EQ(n->slots[i].child, nullptr);
    if (*leafDepth < 0) *leafDepth = depth;
    ASSERT_EQ(depth, *leafDepth) << "leaves at different depths";
    for (int i = 1; i <= n->count; ++i) keys->push_back(n->slots[i].key);
    return;
  }
  for (int i = 0; i <= n->count; ++i) {
    ASSERT_NE(n->slots[i].child, nullptr);
    checkTree<Ix>(n->slots[i].child, false, depth + 1, leafDepth, keys);
    if (i < n->count) keys->push_back(n->slots[i + 1].key);
  }
}

template <typename Ix>
std::vector<std::uint64_t> inOrder(const Ix& ix) {
  std::vector<std::uint64_t> keys;
  int leafDepth = -1;
  if (ix.root) checkTree<Ix>(ix.root, true, 0, &leafDepth, &keys);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
  return keys;
}

TEST(OrderedIndex, TwentyOneAscendingKeysMakeARootOverTwoLeaves) {
  Index ix;
  std::int32_t existed = -1;
  for (std::uint64_t k = 1; k <= 20; ++k) ASSERT_EQ(ix.Insert(k, payload(k), &existed), 0);
  ASSERT_NE(ix.root, nullptr);
  EXPECT_TRUE(ix.root->IsLeaf());
  EXPECT_EQ(ix.root->count, 20);

  ASSERT_EQ(ix.Insert(21, payload(21), &existed), 0);
  EXPECT_EQ(existed, 0);
  const Index::Node* root = ix.root;
  ASSERT_FALSE(root->IsLeaf());
  EXPECT_EQ(keysOf(root), std::vector<std::uint64_t>{11});
  EXPECT_EQ(keysOf(root->slots[0].child), range(1, 10));
  EXPECT_EQ(keysOf(root->slots[1].child), range(12, 21));
  EXPECT_TRUE(root->slots[0].child->IsLeaf());
  EXPECT_TRUE(root->slots[1].child->IsLeaf());

  // Every key inserted is found with its value, and no other.
  for (std::uint64_t k = 0; k <= 30; ++k) {
    OrderedIndexPayload356 got{};
    std::int32_t found = -1;
    ASSERT_EQ(ix.Find(k, &got, &found), 0);
    bool inserted = k >= 1 && k <= 21;
    EXPECT_EQ(found, inserted ? 1 : 0) << k;
    if (inserted) {
      EXPECT_EQ(std::memcmp(got.bytes, payload(k).bytes, sizeof got.bytes), 0) << k;
    }
  }
}

TEST(OrderedIndex, ASecondInsertOverwritesTheValueAndReportsExisted) {
  Index ix;
  std::int32_t existed = -1;
  ASSERT_EQ(ix.Insert(7, payload(7, 1), &existed), 0);
  EXPECT_EQ(existed, 0);
  ASSERT_EQ(ix.Insert(7, payload(7, 2), &existed), 0);
  EXPECT_EQ(existed, 1);
  EXPECT_EQ(ix.root->count, 1);
  OrderedIndexPayload356 got{};
  std::int32_t found = 0;
  ix.Find(7, &got, &found);
  EXPECT_EQ(std::memcmp(got.bytes, payload(7, 2).bytes, sizeof got.bytes), 0);
  // The same in an inner node: the separator of a split root.
  for (std::uint64_t k = 1; k <= 21; ++k) ix.Insert(k * 10, payload(k), &existed);
  std::uint64_t separator = ix.root->slots[1].key;
  ASSERT_EQ(ix.Insert(separator, payload(separator, 9), &existed), 0);
  EXPECT_EQ(existed, 1);
  ix.Find(separator, &got, &found);
  EXPECT_EQ(std::memcmp(got.bytes, payload(separator, 9).bytes, sizeof got.bytes), 0);
  EXPECT_EQ(inOrder(ix).size(), 22u);
}

// A full leaf of the keys 2, 4, ..., 40 takes one more key.
TEST(OrderedIndex, SplitsChooseTheEleventhKeyInOrder) {
  struct Case {
    std::uint64_t key;
    std::uint64_t separator;
  };
  const Case cases[] = {
      {1, 20},   // far left: the old tenth key goes up
      {19, 20},  // just left of the middle
      {21, 21},  // exactly the middle: the new key itself goes up
      {23, 22},  // just right of the middle: the old eleventh key goes up
      {41, 22},  // far right
  };
  for (const Case& c : cases) {
    Index ix;
    std::int32_t existed = 0;
    for (std::uint64_t k = 2; k <= 40; k += 2) ix.Insert(k, payload(k), &existed);
    ASSERT_EQ(ix.Insert(c.key, payload(c.key), &existed), 0);
    std::vector<std::uint64_t> all = range(2, 40, 2);
    all.push_back(c.key);
    std::sort(all.begin(), all.end());
    ASSERT_EQ(ix.root->count, 1) << c.key;
    EXPECT_EQ(ix.root->slots[1].key, c.separator) << c.key;
    EXPECT_EQ(keysOf(ix.root->slots[0].child), std::vector<std::uint64_t>(all.begin(), all.begin() + 10)) << c.key;
    EXPECT_EQ(keysOf(ix.root->slots[1].child), std::vector<std::uint64_t>(all.begin() + 11, all.end())) << c.key;
    // The moved slots carry their values along.
    for (std::uint64_t k : all) {
      OrderedIndexPayload356 got{};
      std::int32_t found = 0;
      ix.Find(k, &got, &found);
      EXPECT_EQ(found, 1) << k;
      EXPECT_EQ(got.bytes[0], payload(k).bytes[0]) << k;
    }
  }
}

TEST(OrderedIndex, KeysCompareHighWordFirst) {
  Index ix;
  std::int32_t existed = 0;
  ix.Insert(0x0000000100000000ull, payload(1), &existed);
  ix.Insert(0x00000000FFFFFFFFull, payload(2), &existed);
  ix.Insert(0xFFFFFFFF00000000ull, payload(3), &existed);
  ix.Insert(0x0000000000000001ull, payload(4), &existed);
  EXPECT_EQ(keysOf(ix.root), (std::vector<std::uint64_t>{0x1ull, 0xFFFFFFFFull, 0x100000000ull, 0xFFFFFFFF00000000ull}));
}

TEST(OrderedIndex, AnswersForEmptyAndNullHolders) {
  Index ix;
  EXPECT_EQ(ix.Destroy(), 0);
  EXPECT_EQ(ix.root, nullptr);
  std::int32_t found = -1;
  OrderedIndexPayload356 got{};
  EXPECT_EQ(ix.Find(5, &got, &found), 0);
  EXPECT_EQ(found, 0);

  std::int32_t existed = 0;
  EXPECT_EQ(Index::Insert(nullptr, 1, payload(1), &existed), 3);
  EXPECT_EQ(Index::Find(nullptr, 1, &got, &found), 3);
  EXPECT_EQ(Index::Destroy(nullptr), 3);

  // A destroyed index is empty and usable again.
  for (std::uint64_t k = 1; k <= 50; ++k) ix.Insert(k, payload(k), &existed);
  EXPECT_EQ(ix.Destroy(), 0);
  EXPECT_EQ(ix.root, nullptr);
  EXPECT_EQ(ix.Insert(3, payload(3), &existed), 0);
  EXPECT_EQ(existed, 0);
}

// Many keys in every instance: the tree keeps its shape and finds exactly what
// went in.
template <typename Ix>
void manyKeys(std::uint64_t keyMask, int count, unsigned seed) {
  using K = typename Ix::KeyType;
  using V = typename Ix::ValueType;
  Ix ix;
  std::mt19937_64 rnd(seed);
  std::set<std::uint64_t> inserted;
  for (int i = 0; i < count; ++i) {
    std::uint64_t k = rnd() & keyMask;
    std::int32_t existed = -1;
    ASSERT_EQ(ix.Insert(static_cast<K>(k), static_cast<V>(k ^ 0x5A), &existed), 0);
    EXPECT_EQ(existed, inserted.count(k) ? 1 : 0);
    inserted.insert(k);
  }
  std::vector<std::uint64_t> keys = inOrder(ix);
  EXPECT_EQ(keys, std::vector<std::uint64_t>(inserted.begin(), inserted.end()));
  for (int i = 0; i < count; ++i) {
    std::uint64_t probe = rnd() & keyMask;
    V value{};
    std::int32_t found = -1;
    ix.Find(static_cast<K>(probe), &value, &found);
    EXPECT_EQ(found, inserted.count(probe) ? 1 : 0);
    if (found) {
      EXPECT_EQ(value, static_cast<V>(probe ^ 0x5A));
    }
  }
}

TEST(OrderedIndex, ManyKeysKeepTheTreeBalancedInEveryInstance) {
  manyKeys<OrderedIndex64>(~0ull, 20000, 1);
  manyKeys<OrderedIndex64>(0x3FF, 5000, 2);  // many duplicates
  manyKeys<OrderedIndex32>(0xFFFFFFFFull, 20000, 3);
  manyKeys<OrderedIndexScd>(~0ull, 20000, 4);
}

TEST(OrderedIndex, ScdInstanceSplitsAtFifty) {
  OrderedIndexScd ix;
  std::int32_t existed = 0;
  for (std::uint64_t k = 1; k <= 101; ++k) ix.Insert(k, static_cast<std::int32_t>(k), &existed);
  ASSERT_EQ(ix.root->count, 1);
  EXPECT_EQ(ix.root->slots[1].key, 51u);
  EXPECT_EQ(ix.root->slots[0].child->count, 50);
  EXPECT_EQ(ix.root->slots[1].child->count, 50);
}

// ---- Removal --------------------------------------------------------------------

// 101 ascending ids: one separator (51) over two leaves of 50. Taking any id
// out of the tree leaves one side with 49, which merges with its neighbour
// (49 + 50 = 99 keys) into a leaf of 100 that replaces the emptied root: a
// leaf id, the leftmost and rightmost ids and the separator itself (swapped
// with its successor 52 first).
TEST(OrderedIndex, ScdRemovalOfAnyIdFromTwoLeavesLeavesOneLeafOfAHundred) {
  for (std::uint64_t gone : {80u, 101u, 52u, 1u, 51u}) {
    SCOPED_TRACE(gone);
    OrderedIndexScd ix;
    std::int32_t existed = 0;
    for (std::uint64_t k = 1; k <= 101; ++k) ix.Insert(k, static_cast<std::int32_t>(k * 3), &existed);
    std::int32_t value = -1, found = -1;
    ASSERT_EQ(ix.Remove(gone, &value, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(value, static_cast<std::int32_t>(gone * 3));
    ASSERT_NE(ix.root, nullptr);
    EXPECT_TRUE(ix.root->IsLeaf());
    ASSERT_EQ(ix.root->count, 100);
    std::vector<std::uint64_t> want = range(1, 101);
    want.erase(std::find(want.begin(), want.end(), gone));
    EXPECT_EQ(keysOf(ix.root), want);
    // Every other id keeps its own value.
    for (std::uint64_t k : want) {
      std::int32_t v = -1, f = -1;
      ix.Find(k, &v, &f);
      EXPECT_EQ(f, 1);
      EXPECT_EQ(v, static_cast<std::int32_t>(k * 3));
    }
  }
}

// A short node borrows through the separator when it and its neighbour hold
// more than 99 keys: the fuller one gives (its count - 49) / 2 keys.
TEST(OrderedIndex, ScdShortNodeBorrowsFromTheFullerNeighbour) {
  std::int32_t existed = 0;
  {
    // The leftmost leaf (49 after the removal) borrows from its right
    // neighbour of 69: ten keys move, 59 stay on each side.
    OrderedIndexScd ix;
    for (std::uint64_t k = 1; k <= 120; ++k) ix.Insert(k, 0, &existed);
    ASSERT_EQ(ix.root->count, 1);
    ASSERT_EQ(ix.root->slots[1].child->count, 69);
    std::int32_t found = 0;
    ix.Remove(10, nullptr, &found);
    EXPECT_EQ(found, 1);
    ASSERT_EQ(ix.root->count, 1);
    EXPECT_EQ(ix.root->slots[1].key, 61u);
    EXPECT_EQ(ix.root->slots[0].child->count, 59);
    EXPECT_EQ(ix.root->slots[1].child->count, 59);
    std::vector<std::uint64_t> want = range(1, 120);
    want.erase(want.begin() + 9);
    EXPECT_EQ(inOrder(ix), want);
  }
  {
    // The right leaf (49) borrows from its left neighbour of 70.
    OrderedIndexScd ix;
    for (std::uint64_t k = 1000; k <= 1100; ++k) ix.Insert(k, 0, &existed);
    for (std::uint64_t k = 900; k < 920; ++k) ix.Insert(k, 0, &existed);
    ASSERT_EQ(ix.root->slots[0].child->count, 70);
    std::int32_t found = 0;
    ix.Remove(1080, nullptr, &found);
    EXPECT_EQ(found, 1);
    ASSERT_EQ(ix.root->count, 1);
    EXPECT_EQ(ix.root->slots[1].key, 1040u);
    EXPECT_EQ(ix.root->slots[0].child->count, 60);
    EXPECT_EQ(ix.root->slots[1].child->count, 59);
    EXPECT_EQ(keysOf(ix.root->slots[1].child).front(), 1041u);
  }
}

TEST(OrderedIndex, RemoveAnswersForMissingKeysEmptyTreesAndNullHolders) {
  EXPECT_EQ(OrderedIndexScd::Remove(nullptr, 1, nullptr, nullptr), 3);
  EXPECT_TRUE(OrderedIndexScd::IsEmpty(nullptr));
  OrderedIndexScd ix;
  EXPECT_TRUE(ix.IsEmpty());
  std::int32_t value = 77, found = -1;
  EXPECT_EQ(ix.Remove(5, &value, &found), 0);
  EXPECT_EQ(found, 0);
  std::int32_t existed = 0;
  for (std::uint64_t k = 2; k <= 400; k += 2) ix.Insert(k, 1, &existed);
  EXPECT_FALSE(ix.IsEmpty());
  found = -1;
  EXPECT_EQ(ix.Remove(5, &value, &found), 0);  // between two keys
  EXPECT_EQ(found, 0);
  EXPECT_EQ(value, 77);  // untouched
  EXPECT_EQ(inOrder(ix).size(), 200u);
  // Taking every key out empties the tree down to no root.
  for (std::uint64_t k = 400; k >= 2; k -= 2) {
    found = 0;
    ix.Remove(k, nullptr, &found);
    ASSERT_EQ(found, 1) << k;
  }
  EXPECT_EQ(ix.root, nullptr);
  EXPECT_TRUE(ix.IsEmpty());
}

// Random inserts and removes against a set: the shape stays valid, every key
// that is in stays findable, every removed one is gone; small nodes make deep
// trees whose inner nodes borrow, merge and collapse the root.
template <typename Ix>
void churn(std::uint64_t keyMask, int rounds, unsigned seed) {
  Ix ix;
  std::mt19937_64 rnd(seed);
  std::set<std::uint64_t> in;
  for (int i = 0; i < rounds; ++i) {
    std::uint64_t k = rnd() & keyMask;
    if (rnd() % 3 == 0) {
      std::uint64_t value = 0;
      std::int32_t found = -1;
      typename Ix::ValueType v{};
      ASSERT_EQ(ix.Remove(static_cast<typename Ix::KeyType>(k), &v, &found), 0);
      value = static_cast<std::uint64_t>(v);
      ASSERT_EQ(found, in.erase(k) ? 1 : 0);
      if (found) {
        ASSERT_EQ(value, static_cast<std::uint64_t>(static_cast<typename Ix::ValueType>(k ^ 0x33)));
      }
    } else {
      std::int32_t existed = -1;
      ASSERT_EQ(ix.Insert(static_cast<typename Ix::KeyType>(k), static_cast<typename Ix::ValueType>(k ^ 0x33), &existed),
                0);
      in.insert(k);
    }
    if (i % 997 == 0) {
      ASSERT_EQ(inOrder(ix), std::vector<std::uint64_t>(in.begin(), in.end()));
    }
  }
  ASSERT_EQ(inOrder(ix), std::vector<std::uint64_t>(in.begin(), in.end()));
  // Drain in random order.
  std::vector<std::uint64_t> rest(in.begin(), in.end());
  std::shuffle(rest.begin(), rest.end(), rnd);
  for (std::uint64_t k : rest) {
    std::int32_t found = 0;
    ix.Remove(static_cast<typename Ix::KeyType>(k), nullptr, &found);
    ASSERT_EQ(found, 1);
  }
  EXPECT_TRUE(ix.IsEmpty());
}

using Tiny = OrderedIndex<std::uint64_t, std::uint64_t, 5>;  // at most 4 keys a node

TEST(OrderedIndex, RandomInsertsAndRemovesKeepEveryKeyFindable) {
  churn<OrderedIndexScd>(0xFFFF, 60000, 11);
  churn<OrderedIndexScd>(~0ull, 30000, 12);
  churn<Tiny>(0x3FF, 30000, 13);
  churn<OrderedIndex64>(0xFFF, 30000, 14);
}

// An allocator that fails when told to.
struct FlakyHeap {
  static inline int failIn = 0;  // fail the nth allocation from now (0: never)
  static inline int live = 0;
  static void* Allocate(std::size_t bytes) {
    if (failIn > 0 && --failIn == 0) return nullptr;
    ++live;
    return std::calloc(1, bytes);
  }
  static void Free(void* p) {
    if (p) --live;
    std::free(p);
  }
};
using Flaky = OrderedIndex<std::uint64_t, std::uint64_t, 5, FlakyHeap>;  // at most 4 keys a node

struct ThrowingHeap {
  static void* Allocate(std::size_t) { throw std::bad_alloc(); }
  static void Free(void* p) { std::free(p); }
};

TEST(OrderedIndex, AFailedAllocationAnswersOneAndLeavesTheTreeAsItWas) {
  {
    Flaky ix;
    std::int32_t existed = 0;
    FlakyHeap::failIn = 1;
    EXPECT_EQ(ix.Insert(1, 1, &existed), 1);  // no root
    EXPECT_EQ(ix.root, nullptr);

    // Keys 1..4 fill the root leaf; key 5 splits it and needs two nodes.
    for (std::uint64_t k = 1; k <= 4; ++k) ASSERT_EQ(ix.Insert(k, k, &existed), 0);
    for (int nth : {1, 2}) {
      FlakyHeap::failIn = nth;
      EXPECT_EQ(ix.Insert(5, 5, &existed), 1) << nth;
      EXPECT_EQ(inOrder(ix), range(1, 4)) << nth;
    }
    // Grow to three levels, then fail each of the allocations of a split
    // that climbs to the root.
    FlakyHeap::failIn = 0;
    for (std::uint64_t k = 5; k <= 40; ++k) ASSERT_EQ(ix.Insert(k * 2, k, &existed), 0);
    std::vector<std::uint64_t> before = inOrder(ix);
    for (int nth = 1; nth <= 4; ++nth) {
      FlakyHeap::failIn = nth;
      int r = ix.Insert(1000, 1, &existed);
      if (r == 0) {
        FlakyHeap::failIn = 0;
        break;  // fewer allocations than nth were needed
      }
      EXPECT_EQ(r, 1);
      EXPECT_EQ(inOrder(ix), before) << nth;
    }
    // A key that is already there needs no node at all.
    FlakyHeap::failIn = 1;
    EXPECT_EQ(ix.Insert(4, 44, &existed), 0);
    EXPECT_EQ(existed, 1);
    FlakyHeap::failIn = 0;
  }
  EXPECT_EQ(FlakyHeap::live, 0) << "nodes leaked";

  OrderedIndex<std::uint64_t, std::uint64_t, 21, ThrowingHeap> throwing;
  std::int32_t existed = 0;
  EXPECT_EQ(throwing.Insert(1, 1, &existed), 1);
  EXPECT_EQ(throwing.root, nullptr);
}

// ---- Iterator ------------------------------------------------------------------

// Every key through the iterator, in the order it hands them out, checking
// that each value belongs to its key.
template <typename It, typename Ix>
std::vector<std::uint64_t> walk(const Ix& ix, std::uint64_t (*valueOf)(std::uint64_t)) {
  It it(&ix);
  std::vector<std::uint64_t> keys;
  EXPECT_EQ(it.First(), 0);
  while (!it.AtEnd()) {
    typename It::Key k{};
    std::uint64_t v = 0;
    EXPECT_EQ(it.Current(&k, &v), 0);
    EXPECT_EQ(v, valueOf(k));
    keys.push_back(k);
    EXPECT_EQ(it.Next(), 0);
  }
  return keys;
}

std::uint64_t salted(std::uint64_t k) { return k ^ 0xA5A5; }

TEST(OrderedIndexIterator, WalksEveryKeyOnceInUnsignedOrder) {
  // Sizes around the node boundaries and a deep tree, keys inserted shuffled.
  for (int count : {0, 1, 20, 21, 22, 230, 5000}) {
    OrderedIndex32 ix;
    std::mt19937 rnd(static_cast<unsigned>(count));
    std::set<std::uint64_t> keys;
    while (static_cast<int>(keys.size()) < count) keys.insert(rnd());
    std::vector<std::uint64_t> order(keys.begin(), keys.end());
    std::shuffle(order.begin(), order.end(), rnd);
    std::int32_t existed = 0;
    for (std::uint64_t k : order) ASSERT_EQ(ix.Insert(static_cast<std::uint32_t>(k), salted(k), &existed), 0);
    EXPECT_EQ(walk<OrderedIndexIterator32>(ix, salted), std::vector<std::uint64_t>(keys.begin(), keys.end()))
        << count;
  }

  // Order keys of the DB walks: the high half compares unsigned.
  OrderedIndex32 groups;
  std::int32_t existed = 0;
  for (std::uint32_t k : {65535u * 65536 + 1, 300u * 65536 + 1, 1u * 65536 + 5}) groups.Insert(k, salted(k), &existed);
  EXPECT_EQ(walk<OrderedIndexIterator32>(groups, salted),
            (std::vector<std::uint64_t>{1u * 65536 + 5, 300u * 65536 + 1, 65535u * 65536 + 1}));

  OrderedIndex64 wide;
  for (std::uint64_t k : {1ull << 32, 0xFFFFFFFFull, 7ull}) wide.Insert(k, salted(k), &existed);
  EXPECT_EQ(walk<OrderedIndexIterator64>(wide, salted), (std::vector<std::uint64_t>{7ull, 0xFFFFFFFFull, 1ull << 32}));
}

TEST(OrderedIndexIterator, EmptyAndUnpositionedIteratorsAreAtTheirEnd) {
  OrderedIndex32 ix;
  OrderedIndexIterator32 it(&ix);
  EXPECT_EQ(it.AtEnd(), 1);  // before First
  EXPECT_EQ(it.First(), 0);
  EXPECT_EQ(it.AtEnd(), 1);
  std::uint32_t k = 77;
  std::uint64_t v = 88;
  EXPECT_EQ(it.Current(&k, &v), 0);
  EXPECT_EQ(k, 77u);  // nothing written
  EXPECT_EQ(v, 88u);
  EXPECT_EQ(it.Next(), 0);
  EXPECT_EQ(it.AtEnd(), 1);

  OrderedIndexIterator32 none(nullptr);
  EXPECT_EQ(none.First(), 0);
  EXPECT_EQ(none.AtEnd(), 1);
}

TEST(OrderedIndexIterator, KeepsOneFramePerLevelAndRestartsOnFirst) {
  OrderedIndex32 ix;
  std::int32_t existed = 0;
  for (std::uint32_t k = 1; k <= 2000; ++k) ix.Insert(k, k, &existed);
  int depth = 0;
  for (auto* n = ix.root; n; n = n->slots[0].child) ++depth;
  ASSERT_GE(depth, 3);

  OrderedIndexIterator32 it(&ix);
  ASSERT_EQ(it.First(), 0);
  auto frames = [&] {
    int n = 0;
    for (auto* f = it.Top(); f; f = f->parent) ++n;
    return n;
  };
  // The smallest key lies in the leftmost leaf: one frame per level.
  EXPECT_EQ(frames(), depth);
  std::uint32_t k = 0;
  std::uint64_t v = 0;
  for (int i = 0; i < 700; ++i) {
    ASSERT_EQ(it.Next(), 0);
    EXPECT_LE(frames(), depth);
  }
  it.Current(&k, &v);
  EXPECT_EQ(k, 701u);
  EXPECT_EQ(v, 701u);
  // First restarts the walk from the smallest key.
  ASSERT_EQ(it.First(), 0);
  it.Current(&k, &v);
  EXPECT_EQ(k, 1u);
  EXPECT_EQ(frames(), depth);
}

TEST(OrderedIndexIterator, AFailedFrameAllocationEndsTheWalkWithOne) {
  {
    Flaky ix;  // at most 4 keys a node: 100 keys make a deep tree
    std::int32_t existed = 0;
    for (std::uint64_t k = 1; k <= 100; ++k) ASSERT_EQ(ix.Insert(k, k, &existed), 0);
    using It = OrderedIndexIterator<Flaky>;
    {
      It it(&ix);
      FlakyHeap::failIn = 1;  // the root's frame
      EXPECT_EQ(it.First(), 1);
      EXPECT_EQ(it.AtEnd(), 1);
      FlakyHeap::failIn = 3;  // a frame below the root
      EXPECT_EQ(it.First(), 1);
      EXPECT_EQ(it.AtEnd(), 1);
      EXPECT_EQ(it.Top(), nullptr);
      FlakyHeap::failIn = 0;
      ASSERT_EQ(it.First(), 0);
      // Keys 1..4 sit in the first leaf; entering the next leaf needs a frame.
      for (int i = 0; i < 4; ++i) ASSERT_EQ(it.Next(), 0);
      FlakyHeap::failIn = 1;
      int r = 0;
      for (int i = 0; i < 10 && r == 0; ++i) r = it.Next();
      EXPECT_EQ(r, 1);
      EXPECT_EQ(it.AtEnd(), 1);
      FlakyHeap::failIn = 0;
      std::uint64_t k = 0;
      EXPECT_EQ(it.Current(&k, nullptr), 0);
      EXPECT_EQ(k, 0u);
    }
  }
  EXPECT_EQ(FlakyHeap::live, 0) << "frames or nodes leaked";
}

}  // namespace
}  // namespace ordered_index_test
