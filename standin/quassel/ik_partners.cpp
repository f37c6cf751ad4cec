// The partner link of inter-controller connections (ILK_IK_PARTNER): two
// connection ends, or two communication configurations, of different
// controllers. A configuration or end that has no partner answers
// TMS_INVERSE_NO_PARTNER (195). When a connection end is deleted, its partner
// end keeps naming it, so that a reader learns from tms_ObjectAvail
// (RES_OBJECT_GONE) that the other side of its connection went and the
// consistency repair deletes the connection that is left; a configuration
// whose partner configuration went has none. The end that went is kept as a
// key entry under the surviving end (its data the id), journaled and stored
// like every key; it goes with the surviving end, and a new partner link or
// the deletion of the link drops it.
#include <quassel.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <talvex/kinds.h>
#include <talvex/results.h>

#include "store.h"

using talvex::quassel::KeyData;
using talvex::quassel::KeyEntry;
using talvex::quassel::KeyList;
using talvex::quassel::store;
using talvex::quassel::idKey;

namespace {

// The key kind of the partner end that went, under the end that stays.
constexpr std::uint16_t kKkPartnerGone = 269;

const KeyEntry* goneEntry(std::uint64_t end) {
  const KeyList* l = store().keys(end, kKkPartnerGone);
  return l ? l->entry(idKey(end), end) : nullptr;
}

}  // namespace

namespace talvex::quassel {

bool ikPartnerKind(std::uint16_t kind) { return kind == OK_IK_CONNECTION || kind == OK_IK_CONFIG; }

std::uint64_t ikPartnerGone(std::uint64_t end) {
  const KeyEntry* e = goneEntry(end);
  if (!e) return 0;
  std::uint64_t partner = 0;
  std::memcpy(&partner, e->data().data(), sizeof partner);
  return partner;
}

std::uint32_t ikPartnerGoneDrop(std::uint16_t t, std::uint64_t end) {
  if (!goneEntry(end)) return 0;
  return store().keyRemove(t, end, kKkPartnerGone, idKey(end), end);
}

std::uint32_t ikPartnerDeleting(std::uint16_t t, std::uint64_t id) {
  auto& s = store();
  const Object* o = s.find(id);
  if (!o || o->kind != OK_IK_CONNECTION) return 0;
  const std::uint64_t other = s.inverse(ILK_IK_PARTNER, id);
  if (!other || !s.find(other)) return 0;
  const std::string key = idKey(other);
  if (!goneEntry(other))
    if (std::uint32_t e = s.keyAdd(t, other, kKkPartnerGone, key, other)) return e;
  KeyData d{};
  std::memcpy(d.data(), &id, sizeof id);
  return s.keySetData(t, other, kKkPartnerGone, key, other, d);
}

}  // namespace talvex::quassel
