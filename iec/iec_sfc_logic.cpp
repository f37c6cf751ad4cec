// The logic of an imported SFC chart: actions with their assignment
// statements and operands, and conditions with their boolean expressions and
// comparisons, each builder in a frame of its own.
#include <morrin/params/parawrite.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/params/values.h>
#include <records/action.h>
#include <records/assignment_statement.h>
#include <records/boolean_expression.h>
#include <records/comparison.h>
#include <records/prim_expr.h>

#include "iec_sfc_build.h"

namespace talvex::iec::sfc {
namespace logic {
namespace {

// Builds the stored objects of actions and conditions top down from the caller's linked records.
// Each builder checks the kind of its parent, has the server create the object after its previous
// sibling, writes the new id into the caller's record, and then fills the stored fields and builds
// the children under that id. Actions lead to assignments, conditions to a tree of expressions and
// comparisons, and both paths end in the same operand builder. A failure leaves the builder as an
// exception, becomes the result of its frame, and is raised again by the calling builder through
// f.sub, so the first failure ends the whole build.
constexpr std::int32_t kConstant = 4;
// Byte offset in the connect request at which the reference text is placed.
constexpr std::size_t kConnectTextAt = 224;
// Longest constant text in characters; the buffer holding it has one byte more for the terminator.
constexpr std::size_t kValueWidth = 256;

// Opens a stored record of the kind for change; a record too small for the
// fields written is a broken store.
void* opened(Frame& f, std::uint16_t t, std::uint64_t id, std::size_t size, std::uint16_t at) {
  void* w = nullptr;
  f.call(tms_ObjectWrite(t, id, &w), at);
  // The size is checked before the pointer is handed out because callers write at fixed offsets
  // below the expected size.
  std::uint32_t have = 0;
  f.call(tms_ObjectSizeGet(id, &have), at);
  if (have < size) f.code(RES_DB_INCONSISTENT, at);
  return w;
}

// Comparisons in a leaf's list, counted up to limit + 1.
std::size_t countUpTo(const IecSfcComparison* head, std::size_t limit) {
  std::size_t n = 0;
  // Stopping at limit + 1 tells "too many" from "full" and also ends on a circular list: with
  // limit 5, a list of nine gives 6.
  for (const IecSfcComparison* c = head; c && n <= limit; c = c->next) ++n;
  return n;
}

// Exactly two children of a nested expression.
bool twoChildren(const IecSfcBoolExpr* e) {
  // The nested flag decides what children points to, so it must be tested before the cast: a leaf
  // holds comparisons there, not expressions.
  if (!e->nested) return false;
  const auto* first = static_cast<const IecSfcBoolExpr*>(e->children);
  return first && first->next && !first->next->next;
}

}  // namespace
}  // namespace logic

std::uint64_t iec_PrivSfcActionCreate(std::uint16_t t, IecSfcAction* rec, std::uint64_t parent, std::uint64_t previous,
                                      std::uint64_t* id) {
  constexpr std::int32_t kAction = 0x513EC;
  return build(kAction, "iec_PrivSfcActionCreate", [&](Frame& f) -> std::uint16_t {
    f.enter(rec, &rec->errorFlag);
    const std::uint16_t pk = kindOfId(parent);
    if (pk != OK_SFC_BODY && pk != OK_STEP && pk != OK_SEQ) f.code(RES_INVALID_VALUE, 10);
    f.call(srv_ActionCreate(t, parent, previous, id), 20);
    // The id is handed back at once, so the record names its object even when a later step fails.
    rec->id = *id;
    void* w = logic::opened(f, t, *id, rec::action::kSize, 30);
    const std::int32_t kind = rec->kind;
    // Kinds 1 to 3 need a step as parent, 5 and 6 the body or a sequence. Kind 2 under a sequence
    // fails at 40, kind 4 fails at 60 under any parent.
    if (kind == 1 || kind == 2 || kind == 3) {
      if (pk != OK_STEP) f.fault(&rec->errorFlag, IEC_SFC_KIND_REFUSED, 40);
    } else if (kind == 5 || kind == 6) {
      if (pk != OK_SFC_BODY && pk != OK_SEQ) f.fault(&rec->errorFlag, IEC_SFC_KIND_REFUSED, 50);
    } else {
      f.fault(&rec->errorFlag, IEC_SFC_KIND_REFUSED, 60);
    }
    rec::action::actionKind.set(w, static_cast<std::uint8_t>(kind));
    // An action without statements is refused, not stored empty.
    if (!rec->statements) f.fault(&rec->errorFlag, IEC_SFC_MISSING, 70);
    std::uint64_t before = 0;
    std::size_t built = 0;
    for (IecSfcAssignment* s = rec->statements; s; s = s->next) {
      // Tested before the next statement is built: exactly IEC_SFC_STATEMENTS_MAX statements pass,
      // and one more is refused without being created.
      if (built == IEC_SFC_STATEMENTS_MAX) f.fault(&rec->errorFlag, IEC_SFC_TOO_MANY_STMTS, 80);
      std::uint64_t made = 0;
      f.sub(iec_PrivSfcAssignmentCreate(t, s, *id, before, &made), kStatementCodes, 90, 100);
      // Each statement is created after the one before it, which keeps the list order; 0 stands
      // for no predecessor.
      before = made;
      ++built;
    }
    return 110;
  });
}

std::uint64_t iec_PrivSfcAssignmentCreate(std::uint16_t t, IecSfcAssignment* rec, std::uint64_t parent,
                                          std::uint64_t previous, std::uint64_t* id) {
  constexpr std::int32_t kAssignment = 0x513F6;
  return build(kAssignment, "iec_PrivSfcAssignmentCreate", [&](Frame& f) -> std::uint16_t {
    // A statement reached twice is refused here without an error flag being set.
    f.enter(rec, nullptr);
    if (kindOfId(parent) != OK_ACTION) f.code(RES_INVALID_VALUE, 2);
    f.call(srv_AssignStateCreate(t, parent, previous, id), 4);
    rec->id = *id;
    void* w = logic::opened(f, t, *id, rec::assignment_statement::kSize, 6);
    rec::assignment_statement::qualifier.set(w, static_cast<std::uint8_t>(rec->qualifier));
    // The target of an assignment cannot be a constant. The flag goes to the operand itself, and
    // neither operand has been created yet.
    if (rec->left.kind == logic::kConstant) f.fault(&rec->left.errorFlag, IEC_SFC_KIND_REFUSED, 8);
    std::uint64_t left = 0, right = 0;
    // The left operand is built first because its id is the predecessor of the right one.
    f.sub(iec_PrivSfcPrimExprCreate(t, &rec->left, *id, 0, &left), kOperandCodes, 10, 12);
    f.sub(iec_PrivSfcPrimExprCreate(t, &rec->right, *id, left, &right), kOperandCodes, 14, 16);
    return 18;
  });
}

std::uint64_t iec_PrivSfcPrimExprCreate(std::uint16_t t, IecSfcPrimExpr* rec, std::uint64_t parent,
                                        std::uint64_t previous, std::uint64_t* id) {
  constexpr std::int32_t kPrimExpr = 0x51432;
  return build(kPrimExpr, "iec_PrivSfcPrimExprCreate", [&](Frame& f) -> std::uint16_t {
    // Operands are not entered in the tree guard: they are members of an assignment or comparison
    // that was entered already.
    const std::uint16_t pk = kindOfId(parent);
    if (pk != OK_ASSIGNMENT_STATEMENT && pk != OK_COMPARISON) f.code(RES_INVALID_VALUE, 10);
    // Any kind other than the constant is handled as a reference.
    const bool constant = rec->kind == logic::kConstant;
    // The texts are read from copies, at most their widths.
    char value[logic::kValueWidth + 1];
    char reference[sizeof rec->reference];
    if (constant) {
      textCopy(rec->value, sizeof rec->value, logic::kValueWidth, value);
    } else if (!textCopy(rec->reference, sizeof rec->reference, sizeof rec->reference - 1, reference)) {
      // With a width of the field size less one, the copy fails just when the field has no
      // terminator: in a field of 10 bytes, 9 characters pass and 10 are refused. Nothing has been
      // created at this point.
      f.fault(&rec->errorFlag, RES_INVALID_VALUE, 10);
    }
    std::uint8_t create[SRV_PRIM_EXPR_CREATE_INFO_SIZE] = {};
    create[0] = constant ? 4 : 8;
    f.call(srv_PrimExprCreate(t, parent, parent, previous, create, id), 20);
    rec->id = *id;
    void* w = logic::opened(f, t, *id, rec::prim_expr::kSize, 30);
    // Clears the stored value field before a value or connection is set, so that no earlier bytes
    // remain in it.
    std::memset(static_cast<std::uint8_t*>(w) + rec::prim_expr::value.off, 0, rec::prim_expr::value.width);
    if (constant) {
      std::uint64_t r = srv_ValueSet(t, 0, *id, value, nullptr, 0, 0, nullptr);
      // This one answer is turned into an invalid value of the caller's record; other failures
      // keep their own result and are passed on at 60.
      if (errorId(r) == SRV_VALUE_NOT_SETTABLE) f.fault(&rec->errorFlag, RES_INVALID_VALUE, 50);
      if (failed(r)) {
        // Set by hand, since f.call knows nothing of the record's flag.
        rec->errorFlag = 1;
        f.call(r, 60);
      }
    } else {
      std::uint8_t request[SRV_CONNECT_REQUEST_SIZE] = {};
      const std::int32_t type = SRV_CONNECT_TEXT_REF;
      std::memcpy(request, &type, sizeof type);
      // The whole buffer is copied; textCopy zeroed it first, so the text arrives terminated and
      // padded with zeros.
      std::memcpy(request + logic::kConnectTextAt, reference, sizeof reference);
      f.call(srv_Connect(t, *id, 0, request, nullptr, 0), 40);
    }
    return 100;
  });
}

std::uint64_t iec_PrivSfcConditionCreate(std::uint16_t t, IecSfcBoolExpr* root, std::uint64_t parent,
                                         std::int32_t /*unused*/) {
  constexpr std::int32_t kCondition = 0x5147D;
  return build(kCondition, "iec_PrivSfcConditionCreate", [&](Frame& f) -> std::uint16_t {
    const std::uint16_t pk = kindOfId(parent);
    if (pk != OK_TRANSITION && pk != OK_SEQ_TRIGGER) f.code(RES_INVALID_VALUE, 10);
    // No condition is a success, and no object is created for it.
    if (!root) return 200;
    if (root->next) f.code(IEC_SFC_BAD_CONDITION, 20);
    // The tree must have a fixed shape: a root with two nested expressions, each with two leaves.
    // All checks of shape and count come before the first create call, so a misshapen tree leaves
    // no partial condition behind.
    if (!logic::twoChildren(root)) f.fault(&root->errorFlag, IEC_SFC_BAD_CONDITION, 30);
    IecSfcBoolExpr* a = static_cast<IecSfcBoolExpr*>(root->children);
    IecSfcBoolExpr* b = a->next;
    if (!logic::twoChildren(a)) f.fault(&a->errorFlag, IEC_SFC_BAD_CONDITION, 40);
    if (!logic::twoChildren(b)) f.fault(&b->errorFlag, IEC_SFC_BAD_CONDITION, 50);
    IecSfcBoolExpr* a1 = static_cast<IecSfcBoolExpr*>(a->children);
    IecSfcBoolExpr* a2 = a1->next;
    IecSfcBoolExpr* b1 = static_cast<IecSfcBoolExpr*>(b->children);
    IecSfcBoolExpr* b2 = b1->next;
    IecSfcBoolExpr* leaves[] = {a1, a2, b1, b2};
    bool anyNested = false;
    for (IecSfcBoolExpr* leaf : leaves) anyNested = anyNested || leaf->nested;
    if (anyNested) {
      // All four leaves get their flag written, so the caller sees each wrong one at once. This
      // must come before the counting below, which reads the children as comparisons.
      for (IecSfcBoolExpr* leaf : leaves) leaf->errorFlag = leaf->nested ? 1 : 0;
      f.code(IEC_SFC_BAD_CONDITION, 60);
    }
    // Limits in the order of leaves: five comparisons in each leaf of the first branch, three in
    // each of the second. Four comparisons in b1 fail at 90.
    const std::size_t limits[] = {5, 5, 3, 3};
    const std::uint16_t at[] = {70, 80, 90, 100};
    std::size_t counts[4];
    for (int i = 0; i < 4; ++i) {
      counts[i] = logic::countUpTo(static_cast<const IecSfcComparison*>(leaves[i]->children), limits[i]);
      if (counts[i] > limits[i]) f.fault(&leaves[i]->errorFlag, IEC_SFC_TOO_MANY_CMPS, at[i]);
    }
    // A branch is filled from its first leaf: counts 2 and 0 or 0 and 0 pass, while 0 and 2 fail
    // with both leaves flagged.
    if (counts[0] == 0 && counts[1] != 0) {
      a1->errorFlag = 1;
      f.fault(&a2->errorFlag, IEC_SFC_BAD_CONDITION, 110);
    }
    if (counts[2] == 0 && counts[3] != 0) {
      b1->errorFlag = 1;
      f.fault(&b2->errorFlag, IEC_SFC_BAD_CONDITION, 120);
    }
    std::uint64_t condition = 0, made = 0;
    f.call(srv_ConditionCreate(t, parent, 0, &condition), 130);
    // The root expression has no sibling; its builder creates the rest of the tree by recursion.
    f.sub(iec_PrivSfcBoolExprCreate(t, root, condition, 0, &made), kExpressionCodes, 140, 150);
    return 200;
  });
}

std::uint64_t iec_PrivSfcBoolExprCreate(std::uint16_t t, IecSfcBoolExpr* rec, std::uint64_t parent,
                                        std::uint64_t previous, std::uint64_t* id) {
  constexpr std::int32_t kBoolExpr = 0x51400;
  return build(kBoolExpr, "iec_PrivSfcBoolExprCreate", [&](Frame& f) -> std::uint16_t {
    f.enter(rec, &rec->errorFlag);
    // Must stay a named local: it holds the depth while the children are built and gives it back
    // on an exception too. A condition's root, branch and leaf count as three levels.
    Deeper deeper(f, &rec->errorFlag);
    const std::uint16_t pk = kindOfId(parent);
    if (pk != OK_CONDITION && pk != OK_BOOLEAN_EXPRESSION) f.code(RES_INVALID_VALUE, 2);
    f.call(srv_ExpressionCreate(t, parent, previous, id), 4);
    rec->id = *id;
    void* w = logic::opened(f, t, *id, rec::boolean_expression::kSize, 6);
    if (rec->op != 1 && rec->op != 2) f.fault(&rec->errorFlag, IEC_SFC_OPERATOR_RANGE, 8);
    rec::boolean_expression::opCode.set(w, static_cast<std::uint8_t>(rec->op));
    rec::boolean_expression::secondCode.set(w, static_cast<std::uint8_t>(rec->secondCode));
    std::uint64_t before = 0;
    if (rec->nested) {
      // A nested expression needs children, but a leaf without comparisons is stored empty, which
      // fits the empty leaves the condition builder lets through.
      if (!rec->children) f.fault(&rec->errorFlag, IEC_SFC_KIND_REFUSED, 10);
      for (auto* c = static_cast<IecSfcBoolExpr*>(rec->children); c; c = c->next) {
        std::uint64_t made = 0;
        f.sub(iec_PrivSfcBoolExprCreate(t, c, *id, before, &made), kExpressionCodes, 12, 14);
        before = made;
      }
    } else {
      for (auto* c = static_cast<IecSfcComparison*>(rec->children); c; c = c->next) {
        std::uint64_t made = 0;
        f.sub(iec_PrivSfcComparisonCreate(t, c, *id, before, &made), kStatementCodes, 16, 18);
        before = made;
      }
    }
    return 20;
  });
}

std::uint64_t iec_PrivSfcComparisonCreate(std::uint16_t t, IecSfcComparison* rec, std::uint64_t parent,
                                          std::uint64_t previous, std::uint64_t* id) {
  constexpr std::int32_t kComparison = 0x5140A;
  return build(kComparison, "iec_PrivSfcComparisonCreate", [&](Frame& f) -> std::uint16_t {
    f.enter(rec, &rec->errorFlag);
    if (kindOfId(parent) != OK_BOOLEAN_EXPRESSION) f.code(RES_INVALID_VALUE, 2);
    // One constant is allowed on either side, unlike in an assignment; two are refused before
    // anything is created.
    if (rec->left.kind == logic::kConstant && rec->right.kind == logic::kConstant)
      f.fault(&rec->errorFlag, IEC_SFC_TWO_CONSTANTS, 3);
    f.call(srv_ComparisonCreate(t, parent, previous, id), 4);
    rec->id = *id;
    void* w = logic::opened(f, t, *id, rec::comparison::kSize, 6);
    // Operators 0 and 1 are refused with different codes, so the caller can tell them apart.
    if (rec->op == 0) f.fault(&rec->errorFlag, IEC_SFC_KIND_REFUSED, 8);
    if (rec->op == 1) f.fault(&rec->errorFlag, IEC_SFC_OPERATOR_RANGE, 9);
    rec::comparison::opCode.set(w, static_cast<std::uint8_t>(rec->op));
    std::uint64_t left = 0, right = 0;
    // Left before right, as the right operand is linked after the left one's id.
    f.sub(iec_PrivSfcPrimExprCreate(t, &rec->left, *id, 0, &left), kOperandCodes, 10, 12);
    f.sub(iec_PrivSfcPrimExprCreate(t, &rec->right, *id, left, &right), kOperandCodes, 14, 16);
    return 18;
  });
}

}  // namespace talvex::iec::sfc
