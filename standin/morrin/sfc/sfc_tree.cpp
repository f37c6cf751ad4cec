// The object tree of an SFC: top-level sequences, topology elements and
// branches, their creation, deletion, dissolving and mending, the content of
// steps and transitions, and the filters over sequence children.
#include "quassel.h"
#include "morrin/core/varstring.h"
#include "morrin/sfc/sfc_logic.h"
#include "morrin/sfc/sfc_tree.h"
#include "quassel/versions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/control.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/sfc/sfc_store.h"
#include "records/action.h"
#include "records/chart.h"
#include "records/comparison.h"
#include "records/connection.h"
#include "records/seq.h"
#include "records/seq_trigger.h"
#include "records/sfc_text.h"
#include "records/step.h"
#include "records/transition.h"
#include "records/y5_db.h"

namespace talvex::morrin {
namespace {

// Builds, changes and walks the element tree of an SFC: sequences hold steps, transitions and
// branch elements over LK_ELEMENT, and branch elements hold sequences again. Steps and transitions
// made here are also linked to their top-level sequence and numbered there, so a sequence must
// hang in the tree before makeStep or makeTransition can fill it. The creating functions check
// kind and position first, write inside a Nested and hand out the new id after the commit. Texts
// and notices hang beside the elements over LK_SFC_TEXT and are told apart by a role.
enum : std::int32_t {
  F_BODY = 0xE1780,
  F_JUMP,
  F_LOOP,
  F_SIM,
  F_SEL,
  F_TRIGGER,
  F_CONDITION,
  F_SFC_TREE_DEEP_DELETE,
  F_DISCLOSE,
  F_MEND,
  F_LEAF,
  F_JUMP_TRANSITION,
  F_SSEQ,
  F_STEP_DELETE,
  F_STEP_COPY,
  F_TRANSITION_DELETE,
  F_TRANSITION_COPY,
  F_STEP_TEXT_GET,
  F_STEP_TEXT_UPDATE,
  F_VAR_SET,
  F_VAR_RESET,
  F_SEPARATOR,
  F_SEQ_MANAGEMENT,
  F_SFC_TREE_STEP,
  F_SFC_TREE_TRANSITION,
  F_SSEQ_CREATE,
  F_TSEQ_CREATE,
  F_LELE_SET,
  F_SFC_TREE_OS_COMMENT,
  F_OS_RELEVANCE,
  F_SEQ_CREATE,
  F_ELE_CREATE,
};

constexpr std::uint32_t kBranchRecord = 16;  // sequences and branch elements: only their kind is read

// OK_SEQ is a named, numbered top-level sequence. OK_S_SEQ begins with a step and OK_T_SEQ with a
// transition; both serve as branches, but for older data srv_SfcBodyCreate also makes an OK_S_SEQ
// the top-level sequence.
bool sfcTreeSequenceKind(std::uint16_t k) { return k == OK_S_SEQ || k == OK_T_SEQ || k == OK_SEQ; }
// A sequence directly below one of these kinds is a top-level one; topSequenceOf ends its climb
// there.
bool sfcTreeHolderKind(std::uint16_t k) { return k == OK_SFC_BODY || k == OK_BLOCK_TYPE; }

// The topology children of a parent (triggers and actions left out).
std::uint32_t topologyOf(std::uint16_t t, std::uint64_t parent, std::vector<std::uint64_t>* out) {
  out->clear();
  std::vector<std::uint64_t> all;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, parent, &all)) return e;
  for (std::uint64_t c : all) {
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(c, &k)) return e;
    // Triggers and actions share LK_ELEMENT with the topology. Callers that check the alternation
    // of steps and transitions, or look for a first element, would trip over them.
    if (k != OK_SEQ_TRIGGER && k != OK_ACTION) out->push_back(c);
  }
  return 0;
}

// The numbers of the steps and transitions of a top-level sequence are keyed
// under it (KK_SFC_NUMBER): text "S" or "T", value part the number counted
// down from 65535 in five digits, so that the first entry of a text holds the
// highest number.
std::string numberKey(bool steps, std::uint16_t number) {
  // Five digits with leading zeros make text order equal number order. Number 1 gives 65534 and
  // number 12 gives 65523, so the higher number sorts first. The largest value, 65535, just fits
  // the five digits.
  char value[8];
  std::snprintf(value, sizeof value, "%05u", 65535u - number);
  return std::string(steps ? "S" : "T") + TMS_KEY_SEP + value;
}

// The highest number among the steps or transitions of a top-level sequence.
std::uint32_t highestNumber(std::uint16_t t, std::uint64_t top, bool steps, std::uint16_t* highest) {
  *highest = 0;
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  char key[TMS_KEY_MAX + 1] = {};
  std::uint64_t first = 0;
  std::uint32_t k = eid(tms_KeyNext(t, MODE_FIRST, top, KK_SFC_NUMBER, steps ? "S" : "T", cursor, key, &first));
  // TMS_KEY_LAST also delivers an entry, it only says that no other follows. The digits start
  // behind the letter and the separator, hence key + 2: "65532" read there gives 65535 - 65532 =
  // 3.
  if (k == 0 || k == TMS_KEY_LAST) {
    *highest = static_cast<std::uint16_t>(65535u - std::strtoul(key + 2, nullptr, 10));
    return 0;
  }
  if (k != TMS_KEY_NOT_FOUND && k != TMS_KEY_END) return k;
  // No numbers keyed: a sequence without members, or one stored before its
  // numbers were keyed, whose members are looked at once.
  std::uint32_t none = eid(tms_PcLinkChildCheck(t, steps ? LK_SEQ_STEP : LK_SEQ_TRANSITION, top));
  // A sequence without members has the highest number 0, so its first step or transition gets
  // number 1.
  if (none == TMS_LINK_NONE) return 0;
  if (none) return none;
  std::vector<std::uint64_t> members;
  if (std::uint32_t e = childrenGet(t, steps ? LK_SEQ_STEP : LK_SEQ_TRANSITION, top, &members)) return e;
  // Takes the maximum over all members, since their order says nothing about their numbers. The
  // element made next is keyed with a number above all of these, so later calls find it by key and
  // need not walk the members again.
  for (std::uint64_t m : members) {
    const void* r = nullptr;
    if (steps) {
      if (std::uint32_t e = readRec(t, m, OK_STEP, rec::step::kSize, &r)) return e;
      *highest = std::max(*highest, rec::step::number.get(r));
    } else {
      if (std::uint32_t e = readRec(t, m, OK_TRANSITION, rec::transition::kSize, &r)) return e;
      *highest = std::max(*highest, rec::transition::number.get(r));
    }
  }
  return 0;
}

// Creates an object of a kind as a child of parent over LK_ELEMENT after
// follow (0 or the parent itself: first).
std::uint32_t linkNew(std::uint16_t t, std::uint16_t kind, std::uint32_t size, std::uint64_t parent,
                      std::uint64_t follow, std::uint64_t* id) {
  // The object is created and linked only; its record is not filled here. Callers that need
  // number, name or kind write them afterwards.
  if (std::uint32_t e = eid(tms_ObjectCreate(t, kind, size, parent, id))) return e;
  // The link call takes the parent itself as the first place and 0 as the end of the list. That is
  // why 0 is replaced by parent here, while other calls in this code pass 0 to append.
  return eid(tms_PcLinkInsert(t, LK_ELEMENT, *id, follow ? follow : parent, parent, 0));
}

// Checks that follow is 0 or a child of sequence over LK_ELEMENT.
std::uint32_t followCheck(std::uint16_t t, std::uint64_t sequence, std::uint64_t follow) {
  // 0 and the sequence itself both stand for the first place and need no look at the tree. Any
  // other id must be a direct child; an element deeper in a branch gives SRV_SFC_WRONG_POSITION.
  if (!follow || follow == sequence) return 0;
  std::uint64_t parent = 0;
  std::uint32_t e = parentGet(t, LK_ELEMENT, follow, &parent);
  if (e) return e;
  return parent == sequence ? 0 : SRV_SFC_WRONG_POSITION;
}

// Accepts all three sequence kinds, so steps and branch elements can be put into a branch as well
// as into a top-level sequence. Other kinds, and ids without an object, give SRV_SFC_WRONG_PARENT.
std::uint32_t sequenceCheck(std::uint64_t sequence) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(sequence, &k)) return e;
  return sfcTreeSequenceKind(k) ? 0 : SRV_SFC_WRONG_PARENT;
}

// Makes a branch (a step or transition sequence) at the end of a branch
// element, holding one plain element.
std::uint32_t makeBranch(std::uint16_t t, std::uint64_t element, std::uint16_t kind) {
  // The children are read anew for each branch, so repeated calls put the branches one behind the
  // other in the order they were made.
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, element, &children)) return e;
  std::uint64_t branch = 0, plain = 0;
  if (std::uint32_t e = linkNew(t, kind, kBranchRecord, element, children.empty() ? 0 : children.back(), &branch))
    return e;
  // The branch is already linked at this point, and it has to be: makeStep and makeTransition
  // climb from it to the top-level sequence to find the next number. Step kind 2 is the plain
  // step, as opposed to 0 and 1 for the start and end steps of a new body.
  return kind == OK_S_SEQ ? makeStep(t, branch, 0, 2, &plain) : makeTransition(t, branch, 0, &plain);
}

// Creates a branch element with its branches: steps sequences (count), then for
// a loop or jump the transition sequence.
std::uint64_t makeBranchElement(std::uint16_t t, std::int32_t fid, std::uint16_t kind, std::uint64_t sequence,
                                std::uint64_t follow, std::uint16_t branches, std::uint64_t* id) {
  // Runs all checks before the Nested is opened and sets id only after the commit, so a caller
  // finds 0 after any failure. fid is the caller's own code, which lets the shared work report
  // errors under the name of the exported function.
  if (!id) return fail(TMS_BAD_ARGUMENT, fid);
  *id = 0;
  if (branches == 0) return fail(RES_INVALID_VALUE, fid);
  if (std::uint32_t e = sequenceCheck(sequence)) return fail(e, fid);
  if (std::uint32_t e = followCheck(t, sequence, follow)) return fail(e, fid);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), fid);
  std::uint64_t element = 0;
  if (std::uint32_t e = linkNew(n.t(), kind, kBranchRecord, sequence, follow, &element)) return fail(e, fid);
  // Branches of a selection begin with a transition, those of loops, jumps and simultaneous
  // branches with a step.
  std::uint16_t branchKind = kind == OK_SELECTION_SEQ ? OK_T_SEQ : OK_S_SEQ;
  for (std::uint16_t i = 0; i < branches; ++i)
    if (std::uint32_t e = makeBranch(n.t(), element, branchKind)) return fail(e, fid);
  // The transition sequence must come last: srv_TransitionIdOfJumpGet and srv_TopoEleDisclose look
  // for it as the last child. A loop with 2 branches thus has three children: two step sequences
  // and one transition sequence.
  if (kind == OK_LOOP || kind == OK_JUMP)
    if (std::uint32_t e = makeBranch(n.t(), element, OK_T_SEQ)) return fail(e, fid);
  if (std::uint32_t e = n.commit()) return fail(e, fid);
  *id = element;
  return 0;
}

// Texts and notices of an element, in order.
std::uint32_t sfcTreeTextsOf(std::uint16_t t, std::uint64_t element, std::uint8_t role,
                             std::vector<std::uint64_t>* out) {
  out->clear();
  std::vector<std::uint64_t> all;
  if (std::uint32_t e = childrenGet(t, LK_SFC_TEXT, element, &all)) return e;
  for (std::uint64_t c : all) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, c, OK_SFC_TEXT, rec::sfc_text::kSize, &r)) return e;
    // Texts of all roles hang in one list, so a role is picked by reading each record. The order
    // of the list is kept; for notices this means oldest first.
    if (rec::sfc_text::role.get(r) == role) out->push_back(c);
  }
  return 0;
}

// Collects the ids before deleting, so the list is not walked while it changes. Texts of other
// roles stay, and an element without a text of this role counts as success.
std::uint32_t textRemove(std::uint16_t t, std::uint64_t element, std::uint8_t role) {
  std::vector<std::uint64_t> texts;
  if (std::uint32_t e = sfcTreeTextsOf(t, element, role, &texts)) return e;
  for (std::uint64_t x : texts)
    if (std::uint32_t e = eid(tms_ObjectDelete(t, x))) return e;
  return 0;
}

// Appends a text object of a role with length bytes of data.
std::uint32_t textAdd(std::uint16_t t, std::uint64_t element, std::uint8_t role, const void* data,
                      std::uint32_t length) {
  // All roles are read here, not just the one being added, because the new text goes behind the
  // last child of the shared list.
  std::vector<std::uint64_t> all;
  if (std::uint32_t e = childrenGet(t, LK_SFC_TEXT, element, &all)) return e;
  std::uint64_t id = 0;
  // The object is made exactly as long as its header plus the data. textRead checks this relation
  // again through the stored length.
  std::uint32_t size = static_cast<std::uint32_t>(rec::sfc_text::kSize) + length;
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_SFC_TEXT, size, element, &id))) return e;
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_SFC_TEXT, id, all.empty() ? 0 : all.back(), element, 0))) return e;
  void* r = nullptr;
  if (std::uint32_t e = eid(tms_ObjectWrite(t, id, &r))) return e;
  rec::sfc_text::role.set(r, role);
  rec::sfc_text::length.set(r, length);
  // The data goes directly behind the header. With length 0 the copy is left out, so data is then
  // not touched.
  if (length) std::memcpy(static_cast<std::uint8_t*>(r) + rec::sfc_text::kTextAt, data, length);
  return 0;
}

// The text of the first object of a role: its bytes (empty when none).
std::uint32_t textRead(std::uint16_t t, std::uint64_t element, std::uint8_t role, std::string* text) {
  text->clear();
  std::vector<std::uint64_t> texts;
  if (std::uint32_t e = sfcTreeTextsOf(t, element, role, &texts)) return e;
  // No text of this role is a normal case and gives an empty string with success. Callers cannot
  // tell it from a stored text of length 0.
  if (texts.empty()) return 0;
  const void* r = nullptr;
  if (std::uint32_t e = eid(tms_ObjectRead(t, texts.front(), &r))) return e;
  std::uint32_t size = 0;
  if (std::uint32_t e = eid(tms_ObjectSizeGet(texts.front(), &size))) return e;
  std::uint32_t length = rec::sfc_text::length.get(r);
  // The length in the record is checked against the real size of the object before it is used, so
  // a damaged length ends in RES_DB_INCONSISTENT and does not lead to reading past the object's
  // end.
  if (size < rec::sfc_text::kSize + length) return RES_DB_INCONSISTENT;
  text->assign(static_cast<const char*>(r) + rec::sfc_text::kTextAt, length);
  return 0;
}

// Copies the texts of one role from source to destination (replacing them).
std::uint32_t textCopy(std::uint16_t t, std::uint64_t source, std::uint64_t destination, std::uint8_t role) {
  // The source text is read into a string before the destination's is removed, so the new text
  // does not depend on a record that changes meanwhile. An empty source leaves the destination
  // without a text of this role.
  std::string text;
  if (std::uint32_t e = textRead(t, source, role, &text)) return e;
  if (std::uint32_t e = textRemove(t, destination, role)) return e;
  if (text.empty()) return 0;
  return textAdd(t, destination, role, text.data(), static_cast<std::uint32_t>(text.size()));
}

// Copies the logic below source (deepest last) under destination: records byte
// for byte, and a connection like the one feeding each operand.
std::uint32_t copyLogic(std::uint16_t t, std::uint64_t source, std::uint64_t destination) {
  // The list of children is taken before the first copy is made, and each level is linked in the
  // order of its source. Copies are added to what destination already holds; nothing there is
  // removed.
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, source, &children)) return e;
  std::uint64_t last = 0;
  for (std::uint64_t c : children) {
    std::uint16_t kind = OK_NONE;
    if (std::uint32_t e = kindGet(c, &kind)) return e;
    const void* r = nullptr;
    std::uint32_t size = 0;
    if (std::uint32_t e = eid(tms_ObjectRead(t, c, &r))) return e;
    if (std::uint32_t e = eid(tms_ObjectSizeGet(c, &size))) return e;
    // The bytes are copied out before the new object is created and opened for writing, so the
    // copy does not rely on the read pointer staying valid across those calls.
    std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(r), static_cast<const std::uint8_t*>(r) + size);
    std::uint64_t copy = 0;
    if (std::uint32_t e = eid(tms_ObjectCreate(t, kind, size, destination, &copy))) return e;
    if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_ELEMENT, copy, last, destination, 0))) return e;
    void* w = nullptr;
    if (std::uint32_t e = eid(tms_ObjectWrite(t, copy, &w))) return e;
    std::memcpy(w, bytes.data(), bytes.size());
    // Each copy is placed behind the one before it. For the first child last is still 0, which
    // means the end of the destination's list.
    last = copy;
    std::uint64_t feeding = 0;
    std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, c, &feeding));
    // The operand is the sink of its connection, so the copy needs a connection of its own. It is
    // made under the same variable: original and copy are then fed by one source over two
    // connections.
    if (e == 0) {
      std::uint64_t variable = 0, connection = 0;
      if (std::uint32_t f = parentGet(t, LK_CONNECTION, feeding, &variable)) return f;
      const void* cr = nullptr;
      if (std::uint32_t f = readRec(t, feeding, OK_CONNECTION, rec::connection::kSize, &cr)) return f;
      std::vector<std::uint8_t> cbytes(static_cast<const std::uint8_t*>(cr),
                                       static_cast<const std::uint8_t*>(cr) + rec::connection::kSize);
      if (std::uint32_t f = eid(tms_ObjectCreate(t, OK_CONNECTION, rec::connection::kSize, variable, &connection)))
        return f;
      if (std::uint32_t f = eid(tms_PcLinkInsert(t, LK_CONNECTION, connection, 0, variable, 0))) return f;
      if (std::uint32_t f = eid(tms_InverseLinkSet(t, ILK_CONNECTION_SINK, connection, copy))) return f;
      void* cw = nullptr;
      if (std::uint32_t f = writeRec(t, connection, OK_CONNECTION, rec::connection::kSize, &cw)) return f;
      std::memcpy(cw, cbytes.data(), cbytes.size());
      // The bytes taken from the original still name the original operand as the other end. This
      // line corrects the field to the copy and must therefore follow the memcpy.
      rec::connection::otherEnd.set(cw, copy);
    } else if (!isNone(e)) {
      // Having no incoming connection is normal for constants and for elements that are not
      // operands; other errors end the copy. The caller must then leave without its commit, since
      // part of the tree already exists.
      return e;
    }
    // Goes down only after the copy is linked and filled, so each level finds its parent complete.
    if (std::uint32_t f = copyLogic(t, c, copy)) return f;
  }
  return 0;
}

// Clears the attribute fields of a step and removes its logic and texts.
std::uint32_t stepClear(std::uint16_t t, std::uint64_t step) {
  // The step itself stays in the tree: its number, step kind and links are not touched. Logic and
  // both texts go first, then the fields that describe them are reset.
  if (std::uint32_t e = deleteSfcElements(t, step)) return e;
  if (std::uint32_t e = textRemove(t, step, rec::sfc_text::kVarText)) return e;
  if (std::uint32_t e = textRemove(t, step, rec::sfc_text::kStepText)) return e;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, step, OK_STEP, rec::step::kSize, &r)) return e;
  namespace s = rec::step;
  // textMarker and varTextLen tell readers of the record whether a step text exists and how long
  // the variable text is, so they must return to 0 together with the texts removed above.
  s::textMarker.set(r, 0);
  s::minTime.set(r, 0);
  s::varTextLen.set(r, 0);
  s::comment.set(r, "");
  s::supervisionTime.set(r, 0);
  s::confirmation.set(r, 0);
  s::elementFlag.set(r, 0);
  s::elementText.set(r, "");
  s::elementValue.set(r, 0);
  return 0;
}

// Empties a transition as stepClear does a step, leaving number and place alone. It has no texts
// of its own to remove here, but it counts the change of its condition.
std::uint32_t transitionClear(std::uint16_t t, std::uint64_t transition) {
  if (std::uint32_t e = deleteSfcElements(t, transition)) return e;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, transition, OK_TRANSITION, rec::transition::kSize, &r)) return e;
  namespace x = rec::transition;
  x::comment.set(r, "");
  x::elementFlag.set(r, 0);
  x::elementText.set(r, "");
  x::elementValue.set(r, 0);
  // The counter is raised, not reset, so a removed condition shows as a change. The cast lets it
  // run from 65535 to 0.
  x::conditionChanges.set(r, static_cast<std::uint16_t>(x::conditionChanges.get(r) + 1));
  return 0;
}

// Copies the bytes of a field range from one record to another.
template <typename F>
void copyField(const void* from, void* to, const F& f) {
  // Offset and width come from the field description, so both pointers must be records of the
  // layout that f belongs to. The raw bytes are moved without any conversion.
  std::memcpy(static_cast<std::uint8_t*>(to) + f.off, static_cast<const std::uint8_t*>(from) + f.off, f.width);
}

}  // namespace

// ---- Shared with the server's other SFC files ----------------------------

std::uint32_t topSequenceOf(std::uint16_t t, std::uint64_t element, std::uint64_t* top) {
  *top = 0;
  std::uint64_t at = element;
  // Climbs parent by parent, starting with the element itself, so a top-level sequence is its own
  // result. A step in a branch passes branch sequence, branch element and outer sequence before
  // the holder is found.
  while (at) {
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(at, &k)) return e;
    std::uint64_t parent = 0;
    if (std::uint32_t e = parentGet(t, LK_ELEMENT, at, &parent)) return e;
    if (sfcTreeSequenceKind(k)) {
      std::uint16_t pk = OK_NONE;
      // A sequence kind alone is not enough, since branches are sequences too. Only the kind of
      // the parent shows whether the top has been reached.
      if (std::uint32_t e = kindGet(parent, &pk)) return e;
      if (sfcTreeHolderKind(pk)) {
        *top = at;
        return 0;
      }
    }
    at = parent;
  }
  // Reached when the climb runs out of parents without a holder, for example for a sequence that
  // is not linked below a body.
  return SRV_SFC_NOT_IN_TREE;
}

// The order matters: the top-level sequence gives the highest number, then the step is linked
// twice, once at its place and once in the numbering list, then it is filled and keyed. A failure
// midway leaves a half-made step, so callers run this in a Nested and skip the commit on error.
std::uint32_t makeStep(std::uint16_t t, std::uint64_t sequence, std::uint64_t follow, std::uint8_t stepKind,
                       std::uint64_t* step) {
  std::uint64_t top = 0;
  if (std::uint32_t e = topSequenceOf(t, sequence, &top)) return e;
  std::uint16_t highest = 0;
  if (std::uint32_t e = highestNumber(t, top, true, &highest)) return e;
  if (highest == 65535) return RES_INVALID_VALUE;  // no number left
  // Numbers go on from the highest in use and gaps are not filled: with steps 1, 2 and 5 the next
  // one is 6. Because 65535 was refused above, the addition cannot run over.
  const auto number = static_cast<std::uint16_t>(highest + 1);
  if (std::uint32_t e = linkNew(t, OK_STEP, rec::step::kSize, sequence, follow, step)) return e;
  // At the end of the sequence's steps.
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_SEQ_STEP, *step, 0, top, 0))) return e;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, *step, OK_STEP, rec::step::kSize, &r)) return e;
  rec::step::number.set(r, number);
  rec::step::stepKind.set(r, stepKind);
  // Without this key the next call of highestNumber would not see the new step once other keys
  // exist, and would hand out the same number again.
  return eid(tms_KeySet(t, top, KK_SFC_NUMBER, numberKey(true, number).c_str(), *step));
}

// Works like makeStep, but in the transitions' own count: transitions are keyed under "T", so step
// 3 and transition 3 can stand in the same sequence. The shared order of linking, filling and
// keying applies here as well.
std::uint32_t makeTransition(std::uint16_t t, std::uint64_t sequence, std::uint64_t follow,
                             std::uint64_t* transition) {
  std::uint64_t top = 0;
  if (std::uint32_t e = topSequenceOf(t, sequence, &top)) return e;
  std::uint16_t highest = 0;
  if (std::uint32_t e = highestNumber(t, top, false, &highest)) return e;
  if (highest == 65535) return RES_INVALID_VALUE;  // no number left
  const auto number = static_cast<std::uint16_t>(highest + 1);
  if (std::uint32_t e = linkNew(t, OK_TRANSITION, rec::transition::kSize, sequence, follow, transition)) return e;
  // At the end of the sequence's transitions.
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_SEQ_TRANSITION, *transition, 0, top, 0))) return e;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, *transition, OK_TRANSITION, rec::transition::kSize, &r)) return e;
  rec::transition::number.set(r, number);
  return eid(tms_KeySet(t, top, KK_SFC_NUMBER, numberKey(false, number).c_str(), *transition));
}

std::uint32_t sfcLogicCopy(std::uint16_t t, std::uint64_t source, std::uint64_t destination) {
  return copyLogic(t, source, destination);
}

// Removes every role at once, unlike textRemove. It is meant for an element that is itself about
// to go, as in srv_TopoEleDeepDelete.
std::uint32_t deleteSfcTexts(std::uint16_t t, std::uint64_t element) {
  std::vector<std::uint64_t> texts;
  if (std::uint32_t e = childrenGet(t, LK_SFC_TEXT, element, &texts)) return e;
  for (std::uint64_t x : texts)
    if (std::uint32_t e = eid(tms_ObjectDelete(t, x))) return e;
  return 0;
}

// Loops, jumps and simultaneous branches stand where a step could stand, because their branches
// begin with steps. srv_SeqMend depends on this split when it checks the alternation.
bool stepLike(std::uint16_t kind) {
  return kind == OK_STEP || kind == OK_LOOP || kind == OK_SIMULTANOUS_SEQ || kind == OK_JUMP;
}
// A selective branch takes the place of a transition, since each of its branches begins with one.
bool transitionLike(std::uint16_t kind) { return kind == OK_TRANSITION || kind == OK_SELECTION_SEQ; }

std::uint32_t sfcSimMapping(std::uint16_t t, std::uint64_t object, std::int32_t mode, const void* request,
                            void* previous) {
  // The newest notice is read before the mode is carried out, so with a buffer given, storing or
  // removing also hands back the state before the change. previous must hold SRV_SIM_MAPPING_SIZE
  // bytes and is zero when no notice exists.
  if (previous) {
    std::memset(previous, 0, SRV_SIM_MAPPING_SIZE);
    std::vector<std::uint64_t> notices;
    if (std::uint32_t e = sfcTreeTextsOf(t, object, rec::sfc_text::kSimNotice, &notices)) return e;
    if (!notices.empty()) {
      const void* r = nullptr;
      // Asks for header and full notice together, so a notice object that is too short is reported
      // before its data is copied.
      if (std::uint32_t e = readRec(t, notices.back(), OK_SFC_TEXT, rec::sfc_text::kSize + SRV_SIM_MAPPING_SIZE, &r))
        return e;
      std::memcpy(previous, static_cast<const std::uint8_t*>(r) + rec::sfc_text::kTextAt, SRV_SIM_MAPPING_SIZE);
    }
  }
  if (mode == 1) return 0;
  if (mode == 2) return textRemove(t, object, rec::sfc_text::kSimNotice);
  // Every mode other than 1 and 2 stores. request must then point to SRV_SIM_MAPPING_SIZE bytes;
  // the notice is added behind the earlier ones, which stay.
  return textAdd(t, object, rec::sfc_text::kSimNotice, request, SRV_SIM_MAPPING_SIZE);
}

std::string sfcSimMappingLog(std::uint16_t t, std::uint64_t object) {
  std::string log;
  std::vector<std::uint64_t> notices;
  // Errors cannot be reported through the text: an unreadable list gives an empty log, and an
  // unreadable notice is left out while the others still appear.
  if (sfcTreeTextsOf(t, object, rec::sfc_text::kSimNotice, &notices)) return log;
  for (std::uint64_t n : notices) {
    const void* r = nullptr;
    if (readRec(t, n, OK_SFC_TEXT, rec::sfc_text::kSize + SRV_SIM_MAPPING_SIZE, &r)) continue;
    std::int32_t first = 0, second = 0;
    // The first 8 bytes of a notice hold two 32-bit integers. memcpy is used because the place
    // behind the header need not be aligned for an integer. The codes 3 and -1 give the line "3
    // -1".
    std::memcpy(&first, static_cast<const std::uint8_t*>(r) + rec::sfc_text::kTextAt, 4);
    std::memcpy(&second, static_cast<const std::uint8_t*>(r) + rec::sfc_text::kTextAt + 4, 4);
    log += std::to_string(first) + ' ' + std::to_string(second) + '\n';
  }
  return log;
}

std::uint32_t stepVarTextGet(std::uint16_t t, std::uint64_t step, std::uint32_t count, char* text) {
  std::string stored;
  if (std::uint32_t e = textRead(t, step, rec::sfc_text::kVarText, &stored)) return e;
  // Copies the smaller of count and the stored length and leaves the rest of the buffer as it was.
  // A caller needs the length from the step's record to know where the text ends.
  std::memcpy(text, stored.data(), std::min<std::size_t>(count, stored.size()));
  return 0;
}

std::uint32_t stepVarTextSet(std::uint16_t t, std::uint64_t step, std::uint32_t length, const char* text) {
  // The limit is checked before the old text is removed, so a text that is too long leaves the
  // stored one in place.
  if (length > SRV_VAR_STRING_MAX) return RES_INVALID_VALUE;
  // Removing comes first because textAdd only appends and textRead returns the first text of a
  // role: without this the old text would stay the visible one. Length 0 stops after the removal.
  if (std::uint32_t e = textRemove(t, step, rec::sfc_text::kVarText)) return e;
  if (length)
    if (std::uint32_t e = textAdd(t, step, rec::sfc_text::kVarText, text, length)) return e;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, step, OK_STEP, rec::step::kSize, &r)) return e;
  rec::step::varTextLen.set(r, static_cast<std::uint16_t>(length));
  return 0;
}

extern "C" {

// Creates a top-level sequence that is complete from the start: a start step, a transition and an
// end step. In the new sequence these become step 1, transition 1 and step 2. sequence may be null
// if the caller does not need the id.
uint64_t srv_SfcBodyCreate(uint16_t t, uint64_t body, uint64_t follow, uint64_t* sequence) {
  MORRIN_INJECT("srv_SfcBodyCreate", F_BODY);
  if (sequence) *sequence = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(body, &k)) return fail(e, F_BODY);
  if (!sfcTreeHolderKind(k)) return fail(SRV_SFC_WRONG_PARENT, F_BODY);
  // follow may be 0 or the body itself, or a child that is a sequence. A body can have other
  // children, and a new sequence is not placed behind those.
  if (follow && follow != body) {
    if (std::uint32_t e = followCheck(t, body, follow)) return fail(e, F_BODY);
    if (!sfcTreeSequenceKind(kindOf(follow))) return fail(SRV_SFC_WRONG_POSITION, F_BODY);
  }
  char version[TMS_VERSION_TEXT] = {};
  if (std::uint64_t r = tms_DataVersionStringGet(t, body, version); eid(r)) return r;
  // The second character of the version text decides on the layout: below '6' the body gets a
  // plain OK_S_SEQ without number, priority and name, otherwise an OK_SEQ with them.
  bool old = version[1] < '6';
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, body, &children)) return fail(e, F_BODY);
  std::uint8_t highest = 0;
  std::uint64_t lastSequence = 0;
  // One walk finds both the last sequence, which is the default place, and the highest number.
  // Only OK_SEQ records carry a number, so for older data highest stays 0.
  for (std::uint64_t c : children) {
    std::uint16_t ck = OK_NONE;
    if (std::uint32_t e = kindGet(c, &ck)) return fail(e, F_BODY);
    if (!sfcTreeSequenceKind(ck)) continue;
    lastSequence = c;
    const void* r = nullptr;
    if (ck == OK_SEQ && readRec(t, c, OK_SEQ, rec::seq::kSize, &r) == 0)
      highest = std::max(highest, rec::seq::number.get(r));
  }
  if (old && lastSequence) return fail(RES_INVALID_VALUE, F_BODY);  // older data has one main sequence
  // The number is kept in 8 bits, so after 255 no further sequence can be numbered. Gaps left by
  // deleted sequences are not looked for.
  if (highest == 255) return fail(RES_INVALID_VALUE, F_BODY);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_BODY);
  std::uint64_t id = 0;
  std::uint16_t kind = old ? OK_S_SEQ : OK_SEQ;
  std::uint32_t size = old ? kBranchRecord : static_cast<std::uint32_t>(rec::seq::kSize);
  // follow 0: after the last sequence; the body itself: first.
  std::uint64_t after = follow == 0 ? lastSequence : follow == body ? 0 : follow;
  if (std::uint32_t e = linkNew(n.t(), kind, size, body, after, &id)) return fail(e, F_BODY);
  if (!old) {
    void* r = nullptr;
    if (std::uint32_t e = writeRec(n.t(), id, OK_SEQ, rec::seq::kSize, &r)) return fail(e, F_BODY);
    // Number and name are formed together: with a highest number of 2 the new sequence gets 3 and
    // the name "SEQ3".
    std::uint8_t number = static_cast<std::uint8_t>(highest + 1);
    rec::seq::number.set(r, number);
    rec::seq::priority.set(r, 1);
    rec::seq::name.set(r, ("SEQ" + std::to_string(number)).c_str());
  }
  std::uint64_t start = 0, transition = 0, end = 0;
  // Each element is placed behind the one before it, the first with 0 for the first place. Step
  // kind 0 marks the start and 1 the end. The sequence must be linked by now, because the
  // numbering climbs from it to the body.
  if (std::uint32_t e = makeStep(n.t(), id, 0, 0, &start)) return fail(e, F_BODY);
  if (std::uint32_t e = makeTransition(n.t(), id, start, &transition)) return fail(e, F_BODY);
  if (std::uint32_t e = makeStep(n.t(), id, transition, 1, &end)) return fail(e, F_BODY);
  if (std::uint32_t e = n.commit()) return fail(e, F_BODY);
  if (sequence) *sequence = id;
  return 0;
}

// Unlike srv_SfcBodyCreate, this makes the sequence with a trigger only and no steps, and a follow
// of 0 puts it first instead of last. Until it is filled, srv_FirstLeafOfTopoEleGet reports it as
// inconsistent. a and b must both be 0.
uint64_t srv_SeqCreate(uint16_t t, uint64_t body, uint64_t follow, int32_t a, int32_t b, uint64_t* sequence) {
  MORRIN_INJECT("srv_SeqCreate", F_SEQ_CREATE);
  if (!sequence) return fail(TMS_BAD_ARGUMENT, F_SEQ_CREATE);
  *sequence = 0;
  if (a != 0 || b != 0) return fail(RES_INVALID_VALUE, F_SEQ_CREATE);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(body, &k)) return fail(e, F_SEQ_CREATE);
  if (!sfcTreeHolderKind(k)) return fail(SRV_SFC_WRONG_PARENT, F_SEQ_CREATE);
  // The body itself and 0 mean the same here; folding them together lets the check below deal with
  // real predecessors only.
  if (follow == body) follow = 0;
  if (follow) {
    if (std::uint32_t e = followCheck(t, body, follow)) return fail(e, F_SEQ_CREATE);
    if (kindOf(follow) != OK_SEQ) return fail(SRV_SFC_WRONG_POSITION, F_SEQ_CREATE);
  }
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, body, &children)) return fail(e, F_SEQ_CREATE);
  std::uint8_t highest = 0;
  for (std::uint64_t c : children) {
    const void* r = nullptr;
    if (kindOf(c) != OK_SEQ) continue;
    // An unreadable sequence ends the call here, since a number missed in this walk could be given
    // out a second time.
    if (std::uint32_t e = readRec(t, c, OK_SEQ, rec::seq::kSize, &r)) return fail(e, F_SEQ_CREATE);
    highest = std::max(highest, rec::seq::number.get(r));
  }
  if (highest == 255) return fail(RES_INVALID_VALUE, F_SEQ_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_SEQ_CREATE);
  std::uint64_t id = 0, trigger = 0;
  if (std::uint32_t e = linkNew(n.t(), OK_SEQ, static_cast<std::uint32_t>(rec::seq::kSize), body, follow, &id))
    return fail(e, F_SEQ_CREATE);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_SEQ, rec::seq::kSize, &w)) return fail(e, F_SEQ_CREATE);
  const std::uint8_t number = static_cast<std::uint8_t>(highest + 1);
  rec::seq::number.set(w, number);
  rec::seq::priority.set(w, 1);
  rec::seq::name.set(w, ("SEQ" + std::to_string(number)).c_str());
  // An empty sequence with its trigger; its maker fills in the topology.
  if (std::uint32_t e = linkNew(n.t(), OK_SEQ_TRIGGER, static_cast<std::uint32_t>(rec::seq_trigger::kSize), id, 0,
                                &trigger))
    return fail(e, F_SEQ_CREATE);
  if (std::uint32_t e = n.commit()) return fail(e, F_SEQ_CREATE);
  *sequence = id;
  return 0;
}

// Creates a single bare element and nothing below it, in contrast to the functions that use
// makeBranchElement. Steps, transitions and top-level sequences are refused as kinds, since they
// need numbers that only their own functions assign.
uint64_t srv_SfcEleCreate(uint16_t t, uint16_t kind, uint64_t parent, uint64_t follow, uint64_t* element) {
  MORRIN_INJECT("srv_SfcEleCreate", F_ELE_CREATE);
  if (!element) return fail(TMS_BAD_ARGUMENT, F_ELE_CREATE);
  *element = 0;
  std::uint16_t pk = OK_NONE;
  if (std::uint32_t e = kindGet(parent, &pk)) return fail(e, F_ELE_CREATE);
  if (pk == OK_NONE) return fail(RES_NOT_FOUND, F_ELE_CREATE);
  // The rules mirror the tree's layers: step sequences go below simultaneous branches, loops and
  // jumps, transition sequences below selective branches, loops and jumps, and branch elements
  // below any sequence.
  bool fits = false;
  switch (kind) {
    case OK_S_SEQ: fits = pk == OK_SIMULTANOUS_SEQ || pk == OK_LOOP || pk == OK_JUMP; break;
    case OK_T_SEQ: fits = pk == OK_SELECTION_SEQ || pk == OK_LOOP || pk == OK_JUMP; break;
    case OK_SIMULTANOUS_SEQ:
    case OK_SELECTION_SEQ:
    case OK_LOOP:
    case OK_JUMP:
      fits = sfcTreeSequenceKind(pk);
      break;
    default: return fail(RES_INVALID_VALUE, F_ELE_CREATE);
  }
  if (!fits) return fail(SRV_SFC_WRONG_PARENT, F_ELE_CREATE);
  if (follow == parent) follow = 0;
  if (std::uint32_t e = followCheck(t, parent, follow)) return fail(e, F_ELE_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_ELE_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = linkNew(n.t(), kind, kBranchRecord, parent, follow, &id)) return fail(e, F_ELE_CREATE);
  if (std::uint32_t e = n.commit()) return fail(e, F_ELE_CREATE);
  *element = id;
  return 0;
}

// Adds one plain step, kind 2, and does not look at its neighbours. Two steps in a row are
// therefore possible until a transition is added or srv_SeqMend is called.
uint64_t srv_StepCreate(uint16_t t, uint64_t sequence, uint64_t follow, uint64_t* step) {
  MORRIN_INJECT("srv_StepCreate", F_SFC_TREE_STEP);
  if (!step) return fail(TMS_BAD_ARGUMENT, F_SFC_TREE_STEP);
  *step = 0;
  if (std::uint32_t e = sequenceCheck(sequence)) return fail(e, F_SFC_TREE_STEP);
  if (std::uint32_t e = followCheck(t, sequence, follow)) return fail(e, F_SFC_TREE_STEP);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_SFC_TREE_STEP);
  std::uint64_t id = 0;
  if (std::uint32_t e = makeStep(n.t(), sequence, follow, 2, &id)) return fail(e, F_SFC_TREE_STEP);
  if (std::uint32_t e = n.commit()) return fail(e, F_SFC_TREE_STEP);
  *step = id;
  return 0;
}

// The counterpart for transitions, also without a look at the neighbours. Its number comes from
// the transitions of the whole top-level sequence, even when it is put into a branch.
uint64_t srv_TransitionCreate(uint16_t t, uint64_t sequence, uint64_t follow, uint64_t* transition) {
  MORRIN_INJECT("srv_TransitionCreate", F_SFC_TREE_TRANSITION);
  if (!transition) return fail(TMS_BAD_ARGUMENT, F_SFC_TREE_TRANSITION);
  *transition = 0;
  if (std::uint32_t e = sequenceCheck(sequence)) return fail(e, F_SFC_TREE_TRANSITION);
  if (std::uint32_t e = followCheck(t, sequence, follow)) return fail(e, F_SFC_TREE_TRANSITION);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_SFC_TREE_TRANSITION);
  std::uint64_t id = 0;
  if (std::uint32_t e = makeTransition(n.t(), sequence, follow, &id)) return fail(e, F_SFC_TREE_TRANSITION);
  if (std::uint32_t e = n.commit()) return fail(e, F_SFC_TREE_TRANSITION);
  *transition = id;
  return 0;
}

// A jump always gets one step sequence and the transition sequence that holds its condition, so
// there is no branch count to choose.
uint64_t srv_JumpCreate(uint16_t t, uint64_t sequence, uint64_t follow, uint64_t* jump) {
  MORRIN_INJECT("srv_JumpCreate", F_JUMP);
  return makeBranchElement(t, F_JUMP, OK_JUMP, sequence, follow, 1, jump);
}

// branches counts the step sequences only; the transition sequence is added on top. A count of 0
// is refused with RES_INVALID_VALUE.
uint64_t srv_LoopCreate(uint16_t t, uint64_t sequence, uint64_t follow, uint16_t branches, uint64_t* loop) {
  MORRIN_INJECT("srv_LoopCreate", F_LOOP);
  return makeBranchElement(t, F_LOOP, OK_LOOP, sequence, follow, branches, loop);
}

uint64_t srv_SimSeqCreate(uint16_t t, uint64_t sequence, uint64_t follow, uint16_t branches, uint64_t* branch) {
  MORRIN_INJECT("srv_SimSeqCreate", F_SIM);
  return makeBranchElement(t, F_SIM, OK_SIMULTANOUS_SEQ, sequence, follow, branches, branch);
}

uint64_t srv_SelSeqCreate(uint16_t t, uint64_t sequence, uint64_t follow, uint16_t branches, uint64_t* branch) {
  MORRIN_INJECT("srv_SelSeqCreate", F_SEL);
  return makeBranchElement(t, F_SEL, OK_SELECTION_SEQ, sequence, follow, branches, branch);
}

// One branch of a simultaneous (S-sequence) or selective branch (T-sequence).
static uint64_t branchCreate(uint16_t t, std::int32_t fid, std::uint16_t holder, std::uint16_t kind,
                             uint64_t element, uint64_t follow, int32_t value, uint16_t number, uint64_t* branch) {
  if (!branch) return fail(TMS_BAD_ARGUMENT, fid);
  *branch = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(element, &k)) return fail(e, fid);
  if (k == OK_NONE) return fail(RES_NOT_FOUND, fid);
  // The holder must match the branch's class exactly. Loops and jumps are refused here too; step
  // or transition sequences for those go through srv_SfcEleCreate.
  if (k != holder) return fail(SRV_SFC_WRONG_PARENT, fid);
  // The creation value names the class the branch begins with.
  if (value != (kind == OK_S_SEQ ? 0 : 1)) return fail(RES_INVALID_VALUE, fid);
  if (follow == element) follow = 0;
  if (std::uint32_t e = followCheck(t, element, follow)) return fail(e, fid);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), fid);
  std::uint64_t id = 0;
  if (std::uint32_t e = linkNew(n.t(), kind, kBranchRecord, element, follow, &id)) return fail(e, fid);
  // number plain elements of the leading class, one of the other between each two.
  std::uint64_t last = 0;
  // Makes 2 * number - 1 elements in all. For a step sequence with number 3 the result is step,
  // transition, step, transition, step. With number 0 the branch stays empty.
  for (std::uint16_t i = 0; i < number; ++i) {
    bool leading = true;
    // The second part, the element in between, is left out in the last round, so the branch ends
    // with the class it began with.
    for (int part = 0; part < (i + 1 < number ? 2 : 1); ++part, leading = !leading) {
      // True for a step: in a step sequence the leading part is the step, in a transition sequence
      // the part in between is.
      bool step = (kind == OK_S_SEQ) == leading;
      std::uint64_t plain = 0;
      std::uint32_t e = step ? makeStep(n.t(), id, last, 2, &plain) : makeTransition(n.t(), id, last, &plain);
      if (e) return fail(e, fid);
      last = plain;
    }
  }
  if (std::uint32_t e = n.commit()) return fail(e, fid);
  *branch = id;
  return 0;
}

uint64_t srv_SSeqCreate(uint16_t t, uint64_t element, uint64_t follow, int32_t value, uint16_t number,
                        uint64_t* branch) {
  MORRIN_INJECT("srv_SSeqCreate", F_SSEQ_CREATE);
  return branchCreate(t, F_SSEQ_CREATE, OK_SIMULTANOUS_SEQ, OK_S_SEQ, element, follow, value, number, branch);
}

uint64_t srv_TSeqCreate(uint16_t t, uint64_t element, uint64_t follow, int32_t value, uint16_t number,
                        uint64_t* branch) {
  MORRIN_INJECT("srv_TSeqCreate", F_TSEQ_CREATE);
  return branchCreate(t, F_TSEQ_CREATE, OK_SELECTION_SEQ, OK_T_SEQ, element, follow, value, number, branch);
}

// A top-level sequence holds at most one trigger, so a second one is refused. The new trigger goes
// behind all present children; topologyOf keeps it out of every look at the steps and transitions.
uint64_t srv_SeqTriggerCreate(uint16_t t, uint64_t sequence, uint64_t* trigger) {
  MORRIN_INJECT("srv_SeqTriggerCreate", F_TRIGGER);
  if (!trigger) return fail(TMS_BAD_ARGUMENT, F_TRIGGER);
  *trigger = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(sequence, &k)) return fail(e, F_TRIGGER);
  if (k != OK_SEQ) return fail(SRV_SFC_WRONG_PARENT, F_TRIGGER);
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, sequence, &children)) return fail(e, F_TRIGGER);
  for (std::uint64_t c : children)
    if (kindOf(c) == OK_SEQ_TRIGGER) return fail(RES_INVALID_VALUE, F_TRIGGER);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_TRIGGER);
  std::uint64_t id = 0;
  if (std::uint32_t e = linkNew(n.t(), OK_SEQ_TRIGGER, rec::seq_trigger::kSize, sequence,
                                children.empty() ? 0 : children.back(), &id))
    return fail(e, F_TRIGGER);
  if (std::uint32_t e = n.commit()) return fail(e, F_TRIGGER);
  *trigger = id;
  return 0;
}

// Conditions hang below transitions and triggers only. The new one is empty; operands and
// comparisons are put below it separately. The order among several conditions follows predecessor.
uint64_t srv_ConditionCreate(uint16_t t, uint64_t parent, uint64_t predecessor, uint64_t* condition) {
  MORRIN_INJECT("srv_ConditionCreate", F_CONDITION);
  if (!condition) return fail(TMS_BAD_ARGUMENT, F_CONDITION);
  *condition = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(parent, &k)) return fail(e, F_CONDITION);
  if (k != OK_TRANSITION && k != OK_SEQ_TRIGGER) return fail(SRV_SFC_WRONG_PARENT, F_CONDITION);
  if (predecessor == parent) predecessor = 0;  // the parent itself: the first place
  if (std::uint32_t e = followCheck(t, parent, predecessor)) return fail(e, F_CONDITION);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_CONDITION);
  std::uint64_t id = 0;
  if (std::uint32_t e = linkNew(n.t(), OK_CONDITION, kBranchRecord, parent, predecessor, &id))
    return fail(e, F_CONDITION);
  if (std::uint32_t e = n.commit()) return fail(e, F_CONDITION);
  *condition = id;
  return 0;
}

uint64_t srv_TopoEleDeepDelete(uint16_t t, uint64_t element) {
  MORRIN_INJECT("srv_TopoEleDeepDelete", F_SFC_TREE_DEEP_DELETE);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(element, &k)) return fail(e, F_SFC_TREE_DEEP_DELETE);
  if (k == OK_NONE) return fail(RES_NOT_FOUND, F_SFC_TREE_DEEP_DELETE);
  // The check keeps logic elements, triggers, bodies and charts out, so this function can only
  // remove parts of the topology.
  if (!sfcTreeSequenceKind(k) && !stepLike(k) && !transitionLike(k))
    return fail(RES_WRONG_KIND, F_SFC_TREE_DEEP_DELETE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_SFC_TREE_DEEP_DELETE);
  // Everything below the element goes first, then its texts, and the element itself last, because
  // the first two are found through its links. The neighbours are not joined again; srv_SeqMend
  // restores the alternation.
  if (std::uint32_t e = deleteSfcElements(n.t(), element)) return fail(e, F_SFC_TREE_DEEP_DELETE);
  if (std::uint32_t e = deleteSfcTexts(n.t(), element)) return fail(e, F_SFC_TREE_DEEP_DELETE);
  if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), element))) return fail(e, F_SFC_TREE_DEEP_DELETE);
  return fail(n.commit(), F_SFC_TREE_DEEP_DELETE);
}

// Dissolves a branch element and puts the content of its one remaining branch in its place. With
// more than one branch left it is refused, because two parallel branches cannot become one line.
uint64_t srv_TopoEleDisclose(uint16_t t, uint64_t element) {
  MORRIN_INJECT("srv_TopoEleDisclose", F_DISCLOSE);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(element, &k)) return fail(e, F_DISCLOSE);
  if (k != OK_LOOP && k != OK_JUMP && k != OK_SIMULTANOUS_SEQ && k != OK_SELECTION_SEQ)
    return fail(RES_WRONG_KIND, F_DISCLOSE);
  std::vector<std::uint64_t> branches;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, element, &branches)) return fail(e, F_DISCLOSE);
  // A loop's or jump's transition sequence is no branch of its own.
  if ((k == OK_LOOP || k == OK_JUMP) && !branches.empty() && kindOf(branches.back()) == OK_T_SEQ) branches.pop_back();
  if (branches.size() > 1) return fail(RES_INVALID_VALUE, F_DISCLOSE);
  std::uint64_t parent = 0, before = 0;
  if (std::uint32_t e = parentGet(t, LK_ELEMENT, element, &parent)) return fail(e, F_DISCLOSE);
  if (!parent) return fail(RES_DB_INCONSISTENT, F_DISCLOSE);
  std::uint32_t p = eid(tmsPrevSibling(t, LK_ELEMENT, element, &before));
  if (p && !isNone(p)) return fail(p, F_DISCLOSE);
  // Having no sibling before it is normal and is noted as 0, so what replaces the element goes to
  // the first place of the parent.
  if (p) before = 0;
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_DISCLOSE);
  // Without any branch a plain step or transition takes the place, of the same class as the
  // element, so the alternation in the parent stays intact.
  if (branches.empty()) {
    std::uint64_t plain = 0;
    std::uint32_t e = stepLike(k) ? makeStep(n.t(), parent, before, 2, &plain) : makeTransition(n.t(), parent, before, &plain);
    if (e) return fail(e, F_DISCLOSE);
  } else {
    std::vector<std::uint64_t> moved;
    if (std::uint32_t e = childrenGet(n.t(), LK_ELEMENT, branches.front(), &moved)) return fail(e, F_DISCLOSE);
    std::uint64_t after = before ? before : parent;  // the parent itself: first
    // Each child is taken out of the branch and put behind the one moved before it. A branch with
    // step 5, transition 4 and step 6 appears in the parent in that order, and the numbers stay,
    // since the top-level sequence is the same.
    for (std::uint64_t m : moved) {
      std::uint64_t old = 0;
      if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_ELEMENT, m, &old))) return fail(e, F_DISCLOSE);
      if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_ELEMENT, m, after, parent, 0))) return fail(e, F_DISCLOSE);
      after = m;
    }
  }
  // Must follow the move: it clears what is left below the element, the emptied branch and a
  // loop's or jump's transition sequence. Run earlier, it would take the elements to be kept along
  // with it.
  if (std::uint32_t e = deleteSfcElements(n.t(), element)) return fail(e, F_DISCLOSE);
  if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), element))) return fail(e, F_DISCLOSE);
  return fail(n.commit(), F_DISCLOSE);
}

// Restores the alternation of steps and transitions by adding plain elements where one is missing;
// it removes and reorders nothing. A step sequence holding only a transition becomes step,
// transition, step. An empty sequence gets a single element of its leading class.
uint64_t srv_SeqMend(uint16_t t, uint64_t sequence) {
  MORRIN_INJECT("srv_SeqMend", F_MEND);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(sequence, &k)) return fail(e, F_MEND);
  if (!sfcTreeSequenceKind(k)) return fail(RES_WRONG_KIND, F_MEND);
  bool steps = k != OK_T_SEQ;  // the class it begins and ends with
  std::vector<std::uint64_t> elements;
  if (std::uint32_t e = topologyOf(t, sequence, &elements)) return fail(e, F_MEND);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_MEND);
  auto plain = [&](bool step, std::uint64_t after) {
    std::uint64_t id = 0;
    return step ? makeStep(n.t(), sequence, after, 2, &id) : makeTransition(n.t(), sequence, after, &id);
  };
  bool expectStep = steps;
  // 0 stands for the first place, so an element missing at the very beginning is put in front of
  // everything else in the sequence.
  std::uint64_t previous = 0;
  for (std::uint64_t el : elements) {
    std::uint16_t ek = OK_NONE;
    if (std::uint32_t e = kindGet(el, &ek)) return fail(e, F_MEND);
    bool isStep = stepLike(ek);
    if (!isStep && !transitionLike(ek)) return fail(RES_DB_INCONSISTENT, F_MEND);
    // Only one element can be missing between two neighbours, since there are just two classes.
    // For step, step a transition is placed behind the first step before the walk goes on to the
    // second.
    if (isStep != expectStep)
      if (std::uint32_t e = plain(expectStep, previous)) return fail(e, F_MEND);
    previous = el;
    expectStep = !isStep;
  }
  // The sequence ends with the class it began with.
  if (elements.empty() || expectStep == steps)
    if (std::uint32_t e = plain(expectStep, previous)) return fail(e, F_MEND);
  return fail(n.commit(), F_MEND);
}

// Follows the first child down until a step or transition is reached; called with one of those, it
// returns it. For a loop or jump this ends in the first step sequence, which stands before the
// transition sequence.
uint64_t srv_FirstLeafOfTopoEleGet(uint16_t t, uint64_t element, uint64_t* leaf) {
  MORRIN_INJECT("srv_FirstLeafOfTopoEleGet", F_LEAF);
  if (!leaf) return fail(TMS_BAD_ARGUMENT, F_LEAF);
  *leaf = 0;
  std::uint64_t at = element;
  for (;;) {
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(at, &k)) return fail(e, F_LEAF);
    if (k == OK_NONE) return fail(RES_NOT_FOUND, F_LEAF);
    if (k == OK_STEP || k == OK_TRANSITION) break;
    if (!sfcTreeSequenceKind(k) && !stepLike(k) && !transitionLike(k)) return fail(RES_WRONG_KIND, F_LEAF);
    std::vector<std::uint64_t> children;
    if (std::uint32_t e = topologyOf(t, at, &children)) return fail(e, F_LEAF);
    // Each sequence and branch element should hold at least one topology child, so an empty one is
    // reported as inconsistent and no leaf is given. leaf stays 0 in that case.
    if (children.empty()) return fail(RES_DB_INCONSISTENT, F_LEAF);
    at = children.front();
  }
  *leaf = at;
  return 0;
}

// Relies on the layout made by makeBranchElement: the transition sequence is the last child, and
// the jump's condition is its first transition. A jump made bare by srv_SfcEleCreate gives
// RES_DB_INCONSISTENT until both exist.
uint64_t srv_TransitionIdOfJumpGet(uint16_t t, uint64_t jump, uint64_t* transition) {
  MORRIN_INJECT("srv_TransitionIdOfJumpGet", F_JUMP_TRANSITION);
  if (!transition) return fail(TMS_BAD_ARGUMENT, F_JUMP_TRANSITION);
  *transition = 0;
  if (kindOf(jump) != OK_JUMP) return fail(RES_WRONG_KIND, F_JUMP_TRANSITION);
  std::vector<std::uint64_t> branches, inner;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, jump, &branches)) return fail(e, F_JUMP_TRANSITION);
  if (branches.empty() || kindOf(branches.back()) != OK_T_SEQ) return fail(RES_DB_INCONSISTENT, F_JUMP_TRANSITION);
  if (std::uint32_t e = topologyOf(t, branches.back(), &inner)) return fail(e, F_JUMP_TRANSITION);
  if (inner.empty() || kindOf(inner.front()) != OK_TRANSITION) return fail(RES_DB_INCONSISTENT, F_JUMP_TRANSITION);
  *transition = inner.front();
  return 0;
}

// id is both input and output. Only a data block of kind 1 whose stored id still leads to an
// OK_SEQ is replaced by that sequence; every other existing object stays as it was, with success.
uint64_t srv_SSeqId2SeqId(uint16_t t, uint64_t* id) {
  MORRIN_INJECT("srv_SSeqId2SeqId", F_SSEQ);
  if (!id) return fail(TMS_BAD_ARGUMENT, F_SSEQ);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(*id, &k)) return fail(e, F_SSEQ);
  if (k == OK_NONE) return fail(RES_NOT_FOUND, F_SSEQ);
  if (k != OK_Y5_DB) return 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, *id, OK_Y5_DB, rec::y5_db::kSize, &r)) return fail(e, F_SSEQ);
  std::uint64_t sequence = rec::y5_db::seqId.get(r);
  if (rec::y5_db::dbKind.get(r) == 1 && sequence && kindOf(sequence) == OK_SEQ) *id = sequence;
  return 0;
}

// Empties the step and does not delete it: the object, its number and its place remain, and only
// attributes, texts and logic go. To remove a step from the tree, srv_TopoEleDeepDelete is the
// call.
uint64_t srv_StepDelete1(uint16_t t, uint64_t step) {
  MORRIN_INJECT("srv_StepDelete1", F_STEP_DELETE);
  if (kindOf(step) != OK_STEP) return fail(RES_WRONG_KIND, F_STEP_DELETE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_STEP_DELETE);
  if (std::uint32_t e = stepClear(n.t(), step)) return fail(e, F_STEP_DELETE);
  return fail(n.commit(), F_STEP_DELETE);
}

// Copies attributes and both texts, and with withLogic also the actions and conditions. Number and
// step kind of the destination are kept, since they belong to its place. Copied logic is added to
// what the destination already has below it.
uint64_t srv_StepCopy1(uint16_t t, uint64_t source, uint64_t destination, int32_t withLogic) {
  MORRIN_INJECT("srv_StepCopy1", F_STEP_COPY);
  if (kindOf(source) != OK_STEP || kindOf(destination) != OK_STEP) return fail(RES_WRONG_KIND, F_STEP_COPY);
  if (source == destination) return 0;
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_STEP_COPY);
  const void* from = nullptr;
  void* to = nullptr;
  if (std::uint32_t e = readRec(n.t(), source, OK_STEP, rec::step::kSize, &from)) return fail(e, F_STEP_COPY);
  // The source record is taken as a local copy, so opening the destination for writing cannot
  // affect the bytes copied from it.
  std::vector<std::uint8_t> s(static_cast<const std::uint8_t*>(from),
                              static_cast<const std::uint8_t*>(from) + rec::step::kSize);
  if (std::uint32_t e = writeRec(n.t(), destination, OK_STEP, rec::step::kSize, &to)) return fail(e, F_STEP_COPY);
  namespace st = rec::step;
  copyField(s.data(), to, st::textMarker);
  copyField(s.data(), to, st::minTime);
  // The length kept in the record and the variable text itself must match, so this field and the
  // kVarText copy below belong together. The same holds for textMarker and the step text.
  copyField(s.data(), to, st::varTextLen);
  copyField(s.data(), to, st::comment);
  copyField(s.data(), to, st::supervisionTime);
  copyField(s.data(), to, st::confirmation);
  copyField(s.data(), to, st::elementFlag);
  copyField(s.data(), to, st::elementText);
  copyField(s.data(), to, st::elementValue);
  if (std::uint32_t e = textCopy(n.t(), source, destination, rec::sfc_text::kVarText)) return fail(e, F_STEP_COPY);
  if (std::uint32_t e = textCopy(n.t(), source, destination, rec::sfc_text::kStepText)) return fail(e, F_STEP_COPY);
  if (withLogic)
    if (std::uint32_t e = copyLogic(n.t(), source, destination)) return fail(e, F_STEP_COPY);
  return fail(n.commit(), F_STEP_COPY);
}

// Like srv_StepDelete1 this only empties the object: the transition keeps its number and its
// place, so the alternation in the sequence is not disturbed.
uint64_t srv_TransitionDelete1(uint16_t t, uint64_t transition) {
  MORRIN_INJECT("srv_TransitionDelete1", F_TRANSITION_DELETE);
  if (kindOf(transition) != OK_TRANSITION) return fail(RES_WRONG_KIND, F_TRANSITION_DELETE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_TRANSITION_DELETE);
  if (std::uint32_t e = transitionClear(n.t(), transition)) return fail(e, F_TRANSITION_DELETE);
  return fail(n.commit(), F_TRANSITION_DELETE);
}

uint64_t srv_TransitionCopy1(uint16_t t, uint64_t source, uint64_t destination, int32_t withLogic) {
  MORRIN_INJECT("srv_TransitionCopy1", F_TRANSITION_COPY);
  if (kindOf(source) != OK_TRANSITION || kindOf(destination) != OK_TRANSITION)
    return fail(RES_WRONG_KIND, F_TRANSITION_COPY);
  if (source == destination) return 0;
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_TRANSITION_COPY);
  const void* from = nullptr;
  void* to = nullptr;
  if (std::uint32_t e = readRec(n.t(), source, OK_TRANSITION, rec::transition::kSize, &from))
    return fail(e, F_TRANSITION_COPY);
  std::vector<std::uint8_t> s(static_cast<const std::uint8_t*>(from),
                              static_cast<const std::uint8_t*>(from) + rec::transition::kSize);
  if (std::uint32_t e = writeRec(n.t(), destination, OK_TRANSITION, rec::transition::kSize, &to))
    return fail(e, F_TRANSITION_COPY);
  namespace x = rec::transition;
  copyField(s.data(), to, x::comment);
  copyField(s.data(), to, x::elementFlag);
  copyField(s.data(), to, x::elementText);
  copyField(s.data(), to, x::elementValue);
  if (withLogic) {
    // Counts the change on the destination's own counter; the source's value is not taken over.
    // Without withLogic the condition stays as it was, and so does the counter.
    x::conditionChanges.set(to, static_cast<std::uint16_t>(x::conditionChanges.get(to) + 1));
    if (std::uint32_t e = copyLogic(n.t(), source, destination)) return fail(e, F_TRANSITION_COPY);
  }
  return fail(n.commit(), F_TRANSITION_COPY);
}

// These filters judge one child at a time for a walk over a sequence's children. An object whose
// kind cannot be read is neither taken nor skipped: the error goes back inside the filter value.
// This one leaves the same topology children as topologyOf.
int32_t srv_FilterSeqTriggersAndActions(uint16_t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return TMS_FILTER_FAILED(e);
  return k == OK_SEQ_TRIGGER || k == OK_ACTION ? TMS_FILTER_SKIP : TMS_FILTER_TAKE;
}

int32_t srv_FilterActions(uint16_t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return TMS_FILTER_FAILED(e);
  return k == OK_ACTION ? TMS_FILTER_SKIP : TMS_FILTER_TAKE;
}

// Takes all three sequence kinds, so it fits both the children of a body and the branches of a
// branch element.
int32_t srv_SelectSeqs(uint16_t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return TMS_FILTER_FAILED(e);
  return sfcTreeSequenceKind(k) ? TMS_FILTER_TAKE : TMS_FILTER_SKIP;
}

int32_t srv_SelectActions(uint16_t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return TMS_FILTER_FAILED(e);
  return k == OK_ACTION ? TMS_FILTER_TAKE : TMS_FILTER_SKIP;
}

int32_t srv_SelectSeqTriggers(uint16_t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return TMS_FILTER_FAILED(e);
  return k == OK_SEQ_TRIGGER ? TMS_FILTER_TAKE : TMS_FILTER_SKIP;
}

uint64_t srv_StepTextGet(uint16_t t, uint64_t step, char* text, size_t size) {
  MORRIN_INJECT("srv_StepTextGet", F_STEP_TEXT_GET);
  if (!text || size == 0) return fail(TMS_BAD_ARGUMENT, F_STEP_TEXT_GET);
  // Ended before the kind is checked, so the caller finds an empty text even when the call fails.
  text[0] = '\0';
  if (kindOf(step) != OK_STEP) return fail(RES_NOT_STEP, F_STEP_TEXT_GET);
  std::string stored;
  if (std::uint32_t e = textRead(t, step, rec::sfc_text::kStepText, &stored)) return fail(e, F_STEP_TEXT_GET);
  // One byte is kept for the closing zero and a longer text is cut without an error: "ABCDEF" into
  // 5 bytes gives "ABCD".
  std::size_t n = std::min(stored.size(), size - 1);
  std::memcpy(text, stored.data(), n);
  text[n] = '\0';
  return 0;
}

uint64_t srv_StepTextUpdate(uint16_t t, uint64_t step, const char* text, size_t size) {
  MORRIN_INJECT("srv_StepTextUpdate", F_STEP_TEXT_UPDATE);
  if (!text) return fail(TMS_BAD_ARGUMENT, F_STEP_TEXT_UPDATE);
  if (kindOf(step) != OK_STEP) return fail(RES_NOT_STEP, F_STEP_TEXT_UPDATE);
  // The text ends at its zero or after size bytes, whichever comes first, so a full buffer without
  // a closing zero is accepted too.
  std::size_t n = strnlen(text, size);
  if (n > SRV_STEP_TEXT_MAX) return fail(RES_INVALID_VALUE, F_STEP_TEXT_UPDATE);
  Nested x(t);
  if (x.begun()) return fail(x.begun(), F_STEP_TEXT_UPDATE);
  if (std::uint32_t e = textRemove(x.t(), step, rec::sfc_text::kStepText)) return fail(e, F_STEP_TEXT_UPDATE);
  if (n)
    if (std::uint32_t e = textAdd(x.t(), step, rec::sfc_text::kStepText, text, static_cast<std::uint32_t>(n)))
      return fail(e, F_STEP_TEXT_UPDATE);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(x.t(), step, OK_STEP, rec::step::kSize, &r)) return fail(e, F_STEP_TEXT_UPDATE);
  // The marker follows the stored text: 1 when there is one, 0 after an empty update. It is
  // written in the same Nested, so text and marker change together.
  rec::step::textMarker.set(r, n ? 1 : 0);
  return fail(x.commit(), F_STEP_TEXT_UPDATE);
}

uint64_t srv_VarStringReset(uint16_t t, uint64_t object) {
  MORRIN_INJECT("srv_VarStringReset", F_VAR_RESET);
  std::uint16_t kind = kindOf(object);
  if (kind != OK_STEP && kind != OK_COMPARISON) return fail(RES_WRONG_KIND, F_VAR_RESET);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_VAR_RESET);
  // Both kinds are reset by setting an empty text. For a step this removes the stored text object
  // and sets the length in its record to 0.
  std::uint32_t e = kind == OK_STEP ? stepVarTextSet(n.t(), object, 0, "") : comparisonCommentSet(n.t(), object, 0, "");
  if (e) return fail(e, F_VAR_RESET);
  return fail(n.commit(), F_VAR_RESET);
}

// Calls visit for the elements that lie in actions, in conditions or in both, depending on the two
// flags. The starting object itself is not visited. An error from visit ends the walk and is
// returned unchanged, without the commit.
uint64_t srv_LEleSet(uint16_t t, uint64_t id, int32_t actions, int32_t conditions, SrvLEleVisit visit) {
  MORRIN_INJECT("srv_LEleSet", F_LELE_SET);
  if (!visit) return fail(TMS_BAD_ARGUMENT, F_LELE_SET);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(id, &kind)) return fail(e, F_LELE_SET);
  if (kind == OK_NONE) return fail(RES_NOT_FOUND, F_LELE_SET);
  if (kind == OK_CHART) {
    // A chart stands for its body.
    if (std::uint32_t e = bodyGet(t, id, &id)) return fail(e, F_LELE_SET);
    if (std::uint32_t e = kindGet(id, &kind)) return fail(e, F_LELE_SET);
  }
  if (!sfcTreeHolderKind(kind) && !sfcTreeSequenceKind(kind) && kind != OK_STEP && kind != OK_TRANSITION &&
      kind != OK_SEQ_TRIGGER)
    return fail(RES_WRONG_KIND, F_LELE_SET);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_LELE_SET);
  // Depth first over LK_ELEMENT; each entry knows whether it lies in an
  // action (1) or a condition (2).
  struct At {
    std::uint64_t id;
    int section;
  };
  std::vector<At> stack{{id, 0}};
  std::vector<std::uint64_t> children;
  while (!stack.empty()) {
    const At at = stack.back();
    stack.pop_back();
    if (std::uint32_t e = childrenGet(n.t(), LK_ELEMENT, at.id, &children)) return fail(e, F_LELE_SET);
    // The children are pushed in reverse, so the first child is on top of the stack and the visits
    // come in tree order, each parent before its children. They are pushed before visit sees the
    // parent, so elements that visit adds below it are not walked.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      std::uint16_t k = OK_NONE;
      if (std::uint32_t e = kindGet(*it, &k)) return fail(e, F_LELE_SET);
      int section = at.section;
      // The section is set once, at the action or condition itself, and inherited by everything
      // below. An action or condition met further down does not change it.
      if (section == 0 && k == OK_ACTION) section = 1;
      if (section == 0 && k == OK_CONDITION) section = 2;
      stack.push_back({*it, section});
    }
    if (at.id == id) continue;
    if ((at.section == 1 && actions) || (at.section == 2 && conditions)) {
      if (std::uint64_t w = visit(n.t(), at.id); eid(w)) return w;
    }
  }
  return fail(n.commit(), F_LELE_SET);
}

uint64_t srv_OsCommentReset(uint16_t t, uint64_t element) {
  MORRIN_INJECT("srv_OsCommentReset", F_SFC_TREE_OS_COMMENT);
  if (kindOf(element) != OK_COMPARISON) return 0;
  namespace cr = rec::comparison;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, element, OK_COMPARISON, cr::kSize, &r)) return fail(e, F_SFC_TREE_OS_COMMENT);
  // A comparison without length and without reference has nothing to reset, and the call ends
  // before a Nested is opened and a record written.
  if (cr::commentLen.get(r) == 0 && cr::commentRef.get(r) == 0) return 0;
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_SFC_TREE_OS_COMMENT);
  if (std::uint32_t e = comparisonCommentSet(n.t(), element, 0, "")) return fail(e, F_SFC_TREE_OS_COMMENT);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), element, OK_COMPARISON, cr::kSize, &w)) return fail(e, F_SFC_TREE_OS_COMMENT);
  cr::commentLen.set(w, 0);
  cr::commentRef.set(w, 0);
  return fail(n.commit(), F_SFC_TREE_OS_COMMENT);
}

namespace {
// Elements other than actions are passed over with success, so callers can apply this to mixed
// children. An unchanged value is not written. There is no Nested here: the write goes straight
// into the caller's transaction.
std::uint64_t relevanceSet(std::uint16_t t, std::uint64_t element, std::uint8_t value) {
  if (kindOf(element) != OK_ACTION) return 0;
  namespace ar = rec::action;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, element, OK_ACTION, ar::kSize, &r)) return fail(e, F_OS_RELEVANCE);
  if (ar::osRelevant.get(r) == value) return 0;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, element, OK_ACTION, ar::kSize, &w)) return fail(e, F_OS_RELEVANCE);
  ar::osRelevant.set(w, value);
  return 0;
}
}  // namespace

uint64_t srv_OsRelevanceFlagSet(uint16_t t, uint64_t element) {
  MORRIN_INJECT("srv_OsRelevanceFlagSet", F_OS_RELEVANCE);
  return relevanceSet(t, element, 1);
}

uint64_t srv_OsRelevanceFlagReset(uint16_t t, uint64_t element) {
  MORRIN_INJECT("srv_OsRelevanceFlagReset", F_OS_RELEVANCE);
  return relevanceSet(t, element, 0);
}

int32_t srv_SelectChartSfcs(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    if (kindOf(id) != OK_CHART) return false;
    const void* r = nullptr;
    // Only the part of the record up to the end of chartKind is asked for, so the read does not
    // depend on the fields behind it.
    if (std::uint32_t e = readRec(t, id, OK_CHART, rec::chart::chartKind.end(), &r)) {
      // A filter that answers true or false cannot carry an error itself, so the error is noted on
      // the side before the chart is turned down.
      noteFailure(e);
      return false;
    }
    return rec::chart::chartKind.get(r) == 2;
  });
}

// Swaps '|' and line breaks in place, in both directions at once: "a|b\nc" becomes "a\nb|c", and a
// second call restores the text. It stops at the closing zero or after size characters.
uint64_t srv_HelmoSeparatorChange(uint16_t t, char* text, size_t size) {
  MORRIN_INJECT("srv_HelmoSeparatorChange", F_SEPARATOR);
  (void)t;
  if (!text) return fail(TMS_BAD_ARGUMENT, F_SEPARATOR);
  for (std::size_t i = 0; i < size && text[i]; ++i) {
    if (text[i] == '|')
      text[i] = '\n';
    else if (text[i] == '\n')
      text[i] = '|';
  }
  return 0;
}

}  // extern "C"

namespace {
// Declared ahead because srv_SeqManagement calls it from an extern "C" block that comes before the
// definition.
std::uint32_t seqManagement(std::uint16_t t, std::uint64_t body, std::int32_t mode);
}  // namespace

extern "C" {

uint64_t srv_SeqManagement(uint16_t t, uint64_t sequence, int32_t mode) {
  MORRIN_INJECT("srv_SeqManagement", F_SEQ_MANAGEMENT);
  // Mode 0 settles numbers held twice and then sorts; mode 3 only sorts.
  if (mode != 0 && mode != 3) return fail(RES_INVALID_VALUE, F_SEQ_MANAGEMENT);
  if (kindOf(sequence) == OK_PROGRAM) {
    // A whole program: every SFC body of it.
    std::vector<std::uint64_t> bodies;
    std::uint8_t cursor[8] = {};
    for (std::int32_t m = MODE_FIRST;; m = MODE_NEXT) {
      std::uint64_t id = 0;
      std::uint32_t e = eid(tms_ObjectsGet(t, m, sequence, OK_SFC_BODY, cursor, &id));
      // Running out of bodies ends the loop, so a program without any SFC body succeeds without a
      // change. The ids are collected before the first change, which keeps the cursor walk apart
      // from the writing.
      if (e == RES_NO_ITEM) break;
      if (e) return fail(e, F_SEQ_MANAGEMENT);
      bodies.push_back(id);
    }
    // One outer Nested spans all bodies, while seqManagement opens its own for each. An error in a
    // later body returns before the outer commit.
    Nested n(t);
    if (n.begun()) return fail(n.begun(), F_SEQ_MANAGEMENT);
    for (std::uint64_t body : bodies)
      if (std::uint32_t e = seqManagement(n.t(), body, mode)) return fail(e, F_SEQ_MANAGEMENT);
    return fail(n.commit(), F_SEQ_MANAGEMENT);
  }
  if (kindOf(sequence) != OK_SEQ) return fail(RES_NOT_SEQ, F_SEQ_MANAGEMENT);
  // A single sequence only names the body: all sequences of that body are put in order, not just
  // the one given.
  std::uint64_t body = 0;
  if (std::uint32_t e = parentGet(t, LK_ELEMENT, sequence, &body)) return fail(e, F_SEQ_MANAGEMENT);
  if (!body) return fail(RES_DB_INCONSISTENT, F_SEQ_MANAGEMENT);
  return fail(seqManagement(t, body, mode), F_SEQ_MANAGEMENT);
}

}  // extern "C"

namespace {

// The sequence management of one SFC body: 0 or an error id.
std::uint32_t seqManagement(std::uint16_t t, std::uint64_t body, std::int32_t mode) {
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, body, &children)) return e;
  struct Entry {
    std::uint64_t id;
    std::uint8_t priority;
  };
  std::vector<Entry> sequences;
  for (std::uint64_t c : children) {
    if (kindOf(c) != OK_SEQ) continue;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, c, OK_SEQ, rec::seq::kSize, &r)) return e;
    sequences.push_back({c, rec::seq::priority.get(r)});
  }
  // Lower priority values come first. The sort is stable, so sequences of equal priority keep
  // their present order: priorities 2, 1, 2 for A, B, C give B, A, C.
  std::stable_sort(sequences.begin(), sequences.end(),
                   [](const Entry& a, const Entry& b) { return a.priority < b.priority; });
  Nested n(t);
  if (n.begun()) return n.begun();
  if (mode == 0) {
    // After sequences came or went: a number held twice goes to the later one
    // as one above the highest.
    std::vector<bool> used(256, false);
    std::vector<std::uint64_t> twice;
    std::uint8_t highest = 0;
    // Goes through the children in their order before sorting, so the later one is decided by the
    // present place in the body and not by priority. The highest number must be known in full
    // before any new one is given out.
    for (std::uint64_t c : children) {
      if (kindOf(c) != OK_SEQ) continue;
      const void* r = nullptr;
      if (std::uint32_t e = readRec(n.t(), c, OK_SEQ, rec::seq::kSize, &r)) return e;
      std::uint8_t number = rec::seq::number.get(r);
      highest = std::max(highest, number);
      if (used[number]) twice.push_back(c);
      used[number] = true;
    }
    // Each duplicate gets the next number above the highest: 1, 2, 2, 3 becomes 1, 2, 4, 3. At 255
    // the 8-bit number cannot grow further and the call fails.
    for (std::uint64_t c : twice) {
      if (highest == 255) return RES_INVALID_VALUE;
      void* w = nullptr;
      if (std::uint32_t e = writeRec(n.t(), c, OK_SEQ, rec::seq::kSize, &w)) return e;
      rec::seq::number.set(w, ++highest);
    }
  }
  std::uint64_t after = body;  // the first goes first
  // Every sequence is unlinked and linked again behind the one before it, the first directly at
  // the start of the body. Other children of the body keep their order and end up behind the
  // sequences.
  for (const Entry& s : sequences) {
    std::uint64_t old = 0;
    if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_ELEMENT, s.id, &old))) return e;
    if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_ELEMENT, s.id, after, body, 0))) return e;
    after = s.id;
  }
  return n.commit();
}

}  // namespace

extern "C" {

// The text lives in a static string, so the returned pointer holds only until the next call. It is
// cleared first, which makes the result an empty text and not the previous log when no transaction
// can be opened.
const char* morrin_ctl_SimMappings(std::uint64_t object) {
  static std::string log;
  log.clear();
  std::uint16_t t = 0;
  if (eid(tms_TransactionBegin(0xFFFF, TM_READ_LIGHT, &t))) return log.c_str();
  log = sfcSimMappingLog(t, object);
  // The transaction was only read from, so it is ended without a commit. The log is already copied
  // into the static string and does not need it any more.
  tms_TransactionAbort(t);
  return log.c_str();
}

}  // extern "C"

}  // namespace talvex::morrin
