// The logic of SFC steps and transitions as the generator reads it: the
// actions of a step, sequence, SFC type or chart with their action sections,
// and the boolean expressions of a condition or boolean expression on the
// caller's cursor.
#include <talvex/gen.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/sfc/sfc_tree.h>
#include <quassel.h>
#include <records/action.h>
#include <records/boolean_expression.h>

#include "gen_calls.h"
#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::sfc_logic_readers {
namespace {

using gen::isChild;

constexpr std::int32_t kActionsGet = 0x207D0;
constexpr std::int32_t kExpressionsGet = 0x208FC;

// Where a refused argument (a null record or cursor, MODE_NEXT on a cursor
// that never walked) is recorded.
constexpr std::uint16_t kBadArgumentAt = 90;

// The actions of the last MODE_FIRST: three can be filled, the fourth entry
// stays empty and marks the end.
constexpr int kMaxActions = 3;
alignas(8) thread_local struct Actions {
  int index = 0;
  std::uint32_t sections[kMaxActions + 1] = {};
  std::uint64_t ids[kMaxActions + 1] = {};
} g_actions;

std::uint64_t collectActions(Call& c, std::uint64_t owner) {
  const std::uint16_t t = c.t();
  switch (kindOf(owner)) {
    case OK_CHART: {
      std::uint64_t body = 0;
      if (std::uint64_t r = srv_ReplicationIdGet(t, owner, &body); failed(r)) return c.callee(r, 2);
      if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_WRONG_KIND, 3);
      owner = body;
      break;
    }
    case OK_STEP:
    case OK_SEQ:
    case OK_BLOCK_TYPE: break;
    default: return c.fail(RES_WRONG_KIND, 4);
  }
  Actions& a = g_actions;
  a = Actions{};
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    if (a.index == kMaxActions) return c.fail(RES_INVALID_VALUE, 5);
    std::uint64_t id = 0;
    std::uint64_t r = tms_PcLinkNextWithFilter(t, mode, LK_ELEMENT, owner, srv_SelectActions, cursor, &id);
    const std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED) break;
    if (!isChild(e)) return c.callee(r, 8);
    const void* rec = nullptr;
    if (std::uint64_t w = tms_ObjectRead(t, id, &rec); failed(w)) return c.callee(w, 6);
    if (kindOf(id) != OK_ACTION || !recordHolds(id, rec::action::kSize)) return c.fail(RES_DB_INCONSISTENT, 7);
    a.ids[a.index] = id;
    a.sections[a.index] = rec::action::actionKind.get(rec);
    ++a.index;
    if (e == TMS_LINK_LAST) break;
  }
  a.index = 0;
  return 0;
}

std::uint64_t deliverAction(Call& c, OutY5Action* out) {
  Actions& a = g_actions;
  if (a.index >= kMaxActions || a.ids[a.index] == 0) return c.end(RES_NO_ACTION, 9);
  out->actionId = a.ids[a.index];
  out->section = a.sections[a.index];
  out->nextSection = a.sections[a.index + 1];
  const bool last = a.ids[a.index + 1] == 0;
  ++a.index;
  return c.end(last ? RES_LAST_ACTION : RES_OK, 9);
}

std::uint64_t expression(Call& c, std::int32_t mode, std::uint64_t start, OutY5Expression* out,
                         std::uint64_t* cursor) {
  const std::uint16_t t = c.t();
  if (!out || !cursor || (mode != MODE_FIRST && mode != MODE_NEXT))
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  // A cursor that never walked is 0; MODE_NEXT on it would restart silently.
  if (mode == MODE_NEXT && *cursor == 0) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  std::uint64_t walk = *cursor;
  std::uint64_t container = start;
  switch (kindOf(start)) {
    case OK_BOOLEAN_EXPRESSION: break;
    case OK_TRANSITION:
    case OK_SEQ_TRIGGER: {
      // The condition is found with an iterator of this call's own, so that
      // the caller's cursor keeps only the walk over the expressions.
      std::uint64_t own = 0;
      std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_ELEMENT, start, &own, &container);
      if (errorId(r) == TMS_LINK_NONE) return c.end(RES_NO_EXPRESSION, 2);
      if (!isChild(errorId(r))) return c.callee(r, 3);
      break;
    }
    default: return c.fail(RES_WRONG_KIND, 4);
  }
  std::uint64_t element = 0;
  std::uint64_t r = tms_PcLinkNext(t, mode, LK_ELEMENT, container, &walk, &element);
  const std::uint32_t e = errorId(r);
  if (e == TMS_LINK_NONE) {
    *cursor = walk;
    return c.end(RES_NO_EXPRESSION, 9);
  }
  if (!isChild(e)) return c.callee(r, 10);
  std::uint32_t code = e == TMS_LINK_LAST ? RES_LAST_EXPRESSION : RES_OK;
  const void* rec = nullptr;
  if (std::uint64_t w = tms_ObjectRead(t, element, &rec); failed(w)) return c.callee(w, 5);
  switch (kindOf(element)) {
    case OK_BOOLEAN_EXPRESSION:
      if (!recordHolds(element, rec::boolean_expression::kSize)) return c.fail(RES_DB_INCONSISTENT, 7);
      out->expressionId = element;
      out->byte46 = rec::boolean_expression::opCode.get(rec);
      out->byte47 = rec::boolean_expression::secondCode.get(rec);
      break;
    case OK_COMPARISON: code = RES_NO_EXPRESSION; break;
    default: return c.fail(RES_DB_INCONSISTENT, 7);
  }
  *cursor = walk;
  return c.end(code, 8);
}

}  // namespace

extern "C" {

TALVEX_API uint64_t gen_Y5ActionsGet(int32_t mode, uint64_t owner, OutY5Action* action, uint16_t t) {
  if (action) std::memset(action, 0, sizeof *action);
  Call c(kActionsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!action) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (mode == MODE_FIRST) {
    if (std::uint64_t r = collectActions(c, owner)) {
      g_actions = Actions{};  // nothing half collected is delivered later
      return r;
    }
  }
  return deliverAction(c, action);
}

TALVEX_API uint64_t gen_Y5ExpressionsGet(int32_t mode, uint64_t start, OutY5Expression* expression,
                                         uint64_t* cursor, uint16_t t) {
  if (expression) std::memset(expression, 0, sizeof *expression);
  Call c(kExpressionsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  return sfc_logic_readers::expression(c, mode, start, expression, cursor);
}

}  // extern "C"

}  // namespace talvex::gen::sfc_logic_readers
