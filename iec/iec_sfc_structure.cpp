// The structure of an imported SFC chart: named sequences with their chains
// of steps and transitions, branches, loops, jumps and triggers, and the
// chart's operating values, each builder in a frame of its own.
#include <cstdio>

#include <morrin/declarations/declarations.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_params.h>
#include <morrin/sfc/sfc_tree.h>
#include <records/seq.h>
#include <records/sfc_body.h>
#include <records/step.h>
#include <records/transition.h>

#include "iec_sfc_build.h"

namespace talvex::iec::sfc {
namespace structure {
namespace {

// Values for a step's position field, chosen in walkChain and stored by iec_PrivSfcStepCreate in
// the step object. Without firstStep, a sequence of three steps joined by two transitions gets 0,
// 2 and 1. Steps in a branch get 2, or 0 when the branch is walked with firstStep.
constexpr std::int32_t kFirstStep = 0, kLastStep = 1, kOtherStep = 2;

// Parent kinds that can hold a chain element. The create functions for elements test this before
// they ask the server for an object, so a wrong parent leaves nothing behind.
bool chainParent(std::uint16_t k) { return k == OK_S_SEQ || k == OK_T_SEQ || k == OK_SEQ; }

// Opens an object for writing and refuses it when it is smaller than the layout the caller is
// about to fill. The size test comes before the pointer is handed out, because the field setters
// write at fixed places and would otherwise run past the object's end.
void* opened(Frame& f, std::uint16_t t, std::uint64_t id, std::size_t size, std::uint16_t at) {
  void* w = nullptr;
  f.call(tms_ObjectWrite(t, id, &w), at);
  std::uint32_t have = 0;
  f.call(tms_ObjectSizeGet(id, &have), at);
  if (have < size) f.code(RES_DB_INCONSISTENT, at);
  return w;
}

// The error flag of an S-element's part.
std::int32_t* flagOf(IecSfcSElement* e) {
  // The flag sits in the part that kind selects. An unknown kind gives null here; the default case
  // in iec_PrivSfcSElementCreate refuses it.
  switch (e->kind) {
    case STEP: return &e->element.step.errorFlag;
    case LOOP: return &e->element.loop.errorFlag;
    case SIMULTANOUS_SEQ: return &e->element.sim.errorFlag;
    case JUMP: return &e->element.jump.errorFlag;
    default: return nullptr;
  }
}
// Counterpart for transitions and selections. Null again means a kind that
// iec_PrivSfcTElementCreate refuses.
std::int32_t* flagOf(IecSfcTElement* e) {
  switch (e->kind) {
    case TRANSITION: return &e->element.transition.errorFlag;
    case SELECTION_SEQ: return &e->element.sel.errorFlag;
    default: return nullptr;
  }
}

// Name checks of a step or transition: the server's name check on the new
// object, then the name's use in its top-level sequence.
struct NameAt {
  // Positions for the failing outcomes, in the order in which nameChecked tests them.
  std::uint16_t refused, asIs, checkOther, parentNone, parentOther, used, existOther;
};
// The object must already exist and be linked, because the sequence to search is found through the
// object's own parent link. Both callers run this between creating the object and writing the name
// into it.
void nameChecked(Frame& f, std::uint16_t t, const char* name, std::uint16_t kind, std::uint16_t link,
                 std::uint64_t object, std::int32_t* flag, const NameAt& at) {
  std::uint64_t r = srv_NameCheck(t, name, kind, object, 0, 0, 0);
  const std::uint32_t e = errorId(r);
  // This refusal is reported under the more general SRV_NAME_REFUSED, while the codes in the next
  // test keep their own id. Other failures go through f.call, which is given no flag, so the flag
  // is set by hand first.
  if (e == SRV_NAME_REFUSED_OTHER) f.fault(flag, SRV_NAME_REFUSED, at.refused);
  if (isAnyOf(e, {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG})) f.fault(flag, e, at.asIs);
  if (failed(r)) {
    *flag = 1;
    f.call(r, at.checkOther);
  }
  std::uint64_t sequence = 0;
  r = tms_PcLinkParentGet(t, link, object, &sequence);
  if (errorId(r) == TMS_NO_PARENT) f.code(RES_INVALID_VALUE, at.parentNone);
  f.call(r, at.parentOther);
  // The search gets a zero-filled buffer, so the bytes behind the name are defined: a name of 5
  // characters leaves 63 zero bytes.
  char padded[68] = {};
  std::memcpy(padded, name, strnlen(name, 16));
  std::uint64_t holder = 0;
  r = srv_ObjectNameExist(t, padded, kind, sequence, &holder);
  if (errorId(r) == SRV_NAME_EXISTS) f.fault(flag, SRV_NAME_IN_USE, at.used);
  // SRV_NAME_FREE is the wanted answer even though it is read as an error id, so the outcome is
  // compared by id and not with failed.
  if (errorId(r) != SRV_NAME_FREE) {
    *flag = 1;
    f.call(r, at.existOther);
  }
}

// The chain of a sequence or branch. kind: what the chain builds.
enum class Chain { Sequence, SBranch, TBranch };
struct ChainAt {
  std::uint16_t sAgain, sOther, tAgain, tOther;
};

// Walks S- and T-elements in strict alternation: an S-element points to the T-element after it and
// the other way round. Callers give either firstS or firstT, and that choice sets the side the
// walk starts on. Elements are created in chain order, because the server call for one needs the
// id of its predecessor.
void walkChain(Frame& f, std::uint16_t t, Chain chain, std::uint64_t parent, IecSfcSElement* firstS,
               IecSfcTElement* firstT, SfcBuildLists* lists, bool firstStep, const ChainAt& at) {
  IecSfcSElement* s = firstS;
  IecSfcTElement* te = firstT;
  bool onS = firstS != nullptr;
  bool first = true;
  std::uint64_t before = 0;
  // Only the pointer of the current side decides whether the walk goes on. The other one still
  // holds the element just handled and is not null at the end of the chain.
  while (onS ? s != nullptr : te != nullptr) {
    std::uint64_t made = 0;
    if (onS) {
      f.enter(s, flagOf(s));
      if (s->kind == STEP) {
        std::int32_t position = kOtherStep;
        if (chain == Chain::Sequence) {
          if (first || firstStep) position = kFirstStep;
          if (!s->next) {
            // The last element of a sequence must be a step that is not its first.
            if (position == kFirstStep) f.fault(flagOf(s), IEC_SFC_BAD_END, 60);
            position = kLastStep;
          }
        } else if (chain == Chain::SBranch) {
          position = firstStep ? kFirstStep : kOtherStep;
        }
        // Has to be set before the create call below, which copies it into the step object.
        // Whatever the caller's record held here is overwritten.
        s->element.step.position = position;
      } else if (chain == Chain::Sequence && !s->next) {
        // A loop, a simultaneous branching or a jump may stand inside a sequence but not close it.
        f.fault(flagOf(s), IEC_SFC_BAD_END, 50);
      }
      // A transition branch has to end on the side it began: transition, step, transition passes,
      // while transition, step is refused at the step.
      if (chain == Chain::TBranch && !s->next) f.fault(flagOf(s), IEC_SFC_MISSING, 8);
      f.sub(iec_PrivSfcSElementCreate(t, s, parent, before, &made, lists, firstStep), kAllCodes, at.sAgain, at.sOther);
      te = s->next;
      onS = false;
    } else {
      f.enter(te, flagOf(te));
      // Sequences and step branches must end on an S-element, so step, transition is refused and
      // step, transition, step passes. A transition branch may end here.
      if (!te->next) {
        if (chain == Chain::Sequence) f.fault(flagOf(te), IEC_SFC_MISSING, 90);
        if (chain == Chain::SBranch) f.fault(flagOf(te), IEC_SFC_MISSING, 18);
      }
      f.sub(iec_PrivSfcTElementCreate(t, te, parent, before, &made, lists), kAllCodes, at.tAgain, at.tOther);
      s = te->next;
      onS = true;
    }
    // For a loop or a branching this is the id of the enclosing element, so the next element is
    // placed behind the whole of it and not behind its last inner step.
    before = made;
    first = false;
  }
}

// The actions of a sequence or the chart: kinds 5 then 6, each at most once.
struct ActionOrderAt {
  std::uint16_t fiveAfterSix, secondFive, secondSix, other;
};
// Runs before the action is created, so a refused action adds no object. Order is tested before
// repetition: kinds 5, 6, 5 fail at fiveAfterSix, kinds 5, 5 at secondFive. Either kind may be
// absent.
void seqActionsChecked(Frame& f, IecSfcAction* action, bool* seenFive, bool* seenSix, const ActionOrderAt& at) {
  if (action->kind == 5) {
    if (*seenSix) f.fault(&action->errorFlag, IEC_SFC_ACTION_ORDER, at.fiveAfterSix);
    if (*seenFive) f.fault(&action->errorFlag, IEC_SFC_ACTION_TWICE, at.secondFive);
    *seenFive = true;
  } else if (action->kind == 6) {
    if (*seenSix) f.fault(&action->errorFlag, IEC_SFC_ACTION_TWICE, at.secondSix);
    *seenSix = true;
  } else {
    f.fault(&action->errorFlag, IEC_SFC_KIND_REFUSED, at.other);
  }
}

// A loop's or jump's own transition: built as a transition branch of one
// transition element whose part is a copy of the caller's record, which gets
// the copy's id and flag back.
void ownTransition(Frame& f, std::uint16_t t, IecSfcTransition* transition, std::uint64_t parent,
                   std::uint64_t previous, SfcBuildLists* lists, std::uint16_t again, std::uint16_t other) {
  // The copy is shallow: its condition pointer still leads to the caller's condition, which is
  // therefore built from the caller's own record.
  IecSfcTElement element{};
  element.kind = TRANSITION;
  element.element.transition = *transition;
  element.next = nullptr;
  IecSfcTSeq branch{};
  branch.elements = &element;
  std::uint64_t made = 0;
  const std::uint64_t r = iec_PrivSfcTSeqCreate(t, &branch, parent, previous, &made, lists);
  // Both records are locals whose addresses can come up again for a later wrapper. If the guard
  // still remembered them, that later record would look like one already visited.
  treeGuardForget(&branch);
  treeGuardForget(&element);
  // Copied back before the result is examined, because f.sub can leave on a failure and the
  // caller's record would then miss both the id and the flag.
  transition->id = element.element.transition.id;
  transition->errorFlag = element.element.transition.errorFlag;
  f.sub(r, kAllCodes, again, other);
}

}  // namespace
}  // namespace structure

// Creates the sequence object first, since its id is the parent for all that follows: the chain,
// then the actions, then the optional trigger. previous is the sequence before it under the same
// SFC body, or 0 for the first.
std::uint64_t iec_PrivSfcSeqCreate(std::uint16_t t, IecSfcSeqRecord* rec, std::uint64_t parent, std::uint64_t previous,
                                   std::uint64_t* id, SfcBuildLists* lists, bool firstStep) {
  constexpr std::int32_t kSeq = 0x51469;
  return build(kSeq, "iec_PrivSfcSeqCreate", [&](Frame& f) -> std::uint16_t {
    f.enter(rec, &rec->errorFlag);
    if (kindOfId(parent) != OK_SFC_BODY) f.code(RES_INVALID_VALUE, 10);
    char name[23], comment[81];
    // The name is tested before the server creates anything. The buffer takes 22 characters and a
    // terminator. The result for the comment is not looked at, so a comment does not stop the
    // build here.
    if (!textCopy(rec->name, sizeof rec->name, 22, name)) f.fault(&rec->errorFlag, RES_INVALID_VALUE, 10);
    textCopy(rec->comment, sizeof rec->comment, 80, comment);
    f.call(srv_SeqCreate(t, parent, previous, 0, 0, id), 20);
    // Stored at once, so the record carries the id even when a later part of the sequence fails.
    rec->id = *id;
    void* w = structure::opened(f, t, *id, rec::seq::kSize, 25);
    rec::seq::name.set(w, name);
    rec::seq::comment.set(w, comment);
    rec::seq::priority.set(w, rec->firstFlag);
    rec::seq::number.set(w, rec->secondFlag);
    IecSfcSElement* first = rec->elements;
    // The next line reads first->kind and relies on fault not returning.
    if (!first) f.fault(&rec->errorFlag, IEC_SFC_MISSING, 30);
    // A sequence may open with a step or a jump, not with a loop or a simultaneous branching. A
    // jump's own branch has to open with a step or a jump in turn.
    if (first->kind != STEP && first->kind != JUMP) f.fault(structure::flagOf(first), IEC_SFC_BAD_BEGIN, 40);
    structure::walkChain(f, t, structure::Chain::Sequence, *id, first, nullptr, lists, firstStep, {70, 80, 100, 110});
    bool five = false, six = false;
    // Actions form a chain of their own under the sequence, so their predecessor starts again at 0
    // instead of at the last chain element.
    std::uint64_t before = 0;
    for (IecSfcAction* a = rec->actions; a; a = a->next) {
      structure::seqActionsChecked(f, a, &five, &six, {120, 130, 140, 150});
      std::uint64_t made = 0;
      f.sub(iec_PrivSfcActionCreate(t, a, *id, before, &made), kActionCodes, 160, 170);
      before = made;
    }
    if (rec->trigger) {
      std::uint64_t trigger = 0;
      f.sub(iec_PrivSfcTriggerCreate(t, rec->trigger, *id, &trigger), kConditionCodes, 160, 170);
    }
    return 200;
  });
}

// Hands the element to the builder for its kind and notes steps and jumps in lists, from which
// writeAll later joins jumps to their target steps.
std::uint64_t iec_PrivSfcSElementCreate(std::uint16_t t, IecSfcSElement* rec, std::uint64_t parent,
                                        std::uint64_t previous, std::uint64_t* id, SfcBuildLists* lists,
                                        bool firstStep) {
  constexpr std::int32_t kSElement = 0x51450;
  return build(kSElement, "iec_PrivSfcSElementCreate", [&](Frame& f) -> std::uint16_t {
    if (!structure::chainParent(kindOfId(parent))) f.code(RES_INVALID_VALUE, 2);
    switch (rec->kind) {
      case STEP:
        f.sub(iec_PrivSfcStepCreate(t, &rec->element.step, parent, previous, id), kStepCodes, 4, 6);
        try {
          // The list keeps a pointer to the caller's element, not a copy, so the record tree must
          // stay alive until the jumps are resolved. Adding it after creation means the step's id
          // is already filled in.
          lists->steps.Add(rec);
        } catch (const DLGlobalError&) {
          f.code(RES_NO_MEMORY, 8);
        }
        break;
      case LOOP:
        f.sub(iec_PrivSfcLoopCreate(t, &rec->element.loop, parent, previous, id, lists), kAllCodes, 10, 12);
        break;
      case SIMULTANOUS_SEQ:
        f.sub(iec_PrivSfcSimSeqCreate(t, &rec->element.sim, parent, previous, id, lists), kAllCodes, 14, 16);
        break;
      case JUMP:
        f.sub(iec_PrivSfcJumpCreate(t, &rec->element.jump, parent, previous, id, lists, firstStep), kAllCodes, 18, 20);
        try {
          // The jump's own branch has been built by now, so the steps inside it stand in
          // lists->steps before the jump itself is listed.
          lists->jumps.Add(rec);
        } catch (const DLGlobalError&) {
          f.code(RES_NO_MEMORY, 22);
        }
        break;
      default: f.code(RES_INVALID_VALUE, 24);
    }
    return 26;
  });
}

// Unlike its S counterpart it puts nothing of its own into lists. That matters because
// ownTransition passes an element on the stack, and a pointer kept from it would dangle. A
// selection only passes lists on to its branches.
std::uint64_t iec_PrivSfcTElementCreate(std::uint16_t t, IecSfcTElement* rec, std::uint64_t parent,
                                        std::uint64_t previous, std::uint64_t* id, SfcBuildLists* lists) {
  constexpr std::int32_t kTElement = 0x51478;
  return build(kTElement, "iec_PrivSfcTElementCreate", [&](Frame& f) -> std::uint16_t {
    if (!structure::chainParent(kindOfId(parent))) f.code(RES_INVALID_VALUE, 2);
    if (rec->kind == TRANSITION)
      f.sub(iec_PrivSfcTransitionCreate(t, &rec->element.transition, parent, previous, id), kTransitionCodes, 4, 6);
    else if (rec->kind == SELECTION_SEQ)
      f.sub(iec_PrivSfcSelSeqCreate(t, &rec->element.sel, parent, previous, id, lists), kAllCodes, 8, 10);
    else
      f.code(RES_INVALID_VALUE, 12);
    return 14;
  });
}

// Creates the step, checks its name against the sequence, fills the object and then adds the
// actions. The position must have been set by walkChain beforehand.
std::uint64_t iec_PrivSfcStepCreate(std::uint16_t t, IecSfcStep* rec, std::uint64_t parent, std::uint64_t previous,
                                    std::uint64_t* id) {
  constexpr std::int32_t kStep = 0x5146E;
  return build(kStep, "iec_PrivSfcStepCreate", [&](Frame& f) -> std::uint16_t {
    if (!structure::chainParent(kindOfId(parent))) f.code(RES_INVALID_VALUE, 2);
    char name[17], comment[81];
    if (!textCopy(rec->name, sizeof rec->name, 16, name)) f.fault(&rec->errorFlag, RES_INVALID_VALUE, 2);
    textCopy(rec->comment, sizeof rec->comment, 80, comment);
    f.call(srv_StepCreate(t, parent, previous, id), 4);
    rec->id = *id;
    structure::nameChecked(f, t, name, OK_STEP, LK_SEQ_STEP, *id, &rec->errorFlag, {5, 6, 8, 10, 12, 14, 16});
    void* w = structure::opened(f, t, *id, rec::step::kSize, 18);
    rec::step::name.set(w, name);
    rec::step::comment.set(w, comment);
    rec::step::minTime.set(w, rec->firstSetting);
    rec::step::supervisionTime.set(w, rec->secondSetting);
    rec::step::stepKind.set(w, static_cast<std::uint8_t>(rec->position));
    rec::step::confirmation.set(w, static_cast<std::uint8_t>(rec->thirdSetting));
    // Indexed by action kind, so slot 0 stays unused. Kinds must rise and may leave gaps: 1, 3
    // passes, 2, 1 fails at 20 and 1, 1 fails at 22.
    bool seen[4] = {};
    std::uint64_t before = 0;
    for (IecSfcAction* a = rec->actions; a; a = a->next) {
      switch (a->kind) {
        case 1:
          if (seen[2] || seen[3]) f.fault(&a->errorFlag, IEC_SFC_ACTION_ORDER, 20);
          if (seen[1]) f.fault(&a->errorFlag, IEC_SFC_ACTION_TWICE, 22);
          break;
        case 2:
          if (seen[3]) f.fault(&a->errorFlag, IEC_SFC_ACTION_ORDER, 24);
          if (seen[2]) f.fault(&a->errorFlag, IEC_SFC_ACTION_TWICE, 26);
          break;
        case 3:
          if (seen[3]) f.fault(&a->errorFlag, IEC_SFC_ACTION_TWICE, 28);
          break;
        default: f.code(IEC_SFC_KIND_REFUSED, 30);
      }
      // Stays within the array because the default case above does not come back for kinds other
      // than 1, 2 and 3.
      seen[a->kind] = true;
      std::uint64_t made = 0;
      f.sub(iec_PrivSfcActionCreate(t, a, *id, before, &made), kActionCodes, 32, 34);
      before = made;
    }
    return 36;
  });
}

// The condition is built last, since it hangs under the transition's id and the name has to be
// accepted first. Transitions owned by loops and jumps also arrive here, by way of ownTransition.
std::uint64_t iec_PrivSfcTransitionCreate(std::uint16_t t, IecSfcTransition* rec, std::uint64_t parent,
                                          std::uint64_t previous, std::uint64_t* id) {
  constexpr std::int32_t kTransition = 0x51482;
  return build(kTransition, "iec_PrivSfcTransitionCreate", [&](Frame& f) -> std::uint16_t {
    if (!structure::chainParent(kindOfId(parent))) f.code(RES_INVALID_VALUE, 10);
    char name[17], comment[81];
    if (!textCopy(rec->name, sizeof rec->name, 16, name)) f.fault(&rec->errorFlag, RES_INVALID_VALUE, 10);
    textCopy(rec->comment, sizeof rec->comment, 80, comment);
    f.call(srv_TransitionCreate(t, parent, previous, id), 20);
    rec->id = *id;
    structure::nameChecked(f, t, name, OK_TRANSITION, LK_SEQ_TRANSITION, *id, &rec->errorFlag, {5, 30, 40, 50, 60, 70, 80});
    void* w = structure::opened(f, t, *id, rec::transition::kSize, 90);
    rec::transition::name.set(w, name);
    rec::transition::comment.set(w, comment);
    f.sub(iec_PrivSfcConditionCreate(t, rec->condition, *id, 0), kConditionCodes, 100, 110);
    return 200;
  });
}

// Creates no trigger object: it looks up the one already linked under the sequence, returns its id
// and builds the condition on it. The sequence must therefore have been created before.
std::uint64_t iec_PrivSfcTriggerCreate(std::uint16_t t, IecSfcTrigger* rec, std::uint64_t sequence, std::uint64_t* id) {
  constexpr std::int32_t kTrigger = 0x51487;
  return build(kTrigger, "iec_PrivSfcTriggerCreate", [&](Frame& f) -> std::uint16_t {
    if (kindOfId(sequence) != OK_SEQ) f.code(RES_INVALID_VALUE, 10);
    std::uint64_t cursor = 0;
    const std::uint64_t r =
        tms_PcLinkNextWithFilter(t, MODE_FIRST, LK_ELEMENT, sequence, srv_SelectSeqTriggers, &cursor, id);
    // Finding no trigger under the sequence counts as an inconsistent database. TMS_LINK_LAST is
    // accepted as an answer that still delivers the id, so it is kept away from f.call as well.
    if (isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_NONE}) && errorId(r) != TMS_LINK_LAST)
      f.code(RES_DB_INCONSISTENT, 20);
    if (errorId(r) != TMS_LINK_LAST) f.call(r, 30);
    rec->id = *id;
    f.sub(iec_PrivSfcConditionCreate(t, rec->condition, *id, rec->flag), kConditionCodes, 50, 60);
    return 100;
  });
}

// The enclosing object is created first so that the branches have a parent. They are then linked
// in list order through before.
std::uint64_t iec_PrivSfcSimSeqCreate(std::uint16_t t, IecSfcSimSeq* rec, std::uint64_t parent, std::uint64_t previous,
                                      std::uint64_t* id, SfcBuildLists* lists) {
  constexpr std::int32_t kSimSeq = 0x5145A;
  return build(kSimSeq, "iec_PrivSfcSimSeqCreate", [&](Frame& f) -> std::uint16_t {
    if (!structure::chainParent(kindOfId(parent))) f.code(RES_INVALID_VALUE, 2);
    f.call(srv_SfcEleCreate(t, OK_SIMULTANOUS_SEQ, parent, previous, id), 4);
    rec->id = *id;
    // One branch alone is refused as well as none: there must be at least two. The test follows
    // the creation, so the record already has its id when the flag is set.
    if (!rec->branches || !rec->branches->next) f.fault(&rec->errorFlag, IEC_SFC_MISSING, 6);
    std::uint64_t before = 0;
    for (IecSfcSSeq* b = rec->branches; b; b = b->next) {
      std::uint64_t made = 0;
      // Passing false for firstStep makes the steps directly in a parallel branch ordinary ones,
      // with position 2.
      f.sub(iec_PrivSfcSSeqCreate(t, b, *id, before, &made, lists, false), kAllCodes, 8, 10);
      before = made;
    }
    return 12;
  });
}

// Same course as the simultaneous branching, but its branches begin and end with a transition and
// so go through iec_PrivSfcTSeqCreate.
std::uint64_t iec_PrivSfcSelSeqCreate(std::uint16_t t, IecSfcSelSeq* rec, std::uint64_t parent, std::uint64_t previous,
                                      std::uint64_t* id, SfcBuildLists* lists) {
  constexpr std::int32_t kSelSeq = 0x51446;
  return build(kSelSeq, "iec_PrivSfcSelSeqCreate", [&](Frame& f) -> std::uint16_t {
    if (!structure::chainParent(kindOfId(parent))) f.code(RES_INVALID_VALUE, 2);
    f.call(srv_SfcEleCreate(t, OK_SELECTION_SEQ, parent, previous, id), 4);
    rec->id = *id;
    if (!rec->branches || !rec->branches->next) f.fault(&rec->errorFlag, IEC_SFC_MISSING, 6);
    std::uint64_t before = 0;
    for (IecSfcTSeq* b = rec->branches; b; b = b->next) {
      std::uint64_t made = 0;
      f.sub(iec_PrivSfcTSeqCreate(t, b, *id, before, &made, lists), kAllCodes, 8, 10);
      before = made;
    }
    return 12;
  });
}

// A loop becomes one step branch for the body followed by one transition branch for its condition,
// both under the loop object.
std::uint64_t iec_PrivSfcLoopCreate(std::uint16_t t, IecSfcLoop* rec, std::uint64_t parent, std::uint64_t previous,
                                    std::uint64_t* id, SfcBuildLists* lists) {
  constexpr std::int32_t kLoop = 0x51428;
  return build(kLoop, "iec_PrivSfcLoopCreate", [&](Frame& f) -> std::uint16_t {
    if (!structure::chainParent(kindOfId(parent))) f.code(RES_INVALID_VALUE, 2);
    f.call(srv_SfcEleCreate(t, OK_LOOP, parent, previous, id), 4);
    rec->id = *id;
    if (!rec->body || !rec->transition) f.fault(&rec->errorFlag, IEC_SFC_MISSING, 6);
    // The body uses the branch record, which can be chained, but a loop takes a single one. A
    // second body is refused instead of being silently dropped.
    if (rec->body->next) f.fault(&rec->errorFlag, IEC_SFC_MISSING, 8);
    std::uint64_t body = 0;
    f.sub(iec_PrivSfcSSeqCreate(t, rec->body, *id, 0, &body, lists, false), kAllCodes, 10, 12);
    // The body's id is passed as predecessor, which puts the transition behind the body.
    structure::ownTransition(f, t, rec->transition, *id, body, lists, 14, 16);
    return 18;
  });
}

// Built like a loop, from a step branch and a transition of its own. The target is not linked
// here, because the step may belong to a sequence that does not exist yet; writeAll does it once
// all sequences are built.
std::uint64_t iec_PrivSfcJumpCreate(std::uint16_t t, IecSfcJump* rec, std::uint64_t parent, std::uint64_t previous,
                                    std::uint64_t* id, SfcBuildLists* lists, bool firstStep) {
  constexpr std::int32_t kJump = 0x51414;
  return build(kJump, "iec_PrivSfcJumpCreate", [&](Frame& f) -> std::uint16_t {
    if (!structure::chainParent(kindOfId(parent))) f.code(RES_INVALID_VALUE, 2);
    f.call(srv_SfcEleCreate(t, OK_JUMP, parent, previous, id), 4);
    rec->id = *id;
    if (rec->targetKind != STEP) f.fault(&rec->errorFlag, IEC_SFC_JUMP_UNRESOLVED, 6);
    if (!rec->elements || !rec->transition) f.fault(&rec->errorFlag, IEC_SFC_MISSING, 8);
    if (rec->elements->kind != STEP && rec->elements->kind != JUMP) f.fault(&rec->errorFlag, IEC_SFC_MISSING, 10);
    IecSfcSSeq branch{};
    // The record holds a bare element list, so a local branch record wraps it. The elements remain
    // the caller's, which keeps the pointers that go into lists valid after this function returns.
    branch.elements = rec->elements;
    std::uint64_t body = 0;
    const std::uint64_t r = iec_PrivSfcSSeqCreate(t, &branch, *id, 0, &body, lists, firstStep);
    // Forgotten before f.sub can leave, so the address of this local does not stay with the guard
    // on a failure either.
    treeGuardForget(&branch);
    f.sub(r, kAllCodes, 12, 14);
    structure::ownTransition(f, t, rec->transition, *id, body, lists, 16, 18);
    return 20;
  });
}

// Part of a recursion: walkChain can meet a loop, a jump or a simultaneous branching and come back
// here for the inner branch.
std::uint64_t iec_PrivSfcSSeqCreate(std::uint16_t t, IecSfcSSeq* rec, std::uint64_t parent, std::uint64_t previous,
                                    std::uint64_t* id, SfcBuildLists* lists, bool firstStep) {
  constexpr std::int32_t kSSeq = 0x51464;
  return build(kSSeq, "iec_PrivSfcSSeqCreate", [&](Frame& f) -> std::uint16_t {
    f.enter(rec, &rec->errorFlag);
    // Lives until the lambda ends and so spans the whole walk below, including the branches nested
    // in it.
    Deeper deeper(f, &rec->errorFlag);
    const std::uint16_t pk = kindOfId(parent);
    if (pk != OK_SIMULTANOUS_SEQ && pk != OK_LOOP && pk != OK_JUMP) f.code(RES_INVALID_VALUE, 2);
    f.call(srv_SfcEleCreate(t, OK_S_SEQ, parent, previous, id), 4);
    rec->id = *id;
    if (!rec->elements) f.fault(&rec->errorFlag, IEC_SFC_MISSING, 6);
    structure::walkChain(f, t, structure::Chain::SBranch, *id, rec->elements, nullptr, lists, firstStep, {14, 16, 20, 22});
    return 24;
  });
}

// The transition-side partner in the recursion. It is reached from a selection's branches and from
// ownTransition, which supplies a branch with a single element.
std::uint64_t iec_PrivSfcTSeqCreate(std::uint16_t t, IecSfcTSeq* rec, std::uint64_t parent, std::uint64_t previous,
                                    std::uint64_t* id, SfcBuildLists* lists) {
  constexpr std::int32_t kTSeq = 0x5148C;
  return build(kTSeq, "iec_PrivSfcTSeqCreate", [&](Frame& f) -> std::uint16_t {
    f.enter(rec, &rec->errorFlag);
    Deeper deeper(f, &rec->errorFlag);
    const std::uint16_t pk = kindOfId(parent);
    // Selections hold these branches directly; loops and jumps hold one for their own transition.
    if (pk != OK_SELECTION_SEQ && pk != OK_LOOP && pk != OK_JUMP) f.code(RES_INVALID_VALUE, 2);
    f.call(srv_SfcEleCreate(t, OK_T_SEQ, parent, previous, id), 4);
    rec->id = *id;
    if (!rec->elements) f.code(IEC_SFC_MISSING, 6);
    structure::walkChain(f, t, structure::Chain::TBranch, *id, nullptr, rec->elements, lists, false, {10, 12, 14, 16});
    return 18;
  });
}

// Stores the operating values in the SFC body and, for two CPU families, hands the same values to
// the server a second time as converted parameters.
std::uint64_t iec_PrivSfcOperationParasSet(std::uint16_t t, std::uint64_t body, const IecSfcRecord* rec) {
  constexpr std::int32_t kOperationParas = 0x514A0;
  return build(kOperationParas, "iec_PrivSfcOperationParasSet", [&](Frame& f) -> std::uint16_t {
    if (kindOfId(body) != OK_SFC_BODY) f.code(IEC_SFC_WRONG_KIND, 10);
    namespace sb = rec::sfc_body;
    void* w = structure::opened(f, t, body, sb::kSize, 20);
    // Values are cut to their low byte, so 300 is stored as 44. The parameters sent further down
    // are cut the same way, which keeps both places equal.
    sb::operatingMode.set(w, static_cast<std::uint8_t>(rec->operatingMode));
    sb::reset.set(w, static_cast<std::uint8_t>(rec->reset));
    sb::switchingMode.set(w, static_cast<std::uint8_t>(rec->switchingMode));
    sb::commandOutput.set(w, static_cast<std::uint8_t>(rec->commandOutput));
    sb::cyclicOperation.set(w, static_cast<std::uint8_t>(rec->cyclicOperation));
    sb::timeMonitoring.set(w, static_cast<std::uint8_t>(rec->timeMonitoring));
    sb::attributeFlag.set(w, static_cast<std::uint8_t>(rec->attributes));
    std::int32_t family = -1;
    f.call(srv_CPUFamilyGet(t, body, &family), 30);
    // Other families need the body fields alone. This early end returns the same position as the
    // full path.
    if (family != CF_Y5 && family != CF_Y5_B) return 120;
    // Pairs a parameter index with its value and the position to report. Index 2, the switching
    // mode, is left out because it is converted with 2 instead of the 1 used for these.
    const struct {
      std::int32_t index, value;
      std::uint16_t at;
    } bools[] = {{6, rec->operatingMode, 40},  {7, rec->reset, 50},           {3, rec->commandOutput, 60},
                 {4, rec->cyclicOperation, 70}, {5, rec->timeMonitoring, 80}, {1, rec->attributes, 90}};
    for (const auto& b : bools)
      f.call(iec_PrivSfcOperationParaBoolSet(t, body, b.index, static_cast<std::uint8_t>(b.value)), b.at);
    // The buffer serves twice: it carries the four bytes of the value into the conversion and is
    // then passed on to the parameter call. The bytes behind the value start as zero.
    char text[SRV_BIN_BUFFER] = {};
    const std::int32_t value = static_cast<std::uint8_t>(rec->switchingMode);
    std::memcpy(text, &value, sizeof value);
    f.call(srv_Y5BinToIecConvert(t, 2, 0, text), 100);
    f.call(srv_Y5SfcOperationParaSet(t, body, 2, 0, text), 110);
    return 120;
  });
}

// Sends one parameter of the body by its index. The caller has already cut the value to a byte,
// but it travels as a full 32-bit integer.
std::uint64_t iec_PrivSfcOperationParaBoolSet(std::uint16_t t, std::uint64_t body, std::int32_t index,
                                              std::int32_t value) {
  constexpr std::int32_t kOperationParaBool = 0x51496;
  return build(kOperationParaBool, "iec_PrivSfcOperationParaBoolSet", [&](Frame& f) -> std::uint16_t {
    if (kindOfId(body) != OK_SFC_BODY) f.code(IEC_SFC_WRONG_KIND, 10);
    char text[SRV_BIN_BUFFER] = {};
    std::memcpy(text, &value, sizeof value);
    f.call(srv_Y5BinToIecConvert(t, 1, 0, text), 20);
    f.call(srv_Y5SfcOperationParaSet(t, body, index, 0, text), 30);
    return 30;
  });
}

}  // namespace talvex::iec::sfc
