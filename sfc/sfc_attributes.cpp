// SFC attribute writers: the name, comment and settings of steps, transitions
// and triggers, and the priority of a named sequence.
#include <talvex/sfc.h>

#include <cstdio>
#include <cstring>

#include <harlune.h>
#include <morrin.h>
#include <morrin/params/para_info.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/core/varstring.h>
#include <quassel.h>
#include <records/seq.h>
#include <records/seq_trigger.h>
#include <records/step.h>
#include <records/transition.h>

#include "gl_error.h"
#include "sfc_common.h"

namespace talvex::sfc::attributes {
namespace {

// One code per exported writer, handed to Call as its first argument when the writer starts.
constexpr std::int32_t kStepAttributesSet = 0x7012D;
constexpr std::int32_t kTransitionAttributesSet = 0x70191;
constexpr std::int32_t kTriggerAttributesSet = 0x7019B;
constexpr std::int32_t kSequencePrioritySet = 0x700C5;

// Pads a text field of a caller's record with zero bytes up to its width.
std::uint64_t pad(char* field, std::uint32_t width) { return srv_Expand(field, '\0', width); }

// The name check of the writers: skipped for an empty name and for the
// object's present name; the server's check, then the name's holders in the
// scope that scopeOf finds. Answers 0 or the call's failure word.
template <typename Scope>
std::uint64_t nameCheck(Call& c, std::uint64_t object, const char* name, std::uint16_t kind, Scope scopeOf,
                        std::uint16_t at) {
  // The places reported from here count up from at. With the 12 that the writers pass, the
  // identity check reports 12, a refused name 13, another failure of the name check 14, a name in
  // use 15 and a failed lookup 16. The scope lookup brings its own numbers.
  if (!name[0]) return 0;
  std::uint64_t r = srv_ObjectNameIdentityCheck(c.t(), object, name);
  // Tested before failed(), so that keeping the present name ends the check with 0 however that
  // word is classed.
  if (errorId(r) == SRV_NAME_IDENTICAL) return 0;
  if (failed(r)) return c.callee(r, at);
  r = srv_NameCheck(c.t(), name, kind, object, 0, 0, 0);
  // These three ids reach the caller as the writer's own failure; other failures of the check go
  // through callee with the next number.
  if (isAnyOf(errorId(r), {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG})) return c.fail(errorId(r), at + 1);
  if (failed(r)) return c.callee(r, at + 2);
  std::uint64_t scope = 0;
  // The scope function has already reported its failure through the call, so its word is returned
  // as it is and not wrapped again.
  if (std::uint64_t w = scopeOf(&scope); failed(w)) return w;
  std::uint64_t holder = 0;
  r = srv_ObjectNameExist(c.t(), name, kind, scope, &holder);
  std::uint32_t e = errorId(r);
  // A name found in the scope is no conflict when the object itself holds it. If another object
  // holds it, the next line answers RES_NAME_IN_USE.
  if (e == SRV_NAME_FREE || (e == SRV_NAME_EXISTS && holder == object)) return 0;
  if (e == SRV_NAME_EXISTS) return c.fail(RES_NAME_IN_USE, at + 3);
  return c.callee(r, at + 4);
}

// The parent of an object over a link; a missing parent is RES_INVALID_VALUE.
std::uint64_t scopeOf(Call& c, std::uint16_t link, std::uint64_t object, std::uint64_t* scope, std::uint16_t at) {
  std::uint64_t r = tms_PcLinkParentGet(c.t(), link, object, scope);
  // The missing parent is picked out before the general failure test, since it has an answer of
  // its own. Callers must leave two numbers free, at and at + 1.
  if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_INVALID_VALUE, at);
  if (failed(r)) return c.callee(r, at + 1);
  return 0;
}

// Whether a name equals the text shown for a step by default.
bool isDefaultStepName(const char* name, std::uint8_t stepKind, std::uint16_t number) {
  // Zeroed because a step kind other than 0 or 1 loads no message text; shown then stays empty and
  // the first comparison is skipped.
  char shown[32] = {};
  if (stepKind == 0) GetMessageTextOP(HARLUNE_MSG_START_STEP, shown, 17);
  if (stepKind == 1) GetMessageTextOP(HARLUNE_MSG_END_STEP, shown, 17);
  if (shown[0] && std::strcmp(name, shown) == 0) return true;
  // The buffer is reused for the number in plain decimal. For step number 7 the name "7" matches
  // and "07" does not.
  std::snprintf(shown, sizeof shown, "%u", static_cast<unsigned>(number));
  return std::strcmp(name, shown) == 0;
}

// A SimMappingNotice with one change code, sent for an object.
std::uint64_t notice(std::uint16_t t, std::uint64_t object, std::int32_t code) {
  // The code fills the first four bytes and the rest of the record stays zero.
  std::uint8_t record[SRV_SIM_MAPPING_SIZE] = {};
  std::memcpy(record, &code, sizeof code);
  return srv_SimMapping(t, object, 3, record, nullptr);
}

// The transition and trigger writers' common fields, in their order.
template <typename Fields>
void storeFields(void* r, const InTransitionAttr* in, const char* name) {
  // The name is passed apart from the record because the transition writer may store an empty name
  // in place of the caller's.
  Fields::name.set(r, name);
  Fields::comment.set(r, in->comment);
  Fields::elementFlag.set(r, in->elementFlag);
  Fields::elementText.set(r, in->elementText);
  Fields::elementValue.set(r, in->elementValue);
}
// References to the field descriptors of one record layout. storeFields reaches them by member
// name, so this struct and the trigger's must offer the same names.
struct TransitionFields {
  static constexpr const rec::Text& name = rec::transition::name;
  static constexpr const rec::Text& comment = rec::transition::comment;
  static constexpr const rec::U8& elementFlag = rec::transition::elementFlag;
  static constexpr const rec::Text& elementText = rec::transition::elementText;
  static constexpr const rec::U16& elementValue = rec::transition::elementValue;
};
struct TriggerFields {
  static constexpr const rec::Text& name = rec::seq_trigger::name;
  static constexpr const rec::Text& comment = rec::seq_trigger::comment;
  static constexpr const rec::U8& elementFlag = rec::seq_trigger::elementFlag;
  static constexpr const rec::Text& elementText = rec::seq_trigger::elementText;
  static constexpr const rec::U16& elementValue = rec::seq_trigger::elementValue;
};

// Must succeed before padTransition, nameCheck or a string comparison touches the texts, as those
// take them as terminated strings.
bool transitionTextsEnd(const InTransitionAttr* in) {
  return terminated(in->name, sizeof in->name) && terminated(in->comment, sizeof in->comment) &&
         terminated(in->elementText, sizeof in->elementText);
}

// Works in the caller's own record, so the caller's text fields are changed even if a later step
// fails. A failure is already reported with the given number, and callers return it unchanged.
std::uint64_t padTransition(Call& c, InTransitionAttr* in, std::uint16_t at) {
  if (std::uint64_t r = pad(in->name, sizeof in->name); failed(r)) return c.callee(r, at);
  if (std::uint64_t r = pad(in->comment, sizeof in->comment); failed(r)) return c.callee(r, at);
  if (std::uint64_t r = pad(in->elementText, sizeof in->elementText); failed(r)) return c.callee(r, at);
  return 0;
}

}  // namespace

extern "C" {

TALVEX_API TvResult sfc_StepAttributesSet(TvObjectId step, InStepAttr* in, TvTransaction t) {
  Call c(kStepAttributesSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(step) != OK_STEP) return c.fail(RES_NOT_STEP, 2);
  if (!in) return c.fail(RES_INVALID_VALUE, 3);
  // Every text must end inside its field: nothing is read past a field.
  if (!terminated(in->name, sizeof in->name) || !terminated(in->comment, sizeof in->comment) ||
      !terminated(in->elementText, sizeof in->elementText) || !terminated(in->varText, sizeof in->varText) ||
      !terminated(in->stepText, sizeof in->stepText))
    return c.fail(RES_INVALID_VALUE, 4);
  // Stands after the argument checks and before the timestamp update and the padding, so a failure
  // here comes before either has touched anything.
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 5);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), step, 1, 0); failed(r)) return c.callee(r, 6);
  if (std::uint64_t r = pad(in->name, sizeof in->name); failed(r)) return c.callee(r, 7);
  if (std::uint64_t r = pad(in->comment, sizeof in->comment); failed(r)) return c.callee(r, 7);
  if (std::uint64_t r = pad(in->elementText, sizeof in->elementText); failed(r)) return c.callee(r, 7);

  // Runs only when nameCheck needs the scope, so an empty or unchanged name never looks up the
  // parent. It takes numbers 10 and 11, just below those of nameCheck.
  auto stepScope = [&](std::uint64_t* scope) { return scopeOf(c, LK_SEQ_STEP, step, scope, 10); };
  if (std::uint64_t r = nameCheck(c, step, in->name, OK_STEP, stepScope, 12); failed(r)) return r;

  void* p = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), step, &p); failed(r)) return c.callee(r, 20);
  // The record's size is confirmed before the first field is read or set through p.
  if (!recordHolds(step, rec::step::kSize)) return c.fail(RES_INVALID_VALUE, 21);
  namespace s = rec::step;
  // A default name is stored as an empty one. A step with number 12 that is given the name "12"
  // gets "", just as if no name had been passed. The kind and number come from the stored record,
  // not from the caller.
  bool byDefault = !in->name[0] || isDefaultStepName(in->name, s::stepKind.get(p), s::number.get(p));
  s::name.set(p, byDefault ? "" : in->name);
  s::comment.set(p, in->comment);
  s::elementFlag.set(p, in->elementFlag);
  s::elementText.set(p, in->elementText);
  s::elementValue.set(p, in->elementValue);
  if (std::uint64_t r = srv_HelmoSeparatorChange(c.t(), in->varText, sizeof in->varText); failed(r))
    return c.callee(r, 22);
  // Measured after the separator call, which is given the buffer itself, so the length belongs to
  // the text that is stored. strnlen keeps the count within the field.
  std::uint32_t varLength = static_cast<std::uint32_t>(strnlen(in->varText, sizeof in->varText));
  // The step record keeps just the length; the text itself goes to srv_VarStringSet below, and
  // both must come from the same varLength.
  s::varTextLen.set(p, static_cast<std::uint16_t>(varLength));

  // Each changed setting is stored and reported to the simulation mapping.
  if (s::supervisionTime.get(p) != in->supervisionTime) {
    s::supervisionTime.set(p, in->supervisionTime);
    if (std::uint64_t r = notice(c.t(), step, 5); failed(r)) return c.callee(r, 23);
  }
  // Comparing with the stored value means that a second call with the same settings sends no
  // notice.
  if (s::minTime.get(p) != in->minTime) {
    s::minTime.set(p, in->minTime);
    if (std::uint64_t r = notice(c.t(), step, 6); failed(r)) return c.callee(r, 24);
  }
  if (s::confirmation.get(p) != in->confirmation) {
    s::confirmation.set(p, in->confirmation);
    if (std::uint64_t r = notice(c.t(), step, 7); failed(r)) return c.callee(r, 25);
  }
  // An empty text resets the string instead of storing one of length 0. The length leaves out the
  // terminator, so "A+B" is set with 3.
  std::uint64_t r = varLength > 0 ? srv_VarStringSet(c.t(), step, varLength, in->varText)
                                  : srv_VarStringReset(c.t(), step);
  if (failed(r)) return c.callee(r, 26);
  if (r = srv_StepTextUpdate(c.t(), step, in->stepText, sizeof in->stepText); failed(r)) return c.callee(r, 27);
  return c.ok();
}

// Follows the step writer's order: the name is checked before the record is opened for writing, so
// a refused name leaves the stored fields as they were.
TALVEX_API TvResult sfc_TransitionAttributesSet(TvObjectId transition, InTransitionAttr* in, TvTransaction t) {
  Call c(kTransitionAttributesSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(transition) != OK_TRANSITION) return c.fail(RES_NOT_TRANSITION, 2);
  if (!in) return c.fail(RES_INVALID_VALUE, 3);
  if (!transitionTextsEnd(in)) return c.fail(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 5);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), transition, 1, 0); failed(r)) return c.callee(r, 6);
  if (std::uint64_t r = padTransition(c, in, 7); failed(r)) return r;
  auto transitionScope = [&](std::uint64_t* scope) { return scopeOf(c, LK_SEQ_TRANSITION, transition, scope, 10); };
  if (std::uint64_t r = nameCheck(c, transition, in->name, OK_TRANSITION, transitionScope, 12); failed(r)) return r;
  void* p = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), transition, &p); failed(r)) return c.callee(r, 20);
  if (!recordHolds(transition, rec::transition::kSize)) return c.fail(RES_INVALID_VALUE, 21);
  // Seventeen bytes are enough for a 32-bit unsigned value, which has at most ten digits, and its
  // terminator.
  char number[17] = {};
  std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(rec::transition::number.get(p)));
  // A name that merely repeats the transition's number is stored as empty: number 5 with the name
  // "5" gives "".
  storeFields<TransitionFields>(p, in, std::strcmp(in->name, number) == 0 ? "" : in->name);
  return c.ok();
}

TALVEX_API TvResult sfc_TriggerAttributesSet(TvObjectId object, InTransitionAttr* in, TvTransaction t) {
  Call c(kTriggerAttributesSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!in) return c.fail(RES_INVALID_VALUE, 2);
  // May replace the id in the local parameter, so the kind is read after this call.
  if (std::uint64_t r = srv_SSeqId2SeqId(c.t(), &object); failed(r)) return c.callee(r, 200);
  std::uint64_t trigger = object;
  std::uint16_t k = kindOf(object);
  if (k == OK_SEQ) {
    std::uint8_t cursor[8] = {};
    std::uint64_t r =
        tms_PcLinkNextWithFilter(c.t(), MODE_FIRST, LK_ELEMENT, object, srv_SelectSeqTriggers, cursor, &trigger);
    // A first answer of TMS_LINK_LAST means that the sequence has exactly one trigger. With none
    // or several the choice would be unclear, so the call is refused and the caller has to pass
    // the trigger itself.
    if (errorId(r) == TMS_LINK_NONE || errorId(r) == TMS_LINK_CHILD) return c.fail(RES_INVALID_VALUE, 3);
    // TMS_LINK_LAST is the expected answer here and is kept out of the failure test.
    if (failed(r) && errorId(r) != TMS_LINK_LAST) return c.callee(r, 4);
  } else if (k != OK_SEQ_TRIGGER) {
    return c.fail(RES_NOT_SEQ_TRIGGER, 5);
  }
  if (!transitionTextsEnd(in)) return c.fail(RES_INVALID_VALUE, 6);
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 7);
  // From here on the work is on the trigger, also when the caller passed its sequence.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), trigger, 1, 0); failed(r)) return c.callee(r, 8);
  if (std::uint64_t r = padTransition(c, in, 9); failed(r)) return r;
  // The name scope: the SFC body or type above the trigger's sequence.
  auto triggerScope = [&](std::uint64_t* scope) -> std::uint64_t {
    if (std::uint64_t r = scopeOf(c, LK_ELEMENT, trigger, scope, 10); failed(r)) return r;
    // Climbs at most one more level. For a trigger in a sequence of an SFC body, the first lookup
    // gives the sequence and this one the body; a trigger directly under a body or type skips it.
    if (!isAnyOf(kindOf(*scope), {OK_SFC_BODY, OK_BLOCK_TYPE}))
      if (std::uint64_t r = scopeOf(c, LK_ELEMENT, *scope, scope, 10); failed(r)) return r;
    if (!isAnyOf(kindOf(*scope), {OK_SFC_BODY, OK_BLOCK_TYPE})) return c.fail(RES_INVALID_VALUE, 11);
    return 0;
  };
  if (std::uint64_t r = nameCheck(c, trigger, in->name, OK_SEQ_TRIGGER, triggerScope, 12); failed(r)) return r;
  void* p = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), trigger, &p); failed(r)) return c.callee(r, 20);
  if (!recordHolds(trigger, rec::seq_trigger::kSize)) return c.fail(RES_INVALID_VALUE, 21);
  // Unlike steps and transitions, a trigger has no default name, so its name is stored as given.
  storeFields<TriggerFields>(p, in, in->name);
  return c.ok();
}

TALVEX_API TvResult sfc_SequencePrioritySet(TvObjectId sequence, uint8_t priority, TvTransaction t) {
  Call c(kSequencePrioritySet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = srv_SSeqId2SeqId(c.t(), &sequence); failed(r)) return c.callee(r, 200);
  if (kindOf(sequence) != OK_SEQ) return c.fail(RES_NOT_SEQ, 2);
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 3);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), sequence, 1, 0); failed(r)) return c.callee(r, 4);
  // Zero is the one value refused; the parameter's type limits the rest to 1 to 255.
  if (priority == 0) return c.fail(RES_PRIORITY_OUT_OF_RANGE, 5);
  void* p = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), sequence, &p); failed(r)) return c.callee(r, 6);
  if (!recordHolds(sequence, rec::seq::kSize)) return c.fail(RES_INVALID_VALUE, 7);
  rec::seq::priority.set(p, priority);
  // Comes after the new priority is in the record; a failure here still fails the whole call.
  if (std::uint64_t r = srv_SeqManagement(c.t(), sequence, 3); failed(r)) return c.callee(r, 8);
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::sfc::attributes
