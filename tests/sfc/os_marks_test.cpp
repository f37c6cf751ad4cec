// The operator-station marks of SFC logic reset or set for all logic under an
// object: the stored OS comments of comparisons, and the OS relevance flags of
// actions; for a CPU every SFC chart and SFC type of it.
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <quassel.h>
#include <records/action.h>
#include <records/comparison.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/fixture.h"
#include "support/paras.h"
#include "support/sfc.h"
#include "support/sfc_gen.h"
#include "support/sfc_logic.h"

namespace os_marks_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// A byte or the u16 at an offset of an object's stored record.
std::uint32_t fieldOf(std::uint64_t id, std::size_t offset, std::size_t width) {
  tvtest::Tx tx(TM_READ);
  const void* r = nullptr;
  EXPECT_EQ(read(tms_ObjectRead(tx.h(), id, &r)).id, 0u);
  std::uint32_t v = 0;
  if (r) std::memcpy(&v, static_cast<const std::uint8_t*>(r) + offset, width);
  return v;
}

std::uint32_t commentLength(std::uint64_t comparison) {
  return fieldOf(comparison, talvex::rec::comparison::commentLen.off, 2);
}
std::uint32_t relevant(std::uint64_t action) { return fieldOf(action, talvex::rec::action::osRelevant.off, 1); }

// Two SFC charts and an SFC type of one CPU, each with an action in a step and
// a commented comparison in a transition; a second CPU with the same.
class OsMarks : public tvtest::ParaChart {
 protected:
  struct Logic {
    std::uint64_t step = 0, transition = 0, action = 0, comparison = 0;
  };
  void SetUp() override {
    ParaChart::SetUp();
    s1 = tvtest::makeSfcChart(plant.cpu, "S1");
    s2 = tvtest::makeSfcChart(plant.cpu, "S2");
    type = tvtest::makeSfcType(plant.cpu, "ST1");
    const std::vector<std::uint64_t> inType = tvtest::elementsOf(tvtest::addSequence(type));
    ASSERT_GE(inType.size(), 2u);
    other = tvtest::makePlant();
    s3 = tvtest::makeSfcChart(other.cpu, "S3");
    one = logic(s1.start, s1.transition);
    two = logic(s2.start, s2.transition);
    typed = logic(inType[0], inType[1]);
    elsewhere = logic(s3.start, s3.transition);
  }
  Logic logic(std::uint64_t step, std::uint64_t transition) {
    Logic l{step, transition, tvtest::addAction(step, 2), 0};
    tvtest::addStatement(l.action, 1);
    l.comparison = tvtest::addComparison(tvtest::addExpression(tvtest::addCondition(transition), 1, 9), 2, 4);
    tvtest::setComment(l.comparison, "Level high");
    return l;
  }

  tvtest::SfcChart s1, s2, s3;
  tvtest::Plant other;
  std::uint64_t type = 0;
  Logic one, two, typed, elsewhere;
};

TEST_F(OsMarks, CommentsResetUnderTheObjectGiven) {
  const std::vector<const Logic*> all{&one, &two, &typed, &elsewhere};
  for (const Logic* l : all) ASSERT_NE(commentLength(l->comparison), 0u);
  // One transition: only its comparison.
  ASSERT_EQ(read(sfc_OsCommentsReset(one.transition, kOwn)).id, RES_OK);
  EXPECT_EQ(commentLength(one.comparison), 0u);
  EXPECT_NE(commentLength(two.comparison), 0u);
  // The CPU: every SFC chart and SFC type of it, nothing of the other CPU.
  ASSERT_EQ(read(sfc_OsCommentsReset(plant.cpu, kOwn)).id, RES_OK);
  EXPECT_EQ(commentLength(two.comparison), 0u);
  EXPECT_EQ(commentLength(typed.comparison), 0u);
  EXPECT_NE(commentLength(elsewhere.comparison), 0u);
  // A chart: its body.
  ASSERT_EQ(read(sfc_OsCommentsReset(s3.chart, kOwn)).id, RES_OK);
  EXPECT_EQ(commentLength(elsewhere.comparison), 0u);
}

TEST_F(OsMarks, RelevanceFlagsSetAndResetUnderTheObjectGiven) {
  ASSERT_EQ(read(sfc_OsRelevanceFlagsSet(one.step, 1, kOwn)).id, RES_OK);
  EXPECT_EQ(relevant(one.action), 1u);
  EXPECT_EQ(relevant(two.action), 0u);
  ASSERT_EQ(read(sfc_OsRelevanceFlagsSet(plant.cpu, 1, kOwn)).id, RES_OK);
  EXPECT_EQ(relevant(two.action), 1u);
  EXPECT_EQ(relevant(typed.action), 1u);
  EXPECT_EQ(relevant(elsewhere.action), 0u);
  ASSERT_EQ(read(sfc_OsRelevanceFlagsSet(s1.chart, 0, kOwn)).id, RES_OK);
  EXPECT_EQ(relevant(one.action), 0u);
  EXPECT_EQ(relevant(two.action), 1u);
  ASSERT_EQ(read(sfc_OsRelevanceFlagsSet(type, 0, kOwn)).id, RES_OK);
  EXPECT_EQ(relevant(typed.action), 0u);
  // The comments are not touched by the flags.
  EXPECT_NE(commentLength(one.comparison), 0u);
}

// Objects of other kinds are refused and nothing changes.
TEST_F(OsMarks, OtherKindsAreRefused) {
  struct Case {
    const char* what;
    bool comments;
    std::uint64_t object;
    std::uint32_t code;
  } cases[] = {
      {"comments of a step", true, one.step, RES_WRONG_KIND},
      {"flags of a transition", false, one.transition, RES_WRONG_KIND},
      {"comments of a Jix chart", true, chart, RES_WRONG_KIND},
      {"flags of a block", false, b1, RES_WRONG_KIND},
      {"comments of an SFC body given as such", true, s1.body, RES_WRONG_KIND},
  };
  const std::string before = quassel_ctl_Dump();
  for (const Case& k : cases) {
    const std::uint64_t r =
        k.comments ? sfc_OsCommentsReset(k.object, kOwn) : sfc_OsRelevanceFlagsSet(k.object, 1, kOwn);
    EXPECT_EQ(read(r).id, k.code) << k.what;
    EXPECT_EQ(quassel_ctl_Dump(), before) << k.what;
  }
}

}  // namespace
}  // namespace os_marks_test
