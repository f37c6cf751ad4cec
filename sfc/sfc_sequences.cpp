// SFC reading: the sequences of an SFC, the topology elements of a sequence or
// branch one per call, the trigger of a sequence and the attributes of steps,
// transitions and triggers.
#include <talvex/sfc.h>

#include <cstring>

#include <morrin.h>
#include <morrin/sfc/sfc_tree.h>
#include <quassel.h>
#include <records/block.h>
#include <records/seq.h>
#include <records/step.h>

#include "gl_error.h"
#include "sfc_common.h"

namespace talvex::sfc::sequences {
namespace {

// Reads the structure and attributes of an SFC without changing it. Each export clears its output,
// opens a Call, checks arguments and object kinds, and then reads records through shared helpers.
// The two walks run walkStart, nextElement and moved in that order, and deliver one child per
// call. A caller starts with MODE_FIRST and goes on with MODE_NEXT, passing the same start and
// cursor. The walks work on a copy of the cursor, so a failed call leaves the caller's position
// unchanged. Triggers are left out of the walks and are reached through triggerOf instead.
constexpr std::int32_t kSequencesGet = 0x700C3;
constexpr std::int32_t kSequenceAttributesGet = 0x700C4;
constexpr std::int32_t kTopographyGet = 0x700C8;
constexpr std::int32_t kTriggerGet = 0x700C9;
constexpr std::int32_t kStepAttributesGet = 0x7012C;
constexpr std::int32_t kTransitionAttributesGet = 0x70190;
constexpr std::int32_t kTriggerAttributesGet = 0x7019A;

// The sequence record of a named sequence, or "RUN", 1, 1 for the main
// sequence of older data.
std::uint64_t fillSequence(Call& c, std::uint64_t id, std::uint16_t kind, OutSequence* out, std::uint16_t at) {
  // This kind is answered from constants and no record is read. The comment field stays empty
  // because both exports clear the structure first. The 4 bytes copied are the three letters and
  // the terminator.
  if (kind == OK_S_SEQ) {
    std::memcpy(out->name, "RUN", 4);
    out->number = 1;
    out->priority = 1;
    return 0;
  }
  const void* r = nullptr;
  std::uint32_t code = 0;
  // readAs can fail in two ways: its returned word is passed on through c.callee, while code is a
  // result this function raises itself through c.fail. Both must be tested before r is used.
  if (std::uint64_t w = readAs(c.t(), id, OK_SEQ, rec::seq::kSize, &r, &code); failed(w)) return c.callee(w, at);
  if (code) return c.fail(code, at);
  rec::seq::name.get(r, out->name, sizeof out->name);
  rec::seq::comment.get(r, out->comment, sizeof out->comment);
  out->number = rec::seq::number.get(r);
  out->priority = rec::seq::priority.get(r);
  return 0;
}

// The object a walk of sequences or elements starts at: a chart is replaced by
// its body (which must be an SFC body), an SFC instance by its SFC type.
std::uint64_t walkStart(Call& c, std::uint64_t* start, std::uint16_t kind, std::uint16_t at) {
  // Kinds other than a chart or a block leave the start as it is, so the caller has to check the
  // permitted kinds before calling. Failures use the locations at to at + 2: with at = 5 these are
  // 5, 6 and 7.
  if (kind == OK_CHART) {
    std::uint64_t body = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), *start, &body); failed(r)) return c.callee(r, at);
    if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_WRONG_CONTAINER, at + 1);
    *start = body;
  } else if (kind == OK_BLOCK) {
    const void* r = nullptr;
    if (std::uint64_t w = tms_ObjectRead(c.t(), *start, &r); failed(w)) return c.callee(w, at + 2);
    // The type id is a field inside the record, so the record size has to be confirmed before the
    // field is read.
    if (!recordHolds(*start, rec::block::kSize)) return c.fail(RES_DB_INCONSISTENT, at + 2);
    *start = rec::block::blockTypeId.get(r);
  }
  return 0;
}

// The next topology child of a walk, on the export's copy of the caller's
// cursor (the export writes it back when it ends with RES_OK, RES_LAST_ITEM or
// RES_NO_ITEM): 0 (more follow), RES_LAST_ITEM or RES_NO_ITEM in *end, or the
// store's failure.
std::uint64_t nextElement(Call& c, std::int32_t mode, std::uint64_t start, std::uint8_t* copy,
                          std::uint64_t* element, std::uint32_t* end) {
  // The raw word is returned on failure, and the caller adds its own location. The link ids become
  // walk results: for three children, successive calls give RES_OK, RES_OK and RES_LAST_ITEM.
  // RES_NO_ITEM appears when the start has no matching child or the walk is already past its end.
  std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), mode, LK_ELEMENT, start, srv_FilterSeqTriggersAndActions, copy,
                                             element);
  std::uint32_t e = errorId(r);
  if (e == TMS_LINK_CHILD)
    *end = RES_OK;
  else if (e == TMS_LINK_LAST)
    *end = RES_LAST_ITEM;
  else if (e == TMS_LINK_NONE)
    *end = RES_NO_ITEM;
  else
    return r;
  return 0;
}

// Hands the walk's cursor back to the caller when the call ends with RES_OK,
// RES_LAST_ITEM or RES_NO_ITEM (its own transaction committed).
std::uint64_t moved(std::uint64_t result, const std::uint8_t* copy, std::uint64_t* cursor) {
  // The result argument is the value of c.ok or c.end, so the call has already ended when this
  // runs. If that ending failed, the cursor is not written and the caller can repeat the same
  // step. The 8 bytes are exactly one uint64_t.
  if (isAnyOf(errorId(result), {RES_OK, RES_LAST_ITEM, RES_NO_ITEM})) std::memcpy(cursor, copy, 8);
  return result;
}

// Follows the jump target link to its parent object and describes that object by kind. Only a step
// target gets a name, number and element data; a loop or simultaneous sequence gets just its id
// and kind.
std::uint64_t fillJump(Call& c, std::uint64_t jump, OutTopoEleJump* j) {
  std::uint64_t target = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_JUMP_TARGET, jump, &target);
  // A jump without a target is a valid answer, not an error. Its fields keep the zeros set by
  // sfc_TopographyGet, so a targetId of 0 means no target.
  if (errorId(r) == TMS_NO_PARENT) return 0;
  if (failed(r)) return c.callee(r, 40);
  j->targetId = target;
  switch (kindOf(target)) {
    case OK_SIMULTANOUS_SEQ:
      j->targetKind = SIMULTANOUS_SEQ;
      break;
    case OK_LOOP:
      j->targetKind = LOOP;
      break;
    case OK_STEP: {
      j->targetKind = STEP;
      const void* s = nullptr;
      std::uint32_t code = 0;
      if (std::uint64_t w = readAs(c.t(), target, OK_STEP, rec::step::kSize, &s, &code); failed(w))
        return c.callee(w, 41);
      if (code) return c.fail(code, 41);
      if (!stepName(s, j->targetName)) return c.fail(RES_INVALID_VALUE, 42);
      j->targetNumber = rec::step::number.get(s);
      j->targetStepKind = rec::step::stepKind.get(s);
      j->targetElementFlag = rec::step::elementFlag.get(s);
      rec::step::elementText.get(s, j->targetElementText, sizeof j->targetElementText);
      j->targetElementValue = rec::step::elementValue.get(s);
      break;
    }
    default:
      j->targetKind = STEP;
  }
  return 0;
}

// The one trigger of a sequence: 0 with the id (0: none), or the store's word.
// *several tells that the sequence holds more than one.
std::uint64_t triggerOf(Call& c, std::uint64_t sequence, std::uint64_t* trigger, bool* several) {
  *several = false;
  std::uint8_t cursor[8] = {};
  // One read answers both questions. TMS_LINK_LAST means the trigger found is the only one, and
  // TMS_LINK_CHILD means another follows, so no second read is needed to set *several.
  std::uint64_t r =
      tms_PcLinkNextWithFilter(c.t(), MODE_FIRST, LK_ELEMENT, sequence, srv_SelectSeqTriggers, cursor, trigger);
  std::uint32_t e = errorId(r);
  if (e == TMS_LINK_NONE) {
    *trigger = 0;
    return 0;
  }
  if (e == TMS_LINK_CHILD) *several = true;
  return e == TMS_LINK_CHILD || e == TMS_LINK_LAST ? 0 : r;
}

}  // namespace

extern "C" {

TALVEX_API TvResult sfc_SequencesGet(int32_t mode, TvObjectId start, int32_t* kind, OutSequence* sequence,
                                     TvObjectId* sequenceId, uint64_t* cursor, TvTransaction t) {
  // Clearing comes before every check, so a refused call does not leave old data behind. The
  // pointer is tested here because the null check proper runs only after the call has begun.
  if (sequence) std::memset(sequence, 0, sizeof *sequence);
  Call c(kSequencesGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!kind || !sequence || !sequenceId || !cursor) return c.fail(RES_INVALID_VALUE, 2);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 3);
  // The kind is taken before walkStart replaces start, because walkStart decides by the kind of
  // the original object.
  std::uint16_t k = kindOf(start);
  if (!isAnyOf(k, {OK_SFC_BODY, OK_BLOCK_TYPE, OK_CHART, OK_BLOCK})) return c.fail(RES_WRONG_CONTAINER, 4);
  if (std::uint64_t r = walkStart(c, &start, k, 5); failed(r)) return r;
  std::uint64_t id = 0;
  std::uint32_t end = 0;
  std::uint8_t copy[8];
  // The cursor is copied in MODE_FIRST as well, so the caller must supply readable memory even
  // when starting a walk.
  std::memcpy(copy, cursor, sizeof copy);
  if (std::uint64_t r = nextElement(c, mode, start, copy, &id, &end); failed(r)) return c.callee(r, 10);
  // An empty walk is an ordinary ending: the cursor is handed back, *kind and *sequenceId are not
  // written, and the sequence stays zeroed.
  if (end == RES_NO_ITEM) return moved(c.end(RES_NO_ITEM, 11), copy, cursor);
  std::uint16_t ek = kindOf(id);
  if (ek != OK_SEQ && ek != OK_S_SEQ) return c.fail(RES_DB_INCONSISTENT, 12);
  if (std::uint64_t r = fillSequence(c, id, ek, sequence, 13); failed(r)) return r;
  *kind = SEQ;
  *sequenceId = id;
  return moved(end == RES_LAST_ITEM ? c.end(RES_LAST_ITEM, 14) : c.ok(), copy, cursor);
}

TALVEX_API TvResult sfc_SequenceAttributesGet(TvObjectId sequence, OutSequence* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kSequenceAttributesGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  // The conversion may change the id in place, so the kind is determined only afterwards.
  if (std::uint64_t r = srv_SSeqId2SeqId(c.t(), &sequence); failed(r)) return c.callee(r, 200);
  std::uint16_t k = kindOf(sequence);
  if (k != OK_SEQ && k != OK_S_SEQ) return c.fail(RES_INVALID_VALUE, 3);
  if (std::uint64_t r = fillSequence(c, sequence, k, out, 4); failed(r)) return r;
  return c.ok();
}

TALVEX_API TvResult sfc_TopographyGet(int32_t mode, TvObjectId start, int32_t* kind, OutTopoEle* element,
                                      uint64_t* cursor, TvTransaction t) {
  if (element) std::memset(element, 0, sizeof *element);
  Call c(kTopographyGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!kind || !element || !cursor) return c.fail(RES_INVALID_VALUE, 2);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 3);
  if (std::uint64_t r = srv_SSeqId2SeqId(c.t(), &start); failed(r)) return c.callee(r, 200);
  std::uint16_t k = kindOf(start);
  // Steps and transitions get their own answer because they are SFC elements, just not ones a walk
  // can start from. Other unsuitable kinds are reported as a wrong container.
  if (k == OK_STEP || k == OK_TRANSITION) return c.fail(RES_WRONG_SFC_ELEMENT, 4);
  if (!isAnyOf(k, {OK_S_SEQ, OK_T_SEQ, OK_SIMULTANOUS_SEQ, OK_SELECTION_SEQ, OK_LOOP, OK_BLOCK_TYPE, OK_SFC_BODY,
                   OK_JUMP, OK_SEQ, OK_CHART, OK_BLOCK}))
    return c.fail(RES_WRONG_CONTAINER, 5);
  if (std::uint64_t r = walkStart(c, &start, k, 6); failed(r)) return r;
  std::uint64_t id = 0;
  std::uint32_t end = 0;
  std::uint8_t copy[8];
  std::memcpy(copy, cursor, sizeof copy);
  if (std::uint64_t r = nextElement(c, mode, start, copy, &id, &end); failed(r)) return c.callee(r, 10);
  if (end == RES_NO_ITEM) return moved(c.end(RES_NO_ITEM, 11), copy, cursor);
  element->id = id;
  switch (kindOf(id)) {
    case OK_STEP:
      if (std::uint64_t r = readStep(c, id, &element->u.step, element->u.step.stepText,
                                     sizeof element->u.step.stepText, false, 20);
          failed(r))
        return r;
      *kind = STEP;
      break;
    case OK_TRANSITION:
      if (std::uint64_t r = readTransition(c, id, &element->u.transition, 30); failed(r)) return r;
      *kind = TRANSITION;
      break;
    case OK_JUMP:
      if (std::uint64_t r = fillJump(c, id, &element->u.jump); failed(r)) return r;
      *kind = JUMP;
      break;
    // For these kinds only the id and kind are returned. To see what is inside, the caller starts
    // another walk with this id as start and a separate cursor.
    case OK_S_SEQ: *kind = S_SEQ; break;
    case OK_T_SEQ: *kind = T_SEQ; break;
    case OK_LOOP: *kind = LOOP; break;
    case OK_SIMULTANOUS_SEQ: *kind = SIMULTANOUS_SEQ; break;
    case OK_SELECTION_SEQ: *kind = SELECTION_SEQ; break;
    case OK_SEQ: *kind = SEQ; break;
    default:
      return c.fail(RES_DB_INCONSISTENT, 12);
  }
  return moved(end == RES_LAST_ITEM ? c.end(RES_LAST_ITEM, 14) : c.ok(), copy, cursor);
}

TALVEX_API TvResult sfc_TriggerGet(TvObjectId sequence, OutTriggerAttr* out, TvObjectId* trigger, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  if (trigger) *trigger = 0;
  Call c(kTriggerGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || !trigger) return c.fail(RES_INVALID_VALUE, 2);
  if (std::uint64_t r = srv_SSeqId2SeqId(c.t(), &sequence); failed(r)) return c.callee(r, 200);
  std::uint16_t k = kindOf(sequence);
  if (k != OK_S_SEQ && k != OK_SEQ) {
    // Separates a known SFC object that cannot own a trigger from an object of a foreign kind, so
    // the caller gets a more exact result.
    bool element = isAnyOf(k, {OK_T_SEQ, OK_SIMULTANOUS_SEQ, OK_SELECTION_SEQ, OK_LOOP, OK_CHART, OK_BLOCK_TYPE,
                               OK_BLOCK, OK_TRANSITION, OK_SFC_BODY, OK_STEP, OK_JUMP});
    return c.fail(element ? RES_WRONG_SFC_ELEMENT : RES_WRONG_CONTAINER, 3);
  }
  bool several = false;
  if (std::uint64_t r = triggerOf(c, sequence, trigger, &several); failed(r)) return c.callee(r, 4);
  // A sequence without a trigger is a success here: *trigger is 0 and the attributes stay zeroed.
  // sfc_TriggerAttributesGet treats the same case as an error.
  if (!*trigger) return c.ok();
  if (several) return c.fail(RES_INVALID_VALUE, 5);
  if (kindOf(*trigger) != OK_SEQ_TRIGGER) return c.fail(RES_DB_INCONSISTENT, 6);
  TransitionView v;
  if (std::uint64_t r = readTrigger(c, *trigger, &v, 7); failed(r)) return r;
  fillTransitionAttr(v, out);
  return c.ok();
}

TALVEX_API TvResult sfc_StepAttributesGet(TvObjectId step, OutStepAttr* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kStepAttributesGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  // The kind comes from the id alone, so an unsuitable id is refused before any record is read.
  if (kindOf(step) != OK_STEP) return c.fail(RES_NOT_STEP, 3);
  if (std::uint64_t r = readStep(c, step, out, out->stepText, sizeof out->stepText, true, 10); failed(r)) return r;
  return c.ok();
}

TALVEX_API TvResult sfc_TransitionAttributesGet(TvObjectId transition, OutTransitionAttr* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kTransitionAttributesGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(transition) != OK_TRANSITION) return c.fail(RES_NOT_TRANSITION, 3);
  if (std::uint64_t r = readTransition(c, transition, out, 10); failed(r)) return r;
  return c.ok();
}

TALVEX_API TvResult sfc_TriggerAttributesGet(TvObjectId object, OutTriggerAttr* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kTriggerAttributesGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  if (std::uint64_t r = srv_SSeqId2SeqId(c.t(), &object); failed(r)) return c.callee(r, 200);
  std::uint16_t k = kindOf(object);
  // This kind succeeds at once with zeroed attributes, and no trigger is looked up.
  if (k == OK_S_SEQ) return c.ok();
  // A trigger id is used directly, while an OK_SEQ id is first resolved to its one trigger. Having
  // none or several is refused, as there would be no single set of attributes to return.
  std::uint64_t trigger = object;
  if (k == OK_SEQ) {
    bool several = false;
    if (std::uint64_t r = triggerOf(c, object, &trigger, &several); failed(r)) return c.callee(r, 4);
    if (!trigger || several) return c.fail(RES_INVALID_VALUE, 5);
  } else if (k != OK_SEQ_TRIGGER) {
    return c.fail(RES_NOT_SEQ_TRIGGER, 3);
  }
  TransitionView v;
  if (std::uint64_t r = readTrigger(c, trigger, &v, 10); failed(r)) return r;
  fillTransitionAttr(v, out);
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::sfc::sequences
