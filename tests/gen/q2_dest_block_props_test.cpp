// The block a Jix chart becomes, Q2 family: destination-block properties
// written, read back and replacing the Y5 ones, inside the caller's
// transaction.
#include <cstring>
#include <string>

#include <talvex/gen_q2dest.h>
#include <talvex/gl_y5upkeep.h>

#include "support/charts.h"
#include "support/fixture.h"

namespace q2_dest_block_props_test {
namespace {

using tvtest::read;

// Checks the Q2 destination-block properties of a chart through their setter and getter, starting
// each test with a fresh Q2 plant and one chart. The properties are written from one sample record
// and compared field by field after reading. The Y5 properties of the same chart are used to show
// that a chart holds one of the two sets at a time. Calls run either in a transaction of their own
// or in the test's, and a refused or failed write must leave the store as it was.
class Q2DestProps : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant(CF_Q2);
    chart = tvtest::makeChart(plant.cpu, tvtest::uniqueName("C").c_str());
  }
  static Q2DestBlockProps sample() {
    // The zeroed record supplies the terminators for text1 and text3, which are filled by memset
    // without one.
    Q2DestBlockProps p{};
    std::memset(p.text1, 'a', 25);  // longer than the stored 24: the rest is not stored
    std::strcpy(p.text2, "second");
    std::memset(p.text3, 'c', 80);
    std::strcpy(p.text4, "fourth");
    // The second value is the first one reversed, so a mix-up of the two fields would be noticed.
    const std::uint8_t v1[6] = {1, 2, 3, 4, 5, 6}, v2[6] = {6, 5, 4, 3, 2, 1};
    std::memcpy(p.value1, v1, 6);
    std::memcpy(p.value2, v2, 6);
    return p;
  }
  tvtest::Plant plant;
  std::uint64_t chart = 0;
};

TEST_F(Q2DestProps, NeverSetReadsEmptyAndWrittenValuesReadBack) {
  Q2DestBlockProps out;
  // The whole record is compared with zeros below, so the getter has to overwrite every byte of
  // this pattern. Properties that were never set are read with code 0, not with an error.
  std::memset(&out, 0x7F, sizeof out);
  auto w = read(gen_Q2DestBlockPropertiesGet(chart, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  const Q2DestBlockProps zero{};
  EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0);

  const Q2DestBlockProps in = sample();
  w = read(gen_Q2DestBlockPropertiesSet(chart, &in, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  ASSERT_EQ(read(gen_Q2DestBlockPropertiesGet(chart, &out, TV_OWN_TRANSACTION)).id, 0u);
  // 25 characters were handed over and 24 come back, without any error from the setter.
  EXPECT_EQ(std::string(out.text1), std::string(24, 'a'));
  EXPECT_STREQ(out.text2, "second");
  EXPECT_EQ(std::string(out.text3), std::string(80, 'c'));
  EXPECT_STREQ(out.text4, "fourth");
  EXPECT_EQ(std::memcmp(out.value1, in.value1, 6), 0);
  EXPECT_EQ(std::memcmp(out.value2, in.value2, 6), 0);
}

// Writes Q2 properties over Y5 ones twice: first in a transaction that is aborted, then in one
// that stays.
TEST_F(Q2DestProps, ReplacesY5PropertiesAndLeavesNothingAfterTheCallersAbort) {
  OutY5DestBlockProps y5{};
  y5.value16 = 3;
  ASSERT_EQ(read(gl_Y5DestBlockPropertiesSet(chart, &y5, TV_OWN_TRANSACTION)).id, 0u);
  const Q2DestBlockProps in = sample();
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(gen_Q2DestBlockPropertiesSet(chart, &in, tx.h())).id, 0u);
    Q2DestBlockProps out{};
    // Reading with the same transaction handle sees the write before it is committed.
    ASSERT_EQ(read(gen_Q2DestBlockPropertiesGet(chart, &out, tx.h())).id, 0u);
    EXPECT_STREQ(out.text2, "second");
    tx.abort();
  }
  // The abort brought the Y5 object back.
  OutY5DestBlockProps back{};
  ASSERT_EQ(read(gl_Y5DestBlockPropertiesGet(chart, &back, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(back.value16, 3);

  ASSERT_EQ(read(gen_Q2DestBlockPropertiesSet(chart, &in, TV_OWN_TRANSACTION)).id, 0u);
  // After the lasting write the Y5 object is gone, and its getter refuses the chart instead of
  // returning old or empty values.
  auto w = read(gl_Y5DestBlockPropertiesGet(chart, &back, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_DEST_BLOCK_PROPS);
  Q2DestBlockProps out{};
  ASSERT_EQ(read(gen_Q2DestBlockPropertiesGet(chart, &out, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(out.text4, "fourth");
}

TEST_F(Q2DestProps, RefusesSfcChartsAndUndoesAFailedWrite) {
  const std::uint64_t sfc = tvtest::makeChart(plant.cpu, tvtest::uniqueName("S").c_str(), 0, 2);
  const Q2DestBlockProps in = sample();
  Q2DestBlockProps out{};
  // Both calls have already run when the loop starts; it only decodes their results. Setter and
  // getter must refuse the SFC chart at the same location.
  for (auto word : {gen_Q2DestBlockPropertiesSet(sfc, &in, TV_OWN_TRANSACTION),
                    gen_Q2DestBlockPropertiesGet(sfc, &out, TV_OWN_TRANSACTION)}) {
    auto w = read(word);
    EXPECT_EQ(w.id, RES_NOT_CHART);
    EXPECT_EQ(w.location, 4);
  }
  // The text of the whole store is taken before the write, so that any trace of the undone call
  // would show in the comparison.
  const std::string before = quassel_ctl_Dump();
  // Makes the server's create call fail once, in the middle of the setter.
  morrin_ctl_FailCall("srv_Q2DestBlockPropertiesCreate", 1, RES_DB_INCONSISTENT);
  auto w = read(gen_Q2DestBlockPropertiesSet(chart, &in, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 10);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

}  // namespace
}  // namespace q2_dest_block_props_test
