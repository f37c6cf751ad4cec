// Names that are unique among the children of a parent: watch lists of a
// resource and sequences of an SFC structure.
#include "quassel.h"

#include "talvex/kinds.h"
#include "talvex/modes.h"
#include "talvex/results.h"

#include <vector>

#include "quassel/index.h"

#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "records/scope.h"
#include "records/seq_trigger.h"
#include "records/step.h"
#include "records/transition.h"

namespace talvex::morrin {

namespace {

// Stands for a trigger looked up in one sequence (no object kind).
constexpr std::uint16_t OK_SEQ_TRIGGER_IN_SEQUENCE = 0xFFFE;

std::uint16_t listLink(std::uint16_t kind) {
  if (kind == OK_WATCH_LIST) return LK_WATCH_ELEMENT;
  if (kind == OK_SCOPE) return LK_CPU_SCOPE;  // scopes of a program
  if (kind == OK_SEQ) return LK_ELEMENT;
  if (kind == OK_STEP) return LK_SEQ_STEP;              // steps of a top-level sequence
  if (kind == OK_TRANSITION) return LK_SEQ_TRANSITION;  // transitions of a top-level sequence
  if (kind == OK_SEQ_TRIGGER || kind == OK_SEQ_TRIGGER_IN_SEQUENCE) return LK_ELEMENT;  // triggers, by sequence
  return 0;
}

// Steps and transitions by name within their top-level sequence, triggers
// within their sequence, scopes within their program: looked up through an index of the store over the
// name field (names are written in place in the records).
constexpr std::size_t kSfcNameWidth = 16;
int nameIndexOf(std::uint16_t kind) {
  auto make = [](std::uint16_t k, std::uint16_t link, const rec::Text& f) {
    return quassel_idx_FieldIndex(k, link, static_cast<std::uint32_t>(f.off), static_cast<std::uint32_t>(f.width),
                                  static_cast<std::uint32_t>(f.end()), false);
  };
  static const int steps = make(OK_STEP, LK_SEQ_STEP, rec::step::name);
  static const int transitions = make(OK_TRANSITION, LK_SEQ_TRANSITION, rec::transition::name);
  static const int triggers = make(OK_SEQ_TRIGGER, LK_ELEMENT, rec::seq_trigger::name);
  static const int scopes = make(OK_SCOPE, LK_CPU_SCOPE, rec::scope::name);
  static_assert(rec::step::name.width == kSfcNameWidth && rec::transition::name.width == kSfcNameWidth &&
                rec::seq_trigger::name.width == kSfcNameWidth);
  return kind == OK_STEP ? steps : kind == OK_TRANSITION ? transitions : kind == OK_SEQ_TRIGGER ? triggers
         : kind == OK_SCOPE ? scopes : -1;
}
std::size_t indexedWidth(std::uint16_t kind) { return kind == OK_SCOPE ? rec::scope::name.width : kSfcNameWidth; }

}  // namespace

bool listNamed(std::uint16_t kind) { return listLink(kind) != 0; }

std::uint32_t listNameFind(std::uint16_t t, std::uint16_t kind, std::uint64_t container, const std::string& name,
                           std::uint64_t* found) {
  *found = 0;
  std::uint16_t link = listLink(kind);
  if (!link) return RES_NOT_SUPPORTED;
  if (kindOf(container) == OK_NONE) return RES_NOT_FOUND;
  if (kind == OK_SEQ_TRIGGER) {
    // A trigger hangs under a named sequence of the body or type.
    std::vector<std::uint64_t> sequences;
    if (std::uint32_t e = childrenGet(t, LK_ELEMENT, container, &sequences)) return e;
    for (std::uint64_t sequence : sequences) {
      if (kindOf(sequence) != OK_SEQ) continue;
      std::uint32_t e = listNameFind(t, OK_SEQ_TRIGGER_IN_SEQUENCE, sequence, name, found);
      if (e != SRV_NAME_FREE) return e;
    }
    return SRV_NAME_FREE;
  }
  if (kind == OK_SEQ_TRIGGER_IN_SEQUENCE) kind = OK_SEQ_TRIGGER;
  // The index leaves out empty names (the default names): those are walked.
  if (int index = nameIndexOf(kind); index >= 0 && !name.empty()) {
    // A name the record field cannot hold is no name of these.
    if (name.size() > indexedWidth(kind) || name.find('\0') != std::string::npos) return SRV_NAME_FREE;
    std::size_t count = 0;
    if (std::uint32_t e = quassel_idx_FieldFind(t, index, container, name.data(), name.size(), found, &count)) return e;
    return count ? SRV_NAME_EXISTS : SRV_NAME_FREE;
  }
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  for (std::int32_t step = MODE_FIRST;; step = MODE_NEXT) {
    std::uint32_t e = idOf(tms_PcLinkNext(t, step, link, container, cursor, &child));
    if (e == TMS_LINK_NONE) return SRV_NAME_FREE;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return e;
    std::string other;
    if (kindOf(child) == kind && storedObjectName(t, child, &other) == 0 && other == name) {
      *found = child;
      return SRV_NAME_EXISTS;
    }
    if (e == TMS_LINK_LAST) return SRV_NAME_FREE;
  }
}

}  // namespace talvex::morrin
