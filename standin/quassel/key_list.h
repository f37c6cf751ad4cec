// The key lists of the store: the entries of one (kind, owner), ordered by
// text, then id. An entry is one small block of the record pool holding its
// id, its list and its text; the list orders pointers to its entries in
// sorted arrays of up to kChunk each, so that an entry costs its block and a
// pointer, and a walk steps along an array. An entry stays at its address
// until it is removed: the objects it names and the store's hash of exact
// look-ups point at it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "probe_table.h"
#include "record_bytes.h"

namespace talvex::quassel {

using KeyData = std::array<std::uint8_t, 32>;
class KeyList;

// One key entry. Its text follows the fixed fields in the same block (at
// kTextAt, a text of at most 255 bytes, any bytes), so that a short key and its
// entry take one block of the pool. Its data lies after the text, in the same
// block: the room there is what the block's size class leaves after the text
// (at least what the entry asked for when it was made), up to the 32 bytes of
// the data; the bytes of the data beyond the room are zero. Data that is not
// zero beyond the room lies in a table of the list's own instead.
class KeyEntry {
 public:
  static constexpr std::size_t kTextAt = 18;

  const KeyList* list() const { return list_; }
  std::uint64_t id() const { return id_; }
  std::string_view key() const { return {reinterpret_cast<const char*>(this) + kTextAt, size_}; }
  bool hasData() const { return (flags_ & kHasData) != 0; }
  inline KeyData data() const;  // all zero unless set
  // The bytes its block takes in the pool.
  std::size_t bytes() const { return blockSize(); }

 private:
  friend class KeyList;
  KeyEntry(const KeyList* list, std::uint64_t id, std::size_t size, std::size_t asked)
      : list_(list), id_(id), size_(static_cast<std::uint8_t>(size)), flags_(static_cast<std::uint8_t>(asked / 8 << kAskedShift)) {}
  static constexpr std::uint8_t kHasData = 1;  // its data is not all zero
  static constexpr std::uint8_t kApart = 2;    // its data lies in the list's table, not in its block
  // Bits 2..4: the room the entry was made with, in units of 8 bytes (0 to 4).
  static constexpr unsigned kAskedShift = 2;
  static constexpr std::uint8_t kAskedMask = 7 << kAskedShift;
  // The bytes of the block (a whole slot of its size class, so that the room
  // is all of it): never less than the fixed fields' whole size.
  static std::size_t blockSize(std::size_t textSize, std::size_t asked) {
    return RecordPool::footprint(std::max(kTextAt + textSize + asked, sizeof(KeyEntry)));
  }
  std::size_t asked() const { return static_cast<std::size_t>((flags_ & kAskedMask) >> kAskedShift) * 8; }
  std::size_t blockSize() const { return blockSize(size_, asked()); }
  // The bytes of data the block holds after the text.
  std::size_t room() const { return std::min(blockSize() - kTextAt - size_, sizeof(KeyData)); }
  bool apart() const { return (flags_ & kApart) != 0; }
  std::uint8_t* dataAt() { return reinterpret_cast<std::uint8_t*>(this) + kTextAt + size_; }
  const std::uint8_t* dataAt() const { return reinterpret_cast<const std::uint8_t*>(this) + kTextAt + size_; }

  const KeyList* list_;
  std::uint64_t id_;
  std::uint8_t size_;
  std::uint8_t flags_;
};

// The order of key entries: by text (bytes compared unsigned), then id.
// The bytes of data up to its last one that is not zero (0: all zero).
inline std::size_t dataWidth(const KeyData& d) {
  // By words from the last: the highest byte that is not zero of the last
  // word that is not zero (little-endian: its highest set bit's byte).
  for (std::size_t w = d.size() / 8; w-- > 0;) {
    std::uint64_t v;
    std::memcpy(&v, d.data() + 8 * w, sizeof v);
    if (v) return 8 * w + 8 - static_cast<std::size_t>(__builtin_clzll(v)) / 8;
  }
  return 0;
}

inline int keyCompare(const KeyEntry& e, std::string_view key, std::uint64_t id) {
  int c = e.key().compare(key);
  return c != 0 ? c : (e.id() < id ? -1 : e.id() > id ? 1 : 0);
}

// Texts compared as string_view::compare compares them (bytes unsigned,
// then length; only the sign counts), by eight bytes at a time: a list is
// built from a source by checking each entry against the one before.
inline int textCompare(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, sizeof x);
    std::memcpy(&y, b.data() + i, sizeof y);
    if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
  }
  if (i + 4 <= n) {  // the rest by four bytes, then one by one
    std::uint32_t x, y;
    std::memcpy(&x, a.data() + i, sizeof x);
    std::memcpy(&y, b.data() + i, sizeof y);
    if (x != y) return __builtin_bswap32(x) < __builtin_bswap32(y) ? -1 : 1;
    i += 4;
  }
  for (; i < n; ++i)
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Whether (key, id) sorts after entry e.
inline bool sortsAfter(const KeyEntry& e, std::string_view key, std::uint64_t id) {
  const int c = textCompare(e.key(), key);
  return c < 0 || (c == 0 && e.id() < id);
}

class KeyList {
  using Chunk = std::vector<KeyEntry*, PoolAllocator<KeyEntry*>>;

 public:
  // The most entries one array holds; a full one is split in two (or, when the
  // new entry goes after every entry, a new array is begun, so that entries
  // added in order fill their arrays).
  static constexpr std::size_t kChunk = 64;
  static_assert(offsetof(KeyEntry, flags_) + 1 == KeyEntry::kTextAt, "an entry's text follows its fixed fields");

  KeyList(std::uint64_t owner, std::uint16_t kind) : owner_(owner), kind_(kind) {}
  KeyList(const KeyList&) = delete;
  KeyList& operator=(const KeyList&) = delete;
  ~KeyList() {
    if (outside_ == 0) return;  // every entry goes with its arena, unread
    for (auto& c : chunks_)
      for (KeyEntry* e : c)
        if (!RecordPool::inArena(e)) RecordPool::give(reinterpret_cast<std::uint8_t*>(e), e->blockSize());
  }

  std::uint64_t owner() const { return owner_; }
  std::uint16_t kind() const { return kind_; }
  // Whether some entry keeps its data in a table of the list's own (on the heap).
  bool hasDataTable() const { return data_ != nullptr; }
  // The store's note that the list may hold memory outside its arena (Store::noteList).
  bool noted() const { return noted_; }
  void setNoted() { noted_ = true; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // For a look-ahead: where the arrays of entry pointers are described (an
  // address to ask for), and the first of those arrays with its length
  // (null and 0 for an empty list), read from that description.
  const void* arraysPlace() const { return chunks_.data(); }
  KeyEntry* const* firstArray(std::size_t* size) const {
    *size = chunks_.empty() ? 0 : chunks_.front().size();
    return chunks_.empty() ? nullptr : chunks_.front().data();
  }
  // The last entry (null: none).
  const KeyEntry* back() const { return chunks_.empty() ? nullptr : chunks_.back().back(); }

  // A position: the entry's slot in its array and the array's end (both null
  // at the end of the list), so that a step and a read touch no other array.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = KeyEntry;
    using difference_type = std::ptrdiff_t;
    using pointer = const KeyEntry*;
    using reference = const KeyEntry&;

    const_iterator() = default;
    const KeyEntry& operator*() const { return **at_; }
    const KeyEntry* operator->() const { return *at_; }
    const_iterator& operator++() {
      if (++at_ == chunkEnd_) enter(chunk_ + 1);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++*this;
      return was;
    }
    // Positions of one list are equal when they name the same slot.
    bool operator==(const const_iterator& o) const { return at_ == o.at_; }
    bool operator!=(const const_iterator& o) const { return at_ != o.at_; }

   private:
    friend class KeyList;
    const_iterator(const KeyList* list, std::size_t chunk, std::size_t at) : list_(list) {
      enter(chunk);
      if (at_) at_ += at;
    }
    // The first slot of array chunk, or the end.
    void enter(std::size_t chunk) {
      chunk_ = chunk;
      if (chunk < list_->chunks_.size()) {
        const Chunk& c = list_->chunks_[chunk];
        at_ = c.data();
        chunkEnd_ = at_ + c.size();
      } else {
        at_ = chunkEnd_ = nullptr;
      }
    }
    const KeyList* list_ = nullptr;
    std::size_t chunk_ = 0;
    KeyEntry* const* at_ = nullptr;
    KeyEntry* const* chunkEnd_ = nullptr;
  };

  const_iterator begin() const { return {this, 0, 0}; }
  const_iterator end() const { return {}; }
  // The first entry not before (key, id).
  const_iterator lower_bound(std::string_view key, std::uint64_t id) const {
    return bound(key, id, [](int c) { return c < 0; });
  }
  // The first entry after (key, id).
  const_iterator upper_bound(std::string_view key, std::uint64_t id) const {
    return bound(key, id, [](int c) { return c <= 0; });
  }
  const_iterator find(std::string_view key, std::uint64_t id) const {
    const_iterator it = lower_bound(key, id);
    return it != end() && it->id() == id && it->key() == key ? it : end();
  }
  const KeyEntry* entry(std::string_view key, std::uint64_t id) const {
    const_iterator it = find(key, id);
    return it == end() ? nullptr : &*it;
  }

  // Adds the entry (key, id) with data; null when it is there already. The
  // key is at most 255 bytes.
  const KeyEntry* insert(std::string_view key, std::uint64_t id, const KeyData& data) {
    // An entry after the last goes to the end without a search: a list
    // loaded from its file comes in order.
    const bool last = chunks_.empty() || keyCompare(*chunks_.back().back(), key, id) < 0;
    const_iterator at = last ? const_iterator(this, chunks_.size(), 0) : lower_bound(key, id);
    if (at != end() && at->id() == id && at->key() == key) return nullptr;
    // An entry is made with room for its own data and for the widest data
    // its list has held, so that an entry set later like its neighbours
    // keeps its data in its block.
    widest_ = std::max(widest_, dataWidth(data));
    const std::size_t asked = (widest_ + 7) / 8 * 8;
    auto* e = new (RecordPool::take(KeyEntry::blockSize(key.size(), asked))) KeyEntry(this, id, key.size(), asked);
    if (!RecordPool::inArena(e)) ++outside_;
    if (!key.empty()) std::memcpy(reinterpret_cast<char*>(e) + KeyEntry::kTextAt, key.data(), key.size());
    place(at.chunk_, slotOf(at), e);
    ++size_;
    setData(e, data);
    return e;
  }
  // Adds (key, id) with data after every entry, as insert() adds an entry
  // that sorts last, without the look for its place: the caller has checked
  // that it sorts after the list's last entry (a list built from entries in
  // their order). The key is at most 255 bytes.
  const KeyEntry* append(std::string_view key, std::uint64_t id, const KeyData& data) {
    const std::size_t width = dataWidth(data);
    widest_ = std::max(widest_, width);
    const std::size_t asked = (widest_ + 7) / 8 * 8;
    const std::size_t block = KeyEntry::blockSize(key.size(), asked);
    // (take() cuts from the arena exactly while one is active.)
    const bool arena = RecordPool::arenaActive();
    auto* e = new (RecordPool::take(block)) KeyEntry(this, id, key.size(), asked);
    if (!arena) ++outside_;
    if (!key.empty()) std::memcpy(reinterpret_cast<char*>(e) + KeyEntry::kTextAt, key.data(), key.size());
    if (!chunks_.empty() && chunks_.back().size() < kChunk) chunks_.back().push_back(e);
    else place(chunks_.size(), 0, e);
    ++size_;
    // The block has room for the widest data the list has held, this one's
    // too: the room written whole, as setData() writes data that fits.
    const std::size_t room = std::min(block - KeyEntry::kTextAt - key.size(), sizeof(KeyData));
    std::memcpy(e->dataAt(), data.data(), room);
    if (width) e->flags_ |= KeyEntry::kHasData;
    return e;
  }
  // Removes the entry (one of this list's).
  void erase(const KeyEntry* e) {
    const_iterator at = lower_bound(e->key(), e->id());
    Chunk& c = chunks_[at.chunk_];
    c.erase(c.begin() + static_cast<std::ptrdiff_t>(slotOf(at)));
    --size_;
    if (c.empty()) chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(at.chunk_));
    else joinSmall(at.chunk_);
    release(const_cast<KeyEntry*>(e));
  }
  void setData(const KeyEntry* entry, const KeyData& data) {
    auto* e = const_cast<KeyEntry*>(entry);
    const std::size_t width = dataWidth(data);
    widest_ = std::max(widest_, width);
    const std::size_t room = e->room();
    const std::uint64_t at = reinterpret_cast<std::uint64_t>(e);
    DataSlot* s = e->apart() ? data_->find(mix64(at), [at](const DataSlot& d) { return d.id == at; }) : nullptr;
    if (width <= room) {  // in the block: the room written whole, the bytes past the data zero
      if (s) data_->erase(s);
      if (room) std::memcpy(e->dataAt(), data.data(), room);
      e->flags_ = static_cast<std::uint8_t>(e->flags_ & ~KeyEntry::kApart);
    } else if (s) {
      s->data = data;
    } else {  // wider than the room the entry was made with: in the list's table
      if (!data_) data_ = std::make_unique<DataTable>();
      data_->insert({at, data});
      e->flags_ |= KeyEntry::kApart;
    }
    e->flags_ = static_cast<std::uint8_t>(width == 0 ? e->flags_ & ~KeyEntry::kHasData : e->flags_ | KeyEntry::kHasData);
  }
  KeyData dataOf(const KeyEntry* e) const {
    if (!e->hasData()) return {};
    if (!e->apart()) {
      KeyData d{};
      std::memcpy(d.data(), e->dataAt(), e->room());
      return d;
    }
    const std::uint64_t at = reinterpret_cast<std::uint64_t>(e);
    return data_->find(mix64(at), [at](const DataSlot& d) { return d.id == at; })->data;
  }

 private:
  // The data of the entries whose data is not all zero, by the entry's address.
  struct DataSlot {
    std::uint64_t id = 0;
    KeyData data{};
  };
  struct DataHome {
    std::uint64_t operator()(const DataSlot& s) const { return mix64(s.id); }
  };

  // The index of a position within its array (0 at the end).
  std::size_t slotOf(const const_iterator& it) const {
    return it.at_ ? static_cast<std::size_t>(it.at_ - chunks_[it.chunk_].data()) : 0;
  }
  void release(KeyEntry* e) {
    if (e->apart()) setData(e, KeyData{});
    if (!RecordPool::inArena(e)) --outside_;
    RecordPool::give(reinterpret_cast<std::uint8_t*>(e), e->blockSize());
  }
  // The first position whose entry e has more(keyCompare(e, key, id)) false:
  // the array by its last entry, then the entry within it.
  template <typename More>
  const_iterator bound(std::string_view key, std::uint64_t id, More more) const {
    auto c = std::partition_point(chunks_.begin(), chunks_.end(),
                                  [&](const Chunk& v) { return more(keyCompare(*v.back(), key, id)); });
    if (c == chunks_.end()) return {this, chunks_.size(), 0};  // the end, in the place after every array
    auto e = std::partition_point(c->begin(), c->end(), [&](const KeyEntry* x) { return more(keyCompare(*x, key, id)); });
    return {this, static_cast<std::size_t>(c - chunks_.begin()), static_cast<std::size_t>(e - c->begin())};
  }
  // Puts e at position at of array chunk (chunk: the number of arrays, at the end).
  void place(std::size_t chunk, std::size_t at, KeyEntry* e) {
    if (chunk == chunks_.size()) {  // after every entry
      if (chunks_.empty() || chunks_.back().size() == kChunk) {
        chunks_.emplace_back();
        chunks_.back().reserve(chunks_.size() == 1 ? 1 : kChunk);
      }
      chunks_.back().push_back(e);
      return;
    }
    Chunk* c = &chunks_[chunk];
    if (c->size() == kChunk) {
      // Split in two halves; the entry goes into the half that holds its place.
      Chunk upper;
      upper.reserve(kChunk);
      upper.assign(c->begin() + kChunk / 2, c->end());
      c->resize(kChunk / 2);
      chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, std::move(upper));
      if (at > kChunk / 2) {
        ++chunk;
        at -= kChunk / 2;
      }
      c = &chunks_[chunk];
    }
    c->insert(c->begin() + static_cast<std::ptrdiff_t>(at), e);
  }
  // Joins array chunk with a neighbour when both together fill at most half
  // an array, so that removals do not leave many sparse arrays behind.
  void joinSmall(std::size_t chunk) {
    auto fits = [this](std::size_t left) { return chunks_[left].size() + chunks_[left + 1].size() <= kChunk / 2; };
    std::size_t left;
    if (chunk + 1 < chunks_.size() && fits(chunk)) left = chunk;
    else if (chunk > 0 && fits(chunk - 1)) left = chunk - 1;
    else return;
    Chunk& a = chunks_[left];
    Chunk& b = chunks_[left + 1];
    a.insert(a.end(), b.begin(), b.end());
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(left) + 1);
  }

  std::uint64_t owner_;
  std::uint16_t kind_;
  bool noted_ = false;
  std::size_t widest_ = 0;  // the widest data (dataWidth) its entries have held: new entries have room for it
  std::size_t size_ = 0;
  std::size_t outside_ = 0;  // entries outside any arena (a loaded list's made since the load)
  // The arrays come from the record pool: a loaded list lies wholly in its
  // store's arena (its block, its arrays and its entries).
  std::vector<Chunk, PoolAllocator<Chunk>> chunks_;  // none empty
  // Made with the first entry that has data: most lists have none.
  using DataTable = ProbeTable<DataSlot, DataHome>;
  std::unique_ptr<DataTable> data_;
};

inline KeyData KeyEntry::data() const { return list_->dataOf(this); }

// Whether the walk over list has said that its steps read the entries alone
// (tms_KeyWalkAheadEntries): the step then asks for no object slot ahead.
bool keyWalkReadsEntriesOnly(const KeyList* list);

}  // namespace talvex::quassel
