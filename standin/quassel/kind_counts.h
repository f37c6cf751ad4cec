// Counts per (object, kind) in one flat table: a 16-byte slot per pair that
// is not zero, where a map node per object with a list of its own cost about
// a hundred bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "probe_table.h"

namespace talvex::quassel {

class KindCountTable {
 public:
  // The count of (id, kind); 0 when it has none.
  std::int64_t get(std::uint64_t id, std::uint16_t kind) {
    const Slot* s = at(id, kind);
    return s ? s->count : 0;
  }
  // Adds delta to the count of (id, kind); a count that comes to 0 goes.
  void add(std::uint64_t id, std::uint16_t kind, std::int64_t delta) {
    if (delta == 0) return;
    if (Slot* s = at(id, kind)) {
      s->count += static_cast<std::int32_t>(delta);
      if (s->count == 0) table_.erase(s);
      return;
    }
    table_.insert({id, kind, static_cast<std::int32_t>(delta)});
  }
  // The (kind, count) pairs of id that are not zero, in no particular order.
  void of(std::uint64_t id, std::vector<std::pair<std::uint16_t, std::int64_t>>* out) const {
    out->clear();
    table_.probe(mix64(id), [&](const Slot& s) {
      if (s.id == id) out->emplace_back(static_cast<std::uint16_t>(s.kind), s.count);
    });
  }
  // Forgets every count of id.
  void erase(std::uint64_t id) {
    while (Slot* s = table_.find(mix64(id), [id](const Slot& x) { return x.id == id; })) table_.erase(s);
  }
  void clear() { table_ = {}; }
  std::size_t size() const { return table_.size(); }

 private:
  // Counts stay far below 2^31: each counts objects that are in memory.
  struct Slot {
    std::uint64_t id = 0;
    std::uint32_t kind = 0;
    std::int32_t count = 0;
  };
  struct Home {
    std::uint64_t operator()(const Slot& s) const { return mix64(s.id); }
  };
  Slot* at(std::uint64_t id, std::uint16_t kind) {
    return table_.find(mix64(id), [id, kind](const Slot& s) { return s.id == id && s.kind == kind; });
  }
  ProbeTable<Slot, Home> table_;
};

}  // namespace talvex::quassel
