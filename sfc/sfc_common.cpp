// What the sfc_ files share: records of an expected kind, default names and
// the fill of step and transition descriptions.
#include "sfc_common.h"

#include <charconv>
#include <cstring>

#include <harlune.h>
#include <morrin.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/core/varstring.h>
#include <quassel.h>
#include <records/seq_trigger.h>
#include <records/step.h>
#include <records/transition.h>

namespace talvex::sfc {

// Two channels report trouble, so callers test both: the returned word for a failed read, then
// *code for a record that does not fit. In the second case *record is already set, and must not be
// used until *code is known to be 0.
std::uint64_t readAs(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size, const void** record,
                     std::uint32_t* code) {
  *code = 0;
  *record = nullptr;
  if (std::uint64_t r = tms_ObjectRead(t, id, record); failed(r)) return r;
  std::uint16_t stored = 0;
  // The kind is the first two bytes of the record; memcpy reads them without assuming that the
  // pointer is aligned.
  std::memcpy(&stored, *record, sizeof stored);
  if (stored != kind || !recordHolds(id, size)) *code = RES_DB_INCONSISTENT;
  return 0;
}

namespace {
// A number in decimal into a name field of 17 bytes, terminated (what "%u"
// prints, without the formatting machinery).
void numberText(std::uint16_t number, char* out17) { *std::to_chars(out17, out17 + 16, number).ptr = '\0'; }
}  // namespace

// out must have room for 17 bytes. When the answer is false it holds only zeros.
bool stepName(const void* r, char* out) {
  std::memset(out, 0, 17);
  rec::step::name.get(r, out, 17);
  // A stored name wins before the step kind is looked at, so a named step of an unknown kind is
  // still accepted.
  if (out[0]) return true;
  switch (rec::step::stepKind.get(r)) {
    case 0:
      GetMessageTextOP(HARLUNE_MSG_START_STEP, out, 17);
      return true;
    case 1:
      GetMessageTextOP(HARLUNE_MSG_END_STEP, out, 17);
      return true;
    case 2:
      numberText(rec::step::number.get(r), out);
      return true;
    default:
      return false;
  }
}

void transitionName(const void* r, char* out) {
  std::memset(out, 0, 17);
  rec::transition::name.get(r, out, 17);
  // Unlike a step, a transition cannot be refused here: an unnamed one with number 12 becomes
  // "12", and the largest number, 65535, takes five digits.
  if (!out[0]) numberText(rec::transition::number.get(r), out);
}

std::uint64_t hasChildren(std::uint16_t t, std::uint64_t id, bool* yes) {
  *yes = false;
  std::uint8_t cursor[8] = {};
  std::uint64_t child = 0;
  std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_ELEMENT, id, cursor, &child);
  std::uint32_t e = errorId(r);
  // An only child answers TMS_LINK_LAST instead of TMS_LINK_CHILD, so both mean that there is one.
  if (e == TMS_LINK_CHILD || e == TMS_LINK_LAST) {
    *yes = true;
    return 0;
  }
  // Having no link is an answer, not a failure: 0 goes back and *yes stays false.
  return e == TMS_LINK_NONE ? 0 : r;
}

// Each stage records its failure at its own offset from at, up to at + 5, so a caller keeps six
// locations free. With at = 10, a failed child lookup is recorded at 12.
template <typename Out>
std::uint64_t readStep(Call& c, std::uint64_t step, Out* out, char* stepText, std::size_t size, bool always,
                       std::uint16_t at) {
  // A failure leaves out as the caller cleared it.
  auto refused = [&](std::uint64_t word) {
    std::memset(static_cast<void*>(out), 0, sizeof *out);
    return word;
  };
  const void* r = nullptr;
  std::uint32_t code = 0;
  if (std::uint64_t w = readAs(c.t(), step, OK_STEP, rec::step::kSize, &r, &code); failed(w))
    return refused(c.callee(w, at));
  if (code) return refused(c.fail(code, at));
  namespace s = rec::step;
  if (!stepName(r, out->name)) return refused(c.fail(RES_INVALID_VALUE, at + 1));
  s::comment.get(r, out->comment, sizeof out->comment);
  out->number = s::number.get(r);
  out->stepKind = s::stepKind.get(r);
  out->supervisionTime = s::supervisionTime.get(r);
  out->confirmation = s::confirmation.get(r);
  out->elementFlag = s::elementFlag.get(r);
  s::elementText.get(r, out->elementText, sizeof out->elementText);
  out->elementValue = s::elementValue.get(r);
  out->minTime = s::minTime.get(r);
  const auto textMarker = static_cast<std::int32_t>(s::textMarker.get(r));
  // Only an Out type with this field receives the marker; the local copy serves the step text
  // decision below for both types.
  if constexpr (requires { out->textMarker; }) out->textMarker = textMarker;
  // This is the last use of r; the calls that follow work from locals and out.
  std::uint16_t varLength = s::varTextLen.get(r);
  bool program = false;
  if (std::uint64_t w = hasChildren(c.t(), step, &program); failed(w)) return refused(c.callee(w, at + 2));
  // Children are not required: a step without any still gets 1 when a supervision time, a minimum
  // time or a confirmation is set.
  out->hasProgram = program || out->supervisionTime || out->minTime || out->confirmation ? 1 : 0;
  if (varLength > 0) {
    // Never more than the field holds: the stored length may say more.
    std::uint32_t count = varLength < sizeof out->varText - 1 ? varLength : sizeof out->varText - 1;
    if (std::uint64_t w = srv_VarStringGet(c.t(), step, count, out->varText); failed(w))
      return refused(c.callee(w, at + 3));
    // This ends a text that fills the field; after a shorter one, the zeros from the caller's
    // clearing remain.
    out->varText[sizeof out->varText - 1] = '\0';
  }
  if (std::uint64_t w = srv_HelmoSeparatorChange(c.t(), out->varText, sizeof out->varText); failed(w))
    return refused(c.callee(w, at + 4));
  // If neither holds, stepText is left untouched, so its content is then whatever the caller put
  // there.
  if (always || textMarker)
    if (std::uint64_t w = srv_StepTextGet(c.t(), step, stepText, size); failed(w))
      return refused(c.callee(w, at + 5));
  return 0;
}
// The template body is visible only in this source file, so another Out type needs its own
// instantiation here or linking fails.
template std::uint64_t readStep(Call&, std::uint64_t, OutTopoEleStep*, char*, std::size_t, bool, std::uint16_t);
template std::uint64_t readStep(Call&, std::uint64_t, OutStepAttr*, char*, std::size_t, bool, std::uint16_t);

// Offset at + 1 stays unused because naming a transition cannot fail; the child lookup keeps at +
// 2 as in readStep.
template <typename Out>
std::uint64_t readTransition(Call& c, std::uint64_t transition, Out* out, std::uint16_t at) {
  auto refused = [&](std::uint64_t word) {
    std::memset(static_cast<void*>(out), 0, sizeof *out);
    return word;
  };
  const void* r = nullptr;
  std::uint32_t code = 0;
  if (std::uint64_t w = readAs(c.t(), transition, OK_TRANSITION, rec::transition::kSize, &r, &code);
      failed(w))
    return refused(c.callee(w, at));
  if (code) return refused(c.fail(code, at));
  namespace x = rec::transition;
  transitionName(r, out->name);
  x::comment.get(r, out->comment, sizeof out->comment);
  out->number = x::number.get(r);
  out->elementFlag = x::elementFlag.get(r);
  x::elementText.get(r, out->elementText, sizeof out->elementText);
  out->elementValue = x::elementValue.get(r);
  bool condition = false;
  if (std::uint64_t w = hasChildren(c.t(), transition, &condition); failed(w))
    return refused(c.callee(w, at + 2));
  out->hasCondition = condition ? 1 : 0;
  return 0;
}
template std::uint64_t readTransition(Call&, std::uint64_t, OutTopoEleTransition*, std::uint16_t);
template std::uint64_t readTransition(Call&, std::uint64_t, OutTransitionAttr*, std::uint16_t);

// Nothing is cleared on failure: a failed child lookup leaves the fields already read in *v. The
// view's number is not written, so it keeps its initial 0.
std::uint64_t readTrigger(Call& c, std::uint64_t trigger, TransitionView* v, std::uint16_t at) {
  const void* r = nullptr;
  std::uint32_t code = 0;
  if (std::uint64_t w = readAs(c.t(), trigger, OK_SEQ_TRIGGER, rec::seq_trigger::kSize, &r, &code); failed(w))
    return c.callee(w, at);
  if (code) return c.fail(code, at);
  namespace g = rec::seq_trigger;
  g::name.get(r, v->name, sizeof v->name);
  g::comment.get(r, v->comment, sizeof v->comment);
  v->elementFlag = g::elementFlag.get(r);
  g::elementText.get(r, v->elementText, sizeof v->elementText);
  v->elementValue = g::elementValue.get(r);
  bool condition = false;
  if (std::uint64_t w = hasChildren(c.t(), trigger, &condition); failed(w)) return c.callee(w, at + 2);
  v->hasCondition = condition ? 1 : 0;
  return 0;
}

// The copy lengths come from out, so the view's arrays must be at least as wide as the matching
// fields there; widening one only in OutTransitionAttr would read past the view.
void fillTransitionAttr(const TransitionView& v, OutTransitionAttr* out) {
  out->hasCondition = v.hasCondition;
  std::memcpy(out->name, v.name, sizeof out->name);
  std::memcpy(out->comment, v.comment, sizeof out->comment);
  out->number = v.number;
  out->elementFlag = v.elementFlag;
  std::memcpy(out->elementText, v.elementText, sizeof out->elementText);
  out->elementValue = v.elementValue;
}

// The search stops at width: "abc" with its zero byte passes in 4 bytes, "abcd" filling all 4 does
// not.
bool terminated(const char* field, std::size_t width) { return std::memchr(field, 0, width) != nullptr; }

// Loops, simultaneous sequences and jumps count as steps, so a transition has to stand between one
// of them and a neighbouring step.
bool stepLike(std::uint16_t kind) {
  return kind == OK_STEP || kind == OK_LOOP || kind == OK_SIMULTANOUS_SEQ || kind == OK_JUMP;
}
// Branch and named sequences belong to neither class, so a kind that is not step-like is not
// necessarily transition-like.
bool transitionLike(std::uint16_t kind) { return kind == OK_TRANSITION || kind == OK_SELECTION_SEQ; }

}  // namespace talvex::sfc
