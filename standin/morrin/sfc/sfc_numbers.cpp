// Line numbers of statements and comparisons, the root element of logic, and
// the replacement of an operand's access.
#include "quassel.h"
#include "morrin/sfc/sfc_elements.h"
#include "morrin/sfc/sfc_logic.h"
#include "morrin/sfc/sfc_numbers.h"

#include <cstring>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/prim_expr.h"

namespace talvex::morrin {
namespace {

// Finds where an SFC element stands below its action or condition, and swaps what an operand is
// connected to. Number queries check the element's kind, then count elements of that kind in child
// order up to the one asked for. Assignments are counted among the direct children of their
// action, while comparisons and boolean expressions are first traced up to their root and then
// counted depth first through the tree below it. The access replacement is the one call here that
// changes the database, and it does so in a nested transaction.
enum : std::int32_t { F_ASSIGN_LINE = 0xE7320, F_COMPARISON_LINE, F_LELE_ROOT, F_ACCESS_REPLACE, F_EXPRESSION_INDEX };

bool isRoot(std::uint16_t kind) { return kind == OK_ACTION || kind == OK_CONDITION; }

// The action or condition an element hangs under (the element itself when it
// is one); 0 in *root when there is none.
std::uint32_t rootOf(std::uint16_t t, std::uint64_t element, std::uint64_t* root) {
  *root = 0;
  // The climb starts at the element itself, so an action or condition is its own root. Reaching a
  // step, transition, sequence, sequence trigger or SFC body ends it with success and *root still
  // 0; callers must test for that. The 256-level limit ends the loop in the same way should the
  // parent links form a cycle.
  std::uint64_t at = element;
  for (int depth = 0; at && depth < 256; ++depth) {
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(at, &k)) return e;
    if (isRoot(k)) {
      *root = at;
      return 0;
    }
    if (k == OK_STEP || k == OK_TRANSITION || k == OK_SEQ || k == OK_SEQ_TRIGGER || k == OK_SFC_BODY) return 0;
    if (std::uint32_t e = parentGet(t, LK_ELEMENT, at, &at)) return e;
  }
  return 0;
}

// Counts elements of a kind depth first below parent up to target; found is
// set when target was met.
std::uint32_t countOfKind(std::uint16_t t, std::uint16_t kind, std::uint64_t parent, std::uint64_t target,
                          std::uint32_t* count, bool* found, int depth) {
  // Past 64 levels the tree is reported as inconsistent, which also keeps a cycle in the child
  // links from recursing without end.
  if (depth > 64) return RES_DB_INCONSISTENT;
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, parent, &children)) return e;
  for (std::uint64_t c : children) {
    // The recursive call below may have met the target inside the previous child; without this
    // test later siblings would still be counted.
    if (*found) return 0;
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(c, &k)) return e;
    if (k == kind) {
      // An element is counted before its descendants. If A contains B and C follows A, all of the
      // kind, they get 1, 2 and 3. The target is included in its own count; the parent the walk
      // starts from is not.
      ++*count;
      if (c == target) {
        *found = true;
        return 0;
      }
    }
    if (std::uint32_t e = countOfKind(t, kind, c, target, count, found, depth + 1)) return e;
  }
  return 0;
}

// Saturates instead of letting the cast wrap: 256 would otherwise come out as 0.
std::uint8_t capped(std::uint32_t n) { return n > 255 ? 255 : static_cast<std::uint8_t>(n); }

}  // namespace

extern "C" {

uint64_t srv_AssignStateLineNumberGet(uint16_t t, uint64_t statement, uint8_t* lineNumber) {
  MORRIN_INJECT("srv_AssignStateLineNumberGet", F_ASSIGN_LINE);
  if (!lineNumber) return fail(TMS_BAD_ARGUMENT, F_ASSIGN_LINE);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(statement, &k)) return fail(e, F_ASSIGN_LINE);
  if (k != OK_ASSIGNMENT_STATEMENT) return fail(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_ASSIGN_LINE);
  std::uint64_t action = 0;
  if (std::uint32_t e = parentGet(t, LK_ELEMENT, statement, &action)) return fail(e, F_ASSIGN_LINE);
  if (kindOf(action) != OK_ACTION) return fail(RES_DB_INCONSISTENT, F_ASSIGN_LINE);
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, action, &children)) return fail(e, F_ASSIGN_LINE);
  std::uint32_t n = 0;
  for (std::uint64_t c : children) {
    // Only assignments advance the number. With the children assignment, other element,
    // assignment, the last one gets 2. Counting before the comparison makes the result start at 1.
    if (kindOf(c) == OK_ASSIGNMENT_STATEMENT) ++n;
    if (c == statement) {
      *lineNumber = capped(n);
      return 0;
    }
  }
  // The parent link named this action, but its child list lacks the statement, so the two
  // directions of the link disagree.
  return fail(RES_DB_INCONSISTENT, F_ASSIGN_LINE);
}

uint64_t srv_ComparisonLineNumberGet(uint16_t t, uint64_t comparison, uint8_t* lineNumber) {
  MORRIN_INJECT("srv_ComparisonLineNumberGet", F_COMPARISON_LINE);
  if (!lineNumber) return fail(TMS_BAD_ARGUMENT, F_COMPARISON_LINE);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(comparison, &k)) return fail(e, F_COMPARISON_LINE);
  if (k != OK_COMPARISON) return fail(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_COMPARISON_LINE);
  std::uint64_t root = 0;
  if (std::uint32_t e = rootOf(t, comparison, &root)) return fail(e, F_COMPARISON_LINE);
  // rootOf reports a missing root as success with 0, so it needs its own refusal here.
  if (!root) return fail(RES_DB_INCONSISTENT, F_COMPARISON_LINE);
  std::uint32_t n = 0;
  bool found = false;
  // Counts across all nesting levels below the root, so a comparison deep in the logic shares one
  // numbering with those above it. The number is stored only once found is set, as n would
  // otherwise just be the total.
  if (std::uint32_t e = countOfKind(t, OK_COMPARISON, root, comparison, &n, &found, 0))
    return fail(e, F_COMPARISON_LINE);
  if (!found) return fail(RES_DB_INCONSISTENT, F_COMPARISON_LINE);
  *lineNumber = capped(n);
  return 0;
}

uint64_t srv_ExpressionIndexGet(uint16_t t, uint64_t expression, uint8_t* index) {
  MORRIN_INJECT("srv_ExpressionIndexGet", F_EXPRESSION_INDEX);
  if (!index) return fail(TMS_BAD_ARGUMENT, F_EXPRESSION_INDEX);
  *index = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(expression, &k)) return fail(e, F_EXPRESSION_INDEX);
  if (k != OK_BOOLEAN_EXPRESSION) return fail(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_EXPRESSION_INDEX);
  std::uint64_t root = 0;
  if (std::uint32_t e = rootOf(t, expression, &root)) return fail(e, F_EXPRESSION_INDEX);
  if (!root) return fail(RES_DB_INCONSISTENT, F_EXPRESSION_INDEX);
  std::uint32_t n = 0;
  bool found = false;
  if (std::uint32_t e = countOfKind(t, OK_BOOLEAN_EXPRESSION, root, expression, &n, &found, 0))
    return fail(e, F_EXPRESSION_INDEX);
  if (!found) return fail(RES_DB_INCONSISTENT, F_EXPRESSION_INDEX);
  *index = capped(n - 1);
  return 0;
}

// Accepts an element of any kind, and hands back the element itself when it is an action or
// condition. Apart from a null root pointer, each failure leaves *root at 0.
uint64_t srv_LEleRootGet(uint16_t t, uint64_t element, uint64_t* root) {
  MORRIN_INJECT("srv_LEleRootGet", F_LELE_ROOT);
  if (!root) return fail(TMS_BAD_ARGUMENT, F_LELE_ROOT);
  *root = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(element, &k)) return fail(e, F_LELE_ROOT);
  if (k == OK_NONE) return fail(RES_NOT_FOUND, F_LELE_ROOT);
  std::uint64_t found = 0;
  if (std::uint32_t e = rootOf(t, element, &found)) return fail(e, F_LELE_ROOT);
  if (!found) return fail(RES_DB_INCONSISTENT, F_LELE_ROOT);
  *root = found;
  return 0;
}

uint64_t srv_SfcAccessReplace(uint16_t t, uint64_t operand, uint64_t replacement) {
  MORRIN_INJECT("srv_SfcAccessReplace", F_ACCESS_REPLACE);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(operand, &k)) return fail(e, F_ACCESS_REPLACE);
  if (k != OK_PRIM_EXPR) return fail(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_ACCESS_REPLACE);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, operand, OK_PRIM_EXPR, talvex::rec::prim_expr::kSize, &r))
    return fail(e, F_ACCESS_REPLACE);
  // An operand holding a constant is refused before anything is changed.
  if (talvex::rec::prim_expr::operandKind.get(r) == SRV_OPERAND_CONSTANT) return fail(RES_INVALID_VALUE, F_ACCESS_REPLACE);
  std::uint16_t rk = OK_NONE;
  if (std::uint32_t e = kindGet(replacement, &rk)) return fail(e, F_ACCESS_REPLACE);
  // The replacement's kind selects how srv_Connect is to treat it; a kind outside this list gives
  // 0 and is refused below.
  std::int32_t connectKind = rk == OK_PARA         ? SRV_CONNECT_PARA
                             : rk == OK_PARA_TYPE  ? SRV_CONNECT_TYPE_PARA
                             : rk == OK_GLOBAL_VAR ? SRV_CONNECT_GLOBAL_VAR
                             : rk == OK_PROC_GROUP || rk == OK_SFC_BODY ? SRV_CONNECT_GROUP
                                                                        : 0;
  if (!connectKind) return fail(RES_INVALID_VALUE, F_ACCESS_REPLACE);
  // Removing the old connection and making the new one share this nested transaction, and the
  // commit comes last, so a failure in between returns before anything is committed.
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_ACCESS_REPLACE);
  std::uint64_t feeding = 0;
  // Looks up the connection that ends at the operand. Finding none is fine, as there is then
  // nothing to remove; other errors stop the call.
  std::uint32_t f = eid(tms_InverseLinkGet(n.t(), ILK_CONNECTION_SINK, operand, &feeding));
  if (f == 0) {
    if (std::uint32_t e = deleteConnection(n.t(), feeding)) return fail(e, F_ACCESS_REPLACE);
  } else if (!isNone(f)) {
    return fail(f, F_ACCESS_REPLACE);
  }
  // The connect kind fills the first four bytes of the request and the rest stays zero.
  std::uint8_t request[SRV_CONNECT_REQUEST_SIZE] = {};
  std::memcpy(request, &connectKind, sizeof connectKind);
  // The result of srv_Connect is passed on whole, not wrapped with F_ACCESS_REPLACE, so the caller
  // sees the failure as srv_Connect reported it.
  if (std::uint64_t w = srv_Connect(n.t(), operand, replacement, request, nullptr, 0); eid(w)) return w;
  return fail(n.commit(), F_ACCESS_REPLACE);
}

}  // extern "C"

}  // namespace talvex::morrin
