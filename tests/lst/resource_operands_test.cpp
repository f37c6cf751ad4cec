// The resource records of SFC sequences and operands: the names of steps and
// transitions, the operand's place in its statement or comparison, its line
// and the chart path with the sequence's name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/client/selection.h>
#include <quassel.h>
#include <records/step.h>
#include <talvex/talvex.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/lst.h"
#include "support/sfc_logic.h"

namespace resource_operands_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Global because the walk's callback receives nothing but the record, so a plain function has no
// other place to put it. It outlives each test: SetUp empties it, and a test that walks more than
// once must clear it between walks.
std::vector<OutResource> g_records;

// Copies the record by value and answers 0, which lets the walk go on to the next record.
int collect(OutResource* r) {
  g_records.push_back(*r);
  return 0;
}

class ResourceOperands : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    g_records.clear();
    y5 = tvtest::makeY5Plant();
    s = tvtest::makeSfcChart(y5.plant.cpu, "S");
    db = tvtest::makeY5Db(y5.program, 50);
  }
  // The whole path: the levels above the object, then its own name.
  std::string pathOf(std::uint64_t object) {
    tvtest::Tx tx(TM_READ);
    std::int32_t form = 2;
    char first[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, path[SRV_LOGICAL_PATH_SIZE] = {}, name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
    std::uint8_t flag = 0;
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and would not compile
    // in a function returning a string. After a failed call the test is marked failed and the
    // caller gets whatever the zeroed buffer holds.
    EXPECT_EQ(read(srv_LogicalPathGet(tx.h(), object, &form, first, path, name, &flag, 1, 0)).id, 0u);
    return path;
  }
  std::string nameOf(std::uint64_t object) {
    tvtest::Tx tx(TM_READ);
    char name[SRV_OBJECT_NAME_SIZE] = {};
    EXPECT_EQ(read(srv_ObjectNameGet(tx.h(), object, name)).id, 0u);
    return name;
  }
  // Rewrites the two fields a step's printed name is taken from. A failed ASSERT here leaves only
  // this helper, without a commit, and the calling test runs on.
  void setStep(std::uint64_t step, std::uint8_t naming, std::uint16_t number) {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), step, &r)).id, 0u);
    talvex::rec::step::stepKind.set(r, naming);
    talvex::rec::step::number.set(r, number);
    // The walks run under kOwn, in a transaction of their own, so the change has to be committed
    // before the next one.
    tx.commit();
  }
  // The operand records among the delivered ones.
  std::vector<OutResource> operands() const {
    std::vector<OutResource> out;
    for (const OutResource& r : g_records)
      if (r.recordKind != RRK_SFC_CHART && r.recordKind != RRK_SEQ) out.push_back(r);
    return out;
  }

  tvtest::Y5Plant y5;
  tvtest::SfcChart s;
  std::uint64_t db = 0;
};

TEST_F(ResourceOperands, StepOperandsAreNamedByTheirStepAndPlaced) {
  // The start step's action: "target := source", both operands mapped.
  std::uint64_t action = tvtest::addAction(s.start, 2);
  std::uint64_t statement = tvtest::addStatement(action, 0);
  // Creation order decides the position: this operand is expected at 0 and the next one at 1.
  std::uint64_t target = tvtest::addOperand(s.body, statement, 1, SRV_DT_BOOL);
  std::uint64_t source = tvtest::addOperand(s.body, statement, 1, SRV_DT_BOOL);
  tvtest::makeDbElement(db, target, 2, 3);
  tvtest::makeDbElement(db, source, 5);
  // A second statement: its operand is on line 2.
  std::uint64_t second = tvtest::addStatement(action, 0);
  tvtest::makeDbElement(db, tvtest::addOperand(s.body, second, 1, SRV_DT_BOOL), 9);

  ASSERT_EQ(read(lst_ObjectsWithY5ResourcesTravers(y5.plant.cpu, collect, kOwn)).id, RES_OK);
  std::vector<OutResource> ops = operands();
  // Must stop the test on a mismatch, since the loop below indexes the three rows of expected by
  // the same i.
  ASSERT_EQ(ops.size(), 3u);
  const std::string path = pathOf(s.chart) + "\\" + nameOf(s.sequence);
  const struct {
    std::int32_t position;
    std::uint16_t line, offset;
    std::uint8_t bit;
  } expected[] = {{0, 1, 2, 3}, {1, 1, 5, 0}, {0, 2, 9, 0}};
  for (std::size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(i);
    const OutResource& r = ops[i];
    EXPECT_EQ(r.recordKind, RRK_STEP_OPERAND);
    EXPECT_EQ(r.objectId, s.chart);
    EXPECT_STREQ(r.body.stepOperand.stepName, "Start step");
    EXPECT_EQ(r.body.stepOperand.actionType, 2);
    EXPECT_EQ(r.body.stepOperand.operandPosition, expected[i].position);
    EXPECT_EQ(r.body.stepOperand.lineNumber, expected[i].line);
    EXPECT_EQ(std::string(r.body.stepOperand.path), path);
    EXPECT_EQ(r.address.resourceKind, 3);
    EXPECT_EQ(r.address.number, 50);
    EXPECT_EQ(r.address.byteOffset, expected[i].offset);
    EXPECT_EQ(r.address.bitNumber, expected[i].bit);
    EXPECT_EQ(r.address.typeCode, SRV_DT_BOOL);
    EXPECT_STREQ(r.body.stepOperand.variableName, "");
  }
}

TEST_F(ResourceOperands, UnnamedStepsAreNamedByTheirNamingByte) {
  std::uint64_t statement = tvtest::addStatement(tvtest::addAction(s.start, 1), 0);
  tvtest::makeDbElement(db, tvtest::addOperand(s.body, statement, 1, SRV_DT_BOOL), 0);
  // The number stays 12 in every case, so the cases show that only naming byte 2 prints it, while
  // 0 and 1 give fixed texts.
  const struct {
    std::uint8_t naming;
    const char* name;
  } cases[] = {{0, "Start step"}, {1, "End step"}, {2, "12"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setStep(s.start, c.naming, 12);
    g_records.clear();
    ASSERT_EQ(read(lst_ObjectsWithY5ResourcesTravers(y5.plant.cpu, collect, kOwn)).id, RES_OK);
    ASSERT_EQ(operands().size(), 1u);
    EXPECT_STREQ(operands()[0].body.stepOperand.stepName, c.name);
  }
  // Any other naming byte is refused; the report's failure ends the walk.
  setStep(s.start, 3, 12);
  g_records.clear();
  // With naming byte 3 the walk returns an error instead of RES_OK, and no operand record reaches
  // the callback before it ends.
  tvtest::Word w = read(lst_ObjectsWithY5ResourcesTravers(y5.plant.cpu, collect, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 23);
  EXPECT_TRUE(operands().empty());
}

TEST_F(ResourceOperands, TransitionOperandsCarryTheTransitionsNumber) {
  std::uint64_t condition = tvtest::addCondition(s.transition);
  std::uint64_t expression = tvtest::addExpression(condition, 0, 0);
  std::uint64_t comparison = tvtest::addComparison(expression, 1, 0);
  std::uint64_t operand = tvtest::addOperand(s.body, comparison, 1, SRV_DT_BOOL);
  tvtest::makeDbElement(db, operand, 7);
  ASSERT_EQ(read(lst_ObjectsWithY5ResourcesTravers(y5.plant.cpu, collect, kOwn)).id, RES_OK);
  std::vector<OutResource> ops = operands();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].recordKind, RRK_TRANSITION_OPERAND);
  // The expected name is built from the number stored in the transition, so the test does not
  // depend on which number the chart helper gave it.
  std::uint16_t number = 0;
  {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), s.transition, &r)).id, 0u);
    // Reads two bytes at offset 430 of the raw record; memcpy does so without needing the address
    // to be aligned. The offset is tied to the record's layout and must follow it.
    std::memcpy(&number, static_cast<const std::uint8_t*>(r) + 430, 2);
  }
  // The transition's name is its number as plain decimal text, without padding or prefix.
  EXPECT_EQ(std::string(ops[0].body.transitionOperand.transitionName), std::to_string(number));
  EXPECT_EQ(ops[0].body.transitionOperand.lineNumber, 1);
  EXPECT_EQ(ops[0].body.transitionOperand.operandPosition, 0);
  EXPECT_EQ(std::string(ops[0].body.transitionOperand.path), pathOf(s.chart) + "\\" + nameOf(s.sequence));
}

TEST_F(ResourceOperands, MappedSequenceGivesItsDataBlock) {
  // Ties DB 60 to the sequence itself rather than to an operand, so the walk reports it as an
  // RRK_SEQ record.
  std::uint64_t seqDb = tvtest::makeY5Db(y5.program, 60, 1, s.sequence);
  // The origin set here is what comes back as the address's qualifier, 3.
  tvtest::setDbOrigin(seqDb, 3);
  ASSERT_EQ(read(lst_ObjectsWithY5ResourcesTravers(y5.plant.cpu, collect, kOwn)).id, RES_OK);
  std::vector<OutResource> seqs;
  // Filters by hand because operands() leaves out this very kind.
  for (const OutResource& r : g_records)
    if (r.recordKind == RRK_SEQ) seqs.push_back(r);
  ASSERT_EQ(seqs.size(), 1u);
  // The record's object is the chart, not the sequence; the sequence shows only as the last part
  // of the path.
  EXPECT_EQ(seqs[0].objectId, s.chart);
  EXPECT_EQ(seqs[0].address.resourceKind, 6);
  EXPECT_EQ(seqs[0].address.number, 60);
  EXPECT_EQ(seqs[0].address.qualifier, 3);
  EXPECT_EQ(std::string(seqs[0].body.path.path), pathOf(s.chart) + "\\" + nameOf(s.sequence));
}

}  // namespace
}  // namespace resource_operands_test
