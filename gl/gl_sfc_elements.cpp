// Single attributes of SFC elements: the line number of a statement or
// comparison, the type of an action, the supervision time, minimum run time
// and operator confirmation of a step, the value of a constant operand and
// what an operand accesses, the numbers of steps, transitions and sequences,
// and their look-up by name.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/params/para_info.h>
#include <morrin/client/selection.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_numbers.h>
#include <morrin/sfc/sfc_tree.h>
#include <quassel.h>
#include <records/action.h>
#include <records/prim_expr.h>
#include <records/seq.h>
#include <records/seq_trigger.h>
#include <records/step.h>
#include <records/transition.h>

#include "dl_string.h"
#include "lookup_workers.h"
#include "gl_error.h"

namespace talvex::gl::sfc_elements {
namespace {

using lookup::writeRecord;

// Each entry point hands its own id to the Call it opens. The shared workers take the id as their
// fid parameter, so one body can serve several entry points and still open the call under the
// right one.
constexpr std::int32_t kLineNumberGet = 0x316B2;
constexpr std::int32_t kActionTypeGet = 0x316B3;
constexpr std::int32_t kSupervisionTimeSet = 0x316A8;
constexpr std::int32_t kMinRunTimeSet = 0x316A9;
constexpr std::int32_t kConfirmationSet = 0x316AA;
constexpr std::int32_t kConstantSet = 0x316AB;
constexpr std::int32_t kAccessReplace = 0x3070D;
constexpr std::int32_t kStepNumberGet = 0x316BC;
constexpr std::int32_t kTransitionNumberGet = 0x316BE;
constexpr std::int32_t kSequenceNumberGet = 0x316C0;
constexpr std::int32_t kStepIdGet = 0x316C2;
constexpr std::int32_t kTransitionIdGet = 0x316C4;
constexpr std::int32_t kSequenceIdGet = 0x316C6;

// The id look-ups' answer when no child bears the name.
constexpr std::uint32_t kNotFound = 21;
// The change notice handed to the simulation mapping (its first integer is
// the code of the changed setting).
constexpr std::size_t kNoticeSize = 80;
// The constant operand's value text.
constexpr std::size_t kValueSize = 257;

namespace st = rec::step;

// Returns 0 on success, so callers test the result directly and pass a non-zero one straight on.
// The child comes by value, which lets a caller give the same variable as child and as target:
// clearing *parent first does not lose the id that is looked up. The at number tells the callers'
// failure places apart.
std::uint64_t parentOf(Call& c, std::uint64_t child, std::uint64_t* parent, std::uint16_t at) {
  *parent = 0;
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_ELEMENT, child, parent); failed(r)) return c.callee(r, at);
  return 0;
}

// ---- Step settings ----------------------------------------------------------

enum class Setting { Supervision, MinRun, Confirmation };

// Shared worker of the three step setters. A zero flag leads to a notice for the simulation
// mapping, a non-zero flag to a step of the setting's change counter; one call never does both. An
// equal value ends early with success and does neither.
std::uint64_t stepSettingSet(std::int32_t fid, Setting which, std::uint64_t step, std::int32_t value,
                             std::int32_t flag, std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(step) != OK_STEP) return c.fail(RES_NOT_STEP, 2);
  // The flag is inverted here: 0 passes 1, anything else passes 0. This runs before the old value
  // is compared, so a call that sets the value already stored still gets this far.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), step, flag == 0 ? 1 : 0, 0); failed(r)) return c.callee(r, 3);
  void* rec = nullptr;
  if (std::uint64_t r = writeRecord(c.t(), step, OK_STEP, st::kSize, &rec); failed(r)) return c.callee(r, 4);
  std::int32_t code = 0;
  switch (which) {
    case Setting::Supervision:
      if (st::supervisionTime.get(rec) == value) return c.ok();
      st::supervisionTime.set(rec, value);
      // The counter is one byte and wraps, 255 going to 0. It shows that something changed, not
      // how often in total.
      if (flag) st::supervisionChanges.set(rec, static_cast<std::uint8_t>(st::supervisionChanges.get(rec) + 1));
      code = 5;
      break;
    case Setting::MinRun:
      if (st::minTime.get(rec) == value) return c.ok();
      st::minTime.set(rec, value);
      if (flag) st::minTimeChanges.set(rec, static_cast<std::uint8_t>(st::minTimeChanges.get(rec) + 1));
      code = 6;
      break;
    case Setting::Confirmation: {
      // The field holds one byte, so the value is narrowed before the comparison. Comparing the
      // full 32 bits could report a difference that the stored byte cannot hold.
      const auto byte = static_cast<std::uint8_t>(value);
      if (st::confirmation.get(rec) == byte) return c.ok();
      st::confirmation.set(rec, byte);
      if (flag) st::confirmChanges.set(rec, static_cast<std::uint8_t>(st::confirmChanges.get(rec) + 1));
      code = 7;
      break;
    }
  }
  // Reached only after a real change, since the equal cases have already returned. The switch has
  // set code to 5, 6 or 7 by now.
  if (flag == 0) {
    std::uint8_t notice[kNoticeSize] = {};
    // Copying the bytes fills the first integer without casting the byte array to an integer
    // pointer. The remaining 76 of the 80 bytes stay zero.
    std::memcpy(notice, &code, sizeof code);
    if (std::uint64_t r = srv_SimMapping(c.t(), step, 3, notice, nullptr); failed(r)) return c.callee(r, 5);
  }
  return c.ok();
}

// ---- Numbers ---------------------------------------------------------------

enum class Numbered { Step, Transition, Sequence };

// Shared worker of the three number getters. The output is cleared before the call opens, so a
// refused start or a wrong kind also leaves 0 there; a null pointer is reported only once the call
// has begun.
std::uint64_t numberGet(std::int32_t fid, Numbered what, std::uint64_t object, std::uint16_t* number,
                        std::uint16_t t) {
  if (number) *number = 0;
  Call c(fid, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!number) return c.fail(RES_INVALID_VALUE, 90);
  const std::uint16_t kind = what == Numbered::Step ? OK_STEP : what == Numbered::Transition ? OK_TRANSITION : OK_SEQ;
  const std::size_t size = what == Numbered::Step         ? st::kSize
                           : what == Numbered::Transition ? rec::transition::kSize
                                                          : rec::seq::kSize;
  // The kind must match before the record is read, because the size and the field used below
  // belong to that one record layout. A transition given to the step getter stops here.
  if (kindOf(object) != kind) return c.fail(RES_WRONG_KIND, 2);
  const void* rec = nullptr;
  if (std::uint64_t r = recordRead(c.t(), object, kind, size, &rec); failed(r)) return c.callee(r, 3);
  *number = what == Numbered::Step         ? st::number.get(rec)
            : what == Numbered::Transition ? rec::transition::number.get(rec)
                                           : rec::seq::number.get(rec);
  return c.ok();
}

// ---- Ids by name ------------------------------------------------------------

std::uint64_t idByName(std::int32_t fid, Numbered what, std::uint64_t container, const char* name,
                       std::uint64_t* found, std::uint16_t t) {
  // Walks the children of one parent and compares names until the first match, so with equal names
  // the earliest in link order wins. The result stays 0 unless a match is found.
  if (found) *found = 0;
  Call c(fid, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!name || !found) return c.fail(RES_INVALID_VALUE, 90);
  std::uint64_t parent = container;
  const std::uint16_t kind = kindOf(container);
  if (what == Numbered::Sequence) {
    // Sequences do not hang on the chart itself: its id is first exchanged for the one
    // srv_ReplicationIdGet gives, which must be an SFC body. A block type or a body serves as the
    // parent directly.
    if (kind == OK_CHART) {
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), container, &parent); failed(r)) return c.callee(r, 3);
      if (kindOf(parent) != OK_SFC_BODY) return c.fail(RES_WRONG_KIND, 2);
    } else if (kind != OK_BLOCK_TYPE && kind != OK_SFC_BODY) {
      return c.fail(RES_WRONG_KIND, 2);
    }
  } else if (kind != OK_SEQ) {
    return c.fail(RES_WRONG_KIND, 2);
  }
  // The walk keeps its position here between passes, so the cursor must live outside the loop and
  // start zeroed.
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = what == Numbered::Sequence
                          ? tms_PcLinkNextWithFilter(c.t(), mode, LK_ELEMENT, parent, srv_FilterSeqTriggersAndActions,
                                                     cursor, &child)
                          : tms_PcLinkNext(c.t(), mode, what == Numbered::Step ? LK_SEQ_STEP : LK_SEQ_TRANSITION,
                                           parent, cursor, &child);
    // The walk's answer is a status rather than plain success. NONE and END_FILTERED come without
    // a child, CHILD and LAST with one; anything else is passed on as a failure.
    const std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED) break;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 4);
    char childName[SRV_OBJECT_NAME_SIZE + 1] = {};
    if (std::uint64_t w = srv_ObjectNameGet(c.t(), child, childName); failed(w)) return c.callee(w, 5);
    if (dl_StringCompare(childName, name) == 0) {
      *found = child;
      return c.ok();
    }
    // LAST still delivers a child, so this test must follow the name comparison. Placed before it,
    // a name borne by the last child would never be found.
    if (e == TMS_LINK_LAST) break;
  }
  return c.end(kNotFound, 6);
}

}  // namespace

extern "C" {

// Takes a statement, a comparison or an operand directly below one of them. For an operand the
// parent replaces element, and the parent's kind then picks the service to ask.
TALVEX_API TvResult gl_LEleLineNumberGet(TvObjectId element, uint8_t* lineNumber, TvTransaction t) {
  Call c(kLineNumberGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!lineNumber) return c.fail(RES_INVALID_VALUE, 90);
  std::uint16_t kind = kindOf(element);
  if (kind == OK_PRIM_EXPR) {
    if (std::uint64_t f = parentOf(c, element, &element, 2)) return f;
    kind = kindOf(element);
    // An operand below something else is an invalid value, while an element of a foreign kind gets
    // RES_WRONG_KIND below. Callers can tell the two apart.
    if (kind != OK_ASSIGNMENT_STATEMENT && kind != OK_COMPARISON) return c.fail(RES_INVALID_VALUE, 3);
  } else if (kind != OK_ASSIGNMENT_STATEMENT && kind != OK_COMPARISON) {
    return c.fail(RES_WRONG_KIND, 1);
  }
  std::uint64_t r = kind == OK_ASSIGNMENT_STATEMENT ? srv_AssignStateLineNumberGet(c.t(), element, lineNumber)
                                                    : srv_ComparisonLineNumberGet(c.t(), element, lineNumber);
  if (failed(r)) return c.callee(r, kind == OK_ASSIGNMENT_STATEMENT ? 4 : 5);
  return c.ok();
}

// Climbs to the action from wherever the caller starts: an operand takes two steps up, an
// assignment one, an action none. The kind of the object reached last is what counts.
TALVEX_API TvResult gl_ActionTypeGet(TvObjectId element, int32_t* actionType, TvTransaction t) {
  if (actionType) *actionType = 0;
  Call c(kActionTypeGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!actionType) return c.fail(RES_INVALID_VALUE, 90);
  std::uint64_t action = element;
  std::uint16_t kind = kindOf(action);
  if (kind == OK_PRIM_EXPR) {
    if (std::uint64_t f = parentOf(c, action, &action, 2)) return f;
    if (kindOf(action) != OK_ASSIGNMENT_STATEMENT) return c.fail(RES_WRONG_KIND, 3);
    // Setting kind lets the next block run as well, so an operand goes on from its assignment to
    // the action.
    kind = OK_ASSIGNMENT_STATEMENT;
  }
  if (kind == OK_ASSIGNMENT_STATEMENT) {
    if (std::uint64_t f = parentOf(c, action, &action, 4)) return f;
    kind = kindOf(action);
  }
  if (kind != OK_ACTION) return c.fail(RES_WRONG_KIND, 5);
  const void* rec = nullptr;
  if (std::uint64_t r = recordRead(c.t(), action, OK_ACTION, rec::action::kSize, &rec); failed(r))
    return c.callee(r, 6);
  *actionType = rec::action::actionKind.get(rec);
  return c.ok();
}

TALVEX_API TvResult gl_StepSupervisionTimeSet(TvObjectId step, int32_t time, int32_t flag, TvTransaction t) {
  return stepSettingSet(kSupervisionTimeSet, Setting::Supervision, step, time, flag, t);
}

TALVEX_API TvResult gl_StepMinRunTimeSet(TvObjectId step, int32_t time, int32_t flag, TvTransaction t) {
  return stepSettingSet(kMinRunTimeSet, Setting::MinRun, step, time, flag, t);
}

// Only the low byte of confirmation goes on: 1 stays 1, and 0x102 arrives as 2.
TALVEX_API TvResult gl_StepOperatorConfirmationSet(TvObjectId step, uint32_t confirmation, int32_t flag,
                                                   TvTransaction t) {
  return stepSettingSet(kConfirmationSet, Setting::Confirmation, step,
                        static_cast<std::int32_t>(static_cast<std::uint8_t>(confirmation)), flag, t);
}

TALVEX_API TvResult gl_ConstantSet(TvObjectId operand, char value[GL_CONSTANT_VALUE_SIZE], int32_t flag, TvTransaction t) {
  // The caller's text is read up to its end (256 characters at most) into a
  // copy; the copy, never the caller's buffer, is padded and converted.
  char local[kValueSize] = {};
  std::size_t given = value ? strnlen(value, kValueSize) : 0;
  Call c(kConstantSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!value) return c.fail(RES_INVALID_VALUE, 90);
  // strnlen gives 257 when no terminator lies within the first 257 bytes, so 256 characters are
  // the longest text accepted. The copy then leaves at least one zero byte at the end of local.
  if (given >= kValueSize) return c.fail(RES_INVALID_VALUE, 1);
  std::memcpy(local, value, given);
  if (kindOf(operand) != OK_PRIM_EXPR) return c.fail(RES_NOT_PRIM_EXPR, 2);
  const void* prim = nullptr;
  if (std::uint64_t r = recordRead(c.t(), operand, OK_PRIM_EXPR, rec::prim_expr::kSize, &prim); failed(r))
    return c.callee(r, 3);
  if (rec::prim_expr::operandKind.get(prim) != SRV_OPERAND_CONSTANT) return c.fail(RES_NOT_CONSTANT, 4);
  std::int32_t family = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), operand, &family); failed(r)) return c.callee(r, 5);
  const bool y5 = family == CF_Y5 || family == CF_Y5_B;
  // The argument is 0 only for the two Y5 families with a non-zero flag. Another family with flag
  // 1 passes 1, unlike stepSettingSet, where the flag alone decides.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), operand, y5 && flag != 0 ? 0 : 1, 0); failed(r))
    return c.callee(r, 6);
  std::int32_t changed = 0;
  std::uint64_t r = srv_ValueToIecConvert(c.t(), operand, 1, local, &changed);
  const std::uint32_t conv = errorId(r);
  // A syntax error is turned into RES_INVALID_VALUE, while a text too long or out of range keeps
  // its own id, so the caller sees which of the two it was.
  if (conv == SRV_VALUE_SYNTAX) return c.fail(RES_INVALID_VALUE, 7);
  if (conv == SRV_VALUE_TOO_LONG || conv == SRV_VALUE_RANGE) return c.fail(conv, 8);
  if (failed(r)) return c.callee(r, 9);
  // Ends the buffer whatever the conversion wrote, since the text is used as a string from here
  // on.
  local[kValueSize - 1] = '\0';
  r = srv_ValueSet(c.t(), 0, operand, local, nullptr, 0, flag, nullptr);
  if (errorId(r) == SRV_VALUE_NOT_SETTABLE) return c.fail(RES_INVALID_VALUE, 10);
  if (failed(r)) return c.callee(r, 11);
  // The counters below move for a zero flag, the reverse of stepSettingSet. Where the operand sits
  // decides which record counts the change.
  if (flag == 0) {
    std::uint64_t topo = 0;
    std::int32_t topoKind = 0;
    r = srv_LEleTopoEleGet(c.t(), operand, &topo, &topoKind);
    if (errorId(r) == SRV_NO_TOPO_ELEMENT) return c.fail(RES_INVALID_VALUE, 12);
    if (failed(r)) return c.callee(r, 13);
    void* rec = nullptr;
    switch (topoKind) {
      case STEP:
      case SEQ:
      case SFC_TOPO_KIND_10: {
        std::uint64_t root = 0;
        if (r = srv_LEleRootGet(c.t(), operand, &root); failed(r)) return c.callee(r, 14);
        // Asks for the record only up to the end of changeCount, the one field touched here. The
        // counter has 16 bits and wraps from 65535 to 0.
        if (r = writeRecord(c.t(), root, 0, rec::action::changeCount.end(), &rec); failed(r)) return c.callee(r, 15);
        rec::action::changeCount.set(rec, static_cast<std::uint16_t>(rec::action::changeCount.get(rec) + 1));
        break;
      }
      case TRANSITION:
        if (r = writeRecord(c.t(), topo, OK_TRANSITION, rec::transition::kSize, &rec); failed(r))
          return c.callee(r, 16);
        rec::transition::conditionChanges.set(
            rec, static_cast<std::uint16_t>(rec::transition::conditionChanges.get(rec) + 1));
        break;
      case SEQ_TRIGGER:
        if (r = writeRecord(c.t(), topo, OK_SEQ_TRIGGER, rec::seq_trigger::kSize, &rec); failed(r))
          return c.callee(r, 17);
        rec::seq_trigger::conditionChanges.set(
            rec, static_cast<std::uint16_t>(rec::seq_trigger::conditionChanges.get(rec) + 1));
        break;
      default:
        return c.fail(RES_INVALID_VALUE, 18);
    }
  }
  // The result is taken before the caller's buffer is touched, so a failed end leaves the text as
  // it was given.
  std::uint64_t done = c.ok();
  // The converted text goes back only where it fits the caller's text (its
  // length as given, with the terminator); a longer one leaves it as given.
  if (!failed(done)) {
    const std::size_t converted = strnlen(local, kValueSize - 1);
    // With 5 characters given, 6 bytes are known to be there: 5 converted characters and the
    // terminator just fit, 6 characters would not.
    if (converted <= given) {
      std::memcpy(value, local, converted);
      value[converted] = '\0';
    }
  }
  return done;
}

// Only the operand's kind is tested here; a refusal of the replacement has to come from
// srv_SfcAccessReplace.
TALVEX_API TvResult gl_SfcAccessReplace(TvObjectId operand, TvObjectId replacement, TvTransaction t) {
  Call c(kAccessReplace, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(operand) != OK_PRIM_EXPR) return c.fail(RES_NOT_PRIM_EXPR, 1);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), operand, 1, 0); failed(r)) return c.callee(r, 2);
  if (std::uint64_t r = srv_SfcAccessReplace(c.t(), operand, replacement); failed(r)) return c.callee(r, 3);
  return c.ok();
}

TALVEX_API TvResult gl_StepNumberGet(TvObjectId step, uint16_t* number, TvTransaction t) {
  return numberGet(kStepNumberGet, Numbered::Step, step, number, t);
}

TALVEX_API TvResult gl_TransitionNumberGet(TvObjectId transition, uint16_t* number, TvTransaction t) {
  return numberGet(kTransitionNumberGet, Numbered::Transition, transition, number, t);
}

TALVEX_API TvResult gl_SfcSequenceNumberGet(TvObjectId sequence, uint16_t* number, TvTransaction t) {
  return numberGet(kSequenceNumberGet, Numbered::Sequence, sequence, number, t);
}

// Searches the steps linked to this one sequence, so a step of that name in another sequence is
// not found.
TALVEX_API TvResult gl_StepIdGet(TvObjectId sequence, const char* name, TvObjectId* step, TvTransaction t) {
  return idByName(kStepIdGet, Numbered::Step, sequence, name, step, t);
}

TALVEX_API TvResult gl_TransitionIdGet(TvObjectId sequence, const char* name, TvObjectId* transition,
                                       TvTransaction t) {
  return idByName(kTransitionIdGet, Numbered::Transition, sequence, name, transition, t);
}

// Accepts a chart, an SFC body or a block type as sfc; the walk passes a filter for sequence
// triggers and actions.
TALVEX_API TvResult gl_SfcSequenceIdGet(TvObjectId sfc, const char* name, TvObjectId* sequence, TvTransaction t) {
  return idByName(kSequenceIdGet, Numbered::Sequence, sfc, name, sequence, t);
}

}  // extern "C"

}  // namespace talvex::gl::sfc_elements
