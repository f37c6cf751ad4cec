// The side table of what few objects have beyond their fixed fields
// (store.h): one flat table by the object's address for every store of the
// process (the library serialises its calls).
#include <cstdint>
#include <utility>

#include "store.h"

namespace talvex::quassel::extras {

namespace {

struct Slot {
  std::uint64_t id = 0;  // the object's address; 0: the slot is empty
  ObjectExtra* extra = nullptr;
};
struct Home {
  std::uint64_t operator()(const Slot& s) const { return mix64(s.id); }
};
using Table = ProbeTable<Slot, Home>;

// Never destroyed: objects of stores that outlive static destruction still
// find their extras in it.
Table& table() {
  static Table* t = new Table;
  return *t;
}

std::uint64_t keyOf(const void* object) { return reinterpret_cast<std::uintptr_t>(object); }

Slot* slotOf(const void* object) {
  std::uint64_t k = keyOf(object);
  return table().find(mix64(k), [k](const Slot& s) { return s.id == k; });
}

}  // namespace

ObjectExtra* find(const void* object) {
  Slot* s = slotOf(object);
  return s ? s->extra : nullptr;
}

ObjectExtra& make(const void* object) {
  auto* x = new ObjectExtra;
  table().insert({keyOf(object), x});
  return *x;
}

void move(const void* from, const void* to) {
  Slot* s = slotOf(from);
  if (!s) return;
  ObjectExtra* x = s->extra;
  table().erase(s);
  table().insert({keyOf(to), x});
}

void drop(const void* object) {
  if (Slot* s = slotOf(object)) {
    delete s->extra;
    table().erase(s);
  }
}

}  // namespace talvex::quassel::extras
