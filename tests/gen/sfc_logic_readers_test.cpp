// The actions of SFC steps, sequences, types and charts with their sections,
// and the boolean expressions of conditions and expressions on the caller's
// cursor.
#include <cstring>
#include <vector>

#include <talvex/gen.h>

#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <records/action.h>
#include <records/boolean_expression.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/fixture.h"
#include "support/sfc.h"
#include "support/y5.h"

namespace sfc_logic_readers_test {
namespace {

using tvtest::read;

// Gives each test a fresh plant with an SFC chart "S1", plus helpers that build chart content. The
// helpers commit before they return, because the readers under test are called with
// TV_OWN_TRANSACTION and do not share the helpers' transaction.
class SfcLogicReaders : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    s = tvtest::makeSfcChart(y5.plant.cpu, "S1");
  }
  void TearDown() override {
    // The action walk lives on between calls without a cursor from the caller, and
    // ActionOwnersByKind expects it to be empty at its start. State left by one test must
    // therefore not reach the next.
    quassel_ctl_Reset();
    morrin_ctl_Reset();
    Fixture::TearDown();
  }
  // An action after predecessor (0: first) of an owner, with its section.
  std::uint64_t action(std::uint64_t owner, std::uint64_t after, std::uint8_t section) {
    tvtest::Tx tx;
    std::uint64_t id = 0;
    EXPECT_EQ(read(srv_ActionCreate(tx.h(), owner, after, &id)).id, 0u);
    void* w = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(tx.h(), id, &w)).id, 0u);
    // EXPECT does not end the helper, so after a failed write w may still be null and must not be
    // used.
    if (w) talvex::rec::action::actionKind.set(w, section);
    tx.commit();
    return id;
  }
  // Serves the condition, expression and comparison creators, which share one signature. The
  // parent owns the new object and after names the sibling it follows, with 0 for the first.
  std::uint64_t made(std::uint64_t (*create)(std::uint16_t, std::uint64_t, std::uint64_t, std::uint64_t*),
                     std::uint64_t parent, std::uint64_t after) {
    tvtest::Tx tx;
    std::uint64_t id = 0;
    EXPECT_EQ(read(create(tx.h(), parent, after, &id)).id, 0u);
    tx.commit();
    return id;
  }
  tvtest::Y5Plant y5;
  tvtest::SfcChart s;
};

TEST_F(SfcLogicReaders, ThreeActionsComeWithTheirSectionsAndTheNextOnesSection) {
  std::uint64_t a1 = action(s.start, 0, 1);
  std::uint64_t a2 = action(s.start, a1, 2);
  std::uint64_t a3 = action(s.start, a2, 3);
  // One row per call of the walk. The row of a2 reads 2 and 3: its own section and that of a3. The
  // last action announces itself with RES_LAST_ACTION and a next section of 0, and calls past the
  // end keep answering RES_NO_ACTION.
  struct Expect {
    std::uint32_t code;
    std::uint64_t id;
    std::uint32_t section, next;
  } expected[] = {{RES_OK, a1, 1, 2}, {RES_OK, a2, 2, 3}, {RES_LAST_ACTION, a3, 3, 0}, {RES_NO_ACTION, 0, 0, 0},
                  {RES_NO_ACTION, 0, 0, 0}};
  std::int32_t mode = MODE_FIRST;
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.id);
    OutY5Action out;
    // The filler makes the zeros in the table meaningful: a field the reader leaves unwritten
    // would read as 0x5A bytes, not as 0.
    std::memset(&out, 0x5A, sizeof out);
    tvtest::Word w = read(gen_Y5ActionsGet(mode, s.start, &out, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, e.code);
    EXPECT_EQ(out.actionId, e.id);
    EXPECT_EQ(out.section, e.section);
    EXPECT_EQ(out.nextSection, e.next);
    mode = 7;  // any mode but MODE_FIRST goes on
  }

  // A fourth action is refused, and nothing of that walk is delivered later.
  action(s.start, a3, 1);
  tvtest::Word w = read(gen_Y5ActionsGet(MODE_FIRST, s.start, nullptr, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  OutY5Action out{};
  w = read(gen_Y5ActionsGet(MODE_FIRST, s.start, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  // A null output gets the same code as a fourth action, so the location is what ties this refusal
  // to its cause.
  EXPECT_EQ(w.location, 5);
  EXPECT_EQ(read(gen_Y5ActionsGet(MODE_NEXT, s.start, &out, TV_OWN_TRANSACTION)).id, RES_NO_ACTION);
  EXPECT_EQ(out.actionId, 0u);
}

TEST_F(SfcLogicReaders, ActionOwnersByKind) {
  EXPECT_EQ(read(gen_Y5ActionsGet(MODE_NEXT, s.start, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  OutY5Action out{};
  // Before any MODE_FIRST the walk is empty.
  EXPECT_EQ(read(gen_Y5ActionsGet(MODE_NEXT, s.start, &out, TV_OWN_TRANSACTION)).id, RES_NO_ACTION);
  // The action is created on the chart's body but read through the chart's id, so the reader has
  // to go from the chart to its body.
  std::uint64_t onBody = action(s.body, 0, 5);
  tvtest::Word w = read(gen_Y5ActionsGet(MODE_FIRST, s.chart, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_LAST_ACTION);
  EXPECT_EQ(out.actionId, onBody);
  EXPECT_EQ(read(gen_Y5ActionsGet(MODE_FIRST, s.end, &out, TV_OWN_TRANSACTION)).id, RES_NO_ACTION);

  std::uint64_t jix = tvtest::makeChart(y5.plant.cpu, "J1");
  // Both owners are refused with one code. The location tells a chart of another kind (3) from an
  // object that is no action owner (4).
  struct Case {
    const char* what;
    std::uint64_t owner;
    std::uint16_t location;
  } cases[] = {{"Jix chart", jix, 3}, {"transition", s.transition, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w = read(gen_Y5ActionsGet(MODE_FIRST, c.owner, &out, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, RES_WRONG_KIND);
    EXPECT_EQ(w.location, c.location);
  }
}

TEST_F(SfcLogicReaders, ExpressionsSkipComparisonsAndKeepTheCallersCursor) {
  std::uint64_t condition = made(srv_ConditionCreate, s.transition, 0);
  std::uint64_t outer = made(srv_ExpressionCreate, condition, 0);
  std::uint64_t c1 = made(srv_ComparisonCreate, outer, 0);
  // The order under outer is comparison, expression, comparison, so the walk meets a
  // non-expression both before and after the one expression it can deliver.
  std::uint64_t nested = made(srv_ExpressionCreate, outer, c1);
  made(srv_ComparisonCreate, outer, nested);
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), nested, &w)).id, 0u);
    talvex::rec::boolean_expression::opCode.set(w, 4);
    talvex::rec::boolean_expression::secondCode.set(w, 9);
    tx.commit();
  }
  std::uint64_t cursor = 0;
  // A comparison answers RES_NO_EXPRESSION with id 0 but does not end the walk: the second call
  // still finds nested. That call returns RES_OK and not RES_LAST_EXPRESSION because a comparison
  // follows. The third call meets this comparison and the fourth is past the end, and their
  // results look the same.
  struct Expect {
    std::uint32_t code;
    std::uint64_t id;
  } expected[] = {{RES_NO_EXPRESSION, 0}, {RES_OK, nested}, {RES_NO_EXPRESSION, 0}, {RES_NO_EXPRESSION, 0}};
  std::int32_t mode = MODE_FIRST;
  for (const Expect& e : expected) {
    OutY5Expression out;
    std::memset(&out, 0x5A, sizeof out);
    EXPECT_EQ(read(gen_Y5ExpressionsGet(mode, outer, &out, &cursor, TV_OWN_TRANSACTION)).id, e.code);
    EXPECT_EQ(out.expressionId, e.id);
    if (e.id) {
      // The reader hands the two codes on unchanged: opCode 4 arrives in byte46 and secondCode 9
      // in byte47.
      EXPECT_EQ(out.byte46, 4u);
      EXPECT_EQ(out.byte47, 9u);
    }
    mode = MODE_NEXT;
  }

  // From the transition: its condition's expressions, the walk going on with MODE_NEXT.
  std::uint64_t second = made(srv_ExpressionCreate, condition, outer);
  // A new walk needs a cursor of its own starting at 0; the one used above belongs to the walk
  // over outer.
  std::uint64_t walk = 0;
  OutY5Expression out{};
  ASSERT_EQ(read(gen_Y5ExpressionsGet(MODE_FIRST, s.transition, &out, &walk, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(out.expressionId, outer);
  tvtest::Word w = read(gen_Y5ExpressionsGet(MODE_NEXT, s.transition, &out, &walk, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_LAST_EXPRESSION);
  EXPECT_EQ(out.expressionId, second);
  w = read(gen_Y5ExpressionsGet(MODE_NEXT, s.transition, &out, &walk, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_EXPRESSION);
  // Location 9 marks a walk that has run out. A transition without a condition gives the same code
  // at location 2, as ExpressionRefusals checks.
  EXPECT_EQ(w.location, 9);
}

TEST_F(SfcLogicReaders, ExpressionRefusals) {
  std::uint64_t cursor = 0;
  OutY5Expression out{};
  // A transition without a condition: no expression, the cursor untouched.
  tvtest::Word w = read(gen_Y5ExpressionsGet(MODE_FIRST, s.transition, &out, &cursor, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_EXPRESSION);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(cursor, 0u);
  // The calls run while the array is being filled, from top to bottom, and the first two share the
  // cursor. The MODE_NEXT case relies on that cursor still being new, so no successful MODE_FIRST
  // on it may be put before it.
  struct Case {
    const char* what;
    tvtest::Word got;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"a step", read(gen_Y5ExpressionsGet(MODE_FIRST, s.start, &out, &cursor, TV_OWN_TRANSACTION)), RES_WRONG_KIND, 4},
      {"MODE_NEXT on a new cursor", read(gen_Y5ExpressionsGet(MODE_NEXT, s.transition, &out, &cursor, TV_OWN_TRANSACTION)),
       RES_INVALID_VALUE, 90},
      {"null cursor", read(gen_Y5ExpressionsGet(MODE_FIRST, s.transition, &out, nullptr, TV_OWN_TRANSACTION)),
       RES_INVALID_VALUE, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got.id, c.code);
    EXPECT_EQ(c.got.location, c.location);
  }
}

}  // namespace
}  // namespace sfc_logic_readers_test
