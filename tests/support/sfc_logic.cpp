// Fixture builders for the logic of SFC steps and transitions.
#include "sfc_logic.h"

#include <gtest/gtest.h>

#include <cstring>

#include <morrin.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/charts/textblocks.h>
#include <morrin/params/values.h>
#include <quassel.h>
#include <records/action.h>
#include <records/assignment_statement.h>
#include <records/boolean_expression.h>
#include <records/comparison.h>
#include <records/prim_expr.h>

#include "fixture.h"

namespace tvtest {
namespace {

// Reads in the caller's transaction and answers 0 for a parent without children, which the create
// calls then receive as the predecessor.
std::uint64_t lastOf(std::uint16_t t, std::uint64_t parent) {
  std::uint64_t last = 0, child = 0;
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = idOf(tms_PcLinkNext(t, mode, LK_ELEMENT, parent, cursor, &child));
    if (e != 0 && e != TMS_LINK_LAST) break;
    last = child;
    if (e == TMS_LINK_LAST) break;
  }
  return last;
}

// Appends a child and fills its record in the same transaction, so the element is committed with
// its attributes. The create function must take transaction, parent, predecessor and id pointer in
// that order; fill is skipped if no record pointer came back.
template <typename Create, typename Fill>
std::uint64_t make(std::uint64_t parent, Create create, Fill fill) {
  Tx tx;
  std::uint64_t id = 0;
  EXPECT_EQ(idOf(create(tx.h(), parent, lastOf(tx.h(), parent), &id)), 0u);
  void* w = nullptr;
  EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), id, &w)), 0u);
  if (w) fill(w);
  tx.commit();
  return id;
}

}  // namespace

// The attribute lands in the action's kind field.
std::uint64_t addAction(std::uint64_t parent, std::uint8_t attribute) {
  return make(parent, srv_ActionCreate, [&](void* w) { talvex::rec::action::actionKind.set(w, attribute); });
}

std::uint64_t addStatement(std::uint64_t action, std::uint8_t attribute) {
  return make(action, srv_AssignStateCreate,
              [&](void* w) { talvex::rec::assignment_statement::qualifier.set(w, attribute); });
}

std::uint64_t addCondition(std::uint64_t transition) {
  // A condition has nothing to set, hence the empty fill.
  return make(transition, srv_ConditionCreate, [](void*) {});
}

std::uint64_t addExpression(std::uint64_t parent, std::uint8_t first, std::uint8_t second) {
  return make(parent, srv_ExpressionCreate, [&](void* w) {
    talvex::rec::boolean_expression::opCode.set(w, first);
    talvex::rec::boolean_expression::secondCode.set(w, second);
  });
}

std::uint64_t addComparison(std::uint64_t expression, std::uint8_t op, std::uint8_t attribute) {
  return make(expression, srv_ComparisonCreate, [&](void* w) {
    talvex::rec::comparison::opCode.set(w, op);
    talvex::rec::comparison::attribute.set(w, attribute);
  });
}

// Doesn't go through make, because srv_PrimExprCreate also wants the body and a block of creation
// data.
std::uint64_t addOperand(std::uint64_t body, std::uint64_t parent, std::uint8_t subKind, std::uint16_t dataType) {
  Tx tx;
  // Byte 0 holds the sub-kind, bytes 1 and 2 the data type, and the rest is zero. Sub-kind 4 with
  // data type 2 gives 4, 2, 0 on a little-endian machine; memcpy is used because offset 1 isn't
  // aligned for 16 bits.
  std::uint8_t info[SRV_PRIM_EXPR_CREATE_INFO_SIZE] = {subKind};
  std::memcpy(info + 1, &dataType, 2);
  std::uint64_t id = 0;
  std::uint16_t kind = 0;
  tms_ObjectTypeGet(parent, &kind);
  // Under a pin the operand is created with no predecessor; under other parents it follows the
  // last element.
  std::uint64_t after = kind == OK_CTRL_VARIABLE ? 0 : lastOf(tx.h(), parent);
  EXPECT_EQ(idOf(srv_PrimExprCreate(tx.h(), body, parent, after, info, &id)), 0u);
  void* w = nullptr;
  EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), id, &w)), 0u);
  if (w) {
    // Fixed values, the same for every operand made here, including those of pins.
    talvex::rec::prim_expr::attr1.set(w, 7);
    talvex::rec::prim_expr::attr2.set(w, 300);
  }
  tx.commit();
  return id;
}

// The operand is committed by addOperand first, and the value is set in a second transaction. The
// text is shown if the server refuses it.
std::uint64_t addConstant(std::uint64_t body, std::uint64_t parent, std::uint16_t dataType, const char* value) {
  std::uint64_t id = addOperand(body, parent, 4, dataType);
  Tx tx;
  EXPECT_EQ(idOf(srv_ValueSet(tx.h(), 0, id, value, nullptr, 0, 1, nullptr)), 0u) << value;
  tx.commit();
  return id;
}

std::uint64_t addVariable(std::uint64_t body, std::uint64_t parent, std::uint8_t subKind, std::uint16_t dataType,
                          std::uint64_t variable) {
  std::uint64_t id = addOperand(body, parent, subKind, dataType);
  std::uint16_t kind = 0;
  tms_ObjectTypeGet(variable, &kind);
  std::vector<std::uint8_t> request(SRV_CONNECT_REQUEST_SIZE, 0);
  // The connection kind follows from the type of the variable. Whatever is neither a parameter nor
  // a global variable, so also an SFC body, is connected as a group.
  std::int32_t connectKind = kind == OK_PARA ? SRV_CONNECT_PARA
                             : kind == OK_GLOBAL_VAR ? SRV_CONNECT_GLOBAL_VAR
                                                     : SRV_CONNECT_GROUP;
  // The kind occupies the first four bytes of the request; the rest stays zero.
  std::memcpy(request.data(), &connectKind, 4);
  Tx tx;
  EXPECT_EQ(idOf(srv_Connect(tx.h(), id, variable, request.data(), nullptr, 0)), 0u);
  tx.commit();
  return id;
}

std::uint64_t addTextRef(std::uint64_t body, std::uint64_t parent, std::uint16_t dataType, const char* text) {
  std::uint64_t id = addOperand(body, parent, 8, dataType);
  std::vector<std::uint8_t> request(SRV_CONNECT_REQUEST_SIZE, 0);
  std::int32_t kind = SRV_CONNECT_TEXT_REF;
  std::memcpy(request.data(), &kind, 4);
  // The text goes to byte 224 of the request, with at most 512 bytes copied. There is no source
  // object for a textual reference, so the connect call below gets 0 in its place.
  std::strncpy(reinterpret_cast<char*>(request.data()) + 224, text, 512);
  Tx tx;
  EXPECT_EQ(idOf(srv_Connect(tx.h(), id, 0, request.data(), nullptr, 0)), 0u);
  tx.commit();
  return id;
}

void setComment(std::uint64_t comparison, const std::string& text) {
  Tx tx;
  // The length is passed separately and counts no terminator, so an empty text arrives as length
  // 0.
  EXPECT_EQ(idOf(srv_VarStringSet(tx.h(), comparison, static_cast<std::uint32_t>(text.size()), text.data())), 0u);
  tx.commit();
}

namespace {

// A copy of a function type under a subroutine, its pins and their operands.
void copyType(std::uint64_t body, std::uint64_t subroutine, std::uint64_t functionType, std::uint64_t forPin,
              Invocation* inv) {
  Tx tx;
  std::uint8_t options[SRV_COPY_OPTIONS_SIZE] = {};
  // The first eight bytes of the options name the pin the copy is made for: 0 for an outer
  // invocation, the outer pin's id for a nested one.
  std::memcpy(options, &forPin, sizeof forPin);
  EXPECT_EQ(idOf(srv_CtrlModuleCopy(tx.h(), functionType, subroutine, subroutine, options, &inv->copy)), 0u);
  std::uint8_t cursor[8] = {};
  // The first pin is placed after the copy itself and each later one after the pin made before it,
  // which keeps the order of the function type.
  std::uint64_t pin = 0, previous = inv->copy;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = idOf(tms_PcLinkNext(tx.h(), mode, LK_CTRL_HIERARCHY, functionType, cursor, &pin));
    if (e != 0 && e != TMS_LINK_LAST) break;
    std::uint64_t made = 0;
    EXPECT_EQ(idOf(srv_CtrlVariableCopy(tx.h(), pin, inv->copy, previous, nullptr, &made)), 0u);
    inv->pins.push_back(made);
    previous = made;
    if (e == TMS_LINK_LAST) break;
  }
  tx.commit();
  // Runs after the commit because addOperand opens its own transaction. Operand i belongs to pin
  // i, and addNestedInvocation relies on that pairing.
  for (std::uint64_t p : inv->pins) inv->pinOperands.push_back(addOperand(body, p, 10, 2));
}

}  // namespace

// The order is fixed by the ids: the subroutine is created for the operand, and the type is then
// copied under the subroutine.
Invocation addInvocation(std::uint64_t body, std::uint64_t sequence, std::uint64_t parent, const char* name,
                         std::uint64_t functionType) {
  Invocation inv;
  inv.operand = addOperand(body, parent, 11, 2);
  {
    Tx tx;
    EXPECT_EQ(idOf(srv_SubRoutineCreate(tx.h(), sequence, inv.operand, name, &inv.subroutine)), 0u);
    tx.commit();
  }
  copyType(body, inv.subroutine, functionType, 0, &inv);
  return inv;
}

// Creates no operand or subroutine: it takes over the operand of the outer pin and the outer
// subroutine. A pin index out of range throws std::out_of_range from at().
Invocation addNestedInvocation(std::uint64_t body, const Invocation& outer, std::size_t pin,
                               std::uint64_t functionType) {
  Invocation inv;
  inv.operand = outer.pinOperands.at(pin);
  inv.subroutine = outer.subroutine;
  {
    Tx tx;
    void* w = nullptr;
    EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), inv.operand, &w)), 0u);
    // Changes the operand from kind 10, as copyType made it, to the kind addInvocation gives its
    // own operand.
    if (w) talvex::rec::prim_expr::operandKind.set(w, 11);
    tx.commit();
  }
  copyType(body, outer.subroutine, functionType, outer.pins.at(pin), &inv);
  return inv;
}

}  // namespace tvtest
