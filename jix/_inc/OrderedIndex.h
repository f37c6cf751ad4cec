// OrderedIndex: an in-memory B-tree from an unsigned key to a fixed-size value,
// mostly used as a set of object ids in which a second insertion of the same id
// shows as "existed".
//
// A node holds a key count and S slots. Slot 0 carries only the leftmost child;
// slots 1..count hold the keys in ascending order, each with its value and the
// child whose keys lie between it and the next key. A node holds at most S - 1
// keys; a full node that takes one more splits into (S - 1) / 2 keys on the
// left, one separator handed up to the parent and (S - 1) / 2 keys on the
// right. A leaf has null children everywhere.
//
// Answers: 0 done, 1 out of memory, 3 the holder is null. Insert allocates every
// node it will need before it changes anything, so an answer 1 leaves the tree
// as it was.
//
// Remove takes a key out: a key of an inner node first trades places with its
// in-order successor (the smallest key of its right subtree, always in a leaf)
// and is then taken out of that leaf. A node other than the root left with
// fewer than (S - 1) / 2 keys borrows through the separator in its parent from
// a neighbour (the left one, the right one for a leftmost child) when the two
// hold more than S - 2 keys together, so that the fuller one gives half of what
// it has above (S - 1) / 2 - 1; otherwise the two merge around the separator
// and the parent may in turn fall short. A root left without keys gives way to
// its leftmost child (none for an emptied tree).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// The default node allocator: zero-filled blocks of the heap.
struct OrderedIndexHeap {
  static void* Allocate(std::size_t bytes) { return std::calloc(1, bytes); }
  static void Free(void* block) { std::free(block); }
};

template <typename Key, typename Value, int S, typename Alloc = OrderedIndexHeap>
class OrderedIndex {
  static_assert(std::is_unsigned_v<Key>, "keys are unsigned");
  static_assert(std::is_trivially_copyable_v<Value>, "values are copied byte for byte");
  static_assert(S >= 3 && S % 2 == 1, "an odd slot count: equal halves around the separator");

 public:
  using KeyType = Key;
  using ValueType = Value;
  using AllocType = Alloc;
  static constexpr int kSlots = S;
  static constexpr int kMaxKeys = S - 1;
  static constexpr int kHalf = (S - 1) / 2;

  struct Node;
  struct Entry {
    Key key;
    Value value;
    Node* child;
  };
  struct Node {
    std::int32_t count;
    Entry slots[S];

    // Binary search over slots 1..count. True with the slot when the key is
    // there; otherwise false with the last slot whose key is below it (0 when
    // there is none).
    bool Find(Key key, int* position) const {
      unsigned a = 0;
      unsigned b = static_cast<unsigned>(count) + 1;
      while (a + 1 < b) {
        unsigned m = (a + b) / 2;
        if (key < slots[m].key) {
          b = m;
        } else if (slots[m].key < key) {
          a = m;
        } else {
          *position = static_cast<int>(m);
          return true;
        }
      }
      *position = static_cast<int>(a);
      return false;
    }
    bool IsLeaf() const { return slots[0].child == nullptr; }
  };

  OrderedIndex() = default;
  ~OrderedIndex() { Destroy(this); }
  OrderedIndex(const OrderedIndex&) = delete;
  OrderedIndex& operator=(const OrderedIndex&) = delete;

  int Insert(Key key, const Value& value, std::int32_t* existed) { return Insert(this, key, value, existed); }
  int Find(Key key, Value* value, std::int32_t* found) const { return Find(this, key, value, found); }
  int Destroy() { return Destroy(this); }
  int Remove(Key key, Value* value, std::int32_t* found) { return Remove(this, key, value, found); }
  bool IsEmpty() const { return IsEmpty(this); }

  // The same operations on a holder that may be null.
  static int Insert(OrderedIndex* holder, Key key, const Value& value, std::int32_t* existed);
  // found = 1 and the value when the key is there; found = 0 and the value
  // untouched otherwise.
  static int Find(const OrderedIndex* holder, Key key, Value* value, std::int32_t* found);
  // Frees the whole tree; the holder stays usable and empty.
  static int Destroy(OrderedIndex* holder);
  // found = 1 and the value the key had when it was there and is now gone;
  // found = 0 and the value untouched otherwise.
  static int Remove(OrderedIndex* holder, Key key, Value* value, std::int32_t* found);
  // No holder, or no key in it.
  static bool IsEmpty(const OrderedIndex* holder) { return !holder || !holder->root; }

  Node* root = nullptr;

 private:
  // Nodes taken before an insert changes anything: one per split it will make
  // and one for a new root. A tree of 64-bit keys is never deeper than 64.
  struct Spare {
    Node* nodes[66];
    int count = 0;
    Node* Take() { return count ? nodes[--count] : nullptr; }
    ~Spare() {
      while (count) FreeNode(nodes[--count]);
    }
  };

  static Node* NewNode() {
    try {
      return static_cast<Node*>(Alloc::Allocate(sizeof(Node)));
    } catch (...) {
      return nullptr;
    }
  }
  static void FreeNode(Node* n) { Alloc::Free(n); }

  static bool InsertInto(Node* node, const Entry& slot, Spare& spare, std::int32_t* existed, bool* split,
                         Entry* separator);
  static bool InsertAt(Node* node, const Entry& slot, int position, Spare& spare, bool* split, Entry* separator);
  static void Split(Node* node, const Entry& slot, int position, Node* right, Entry* separator);
  static void FreeTree(Node* node);
  // Removal below node; true when node is left with fewer than kHalf keys.
  static bool RemoveFrom(Node* node, Key key, Value* value, std::int32_t* found);
  // Slot position of node goes; the slots after it move one place left.
  static void DropSlot(Node* node, int position);
  // The child at slot position of node has fewer than kHalf keys: borrow or
  // merge. True when node itself is then short of keys.
  static bool Refill(Node* node, int position);
};

template <typename Key, typename Value, int S, typename Alloc>
int OrderedIndex<Key, Value, S, Alloc>::Insert(OrderedIndex* holder, Key key, const Value& value,
                                               std::int32_t* existed) {
  if (!holder) return 3;
  std::int32_t existedLocal = 0;
  if (!existed) existed = &existedLocal;
  Entry slot;
  std::memset(static_cast<void*>(&slot), 0, sizeof slot);
  slot.key = key;
  std::memcpy(static_cast<void*>(&slot.value), static_cast<const void*>(&value), sizeof(Value));
  slot.child = nullptr;

  // Count the nodes this insert will allocate: a root for an empty tree;
  // otherwise one per full node at the bottom of the search path (those
  // split in a row) and a new root when the root itself splits.
  int needed = 0;
  if (!holder->root) {
    needed = 1;
  } else {
    int fullRun = 0;
    int depth = 0;
    bool present = false;
    for (const Node* n = holder->root; n;) {
      int position = 0;
      if (n->Find(key, &position)) {
        present = true;
        break;
      }
      fullRun = n->count >= kMaxKeys ? fullRun + 1 : 0;
      ++depth;
      n = n->slots[position].child;
    }
    if (!present) needed = fullRun + (fullRun == depth ? 1 : 0);
  }
  Spare spare;
  if (needed > static_cast<int>(sizeof spare.nodes / sizeof spare.nodes[0])) return 1;
  while (spare.count < needed) {
    Node* n = NewNode();
    if (!n) return 1;
    spare.nodes[spare.count++] = n;
  }

  if (!holder->root) {
    Node* n = spare.Take();
    std::memset(static_cast<void*>(n), 0, sizeof(Node));
    holder->root = n;
  }
  bool split = false;
  Entry separator{};
  if (!InsertInto(holder->root, slot, spare, existed, &split, &separator)) return 1;
  if (split) {
    Node* top = spare.Take();
    if (!top) return 1;
    std::memset(static_cast<void*>(top), 0, sizeof(Node));
    top->count = 1;
    top->slots[0].child = holder->root;
    top->slots[1] = separator;
    holder->root = top;
  }
  return 0;
}

template <typename Key, typename Value, int S, typename Alloc>
bool OrderedIndex<Key, Value, S, Alloc>::InsertInto(Node* node, const Entry& slot, Spare& spare,
                                                    std::int32_t* existed, bool* split, Entry* separator) {
  *split = false;
  int position = 0;
  if (node->Find(slot.key, &position)) {
    // Key and child stay; the value is overwritten.
    std::memcpy(static_cast<void*>(&node->slots[position].value), static_cast<const void*>(&slot.value),
                sizeof(Value));
    *existed = 1;
    return true;
  }
  if (Node* child = node->slots[position].child) {
    bool childSplit = false;
    Entry up{};
    if (!InsertInto(child, slot, spare, existed, &childSplit, &up)) return false;
    if (childSplit) return InsertAt(node, up, position, spare, split, separator);
    return true;
  }
  *existed = 0;
  return InsertAt(node, slot, position, spare, split, separator);
}

template <typename Key, typename Value, int S, typename Alloc>
bool OrderedIndex<Key, Value, S, Alloc>::InsertAt(Node* node, const Entry& slot, int position, Spare& spare,
                                                  bool* split, Entry* separator) {
  if (node->count >= kMaxKeys) {
    Node* right = spare.Take();
    if (!right) return false;
    Split(node, slot, position, right, separator);
    *split = true;
    return true;
  }
  // Slots position + 1 .. count move one place right.
  for (int i = node->count; i > position; --i) node->slots[i + 1] = node->slots[i];
  node->slots[position + 1] = slot;
  ++node->count;
  return true;
}

template <typename Key, typename Value, int S, typename Alloc>
void OrderedIndex<Key, Value, S, Alloc>::Split(Node* node, const Entry& slot, int position, Node* right,
                                               Entry* separator) {
  std::memset(static_cast<void*>(right), 0, sizeof(Node));
  // The full node's keys and the new one, in order: the (kHalf + 1)-th becomes
  // the separator.
  Entry sep{};
  if (position < kHalf) {
    sep = node->slots[kHalf];
    for (int i = kHalf - 1; i > position; --i) node->slots[i + 1] = node->slots[i];
    node->slots[position + 1] = slot;
  } else if (position == kHalf) {
    sep = slot;
  } else {
    sep = node->slots[kHalf + 1];
    for (int i = kHalf + 2; i <= position; ++i) node->slots[i - 1] = node->slots[i];
    node->slots[position] = slot;
  }
  // The upper half moves to the right node; the left keeps kHalf keys.
  for (int i = 1; i <= kHalf; ++i) {
    right->slots[i] = node->slots[kHalf + i];
    std::memset(static_cast<void*>(&node->slots[kHalf + i]), 0, sizeof(Entry));
  }
  right->count = kHalf;
  node->count = kHalf;
  right->slots[0].child = sep.child;
  sep.child = right;
  *separator = sep;
}

template <typename Key, typename Value, int S, typename Alloc>
int OrderedIndex<Key, Value, S, Alloc>::Find(const OrderedIndex* holder, Key key, Value* value,
                                             std::int32_t* found) {
  if (!holder) return 3;
  if (found) *found = 0;
  for (const Node* n = holder->root; n;) {
    int position = 0;
    if (n->Find(key, &position)) {
      if (value)
        std::memcpy(static_cast<void*>(value), static_cast<const void*>(&n->slots[position].value), sizeof(Value));
      if (found) *found = 1;
      return 0;
    }
    n = n->slots[position].child;
  }
  return 0;
}

template <typename Key, typename Value, int S, typename Alloc>
int OrderedIndex<Key, Value, S, Alloc>::Destroy(OrderedIndex* holder) {
  if (!holder) return 3;
  if (holder->root) FreeTree(holder->root);
  holder->root = nullptr;
  return 0;
}

template <typename Key, typename Value, int S, typename Alloc>
int OrderedIndex<Key, Value, S, Alloc>::Remove(OrderedIndex* holder, Key key, Value* value, std::int32_t* found) {
  if (!holder) return 3;
  std::int32_t foundLocal = 0;
  if (!found) found = &foundLocal;
  *found = 0;
  if (!holder->root) return 0;
  RemoveFrom(holder->root, key, value, found);
  if (holder->root->count == 0) {
    Node* old = holder->root;
    holder->root = old->slots[0].child;
    FreeNode(old);
  }
  return 0;
}

template <typename Key, typename Value, int S, typename Alloc>
bool OrderedIndex<Key, Value, S, Alloc>::RemoveFrom(Node* node, Key key, Value* value, std::int32_t* found) {
  int position = 0;
  const bool here = node->Find(key, &position);
  if (node->IsLeaf()) {
    if (!here) return false;
    *found = 1;
    if (value)
      std::memcpy(static_cast<void*>(value), static_cast<const void*>(&node->slots[position].value), sizeof(Value));
    DropSlot(node, position);
    return node->count < kHalf;
  }
  if (here) {
    // Trade places with the successor: the key then sits first in the
    // leftmost leaf of the right subtree, still below every key there.
    Node* leaf = node->slots[position].child;
    while (!leaf->IsLeaf()) leaf = leaf->slots[0].child;
    Entry& a = node->slots[position];
    Entry& b = leaf->slots[1];
    const Key k = a.key;
    a.key = b.key;
    b.key = k;
    Value v;
    std::memcpy(static_cast<void*>(&v), static_cast<const void*>(&a.value), sizeof(Value));
    std::memcpy(static_cast<void*>(&a.value), static_cast<const void*>(&b.value), sizeof(Value));
    std::memcpy(static_cast<void*>(&b.value), static_cast<const void*>(&v), sizeof(Value));
  }
  if (!RemoveFrom(node->slots[position].child, key, value, found)) return false;
  return Refill(node, position);
}

template <typename Key, typename Value, int S, typename Alloc>
void OrderedIndex<Key, Value, S, Alloc>::DropSlot(Node* node, int position) {
  for (int i = position; i < node->count; ++i) node->slots[i] = node->slots[i + 1];
  std::memset(static_cast<void*>(&node->slots[node->count]), 0, sizeof(Entry));
  --node->count;
}

template <typename Key, typename Value, int S, typename Alloc>
bool OrderedIndex<Key, Value, S, Alloc>::Refill(Node* node, int position) {
  // The pair of neighbours and the slot of their separator in node.
  const int sep = position > 0 ? position : 1;
  Node* left = node->slots[sep - 1].child;
  Node* right = node->slots[sep].child;
  Entry& separator = node->slots[sep];
  const int together = left->count + right->count;
  if (together > kMaxKeys - 1) {
    if (left->count > right->count) {
      const int give = (left->count - (kHalf - 1)) / 2;
      for (int n = 0; n < give; ++n) {
        for (int i = right->count; i >= 1; --i) right->slots[i + 1] = right->slots[i];
        Entry& last = left->slots[left->count];
        right->slots[1].key = separator.key;
        std::memcpy(static_cast<void*>(&right->slots[1].value), static_cast<const void*>(&separator.value),
                    sizeof(Value));
        right->slots[1].child = right->slots[0].child;
        right->slots[0].child = last.child;
        ++right->count;
        separator.key = last.key;
        std::memcpy(static_cast<void*>(&separator.value), static_cast<const void*>(&last.value), sizeof(Value));
        std::memset(static_cast<void*>(&last), 0, sizeof(Entry));
        --left->count;
      }
    } else if (right->count > left->count) {
      const int give = (right->count - (kHalf - 1)) / 2;
      for (int n = 0; n < give; ++n) {
        Entry& next = left->slots[left->count + 1];
        next.key = separator.key;
        std::memcpy(static_cast<void*>(&next.value), static_cast<const void*>(&separator.value), sizeof(Value));
        next.child = right->slots[0].child;
        ++left->count;
        separator.key = right->slots[1].key;
        std::memcpy(static_cast<void*>(&separator.value), static_cast<const void*>(&right->slots[1].value),
                    sizeof(Value));
        right->slots[0].child = right->slots[1].child;
        DropSlot(right, 1);
      }
    }
    return false;
  }
  // Merge: the separator, then the right node's keys, go to the end of the
  // left node; the right node and the separator's slot go.
  Entry& joint = left->slots[left->count + 1];
  joint.key = separator.key;
  std::memcpy(static_cast<void*>(&joint.value), static_cast<const void*>(&separator.value), sizeof(Value));
  joint.child = right->slots[0].child;
  for (int i = 1; i <= right->count; ++i) left->slots[left->count + 1 + i] = right->slots[i];
  left->count += 1 + right->count;
  FreeNode(right);
  DropSlot(node, sep);
  return node->count < kHalf;
}

template <typename Key, typename Value, int S, typename Alloc>
void OrderedIndex<Key, Value, S, Alloc>::FreeTree(Node* node) {
  if (!node->IsLeaf())
    for (int i = 0; i <= node->count; ++i) FreeTree(node->slots[i].child);
  FreeNode(node);
}

// OrderedIndexIterator: an in-order walk over an OrderedIndex that can stop
// after any entry and go on at the next call. It keeps an explicit stack of
// cursor frames, one per tree level (innermost on top), so every step costs
// O(1) amortised and nothing recurses.
//
// A frame stands on a node at a slot; descend = 1 says the child of that slot
// has not been entered yet. A step on the top frame enters that child (pushing
// a frame for it), or reports the slot's entry, or pops the frame when the
// node is done.
//
// Answers: 0 done, 1 a frame could not be allocated (the iterator is then at
// its end). Frames come from the index's allocator.
template <typename Index>
class OrderedIndexIterator {
 public:
  using Key = typename Index::KeyType;
  using Value = typename Index::ValueType;
  using Node = typename Index::Node;

  struct Frame {
    Node* node;
    Frame* parent;
    std::uint32_t slot;
    std::int32_t descend;
  };

  explicit OrderedIndexIterator(const Index* index) : index_(index) {}
  ~OrderedIndexIterator() { FreeFrames(); }
  OrderedIndexIterator(const OrderedIndexIterator&) = delete;
  OrderedIndexIterator& operator=(const OrderedIndexIterator&) = delete;

  // Positions on the smallest key (at end for an empty index). May be called
  // again at any time: the walk restarts.
  int First() {
    atEnd_ = 0;
    FreeFrames();
    if (!index_ || !index_->root) {
      atEnd_ = 1;
      return 0;
    }
    if (!Push(index_->root)) {
      atEnd_ = 1;
      return 1;
    }
    return Advance();
  }

  // Moves to the next larger key.
  int Next() {
    if (atEnd_) return 0;
    return Advance();
  }

  // The key and value of the current entry; nothing is written at the end.
  int Current(Key* key, Value* value) const {
    if (atEnd_ || !top_) return 0;
    const auto& e = top_->node->slots[top_->slot];
    if (key) *key = e.key;
    if (value) std::memcpy(static_cast<void*>(value), static_cast<const void*>(&e.value), sizeof(Value));
    return 0;
  }

  // 1 past the last key or before First, else 0.
  std::int32_t AtEnd() const { return atEnd_; }

  // The innermost frame (for tests of the stack's shape).
  const Frame* Top() const { return top_; }

 private:
  using Alloc = typename Index::AllocType;

  bool Push(Node* node) {
    void* block = nullptr;
    try {
      block = Alloc::Allocate(sizeof(Frame));
    } catch (...) {
      block = nullptr;
    }
    if (!block) return false;
    Frame* f = static_cast<Frame*>(block);
    f->node = node;
    f->parent = top_;
    f->slot = 0;
    f->descend = 1;
    top_ = f;
    return true;
  }

  void Pop() {
    Frame* f = top_;
    top_ = f->parent;
    Alloc::Free(f);
  }

  void FreeFrames() {
    while (top_) Pop();
  }

  // Steps the top frame until it stands on an entry, or the stack is empty.
  int Advance() {
    for (;;) {
      if (!top_) {
        atEnd_ = 1;
        return 0;
      }
      Frame* f = top_;
      if (f->descend) {
        // Enter the child of this slot first; the slot after it comes next.
        if (Node* child = f->node->slots[f->slot].child) {
          if (!Push(child)) {
            FreeFrames();
            atEnd_ = 1;
            return 1;
          }
        }
        ++f->slot;
        f->descend = 0;
        continue;
      }
      if (f->slot > static_cast<std::uint32_t>(f->node->count)) {
        Pop();
        continue;
      }
      // Slot f->slot is the current entry; its child is entered on the next step.
      f->descend = 1;
      return 0;
    }
  }

  const Index* index_;
  Frame* top_ = nullptr;
  std::int32_t atEnd_ = 1;
};

// The instances in use.
struct OrderedIndexPayload356 {
  std::uint8_t bytes[356];
};
using OrderedIndex32 = OrderedIndex<std::uint32_t, std::uint64_t, 21>;          // walks of code generation
using OrderedIndex64 = OrderedIndex<std::uint64_t, std::uint64_t, 21>;          // SFC difference generators
using OrderedIndexScd = OrderedIndex<std::uint64_t, std::int32_t, 101>;         // the SCD check
using OrderedIndex356 = OrderedIndex<std::uint64_t, OrderedIndexPayload356, 21>;  // type writers and updates
using OrderedIndexIterator32 = OrderedIndexIterator<OrderedIndex32>;
using OrderedIndexIterator64 = OrderedIndexIterator<OrderedIndex64>;
