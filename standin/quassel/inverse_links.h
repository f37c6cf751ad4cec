// The store's inverse links: (link kind, object id) -> the object at the other
// end, both directions of a link as entries of their own. One open-addressing
// array of small slots: a look-up is a hash and a short probe, with no node
// per entry and no bucket array beside it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "probe_table.h"

namespace talvex::quassel {

class InverseLinks {
 public:
  // The other end of (kind, id), or 0.
  std::uint64_t find(std::uint16_t kind, std::uint64_t id) const {
    const Slot* s = table_.find(hashOf(kind, id), Is{kind, id});
    return s ? s->other : 0;
  }
  // Adds (kind, id) -> other unless (kind, id) is there; true when added.
  // id is never 0 (an object id).
  bool add(std::uint16_t kind, std::uint64_t id, std::uint64_t other) {
    if (table_.find(hashOf(kind, id), Is{kind, id})) return false;
    table_.insert(Slot{id, other, kind});
    return true;
  }
  // Sets (kind, id) -> other, whether or not it was there.
  void set(std::uint16_t kind, std::uint64_t id, std::uint64_t other) {
    if (Slot* s = table_.find(hashOf(kind, id), Is{kind, id})) s->other = other;
    else table_.insert(Slot{id, other, kind});
  }
  void erase(std::uint16_t kind, std::uint64_t id) {
    if (Slot* s = table_.find(hashOf(kind, id), Is{kind, id})) table_.erase(s);
  }
  std::size_t size() const { return table_.size(); }
  // Calls f(kind, id, other) for every entry, ordered by (kind, id).
  template <typename F>
  void forEachSorted(F f) const {
    std::vector<std::tuple<std::uint16_t, std::uint64_t, std::uint64_t>> sorted;
    sorted.reserve(table_.size());
    table_.forEach([&](const Slot& s) { sorted.emplace_back(s.kind, s.id, s.other); });
    std::sort(sorted.begin(), sorted.end());
    for (auto& [kind, id, other] : sorted) f(kind, id, other);
  }
  // The same entries in no particular order.
  template <typename F>
  void forEachUnordered(F f) const {
    table_.forEach([&](const Slot& s) { f(s.kind, s.id, s.other); });
  }

 private:
  struct Slot {
    std::uint64_t id = 0;  // 0: the slot is empty
    std::uint64_t other = 0;
    std::uint16_t kind = 0;
  };
  // One multiply: dense ids spread over the low bits (an odd factor maps
  // consecutive ids to distinct slots), and the fold brings the kind, which
  // only reaches the product's top 16 bits, down to them, so that an
  // object's links of two kinds start at slots of their own.
  static std::uint64_t hashOf(std::uint16_t kind, std::uint64_t id) {
    const std::uint64_t h = (id ^ (std::uint64_t{kind} << 48)) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 48);
  }
  struct Home {
    std::uint64_t operator()(const Slot& s) const { return hashOf(s.kind, s.id); }
  };
  struct Is {
    std::uint16_t kind;
    std::uint64_t id;
    bool operator()(const Slot& s) const { return s.id == id && s.kind == kind; }
  };
  using Table = ProbeTable<Slot, Home>;
  Table table_;
};

}  // namespace talvex::quassel
