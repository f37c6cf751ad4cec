// What the sfc_ files share: records of an expected kind, default names and
// the fill of step and transition descriptions.
#include "sfc_common.h"

#include <cstdio>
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

std::uint64_t readAs(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size, const void** record,
                     std::uint32_t* code) {
  *code = 0;
  *record = nullptr;
  if (std::uint64_t r = tms_ObjectRead(t, id, record); failed(r)) return r;
  std::uint16_t stored = 0;
  std::memcpy(&stored, *record, sizeof stored);
  if (stored != kind || !recordHolds(id, size)) *code = RES_DB_INCONSISTENT;
  return 0;
}

bool stepName(const void* r, char* out) {
  std::memset(out, 0, 17);
  rec::step::name.get(r, out, 17);
  if (out[0]) return true;
  switch (rec::step::stepKind.get(r)) {
    case 0:
      GetMessageTextOP(HARLUNE_MSG_START_STEP, out, 17);
      return true;
    case 1:
      GetMessageTextOP(HARLUNE_MSG_END_STEP, out, 17);
      return true;
    case 2:
      std::snprintf(out, 17, "%u", static_cast<unsigned>(rec::step::number.get(r)));
      return true;
    default:
      return false;
  }
}

void transitionName(const void* r, char* out) {
  std::memset(out, 0, 17);
  rec::transition::name.get(r, out, 17);
  if (!out[0]) std::snprintf(out, 17, "%u", static_cast<unsigned>(rec::transition::number.get(r)));
}

std::uint64_t hasChildren(std::uint16_t t, std::uint64_t id, bool* yes) {
  *yes = false;
  std::uint8_t cursor[8] = {};
  std::uint64_t child = 0;
  std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_ELEMENT, id, cursor, &child);
  std::uint32_t e = errorId(r);
  if (e == TMS_LINK_CHILD || e == TMS_LINK_LAST) {
    *yes = true;
    return 0;
  }
  return e == TMS_LINK_NONE ? 0 : r;
}

std::uint64_t readStep(Call& c, std::uint64_t step, StepView* v, char* stepText, std::size_t size, bool always,
                       std::uint16_t at) {
  const void* r = nullptr;
  std::uint32_t code = 0;
  if (std::uint64_t w = readAs(c.t(), step, OK_STEP, rec::step::kSize, &r, &code); failed(w)) return c.callee(w, at);
  if (code) return c.fail(code, at);
  namespace s = rec::step;
  if (!stepName(r, v->name)) return c.fail(RES_INVALID_VALUE, at + 1);
  s::comment.get(r, v->comment, sizeof v->comment);
  v->number = s::number.get(r);
  v->stepKind = s::stepKind.get(r);
  v->supervisionTime = s::supervisionTime.get(r);
  v->confirmation = s::confirmation.get(r);
  v->elementFlag = s::elementFlag.get(r);
  s::elementText.get(r, v->elementText, sizeof v->elementText);
  v->elementValue = s::elementValue.get(r);
  v->minTime = s::minTime.get(r);
  v->textMarker = static_cast<std::int32_t>(s::textMarker.get(r));
  std::uint16_t varLength = s::varTextLen.get(r);
  bool program = false;
  if (std::uint64_t w = hasChildren(c.t(), step, &program); failed(w)) return c.callee(w, at + 2);
  v->hasProgram = program || v->supervisionTime || v->minTime || v->confirmation ? 1 : 0;
  if (varLength > 0) {
    // Never more than the field holds: the stored length may say more.
    std::uint32_t count = varLength < sizeof v->varText - 1 ? varLength : sizeof v->varText - 1;
    if (std::uint64_t w = srv_VarStringGet(c.t(), step, count, v->varText); failed(w)) return c.callee(w, at + 3);
    v->varText[sizeof v->varText - 1] = '\0';
  }
  if (std::uint64_t w = srv_HelmoSeparatorChange(c.t(), v->varText, sizeof v->varText); failed(w))
    return c.callee(w, at + 4);
  if (always || v->textMarker)
    if (std::uint64_t w = srv_StepTextGet(c.t(), step, stepText, size); failed(w)) return c.callee(w, at + 5);
  return 0;
}

std::uint64_t readTransition(Call& c, std::uint64_t transition, TransitionView* v, std::uint16_t at) {
  const void* r = nullptr;
  std::uint32_t code = 0;
  if (std::uint64_t w = readAs(c.t(), transition, OK_TRANSITION, rec::transition::kSize, &r, &code); failed(w))
    return c.callee(w, at);
  if (code) return c.fail(code, at);
  namespace x = rec::transition;
  transitionName(r, v->name);
  x::comment.get(r, v->comment, sizeof v->comment);
  v->number = x::number.get(r);
  v->elementFlag = x::elementFlag.get(r);
  x::elementText.get(r, v->elementText, sizeof v->elementText);
  v->elementValue = x::elementValue.get(r);
  bool condition = false;
  if (std::uint64_t w = hasChildren(c.t(), transition, &condition); failed(w)) return c.callee(w, at + 2);
  v->hasCondition = condition ? 1 : 0;
  return 0;
}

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

void fillTransitionAttr(const TransitionView& v, OutTransitionAttr* out) {
  out->hasCondition = v.hasCondition;
  std::memcpy(out->name, v.name, sizeof out->name);
  std::memcpy(out->comment, v.comment, sizeof out->comment);
  out->number = v.number;
  out->elementFlag = v.elementFlag;
  std::memcpy(out->elementText, v.elementText, sizeof out->elementText);
  out->elementValue = v.elementValue;
}

bool terminated(const char* field, std::size_t width) { return std::memchr(field, 0, width) != nullptr; }

bool stepLike(std::uint16_t kind) {
  return kind == OK_STEP || kind == OK_LOOP || kind == OK_SIMULTANOUS_SEQ || kind == OK_JUMP;
}
bool transitionLike(std::uint16_t kind) { return kind == OK_TRANSITION || kind == OK_SELECTION_SEQ; }

}  // namespace talvex::sfc
