// SFC resources of a Y5 program: the address of an SFC element's operation
// parameter in the SFC's data block, computed from the table of the data
// version (older and newer layout) or asked of the server, and the cached step
// and transition counts of a sequence.
#include <cstring>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "records/sfc_body.h"
#include "records/y5_db.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/sfc.h"
#include "support/sfc_gen.h"
#include "support/sfc_logic.h"
#include "support/y5.h"
#include "support/y5_resources.h"

namespace y5_sfc_resources_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// An SFC chart whose main sequence holds three steps and two transitions
// (start, T1, S2, T2, end); the body is mapped onto SFC 7 and the sequence
// onto DB 70. T2 has a condition with one boolean expression of ten
// comparisons.
class Y5SfcResources : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    sfc = tvtest::makeSfcChart(y5.plant.cpu, tvtest::uniqueName("SFC").c_str());
    s2 = tvtest::addStep(sfc.sequence, sfc.transition);
    t2 = tvtest::addTransition(sfc.sequence, s2);
    const std::uint64_t condition = tvtest::addCondition(t2);
    expression = tvtest::addExpression(condition, 1, 0);
    for (int i = 0; i < 10; ++i) comparisons[i] = tvtest::addComparison(expression, 1, 0);
  }
  void mapBody() { tvtest::makeY5Block(y5.program, OK_Y5_SFC, 7, sfc.body); }
  void mapSequence() { tvtest::makeY5Db(y5.program, 70, 1, sfc.sequence); }
  void olderData() { quassel_ctl_ProgramDataVersionSet(y5.program, 5005); }
  void TearDown() override {
    quassel_ctl_DataVersionsReset();
    Fixture::TearDown();
  }

  tvtest::Y5Plant y5;
  tvtest::SfcChart sfc;
  std::uint64_t s2 = 0, t2 = 0, expression = 0;
  std::uint64_t comparisons[10] = {};
};

struct Got {
  tvtest::Word word;
  OutY5Resrc res;
};
Got older(std::uint64_t object, std::int32_t row) {
  Got g{};
  std::memset(&g.res, 0x5A, sizeof g.res);
  g.word = read(gl_Y5SfcResrcGet(object, row, &g.res, kOwn));
  return g;
}
Got newer(std::uint64_t object, std::int32_t row, std::uint64_t instance = 0, TvTransaction t = kOwn) {
  Got g{};
  std::memset(&g.res, 0x5A, sizeof g.res);
  g.word = read(gl_Y5SfcResrcGetV6_0(object, instance, row, &g.res, t));
  return g;
}
bool zero(const OutY5Resrc& r) {
  OutY5Resrc z{};
  return std::memcmp(&r, &z, sizeof z) == 0;
}

struct Want {
  std::uint16_t number;
  std::int32_t dataType;
  std::uint8_t length;
  std::uint16_t offset;
  std::uint8_t bit;
};
void expectAddress(const Got& g, const Want& w) {
  ASSERT_EQ(g.word.id, 0u) << "location " << g.word.location;
  EXPECT_EQ(g.res.kind, 4);
  EXPECT_EQ(g.res.number, w.number);
  EXPECT_EQ(g.res.dataType, w.dataType);
  EXPECT_EQ(g.res.length, w.length);
  EXPECT_EQ(g.res.offset, w.offset);
  EXPECT_EQ(g.res.bit, w.bit);
  EXPECT_EQ(g.res.aux, 0);
}

// S = 3 steps, T = 2 transitions; S2 has step index 1, T2 transition index 1.
// The older layout starts the element records at 72: 6 bytes per step, 2 per
// transition, 9 per step, 13 per transition.
TEST_F(Y5SfcResources, OlderLayoutRows) {
  mapBody();
  struct Case {
    const char* what;
    std::uint64_t object;
    std::int32_t row;
    Want want;
  };
  const std::uint16_t conditions = 72 + 6 * 3 + 2 * 2 + 9 * 3 + 13 * 1;
  const Case cases[] = {
      {"chart header", sfc.chart, 0, {7, 0, 14, 27, 0}},
      {"chart flag bit", sfc.chart, 5, {7, 1, 0, 27, 4}},
      {"chart word", sfc.chart, 29, {7, 0, 54, 18, 0}},
      {"step by its index", s2, 31, {7, 1, 0, 72 + 6 * 1, 0}},
      {"second step record", s2, 35, {7, 0, 9, 72 + 6 * 3 + 2 * 2 + 9 * 1, 0}},
      {"transition by its index", t2, 40, {7, 0, 2, 72 + 6 * 3 + 2 * 1, 0}},
      {"condition of a transition", t2, 45, {7, 0, 12, conditions, 0}},
      {"comparison on line 1", comparisons[0], 46, {7, 1, 0, conditions, 0}},
      {"line 9: one byte on", comparisons[8], 46, {7, 1, 0, static_cast<std::uint16_t>(conditions + 1), 0}},
      {"line 10: bit 1", comparisons[9], 46, {7, 1, 0, static_cast<std::uint16_t>(conditions + 1), 1}},
      {"line 10 with an addend", comparisons[9], 50, {7, 1, 0, static_cast<std::uint16_t>(conditions + 9), 1}},
      {"expression index as bit", expression, 47, {7, 1, 0, static_cast<std::uint16_t>(conditions + 3), 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    expectAddress(older(k.object, k.row), k.want);
  }
  // The newer reader takes the older table for data of version 5.
  olderData();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    expectAddress(newer(k.object, k.row), k.want);
  }
}

TEST_F(Y5SfcResources, OlderLayoutRefusals) {
  mapBody();
  const std::uint64_t jix = tvtest::makeChart(y5.plant.cpu, tvtest::uniqueName("J").c_str());
  tvtest::Plant q2 = tvtest::makePlant(CF_Q2);
  const tvtest::SfcChart q2sfc = tvtest::makeSfcChart(q2.cpu, tvtest::uniqueName("Q").c_str());
  struct Case {
    const char* what;
    std::uint64_t object;
    std::int32_t row;
    std::uint32_t id;
    std::uint16_t location;
  };
  const Case cases[] = {
      {"Jix chart", jix, 0, RES_INVALID_VALUE, 3},
      {"chart row past 29", sfc.chart, 30, RES_INVALID_VALUE, 4},
      {"negative row", sfc.chart, -1, RES_INVALID_VALUE, 4},
      {"step row 22", s2, 22, RES_INVALID_VALUE, 5},
      {"step row 39", s2, 39, RES_INVALID_VALUE, 5},
      {"transition row of a step", s2, 40, RES_INVALID_VALUE, 5},
      {"transition row 46", t2, 46, RES_INVALID_VALUE, 6},
      {"comparison row 47", comparisons[0], 47, RES_INVALID_VALUE, 7},
      {"expression row 46", expression, 46, RES_INVALID_VALUE, 8},
      {"sequence", sfc.sequence, 0, RES_WRONG_KIND, 9},
      {"SFC body", sfc.body, 0, RES_WRONG_KIND, 9},
      {"second family", q2sfc.chart, 0, RES_WRONG_CPU_FAMILY, 11},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Got g = older(k.object, k.row);
    EXPECT_EQ(g.word.id, k.id);
    EXPECT_EQ(g.word.location, k.location);
    EXPECT_TRUE(zero(g.res));
  }
}

TEST_F(Y5SfcResources, UnmappedBodyIsKindZero) {
  const struct {
    std::uint64_t object;
    std::int32_t row;
  } cases[] = {{sfc.chart, 0}, {t2, 45}, {comparisons[3], 46}};
  for (const auto& k : cases) {
    Got g = older(k.object, k.row);
    EXPECT_EQ(g.word.id, 0u);
    EXPECT_TRUE(zero(g.res));
  }
}

// The newer layout: element records from 35, the sequence's own data block.
TEST_F(Y5SfcResources, NewerLayoutComputedRows) {
  mapBody();
  mapSequence();
  const tvtest::SfcChart other = tvtest::makeSfcChart(y5.plant.cpu, tvtest::uniqueName("T").c_str());
  const std::uint64_t trigger = tvtest::addTrigger(sfc.sequence, "TRG");
  const std::uint16_t conditions = 35 + 6 * 3 + 2 * 2 + 9 * 3 + 13 * 1;
  struct Case {
    const char* what;
    std::uint64_t object;
    std::int32_t row;
    Want want;
  };
  const Case cases[] = {
      {"condition of a transition", t2, 45, {70, 0, 12, conditions, 0}},
      {"step record", s2, 35, {70, 0, 9, 35 + 6 * 3 + 2 * 2 + 9 * 1, 0}},
      {"step row 22", s2, 22, {70, 1, 0, 34, 4}},
      {"sequence row 22", sfc.sequence, 22, {70, 1, 0, 34, 4}},
      {"sequence row 101", sfc.sequence, 101, {70, 1, 0, 34, 1}},
      {"trigger row 52", trigger, 52, {70, 1, 0, 32, 7}},
      {"comparison row 54 on line 10", comparisons[9], 54, {70, 1, 0, 30, 1}},
      {"comparison row 46 on line 9", comparisons[8], 46, {70, 1, 0, static_cast<std::uint16_t>(conditions + 1), 0}},
      {"expression row 55", expression, 55, {70, 1, 0, 32, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    expectAddress(newer(k.object, k.row), k.want);
  }
  // A sequence without a mapping of its own has no data block to name.
  Got g = newer(other.transition, 45);
  EXPECT_EQ(g.word.id, RES_INVALID_VALUE);
  EXPECT_EQ(g.word.location, 63);
  EXPECT_TRUE(zero(g.res));
}

// Rows the server computes: the row's length replaces the server's.
TEST_F(Y5SfcResources, NewerLayoutServerRows) {
  mapBody();
  expectAddress(newer(sfc.chart, 0), {7, 2, 9, 0, 0});
  expectAddress(newer(sfc.chart, 106), {7, 2, 32, 212, 0});
  expectAddress(newer(sfc.sequence, 95), {7, 2, 1, 190, 0});
  // An unmapped body: the server's answer reaches the caller.
  const tvtest::SfcChart other = tvtest::makeSfcChart(y5.plant.cpu, tvtest::uniqueName("U").c_str());
  Got g = newer(other.chart, 0);
  EXPECT_EQ(g.word.id, SRV_NO_Y5_RESOURCE);
  EXPECT_EQ(g.word.location, 55);
  EXPECT_TRUE(zero(g.res));
}

TEST_F(Y5SfcResources, NewerLayoutRefusals) {
  mapBody();
  mapSequence();
  const std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("BT").c_str(),
                                                   {{"IN", SRV_DT_INT}}, {});
  const std::uint64_t jix = tvtest::makeChart(y5.plant.cpu, tvtest::uniqueName("J").c_str());
  const std::uint64_t plainBlock = tvtest::makeBlock(jix, type, "B1");
  struct Case {
    const char* what;
    std::uint64_t object;
    std::int32_t row;
    std::uint64_t instance;
    std::uint32_t id;
    std::uint16_t location;
  };
  const Case cases[] = {
      {"chart with a computed row", sfc.chart, 22, 0, RES_INVALID_VALUE, 61},
      {"chart with a row between", sfc.chart, 45, 0, RES_INVALID_VALUE, 36},
      {"chart row 56", sfc.chart, 56, 0, RES_INVALID_VALUE, 36},
      {"row past the table", sfc.chart, 110, 0, RES_INVALID_VALUE, 36},
      {"step row 39", s2, 39, 0, RES_INVALID_VALUE, 37},
      {"transition row 35", t2, 35, 0, RES_INVALID_VALUE, 38},
      {"comparison row 47", comparisons[0], 47, 0, RES_INVALID_VALUE, 40},
      {"expression row 54", expression, 54, 0, RES_INVALID_VALUE, 41},
      {"SFC body", sfc.body, 0, 0, RES_WRONG_KIND, 42},
      {"instance not a block", s2, 35, sfc.chart, RES_INVALID_VALUE, 35},
      {"instance not of an SFC type", s2, 35, plainBlock, RES_INVALID_VALUE, 34},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Got g = newer(k.object, k.row, k.instance);
    EXPECT_EQ(g.word.id, k.id);
    EXPECT_EQ(g.word.location, k.location);
    EXPECT_TRUE(zero(g.res));
  }
}

// A block of an SFC type names the data block it holds for the sequence: the
// DB whose record names the sequence.
TEST_F(Y5SfcResources, InstanceNamesItsSequenceDb) {
  const std::uint64_t type = tvtest::makeSfcType(y5.plant.cpu, tvtest::uniqueName("ST").c_str());
  const std::uint64_t sequence = tvtest::addSequence(type);
  const std::vector<std::uint64_t> elements = tvtest::elementsOf(sequence);
  ASSERT_GE(elements.size(), 3u);
  const std::uint64_t jix = tvtest::makeChart(y5.plant.cpu, tvtest::uniqueName("J").c_str());
  const std::uint64_t instance = tvtest::makeBlock(jix, type, "I1");
  auto sequenceDb = [&](std::uint16_t number, std::uint64_t seq) {
    const std::uint64_t db = tvtest::makeY5Db(y5.program, number, 1, instance);
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), db, &w)).id, 0u);
    talvex::rec::y5_db::seqId.set(w, seq);
    tx.commit();
  };
  tvtest::makeY5Db(y5.program, 299, 0, instance);  // the instance DB
  sequenceDb(301, sfc.sequence);
  // The instance lists a DB of another sequence only.
  Got g = newer(elements[0], 35, instance);
  ASSERT_EQ(g.word.id, RES_INVALID_VALUE);
  EXPECT_EQ(g.word.location, 66);
  sequenceDb(302, sequence);
  // Start step (index 0) of a sequence with 2 steps and 1 transition.
  expectAddress(newer(elements[0], 35, instance), {302, 0, 9, 35 + 6 * 2 + 2 * 1, 0});
}

// The counts of a sequence are kept per transaction handle while its owner's
// time stamp stays; a new stamp counts again.
TEST_F(Y5SfcResources, CountsAreCachedUntilTheStampMoves) {
  mapBody();
  mapSequence();
  tvtest::Tx tx;
  Got g = newer(t2, 45, 0, tx.h());
  ASSERT_EQ(g.word.id, 0u);
  morrin_ctl_FailCall("srv_StepsCount", 1, RES_NO_MEMORY);
  g = newer(s2, 35, 0, tx.h());
  EXPECT_EQ(g.word.id, 0u) << "a second element of the same sequence must not count again";
  EXPECT_EQ(g.res.offset, 35 + 6 * 3 + 2 * 2 + 9 * 1);
  // A new stamp of the body: the cached counts no longer hold.
  void* w = nullptr;
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), sfc.body, &w)).id, 0u);
  std::uint8_t* stamp = static_cast<std::uint8_t*>(w) + talvex::rec::sfc_body::stamp.off;
  stamp[5] = static_cast<std::uint8_t>(stamp[5] + 1);
  g = newer(s2, 35, 0, tx.h());
  EXPECT_EQ(g.word.id, RES_NO_MEMORY);
  EXPECT_EQ(g.word.location, 103);
  EXPECT_TRUE(zero(g.res));
  // Counted afresh once the server answers again.
  g = newer(s2, 35, 0, tx.h());
  EXPECT_EQ(g.word.id, 0u);
  EXPECT_EQ(g.res.offset, 35 + 6 * 3 + 2 * 2 + 9 * 1);
}

}  // namespace
}  // namespace y5_sfc_resources_test
