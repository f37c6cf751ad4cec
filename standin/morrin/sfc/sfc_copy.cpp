// Copying and moving parts of an SFC tree (told in platform/morrin/sfc/sfc_copy.h):
// deep copies with their copy links, single-element deletion and the places
// of elements.
#include "quassel.h"
#include "morrin/core/names.h"
#include "morrin/sfc/sfc_copy.h"
#include "morrin/sfc/sfc_logic.h"
#include "morrin/sfc/sfc_tree.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "morrin/control/ctrl_store.h"
#include "morrin/core/inject.h"
#include "morrin/core/copy_links.h"
#include "morrin/core/model.h"
#include "morrin/client/selection_store.h"
#include "morrin/sfc/sfc_store.h"
#include "records/seq.h"
#include "records/step.h"
#include "records/transition.h"

namespace talvex::morrin {
namespace {

// The ids run from 0xE17C0 to 0xE17C5. endOf is shared by two exported functions and therefore
// gets the id to report as an argument.
enum : std::int32_t {
  F_DEEP_COPY = 0xE17C0,
  F_LINK_RESET,
  F_START_STEP,
  F_END_STEP,
  F_ELE_DELETE,
  F_SEQ_GET,
};

// These three groups carry the nesting rules checked in srv_TopoEleDeepCopy: steps, transitions
// and branch elements lie in sequences, branches lie in branch elements, and named sequences lie
// in a body or type.
bool sequenceKind(std::uint16_t k) { return k == OK_S_SEQ || k == OK_T_SEQ || k == OK_SEQ; }
bool holderKind(std::uint16_t k) { return k == OK_SFC_BODY || k == OK_BLOCK_TYPE; }
bool branchElement(std::uint16_t k) {
  return k == OK_SIMULTANOUS_SEQ || k == OK_SELECTION_SEQ || k == OK_LOOP || k == OK_JUMP;
}

std::uint32_t linkGet(std::uint16_t t, std::uint64_t source, std::uint64_t* copy) {
  return sfcCopyLinkGet(t, source, copy);
}

std::uint32_t linkSet(std::uint16_t t, std::uint64_t source, std::uint64_t copy) {
  return sfcCopyLinkSet(t, source, copy);
}

// The SFC body or type an element lies in (0: none).
std::uint32_t holderOf(std::uint16_t t, std::uint64_t element, std::uint64_t* holder) {
  *holder = 0;
  // The search starts at the element itself, so a body or type is its own holder.
  std::uint64_t at = element;
  while (at && !holderKind(kindOf(at)))
    if (std::uint32_t e = parentGet(t, LK_ELEMENT, at, &at)) return e;
  *holder = at;
  return 0;
}

// The old link is removed before the new one is set, so a jump keeps at most one target from here
// and can be aimed again at will. Target 0 just removes the link, and a jump that had none is no
// error.
std::uint32_t targetSet(std::uint16_t t, std::uint64_t jump, std::uint64_t target) {
  std::uint64_t old = 0;
  std::uint32_t e = eid(tms_PcLinkDelete(t, LK_JUMP_TARGET, jump, &old));
  if (e && e != TMS_NO_PARENT) return e;
  if (!target) return 0;
  return eid(tms_PcLinkInsert(t, LK_JUMP_TARGET, jump, target, target, 0));
}

// Keeps a copied name where no other object of its top-level sequence holds
// it; else the copy shows its default name.
template <typename Field>
std::uint32_t nameKeep(std::uint16_t t, std::uint64_t copy, std::uint16_t kind, std::size_t size, const Field& field,
                       const char* name) {
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, copy, kind, size, &w)) return e;
  // The name is emptied before the search, so that the copy, which may already carry the source's
  // name, is not found as its own rival.
  field.set(w, "");
  if (!name[0]) return 0;
  std::uint64_t top = 0;
  if (std::uint32_t e = topSequenceOf(t, copy, &top)) return e;
  std::uint64_t holder = 0;
  std::uint32_t e = eid(srv_ObjectNameExist(t, name, kind, top, &holder));
  // A name that is already taken is no failure: the copy stays with the empty name and the result
  // is 0. Only a free name goes on to be written.
  if (e != SRV_NAME_FREE) return e == SRV_NAME_EXISTS || e == SRV_NAME_THIRD ? 0 : e;
  if (std::uint32_t f = writeRec(t, copy, kind, size, &w)) return f;
  field.set(w, name);
  return 0;
}

// A new named sequence's number and name in a body or type.
std::uint32_t sequencePlace(std::uint16_t t, std::uint64_t holder, std::uint64_t copy, const char* name) {
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, holder, &children)) return e;
  std::uint8_t highest = 0;
  bool taken = false;
  for (std::uint64_t c : children) {
    // The copy is already linked in the holder and still carries the source's number and name, so
    // it has to be left out of the count.
    if (c == copy || kindOf(c) != OK_SEQ) continue;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, c, OK_SEQ, rec::seq::kSize, &r)) return e;
    highest = std::max(highest, rec::seq::number.get(r));
    if (rec::seq::name.equals(r, name)) taken = true;
  }
  // The number is one byte, and after 255 the next would wrap to 0. Gaps are not filled: with 1, 2
  // and 5 present the new number is 6, and a holder whose highest is 255 is refused even if lower
  // ones are free.
  if (highest == 255) return RES_INVALID_VALUE;
  auto number = static_cast<std::uint8_t>(highest + 1);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, copy, OK_SEQ, rec::seq::kSize, &w)) return e;
  rec::seq::number.set(w, number);
  // A free name is already in place, as the record bytes came from the source. If it is taken or
  // empty, the number makes the new one, such as SEQ6.
  if (taken || !name[0]) rec::seq::name.set(w, ("SEQ" + std::to_string(number)).c_str());
  return 0;
}

// Creates an object like source (its record bytes) after follow in parent.
std::uint32_t likeNew(std::uint16_t t, std::uint64_t source, std::uint16_t kind, std::uint64_t parent,
                      std::uint64_t follow, std::uint64_t* copy) {
  const void* r = nullptr;
  std::uint32_t size = 0;
  if (std::uint32_t e = eid(tms_ObjectRead(t, source, &r))) return e;
  if (std::uint32_t e = eid(tms_ObjectSizeGet(source, &size))) return e;
  // The bytes are put aside before the new object is created, so the copy does not depend on the
  // read pointer staying valid across that call.
  std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(r), static_cast<const std::uint8_t*>(r) + size);
  if (std::uint32_t e = eid(tms_ObjectCreate(t, kind, size, parent, copy))) return e;
  void* w = nullptr;
  if (std::uint32_t e = eid(tms_ObjectWrite(t, *copy, &w))) return e;
  std::memcpy(w, bytes.data(), bytes.size());
  // The copied bytes carry the source's kind, which may differ from the one asked for, as when a
  // branch changes its type under a new holder. The kind is therefore written again after the
  // copy.
  std::memcpy(w, &kind, sizeof kind);  // the kind at offset 0
  // Without a predecessor the parent itself is given as the position. The record bytes hold no
  // place in the tree, so the link has to be made here.
  return eid(tms_PcLinkInsert(t, LK_ELEMENT, *copy, follow ? follow : parent, parent, 0));
}

// Copies an element with all that lies below it and notes a link from each source to its copy.
// These links let jumps find their new targets whether the target is copied before or after the
// jump. holder_ is the body or type copied into, and it decides whether a jump may keep its old
// target.
class Copier {
 public:
  Copier(std::uint16_t t, bool withLogic, std::uint64_t holder) : t_(t), withLogic_(withLogic), holder_(holder) {}

  std::uint32_t copy(std::uint64_t source, std::uint64_t parent, std::uint64_t follow, std::uint64_t* out) {
    *out = 0;
    std::uint16_t k = kindOf(source);
    std::uint16_t pk = kindOf(parent);
    std::uint64_t made = 0;
    if (k == OK_STEP) {
      if (std::uint32_t e = makeStep(t_, parent, follow, 2, &made)) return e;
      // The contents come over first and the name is settled afterwards by nameKeep, which empties
      // what the copy carries and puts the source's name back only if it is free.
      if (std::uint32_t e = eid(srv_StepCopy1(t_, source, made, withLogic_ ? 1 : 0))) return e;
      const void* r = nullptr;
      if (std::uint32_t e = readRec(t_, source, OK_STEP, rec::step::kSize, &r)) return e;
      char name[17] = {};
      rec::step::name.get(r, name, sizeof name);
      if (std::uint32_t e = nameKeep(t_, made, OK_STEP, rec::step::kSize, rec::step::name, name)) return e;
    } else if (k == OK_TRANSITION) {
      if (std::uint32_t e = makeTransition(t_, parent, follow, &made)) return e;
      if (std::uint32_t e = eid(srv_TransitionCopy1(t_, source, made, withLogic_ ? 1 : 0))) return e;
      const void* r = nullptr;
      if (std::uint32_t e = readRec(t_, source, OK_TRANSITION, rec::transition::kSize, &r)) return e;
      char name[17] = {};
      rec::transition::name.get(r, name, sizeof name);
      if (std::uint32_t e = nameKeep(t_, made, OK_TRANSITION, rec::transition::kSize, rec::transition::name, name))
        return e;
    } else if (branchElement(k) || sequenceKind(k)) {
      // Only plain branches can change kind. A T_SEQ branch copied into a simultaneous sequence
      // becomes an S_SEQ, and one copied into a loop stays as it is.
      std::uint16_t kind = k;
      if (k == OK_S_SEQ || k == OK_T_SEQ) {
        // A branch takes the kind its new holder keeps.
        if (pk == OK_SIMULTANOUS_SEQ) kind = OK_S_SEQ;
        if (pk == OK_SELECTION_SEQ) kind = OK_T_SEQ;
      }
      if (std::uint32_t e = likeNew(t_, source, kind, parent, follow, &made)) return e;
      if (k == OK_SEQ) {
        const void* r = nullptr;
        if (std::uint32_t e = readRec(t_, source, OK_SEQ, rec::seq::kSize, &r)) return e;
        char name[23] = {};
        rec::seq::name.get(r, name, sizeof name);
        if (std::uint32_t e = sequencePlace(t_, parent, made, name)) return e;
      }
      std::vector<std::uint64_t> children;
      if (std::uint32_t e = childrenGet(t_, LK_ELEMENT, source, &children)) return e;
      // Each child is placed after the copy made just before it, which keeps the order of the
      // source.
      std::uint64_t last = 0;
      for (std::uint64_t child : children) {
        std::uint64_t c = 0;
        std::uint16_t ck = kindOf(child);
        // These two are copied together with their logic even when withLogic_ is false; the flag
        // is used for steps and transitions.
        if (ck == OK_SEQ_TRIGGER || ck == OK_ACTION) {
          // A named sequence's trigger and actions: records and logic as they are.
          if (std::uint32_t e = likeNew(t_, child, ck, made, last, &c)) return e;
          if (std::uint32_t e = sfcLogicCopy(t_, child, c)) return e;
        } else {
          if (std::uint32_t e = copy(child, made, last, &c)) return e;
        }
        last = c;
      }
      if (k == OK_JUMP) {
        // The target is a link and not part of the copied record, so it has to be set anew. If the
        // target already has a copy, the new jump aims there. If not, it keeps the original
        // target, provided that lies in the same holder; else it stays without one for now.
        std::uint64_t target = 0;
        if (std::uint32_t e = parentGet(t_, LK_JUMP_TARGET, source, &target)) return e;
        std::uint64_t copied = 0;
        if (target)
          if (std::uint32_t e = linkGet(t_, target, &copied)) return e;
        std::uint64_t aim = copied;
        if (!aim && target) {
          std::uint64_t theirs = 0;
          if (std::uint32_t e = holderOf(t_, target, &theirs)) return e;
          if (theirs == holder_) aim = target;
        }
        if (aim)
          if (std::uint32_t e = targetSet(t_, made, aim)) return e;
      }
    } else {
      return RES_WRONG_KIND;
    }
    // The link is set after the children are done. A jump inside a loop that aims at that loop
    // thus finds no copy yet while it is copied, and the pass below puts it right.
    if (std::uint32_t e = linkSet(t_, source, made)) return e;
    // Jumps already copied that aimed at this source now aim at its copy.
    if (k == OK_STEP || k == OK_LOOP || k == OK_SIMULTANOUS_SEQ) {
      std::vector<std::uint64_t> jumps;
      if (std::uint32_t e = childrenGet(t_, LK_JUMP_TARGET, source, &jumps)) return e;
      for (std::uint64_t j : jumps) {
        // A jump that has not been copied gives 0 here and keeps its target, so the original chart
        // is not changed.
        std::uint64_t jc = 0;
        if (std::uint32_t e = linkGet(t_, j, &jc)) return e;
        if (jc && kindOf(jc) == OK_JUMP)
          if (std::uint32_t e = targetSet(t_, jc, made)) return e;
      }
    }
    *out = made;
    return 0;
  }

 private:
  std::uint16_t t_;
  bool withLogic_;
  std::uint64_t holder_;
};

// The first or last topology element of a sequence.
std::uint64_t endOf(std::uint16_t t, std::int32_t fid, std::uint64_t sequence, bool last, std::uint64_t* step) {
  // Shared by the start and end queries. The result may be a transition or a branch element as
  // well as a step, since the kind of the element found is not checked.
  if (!step) return fail(TMS_BAD_ARGUMENT, fid);
  *step = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(sequence, &k)) return fail(e, fid);
  if (k == OK_NONE) return fail(RES_NOT_FOUND, fid);
  if (!sequenceKind(k)) return fail(RES_WRONG_KIND, fid);
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, sequence, &children)) return fail(e, fid);
  // Triggers and actions are children of a named sequence too but no part of its flow. With the
  // children trigger, action, S1, T1 the first element is S1 and the last T1.
  std::vector<std::uint64_t> topology;
  for (std::uint64_t c : children)
    if (kindOf(c) != OK_SEQ_TRIGGER && kindOf(c) != OK_ACTION) topology.push_back(c);
  if (topology.empty()) return fail(RES_DB_INCONSISTENT, fid);
  *step = last ? topology.back() : topology.front();
  return 0;
}

}  // namespace

extern "C" {

uint64_t srv_TopoEleDeepCopy(uint16_t t, uint64_t element, uint64_t container, uint64_t follow, int32_t withLogic,
                             uint64_t* copy) {
  MORRIN_INJECT("srv_TopoEleDeepCopy", F_DEEP_COPY);
  if (!copy) return fail(TMS_BAD_ARGUMENT, F_DEEP_COPY);
  *copy = 0;
  std::uint16_t k = OK_NONE, ck = OK_NONE;
  if (std::uint32_t e = kindGet(element, &k)) return fail(e, F_DEEP_COPY);
  if (std::uint32_t e = kindGet(container, &ck)) return fail(e, F_DEEP_COPY);
  if (k == OK_NONE || ck == OK_NONE) return fail(RES_NOT_FOUND, F_DEEP_COPY);
  // Each kind fits one group of containers, and a kind named in none of these lines stays at false
  // and is refused.
  bool fits = false;
  if (k == OK_STEP || k == OK_TRANSITION || branchElement(k)) fits = sequenceKind(ck);
  if (k == OK_S_SEQ || k == OK_T_SEQ) fits = branchElement(ck);
  if (k == OK_SEQ) fits = holderKind(ck);
  if (!fits) return fail(SRV_SFC_WRONG_PARENT, F_DEEP_COPY);
  // Giving the container itself as predecessor means the same as 0, so it must not reach the check
  // of the parent below.
  if (follow == container) follow = 0;
  if (follow) {
    std::uint64_t parent = 0;
    if (std::uint32_t e = parentGet(t, LK_ELEMENT, follow, &parent)) return fail(e, F_DEEP_COPY);
    if (parent != container) return fail(SRV_SFC_WRONG_POSITION, F_DEEP_COPY);
  }
  // Nothing is copied into itself.
  for (std::uint64_t at = container; at;) {
    // The climb begins at the container itself, so copying an element into itself is refused just
    // like copying it into something further down in it.
    if (at == element) return fail(RES_INVALID_VALUE, F_DEEP_COPY);
    if (std::uint32_t e = parentGet(t, LK_ELEMENT, at, &at)) return fail(e, F_DEEP_COPY);
  }
  std::uint64_t holder = 0;
  if (std::uint32_t e = holderOf(t, container, &holder)) return fail(e, F_DEEP_COPY);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_DEEP_COPY);
  // Logic is copied for the value 1 alone; another nonzero value counts as without.
  Copier copier(n.t(), withLogic == 1, holder);
  std::uint64_t made = 0;
  if (std::uint32_t e = copier.copy(element, container, follow, &made)) return fail(e, F_DEEP_COPY);
  // *copy is filled after the commit and stays 0 on a failure, so the caller does not get the id
  // of an object that was not committed.
  if (std::uint32_t e = n.commit()) return fail(e, F_DEEP_COPY);
  *copy = made;
  return 0;
}

uint64_t srv_ObjectCopyLinkReset(uint16_t t) {
  MORRIN_INJECT("srv_ObjectCopyLinkReset", F_LINK_RESET);
  // The ids are collected first and deleted later, so that the walk does not run over objects that
  // are disappearing under its cursor.
  std::vector<std::uint64_t> links;
  std::uint8_t cursor[8] = {};
  std::uint64_t id = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = eid(tms_ObjectsGet(t, mode, 0, OK_COPY_LINK, cursor, &id));
    if (e == RES_NO_ITEM) break;
    if (e) return fail(e, F_LINK_RESET);
    links.push_back(id);
  }
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_LINK_RESET);
  ctrlCopyLinksReset();
  // The copies noted on the selection's entries by an element-set copy.
  for (const SelectionEntry& entry : selectionEntries(n.t()))
    if (entry.copy)
      if (std::uint32_t e = selectionCopySet(n.t(), entry.entry, 0)) return fail(e, F_LINK_RESET);
  // Each link exists twice, as an object and as a key on its source, and both have to go. The two
  // ids are copied out first because they are needed to name the key.
  for (std::uint64_t link : links) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(n.t(), link, OK_COPY_LINK, kLinkSize, &r)) return fail(e, F_LINK_RESET);
    std::uint64_t source = 0, made = 0;
    std::memcpy(&source, static_cast<const std::uint8_t*>(r) + kLinkSource, 8);
    std::memcpy(&made, static_cast<const std::uint8_t*>(r) + kLinkCopy, 8);
    // The source may be gone (a move deletes it after copying); its keys went with it.
    if (kindOf(source) != OK_NONE) {
      // The key is addressed by the source together with its copy, which leaves keys for other
      // copies of the same source alone. A key that is already gone is accepted, so the link
      // object still gets deleted.
      std::uint32_t e = eid(tms_KeyDelete(n.t(), source, KK_COPY_LINK, kLinkKey, made));
      if (e && e != TMS_KEY_NOT_FOUND) return fail(e, F_LINK_RESET);
    }
    if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), link))) return fail(e, F_LINK_RESET);
  }
  return fail(n.commit(), F_LINK_RESET);
}

uint64_t srv_StartStepIdGet(uint16_t t, uint64_t sequence, uint64_t* step) {
  MORRIN_INJECT("srv_StartStepIdGet", F_START_STEP);
  return endOf(t, F_START_STEP, sequence, false, step);
}

uint64_t srv_EndStepIdGet(uint16_t t, uint64_t sequence, uint64_t* step) {
  MORRIN_INJECT("srv_EndStepIdGet", F_END_STEP);
  return endOf(t, F_END_STEP, sequence, true, step);
}

// Deletes a single element and refuses one that still has topology elements in it. The deletion
// itself is left to srv_TopoEleDeepDelete.
uint64_t srv_TopoEleDelete(uint16_t t, uint64_t element) {
  MORRIN_INJECT("srv_TopoEleDelete", F_ELE_DELETE);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(element, &k)) return fail(e, F_ELE_DELETE);
  if (k == OK_NONE) return fail(RES_NOT_FOUND, F_ELE_DELETE);
  if (k != OK_STEP && k != OK_TRANSITION && !branchElement(k) && !sequenceKind(k))
    return fail(RES_WRONG_KIND, F_ELE_DELETE);
  // Steps and transitions skip this test because what hangs below them is their logic. Triggers
  // and actions do not count either, so a named sequence holding nothing else can be deleted.
  if (k != OK_STEP && k != OK_TRANSITION) {
    std::vector<std::uint64_t> children;
    if (std::uint32_t e = childrenGet(t, LK_ELEMENT, element, &children)) return fail(e, F_ELE_DELETE);
    for (std::uint64_t c : children)
      if (kindOf(c) != OK_SEQ_TRIGGER && kindOf(c) != OK_ACTION) return fail(RES_INVALID_VALUE, F_ELE_DELETE);
  }
  return srv_TopoEleDeepDelete(t, element);
}

// Finds the top-level sequence of an element. A body or type has none above it and is returned as
// its own answer.
uint64_t srv_TopoEleSeqGet(uint16_t t, uint64_t element, uint64_t* sequence) {
  MORRIN_INJECT("srv_TopoEleSeqGet", F_SEQ_GET);
  if (!sequence) return fail(TMS_BAD_ARGUMENT, F_SEQ_GET);
  *sequence = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(element, &k)) return fail(e, F_SEQ_GET);
  if (k == OK_NONE) return fail(RES_NOT_FOUND, F_SEQ_GET);
  if (holderKind(k)) {
    *sequence = element;
    return 0;
  }
  std::uint32_t e = topSequenceOf(t, element, sequence);
  // The general code for an element outside the tree is turned into the one this query reports;
  // other results, 0 included, are passed on unchanged.
  if (e == SRV_SFC_NOT_IN_TREE) return fail(SRV_SFC_NO_TOP_SEQUENCE, F_SEQ_GET);
  return fail(e, F_SEQ_GET);
}

}  // extern "C"

}  // namespace talvex::morrin
