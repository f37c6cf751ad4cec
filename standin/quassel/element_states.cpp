// DB element states: the state byte of a Y5 DB element (+111) follows the
// changes of the object the element maps (its parent over LK_RESOURCE_OWNER),
// set beneath the same store calls that set the alteration flags, so that
// every change a user makes leaves its elements' states in its transaction
// and a difference generation delivers the new, altered and deleted elements.
// A block's load sets them back to 0 (the server's srv_Y5BlocksChangesReset).
//
//   1 new      the element was made (it maps its object for the first time)
//   2 altered  its object's record, or an attribute, property or user-defined
//              attribute of it, was made, written or deleted; or the element
//              was given to another object
//   3 deleted  its object was deleted, or the element lost its object
//
// An altered element that is new or deleted keeps that state; deleted
// overrides the others. Writes of the element itself (the server's own
// bookkeeping and the reset) leave its state as the writer sets it.
#include <quassel.h>

#include <cstdint>

#include <talvex/kinds.h>

#include "answer.h"
#include "control.h"
#include "records/y5_db_elem.h"
#include "store.h"

using talvex::quassel::Object;
using talvex::quassel::store;

namespace {

namespace elemrec = talvex::rec::y5_db_elem;

constexpr std::uint8_t kElementNew = 1, kElementAltered = 2, kElementDeleted = 3;

// The state an element goes to from have on a change of the kind to.
std::uint8_t elementStateAfter(std::uint8_t have, std::uint8_t to) {
  if (to == kElementAltered && (have == kElementNew || have == kElementDeleted)) return have;
  return to;
}

std::uint32_t elementStateSet(std::uint16_t t, std::uint64_t element, std::uint8_t to) {
  auto& s = store();
  Object* o = s.find(element);
  if (!o || o->kind != OK_Y5_DB_ELEMENT) return 0;
  // A record written with an older, shorter layout has no state yet.
  if (o->record.size() < elemrec::alteration.end()) return 0;
  const std::uint8_t have = elemrec::alteration.get(o->record.data());
  const std::uint8_t want = elementStateAfter(have, to);
  if (want == have) return 0;
  if (talvex::quassel::injectionOn)
    if (std::uint32_t e = talvex::quassel::injector().hit("quassel_ElementStateMark")) return e;
  elemrec::alteration.set(s.openForWrite(t, *o), want);
  return 0;
}

// The elements an object maps: its children of kind OK_Y5_DB_ELEMENT over
// LK_RESOURCE_OWNER (its other resources there are no elements).
std::uint32_t mappedElementsChanged(std::uint16_t t, std::uint64_t object, std::uint8_t to) {
  auto& s = store();
  const auto* h = s.head(LK_RESOURCE_OWNER, object);
  if (!h) return 0;
  for (std::uint64_t c = h->first; c;) {
    const auto* n = s.node(LK_RESOURCE_OWNER, c);
    if (std::uint32_t e = elementStateSet(t, c, to)) return e;
    c = n ? n->next : 0;
  }
  return 0;
}

bool isAttributeKind(std::uint16_t kind) { return kind == OK_ATTRIBUTE || kind == OK_UDA || kind == OK_PROPERTY; }

}  // namespace

namespace talvex::quassel {

std::uint32_t elementStatesCreated(std::uint16_t t, std::uint64_t id) {
  const Object* o = store().find(id);
  if (!o) return 0;
  if (o->kind == OK_Y5_DB_ELEMENT) return elementStateSet(t, id, kElementNew);
  return isAttributeKind(o->kind) ? mappedElementsChanged(t, o->owner, kElementAltered) : 0;
}

std::uint32_t elementStatesWritten(std::uint16_t t, std::uint64_t id) {
  const Object* o = store().find(id);
  if (!o || o->kind == OK_Y5_DB_ELEMENT) return 0;
  return mappedElementsChanged(t, isAttributeKind(o->kind) ? o->owner : id, kElementAltered);
}

std::uint32_t elementStatesLinked(std::uint16_t t, std::uint16_t link, std::uint64_t child, bool made) {
  if (link != LK_RESOURCE_OWNER) return 0;
  return elementStateSet(t, child, made ? kElementAltered : kElementDeleted);
}

std::uint32_t elementStatesDeleting(std::uint16_t t, std::uint64_t id) {
  const Object* o = store().find(id);
  if (!o || o->kind == OK_Y5_DB_ELEMENT) return 0;
  if (isAttributeKind(o->kind)) return mappedElementsChanged(t, o->owner, kElementAltered);
  return mappedElementsChanged(t, id, kElementDeleted);
}

}  // namespace talvex::quassel
