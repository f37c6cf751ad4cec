// SFC topology editing: inserting pairs of elements, enclosing a run of
// elements in a new loop, branch or jump, deleting a run of elements or
// branches, replacing a run by empty elements, and giving one step or
// transition the content of another; every edit keeps steps and transitions
// alternating.
#include <talvex/sfc.h>

#include <cstring>

#include <morrin.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <quassel.h>
#include <records/step.h>

#include "gl_error.h"
#include "sfc_common.h"

namespace talvex::sfc::topology_edit {
namespace {

// Edits the chain of elements in a sequence so that step-like kinds (step, loop, simultaneous
// sequence, jump) keep alternating with transition-like ones (transition, selection sequence). A
// position names the element before the edit, or the sequence itself for its beginning;
// elementAfter and create share this convention. The exports that edit a run convert the ids,
// stamp the container and then change links, reporting an anchor and the number of elements they
// made. Loops that remove or move elements look up the next one afresh after each change, since a
// cursor could point at an element that is gone. sfc_TopoEleReplace2 works on two single objects
// and needs no position.
constexpr std::int32_t kInsert = 0x700D2;
constexpr std::int32_t kEnclose = 0x700D3;
constexpr std::int32_t kDelete = 0x700D4;
constexpr std::int32_t kReplace = 0x700D5;
constexpr std::int32_t kReplace2 = 0x700D6;
constexpr std::int32_t kRangeCheck = 0x704B0;

// What must follow a position: a step-like element, a transition-like one, or
// nothing the rule knows (the position is of another kind).
enum class Next { Step, Transition, Unknown };
// With isSequence set, the position is the head of the chain, so the kind of sequence decides what
// comes first: a step-like element in OK_S_SEQ and OK_SEQ, a transition-like one in OK_T_SEQ.
// Otherwise the answer is the opposite class of the position. After a loop, for example, a
// transition-like element must follow.
Next nextAfter(std::uint16_t positionKind, bool isSequence) {
  if (isSequence) {
    if (positionKind == OK_S_SEQ || positionKind == OK_SEQ) return Next::Step;
    if (positionKind == OK_T_SEQ) return Next::Transition;
    return Next::Unknown;
  }
  if (positionKind == OK_TRANSITION || positionKind == OK_SELECTION_SEQ) return Next::Step;
  if (positionKind == OK_STEP || positionKind == OK_LOOP || positionKind == OK_SIMULTANOUS_SEQ ||
      positionKind == OK_JUMP)
    return Next::Transition;
  return Next::Unknown;
}

// Works on the kind codes of the interface (STEP, LOOP), not on the OK_ kinds that kindOf returns
// and stepLike takes. The two must not be mixed.
bool stepLikeCode(std::int32_t code) { return code == STEP || code == LOOP || code == SIMULTANOUS_SEQ || code == JUMP; }

// The position check: the position is the sequence itself or an element
// directly in it. Recorded under its own function id in the caller's
// transaction.
std::uint64_t rangeCheck(std::uint16_t t, std::uint64_t sequence, std::uint64_t position) {
  Call c(kRangeCheck, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint16_t sk = kindOf(sequence), pk = kindOf(position);
  // Uses the locations at to at + 2 for a missing parent, a failed lookup and a different parent.
  // With at = 3 these are 3, 4 and 5, so the next free location is 6. With missingIsInvalid false,
  // a missing parent is passed on as the store's failure at at + 1.
  auto inSequence = [&](bool missingIsInvalid, std::uint16_t at) -> std::uint64_t {
    std::uint64_t parent = 0;
    std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_ELEMENT, position, &parent);
    if (errorId(r) == TMS_NO_PARENT && missingIsInvalid) return c.fail(RES_INVALID_VALUE, at);
    if (failed(r)) return c.callee(r, at + 1);
    // Only the direct parent counts. A step inside a branch of a loop is refused when the sequence
    // given is the one holding the loop.
    if (parent != sequence) return c.fail(RES_INVALID_VALUE, at + 2);
    return c.ok();
  };
  if (sk == OK_S_SEQ || sk == OK_SEQ) {
    if (pk == OK_S_SEQ || pk == OK_SEQ) return position == sequence ? c.ok() : c.fail(RES_INVALID_VALUE, 2);
    // Actions and sequence triggers are accepted here but not below for OK_T_SEQ. They pass this
    // check, yet nextAfter has no rule for them, so inserting or enclosing after one is refused
    // later.
    if (isAnyOf(pk, {OK_SIMULTANOUS_SEQ, OK_SELECTION_SEQ, OK_LOOP, OK_ACTION, OK_TRANSITION, OK_STEP, OK_JUMP,
                     OK_SEQ_TRIGGER}))
      return inSequence(true, 3);
    return c.fail(RES_WRONG_POSITION_KIND, 6);
  }
  if (sk == OK_T_SEQ) {
    if (pk == OK_T_SEQ) return position == sequence ? c.ok() : c.fail(RES_INVALID_VALUE, 7);
    if (isAnyOf(pk, {OK_SIMULTANOUS_SEQ, OK_SELECTION_SEQ, OK_LOOP, OK_TRANSITION, OK_STEP, OK_JUMP}))
      return inSequence(false, 8);
    return c.fail(RES_WRONG_POSITION_KIND, 11);
  }
  // Tells an SFC object that cannot serve as a sequence from an object of a foreign kind.
  // checkRange looks for the first of these answers and reports it as the export's own.
  if (isAnyOf(sk, {OK_SIMULTANOUS_SEQ, OK_SELECTION_SEQ, OK_LOOP, OK_BLOCK_TYPE, OK_TRANSITION, OK_SFC_BODY, OK_STEP,
                   OK_JUMP}))
    return c.fail(RES_WRONG_SFC_ELEMENT, 12);
  return c.fail(RES_WRONG_CONTAINER, 13);
}

// Runs the position check for an export: its wrong-element answer under the
// export's own id, any other failure as the callee's.
std::uint64_t checkRange(Call& c, std::uint64_t sequence, std::uint64_t position, std::uint16_t at) {
  std::uint64_t r = rangeCheck(c.t(), sequence, position);
  if (errorId(r) == RES_WRONG_SFC_ELEMENT) return c.fail(RES_WRONG_SFC_ELEMENT, at);
  if (failed(r)) return c.callee(r, at);
  return 0;
}

// Converts the ids an edit is given (srv_SSeqId2SeqId).
std::uint64_t convert(Call& c, std::uint64_t* a, std::uint64_t* b) {
  // Both ids are converted in place and must be converted before any kind test or comparison.
  // Otherwise position == sequence could fail for two forms of the same sequence.
  if (std::uint64_t r = srv_SSeqId2SeqId(c.t(), a); failed(r)) return c.callee(r, 200);
  if (std::uint64_t r = srv_SSeqId2SeqId(c.t(), b); failed(r)) return c.callee(r, 200);
  return 0;
}

// The topology element after a position of a sequence (the sequence itself:
// its first): 0 with the id, 0 with id 0 when none follows, or the store's word.
std::uint64_t elementAfter(std::uint16_t t, std::uint64_t sequence, std::uint64_t position, std::uint64_t* element) {
  *element = 0;
  std::uint8_t iterator[16] = {};
  // The iterator is placed on the position, or on 0 for the head of the sequence, so that the
  // MODE_NEXT read below returns the neighbour behind it. It is built anew on each call, which
  // lets callers change the chain in between.
  if (std::uint64_t r =
          tms_PcLinkIteratorSet(t, LK_ELEMENT, position == sequence ? 0 : position, sequence, iterator);
      failed(r))
    return r;
  // The filter keeps triggers and actions from being counted as elements of a run. The raw word is
  // returned on failure, and the caller adds its own location.
  std::uint64_t r =
      tms_PcLinkNextWithFilter(t, MODE_NEXT, LK_ELEMENT, sequence, srv_FilterSeqTriggersAndActions, iterator, element);
  std::uint32_t e = errorId(r);
  if (e == TMS_LINK_NONE) {
    *element = 0;
    return 0;
  }
  return e == TMS_LINK_CHILD || e == TMS_LINK_LAST ? 0 : r;
}

// Creates one element of a kind (SfcTopoEleKind) after an element of a
// sequence (the sequence itself: at its beginning).
std::uint64_t create(std::uint16_t t, std::int32_t code, std::uint16_t branches, std::uint64_t sequence,
                     std::uint64_t after, std::uint64_t* id) {
  // The create calls take 0 for the beginning, while the callers here pass the sequence itself.
  std::uint64_t follow = after == sequence ? 0 : after;
  switch (code) {
    case STEP: return srv_StepCreate(t, sequence, follow, id);
    case TRANSITION: return srv_TransitionCreate(t, sequence, follow, id);
    case LOOP: return srv_LoopCreate(t, sequence, follow, branches, id);
    case SIMULTANOUS_SEQ: return srv_SimSeqCreate(t, sequence, follow, branches, id);
    case SELECTION_SEQ: return srv_SelSeqCreate(t, sequence, follow, branches, id);
    // Every code not listed above ends up as a jump, so a code from outside must be checked before
    // it gets here. sfc_TopoEleInsert does this with pairs_ok and sfc_TopoEleEnclose with its
    // range test; the other callers pass STEP or TRANSITION.
    default: return srv_JumpCreate(t, sequence, follow, id);
  }
}

// The step kind of a step record (read after tms_ObjectRead).
std::uint64_t stepKindOf(Call& c, std::uint64_t step, std::uint8_t* kind, std::uint16_t at) {
  const void* r = nullptr;
  if (std::uint64_t w = tms_ObjectRead(c.t(), step, &r); failed(w)) return c.callee(w, at);
  // The size is confirmed before the kind field is read, since the id alone does not prove that
  // the record holds it.
  if (!recordHolds(step, rec::step::kSize)) return c.fail(RES_DB_INCONSISTENT, at);
  *kind = rec::step::stepKind.get(r);
  return 0;
}

// Whether a sequence is a top-level one (its parent an SFC body or type).
std::uint64_t topLevel(Call& c, std::uint64_t sequence, bool* top, bool missingIsInconsistent, std::uint16_t at) {
  *top = false;
  std::uint64_t parent = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_ELEMENT, sequence, &parent);
  // A missing parent is judged by the caller's flag: sfc_TopoEleInsert accepts it as not
  // top-level, while sfc_TopoEleEnclose reports inconsistent data.
  if (errorId(r) == TMS_NO_PARENT) return missingIsInconsistent ? c.fail(RES_DB_INCONSISTENT, at) : 0;
  if (failed(r)) return c.callee(r, at + 1);
  *top = isAnyOf(kindOf(parent), {OK_SFC_BODY, OK_BLOCK_TYPE});
  return 0;
}

// Clears *count even when the anchor is missing, so a refused edit reports no new elements.
bool checkOutputs(TvObjectId* anchor, int16_t* count) {
  if (count) *count = 0;
  return anchor && count;
}

}  // namespace

extern "C" {

TALVEX_API TvResult sfc_TopoEleInsert(TvObjectId sequence, TvObjectId position, int32_t firstKind,
                                      int16_t firstBranches, int32_t secondKind, int16_t secondBranches,
                                      TvObjectId* anchor, int16_t* count, uint16_t pairs, TvTransaction t) {
  Call c(kInsert, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!checkOutputs(anchor, count)) return c.fail(RES_INVALID_VALUE, 2);
  if (std::uint64_t r = convert(c, &sequence, &position); failed(r)) return r;
  if (std::uint64_t r = checkRange(c, sequence, position, 3); failed(r)) return r;
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), sequence, 1, 0); failed(r)) return c.callee(r, 4);

  // Nothing after the end step, nothing before the start step.
  std::uint16_t pk = kindOf(position);
  if (pk == OK_STEP) {
    // Step kind 1 marks the end step, which has to stay last.
    std::uint8_t stepKind = 0;
    if (std::uint64_t r = stepKindOf(c, position, &stepKind, 5); failed(r)) return r;
    if (stepKind == 1) return c.fail(RES_POSITION_NOT_ALLOWED, 6);
  }
  if (pk == OK_S_SEQ || pk == OK_SEQ) {
    // checkRange accepts a sequence as position only if it is the edited sequence itself, so this
    // is an insertion at the head. It is refused for a top-level sequence, but allowed for one
    // inside a branch.
    bool top = false;
    if (std::uint64_t r = topLevel(c, position, &top, false, 7); failed(r)) return r;
    if (top) return c.fail(RES_POSITION_NOT_ALLOWED, 9);
  }

  // The pair must alternate.
  auto pairs_ok = [](std::int32_t a, std::int32_t b) {
    // Accepts one step-like and one transition-like code in either order, and refuses unknown
    // codes. STEP with SELECTION_SEQ passes, while STEP with LOOP fails.
    switch (a) {
      case STEP:
      case LOOP:
      case SIMULTANOUS_SEQ:
      case JUMP: return b == TRANSITION || b == SELECTION_SEQ;
      case TRANSITION:
      case SELECTION_SEQ: return b == STEP || b == LOOP || b == SIMULTANOUS_SEQ || b == JUMP;
      default: return false;
    }
  };
  if (!pairs_ok(firstKind, secondKind)) return c.fail(RES_INVALID_VALUE, 10);
  Next next = nextAfter(pk, position == sequence);
  if (next == Next::Unknown) return c.fail(RES_INVALID_VALUE, 11);
  if (pairs == 0) return c.fail(RES_INVALID_VALUE, 12);
  auto branched = [](std::int32_t k) { return k == LOOP || k == SIMULTANOUS_SEQ || k == SELECTION_SEQ; };
  // Branch counts are signed here but are cast to uint16_t for create, where -1 would turn into
  // 65535. Kinds without branches ignore their count, so it is not checked for them.
  if ((branched(firstKind) && firstBranches <= 0) || (branched(secondKind) && secondBranches <= 0))
    return c.fail(RES_INVALID_VALUE, 13);

  // The kind that fits after the position goes first.
  std::int32_t a = firstKind, b = secondKind;
  std::int16_t ab = firstBranches, bb = secondBranches;
  // The caller may name the pair in either order. After a transition a step-like element is due,
  // so the pair TRANSITION, STEP is swapped to STEP, TRANSITION. The branch counts must be swapped
  // along with their kinds.
  if (stepLikeCode(a) != (next == Next::Step)) {
    std::swap(a, b);
    std::swap(ab, bb);
  }
  *anchor = position;
  std::uint64_t current = position;
  // Each new element becomes the position for the next. Two pairs of TRANSITION and STEP after a
  // step give transition, step, transition, step, and a count of 4. Because the pair starts with
  // the kind due and ends with the opposite one, the old successor still fits behind it.
  for (std::uint16_t i = 0; i < pairs; ++i) {
    std::uint64_t made = 0;
    if (std::uint64_t r = create(c.t(), a, static_cast<std::uint16_t>(ab), sequence, current, &made); failed(r))
      return c.callee(r, 20);
    current = made;
    if (std::uint64_t r = create(c.t(), b, static_cast<std::uint16_t>(bb), sequence, current, &made); failed(r))
      return c.callee(r, 21);
    current = made;
  }
  *count = static_cast<std::int16_t>(2 * pairs);
  return c.ok();
}

TALVEX_API TvResult sfc_TopoEleEnclose(TvObjectId sequence, TvObjectId position, int32_t kind, TvObjectId* anchor,
                                       int16_t* count, uint16_t elements, TvTransaction t) {
  Call c(kEnclose, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!checkOutputs(anchor, count)) return c.fail(RES_INVALID_VALUE, 2);
  if (std::uint64_t r = convert(c, &sequence, &position); failed(r)) return r;
  if (std::uint64_t r = checkRange(c, sequence, position, 3); failed(r)) return r;
  std::uint16_t sk = kindOf(sequence);
  if (!isAnyOf(sk, {OK_S_SEQ, OK_T_SEQ, OK_SEQ})) return c.fail(RES_WRONG_SFC_ELEMENT, 4);
  // The test relies on the numeric order of the kind codes, with LOOP as the lowest accepted value
  // and JUMP as the highest. A new code placed between them would be let through to create.
  if (kind < LOOP || kind > JUMP) return c.fail(RES_INVALID_VALUE, 5);
  // A jump can enclose exactly one element, while the other kinds take a run of any length above
  // zero.
  if (elements == 0 || (kind == JUMP && elements != 1)) return c.fail(RES_INVALID_VALUE, 6);
  // The run to enclose starts right after the position, so at the head of a top-level sequence it
  // would take in the first element. Here a sequence without a parent counts as inconsistent data.
  if (position == sequence && (sk == OK_S_SEQ || sk == OK_SEQ)) {
    bool top = false;
    if (std::uint64_t r = topLevel(c, sequence, &top, true, 7); failed(r)) return r;
    if (top) return c.fail(RES_POSITION_NOT_ALLOWED, 9);
  }
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), sequence, 1, 0); failed(r)) return c.callee(r, 10);
  *anchor = position;
  std::uint64_t current = position;
  std::int16_t made = 0;

  // A leading element where the new one could not follow the position.
  Next next = nextAfter(kindOf(position), position == sequence);
  std::int32_t leading = -1;
  // Take S1 T1 S2 T2 with position S1, kind LOOP and two elements. A loop is step-like and cannot
  // follow S1, so a new transition goes in first. The result is S1, new transition, loop holding
  // T1 and S2, then T2. A selection sequence is transition-like and fits directly.
  if (next == Next::Transition) {
    if (kind == JUMP) return c.fail(RES_INVALID_VALUE, 11);
    if (kind == LOOP || kind == SIMULTANOUS_SEQ) leading = TRANSITION;
  } else if (next == Next::Step) {
    if (kind == SELECTION_SEQ) leading = STEP;
  } else {
    return c.fail(RES_INVALID_VALUE, 12);
  }
  if (leading >= 0) {
    std::uint64_t id = 0;
    if (std::uint64_t r = create(c.t(), leading, 0, sequence, current, &id); failed(r)) return c.callee(r, 13);
    current = id;
    *count = ++made;
  }

  std::uint64_t element = 0;
  // A loop is created with one branch, and a simultaneous or selection sequence with two. create
  // does not use the number for a jump.
  std::uint16_t branches = kind == LOOP ? 1 : 2;
  if (std::uint64_t r = create(c.t(), kind, branches, sequence, current, &element); failed(r)) return c.callee(r, 14);
  *count = ++made;

  // Its first branch is emptied and takes the enclosed elements.
  std::uint8_t cursor[8] = {};
  std::uint64_t branch = 0;
  std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_ELEMENT, element, cursor, &branch);
  if (isAnyOf(errorId(r), {TMS_LINK_NONE, TMS_LINK_LAST})) return c.fail(RES_INVALID_VALUE, 15);
  if (failed(r)) return c.callee(r, 16);
  std::uint8_t inner[8] = {};
  std::uint64_t child = 0;
  r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_ELEMENT, branch, inner, &child);
  if (errorId(r) == TMS_LINK_NONE) return c.fail(RES_INVALID_VALUE, 17);
  // TMS_LINK_LAST also delivers a child, so it must not be handled as a failure. Only
  // TMS_LINK_NONE means there is nothing to work on.
  if (failed(r) && errorId(r) != TMS_LINK_LAST) return c.callee(r, 18);
  // Removes the first child again and again until none is left. The cursor starts from zero on
  // every round because the child it would continue from has just been deleted.
  for (;;) {
    if (std::uint64_t w = srv_TopoEleDeepDelete(c.t(), child); failed(w)) return c.callee(w, 19);
    std::uint8_t again[8] = {};
    r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_ELEMENT, branch, again, &child);
    if (errorId(r) == TMS_LINK_NONE) break;
    if (failed(r) && errorId(r) != TMS_LINK_LAST) return c.callee(r, 18);
  }
  std::uint64_t follow = branch, last = 0;  // the branch itself: first
  for (std::uint16_t i = 0; i < elements; ++i) {
    std::uint64_t moved = 0;
    // The lookup always starts at the new element. Once a neighbour is unlinked, the next one
    // takes its place, so the same call finds it. If fewer elements exist than were asked for,
    // this shows only here, after the earlier ones have been moved.
    if (std::uint64_t w = elementAfter(c.t(), sequence, element, &moved); failed(w)) return c.callee(w, 20);
    if (!moved) return c.fail(RES_TOO_FEW_ELEMENTS, 21);
    std::uint64_t old = 0;
    // The element is taken out of the sequence before it is linked under the branch, because both
    // use the same kind of link. Inserting behind follow keeps the order: A becomes the first in
    // the branch, then B goes behind A.
    if (std::uint64_t w = tms_PcLinkDelete(c.t(), LK_ELEMENT, moved, &old); failed(w)) return c.callee(w, 22);
    if (std::uint64_t w = tms_PcLinkInsert(c.t(), LK_ELEMENT, moved, follow, branch, 0); failed(w))
      return c.callee(w, 23);
    follow = last = moved;
  }

  // A closing element where the next element could not follow the new one.
  std::uint16_t lk = kindOf(last);
  std::int32_t closing = -1;
  if (stepLike(lk)) {
    // If the run ended with a step-like element, a transition-like one comes next in the sequence,
    // and that cannot follow a selection sequence. A plain step is put between them. The branch
    // below does the same with a transition after a loop or simultaneous sequence.
    if (kind == SELECTION_SEQ) closing = STEP;
  } else if (transitionLike(lk)) {
    if (kind == JUMP) return c.fail(RES_INVALID_VALUE, 24);
    if (kind == LOOP || kind == SIMULTANOUS_SEQ) closing = TRANSITION;
  } else {
    return c.fail(RES_INVALID_VALUE, 25);
  }
  if (closing >= 0) {
    std::uint64_t id = 0;
    // Created behind the new element itself, not behind the last one moved, which now belongs to
    // the branch.
    if (std::uint64_t w = create(c.t(), closing, 0, sequence, element, &id); failed(w)) return c.callee(w, 26);
    *count = ++made;
  }
  // Runs last, when the branch already holds its final elements.
  if (std::uint64_t w = srv_SeqMend(c.t(), branch); failed(w)) return c.callee(w, 27);
  return c.ok();
}

TALVEX_API TvResult sfc_TopoEleDelete(TvObjectId container, TvObjectId position, TvObjectId* anchor, int16_t* count,
                                      uint16_t elements, TvTransaction t) {
  Call c(kDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!checkOutputs(anchor, count)) return c.fail(RES_INVALID_VALUE, 2);
  if (std::uint64_t r = convert(c, &container, &position); failed(r)) return r;
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), container, 1, 0); failed(r)) return c.callee(r, 3);
  if (elements == 0) return c.fail(RES_INVALID_VALUE, 4);

  std::uint16_t ck = kindOf(container), pk = kindOf(position);
  bool fits = false;
  // Decides by kinds alone which container a position may be given with. The container may be a
  // branch element here, which checkRange would refuse. An OK_T_SEQ position fits a selection
  // sequence but not a loop, so that pair gives RES_WRONG_SFC_ELEMENT.
  switch (pk) {
    case OK_S_SEQ:
    case OK_SEQ: fits = isAnyOf(ck, {OK_S_SEQ, OK_SEQ, OK_SIMULTANOUS_SEQ, OK_LOOP, OK_JUMP}); break;
    case OK_T_SEQ: fits = isAnyOf(ck, {OK_T_SEQ, OK_SELECTION_SEQ}); break;
    case OK_TRANSITION:
    case OK_STEP:
    case OK_LOOP:
    case OK_JUMP: fits = isAnyOf(ck, {OK_S_SEQ, OK_T_SEQ, OK_SEQ}); break;
    case OK_SIMULTANOUS_SEQ: fits = isAnyOf(ck, {OK_S_SEQ, OK_T_SEQ, OK_SEQ, OK_SIMULTANOUS_SEQ}); break;
    case OK_SELECTION_SEQ: fits = isAnyOf(ck, {OK_S_SEQ, OK_T_SEQ, OK_SEQ, OK_SELECTION_SEQ}); break;
    default: return c.fail(RES_WRONG_POSITION_KIND, 5);
  }
  if (!fits) return c.fail(RES_WRONG_SFC_ELEMENT, 6);
  *anchor = position;
  if (!isAnyOf(ck, {OK_S_SEQ, OK_T_SEQ, OK_SIMULTANOUS_SEQ, OK_SELECTION_SEQ, OK_LOOP, OK_JUMP, OK_SEQ}))
    return c.fail(RES_INVALID_VALUE, 7);

  std::int16_t made = 0;
  // The position stays fixed for the whole run: each deletion brings the next element directly
  // behind it.
  for (std::uint16_t pass = 0; pass < elements; ++pass) {
    std::uint64_t element = 0;
    if (std::uint64_t r = elementAfter(c.t(), container, position, &element); failed(r)) return c.callee(r, 10);
    if (!element) return c.fail(RES_TOO_FEW_ELEMENTS, 11);
    const void* rec = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), element, &rec); failed(r)) return c.callee(r, 12);
    std::uint16_t ek = kindOf(element);
    // Steps of kind 0 and 1 must remain in the chart, so the run stops with an error when it
    // reaches one.
    if (ek == OK_STEP) {
      std::uint8_t stepKind = 0;
      if (std::uint64_t r = stepKindOf(c, element, &stepKind, 12); failed(r)) return r;
      if (stepKind == 0 || stepKind == 1) return c.fail(RES_NOT_DELETABLE, 13);
    }
    // A jump may hold a protected step inside. The first leaf is therefore examined before the
    // jump is deleted, and a step of kind 0 there prevents the deletion.
    if (pass == 0 && ek == OK_JUMP) {
      std::uint64_t leaf = 0;
      if (std::uint64_t r = srv_FirstLeafOfTopoEleGet(c.t(), element, &leaf); failed(r)) return c.callee(r, 14);
      if (kindOf(leaf) == OK_STEP) {
        std::uint8_t stepKind = 2;
        if (std::uint64_t r = stepKindOf(c, leaf, &stepKind, 15); failed(r)) return r;
        if (stepKind == 0) return c.fail(RES_NOT_DELETABLE, 16);
      }
    }
    if (!isAnyOf(ek, {OK_S_SEQ, OK_T_SEQ, OK_SIMULTANOUS_SEQ, OK_SELECTION_SEQ, OK_LOOP, OK_TRANSITION, OK_STEP,
                      OK_JUMP}))
      return c.fail(RES_DB_INCONSISTENT, 17);
    // The element's kind was stored in ek beforehand, because it is still needed afterwards to
    // choose the filler.
    if (std::uint64_t r = srv_TopoEleDeepDelete(c.t(), element); failed(r)) return c.callee(r, 18);
    // An odd run leaves a gap in the alternation: a plain element fills it.
    if (pass + 1 == elements && elements % 2 == 1 && ek != OK_S_SEQ && ek != OK_T_SEQ) {
      // In S1 T1 S2 T2 S3, deleting three elements after S1 removes T1, S2 and T2 and leaves two
      // steps side by side. The last one removed was a transition, so a new transition goes in
      // between and the count is 1. An even run needs no filler: deleting T1 and S2 leaves S1 T2.
      std::uint64_t id = 0;
      if (std::uint64_t r = create(c.t(), stepLike(ek) ? STEP : TRANSITION, 0, container, position, &id); failed(r))
        return c.callee(r, 19);
      *count = ++made;
    }
  }

  if (isAnyOf(ck, {OK_SIMULTANOUS_SEQ, OK_SELECTION_SEQ, OK_LOOP, OK_JUMP})) {
    std::uint8_t cursor[8] = {};
    std::uint64_t child = 0;
    // A single read tells how many branches are left: TMS_LINK_CHILD means at least two,
    // TMS_LINK_LAST exactly one and TMS_LINK_NONE none.
    std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_ELEMENT, container, cursor, &child);
    std::uint32_t e = errorId(r);
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST && e != TMS_LINK_NONE) return c.callee(r, 20);
    if (e == TMS_LINK_CHILD) return c.ok();  // two branches or more remain
    if (e == TMS_LINK_NONE) *count = ++made;
    // With one branch or none left the branch element is dissolved.
    std::uint64_t parent = 0;
    // The parent and the preceding sibling are fetched before the container is dissolved, since
    // they are found through its links.
    r = tms_PcLinkParentGet(c.t(), LK_ELEMENT, container, &parent);
    if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_INVALID_VALUE, 21);
    if (failed(r)) return c.callee(r, 22);
    std::uint64_t before = 0;
    // The anchor must be an object that outlives the edit. This is the element before the
    // container, or the parent sequence if the container came first.
    r = tmsPrevSibling(c.t(), LK_ELEMENT, container, &before);
    if (errorId(r) == TMS_LINK_NONE)
      before = parent;
    else if (failed(r))
      return c.callee(r, 23);
    *anchor = before;
    if (std::uint64_t w = srv_TopoEleDisclose(c.t(), container); failed(w)) return c.callee(w, 24);
  }
  return c.ok();
}

TALVEX_API TvResult sfc_TopoEleReplace(TvObjectId sequence, TvObjectId position, TvObjectId* anchor, int16_t* count,
                                       uint16_t elements, TvTransaction t) {
  Call c(kReplace, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!checkOutputs(anchor, count)) return c.fail(RES_INVALID_VALUE, 2);
  if (std::uint64_t r = convert(c, &sequence, &position); failed(r)) return r;
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), sequence, 1, 0); failed(r)) return c.callee(r, 3);
  if (elements == 0) return c.fail(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = checkRange(c, sequence, position, 5); failed(r)) return r;
  *anchor = position;
  if (!isAnyOf(kindOf(sequence), {OK_S_SEQ, OK_T_SEQ, OK_SEQ})) return c.fail(RES_INVALID_VALUE, 6);

  // Carries the step kind from a deleted step to its replacement, so a step of kind 0 is followed
  // by a new one of kind 0. The value 2 is used where there is no kind to preserve.
  std::uint8_t remembered = 2;
  std::uint64_t current = position;
  for (std::uint16_t pass = 0; pass < elements; ++pass) {
    std::uint64_t element = 0;
    // The search starts at the element made in the previous pass. Starting at the original
    // position, as sfc_TopoEleDelete does, would find the new element again.
    if (std::uint64_t r = elementAfter(c.t(), sequence, current, &element); failed(r)) return c.callee(r, 10);
    if (!element) return c.fail(RES_TOO_FEW_ELEMENTS, 11);
    const void* rec = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), element, &rec); failed(r)) return c.callee(r, 12);
    std::uint16_t ek = kindOf(element);
    // These are branches of a branch element, and an empty step or transition could not take their
    // place.
    if (ek == OK_S_SEQ || ek == OK_T_SEQ) return c.fail(RES_INVALID_VALUE, 13);
    if (!isAnyOf(ek, {OK_SIMULTANOUS_SEQ, OK_SELECTION_SEQ, OK_LOOP, OK_TRANSITION, OK_STEP, OK_JUMP}))
      return c.fail(RES_DB_INCONSISTENT, 14);
    if (ek == OK_STEP) {
      // The kind has to be read before the deletion below removes the record.
      if (std::uint64_t r = stepKindOf(c, element, &remembered, 15); failed(r)) return r;
    } else if (pass == 0 && ek == OK_JUMP) {
      std::uint64_t leaf = 0;
      // A jump at the start of the run may enclose a step whose kind must survive, so the kind is
      // taken from its first leaf. A jump later in the run gets 2 like the other step-like
      // elements, which also clears a kind remembered from an earlier pass.
      if (std::uint64_t r = srv_FirstLeafOfTopoEleGet(c.t(), element, &leaf); failed(r)) return c.callee(r, 16);
      if (kindOf(leaf) != OK_STEP) return c.fail(RES_DB_INCONSISTENT, 17);
      if (std::uint64_t r = stepKindOf(c, leaf, &remembered, 18); failed(r)) return r;
    } else if (stepLike(ek)) {
      remembered = 2;
    }
    bool stepClass = stepLike(ek);
    if (std::uint64_t r = srv_TopoEleDeepDelete(c.t(), element); failed(r)) return c.callee(r, 19);
    std::uint64_t made = 0;
    // Each element is replaced by a plain one of its own class in the same place: a loop becomes a
    // step and a selection sequence a transition. The alternation therefore holds without fillers,
    // and the count equals the number of elements.
    if (std::uint64_t r = create(c.t(), stepClass ? STEP : TRANSITION, 0, sequence, current, &made); failed(r))
      return c.callee(r, 20);
    if (stepClass) {
      void* p = nullptr;
      // The new step is opened for writing only to set its kind, and the size check comes before
      // the field is touched. Transitions have no such field and skip this.
      if (std::uint64_t r = tms_ObjectWrite(c.t(), made, &p); failed(r)) return c.callee(r, 21);
      if (!recordHolds(made, rec::step::kSize)) return c.fail(RES_DB_INCONSISTENT, 21);
      rec::step::stepKind.set(p, remembered);
    }
    current = made;
  }
  *count = static_cast<std::int16_t>(elements);
  return c.ok();
}

TALVEX_API TvResult sfc_TopoEleReplace2(TvObjectId source, TvObjectId destination, TvTransaction t) {
  Call c(kReplace2, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint16_t sk = kindOf(source), dk = kindOf(destination);
  // Only single steps and transitions are accepted, and both must be of the same kind. These
  // checks use the ids alone and finish before the guard and the first change.
  if (!isAnyOf(sk, {OK_STEP, OK_TRANSITION}) || !isAnyOf(dk, {OK_STEP, OK_TRANSITION})) return c.fail(RES_WRONG_KIND, 2);
  if (sk != dk) return c.fail(RES_WRONG_KIND, 3);
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 4);
  // The destination's content changes: it is stamped like every other edit.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), destination, 1, 0); failed(r)) return c.callee(r, 5);
  if (sk == OK_STEP) {
    // The destination's old content is removed first, because the copy is then written to that
    // same id. The transition branch below follows the same order with its own calls.
    if (std::uint64_t r = srv_StepDelete1(c.t(), destination); failed(r)) return c.callee(r, 6);
    if (std::uint64_t r = srv_StepCopy1(c.t(), source, destination, 1); failed(r)) return c.callee(r, 7);
  } else {
    if (std::uint64_t r = srv_TransitionDelete1(c.t(), destination); failed(r)) return c.callee(r, 8);
    if (std::uint64_t r = srv_TransitionCopy1(c.t(), source, destination, 1); failed(r)) return c.callee(r, 9);
  }
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::sfc::topology_edit
