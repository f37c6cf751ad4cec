// A walk of a chart's blocks whose record reads fail one at a time: every
// failed read is reported and never taken for a block read.
#include <string>

#include "quassel/control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace walk_read_failures_test {
namespace {

using tvtest::read;

class WalkReadFailures : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("WRF").c_str(), {{"IN", SRV_DT_INT}},
                                 {{"OUT", SRV_DT_INT}});
    chart = tvtest::makeChart(plant.cpu, "Walked");
    tvtest::makeBlock(chart, type, "B1");
    tvtest::makeBlock(chart, type, "B2");
  }
  // A whole walk, each step in its own transaction: the blocks delivered and
  // the error id of the step that ended it.
  std::pair<int, std::uint32_t> walk() {
    int delivered = 0;
    for (int mode = MODE_FIRST, i = 0; i < 10; mode = MODE_NEXT, ++i) {
      OutBlock out;
      TvObjectId object = 0, runGroup = 0, typeLink = 0;
      std::uint32_t id = read(jix_BlocksGet(mode, chart, 0xFFFF, 0, &object, &runGroup, &typeLink, &out,
                                            TV_OWN_TRANSACTION)).id;
      if (id == RES_OK || id == RES_LAST_ITEM_BLOCK) ++delivered;
      if (id != RES_OK) return {delivered, id};
    }
    return {delivered, 0};
  }

  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0;
};

TEST_F(WalkReadFailures, EveryFailedRecordReadIsReported) {
  quassel_ctl_CallCounting(1);
  ASSERT_EQ(walk(), std::make_pair(2, RES_LAST_ITEM_BLOCK));
  std::string counts = quassel_ctl_CallCounts();
  quassel_ctl_CallCounting(0);
  std::size_t at = counts.find("tms_ObjectRead ");
  ASSERT_NE(at, std::string::npos) << counts;
  int reads = std::stoi(counts.substr(at + 15));
  ASSERT_GT(reads, 2);
  for (int nth = 1; nth <= reads; ++nth) {
    SCOPED_TRACE("read " + std::to_string(nth));
    quassel_ctl_FailCall("tms_ObjectRead", nth, 0x60735u);
    auto [delivered, id] = walk();
    quassel_ctl_Reset();
    EXPECT_LT(delivered, 2);
    EXPECT_EQ(id, 0x60735u);
  }
  EXPECT_EQ(walk(), std::make_pair(2, RES_LAST_ITEM_BLOCK));
}

}  // namespace
}  // namespace walk_read_failures_test
