// Versions and time stamps: what a CPU's and a chart's stamps read, how a
// change moves them and an abort does not, and the version texts.
#include <cstring>

#include <talvex/gl_naming.h>

#include "support/charts.h"
#include "support/fixture.h"

namespace stamps_test {
namespace {

using tvtest::read;

// Sets, reads and compares six-byte time stamps of CPUs, charts and a block type, and checks the
// version texts. The tests start from the fixture's plant and chart, call a stamp function and
// read the stamp back, with this comparison deciding on the six bytes alone. Refused calls are
// checked by result id and location, and where a stamp must not move it is read before and after.
bool same(const TimeStamp& a, const TimeStamp& b) { return std::memcmp(a.bytes, b.bytes, 6) == 0; }

class Stamps : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    // The temporary string lives until the whole call is done, so the pointer from c_str() stays
    // valid inside makeChart.
    chart = tvtest::makeChart(plant.cpu, tvtest::uniqueName("S").c_str());
  }
  tvtest::Plant plant;
  std::uint64_t chart = 0;
};

TEST_F(Stamps, StampSetOnCpuIsReadBackAsAlterationStamp) {
  // Six different values, so that a lost or swapped byte would show in either reader.
  TimeStamp set{{1, 2, 3, 4, 5, 6}}, read1{}, read2{};
  ASSERT_EQ(read(gl_TimeStampSet(plant.cpu, &set, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_TimeStampAlterationGet(plant.cpu, &read1, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_TRUE(same(read1, set));
  ASSERT_EQ(read(gl_TimeStampGet(plant.cpu, &read2, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_TRUE(same(read2, set));
}

TEST_F(Stamps, ChartChangeMovesItsStampAndAnAbortedOneDoesNot) {
  TimeStamp before{}, after{};
  ASSERT_EQ(read(gl_TimeStampGet(chart, &before, TV_OWN_TRANSACTION)).id, 0u);
  {
    tvtest::Tx tx;
    ChartProtectionMode mode{1, 0, 1};
    ASSERT_EQ(read(gl_ChartProtectionModeSet(chart, &mode, tx.h())).id, 0u);
    // The change itself succeeded inside the transaction; only the abort takes it back, and the
    // stamp with it.
    tx.abort();
  }
  ASSERT_EQ(read(gl_TimeStampGet(chart, &after, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_TRUE(same(before, after));

  // The same mode as in the aborted try. It still counts as a change, since the abort left the old
  // mode in place, so the stamp has to move this time.
  ChartProtectionMode mode{1, 0, 1};
  ASSERT_EQ(read(gl_ChartProtectionModeSet(chart, &mode, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_TimeStampGet(chart, &after, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_FALSE(same(before, after));
}

TEST_F(Stamps, StampSetRefusesChartsAndStoresNothing) {
  TimeStamp before{}, set{{9, 9, 9, 9, 9, 9}}, after{};
  ASSERT_EQ(read(gl_TimeStampGet(chart, &before, TV_OWN_TRANSACTION)).id, 0u);
  auto w = read(gl_TimeStampSet(chart, &set, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 21);
  ASSERT_EQ(read(gl_TimeStampGet(chart, &after, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_TRUE(same(before, after));
}

TEST_F(Stamps, CodeGenerationStampSetAndRead) {
  TimeStamp set{{7, 0, 0, 0, 1, 0}}, got{};
  ASSERT_EQ(read(gl_TimeStampCodeGenerationSet(plant.cpu, &set, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_TimeStampCodeGenerationGet(plant.cpu, &got, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_TRUE(same(got, set));
}

TEST_F(Stamps, ProgramStampReadersWantACpu) {
  TimeStamp s{};
  // The three readers share one signature, which lets a single loop check that each refuses a
  // chart with the same id and location.
  for (auto fn : {gl_TimeStampCodeGenerationGet, gl_TimeStampAlterationGet, gl_TimeStampAsStructureAlterationGet}) {
    auto w = read(fn(chart, &s, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, RES_NOT_CPU);
    EXPECT_EQ(w.location, 4);
  }
  // The general reader accepts CPUs and charts but not a project, and answers with another id and
  // location than the three above.
  auto w = read(gl_TimeStampGet(plant.project, &s, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 3);
}

TEST_F(Stamps, AlarmStampOfANonY5CpuIsRefusedAndZeroed) {
  tvtest::Plant q2 = tvtest::makePlant(CF_Q2);
  std::uint64_t type = tvtest::makeBlockType(q2.cpu, tvtest::uniqueName("T").c_str(), {}, {});
  // Starts with ones so that the zero stamp expected after the refusal must have been written by
  // the call.
  TimeStamp s{{1, 1, 1, 1, 1, 1}};
  auto w = read(gl_TimestampAlarmModificationGet(type, &s, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x2018Au);
  EXPECT_EQ(w.location, 22);
  EXPECT_TRUE(same(s, TimeStamp{}));
}

TEST_F(Stamps, VersionTexts) {
  char text[81];
  std::memset(text, 'x', sizeof text);
  ASSERT_EQ(read(gl_SoftwareVersionGet(text)).id, 0u);
  EXPECT_GT(std::strlen(text), 0u);
  EXPECT_LT(std::strlen(text), sizeof text);
  // Filled anew before each version call, so a text left from the previous call cannot pass for a
  // result.
  std::memset(text, 'x', sizeof text);
  ASSERT_EQ(read(gl_DataVersionGet(chart, text, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(text, "V8.0.5");
  EXPECT_EQ(text[1], '8') << "the second character is the major version";
  std::memset(text, 'x', sizeof text);
  ASSERT_EQ(read(gl_DataVersionGet(plant.cpu, text, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(text, "V8.0.5") << "every object of the working set has the current layout";
  auto w = read(gl_DataVersionGet(0xFFFFFFF0u, text, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_FOUND);
  EXPECT_EQ(w.location, 2);
}

}  // namespace
}  // namespace stamps_test
